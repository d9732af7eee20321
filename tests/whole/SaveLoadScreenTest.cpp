#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/TestFiles.h"
#include "whole/Driver.h"
#include "whole/Fixtures.h"
#include "whole/Player.h"

namespace {

// The screens' pictures are compared a little more loosely than plain fills.
const int kSlack = 6;

// The screens see the cursor move before the press; the press is let go of slowly.
void HoverAndClick(HWND hwnd, int x, int y)
{
    MoveMouseTo(hwnd, x, y);
    PressMouse(false, 250);
    Sleep(400);
}

// A save file whose header carries memo and comment, and its thumbnail of one colour.
std::string SaveHeader(const std::string& memo, const std::string& comment)
{
    std::string data(256, '\0');
    data.replace(16, memo.size(), memo);
    data.replace(80, comment.size(), comment);
    return data;
}

std::string Thumbnail(BYTE b, BYTE g, BYTE r)
{
    std::string data(400 * 300 * 4, '\0');
    for (size_t i = 0; i < data.size(); i += 4) {
        data[i] = static_cast<char>(b);
        data[i + 1] = static_cast<char>(g);
        data[i + 2] = static_cast<char>(r);
    }
    return data;
}

class SaveLoadWhole : public testing::Test {
protected:
    // The game with the screens' pictures and a START that opens the given screens.
    void StartWith(const std::string& script)
    {
        m_exe = CopyGameTo(m_dir.Path());
        ASSERT_FALSE(m_exe.empty());
        ASSERT_TRUE(CopySampleFolderTo(m_dir.Path(), "grp"));
        ASSERT_TRUE(PutGameScript(m_dir.Path(), "START", "::START\r\n" + script + "::END\r\n"));
        CreateDirectoryA(m_dir.File("save").c_str(), NULL);
    }
    HWND Run()
    {
        HWND hwnd = RunGame(&m_game, m_exe);
        if (hwnd)
            SetForegroundWindow(hwnd);
        return hwnd;
    }
    // The save screen's background (blue, darker downwards) at its top left.
    static bool ShowsSaveBackground(HWND hwnd)
    {
        return Near(ClientPixel(hwnd, 10, 10), 29, 59, 119, kSlack);
    }
    void CloseAndExit(HWND hwnd) { QuitGame(&m_game, hwnd); }

