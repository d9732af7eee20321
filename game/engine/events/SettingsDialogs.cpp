/*
 * Holds the dialog procedures for the about box, script run, sound and auto-advance timing, and
 * the functions that create and run the filter dialog. RunSettingsDialog picks the procedure by
 * resource id and blocks until the dialog closes. The sound dialog writes each change to
 * g_settings and to the sound channels at once, so closing it has nothing to confirm or undo. The
 * auto-advance dialog changes settings only when it is accepted with all its fields valid, and the
 * script-run dialog checks the typed names before it enters a script.
 */
#include "game/engine/events/SettingsDialogs.h"

#include <commctrl.h>

#include <cstring>
#include <new>

#include "framework/AppServices.h"
#include "framework/MessageBox.h"
#include "framework/Sjis.h"
#include "game/core/Settings.h"
#include "game/engine/links/AppLinks.h"
#include "game/engine/GameSystem.h"
#include "game/engine/KVT.h"
#include "game/engine/script/CommandHooks.h"
#include "game/engine/script/Interpreter.h"
#include "game/engine/script/ScriptLoader.h"
#include "game/screens/DialogLinks.h"
#include "game/screens/FilterDialog.h"
#include "game/screens/Screen.h"
#include "game/sound/SoundByKind.h"
#include "game/sound/SoundChannels.h"
#include "game/sound/VoiceTables.h"

namespace {

// Control ids need to be unique only within one dialog: 1013 is the title here and the female
// voice box in the sound dialog.
const int ID_ABOUT_TITLE = 1013;
const int ID_ABOUT_OK = 1006;

const int ID_SCRIPT_FILE = 1004;
const int ID_SCRIPT_LABEL = 1005;
const int ID_SCRIPT_OK = 1002;
const int ID_SCRIPT_CANCEL = 1003;
// Counted in bytes: seven two-byte characters fill 14 of the 15, and an eighth does not fit.
const int SCRIPT_NAME_CHARS = 15;

const int ID_MUSIC_LEVEL = 1007;
const int ID_VOICE_LEVEL = 1008;
const int ID_SE_LEVEL = 1009;
const int ID_MUSIC_ON = 109;
const int ID_VOICE_ON = 110;
const int ID_SE_ON = 111;
const int ID_BGM_FADE = 1011;
const int ID_MALE_VOICES = 1012;
const int ID_FEMALE_VOICES = 1013;
const int ID_SOUND_OK = 1010;

const int ID_MS_PER_CHAR = 1018;
const int ID_MS_PER_CHAR_SPIN = 1019;
const int ID_EXTRA_SECONDS = 1020;
const int ID_EXTRA_SECONDS_SPIN = 1021;
const int ID_MIN_SECONDS = 1022;
const int ID_MIN_SECONDS_SPIN = 1023;
const int ID_NO_WAIT = 1017;
const int ID_AUTO_TEXT_OK = 1016;

const char* const kRangeCaption = "範囲指定エラー";

void CheckBox(HWND dialog, int id, bool on)
{
    CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED);
}

void SetUpLevelTrackbar(HWND dialog, int id, int level)
{
    HWND trackbar = GetDlgItem(dialog, id);
    SendMessageA(trackbar, TBM_SETRANGE, TRUE, MAKELPARAM(0, 100));
    SendMessageA(trackbar, TBM_SETTICFREQ, 10, 0);
    SendMessageA(trackbar, TBM_SETPOS, TRUE, level);
}

// Without usable sound only the channel call is skipped; the callers store the level in the
// settings all the same.
void SetChannelLevel(int channel, int level)
{
    if (g_sound.bUsable)
        CSoundChannels::SetVolume(&g_sound, channel, level);
}

