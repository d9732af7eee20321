/*
 * Opens the auto text, sound and script run dialogs as real windows, fills their controls by id
 * and sends the messages a user's actions would cause. They are modeless, so SendMessageA runs the
 * dialog procedure at once and the result can be read on the next line. The settings tests fill
 * g_settings before opening a dialog, because the controls take their first values from it, and
 * then check both the settings and the controls. The script tests write small scripts through
 * CScriptState and read the jump's target from g_rootContext and g_curSection. Error messages are
 * caught by a recorder, so no box waits for a click.
 */
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <cstring>
#include <string>

#include "game/core/Settings.h"
#include "game/engine/events/SettingsDialogs.h"
#include "game/engine/script/ScriptContext.h"
#include "game/engine/script/ScriptTestState.h"
#include "game/sound/SoundByKind.h"
#include "game/sound/VoiceTables.h"
#include "support/MessageBoxRecorder.h"

namespace {

TEST(AutoTextBounds, NumbersUpToTheLimitAreTakenOthersRefused)
{
    // The maximum itself is allowed, and spaces around the number are too. 4294967297 is 2^32 + 1
    // and would wrap to 1 in 32 bits, so it must be refused as an overflow and not taken as a
    // small number.
    struct Case {
        const char* text;
        unsigned maximum;
        int ok;
        unsigned value;
    } cases[] = {
        {"1000", 1000, 1, 1000}, {"1001", 1000, 0, 0}, {"0", 1000, 1, 0},
        {"10", 10, 1, 10},       {"11", 10, 0, 0},     {"100", 100, 1, 100},
        {"101", 100, 0, 0},      {"abc", 100, 0, 0},   {"", 100, 0, 0},
        {"-1", 100, 0, 0},       {"12a", 100, 0, 0},   {"1,000", 1000, 0, 0},
        {" 7 ", 10, 1, 7},       {"4294967297", 1000, 0, 0}, {"99999999999999999999999", 100, 0, 0},
    };
    for (const Case& c : cases) {
        // Larger than every maximum in the table, so a value written by mistake cannot be confused
        // with it.
        unsigned value = 12345;
        EXPECT_EQ(c.ok, ReadAutoTextBound(c.text, c.maximum, &value)) << c.text;
        if (c.ok)
            EXPECT_EQ(c.value, value) << c.text;
        else
            EXPECT_EQ(12345u, value) << c.text << ": a refused field writes nothing";
    }
}

// The trackbar class has to be registered before a dialog template that uses it can be created;
// otherwise creation fails and gives NULL. The caller destroys the window.
HWND OpenDialog(int id, DLGPROC procedure)
{
    InitCommonControls();
    return CreateDialogParamA(GetModuleHandleA(NULL), MAKEINTRESOURCEA(id), NULL, procedure, 0);
}

// The three fields are, in this order, the milliseconds per character, the extra seconds and the
// minimum seconds.
void SetTexts(HWND dialog, const char* a, const char* b, const char* c)
{
    SetDlgItemTextA(dialog, 1018, a);
    SetDlgItemTextA(dialog, 1020, b);
    SetDlgItemTextA(dialog, 1022, c);
}

TEST(AutoTextDialog, ShowsTheSettingsAndStoresValidFieldsOnOk)
{
    DefaultSystemSettings(&g_settings, 3);
    g_settings.msPerChar = 1000;
    g_settings.extraSeconds = 3;
    g_settings.minSeconds = 100;
    g_settings.noWaitWithoutVoice = 1;
    HWND dialog = OpenDialog(133, AutoTextDialogProc);
    ASSERT_NE(nullptr, dialog);
    char text[32];
    GetDlgItemTextA(dialog, 1018, text, sizeof(text));
    // The reader refuses "1,000", so a value shown with a separator could not be confirmed again
    // unchanged.
    EXPECT_STREQ("1000", text) << "no thousands separator";
    GetDlgItemTextA(dialog, 1020, text, sizeof(text));
    EXPECT_STREQ("3", text);
    GetDlgItemTextA(dialog, 1022, text, sizeof(text));
    EXPECT_STREQ("100", text);
    EXPECT_EQ(BST_CHECKED, IsDlgButtonChecked(dialog, 1017));

    CMessageBoxRecorder boxes;
    // Each field is at its upper limit, which must still be accepted.
    SetTexts(dialog, "1000", "10", "100");
    CheckDlgButton(dialog, 1017, BST_UNCHECKED);
    // 1016 is this dialog's OK button. The high word is zero, which is the code BN_CLICKED.
    SendMessageA(dialog, WM_COMMAND, 1016, 0);
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_EQ(1000, g_settings.msPerChar);
    EXPECT_EQ(10, g_settings.extraSeconds);
    EXPECT_EQ(100, g_settings.minSeconds);
    EXPECT_EQ(0, g_settings.noWaitWithoutVoice);
    DestroyWindow(dialog);
}

TEST(AutoTextDialog, AFieldOutOfRangeShowsItsMessageAndChangesNothing)
{
    struct Case {
        const char* a;
        const char* b;
        const char* c;
        const char* message;
    } cases[] = {
        {"1001", "5", "50", "文字あたりの待ち時間範囲は0～1000ミリ秒です。"},
        {"x", "5", "50", "文字あたりの待ち時間範囲は0～1000ミリ秒です。"},
        {"500", "11", "50", "クリック待ち時間範囲は0～10秒です。"},
        {"500", "", "50", "クリック待ち時間範囲は0～10秒です。"},
        {"500", "5", "101", "最小待ち時間範囲は0～100秒です。"},
        {"500", "5", "1e2", "最小待ち時間範囲は0～100秒です。"},
    };
    // All three fields are checked before any is stored. In the rows with "101" and "1e2" the
    // first two fields are good, yet msPerChar stays 70, extraSeconds stays 2 and the check box is
    // not taken over either.
    for (const Case& c : cases) {
        DefaultSystemSettings(&g_settings, 3);
        // None of these values equals what the rows type, and the check box starts opposite to the
        // way it is set below, so a partly stored dialog would be noticed.
        g_settings.msPerChar = 70;
        g_settings.extraSeconds = 2;
        g_settings.minSeconds = 4;
        g_settings.noWaitWithoutVoice = 0;
        HWND dialog = OpenDialog(133, AutoTextDialogProc);
        ASSERT_NE(nullptr, dialog);
        CMessageBoxRecorder boxes;
        SetTexts(dialog, c.a, c.b, c.c);
        CheckDlgButton(dialog, 1017, BST_CHECKED);
        SendMessageA(dialog, WM_COMMAND, 1016, 0);
        ASSERT_EQ(1u, boxes.Boxes().size()) << c.a << " " << c.b << " " << c.c;
        EXPECT_EQ(c.message, boxes.Boxes()[0].text);
        EXPECT_EQ("範囲指定エラー", boxes.Boxes()[0].caption);
        EXPECT_EQ(70, g_settings.msPerChar) << c.a << " " << c.b << " " << c.c;
        EXPECT_EQ(2, g_settings.extraSeconds);
        EXPECT_EQ(4, g_settings.minSeconds);
        EXPECT_EQ(0, g_settings.noWaitWithoutVoice);
        // After an error the dialog goes on working. Valid fields are stored by the next OK,
        // together with the check mark that was set before the error.
        SetTexts(dialog, "9", "8", "7");
        SendMessageA(dialog, WM_COMMAND, 1016, 0);
        EXPECT_EQ(9, g_settings.msPerChar);
        EXPECT_EQ(8, g_settings.extraSeconds);
        EXPECT_EQ(7, g_settings.minSeconds);
        EXPECT_EQ(1, g_settings.noWaitWithoutVoice);
        DestroyWindow(dialog);
    }
}

// Setting the position by message does not notify the dialog, so the scroll message is sent by
// hand. Its high word carries no position; the dialog procedure has to ask the trackbar named in
// the last parameter.
void EndTrack(HWND dialog, int id, int position)
{
    HWND trackbar = GetDlgItem(dialog, id);
    SendMessageA(trackbar, TBM_SETPOS, TRUE, position);
    SendMessageA(dialog, WM_VSCROLL, TB_ENDTRACK, reinterpret_cast<LPARAM>(trackbar));
}

// The message goes to the dialog and not to the button, so the button's own click handling does
// not run. A change of the check mark afterwards is therefore the work of the dialog procedure.
void Click(HWND dialog, int id)
{
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

TEST(SoundDialog, ShowsTheSettings)
{
    DefaultSystemSettings(&g_settings, 3);
    g_settings.musicLevel = 20;
    g_settings.voiceLevel = 30;
    g_settings.seLevel = 40;
    g_settings.musicOn = 1;
    g_settings.voiceOn = 1;
    g_settings.seOn = 0;
    g_settings.bgmFadeOut = 1;
    // Bit 0 stands for the male voices and bit 1 for the female ones. With the value 2, box 1012
    // is clear and box 1013 is checked.
    g_settings.voiceGenderBits = 2;
    // Slots 0 to 2 (aa, baa, bmd) share the first column.
    for (int slot = 0; slot < 3; ++slot) {
        g_settings.charVoiceLevel[slot] = 66;
        g_settings.charVoiceOn[slot] = 0;
    }
    HWND dialog = OpenDialog(130, SoundDialogProc);
    ASSERT_NE(nullptr, dialog);
    // Levels and slider positions are the same numbers from 0 to 100, without inversion, although
    // the sliders are vertical.
    struct { int id; int position; } levels[] = {{1007, 20}, {1008, 30}, {1009, 40}, {1040, 66}};
    for (auto& l : levels) {
        EXPECT_EQ(l.position, SendDlgItemMessageA(dialog, l.id, TBM_GETPOS, 0, 0)) << l.id;
        EXPECT_EQ(100, SendDlgItemMessageA(dialog, l.id, TBM_GETRANGEMAX, 0, 0)) << l.id;
    }
    // Box 150 belongs to the first column and is clear because its three slots were switched off
    // above; box 151 keeps the default of the next column.
    struct { int id; UINT checked; } boxes[] = {
        {109, BST_CHECKED}, {110, BST_CHECKED}, {111, BST_UNCHECKED}, {1011, BST_CHECKED},
        {1012, BST_UNCHECKED}, {1013, BST_CHECKED}, {150, BST_UNCHECKED}, {151, BST_CHECKED}};
    for (auto& b : boxes)
        EXPECT_EQ(b.checked, IsDlgButtonChecked(dialog, b.id)) << b.id;
    // Female columns are enabled, the male ones not; the others column is.
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, 1040)));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, 1048)));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, 1050)));
    DestroyWindow(dialog);
}

