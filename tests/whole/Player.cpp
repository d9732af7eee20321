/*
 * Launches the game in a temporary folder, plays it with synthetic mouse and keyboard input, and
 * judges it by screen pixels, captions, dialogs and save files. The start helpers lay out files
 * first and launch last, all of them through RunGame, which hands back the main window that the
 * other helpers take. Waiting is mostly done by polling through CProgramDriver::WaitUntil, while
 * fixed sleeps pace the input. Input goes to the system rather than to a window, so the game has
 * to be in front before keys or wheel turns are sent. Colours come from the screen itself, so
 * whatever covers the window is read in its place.
 */
#include "whole/Player.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/TestFiles.h"
#include "whole/Driver.h"
#include "whole/Fixtures.h"

std::string Script(std::initializer_list<const char*> lines)
{
    // Each statement gets its own line end here, so Script({"float(1)"}) gives
    // "::START\r\nfloat(1)\r\n::END\r\n".
    std::string text = "::START\r\n";
    for (const char* line : lines)
        text += std::string(line) + "\r\n";
    return text + "::END\r\n";
}

HWND RunGame(CProgramDriver* game, const std::string& exe)
{
    if (exe.empty() || !game->Start(exe))
        return NULL;
    return game->WaitForWindow("KVT", 20000);
}

HWND StartGame(CProgramDriver* game, const CTempDir& dir, const std::string& start)
{
    std::string exe = CopyGameTo(dir.Path());
    // An empty start skips the script step, leaving the folder as CopyGameTo made it.
    if (exe.empty() || (!start.empty() && !PutGameScript(dir.Path(), "START", start)))
        return NULL;
    return RunGame(game, exe);
}

HWND StartWithSamplePictures(CProgramDriver* game, const CTempDir& dir, const std::string& lines)
{
    if (!CopySampleFolderTo(dir.Path(), "grp") || !CopySampleListsTo(dir.Path()))
        return NULL;
    // The lines go in unchanged, so each statement in them, the last included, has to bring its
    // own "\r\n"; otherwise "::END" would join the last statement.
    return StartGame(game, dir, "::START\r\n" + lines + "::END\r\n");
}

HWND StartWithPictures(CProgramDriver* game, const CTempDir& dir,
                       const std::vector<std::pair<std::string, std::string>>& pictures,
                       const std::string& lines)
{
    std::string exe = CopyGameTo(dir.Path());
    if (exe.empty())
        return NULL;
    CreateDirectoryA(dir.File("grp").c_str(), NULL);
    CreateDirectoryA(dir.File("save").c_str(), NULL);
    for (const auto& picture : pictures)
        if (!WriteFileBytes(dir.File("grp\\" + picture.first), picture.second))
            return NULL;
    if (!PutGameScript(dir.Path(), "START", "::START\r\n" + lines + "::END\r\n"))
        return NULL;
    HWND hwnd = RunGame(game, exe);
    if (hwnd) {
        SetForegroundWindow(hwnd);
        MoveMouseTo(hwnd, 400, 100);
    }
    return hwnd;
}

HWND StartAtSaveScreen(CProgramDriver* game, const CTempDir& dir, const std::string& settings)
{
    if (!CopySampleFolderTo(dir.Path(), "grp"))
        return NULL;
    CreateDirectoryA(dir.File("save").c_str(), NULL);
    if (!settings.empty() && !WriteFileBytes(dir.File("save\\system.dat"), settings))
        return NULL;
    HWND hwnd = StartGame(game, dir, Script({"saveenable", "loadenable", "float(1)"}));
    if (hwnd != NULL)
        SetForegroundWindow(hwnd);
    return hwnd;
}

bool OpenCommentPanel(HWND hwnd, HWND box)
{
    bool opened = false;
    for (int attempt = 0; attempt < 3 && !opened; ++attempt) {
        MoveMouseTo(hwnd, 600, 54 + 20);
        PressMouse(false, 250);
        // Each press gets up to 5 s to show the box before the next attempt, and the loop stops at
        // the first success so that an open panel is not clicked again.
        opened = CProgramDriver::WaitUntil([&]() { return IsWindowVisible(box) != 0; }, 5000);
    }
    return opened;
}

HWND FocusOf(HWND hwnd)
{
    GUITHREADINFO info = {};
    // GetGUIThreadInfo fails unless cbSize holds the structure's size.
    info.cbSize = sizeof(info);
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(hwnd, nullptr), &info))
        return NULL;
    return info.hwndFocus;
}

bool WaitForKeyboardIn(HWND hwnd, HWND box)
{
    return CProgramDriver::WaitUntil(
        [&]() {
            // Both conditions are tested again on each poll, so a window that loses the foreground
            // during the wait is brought back, and true means both held in the same poll.
            if (GetForegroundWindow() != hwnd)
                SetForegroundWindow(hwnd);
            return GetForegroundWindow() == hwnd && FocusOf(hwnd) == box;
        },
        10000);
}