// Switches the music on channel 0. Turning it off leaves the script variable bgm alone, so turning
// it on again can find the name of the piece there.
void ToggleMusic(HWND dialog)
{
    if (g_settings.musicOn == 1) {
        g_settings.musicOn = 0;
        char bgm[256];
        GetBgmVariableText(bgm, sizeof(bgm));
        // With an empty bgm variable channel 0 is left as it is.
        if (bgm[0])
            StopSoundChannel(0);
        CheckBox(dialog, ID_MUSIC_ON, false);
    } else {
        g_settings.musicOn = 1;
        // Only a looping music resumes; a piece played once stays ended.
        const char* name = FindScriptVariable("bgm", 0, nullptr);
        if (name && name[0] && g_soundState.musicMode == 2)
            PlaySoundByKind(name, "bgm", 0, 0, 0);
        CheckBox(dialog, ID_MUSIC_ON, true);
    }
    ApplyMovieVolume();
}

// Switching voices off stops channel 2 and disables both gender boxes and the controls under them.
// The gender bits are kept, so switching on again can restore the same choice.
void ToggleVoice(HWND dialog)
{
    if (g_settings.voiceOn == 1) {
        StopSoundChannel(2);
        g_settings.voiceOn = 0;
        CheckBox(dialog, ID_VOICE_ON, false);
        EnableWindow(GetDlgItem(dialog, ID_MALE_VOICES), FALSE);
        EnableWindow(GetDlgItem(dialog, ID_FEMALE_VOICES), FALSE);
        EnableVoiceControls(dialog, 0);
    } else {
        g_settings.voiceOn = 1;
        CheckBox(dialog, ID_VOICE_ON, true);
        EnableWindow(GetDlgItem(dialog, ID_MALE_VOICES), TRUE);
        EnableWindow(GetDlgItem(dialog, ID_FEMALE_VOICES), TRUE);
        // Only the controls of a chosen gender come back: with bits equal to 2 the female ones are
        // enabled and the male ones stay disabled.
        if (g_settings.voiceGenderBits & 1)
            EnableMaleVoiceControls(dialog, 1);
        if (g_settings.voiceGenderBits & 2)
            EnableFemaleVoiceControls(dialog, 1);
    }
}

// Flips one gender bit and sets the box and its controls from the result. Male is bit 1 and female
// bit 2: with 3 stored, a click on male leaves 2.
void ToggleGender(HWND dialog, int id)
{
    const int bit = id == ID_MALE_VOICES ? 1 : 2;
    g_settings.voiceGenderBits ^= bit;
    const int on = (g_settings.voiceGenderBits & bit) ? 1 : 0;
    CheckBox(dialog, id, on != 0);
    if (bit == 1)
        EnableMaleVoiceControls(dialog, on);
    else
        EnableFemaleVoiceControls(dialog, on);
}

void SetAutoTextField(HWND dialog, int id, int value)
{
    // The field is written as unsigned, so a negative setting is shown as 0, not as a huge number.
    SetDlgItemInt(dialog, id, static_cast<UINT>(value < 0 ? 0 : value), FALSE);
}

// One field of the auto-advance dialog; shows message and gives 0 when it is not valid.
int ReadAutoTextField(HWND dialog, int id, unsigned maximum, const char* message, int* out)
{
    // out is written only when the text passes, so a failed field keeps its old setting.
    char text[64];
    GetDlgItemTextA(dialog, id, text, sizeof(text));
    unsigned value = 0;
    if (!ReadAutoTextBound(text, maximum, &value)) {
        ShowSystemMessageBox(GetMainHwnd(), message, kRangeCaption, MB_OK);
        return 0;
    }
    *out = static_cast<int>(value);
    return 1;
}

// Takes the three fields as a whole. Each one goes straight into g_settings as it passes, so a
// later failure must put the earlier ones back. The dialog then stays open for another try.
void AcceptAutoText(HWND dialog)
{
    const int oldMsPerChar = g_settings.msPerChar;
    const int oldExtra = g_settings.extraSeconds;
    if (!ReadAutoTextField(dialog, ID_MS_PER_CHAR, 1000,
                           "文字あたりの待ち時間範囲は0～1000ミリ秒です。", &g_settings.msPerChar))
        return;
    if (!ReadAutoTextField(dialog, ID_EXTRA_SECONDS, 10, "クリック待ち時間範囲は0～10秒です。",
                           &g_settings.extraSeconds)) {
        g_settings.msPerChar = oldMsPerChar;
        return;
    }
    // The failing field itself was never written, so minSeconds needs no saved copy.
    if (!ReadAutoTextField(dialog, ID_MIN_SECONDS, 100, "最小待ち時間範囲は0～100秒です。",
                           &g_settings.minSeconds)) {
        g_settings.msPerChar = oldMsPerChar;
        g_settings.extraSeconds = oldExtra;
        return;
    }
    g_settings.noWaitWithoutVoice = IsDlgButtonChecked(dialog, ID_NO_WAIT) == BST_CHECKED ? 1 : 0;
    EndDialog(dialog, ID_AUTO_TEXT_OK);
}

