#include "game/engine/script/CommandsSystem.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "framework/Sjis.h"
#include "framework/Window.h"
#include "framework/WindowHandle.h"
#include "game/core/Settings.h"
#include "game/engine/links/AppLinks.h"
#include "game/engine/events/EventMode.h"
#include "game/engine/GameSystem.h"
#include "game/engine/KVT.h"
#include "game/engine/events/MenuCommands.h"
#include "game/engine/events/MenuDispatch.h"
#include "game/engine/saves/SaveMenu.h"
#include "game/engine/script/CommandHooks.h"
#include "game/engine/script/CommandTable.h"
#include "game/engine/script/CommandValues.h"
#include "game/engine/script/Commands.h"
#include "game/engine/script/Interpreter.h"
#include "game/engine/script/Lexer.h"
#include "game/engine/script/ScriptContext.h"
#include "game/engine/script/ScriptGlobals.h"
#include "game/graphics/VirtualScreen.h"
#include "game/screens/MainMenu.h"

COLORREF g_textColor = 0;
unsigned g_textShadow = 0;

char g_memo[64] = "";

namespace {
ShellOpener s_shellOpener = ShellOpen;

// Font heights the message layout and the glyph cache can take (as system.dat is checked).
const int kFontSizeMin = 1;
const int kFontSizeMax = 64;

// The first ten slots read as integers up to the first empty one; the index of the largest
// (larger) or smallest value, the first of equal ones; 0 without arguments.
int ExtremeIndex(bool largest)
{
    int best = 0;
    int bestValue = 0;
    for (int i = 0; i < kArgumentSlots && g_argTypes[i] != ARG_NONE; ++i) {
        int value = ArgInt(i);
        if (i == 0 || (largest ? value > bestValue : value < bestValue)) {
            best = i;
            bestValue = value;
        }
    }
    return best;
}
}

char* BuildWindowCaption(char* out)
{
    if (g_memo[0])
        std::snprintf(out, kCaptionSize, "%s － %s", g_windowTitle, g_memo);
    else
        std::snprintf(out, kCaptionSize, "%s", g_windowTitle);
    return out;
}

void UpdateWindowCaption()
{
    char caption[kCaptionSize];
    if (g_hMainWnd)
        SetWindowTextA(g_hMainWnd, BuildWindowCaption(caption));
}

int RandomFromTime(unsigned seconds, int n)
{
    if (n < 0)
        return 0;
    unsigned seed = seconds * 214013u + 2531011u;
    int drawn = static_cast<int>((seed >> 16) & 0x7FFF);
    return static_cast<int>(drawn % (static_cast<long long>(n) + 1));
}

ShellOpener SetShellOpener(ShellOpener opener)
{
    ShellOpener previous = s_shellOpener;
    s_shellOpener = opener ? opener : ShellOpen;
    return previous;
}

void CmdTitle()
{
    if (!ArgIsText(0)) {
        ShowBadArgument("title");
        return;
    }
    // The fields hold 63 bytes; a longer text is cut at a whole character.
    SjisCopy(g_windowTitle, sizeof(g_windowTitle), ArgText(0));
    g_memo[0] = '\0';
    UpdateWindowCaption();
}

void CmdMemo()
{
    if (!ArgIsText(0)) {
        ShowBadArgument("memo");
        return;
    }
    SjisCopy(g_memo, sizeof(g_memo), ArgText(0));
    UpdateWindowCaption();
}

void CmdMode()
{
    g_textMode = ArgInt(0);
}

void CmdExit()
{
    // The quit question of the main window follows.
    if (g_hMainWnd)
        PostMessageA(g_hMainWnd, WM_CLOSE, 0, 0);
}

void CmdPause()
{
    if (g_advanceMode == ADV_NOSKIP || g_advanceMode == ADV_NORMAL)
        g_pending = PND_PAUSE;
}

