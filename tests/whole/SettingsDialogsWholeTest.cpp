/*
 * Checks the game's dialogs in two ways. One fixture opens the dialog templates straight from the
 * program file, without running the game, and compares captions, control classes and texts. The
 * other starts the game, opens dialogs by menu command and works their controls from outside.
 * Stored settings can be judged only after the game has ended, so those tests close it first and
 * then read save\system.dat as a row of 4-byte words. Some of these words lie behind a text of
 * varying length, and their index is worked out from the file itself.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/TestFiles.h"
#include "whole/Driver.h"
#include "whole/Fixtures.h"
#include "whole/Player.h"

namespace {

// TRUE lets the dialog manager set the first focus, and FALSE leaves every other message to its
// default handling. No game code takes part, so the controls show just what the template gives
// them.
INT_PTR CALLBACK QuietProc(HWND, UINT msg, WPARAM, LPARAM)
{
    return msg == WM_INITDIALOG ? TRUE : FALSE;
}

// A control that does not exist gives an empty string, the same as one without text, so this needs
// ControlClass beside it to tell the two apart. Texts are cut at 255 bytes.
std::string ControlText(HWND dialog, int id)
{
    char text[256] = "";
    GetDlgItemTextA(dialog, id, text, sizeof(text));
    return text;
}

std::string ControlClass(HWND dialog, int id)
{
    char name[64] = "";
    HWND control = GetDlgItem(dialog, id);
    // A missing control leaves the name empty, which matches no expected class.
    if (control)
        GetClassNameA(control, name, sizeof(name));
    return name;
}

// The dialog templates that game.exe carries, opened from the program file itself.
class GameDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        // As a data file the program is mapped for its resources only and none of its code runs.
        m_hModule = LoadLibraryExA(GameExe().c_str(), NULL, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(nullptr, m_hModule) << GameExe();
    }
    void TearDown() override
    {
        // TearDown also runs when the load in SetUp failed, and then there is nothing to free.
        if (m_hModule)
            FreeLibrary(m_hModule);
    }
    // Returns NULL if the template is missing or the dialog cannot be created. The caller destroys
    // the window.
    HWND Open(int id)
    {
        return CreateDialogParamA(m_hModule, MAKEINTRESOURCEA(id), NULL, QuietProc, 0);
    }
    HMODULE m_hModule = nullptr;
};

TEST_F(GameDialogs, EveryTemplateHasItsCaptionAndControls)
{
    struct Control {
        int id;
        const char* className;
        const char* text; // null: not compared
    };
    // Control ids are unique only within one dialog: 1013 is a static text in 128 and a button in
    // 130. An empty text is compared too, so 1013 in 128 must really be blank.
    struct Case {
        int id;
        const char* caption;
        std::vector<Control> controls;
    } cases[] = {
        {128, "バージョン情報", {{1013, "Static", ""}, {1014, "Static", "Ver.1.0"}, {1015, "Static", nullptr},
                                 {1006, "Button", "OK"}}},
        {129, "SCR実行", {{1004, "Edit", ""}, {1005, "Edit", ""}, {1002, "Button", "OK"}, {1003, "Button", "ｷｬﾝｾﾙ"}}},
        {130, "サウンド設定",
         {{1007, "msctls_trackbar32", nullptr}, {1008, "msctls_trackbar32", nullptr},
          {1009, "msctls_trackbar32", nullptr}, {109, "Button", "あり"}, {110, "Button", "あり"},
          {111, "Button", "あり"}, {1011, "Button", "音楽をフェードアウトする"},
          {1012, "Button", "男性キャラの音声を再生する"}, {1013, "Button", "女性キャラの音声を再生する"},
          {1040, "msctls_trackbar32", nullptr}, {1050, "msctls_trackbar32", nullptr},
          {150, "Button", "あり"}, {160, "Button", "あり"}, {1010, "Button", "OK"}}},
        {133, "テキスト自動送り速度設定",
         {{1018, "Edit", nullptr}, {1019, "msctls_updown32", nullptr}, {1020, "Edit", nullptr},
          {1021, "msctls_updown32", nullptr}, {1022, "Edit", nullptr}, {1023, "msctls_updown32", nullptr},
          {1017, "Button", "音声のないテキストにウェイトをかけない"}, {1016, "Button", "OK"}}},
        {139, "フィルター設定",
         {{1030, "msctls_trackbar32", nullptr}, {1031, "Static", nullptr}, {IDOK, "Button", "OK"},
          {IDCANCEL, "Button", "ｷｬﾝｾﾙ"}}},
    };
    for (const Case& c : cases) {
        HWND dialog = Open(c.id);
        ASSERT_NE(nullptr, dialog) << c.id;
        char caption[128] = "";
        GetWindowTextA(dialog, caption, sizeof(caption));
        EXPECT_STREQ(c.caption, caption) << c.id;
        for (const Control& control : c.controls) {
            // ControlClass returns a std::string, so this compares characters and not pointers.
            // The checks go on after a mismatch, so one run lists them all, and the dialog still
            // gets destroyed.
            EXPECT_EQ(control.className, ControlClass(dialog, control.id)) << c.id << "/" << control.id;
            if (control.text) {
                EXPECT_EQ(control.text, ControlText(dialog, control.id)) << c.id << "/" << control.id;
            }
        }
        DestroyWindow(dialog);
    }
}

TEST_F(GameDialogs, TheSoundDialogHasElevenCharacterColumns)
{
    HWND dialog = Open(130);
    ASSERT_NE(nullptr, dialog);
    // Column i pairs the trackbar 1040 + i with the button 150 + i, so the last column is 1050 and
    // 160.
    for (int i = 0; i < 11; ++i) {
        EXPECT_EQ("msctls_trackbar32", ControlClass(dialog, 1040 + i)) << i;
        EXPECT_EQ("Button", ControlClass(dialog, 150 + i)) << i;
        // The sliders are vertical.
        LONG style = GetWindowLongA(GetDlgItem(dialog, 1040 + i), GWL_STYLE);
        EXPECT_TRUE(style & 0x0002) << i; // TBS_VERT
    }
    DestroyWindow(dialog);
}

// The game reached through its menu: each dialog opens from its command id, is driven through
// its controls, and what it stored is read from system.dat after the game has ended.
class MenuDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_hMain = StartGame(&m_Game, m_Dir, "");
        // A fatal failure here makes the test framework skip the test body, so the tests can rely
        // on m_hMain.
        ASSERT_TRUE(m_hMain != NULL);
    }
    // Looks for the dialog by its exact caption until it appears, and returns NULL if the wait
    // runs out, which callers must check.
    HWND OpenFromMenu(int id, const char* caption)
    {
        CProgramDriver::Post(m_hMain, WM_COMMAND, id, 0);
        HWND dialog = NULL;
        CProgramDriver::WaitUntil([&]() {
            for (HWND d : m_Game.FindDialogs())
                if (CProgramDriver::WindowText(d) == caption)
                    dialog = d;
            return dialog != NULL;
        });
        return dialog;
    }
    bool WaitClosed(HWND dialog)
    {
        // A dialog that is merely hidden counts as closed, as does one that is destroyed.
        return CProgramDriver::WaitUntil([&]() { return !IsWindow(dialog) || !IsWindowVisible(dialog); });
    }
    // Closes the game with its quit question answered and reads the settings words it wrote.
    std::vector<int> CloseAndReadSettings()
    {
        // This ends the game, so it has to be a test's last dealing with m_hMain and the dialogs.
        QuitGame(&m_Game, m_hMain);
        std::string bytes;
        std::vector<int> words;
        // A missing or short file gives an empty list, which the callers' size checks turn into a
        // failure before they index it.
        if (!ReadFileBytes(m_Dir.File("save\\system.dat"), &bytes) || bytes.size() < 1280)
            return words;
        for (size_t at = 0; at + 4 <= bytes.size(); at += 4)
            words.push_back(static_cast<int>(static_cast<unsigned char>(bytes[at]) |
                                             static_cast<unsigned char>(bytes[at + 1]) << 8 |
                                             static_cast<unsigned char>(bytes[at + 2]) << 16 |
                                             static_cast<unsigned>(static_cast<unsigned char>(bytes[at + 3])) << 24));
        return words;
    }
    // The first word behind the face name (fontSize); the face starts at word 11.
    static size_t TailWord(const std::string& bytes)
    {
        size_t length = 0;
        // The face starts at byte 44, which is word 11, and ends at a zero byte, after 31
        // characters or at the end of the file.
        while (44 + length < bytes.size() && length < 31 && bytes[44 + length])
            ++length;
        // The face and its closing zero take length + 1 bytes, rounded up to whole words. A face
        // of 3 characters fills one word and gives 12, one of 4 needs a second word and gives 13.
        return 11 + (length + 4) / 4;
    }
    // Call it after CloseAndReadSettings, so that it measures the same file the words came from.
    size_t TailWordOfFile()
    {
        std::string bytes;
        ReadFileBytes(m_Dir.File("save\\system.dat"), &bytes);
        return TailWord(bytes);
    }
    static void EndTrack(HWND dialog, int id, int position, UINT scroll)
    {
        HWND trackbar = GetDlgItem(dialog, id);
        // Setting the position by message does not notify the dialog, so the scroll message that
        // the end of a drag would cause is sent by hand afterwards. The timeouts keep a hung game
        // from blocking the test for good.
        SendMessageTimeoutA(trackbar, 0x0405 /* TBM_SETPOS */, TRUE, position, SMTO_NORMAL, 5000, nullptr);
        SendMessageTimeoutA(dialog, scroll, 8 /* TB_ENDTRACK */, reinterpret_cast<LPARAM>(trackbar), SMTO_NORMAL,
                            5000, nullptr);
    }
    // Declared before the driver and so destroyed after it, since Windows does not delete the
    // program file of a process that still runs.
    CTempDir m_Dir;
    CProgramDriver m_Game;
    HWND m_hMain = NULL;
};