HWND FindMovieWindow(HWND window)
{
    // Passing the previous child makes FindWindowExA go on behind it in Z order; only direct
    // children are visited, and NULL ends the walk.
    for (HWND child = FindWindowExA(window, NULL, nullptr, nullptr); child;
         child = FindWindowExA(window, child, nullptr, nullptr)) {
        char cls[32] = {};
        GetClassNameA(child, cls, sizeof(cls));
        if (IsWindowVisible(child) && lstrcmpiA(cls, "Edit") != 0)
            return child;
    }
    return NULL;
}

std::string SaveFromMenu(CProgramDriver* game, HWND hwnd, const CTempDir& dir, int slot)
{
    char name[32];
    // File numbers run one ahead of slots and wrap at 100: slot 0 is file01.dat, slot 98 is
    // file99.dat and slot 99 is file00.dat.
    wsprintfA(name, "save\\file%02d.dat", (slot + 1) % 100);
    std::string path = dir.File(name);
    // An older save of this slot has to go first, or the wait below would accept it as the new
    // one.
    DeleteFileA(path.c_str());
    CProgramDriver::Post(hwnd, WM_COMMAND, 32781 + slot, 0);
    HWND box = game->WaitForDialog();
    EXPECT_TRUE(box != NULL);
    if (!box)
        return "";
    EXPECT_EQ("セーブします。よろしいですか？", CProgramDriver::DialogText(box));
    CProgramDriver::PressButton(box, IDOK);
    std::string data;
    // A file of 300 bytes or fewer counts as not written yet, so the poll goes on.
    bool written = CProgramDriver::WaitUntil([&]() { return ReadFileBytes(path, &data) && data.size() > 300; });
    EXPECT_TRUE(written) << path;
    EXPECT_TRUE(CProgramDriver::WaitUntil([&]() { return !IsWindow(box); }));
    // After a timeout data may hold a short read, so an empty string is returned in its place.
    return written ? data : std::string();
}

namespace {

// Where the header's page text (0) or message text (1) starts; npos when the file ends first.
size_t SavedTextAt(const std::string& file, int text)
{
    size_t at = 232;
    for (int i = 0; i < text; ++i) {
        size_t end = file.find('\0', at);
        if (end == std::string::npos)
            return std::string::npos;
        // Steps over the text and its zero byte, rounded up to whole words: 3 characters advance 4
        // bytes, 4 or 5 characters advance 8, and an empty text still advances 4.
        at += (end - at + 4) / 4 * 4;
    }
    return at <= file.size() ? at : std::string::npos;
}

unsigned SavedWord(const std::string& file, size_t at)
{
    // npos is tested first because npos + 4 would wrap round to 3 and pass the size check.
    if (at == std::string::npos || at + 4 > file.size())
        return ~0u;
    unsigned v = 0;
    // Builds the word from its highest byte down, as it is stored little-endian: bytes 2C 01 00 00
    // give 300. The unsigned cast keeps bytes from 0x80 up from being sign-extended over the
    // others.
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(file[at + i]);
    return v;
}

} // namespace

unsigned SavedPending(const std::string& file)
{
    // Index 2 is the position behind both texts, where the words start; the 20th lies 19 * 4 = 76
    // bytes further on.
    size_t at = SavedTextAt(file, 2);
    return at == std::string::npos ? ~0u : SavedWord(file, at + 19 * 4);
}

int SavedMessageOffset(const std::string& file)
{
    // The ~0u of a file that is too short turns into -1 here.
    return static_cast<int>(SavedWord(file, 228));
}

int SavedMessageLength(const std::string& file)
{
    size_t at = SavedTextAt(file, 1);
    if (at == std::string::npos)
        return -1;
    size_t end = file.find('\0', at);
    return end == std::string::npos ? -1 : static_cast<int>(end - at);
}

void QuitGame(CProgramDriver* game, HWND hwnd)
{
    // A failed ASSERT leaves only this function, so the calling test carries on after it.
    ASSERT_TRUE(CProgramDriver::Post(hwnd, WM_CLOSE));
    AnswerQuitQuestion(game);
}

void AnswerQuitQuestion(CProgramDriver* game)
{
    HWND box = game->WaitForDialog();
    ASSERT_TRUE(box != NULL);
    EXPECT_EQ("終了してもよろしいですか？", CProgramDriver::DialogText(box))
        << "a box captioned " << CProgramDriver::WindowText(box);
    ASSERT_TRUE(CProgramDriver::PressButton(box, IDOK));
    // Starts as a failure code, so a wait that leaves it untouched cannot pass for a clean exit.
    DWORD code = 1;
    EXPECT_TRUE(game->WaitForExit(20000, &code));
    EXPECT_EQ(0u, code);
}

