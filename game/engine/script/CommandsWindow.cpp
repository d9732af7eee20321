/*
 * Carries out the script commands that make, configure, show and hide message windows, the backlog
 * window, buttons and gauges. A command takes its record number and member from the argument
 * slots, and the member picks the fields to change. ForWindows, ForButtons and ForGauges apply
 * such a change to one record or to all of them. Records have to be made and filled in before they
 * are shown, since the on and off commands draw from the stored fields. Button waiting goes
 * through g_pending and g_advanceMode, which other commands share.
 */
#include "game/engine/script/Commands.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "framework/AppServices.h"
#include "framework/Sjis.h"
#include "game/core/Settings.h"
#include "game/engine/effects/Effects.h"
#include "game/engine/events/EventMode.h"
#include "game/engine/script/CommandHooks.h"
#include "game/engine/script/CommandTable.h"
#include "game/engine/script/CommandValues.h"
#include "game/engine/script/ScriptContext.h"
#include "game/graphics/DrawGraphic.h"
#include "game/graphics/Graphic.h"
#include "game/graphics/Scene.h"
#include "game/graphics/SceneGlobals.h"
#include "game/graphics/Surface.h"
#include "game/graphics/VirtualScreen.h"
#include "game/graphics/WindowDraw.h"
#include "game/graphics/WindowRecords.h"
#include "game/screens/MainMenu.h"

// Message-window, button and gauge commands. Every field comes from the script (and later from
// saved games): values are held to their field's range, indexes and sizes checked before use.