    CTempDir m_dir;
    std::string m_exe;
    CProgramDriver m_game;
};

TEST_F(SaveLoadWhole, SaveScreenShowsTheSlotsTheCommentBoxAndRestoresUnderThePanel)
{
    StartWith("saveenable\r\nloadenable\r\nfloat(1)\r\n");
    ASSERT_TRUE(WriteFileBytes(m_dir.File("save") + "\\file04.dat", SaveHeader("memo", "old")));
    ASSERT_TRUE(WriteFileBytes(m_dir.File("save") + "\\file04c.dat", Thumbnail(0x10, 0x80, 0xF0)));
    HWND hwnd = Run();
    ASSERT_TRUE(hwnd != NULL);
    ASSERT_TRUE(CProgramDriver::WaitUntil([&]() { return ShowsSaveBackground(hwnd); }, 20000))
        << std::hex << ClientPixel(hwnd, 10, 10);
    // The only saved slot is the newest: its row carries the NEW mark.
    EXPECT_TRUE(Near(ClientPixel(hwnd, 748, 54 + 44 * 3 + 3), 220, 40, 40, kSlack))
        << std::hex << ClientPixel(hwnd, 748, 54 + 44 * 3 + 3);
    EXPECT_FALSE(Near(ClientPixel(hwnd, 748, 54 + 44 * 2 + 3), 220, 40, 40, kSlack));

    // Hovering the row shows its thumbnail.
    MoveMouseTo(hwnd, 600, 54 + 44 * 3 + 20);
    EXPECT_TRUE(WaitForPixel(hwnd, 20, 130, 0xF0, 0x80, 0x10, kSlack, 15000))
        << std::hex << ClientPixel(hwnd, 20, 130);

    // Pixels under the panel that no hover changes: rows 4 and 5 and the gap beside the thumbnail.
    const POINT probes[] = {{410, 250}, {410, 345}, {600, 250}, {600, 300}, {700, 290}};
    std::vector<COLORREF> before;
    for (const POINT& p : probes)
        before.push_back(ClientPixel(hwnd, p.x, p.y));

    HoverAndClick(hwnd, 600, 54 + 44 * 3 + 20);
    HWND box = GetDlgItem(hwnd, 100);
    ASSERT_TRUE(box != NULL);
    ASSERT_TRUE(CProgramDriver::WaitUntil([&]() { return IsWindowVisible(box) != 0; }, 15000));
    char text[64] = {};
    // The game fills the box just after it shows it.
    EXPECT_TRUE(CProgramDriver::WaitUntil(
        [&]() {
            SendMessageA(box, WM_GETTEXT, sizeof(text), reinterpret_cast<LPARAM>(text));
            return std::string(text) == "old";
        },
        5000))
        << "the box holds \"" << text << "\"";
    bool covered = false;
    for (size_t i = 0; i < before.size(); ++i)
        covered = covered || ClientPixel(hwnd, probes[i].x, probes[i].y) != before[i];
    EXPECT_TRUE(covered);

    // Typing replaces the selected text; the comment never grows past 31 bytes.
    for (int i = 0; i < 40; ++i)
        CProgramDriver::Post(box, WM_CHAR, i < 3 ? 'a' + i : '.', 1);
    EXPECT_TRUE(CProgramDriver::WaitUntil(
        [&]() { return SendMessageA(box, WM_GETTEXTLENGTH, 0, 0) >= 20; }, 15000));
    Sleep(300);
    LRESULT length = SendMessageA(box, WM_GETTEXTLENGTH, 0, 0);
    EXPECT_LE(length, 31);
    SendMessageA(box, WM_GETTEXT, sizeof(text), reinterpret_cast<LPARAM>(text));
    EXPECT_EQ("abc" + std::string(static_cast<size_t>(length) - 3, '.'), std::string(text));

    // Yes: the game asks once more and saves the slot with the typed comment and a thumbnail.
    HoverAndClick(hwnd, 244 + 64, 322 + 16);
    HWND question = m_game.WaitForDialog(10000);
    ASSERT_TRUE(question != NULL);
    EXPECT_EQ("セーブします。よろしいですか？", CProgramDriver::DialogText(question));
    CProgramDriver::PressButton(question, IDOK);
    EXPECT_TRUE(CProgramDriver::WaitUntil([&]() { return IsWindowVisible(box) == 0; }, 15000));
    // The game reads the slot's files again for its row, and it opens them for itself alone: the
    // files are read here only once the game takes messages again, past that redraw.
    DWORD_PTR answer = 0;
    EXPECT_NE(0, SendMessageTimeoutA(hwnd, WM_NULL, 0, 0, SMTO_NORMAL, 15000, &answer));
    std::string saved, thumbnail;
    EXPECT_TRUE(CProgramDriver::WaitUntil(
        [&]() {
            return ReadFileBytes(m_dir.File("save") + "\\file04.dat", &saved) && saved.size() > 112 &&
                   saved.compare(80, 3, "abc") == 0;
        },
        15000));
    EXPECT_TRUE(CProgramDriver::WaitUntil(
        [&]() {
            return ReadFileBytes(m_dir.File("save") + "\\file04c.dat", &thumbnail) &&
                   thumbnail.size() == 400u * 300u * 4u;
        },
        5000))
        << thumbnail.size();
    // The slot saved last is the newest: its row keeps the NEW mark.
    EXPECT_TRUE(WaitForPixel(hwnd, 748, 54 + 44 * 3 + 3, 220, 40, 40, kSlack, 15000))
        << std::hex << ClientPixel(hwnd, 748, 54 + 44 * 3 + 3);

    // No: the panel opened again over the saved row goes, and the screen is as it was under it.
    MoveMouseTo(hwnd, 600, 54 + 44 * 3 + 20);
    Sleep(500);
    before.clear();
    for (const POINT& p : probes)
        before.push_back(ClientPixel(hwnd, p.x, p.y));
    // On a loaded machine the screen may still be busy with the save's redraw when the press
    // comes: a player would click again.
    bool opened = false;
    for (int attempt = 0; attempt < 3 && !opened; ++attempt) {
        HoverAndClick(hwnd, 600, 54 + 44 * 3 + 20);
        opened = CProgramDriver::WaitUntil([&]() { return IsWindowVisible(box) != 0; }, 5000);
    }
    ASSERT_TRUE(opened);
    // The game fills the box just after it shows it.
    EXPECT_TRUE(CProgramDriver::WaitUntil(
        [&]() {
            SendMessageA(box, WM_GETTEXT, sizeof(text), reinterpret_cast<LPARAM>(text));
            return std::string(text).substr(0, 3) == "abc";
        },
        5000))
        << "the box holds \"" << text << "\"";
    HoverAndClick(hwnd, 428 + 64, 322 + 16);
    EXPECT_TRUE(CProgramDriver::WaitUntil([&]() { return IsWindowVisible(box) == 0; }, 15000));
    Sleep(300);
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(before[i], ClientPixel(hwnd, probes[i].x, probes[i].y))
            << probes[i].x << "," << probes[i].y;
    EXPECT_EQ(0, SendMessageA(box, WM_GETTEXTLENGTH, 0, 0));

    // Cancel ends the screen and the game picture (black: the script shows none) comes back.
    PressKey(VK_SPACE);
    EXPECT_TRUE(WaitForPixel(hwnd, 10, 10, 0, 0, 0, kSlack, 15000))
        << std::hex << ClientPixel(hwnd, 10, 10);
    ASSERT_TRUE(m_game.IsRunning());
    CloseAndExit(hwnd);
}

TEST_F(SaveLoadWhole, ClosingTheWindowWhileAScreenRunsEndsTheGameCleanly)
{
    StartWith("saveenable\r\nloadenable\r\nfloat(2)\r\n");
    HWND hwnd = Run();
    ASSERT_TRUE(hwnd != NULL);
    // The load screen's background is green.
    ASSERT_TRUE(WaitForPixel(hwnd, 10, 10, 29, 109, 59, kSlack, 20000))
        << std::hex << ClientPixel(hwnd, 10, 10);
    CloseAndExit(hwnd);
}

TEST_F(SaveLoadWhole, EveryMenuItemOnceWithoutACrash)
{
    StartWith("");
    HWND hwnd = Run();
    ASSERT_TRUE(hwnd != NULL);
    HMENU menu = GetMenu(hwnd);
    ASSERT_TRUE(menu != NULL);
    // Each item as the menu sends it. Whatever it asks or opens (the settings dialogs, the save
    // question, the load message, the return-to-title and exit questions) is answered with
    // Cancel, as the Esc key gives it.
    std::vector<UINT> ids = {106,   107,   32990, 32988, 32989, 32981, 32982, 32983, 32984, 32985,
                             32992, 32993, 32986, 32987, 117,   108,   32991, 112,   113,   114};
    for (UINT id = 32781; id <= 32980; id += 33)
        ids.push_back(id);
    // The game takes one message a pass, sent ones first: the second of two sent messages is
    // handled once the command's handler has returned or, while it shows a modal box, inside
    // that box's loop. Either way a box the item opens is there by then.
    auto handled = [&]() {
        for (int i = 0; i < 2; ++i)
            SendMessageTimeoutA(hwnd, WM_NULL, 0, 0, SMTO_NORMAL, 10000, nullptr);
    };
    for (UINT id : ids) {
        SCOPED_TRACE(id);
        CProgramDriver::Post(hwnd, WM_COMMAND, id, 0);
        handled();
        for (int answered = 0; answered < 3; ++answered) {
            HWND box = m_game.WaitForDialog(300);
            if (!box)
                break;
            CProgramDriver::Post(box, WM_COMMAND, IDCANCEL, 0);
            EXPECT_TRUE(CProgramDriver::WaitUntil([&]() { return !IsWindow(box); }, 15000));
            handled();
        }
        ASSERT_TRUE(m_game.IsRunning());
    }
    // Full screen and back again.
    SendMessageTimeoutA(hwnd, WM_COMMAND, 105, 0, SMTO_NORMAL, 10000, nullptr);
    SendMessageTimeoutA(hwnd, WM_COMMAND, 105, 0, SMTO_NORMAL, 10000, nullptr);
    ASSERT_TRUE(m_game.IsRunning());
    EXPECT_TRUE(IsWindow(hwnd));
    EXPECT_EQ(menu, GetMenu(hwnd));
    CloseAndExit(hwnd);
}

} // namespace
