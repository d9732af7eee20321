#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/TestBitmaps.h"
#include "support/TestFiles.h"
#include "whole/Driver.h"
#include "whole/Fixtures.h"
#include "whole/Player.h"

// What a return to the title and a load leave behind, and how a full-screen start places the
// window: judged by the screen, the save files and the windows of the running game.

namespace {

const int kStripe = 16;

const COLORREF kRed = RGB(230, 30, 30);
const COLORREF kBlue = RGB(30, 30, 230);
const COLORREF kGreen = RGB(30, 200, 30);
const COLORREF kYellow = RGB(230, 230, 30);

// Pixels of the client rows [top, top + rows) that differ from the still stripes of a and b.
int StripeMismatches(HWND hwnd, int top, int rows, COLORREF a, COLORREF b)
{
    std::vector<COLORREF> pixels = ClientPixels(hwnd, 0, top, 800, rows);
    if (pixels.size() != static_cast<size_t>(800 * rows))
        return 800 * rows;
    int n = 0;
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < 800; ++x)
            if (!Near(pixels[y * 800 + x], (x / kStripe) % 2 == 0 ? a : b, 40))
                ++n;
    return n;
}

// The wave moves the rows of the picture sideways.
bool WaitForWave(HWND hwnd, COLORREF a, COLORREF b)
{
    return CProgramDriver::WaitUntil([&]() { return StripeMismatches(hwnd, 100, 200, a, b) > 2000; },
                                     15000);
}

// The stripes come to rest and stay so for a second and a half.
bool ComesToRest(HWND hwnd, COLORREF a, COLORREF b)
{
    if (!CProgramDriver::WaitUntil([&]() { return StripeMismatches(hwnd, 100, 200, a, b) == 0; }, 15000))
        return false;
    for (int i = 0; i < 6; ++i) {
        Sleep(250);
        if (StripeMismatches(hwnd, 100, 200, a, b) != 0)
            return false;
    }
    return true;
}

// A game with the stripe pictures and the given START and TITLE scripts, and a save folder.
class TitleAndLoad : public testing::Test {
protected:
    HWND Start(const std::string& start, const std::string& title, bool sounds = false)
    {
        m_exe = CopyGameTo(m_dir.Path());
        if (m_exe.empty())
            return NULL;
        CreateDirectoryA(m_dir.File("grp").c_str(), NULL);
        CreateDirectoryA(m_dir.File("save").c_str(), NULL);
        if (!WriteFileBytes(m_dir.File("grp\\stripes.bmp"), StripesBmp(800, 600, kStripe, kRed, kBlue)) ||
            !WriteFileBytes(m_dir.File("grp\\title.bmp"), StripesBmp(800, 600, kStripe, kGreen, kYellow)) ||
            !PutGameScript(m_dir.Path(), "START", start) ||
            (!title.empty() && !PutGameScript(m_dir.Path(), "TITLE", title)) ||
            (sounds && !CopySampleSoundsTo(m_dir.Path())))
            return NULL;
        HWND hwnd = RunGame(&m_game, m_exe);
        if (hwnd)
            SetForegroundWindow(hwnd);
        return hwnd;
    }

    // The menu's save item of slot (0-99), answered with OK; the file it wrote.
    std::string SaveFromMenu(HWND hwnd, int slot) { return ::SaveFromMenu(&m_game, hwnd, m_dir, slot); }
    void LoadFromMenu(HWND hwnd, int slot) { CProgramDriver::Post(hwnd, WM_COMMAND, 32881 + slot, 0); }

    // The menu's return to the title, answered with OK.
    void ReturnToTitle(HWND hwnd)
    {
        CProgramDriver::Post(hwnd, WM_COMMAND, 113, 0);
        HWND box = m_game.WaitForDialog();
        ASSERT_TRUE(box != NULL);
        EXPECT_EQ("タイトルに戻ります。よろしいですか？", CProgramDriver::DialogText(box));
        CProgramDriver::PressButton(box, IDOK);
        EXPECT_TRUE(CProgramDriver::WaitUntil([&]() { return !IsWindow(box); }));
    }

    std::string SlotFile(int slot) const
    {
        char name[32];
        wsprintfA(name, "save\\file%02d.dat", (slot + 1) % 100);
        return m_dir.File(name);
    }

    CTempDir m_dir;
    std::string m_exe;
    CProgramDriver m_game;
};