namespace {

// The member numbers of wnd, wbl, btn and gg.
enum Member {
    // NUM has no case of its own in wnd, btn and gg: it reaches the branch that makes records,
    // with the first argument as their count.
    MEMBER_NUM = 0,
    MEMBER_SIZE = 1,
    MEMBER_POS = 2,
    // Only gg has a case for it.
    MEMBER_TRANS = 3,
    MEMBER_TXT = 4, // MAX for gg
    MEMBER_CEL = 5, // DIR for gg
    MEMBER_FRM = 6, // COLOR for gg
    MEMBER_FP = 7,  // VALUE for gg
    MEMBER_PP = 8,  // PER for gg
    MEMBER_BTN = 9,
};

// Stands for all records where an existing record is addressed. Where records are made, the same
// argument is a plain count and -1 loses this meaning.
const int kAll = -1;
const char kDebug[] = "デバッグ";
// Largest pixel block btn SIZE gives a button (bytes).
const unsigned long long kMaxButtonBytes = SURFACE_MAX_BYTES;

void Debug(const char* text)
{
    ShowScriptMessage(text, kDebug);
}

// Clamps rather than letting the cast wrap: 40000 becomes 32767, while a plain cast would give
// -25536 and move a window far to the left.
short ToShort(int v)
{
    return static_cast<short>(v < SHRT_MIN ? SHRT_MIN : (v > SHRT_MAX ? SHRT_MAX : v));
}

// Holds v to -128 ... 127, so a line count of 200 is stored as 127.
signed char ToSChar(int v)
{
    return static_cast<signed char>(v < SCHAR_MIN ? SCHAR_MIN : (v > SCHAR_MAX ? SCHAR_MAX : v));
}

// Takes a long long because the PER member of gg passes a quotient that can be larger than an int.
// -5 becomes 0 and 70000 becomes 65535.
WORD ToWord(long long v)
{
    return static_cast<WORD>(v < 0 ? 0 : (v > 0xFFFF ? 0xFFFF : v));
}

// Held to 0 ... 100 before narrowing; 300 cut to a byte would otherwise turn up as 44.
BYTE Percent(int v)
{
    return static_cast<BYTE>(v < 0 ? 0 : (v > 100 ? 100 : v));
}

// Strips of a vertical strip of square frames; none for a picture that did not load.
signed char SquareStrips(const Graphic& g)
{
    // Also keeps the division below from a zero width.
    if (g.width <= 0 || g.height <= 0)
        return 0;
    // A picture 32 wide and 128 high has 4 frames and gives 3. One wider than high would give -1
    // and is held to 0, a single frame.
    int strips = g.height / g.width - 1;
    return ToSChar(strips < 0 ? 0 : strips);
}

// Calls apply for window n, or for every window with ALL; false (after the message) for an index
// that names no window.
template <typename F>
bool ForWindows(int n, const char* command, F apply)
{
    // ALL succeeds even when there are no windows, so that case shows no message.
    if (n == kAll) {
        for (int i = 0; i < WindowCount(); ++i)
            apply(WindowAt(i));
        return true;
    }
    MessageWindow* win = WindowAt(n);
    if (!win) {
        char text[128];
        std::snprintf(text, sizeof(text), "%s コマンドのウィンドウ番号指定が間違っています。", command);
        Debug(text);
        return false;
    }
    apply(win);
    return true;
}

// Works as ForWindows does but stays silent on a wrong index; the caller decides from the result
// whether to show a message.
template <typename F>
bool ForButtons(int n, F apply)
{
    if (n == kAll) {
        for (int i = 0; i < ButtonCount(); ++i)
            apply(ButtonAt(i));
        return true;
    }
    ScriptButton* button = ButtonAt(n);
    if (!button)
        return false;
    apply(button);
    return true;
}

// The same contract as ForButtons: false means that n named no gauge and apply was not called.
template <typename F>
bool ForGauges(int n, F apply)
{
    if (n == kAll) {
        for (int i = 0; i < GaugeCount(); ++i)
            apply(GaugeAt(i));
        return true;
    }
    Gauge* gauge = GaugeAt(n);
    if (!gauge)
        return false;
    apply(gauge);
    return true;
}

// Sets the origin and moves the cursor onto it, so a change of layout also restarts the text
// position. Spacings may be negative down to -128.
void SetTextLayout(MessageWindow* w, int ox, int oy, int lineSpacing, int charSpacing)
{
    w->originX = w->cursorX = ToShort(ox);
    w->originY = w->cursorY = ToShort(oy);
    w->lineSpacing = ToSChar(lineSpacing);
    w->charSpacing = ToSChar(charSpacing);
}

// The opacity is a percentage. The caller supplies it because wnd uses the player's setting while
// wbl takes it from the script.
void SetPlate(MessageWindow* w, int px, int py, int pw, int ph, int rgb, int opacity)
{
    w->plateX = ToShort(px);
    w->plateY = ToShort(py);
    w->plateWidth = ToShort(pw);
    w->plateHeight = ToShort(ph);
    SetRecordColor(w->plateColor, rgb);
    w->plateOpacity = Percent(opacity);
}

// Loads the frame picture; the window grows to the frame's size where it is larger.
void LoadFrame(MessageWindow* w, const char* file, int fx, int fy)
{
    LoadGraphic(&w->frame, file, 0, g_pGrpArchive, 0);
    w->frame.x = ToShort(fx);
    w->frame.y = ToShort(fy);
    // The size only ever grows here: a 640 by 120 window given a 600 by 150 frame becomes 640 by
    // 150. A smaller frame loaded later does not shrink it again.
    if (w->frame.width > w->width)
        w->width = w->frame.width;
    if (w->frame.height > w->height)
        w->height = w->frame.height;
}

// Adds a button at the tail of the window's list, which then owns it. If memory runs out or the
// picture does not load, the list stays as it was.
void AppendWindowButton(MessageWindow* w, const char* file, const char* keyword, int bx, int by)
{
    // Zeroed memory, so that LoadGraphic and FreeGraphic start from null pointers and an empty
    // name.
    ScriptButton* button = static_cast<ScriptButton*>(std::calloc(1, sizeof(ScriptButton)));
    if (!button)
        return;
    LoadGraphic(&button->graphic, file, 0, g_pGrpArchive, 0);
    if (!button->graphic.pixels) {
        // Reported by the loader; a button without a picture is not kept.
        FreeGraphic(&button->graphic);
        std::free(button);
        return;
    }
    button->graphic.next = nullptr;
    // The field holds the strip count less one, so a window button's picture is taken as three
    // strips.
    button->graphic.stripsMinus1 = 2;
    button->graphic.x = ToShort(bx);
    button->graphic.y = ToShort(by);
    button->graphic.frame = BTN_NORMAL;
    SjisCopy(button->keyword, sizeof(button->keyword), keyword);
    // The list is linked through the embedded graphics, so this cast holds only while graphic is
    // the first member of ScriptButton. Walking the links rather than the nodes makes an empty
    // list need no special case.
    Graphic** link = reinterpret_cast<Graphic**>(&w->buttons);
    while (*link)
        link = &(*link)->next;
    *link = &button->graphic;
}

// Takes the button out of use but keeps its pixels. With the name empty, CmdBtnOn passes over it.
void ResetButton(ScriptButton* b)
{
    b->graphic.name[0] = '\0';
    b->graphic.frame = BTN_OFF;
}

// Every shown sprite drawn again into the scene, which covers the buttons there.
void RedrawSpritesIntoScene()
{
    if (!g_ppSprites)
        return;
    // The list ends with a marker value, not with null, and an entry with an empty name is skipped
    // without ending the walk.
    for (int i = 0; g_ppSprites[i] != GRAPHIC_LIST_END(Graphic*); ++i) {
        Graphic* g = g_ppSprites[i];
        if (!g->name[0])
            continue;
        // The first entry is drawn with frame and strip values of 0, whatever its record says; the
        // others use their own frame.
        if (i == 0)
            DrawGraphic(g, g->x, g->y, g_pVsScene, 0, 0, 1);
        else
            DrawGraphic(g, g->x, g->y, g_pVsScene, g->frame, g->stripsMinus1, 1);
    }
}

void PresentWindow(const MessageWindow* w)
{
    PresentRect(w->x, w->y, w->x, w->y, w->width, w->height, NULL);
}

// An argument that is no integer counts as 0. As a member number that is NUM, which makes gauges.
int GaugeArg(int i)
{
    return ArgIsInt(i) ? ArgInt(i) : 0;
}

// The gauge's bar: its left part by value of maximum, solid or tinted on the scene screen.
void FillGaugeBar(const Gauge* g)
{
    // A gauge whose maximum was never set has nothing to divide by, and an empty one has no bar.
    if (g->maximum == 0 || g->value == 0)
        return;
    // With width 200, value 30 and maximum 100 the bar is 60 pixels long. A small value may round
    // down to 0, which draws nothing.
    long long length = static_cast<long long>(g->width) * g->value / g->maximum;
    if (length <= 0 || g->height <= 0)
        return;
    // Right and bottom are inclusive, hence the -1: a 60 pixel bar at x 10 ends at 69.
    RECT bar = {g->x, g->y, static_cast<LONG>(g->x + length - 1), g->y + g->height - 1};
    FillRectTint(g_pSceneBits, g_pSceneBits, &bar, g->tintPercent, g->color[0], g->color[1], g->color[2]);
}

} // namespace