COLORREF ClientPixel(HWND hwnd, int x, int y)
{
    POINT pt = {x, y};
    ClientToScreen(hwnd, &pt);
    HDC screen = GetDC(NULL);
    // GetPixel gives CLR_INVALID for a point it cannot read, which looks like white (255, 255,
    // 255) to the channel checks.
    COLORREF c = GetPixel(screen, pt.x, pt.y);
    ReleaseDC(NULL, screen);
    return c;
}

bool Near(COLORREF c, int r, int g, int b, int tolerance)
{
    return std::abs(GetRValue(c) - r) <= tolerance && std::abs(GetGValue(c) - g) <= tolerance &&
           std::abs(GetBValue(c) - b) <= tolerance;
}

bool Near(COLORREF c, COLORREF want, int tolerance)
{
    return Near(c, GetRValue(want), GetGValue(want), GetBValue(want), tolerance);
}

bool WaitForPixel(HWND hwnd, int x, int y, int r, int g, int b, int tolerance, DWORD timeoutMs)
{
    return CProgramDriver::WaitUntil(
        [&]() { return Near(ClientPixel(hwnd, x, y), r, g, b, tolerance); }, timeoutMs);
}

bool WaitForCaption(HWND hwnd, const std::string& caption, DWORD timeoutMs)
{
    return CProgramDriver::WaitUntil(
        [&]() { return CProgramDriver::WindowText(hwnd) == caption; }, timeoutMs);
}

void Click(HWND hwnd, int x, int y, const CClickPace& pace, bool right)
{
    POINT pt = {x, y};
    ClientToScreen(hwnd, &pt);
    SetForegroundWindow(hwnd);
    SetCursorPos(pt.x, pt.y);
    Sleep(pace.settleMs);
    PressMouse(right, pace.holdMs);
    Sleep(pace.afterMs);
}

void PressMouse(bool right, DWORD holdMs)
{
    INPUT input[2] = {};
    input[0].type = input[1].type = INPUT_MOUSE;
    input[0].mi.dwFlags = right ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN;
    input[1].mi.dwFlags = right ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP;
    // Press and release are sent separately because a single call with both would leave no time in
    // which the button is down.
    SendInput(1, &input[0], sizeof(INPUT));
    Sleep(holdMs);
    SendInput(1, &input[1], sizeof(INPUT));
}

void MoveMouseTo(HWND hwnd, int x, int y)
{
    POINT pt = {x, y};
    ClientToScreen(hwnd, &pt);
    SetCursorPos(pt.x, pt.y);
    INPUT in = {};
    in.type = INPUT_MOUSE;
    // Absolute mouse moves use 0 to 65535 across the primary screen, so its last pixel has to map
    // to 65535: at a width of 1920, x = 1919 gives 65535 and x = 960 gives 32784.
    in.mi.dx = pt.x * 65535 / (GetSystemMetrics(SM_CXSCREEN) - 1);
    in.mi.dy = pt.y * 65535 / (GetSystemMetrics(SM_CYSCREEN) - 1);
    in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    SendInput(1, &in, sizeof(in));
    Sleep(300);
}

void TurnWheel(HWND hwnd, int x, int y, int notches)
{
    SetForegroundWindow(hwnd);
    MoveMouseTo(hwnd, x, y);
    INPUT in = {};
    in.type = INPUT_MOUSE;
    in.mi.dwFlags = MOUSEEVENTF_WHEEL;
    // mouseData is unsigned but carries a signed distance: -1 notch is -120, passed as 0xFFFFFF88.
    in.mi.mouseData = static_cast<DWORD>(notches * WHEEL_DELTA);
    SendInput(1, &in, sizeof(in));
    Sleep(300);
}

void SendKey(WORD vk, bool up)
{
    INPUT in = {};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = vk;
    // Without KEYEVENTF_SCANCODE the virtual key decides which key is sent; the scan code goes
    // along for programs that look at it.
    in.ki.wScan = static_cast<WORD>(MapVirtualKeyA(vk, 0));
    in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    SendInput(1, &in, sizeof(in));
}

void PressKey(WORD vk, DWORD holdMs, DWORD afterMs)
{
    SendKey(vk, false);
    Sleep(holdMs);
    SendKey(vk, true);
    Sleep(afterMs);
}