const char kStripes[] = "spr(2)\r\nbgon(\"stripes\", 0, 0)\r\nud(OL_RGB, 200)\r\n";
// A black message window at the foot of the screen, for white text.
const char kTextWindow[] =
    "wnd(1,NUM)\r\nwnd(0,POS,100,380)\r\nwnd(0,SIZE,600,200)\r\n"
    "wnd(0,CEL,0,0,600,200,0x000000)\r\nwnd(0,TXT,20,20,2,4,4,20)\r\n"
    "fnt(20,0xFFFFFF,0,0)\r\ncls(0)\r\n";

TEST_F(TitleAndLoad, ReturnToTitleDuringAWaveLeavesTheTitleStill)
{
    HWND hwnd = Start(std::string("::START\r\n") + kStripes + "raster(1)\r\ntitle(\"wave\")\r\npause\r\n::END\r\n",
                      "::START\r\nbgon(\"title\", 0, 0)\r\nud(OL_RGB, 200)\r\ntitle(\"title\")\r\npause\r\n"
                      "::END\r\n");
    ASSERT_TRUE(hwnd != NULL);
    ASSERT_TRUE(WaitForCaption(hwnd, "wave"));
    ASSERT_TRUE(WaitForWave(hwnd, kRed, kBlue)) << StripeMismatches(hwnd, 100, 200, kRed, kBlue);
    ReturnToTitle(hwnd);
    ASSERT_TRUE(WaitForCaption(hwnd, "title"));
    EXPECT_TRUE(ComesToRest(hwnd, kGreen, kYellow)) << StripeMismatches(hwnd, 100, 200, kGreen, kYellow);
    EXPECT_TRUE(m_game.FindDialogs().empty());
    QuitGame(&m_game, hwnd);
}

// bout leaves a full redraw asked for and nothing draws a window before the return to the
// title. The title's first text shows its window over the black screen; its background comes
// with its own transition after the click, not with the text.
TEST_F(TitleAndLoad, ReturnToTitleAfterBoutLeavesNoRedrawForTheTitlesText)
{
    HWND hwnd = Start(std::string("::START\r\n") + kStripes + kTextWindow +
                          "title(\"text\")\r\nあいうえお\r\n#\r\nbout(200)\r\ntitle(\"out\")\r\n"
                          "wait(60000)\r\n::END\r\n",
                      "::START\r\nbgon(\"title\", 0, 0)\r\ntitle(\"title\")\r\nかきくけこ\r\n#\r\n"
                      "ud(OL_RGB, 200)\r\ntitle(\"shown\")\r\npause\r\n::END\r\n");
    ASSERT_TRUE(hwnd != NULL);
    ASSERT_TRUE(WaitForCaption(hwnd, "text"));
    MoveMouseTo(hwnd, 400, 100);
    Click(hwnd, 400, 100);
    ASSERT_TRUE(WaitForCaption(hwnd, "out"));
    ASSERT_TRUE(CProgramDriver::WaitUntil(
        [&]() { return CountNotNear(ClientPixels(hwnd, 0, 0, 800, 370), RGB(0, 0, 0)) == 0; }, 10000))
        << "bout ends black";
    ReturnToTitle(hwnd);
    ASSERT_TRUE(WaitForCaption(hwnd, "title"));
    // The title's text is typed in its window, which shows against the black.
    ASSERT_TRUE(CProgramDriver::WaitUntil(
        [&]() { return CountNotNear(ClientPixels(hwnd, 120, 400, 560, 24), RGB(0, 0, 0)) > 100; },
        10000))
        << "the title's text is typed";
    Sleep(500);
    EXPECT_EQ(0, CountNotNear(ClientPixels(hwnd, 0, 0, 800, 370), RGB(0, 0, 0)))
        << "the title's background waits for its transition";
    Click(hwnd, 400, 100);
    ASSERT_TRUE(WaitForCaption(hwnd, "shown"));
    EXPECT_TRUE(ComesToRest(hwnd, kGreen, kYellow)) << StripeMismatches(hwnd, 100, 200, kGreen, kYellow);
    EXPECT_TRUE(m_game.FindDialogs().empty());
    QuitGame(&m_game, hwnd);
}