// Slot 0 is the window number and slot 1 the member, so the values start at slot 2. The lambdas
// read the slots again for each window, which gives all windows the same values under ALL.
void CmdWnd()
{
    int n = ArgInt(0);
    int member = ArgInt(1);
    switch (member) {
    case MEMBER_SIZE:
        ForWindows(n, "wnd", [](MessageWindow* w) {
            w->width = ToShort(ArgInt(2));
            w->height = ToShort(ArgInt(3));
        });
        return;
    case MEMBER_POS:
        ForWindows(n, "wnd", [](MessageWindow* w) {
            w->x = ToShort(ArgInt(2));
            w->y = ToShort(ArgInt(3));
        });
        return;
    case MEMBER_TXT:
        ForWindows(n, "wnd", [](MessageWindow* w) {
            SetTextLayout(w, ArgInt(2), ArgInt(3), ArgInt(4), ArgInt(5));
            w->lines = ToSChar(ArgInt(6));
            w->charsPerLine = ToSChar(ArgInt(7));
        });
        return;
    case MEMBER_CEL:
        ForWindows(n, "wnd", [](MessageWindow* w) {
            // The opacity is not a script argument here; it comes from the filter level in the
            // settings.
            SetPlate(w, ArgInt(2), ArgInt(3), ArgInt(4), ArgInt(5), ArgInt(6), g_settings.filterLevel);
        });
        return;
    case MEMBER_FRM: {
        const char* file = ArgText(2);
        ForWindows(n, "wnd", [n, file](MessageWindow* w) {
            // An empty name takes the frame of one window away; ALL loads the name in each.
            if (!file[0] && n != kAll)
                FreeGraphic(&w->frame);
            else
                LoadFrame(w, file, ArgInt(3), ArgInt(4));
        });
        return;
    }
    case MEMBER_FP: {
        const char* file = ArgText(2);
        ForWindows(n, "wnd", [file](MessageWindow* w) {
            LoadGraphic(&w->pageIcon, file, 0, g_pGrpArchive, 0);
            int ix = ArgInt(3), iy = ArgInt(4);
            w->pageIcon.x = ToShort(ix);
            w->pageIcon.y = ToShort(iy);
            // The flag is set when either coordinate is -1, so an icon at a fixed place cannot use
            // -1 for x or y.
            w->pageIconFollows = (ix == -1 || iy == -1) ? -1 : 0;
            // Has to come after LoadGraphic, because the strip count is worked out from the loaded
            // picture's size.
            w->pageIcon.stripsMinus1 = SquareStrips(w->pageIcon);
            w->pageIcon.frame = 0;
        });
        return;
    }
    case MEMBER_PP: {
        const char* file = ArgText(2);
        ForWindows(n, "wnd", [file](MessageWindow* w) {
            LoadGraphic(&w->clickIcon, file, 0, g_pGrpArchive, 0);
            w->clickIcon.stripsMinus1 = SquareStrips(w->clickIcon);
            w->clickIcon.frame = 0;
        });
        return;
    }
    case MEMBER_BTN: {
        // ALL does nothing here, without a message; buttons are added to or removed from one
        // window at a time.
        if (n == kAll)
            return;
        const char* file = ArgText(2);
        const char* keyword = ArgText(3);
        ForWindows(n, "wnd", [file, keyword](MessageWindow* w) {
            if (!file[0])
                FreeWindowButtons(w);
            else
                AppendWindowButton(w, file, keyword, ArgInt(4), ArgInt(5));
        });
        return;
    }
    default: {
        // NUM and any member number without a case above arrive here, where n is a count. A count
        // below 1 is reported and one window is made, so that window 0, made current below, is
        // there to use.
        int count = n;
        if (count < 1) {
            Debug("wnd 数指定に 0 以下は渡せません。");
            count = 1;
        }
        MakeWindows(count);
        g_curWindow = 0;
        return;
    }
    }
}