TEST_F(MenuDialogs, TheAboutBoxShowsTheGameTitle)
{
    std::string title = CProgramDriver::WindowText(m_hMain);
    HWND dialog = OpenFromMenu(112, "バージョン情報");
    ASSERT_TRUE(dialog != NULL);
    EXPECT_NE(std::string::npos, CProgramDriver::DialogText(dialog).find(title)) << CProgramDriver::DialogText(dialog);
    CProgramDriver::PressButton(dialog, 1006);
    EXPECT_TRUE(WaitClosed(dialog));
    // Called only to end the game; the settings do not matter here.
    CloseAndReadSettings();
}

TEST_F(MenuDialogs, TheAutoAdvanceTimingIsStoredOnOk)
{
    HWND dialog = OpenFromMenu(32991, "テキスト自動送り速度設定");
    ASSERT_TRUE(dialog != NULL);
    // Three different values, so that fields stored in each other's place would show.
    SetDlgItemTextA(dialog, 1018, "1000");
    SetDlgItemTextA(dialog, 1020, "10");
    SetDlgItemTextA(dialog, 1022, "100");
    CProgramDriver::PressButton(dialog, 1016);
    EXPECT_TRUE(WaitClosed(dialog));
    std::vector<int> words = CloseAndReadSettings();
    size_t tail = TailWordOfFile();
    // The words compared below count from the font size, whose index moves with the length of the
    // face name.
    ASSERT_GT(words.size(), tail + 8);
    EXPECT_EQ(1000, words[tail + 4]);
    EXPECT_EQ(10, words[tail + 5]);
    EXPECT_EQ(100, words[tail + 6]);
}