// A page of two messages saved at its page wait and loaded comes back with both; the click at
// the loaded page wait clears the page, and a wait after it leaves the window empty: nothing of
// the loaded page is typed again.
// Returned to the title while blinds run far into their count, the title's own blinds run their
// whole length: at least their steps at one per 33 ms tick.
TEST_F(TitleAndLoad, TheTitlesBlindsRunTheirWholeLengthAfterTheReturn)
{
    HWND hwnd = Start(std::string("::START\r\n") + kStripes +
                          "bgon(\"title\", 0, 0)\r\ntitle(\"running\")\r\nud(10,600)\r\n"
                          "title(\"end\")\r\npause\r\n::END\r\n",
                      "::START\r\nbgon(\"stripes\", 0, 0)\r\ntitle(\"title\")\r\nud(10,36)\r\n"
                      "title(\"counted\")\r\npause\r\n::END\r\n");
    ASSERT_TRUE(hwnd != NULL);
    ASSERT_TRUE(WaitForCaption(hwnd, "running"));
    Sleep(1500);
    ASSERT_EQ("running", CProgramDriver::WindowText(hwnd));
    ReturnToTitle(hwnd);
    ASSERT_TRUE(WaitForCaption(hwnd, "title"));
    DWORD start = GetTickCount();
    ASSERT_TRUE(WaitForCaption(hwnd, "counted"));
    DWORD ran = GetTickCount() - start;
    EXPECT_GE(ran, 36u * 33 * 7 / 10) << "the title's blinds ran " << ran << " ms";
    EXPECT_TRUE(m_game.FindDialogs().empty());
    QuitGame(&m_game, hwnd);
}

TEST_F(TitleAndLoad, TheClickAtALoadedPageWaitLeavesTheWindowEmpty)
{
    HWND hwnd = Start(std::string("::START\r\n") + kStripes + kTextWindow +
                          "title(\"one\")\r\nあいうえお\r\n#\r\ntitle(\"two\")\r\nかきくけこ\r\n\r\n"
                          "title(\"after\")\r\nwait(60000)\r\n::END\r\n",
                      "");
    ASSERT_TRUE(hwnd != NULL);
    // The text is white, over stripes that the plate darkens.
    auto lineInk = [&](int line) {
        int n = 0;
        for (COLORREF c : ClientPixels(hwnd, 120, 400 + 24 * line, 560, 24))
            if (Near(c, RGB(255, 255, 255), 60))
                ++n;
        return n;
    };
    ASSERT_TRUE(WaitForCaption(hwnd, "one"));
    ASSERT_TRUE(CProgramDriver::WaitUntil([&]() { return lineInk(0) > 100; }, 10000));
    Click(hwnd, 400, 100);
    ASSERT_TRUE(WaitForCaption(hwnd, "two"));
    ASSERT_TRUE(CProgramDriver::WaitUntil([&]() { return lineInk(1) > 100; }, 10000));
    ASSERT_FALSE(SaveFromMenu(hwnd, 2).empty());
    Click(hwnd, 400, 100);
    ASSERT_TRUE(WaitForCaption(hwnd, "after"));

    LoadFromMenu(hwnd, 2);
    EXPECT_TRUE(CProgramDriver::WaitUntil([&]() { return lineInk(0) > 100 && lineInk(1) > 100; }, 10000))
        << "the loaded page shows both messages: " << lineInk(0) << " " << lineInk(1);
    Sleep(1000);
    Click(hwnd, 400, 100);
    ASSERT_TRUE(WaitForCaption(hwnd, "after"));
    Sleep(1500);
    for (int line = 0; line < 4; ++line)
        EXPECT_EQ(0, lineInk(line)) << "line " << line << " of the cleared page";
    EXPECT_TRUE(m_game.FindDialogs().empty());
    QuitGame(&m_game, hwnd);
}

// A game saved during a wave waves again when loaded into a game without one; one saved before
// the wave loads still, even while a wave runs.
TEST_F(TitleAndLoad, TheWaveIsSavedAndLoadedWithTheGame)
{
    HWND hwnd = Start(std::string("::START\r\n") + kStripes +
                          "title(\"still\")\r\npause\r\nraster(1)\r\ntitle(\"wave\")\r\npause\r\n::END\r\n",
                      "");
    ASSERT_TRUE(hwnd != NULL);
    ASSERT_TRUE(WaitForCaption(hwnd, "still"));
    ASSERT_TRUE(ComesToRest(hwnd, kRed, kBlue));
    ASSERT_FALSE(SaveFromMenu(hwnd, 0).empty());
    Click(hwnd, 400, 300);
    ASSERT_TRUE(WaitForCaption(hwnd, "wave"));
    ASSERT_TRUE(WaitForWave(hwnd, kRed, kBlue));
    ASSERT_FALSE(SaveFromMenu(hwnd, 1).empty());
    QuitGame(&m_game, hwnd);

    // A new run, at the pause before the wave.
    CProgramDriver game;
    hwnd = RunGame(&game, m_exe);
    ASSERT_TRUE(hwnd != NULL);
    SetForegroundWindow(hwnd);
    ASSERT_TRUE(WaitForCaption(hwnd, "still"));
    ASSERT_TRUE(ComesToRest(hwnd, kRed, kBlue));
    LoadFromMenu(hwnd, 1);
    EXPECT_TRUE(WaitForWave(hwnd, kRed, kBlue)) << StripeMismatches(hwnd, 100, 200, kRed, kBlue);
    LoadFromMenu(hwnd, 0);
    EXPECT_TRUE(ComesToRest(hwnd, kRed, kBlue)) << StripeMismatches(hwnd, 100, 200, kRed, kBlue);
    LoadFromMenu(hwnd, 1);
    EXPECT_TRUE(WaitForWave(hwnd, kRed, kBlue)) << StripeMismatches(hwnd, 100, 200, kRed, kBlue);
    EXPECT_TRUE(game.FindDialogs().empty());
    QuitGame(&game, hwnd);
}