// A name typed into the script-run dialog: a bare name of the game's script folder.
bool IsPlainDialogName(const char* name)
{
    if (!IsSafeScriptName(name))
        return false;
    // A trail byte of a two-byte character may be 0x5C; only a whole character counts.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; ++p) {
        // The character 0x95 0x5C is passed over as one, though its second byte equals a
        // backslash. A lead byte with nothing after it is tested as a single byte, which keeps p
        // from running past the end.
        if (IsSjisLeadByte(*p) && p[1]) {
            ++p;
            continue;
        }
        if (*p == '\\' || *p == '/')
            return false;
    }
    return true;
}

// At most SCRIPT_NAME_CHARS bytes of an edit control, cut at a whole character.
void ReadNameField(HWND dialog, int id, char* out)
{
    // The larger buffer leaves the cut to SjisCopy; reading straight into 16 bytes could split a
    // two-byte character.
    char text[256];
    GetDlgItemTextA(dialog, id, text, sizeof(text));
    SjisCopy(out, SCRIPT_NAME_CHARS + 1, text);
}

// Both names must pass before the script is entered; on a refusal the dialog stays open.
void RunTypedScript(HWND dialog, int id)
{
    char file[SCRIPT_NAME_CHARS + 1];
    char label[SCRIPT_NAME_CHARS + 1];
    ReadNameField(dialog, ID_SCRIPT_FILE, file);
    ReadNameField(dialog, ID_SCRIPT_LABEL, label);
    if (!IsPlainDialogName(file) || (label[0] && !IsPlainDialogName(label))) {
        // A path would load a file outside the game's scripts; the running game stays.
        ShowSystemMessageBox(dialog, "スクリプトファイル名とラベル名には、フォルダを含まない名前を入力してください。",
                             "エラー", MB_OK);
        return;
    }
    // An empty label means START, which is why the test above lets it through.
    EnterScript(file, label[0] ? label : "START");
    EndDialog(dialog, id);
}

} // namespace

// Accepts digits with blanks around them and nothing else. " 007 " gives 7; an empty text, "-5"
// and "5s" give 0 and leave value untouched. value may be null when only the check is wanted.
int ReadAutoTextBound(const char* text, unsigned maximum, unsigned* value)
{
    if (!text)
        return 0;
    const char* p = text;
    while (*p == ' ' || *p == '\t')
        ++p;
    if (*p < '0' || *p > '9')
        return 0;
    unsigned long long number = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        number = number * 10 + static_cast<unsigned>(*p - '0');
        // Tested after every digit, so number is at most maximum before the next multiplication
        // and cannot overflow, however long the text. With maximum 1000, "1001" goes 1, 10, 100,
        // 1001 and is refused.
        if (number > maximum)
            return 0;
    }
    while (*p == ' ' || *p == '\t')
        ++p;
    if (*p)
        return 0;
    if (value)
        *value = static_cast<unsigned>(number);
    return 1;
}

INT_PTR CALLBACK AboutDialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM)
{
    if (msg == WM_INITDIALOG) {
        SetDlgItemTextA(hwnd, ID_ABOUT_TITLE, g_windowTitle);
        // A nonzero result lets Windows set the keyboard focus to the default control.
        return 1;
    }
    if (msg == WM_COMMAND) {
        int id = LOWORD(wParam);
        if (id == ID_ABOUT_OK || id == IDCANCEL)
            EndDialog(hwnd, id);
    }
    return 0;
}