TEST_F(MenuDialogs, TheMusicSliderIsStoredOnOk)
{
    HWND sound = OpenFromMenu(108, "サウンド設定");
    ASSERT_TRUE(sound != NULL);
    EndTrack(sound, 1007, 33, WM_VSCROLL);
    CProgramDriver::PressButton(sound, 1010);
    EXPECT_TRUE(WaitClosed(sound));

    std::vector<int> words = CloseAndReadSettings();
    ASSERT_GT(words.size(), 5u);
    // This word lies before the face name, so its index is fixed.
    EXPECT_EQ(33, words[5]); // musicLevel
}

TEST_F(MenuDialogs, TheScriptRunDialogJumpsToANamedSection)
{
    // The game is already running at this point, so the script must be in place before the dialog
    // asks for it by name.
    ASSERT_TRUE(PutGameScript(m_Dir.Path(), "JUMP", "::START\r\ntitle(\"wrong\")\r\n::HERE\r\ntitle(\"jumped\")\r\n::END\r\n"));
    HWND dialog = OpenFromMenu(115, "SCR実行");
    ASSERT_TRUE(dialog != NULL);
    SetDlgItemTextA(dialog, 1004, "JUMP");
    SetDlgItemTextA(dialog, 1005, "HERE");
    CProgramDriver::PressButton(dialog, 1002);
    EXPECT_TRUE(WaitClosed(dialog));
    EXPECT_TRUE(CProgramDriver::WaitUntil([&]() { return CProgramDriver::WindowText(m_hMain) == "jumped"; }))
        << CProgramDriver::WindowText(m_hMain);
    CloseAndReadSettings();
}

} // namespace