TEST(SoundDialog, SlidersSetTheLevelsAtTheEndOfAMove)
{
    DefaultSystemSettings(&g_settings, 3);
    HWND dialog = OpenDialog(130, SoundDialogProc);
    ASSERT_NE(nullptr, dialog);
    HWND music = GetDlgItem(dialog, 1007);
    SendMessageA(music, TBM_SETPOS, TRUE, 12);
    // A message from the middle of a drag: the slider is already at 12, but the setting may not
    // follow yet. The check needs a default level other than 12.
    SendMessageA(dialog, WM_VSCROLL, TB_THUMBTRACK, reinterpret_cast<LPARAM>(music));
    EXPECT_NE(12, g_settings.musicLevel) << "only the end of a move counts";
    EndTrack(dialog, 1007, 12);
    EndTrack(dialog, 1008, 34);
    EndTrack(dialog, 1009, 56);
    EXPECT_EQ(12, g_settings.musicLevel);
    EXPECT_EQ(34, g_settings.voiceLevel);
    EXPECT_EQ(56, g_settings.seLevel);
    // The others column sets every slot it stands for, but not the slot of unknown voices.
    g_settings.charVoiceLevel[127] = 5;
    EndTrack(dialog, 1050, 77);
    EXPECT_EQ(77, g_settings.charVoiceLevel[VoiceSlotOf("ah01")]);
    EXPECT_EQ(77, g_settings.charVoiceLevel[VoiceSlotOf("ja01")]);
    EXPECT_EQ(5, g_settings.charVoiceLevel[127]);
    EndTrack(dialog, 1048, 9);
    EXPECT_EQ(9, g_settings.charVoiceLevel[VoiceSlotOf("bga01")]);
    DestroyWindow(dialog);
}