void CmdWait()
{
    int ms = ArgInt(0);
    g_waitStart = GetEventModeLinks()->Now();
    g_waitDuration = ms > 0 ? static_cast<DWORD>(ms) : 0;
    g_pending = PND_WAIT;
}

void CmdBackTitle()
{
    GoBackToTitle(g_hMainWnd, 0, 1);
}

void CmdFloat()
{
    switch (ArgInt(0)) {
    case 1: CallSaveScreen(); break;
    case 2: CallLoadScreen(); break;
    case 3: CallCgAlbum(); break;
    case 4: CallSceneReplay(); break;
    case 5: CallMusicRoom(); break;
    case 6: CallEndingList(); break;
    case 11:
        // The name is only ever the file to open, never parameters or a command line.
        if (ArgText(1)[0])
            s_shellOpener(ArgText(1), nullptr, nullptr, SW_SHOWNORMAL);
        break;
    default: break;
    }
}

void CmdFnt()
{
    int size = ArgInt(0);
    COLORREF colour = static_cast<COLORREF>(ArgInt(1));
    int offset = ArgInt(2);
    unsigned shadowColour = static_cast<unsigned>(ArgInt(3)) & 0xFFFFFFu;
    // A size no font can be made of would reach system.dat and the layout; an offset must fit
    // the shadow word's top byte.
    if (size < kFontSizeMin || size > kFontSizeMax || offset < 0 || offset > 255) {
        ShowBadArgument("fnt");
        return;
    }
    unsigned shadow = offset ? (static_cast<unsigned>(offset) << 24) + shadowColour : 0;
    if (size == g_settings.fontSize && colour == g_textColor && shadow == g_textShadow)
        return;
    VsDeleteFont(g_pVsDisplay);
    g_settings.fontSize = size;
    g_textColor = colour;
    if (offset)
        g_textShadow = shadow;
    VsCreateFont(g_pVsDisplay, g_settings.fontFace, size);
    int width = VsGetCharWidth();
    // Without a font's own width the advance follows the height, as the settings set it.
    g_charWidth = width > 0 ? width : size;
}

void CmdSaveEnable()
{
    EnableSaveMenu();
}

void CmdSaveDisable()
{
    DisableSaveMenu();
}

void CmdLoadEnable()
{
    EnableLoadMenu();
}

void CmdLoadDisable()
{
    DisableLoadMenu();
}

void CmdSkipEnable()
{
    g_advanceMode = ADV_NORMAL;
}

void CmdSkipDisable()
{
    g_advanceMode = ADV_NOSKIP;
}

void CmdMax()
{
    SetRegInt(ExtremeIndex(true));
}

void CmdMin()
{
    SetRegInt(ExtremeIndex(false));
}

void CmdNum()
{
    const char* text = ArgIsText(0) ? ArgText(0) : "０";
    char half[kArgumentSize];
    if (IsSjisLeadByte(static_cast<unsigned char>(text[0])))
        text = ToHalfWidth(half, text, sizeof(half));
    SetRegInt(ParseIntLiteral(text, nullptr));
}

void CmdStr()
{
    char text[kFloatTextSize] = "0";
    if (g_argTypes[0] == ARG_INT) {
        IntToText(text, ArgInt(0));
    } else if (g_argTypes[0] == ARG_FLOAT) {
        float value;
        std::memcpy(&value, g_argValues[0], 4);
        FloatToText(text, value);
    }
    char wide[2 * kFloatTextSize + 1];
    SetRegText(ToFullWidth(wide, text, sizeof(wide)));
}

void CmdRand()
{
    // A negative bound has no value to draw from.
    if (!ArgIsInt(0) || ArgInt(0) < 0) {
        ShowBadArgument("rand");
        return;
    }
    SetRegInt(RandomFromTime(static_cast<unsigned>(std::time(nullptr)), ArgInt(0)));
}

void CmdClrBacklog()
{
    ClearBacklog();
}

void CmdReadal()
{
    if (CKVT* core = GetCore())
        core->m_bReadTextColour = ArgInt(0) != 0 ? 1 : 0;
}