std::vector<COLORREF> ScreenPixels(int x, int y, int width, int height)
{
    std::vector<COLORREF> out;
    if (width <= 0 || height <= 0)
        return out;
    HDC screen = GetDC(NULL);
    HDC mem = CreateCompatibleDC(screen);
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = width;
    // A negative height makes the bitmap top-down, so the first pixel in memory is the top left
    // one. At 32 bits rows have no padding, and pixel (x, y) is at y * width + x.
    bi.bmiHeader.biHeight = -height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(mem, &bi, DIB_RGB_COLORS, &bits, NULL, 0);
    if (dib && bits) {
        HGDIOBJ old = SelectObject(mem, dib);
        if (BitBlt(mem, 0, 0, width, height, screen, x, y, SRCCOPY)) {
            // GDI may batch its calls, so the copy has to be finished before the bits are read
            // directly.
            GdiFlush();
            const DWORD* px = static_cast<const DWORD*>(bits);
            // The bitmap holds 0x00RRGGBB while COLORREF is 0x00BBGGRR, so red and blue change
            // places: 0x002A3D95 becomes RGB(42, 61, 149).
            for (int i = 0; i < width * height; ++i)
                out.push_back(RGB((px[i] >> 16) & 0xFF, (px[i] >> 8) & 0xFF, px[i] & 0xFF));
        }
        // A bitmap still selected into a device context cannot be deleted, so the old one goes
        // back first.
        SelectObject(mem, old);
    }
    if (dib)
        DeleteObject(dib);
    DeleteDC(mem);
    ReleaseDC(NULL, screen);
    return out;
}

std::vector<COLORREF> ClientPixels(HWND hwnd, const RECT& rc)
{
    POINT pt = {rc.left, rc.top};
    ClientToScreen(hwnd, &pt);
    return ScreenPixels(pt.x, pt.y, rc.right - rc.left, rc.bottom - rc.top);
}

std::vector<COLORREF> ClientPixels(HWND hwnd, int x, int y, int w, int h)
{
    return ClientPixels(hwnd, RECT{x, y, x + w, y + h});
}

int CountNotNear(const std::vector<COLORREF>& pixels, COLORREF colour, int tolerance)
{
    // An empty read gives 0, just like a read in which every pixel matches.
    int n = 0;
    for (COLORREF c : pixels)
        if (!Near(c, colour, tolerance))
            ++n;
    return n;
}

int CountChanged(const std::vector<COLORREF>& a, const std::vector<COLORREF>& b, int tolerance)
{
    int changed = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (!Near(a[i], b[i], tolerance))
            ++changed;
    // The larger size comes first in the subtraction because size_t cannot go negative; reads of
    // 100 and 90 pixels add 10.
    return changed + static_cast<int>(a.size() > b.size() ? a.size() - b.size() : b.size() - a.size());
}

bool TypeWithKeyboard(const std::string& text)
{
    // Wine gives no handle to wait on for a Unix program: a shell runs xdotool and leaves its
    // exit status in a file. The game polls its keyboard, so each key is held a while.
    std::string unixDone =
        SessionUnixPath("xdotool-" + std::to_string(GetCurrentProcessId()) + ".done");
    std::string done = HostPath(unixDone);
    // The file's presence signals the end of the run, so one left from an earlier call has to go
    // first.
    DeleteFileA(done.c_str());
    // Wine splits the command line by Windows rules: double quotes, \" for a quote inside.
    std::string script = "xdotool type --delay 200 -- \\\"$1\\\"; echo $? > \\\"$2\\\"";
    // The "sh" after the script becomes $0, which makes the text $1 and the status path $2. The
    // text is inserted without escaping, so it must not contain double quotes.
    std::string line = "sh -c \"" + script + "\" sh \"" + text + "\" \"" + unixDone + "\"";
    std::vector<char> command(line.begin(), line.end());
    command.push_back('\0');
    STARTUPINFOA si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessA("Z:\\bin\\sh", command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &si, &pi))
        return false;
    if (pi.hThread)
        CloseHandle(pi.hThread);
    if (pi.hProcess)
        CloseHandle(pi.hProcess);
    std::string status;
    // echo ends its output with a newline, so a status without one is still being written.
    bool ended = CProgramDriver::WaitUntil(
        [&]() { return ReadFileBytes(done, &status) && status.find('\n') != std::string::npos; },
        30000);
    DeleteFileA(done.c_str());
    return ended && status == "0\n";
}

std::vector<COLORREF> SettledClientPixels(HWND hwnd, int x, int y, int w, int h)
{
    std::vector<COLORREF> last = ClientPixels(hwnd, x, y, w, h);
    CProgramDriver::WaitUntil(
        [&]() {
            Sleep(400);
            std::vector<COLORREF> now = ClientPixels(hwnd, x, y, w, h);
            bool same = CountChanged(now, last, 8) == 0;
            // Each read is compared with the one just before it, not with the first; after a
            // timeout the latest read is returned although it was still changing.
            last = now;
            return same;
        },
        10000);
    return last;
}