// The music mode of a save file: the dword behind the header's page text and message text.
int StoredMusicMode(const std::string& data)
{
    size_t at = 232;
    for (int text = 0; text < 2; ++text) {
        size_t end = data.find('\0', at);
        if (end == std::string::npos)
            return -1;
        at += ((end - at) / 4 + 1) * 4;
    }
    if (at + 4 > data.size())
        return -1;
    return static_cast<int>(static_cast<unsigned char>(data[at]) | static_cast<unsigned char>(data[at + 1]) << 8 |
                            static_cast<unsigned char>(data[at + 2]) << 16 |
                            static_cast<unsigned char>(data[at + 3]) << 24);
}

// Music that loops is stored with mode 2; after a return to the title a save there stores no
// music, so loading it starts none.
class TitleMusic : public TitleAndLoad {
protected:
    void SaveBeforeAndAfterTheTitle(const std::string& start, bool byMenu)
    {
        HWND hwnd = Start(start, "::START\r\ntitle(\"title\")\r\npause\r\n::END\r\n", true);
        ASSERT_TRUE(hwnd != NULL);
        ASSERT_TRUE(WaitForCaption(hwnd, "music"));
        EXPECT_EQ(2, StoredMusicMode(SaveFromMenu(hwnd, 0)));
        if (byMenu)
            ReturnToTitle(hwnd);
        else
            Click(hwnd, 400, 300);
        ASSERT_TRUE(WaitForCaption(hwnd, "title"));
        EXPECT_EQ(0, StoredMusicMode(SaveFromMenu(hwnd, 1)));
        EXPECT_TRUE(m_game.FindDialogs().empty());
        QuitGame(&m_game, hwnd);
    }
};

TEST_F(TitleMusic, TheMenusReturnToTheTitleLeavesNoMusicToSave)
{
    SaveBeforeAndAfterTheTitle("::START\r\nbgmon(\"theme\", 0)\r\ntitle(\"music\")\r\npause\r\n::END\r\n", true);
}

TEST_F(TitleMusic, TheBacktitleCommandLeavesNoMusicToSave)
{
    SaveBeforeAndAfterTheTitle(
        "::START\r\nbgmon(\"theme\", 0)\r\ntitle(\"music\")\r\npause\r\nbacktitle\r\n::END\r\n", false);
}

// A load while an AVI plays ends the AVI: no movie window stays over the loaded game, which shows.
TEST_F(TitleAndLoad, ALoadDuringAnAviEndsIt)
{
    HWND hwnd = Start(std::string("::START\r\n") + kStripes +
                          "title(\"before\")\r\npause\r\ntitle(\"movie\")\r\navi(\"clip\")\r\ntitle(\"after\")\r\n"
                          "pause\r\n::END\r\n",
                      "", true);
    ASSERT_TRUE(hwnd != NULL);
    ASSERT_TRUE(WaitForCaption(hwnd, "before"));
    ASSERT_TRUE(ComesToRest(hwnd, kRed, kBlue));
    ASSERT_FALSE(SaveFromMenu(hwnd, 0).empty());
    Click(hwnd, 400, 300);
    ASSERT_TRUE(WaitForCaption(hwnd, "movie"));
    ASSERT_TRUE(CProgramDriver::WaitUntil([&]() { return FindMovieWindow(hwnd) != NULL; }));

    LoadFromMenu(hwnd, 0);
    EXPECT_TRUE(CProgramDriver::WaitUntil([&]() { return FindMovieWindow(hwnd) == NULL; }))
        << "the AVI window stays";
    EXPECT_TRUE(ComesToRest(hwnd, kRed, kBlue)) << StripeMismatches(hwnd, 100, 200, kRed, kBlue);
    // The loaded game goes on at its pause.
    Click(hwnd, 400, 300);
    EXPECT_TRUE(WaitForCaption(hwnd, "movie"));
    EXPECT_TRUE(m_game.FindDialogs().empty());
    QuitGame(&m_game, hwnd);
}