// There is one backlog window and so no window number: slot 0 is the member and the values start
// at slot 1.
void CmdWbl()
{
    MessageWindow* w = g_pBacklogWindow;
    int member = ArgInt(0);
    // Handled before the null check because it needs no window record. The high word of the
    // message's first parameter is the wheel distance, here 1, so the main window sees a slight
    // upward turn.
    if (member == MEMBER_NUM) {
        if (HWND hwnd = GetMainHwnd())
            PostMessageA(hwnd, WM_MOUSEWHEEL, 0x10000, 0);
        return;
    }
    if (!w)
        return;
    switch (member) {
    case MEMBER_SIZE:
        w->width = ToShort(ArgInt(1));
        w->height = ToShort(ArgInt(2));
        return;
    case MEMBER_POS:
        w->x = ToShort(ArgInt(1));
        w->y = ToShort(ArgInt(2));
        return;
    case MEMBER_TXT: {
        int oy = ArgInt(2);
        SetTextLayout(w, ArgInt(1), oy, ArgInt(3), ArgInt(4));
        w->charsPerLine = ToSChar(ArgInt(6));
        // A line advance of zero or less cannot count lines: the count stays.
        long long advance = static_cast<long long>(w->lineSpacing) + g_settings.fontSize;
        // The top offset is taken off at both ends: height 400, offset 20, spacing 4 and font size
        // 24 give (400 - 40) / 28 = 12 lines. 2LL keeps the doubling of a large script value from
        // overflowing an int. Slot 5 is not read, since the count is derived.
        if (advance > 0)
            w->lines = ToSChar(static_cast<int>((w->height - 2LL * oy) / advance));
        return;
    }
    case MEMBER_CEL:
        SetPlate(w, ArgInt(1), ArgInt(2), ArgInt(3), ArgInt(4), ArgInt(5), ArgInt(6));
        return;
    case MEMBER_FRM:
        if (ArgText(1)[0])
            LoadFrame(w, ArgText(1), ArgInt(2), ArgInt(3));
        return;
    case MEMBER_BTN: {
        // The index comes from the script and the array may be absent, so both are checked before
        // an element's address is taken.
        int k = ArgInt(2);
        if (k < 0 || k >= BACKLOG_BUTTON_COUNT || !g_backlogButtons)
            return;
        Graphic* g = &g_backlogButtons[k];
        LoadGraphic(g, ArgText(1), 3, g_pGrpArchive, 0);
        SetGraphicPos(g, static_cast<WORD>(ArgInt(3)), static_cast<WORD>(ArgInt(4)), 2);
        g->frame = BTN_NORMAL;
        return;
    }
    default:
        return;
    }
}