TEST(SoundDialog, CheckBoxesToggleTheSwitches)
{
    DefaultSystemSettings(&g_settings, 3);
    g_settings.musicOn = 0; // nothing plays: switching music on has no music to resume
    g_settings.voiceOn = 1;
    g_settings.seOn = 1;
    g_settings.bgmFadeOut = 0;
    g_settings.voiceGenderBits = 3;
    HWND dialog = OpenDialog(130, SoundDialogProc);
    ASSERT_NE(nullptr, dialog);

    // Clicked in this order, each box flips its switch and shows it.
    const struct {
        int id;
        int SystemSettings::*field;
        int value;
        UINT check;
    } toggles[] = {
        {109, &SystemSettings::musicOn, 1, BST_CHECKED},
        {109, &SystemSettings::musicOn, 0, BST_UNCHECKED},
        {111, &SystemSettings::seOn, 0, BST_UNCHECKED},
        {1011, &SystemSettings::bgmFadeOut, 1, BST_CHECKED},
    };
    // The rows build on each other in one open dialog: the second click on 109 undoes the first.
    for (const auto& t : toggles) {
        SCOPED_TRACE(t.id);
        Click(dialog, t.id);
        EXPECT_EQ(t.value, g_settings.*t.field);
        EXPECT_EQ(t.check, IsDlgButtonChecked(dialog, t.id));
    }

    // Voice off disables the gender boxes and every character column.
    Click(dialog, 110);
    EXPECT_EQ(0, g_settings.voiceOn);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, 1012)));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, 1040)));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, 160)));
    // Switching voice on again brings back both genders' columns, because the gender bits kept
    // their value 3 while voice was off.
    Click(dialog, 110);
    EXPECT_EQ(1, g_settings.voiceOn);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, 1013)));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, 1040)));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, 1048)));

    // The male box clears bit 0 and disables the male columns only.
    Click(dialog, 1012);
    // 3 without bit 0 is 2; the next click on the box sets the bit again and gives 3.
    EXPECT_EQ(2, g_settings.voiceGenderBits);
    EXPECT_EQ(BST_UNCHECKED, IsDlgButtonChecked(dialog, 1012));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, 1048)));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, 1040)));
    Click(dialog, 1012);
    EXPECT_EQ(3, g_settings.voiceGenderBits);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, 1048)));

    // A character box flips its slots.
    int slot = VoiceSlotOf("aa01");
    // The slot has to be on at first, so that the 0 after the click shows a flip.
    ASSERT_EQ(1, g_settings.charVoiceOn[slot]);
    Click(dialog, 150);
    EXPECT_EQ(0, g_settings.charVoiceOn[slot]);
    EXPECT_EQ(BST_UNCHECKED, IsDlgButtonChecked(dialog, 150));
    DestroyWindow(dialog);
}