// With full screen in system.dat the window has no frame and no menu, and the game's picture
// lies in the middle of the screen.
TEST_F(TitleAndLoad, AFullScreenStartCentresTheFramelessPicture)
{
    const std::string script = std::string("::START\r\n") + kStripes + "title(\"shown\")\r\npause\r\n::END\r\n";
    HWND hwnd = Start(script, "");
    ASSERT_TRUE(hwnd != NULL);
    QuitGame(&m_game, hwnd);
    std::string settings;
    ASSERT_TRUE(ReadFileBytes(m_dir.File("save\\system.dat"), &settings));
    ASSERT_GE(settings.size(), 4u);
    ASSERT_EQ(1, settings[0]) << "the first run was windowed";
    settings.replace(0, 4, std::string(4, '\0'));
    ASSERT_TRUE(WriteFileBytes(m_dir.File("save\\system.dat"), settings));

    CProgramDriver game;
    hwnd = RunGame(&game, m_exe);
    ASSERT_TRUE(hwnd != NULL);
    ASSERT_TRUE(WaitForCaption(hwnd, "shown"));
    EXPECT_EQ(static_cast<HMENU>(NULL), GetMenu(hwnd));
    DWORD style = static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE));
    EXPECT_FALSE(style & WS_CAPTION);
    RECT client;
    GetClientRect(hwnd, &client);
    EXPECT_GE(client.right, 800);
    EXPECT_GE(client.bottom, 600);
    POINT origin = {0, 0};
    ClientToScreen(hwnd, &origin);
    int left = (GetSystemMetrics(SM_CXSCREEN) - 800) / 2;
    int top = (GetSystemMetrics(SM_CYSCREEN) - 600) / 2;
    EXPECT_EQ(left, origin.x);
    EXPECT_EQ(top, origin.y);
    // What the screen shows: the stripes from the centred left edge on, rows above and below.
    EXPECT_TRUE(ComesToRest(hwnd, kRed, kBlue)) << StripeMismatches(hwnd, 100, 200, kRed, kBlue);
    std::vector<COLORREF> row = ScreenPixels(left, top + 300, 800, 1);
    ASSERT_EQ(800u, row.size());
    int wrong = 0;
    for (int x = 0; x < 800; ++x)
        wrong += !Near(row[x], (x / kStripe) % 2 == 0 ? kRed : kBlue, 40);
    EXPECT_EQ(0, wrong);
    std::vector<COLORREF> column = ScreenPixels(left + 8, top, 1, 600);
    ASSERT_EQ(600u, column.size());
    wrong = 0;
    for (COLORREF c : column)
        wrong += !Near(c, kRed, 40);
    EXPECT_EQ(0, wrong);
    QuitGame(&game, hwnd);
}

// A failed write of the settings at quit, after the window has gone, still tells the player.
TEST_F(TitleAndLoad, AFailedSettingsWriteAtQuitShowsItsMessage)
{
    HWND hwnd = Start("::START\r\ntitle(\"up\")\r\npause\r\n::END\r\n", "");
    ASSERT_TRUE(hwnd != NULL);
    ASSERT_TRUE(WaitForCaption(hwnd, "up"));
    std::string path = m_dir.File("save\\system.dat");
    ASSERT_TRUE(CProgramDriver::WaitUntil([&]() { return FileExists(path); }));
    // Held without sharing, as another program might: the game cannot write it.
    HANDLE held = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, NULL, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, NULL);
    ASSERT_NE(INVALID_HANDLE_VALUE, held);

    CProgramDriver::Post(hwnd, WM_CLOSE);
    HWND question = m_game.WaitForDialog();
    ASSERT_TRUE(question != NULL);
    EXPECT_EQ("終了してもよろしいですか？", CProgramDriver::DialogText(question));
    CProgramDriver::PressButton(question, IDOK);
    ASSERT_TRUE(CProgramDriver::WaitUntil([&]() { return !IsWindow(question); }));

    HWND box = m_game.WaitForDialog();
    EXPECT_TRUE(box != NULL) << "no message";
    if (box) {
        EXPECT_EQ("システム情報のセーブに失敗しました。", CProgramDriver::DialogText(box));
        EXPECT_EQ("確認", CProgramDriver::WindowText(box));
        EXPECT_FALSE(IsWindow(hwnd)) << "the main window is gone";
        CProgramDriver::PressButton(box, IDOK);
    }
    DWORD code = 1;
    EXPECT_TRUE(m_game.WaitForExit(20000, &code));
    EXPECT_EQ(0u, code);
    CloseHandle(held);
}

} // namespace