// SIZE and POS change existing buttons; any other member number makes n buttons.
void CmdBtn()
{
    int n = ArgInt(0);
    int member = ArgInt(1);
    if (member != MEMBER_SIZE && member != MEMBER_POS) {
        if (!MakeButtons(n))
            return;
        for (int i = 0; i < ButtonCount(); ++i) {
            Graphic* g = &ButtonAt(i)->graphic;
            // Every new button gets a small zeroed pixel block and a full palette, so later code
            // finds both until SIZE or btnset supplies a picture.
            g->pixels = static_cast<BYTE*>(std::calloc(1, 1));
            g->palette = static_cast<RGBQUAD*>(std::calloc(256, sizeof(RGBQUAD)));
        }
        return;
    }
    bool found;
    if (member == MEMBER_SIZE) {
        long long w = ArgInt(2), h = ArgInt(3);
        // Four bytes a pixel: 100 by 40 needs 16000. Even two sides of INT_MAX give a product that
        // fits in 64 unsigned bits, so the limit below is compared with the true size.
        unsigned long long bytes = (w > 0 && h > 0) ? static_cast<unsigned long long>(w) * h * 4 : 0;
        if (bytes == 0 || bytes > kMaxButtonBytes || w > PIC_MAX_SIDE || h > PIC_MAX_SIDE) {
            ShowBadArgument("btn");
            return;
        }
        found = ForButtons(n, [w, h, bytes](ScriptButton* b) {
            Graphic* g = &b->graphic;
            // Both blocks are obtained before the old ones are freed, so a button keeps its
            // picture when memory runs out. Under ALL each button gets blocks of its own and none
            // are shared.
            BYTE* pixels = static_cast<BYTE*>(std::calloc(static_cast<size_t>(bytes), 1));
            RGBQUAD* palette = static_cast<RGBQUAD*>(std::calloc(256, sizeof(RGBQUAD)));
            if (!pixels || !palette) {
                std::free(pixels);
                std::free(palette);
                return;
            }
            // The blocks belong to the button and come from the C heap, so they are replaced with
            // free and calloc. The old alpha data goes too, as it matched the former size.
            std::free(g->pixels);
            std::free(g->palette);
            std::free(g->alpha);
            g->alpha = nullptr;
            g->pixels = pixels;
            g->palette = palette;
            // The size and kind follow the new block, so that no draw reads past it.
            g->width = static_cast<short>(w);
            g->height = static_cast<short>(h);
            g->kind = PIC_RGBA;
        });
    } else {
        found = ForButtons(n, [](ScriptButton* b) {
            b->graphic.x = ToShort(ArgInt(2));
            b->graphic.y = ToShort(ArgInt(3));
        });
    }
    if (!found)
        Debug("btn コマンドのボタン番号指定が間違っています。");
}