// Counts the look-ups of a sound file, which only a start of the music makes.
class CCountingHost : public CSoundHost {
public:
    // The folder does not exist, so the music is looked for but no file is found and nothing is
    // played. One call to this method means that one start was attempted.
    const char* GameFolder() override
    {
        ++m_nLookups;
        return "C:\\no-such-folder";
    }
    int m_nLookups = 0;
};

TEST(SoundDialog, MusicOnResumesTheStoredMusicOnlyWhenItLoops)
{
    struct Case {
        const char* bgm; // null: an integer variable
        int musicMode;
        // Only mode 2 with a name in the string variable leads to a look-up. Mode 1, an empty name
        // and an integer variable each give none, though the switch itself goes on in every row.
        int lookups;
    } cases[] = {{"bgm01", 2, 1}, {"bgm01", 1, 0}, {"", 2, 0}, {nullptr, 2, 0}};
    for (const Case& c : cases) {
        CScriptState state;
        if (c.bgm)
            state.Str("bgm", c.bgm);
        else
            state.Int("bgm", 5);
        DefaultSystemSettings(&g_settings, 3);
        g_settings.musicOn = 0;
        g_soundState.musicMode = c.musicMode;
        CCountingHost host;
        // Installed before the dialog opens and removed after it is destroyed, since the host
        // lives only as long as this pass of the loop.
        CSoundHost* previous = SetSoundHost(&host);
        HWND dialog = OpenDialog(130, SoundDialogProc);
        ASSERT_NE(nullptr, dialog);
        Click(dialog, 109);
        EXPECT_EQ(1, g_settings.musicOn);
        EXPECT_EQ(c.lookups, host.m_nLookups) << (c.bgm ? c.bgm : "integer") << " mode " << c.musicMode;
        DestroyWindow(dialog);
        SetSoundHost(previous);
    }
    g_soundState.musicMode = 0;
}

TEST(ScriptRunDialog, ANameWithAFolderDriveOrParentIsRefusedAndNothingLoads)
{
    // The first four rows put a drive, a leading backslash, a parent and a subfolder into the
    // script name. The fifth has a good script name and a bad section, and the last has no script
    // name at all; both fields are checked.
    const char* names[][2] = {{"C:START", ""}, {"\\START", ""}, {"..\\x", ""}, {"sub\\START", ""},
                              {"START", "..\\A"}, {"", "START"}};
    for (auto& n : names) {
        // A marker: loading a script would replace the name, so finding it unchanged shows that
        // the refusal came before the load.
        std::strcpy(g_rootContext.file, "KEEP");
        HWND dialog = OpenDialog(129, ScriptRunDialogProc);
        ASSERT_NE(nullptr, dialog);
        CMessageBoxRecorder boxes;
        SetDlgItemTextA(dialog, 1004, n[0]);
        SetDlgItemTextA(dialog, 1005, n[1]);
        SendMessageA(dialog, WM_COMMAND, 1002, 0);
        EXPECT_EQ(1u, boxes.Boxes().size()) << n[0] << " " << n[1];
        EXPECT_STREQ("KEEP", g_rootContext.file) << n[0] << " " << n[1];
        DestroyWindow(dialog);
    }
}