INT_PTR CALLBACK ScriptRunDialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM)
{
    if (msg == WM_INITDIALOG)
        return 1;
    if (msg != WM_COMMAND)
        return 0;
    int id = LOWORD(wParam);
    // IDOK and IDCANCEL are taken beside the buttons' own ids because the dialog manager sends
    // them for Enter and Esc.
    if (id == ID_SCRIPT_OK || id == IDOK) {
        RunTypedScript(hwnd, id);
        return 1;
    }
    if (id == ID_SCRIPT_CANCEL || id == IDCANCEL) {
        EndDialog(hwnd, id);
        return 1;
    }
    return 0;
}

// Settings take effect while the dialog is open. OK and cancel do the same thing: they close it
// and restore nothing.
INT_PTR CALLBACK SoundDialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_INITDIALOG:
        SetUpLevelTrackbar(hwnd, ID_MUSIC_LEVEL, g_settings.musicLevel);
        SetUpLevelTrackbar(hwnd, ID_VOICE_LEVEL, g_settings.voiceLevel);
        SetUpLevelTrackbar(hwnd, ID_SE_LEVEL, g_settings.seLevel);
        InitVoiceControls(hwnd);
        CheckBox(hwnd, ID_MUSIC_ON, g_settings.musicOn == 1);
        CheckBox(hwnd, ID_VOICE_ON, g_settings.voiceOn == 1);
        CheckBox(hwnd, ID_SE_ON, g_settings.seOn == 1);
        CheckBox(hwnd, ID_BGM_FADE, g_settings.bgmFadeOut == 1);
        // With voices off the gender boxes are disabled but still show the stored choice.
        EnableWindow(GetDlgItem(hwnd, ID_MALE_VOICES), g_settings.voiceOn == 1);
        EnableWindow(GetDlgItem(hwnd, ID_FEMALE_VOICES), g_settings.voiceOn == 1);
        CheckBox(hwnd, ID_MALE_VOICES, (g_settings.voiceGenderBits & 1) != 0);
        CheckBox(hwnd, ID_FEMALE_VOICES, (g_settings.voiceGenderBits & 2) != 0);
        InitVoiceChecks(hwnd);
        return 1;
    case WM_VSCROLL: {
        HWND trackbar = reinterpret_cast<HWND>(lParam);
        // A level is taken when the move of the slider ends, not at each step of a drag.
        if (!trackbar || LOWORD(wParam) != TB_ENDTRACK)
            return 0;
        int level = static_cast<int>(SendMessageA(trackbar, TBM_GETPOS, 0, 0));
        int id = GetDlgCtrlID(trackbar);
        if (id == ID_MUSIC_LEVEL) {
            SetChannelLevel(0, level);
            // Movies follow the music level, so both are set together.
            SetMovieVolume(level);
            g_settings.musicLevel = level;
        } else if (id == ID_VOICE_LEVEL) {
            SetChannelLevel(2, level);
            g_settings.voiceLevel = level;
        } else if (id == ID_SE_LEVEL) {
            // The other effect channels take the level when they next start.
            SetChannelLevel(1, level);
            SetChannelLevel(3, level);
            g_settings.seLevel = level;
        } else {
            // A slider with any other id is left to the voice controls, as other command ids are
            // below.
            SetVoiceVolume(hwnd, level, id);
        }
        return 0;
    }
    case WM_COMMAND: {
        int id = LOWORD(wParam);
        if (id == IDOK || id == IDCANCEL || id == ID_SOUND_OK) {
            EndDialog(hwnd, id);
            return 1;
        }
        if (id == ID_MUSIC_ON) {
            ToggleMusic(hwnd);
        } else if (id == ID_VOICE_ON) {
            ToggleVoice(hwnd);
        } else if (id == ID_SE_ON) {
            if (g_settings.seOn == 1) {
                g_settings.seOn = 0;
                // Effects use channels 1 and 3, and both stop. Switching them on again starts
                // nothing by itself.
                StopSoundChannel(1);
                StopSoundChannel(3);
                CheckBox(hwnd, ID_SE_ON, false);
            } else {
                g_settings.seOn = 1;
                CheckBox(hwnd, ID_SE_ON, true);
            }
        } else if (id == ID_BGM_FADE) {
            g_settings.bgmFadeOut = g_settings.bgmFadeOut == 1 ? 0 : 1;
            CheckBox(hwnd, ID_BGM_FADE, g_settings.bgmFadeOut == 1);
        } else if (id == ID_MALE_VOICES || id == ID_FEMALE_VOICES) {
            ToggleGender(hwnd, id);
        } else {
            ToggleVoiceCheck(hwnd, id);
        }
        return 0;
    }
    default:
        return 0;
    }
}