// Only members SIZE to PER address existing gauges; everything else makes n gauges. The setters
// store values and draw nothing.
void CmdGg()
{
    int n = GaugeArg(0);
    int member = GaugeArg(1);
    if (member < MEMBER_SIZE || member > MEMBER_PP) {
        MakeGauges(n);
        return;
    }
    bool found = ForGauges(n, [member](Gauge* g) {
        int a = GaugeArg(2), b = GaugeArg(3);
        switch (member) {
        case MEMBER_SIZE:
            g->width = ToShort(a);
            g->height = ToShort(b);
            break;
        case MEMBER_POS:
            g->x = ToShort(a);
            g->y = ToShort(b);
            break;
        case MEMBER_TRANS:
            g->tintPercent = ToSChar(a);
            break;
        case MEMBER_TXT: // MAX
            g->maximum = ToWord(a);
            break;
        case MEMBER_CEL: // DIR
            g->direction = ToWord(a);
            break;
        case MEMBER_FRM: // COLOR
            SetRecordColor(g->color, a);
            break;
        case MEMBER_FP: // VALUE
            g->value = ToWord(a);
            break;
        case MEMBER_PP: // PER
            // Stored as an absolute value: with a maximum of 250, PER 30 gives 75. MAX must
            // therefore come first, and changing it later does not rescale the value. The product
            // is formed in 64 bits, as 65535 times a large argument exceeds an int.
            g->value = ToWord(static_cast<long long>(g->maximum) * a / 100);
            break;
        }
    });
    if (!found)
        Debug("gg コマンドのゲージ番号指定が間違っています。");
}

void CmdCls()
{
    g_commandIndex = -1;
    // The cursor is reset before the redraw, window by window.
    ForWindows(ArgInt(0), "cls", [](MessageWindow* w) {
        CursorToOrigin(w);
        DrawMessageWindow(w, 1, 1);
    });
}

void CmdWndOn()
{
    MessageWindow* w = CurrentMessageWindow();
    if (!w) {
        Debug("カレントウィンドウが指定されていません。");
        return;
    }
    // Acts only on a window that is off, so a repeated command does not lay the plate over itself.
    if (w->state != WND_OFF)
        return;
    w->state = WND_SHOWN;
    int r = 0, g = 0, b = 0;
    PlateOffsetsOf(w->tintColor, w->tintPercent, &r, &g, &b);
    // Inclusive edges: a window at x 10 and 100 wide ends at 109.
    RECT rect = {w->x, w->y, w->x + w->width - 1, w->y + w->height - 1};
    DrawWindowPlate(w, g_pDisplayBits, g_pSceneBits, &rect, r, g, b);
    PresentWindow(w);
}

// The counterpart of CmdWndOn: the scene is copied back over the window's area. The record and its
// settings stay for the next time it is shown.
void CmdWndOff()
{
    MessageWindow* w = CurrentMessageWindow();
    if (!w) {
        Debug("カレントウィンドウが指定されていません。");
        return;
    }
    if (w->state != WND_SHOWN)
        return;
    // Only the address of x is passed, so the rest of the rectangle has to be read from the fields
    // laid out behind it. Keep their order in the record; CmdGgOn does the same with a gauge.
    RestoreRect(g_pVsDisplay, g_pVsScene, &w->x);
    PresentWindow(w);
    w->state = WND_OFF;
}

// The first three arguments are checked in order and the first bad one ends the command with its
// own message, before the button is touched.
void CmdBtnSet()
{
    if (!ArgIsInt(0) || !ButtonAt(ArgInt(0))) {
        Debug("btnsetコマンドの第1引数に不正な値が渡されました。");
        return;
    }
    if (!ArgIsText(1)) {
        Debug("btnsetコマンドの第2引数に不正な値が渡されました。");
        return;
    }
    if (!ArgIsInt(2)) {
        Debug("btnsetコマンドの第3引数に不正な値が渡されました。");
        return;
    }
    Graphic* g = &ButtonAt(ArgInt(0))->graphic;
    LoadGraphic(g, ArgText(1), 3, g_pGrpArchive, 0);
    // A fourth argument that is no integer counts as 0.
    SetGraphicPos(g, static_cast<WORD>(ArgInt(2)), static_cast<WORD>(ArgIsInt(3) ? ArgInt(3) : 0), 2);
    g->frame = BTN_NORMAL;
}

