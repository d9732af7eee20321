#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "whole/Driver.h"

namespace {

INT_PTR CALLBACK QuietProc(HWND, UINT msg, WPARAM, LPARAM)
{
    return msg == WM_INITDIALOG ? TRUE : FALSE;
}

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
    if (control)
        GetClassNameA(control, name, sizeof(name));
    return name;
}

// The dialog templates that game.exe carries, opened from the program file itself.
class GameDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_hModule = LoadLibraryExA(GameExe().c_str(), NULL, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(nullptr, m_hModule) << GameExe();
    }
    void TearDown() override
    {
        if (m_hModule)
            FreeLibrary(m_hModule);
    }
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
    for (int i = 0; i < 11; ++i) {
        EXPECT_EQ("msctls_trackbar32", ControlClass(dialog, 1040 + i)) << i;
        EXPECT_EQ("Button", ControlClass(dialog, 150 + i)) << i;
        // The sliders are vertical.
        LONG style = GetWindowLongA(GetDlgItem(dialog, 1040 + i), GWL_STYLE);
        EXPECT_TRUE(style & 0x0002) << i; // TBS_VERT
    }
    DestroyWindow(dialog);
}

} // namespace