INT_PTR CALLBACK AutoTextDialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM)
{
    if (msg == WM_INITDIALOG) {
        // UDM_SETRANGE takes the upper limit in the low word, so this is 0 to 1000. The three
        // limits repeat those in AcceptAutoText and must change with them; a typed number can pass
        // the spin control, so the check there is still needed.
        SendDlgItemMessageA(hwnd, ID_MS_PER_CHAR_SPIN, UDM_SETRANGE, 0, MAKELPARAM(1000, 0));
        SetAutoTextField(hwnd, ID_MS_PER_CHAR, g_settings.msPerChar);
        SendDlgItemMessageA(hwnd, ID_EXTRA_SECONDS_SPIN, UDM_SETRANGE, 0, MAKELPARAM(10, 0));
        SetAutoTextField(hwnd, ID_EXTRA_SECONDS, g_settings.extraSeconds);
        SendDlgItemMessageA(hwnd, ID_MIN_SECONDS_SPIN, UDM_SETRANGE, 0, MAKELPARAM(100, 0));
        SetAutoTextField(hwnd, ID_MIN_SECONDS, g_settings.minSeconds);
        CheckBox(hwnd, ID_NO_WAIT, g_settings.noWaitWithoutVoice == 1);
        return 1;
    }
    if (msg != WM_COMMAND)
        return 0;
    int id = LOWORD(wParam);
    if (id == ID_AUTO_TEXT_OK || id == IDOK) {
        AcceptAutoText(hwnd);
        return 1;
    }
    // Nothing to undo: the fields reach g_settings only through AcceptAutoText.
    if (id == IDCANCEL) {
        EndDialog(hwnd, IDCANCEL);
        return 1;
    }
    return 0;
}

// Gives the id passed to EndDialog. An unknown resource id gives -1, the same value
// DialogBoxParamA returns when it fails.
INT_PTR RunSettingsDialog(int id, HWND owner, HINSTANCE instance)
{
    DLGPROC procedure = nullptr;
    switch (id) {
    case 128: procedure = AboutDialogProc; break;
    case 129: procedure = ScriptRunDialogProc; break;
    case 130: procedure = SoundDialogProc; break;
    case 133: procedure = AutoTextDialogProc; break;
    default: return -1;
    }
    // The trackbar and spin classes must be registered before a template that uses them is
    // created.
    InitCommonControls();
    return DialogBoxParamA(instance ? instance : GetModuleHandleA(NULL), MAKEINTRESOURCEA(id), owner,
                           procedure, 0);
}

// Gives null when memory runs out; the functions below accept that. The caller owns the dialog and
// frees it with DestroyFilterDialog.
CFilterDialog* CreateFilterDialog(HWND, const ScreenBufferDesc* backup)
{
    CFilterDialog* dialog = new (std::nothrow) CFilterDialog(GetAppLinks()->MainWindow());
    if (dialog)
        dialog->Init(backup);
    return dialog;
}

void DestroyFilterDialog(CFilterDialog* dialog)
{
    delete dialog;
}

// The level goes in and comes back through m_nLevel. Without a dialog the level returns unchanged,
// which RunFilterDialogCommand takes as nothing to do.
int RunFilterDialog(CFilterDialog* dialog, int level)
{
    if (!dialog)
        return level;
    dialog->m_nLevel = level;
    dialog->DoModal();
    return dialog->m_nLevel;
}

void SetFilterDialogCell(CFilterDialog* dialog, int loaded, CSurface* cell)
{
    if (dialog)
        dialog->SetCell(loaded, cell);
}