// A wrong kind of argument is reported and then counts as 0, so button 0 is reset. -1 resets every
// button.
void CmdBtnReset()
{
    int n = 0;
    if (!ArgIsInt(0))
        Debug("btnresetコマンドに不正な値が渡されました。");
    else
        n = ArgInt(0);
    ForButtons(n, ResetButton);
}

// Buttons without a name, such as those that were reset, stay off. A number that names no button
// is ignored silently.
void CmdBtnOn()
{
    ForButtons(ArgInt(0), [](ScriptButton* b) {
        if (b->graphic.name[0])
            b->graphic.frame = BTN_NORMAL;
    });
}

void CmdBtnOff()
{
    // Over a held fade the scene keeps the fade's colour, which covers the buttons as well.
    if (!HoldFadedScene(false))
        RedrawSpritesIntoScene();
    // Follows the redraw, which does not depend on the button states.
    ForButtons(ArgInt(0), ResetButton);
}

// Starts waiting for a button, only when the argument is 0; any other value leaves everything as
// it is.
void CmdBtnEnable()
{
    if (ArgInt(0) != 0)
        return;
    g_pending = PND_BUTTON;
    // A script that has forbidden skipping keeps that mode; any other mode falls back to normal,
    // so that skipping stops at the choice.
    if (g_advanceMode != ADV_NOSKIP) {
        // Has to be tested before the mode is overwritten, or the menu would keep its check mark.
        if (g_advanceMode == ADV_SKIP_CHOICE && g_hMenu)
            CheckMenuItem(g_hMenu, MENU_SKIP_TO_CHOICE, MF_BYCOMMAND | MF_UNCHECKED);
        g_advanceMode = ADV_NORMAL;
    }
}

// Drops whatever wait is pending, not just one for a button.
void CmdBtnDisable()
{
    g_pending = PND_NONE;
}

// Shows a single gauge; unlike ggoff it has no branch for ALL.
void CmdGgOn()
{
    int n = ArgInt(0);
    Gauge* g = GaugeAt(n);
    if (!g) {
        Debug("gg コマンドのゲージ番号指定が間違っています。");
        return;
    }
    switch (g->direction) {
    case 0: {
        // The scene is put back first so that a longer bar drawn earlier does not remain behind a
        // shorter one.
        RestoreRect(g_pVsDisplay, g_pVsScene, &g->x);
        int time = ArgInt(1);
        if (time == 0)
            FillGaugeBar(g);
        else
            // No runner draws the bar over time: the slot only holds the gauge's effect.
            StartEffect(EFFECT_GAUGE, static_cast<DWORD>(g->x), static_cast<DWORD>(g->y),
                        static_cast<DWORD>(g->width), static_cast<DWORD>(g->height),
                        static_cast<DWORD>(time));
        // Set for both the immediate and the timed case; from then on DrawGaugeOnScene includes
        // the gauge.
        g->shown = 1;
        return;
    }
    case 1:
    case 2:
    case 3:
        return;
    default: {
        char text[128];
        std::snprintf(text, sizeof(text), "ゲージ番号%dのゲージに設定された方向が不正です。", n);
        Debug(text);
        return;
    }
    }
}

// Accepts null and hidden gauges and does nothing for them, so a caller can pass any gauge without
// checking.
void DrawGaugeOnScene(const Gauge* g)
{
    if (!g || !g->shown)
        return;
    if (g->direction == 0)
        FillGaugeBar(g);
    else if (g->direction > 3)
        Debug("ゲージに設定された方向が不正です。");
}

// Only clears the flag and redraws nothing itself; DrawGaugeOnScene leaves the gauge out from then
// on.
void CmdGgOff()
{
    if (!ForGauges(ArgInt(0), [](Gauge* g) { g->shown = 0; }))
        Debug("ggoff コマンドのゲージ番号指定が間違っています。");
}