TEST(ScriptRunDialog, OkJumpsToTheTypedScriptAndSection)
{
    CScriptState state;
    // The expected line is the number of lines up to and including the section's header, which
    // counted from zero is the line after it. SECOND is the third line and gives 3; START is the
    // first and gives 1.
    state.WriteScript("JUMP", {"::START", "$t=\"s\"", "::SECOND", "$t=\"2\"", "::END"});
    struct Case {
        const char* label;
        const char* section;
        int line;
        int button;
    } cases[] = {{"SECOND", "SECOND", 3, 1002}, {"", "START", 1, IDOK}};
    // An empty section field means START. The second row presses IDOK in place of 1002, and both
    // have to do the same.
    for (const Case& c : cases) {
        HWND dialog = OpenDialog(129, ScriptRunDialogProc);
        ASSERT_NE(nullptr, dialog);
        CMessageBoxRecorder boxes;
        SetDlgItemTextA(dialog, 1004, "JUMP");
        SetDlgItemTextA(dialog, 1005, c.label);
        SendMessageA(dialog, WM_COMMAND, c.button, 0);
        // The text of the first box is added to a failure, so that the reason for a refused jump
        // can be read; the inner test keeps an empty list from being indexed.
        EXPECT_TRUE(boxes.Boxes().empty()) << (boxes.Boxes().empty() ? "" : boxes.Boxes()[0].text);
        EXPECT_STREQ("JUMP", g_rootContext.file);
        EXPECT_STREQ(c.section, g_curSection);
        EXPECT_EQ(c.line, g_rootContext.line) << c.section;
        DestroyWindow(dialog);
    }
}

TEST(ScriptRunDialog, OnlyFifteenCharactersOfEachNameAreRead)
{
    CScriptState state;
    // The script and the section exist only under their cut names of fifteen characters. Both
    // typed names are twenty long, so the jump succeeds only if each is shortened before it is
    // looked up.
    state.WriteScript("ABCDEFGHIJKLMNO", {"::START", "::LABELLABELLABEL", "::END"});
    HWND dialog = OpenDialog(129, ScriptRunDialogProc);
    ASSERT_NE(nullptr, dialog);
    CMessageBoxRecorder boxes;
    SetDlgItemTextA(dialog, 1004, "ABCDEFGHIJKLMNOPQRST");
    SetDlgItemTextA(dialog, 1005, "LABELLABELLABELLABEL");
    SendMessageA(dialog, WM_COMMAND, 1002, 0);
    EXPECT_STREQ("ABCDEFGHIJKLMNO", g_rootContext.file);
    EXPECT_STREQ("LABELLABELLABEL", g_curSection);
    EXPECT_EQ(2, g_rootContext.line);
    EXPECT_TRUE(boxes.Boxes().empty());
    DestroyWindow(dialog);
}

TEST(ScriptRunDialog, TwoByteNamesAreTakenWholeAndA5CTrailByteIsNoFolder)
{
    // "表" is 0x95 0x5C; fourteen letters and it make sixteen bytes, cut before the character.
    CScriptState state;
    state.WriteScript("\x95\x5C", {"::START", "::END"});
    state.WriteScript("ABCDEFGHIJKLMN", {"::START", "::END"});
    // 0x5C is also the code of the backslash, so a check byte by byte would take the first name
    // for a path and refuse it. In the second row 14 + 2 bytes exceed the limit of 15; cutting at
    // 15 would leave half a character and name a script that does not exist.
    struct Case {
        const char* typed;
        const char* file;
    } cases[] = {{"\x95\x5C", "\x95\x5C"}, {"ABCDEFGHIJKLMN\x95\x5C", "ABCDEFGHIJKLMN"}};
    for (const Case& c : cases) {
        HWND dialog = OpenDialog(129, ScriptRunDialogProc);
        ASSERT_NE(nullptr, dialog);
        CMessageBoxRecorder boxes;
        SetDlgItemTextA(dialog, 1004, c.typed);
        SendMessageA(dialog, WM_COMMAND, 1002, 0);
        EXPECT_TRUE(boxes.Boxes().empty()) << (boxes.Boxes().empty() ? "" : boxes.Boxes()[0].text);
        EXPECT_STREQ(c.file, g_rootContext.file);
        // No section is typed here, so both jumps go to START, the first line of the script.
        EXPECT_EQ(1, g_rootContext.line);
        DestroyWindow(dialog);
    }
}

} // namespace
