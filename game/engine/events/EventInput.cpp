/*
 * Routes the player's clicks, keys, wheel turns and pointer moves to whatever the script is
 * waiting for, chosen by g_pending. A handler ends a wait by setting g_pending to PND_NONE;
 * choices and script buttons also hand the picked index to SetScriptResult. Opening the backlog
 * parks the current wait in g_pendingSaved and leaving puts it back, so the two must stay paired.
 * Arrow keys and pointer share one path: the keys move the real cursor onto an entry, and deciding
 * tests where the cursor is. g_advanceMode carries the skip mode across handlers, and code that
 * ends a choice skip must clear its menu check mark too.
 */
#include "game/engine/events/EventInput.h"

#include <cstring>

#include "framework/AppServices.h"
#include "game/core/KeyManager.h"
#include "game/engine/links/AppLinks.h"
#include "game/engine/message/Backlog.h"
#include "game/engine/message/Choices.h"
#include "game/engine/events/EventMode.h"
#include "game/engine/KVT.h"
#include "game/engine/events/MenuDispatch.h"
#include "game/engine/message/MessagePrinter.h"
#include "game/engine/saves/SaveMenu.h"
#include "game/engine/ScriptStorage.h"
#include "game/engine/script/CommandHooks.h"
#include "game/graphics/DrawGraphic.h"
#include "game/graphics/VirtualScreen.h"
#include "game/graphics/WindowDraw.h"
#include "game/graphics/WindowRecords.h"
#include "game/screens/MainMenu.h"

namespace {

const char kDebugCaption[] = "デバッグ";
const UINT kBackToTitleItem = 113;
const UINT kFilterItem = 117;
// The high word is a signed wheel delta, so these stand for +1 and -1. EventWheel looks only at
// the sign.
const WPARAM kWheelAway = 0x10000;
const WPARAM kWheelToward = 0xFFFF0000u;
const int kVoiceChannel = 2;

// The order must match the records in g_backlogButtons, because DecideBacklog switches on the loop
// index.
enum BacklogButton { BL_BCK, BL_FWD, BL_TOP, BL_BTM, BL_EXT };

// ADV_FLUSH and ADV_NOSKIP do not count as skipping, so a key decision still gets through
// EventDecide in those modes.
bool Skipping()
{
    return g_advanceMode == ADV_SKIP_HOLD || g_advanceMode == ADV_SKIP_CHOICE;
}

// Changes the check mark alone; the caller has to set g_advanceMode itself.
void UncheckSkipItem()
{
    if (g_hMenu)
        CheckMenuItem(g_hMenu, MENU_SKIP_TO_CHOICE, MF_BYCOMMAND | MF_UNCHECKED);
}

// The message is queued, not handled in place, so the caller finishes its own step (or pumps
// messages) before it takes effect.
void Post(UINT msg, WPARAM wParam)
{
    if (HWND main = GetMainHwnd())
        PostMessageA(main, msg, wParam, 0);
}

void Cursor(int* x, int* y)
{
    *x = 0;
    *y = 0;
    GetEventModeLinks()->Cursor(x, y);
}

void PresentArea(int x, int y, int w, int h)
{
    if (w > 0 && h > 0)
        PresentRect(x, y, x, y, w, h, NULL);
}

// The inclusive hit rectangle of a button's first strip frame, placed at (ox, oy).
bool ButtonUnder(const Graphic& g, int ox, int oy, int x, int y)
{
    // Only one frame of the strip is on screen, so the full picture height would hit too far down.
    // With ox 100, g.x 10 and width 40 the columns 110 to 149 hit.
    int frameHeight = StripFrameHeight(g.height, g.stripsMinus1);
    int left = ox + g.x;
    int top = oy + g.y;
    return x >= left && x <= left + g.width - 1 && y >= top && y <= top + frameHeight - 1;
}

// Takes screen coordinates: for a window's button the caller adds the window's origin, while
// script buttons pass their own x and y.
void RedrawButtonAt(Graphic* g, int x, int y)
{
    if (g_pVsDisplay)
        DrawGraphic(g, x, y, g_pVsDisplay, g->frame, 2, 0);
    PresentArea(x, y, g->width, StripFrameHeight(g->height, g->stripsMinus1));
}

ScriptButton* NextWindowButton(ScriptButton* b)
{
    // The cast keeps the address, so next must hold the address of a ScriptButton itself.
    return reinterpret_cast<ScriptButton*>(b->graphic.next);
}

ScriptButton* WindowButtonUnder(MessageWindow* w, int x, int y)
{
    // The bound of 256 ends the walk even if the list loops back on itself. Where buttons overlap,
    // the first in list order wins.
    int guard = 0;
    for (ScriptButton* b = w->buttons; b && guard < 256; b = NextWindowButton(b), ++guard) {
        if (b->graphic.frame != BTN_OFF && ButtonUnder(b->graphic, w->x, w->y, x, y))
            return b;
    }
    return nullptr;
}

// Draws the window button pressed and carries out its keyword.
void PressWindowButton(MessageWindow* w, ScriptButton* b, bool choicePending)
{
    b->graphic.frame = BTN_PRESSED;
    RedrawButtonAt(&b->graphic, w->x + b->graphic.x, w->y + b->graphic.y);
    // The copy is terminated by hand so that strcmp stops even when the keyword fills its whole
    // field.
    char keyword[BUTTON_KEYWORD_SIZE];
    std::memcpy(keyword, b->keyword, sizeof(keyword) - 1);
    keyword[sizeof(keyword) - 1] = '\0';
    // The log is opened by posting the message of a wheel turn away from the user, and skipping by
    // posting its menu command. An unknown keyword leaves the button drawn pressed and does
    // nothing more.
    if (std::strcmp(keyword, "savemenu") == 0)
        CallSaveScreen();
    else if (std::strcmp(keyword, "loadmenu") == 0)
        CallLoadScreen();
    else if (std::strcmp(keyword, "calllog") == 0)
        Post(WM_MOUSEWHEEL, kWheelAway);
    else if (std::strcmp(keyword, "startskip") == 0 && !choicePending)
        Post(WM_COMMAND, MENU_SKIP_TO_CHOICE);
}

PlateOffsets OffsetsOf(const MessageWindow* w)
{
    return WindowPlateOffsets(RGB(w->plateColor[0], w->plateColor[1], w->plateColor[2]),
                              w->plateOpacity);
}

// The plate (and frame picture) under an inclusive rectangle restored from the scene screen.
void RestorePlate(MessageWindow* w, RECT rect, int r, int g, int b)
{
    // The plate goes first because the frame picture is blended over it. The frame's source
    // position is the rectangle's corner less the frame's own: with fx 60 and rect.left 100,
    // reading starts at its column 40.
    DrawWindowPlate(w, g_pDisplayBits, g_pSceneBits, &rect, r, g, b);
    if (w->frame.name[0] && g_pDisplayBits) {
        int fx = w->x + w->frame.x;
        int fy = w->y + w->frame.y;
        DrawGraphicIndexedAlpha(&w->frame, rect.left - fx, rect.top - fy,
                                rect.right - rect.left + 1, rect.bottom - rect.top + 1, rect.left,
                                rect.top, g_pDisplayBits);
    }
}

void LayoutChoiceText(MessageWindow* w, int index, COLORREF colour)
{
    // LayoutText takes its colour from the global, so the global is swapped for the call and put
    // back. The window's cursor, column and line stay where the choice left them, which is why
    // DecideChoice calls CursorToOrigin afterwards.
    COLORREF saved = g_textColor;
    g_textColor = colour;
    w->cursorX = g_choices[index].x;
    w->cursorY = g_choices[index].y;
    w->column = 0;
    w->line = static_cast<signed char>(index + 1);
    LayoutText(w, g_choices[index].text);
    g_textColor = saved;
}

void PresentInclusive(const RECT& r)
{
    // Both edges belong to the rectangle, hence the + 1: left 100 and right 139 make a width of
    // 40.
    PresentArea(r.left, r.top, r.right - r.left + 1, r.bottom - r.top + 1);
}

void ShowIfHidden(MessageWindow* w)
{
    // The highlight functions repaint just the rectangles of single entries, so a hidden window
    // has to be drawn whole before them.
    if (w->state == WND_HIDDEN) {
        w->state = WND_SHOWN;
        DrawMessageWindow(w, 1, 1);
    }
}

// from may equal to: EventHover passes the same index twice when nothing was highlighted. The
// entry is then first restored as the old one and afterwards drawn as the new one, so the text of
// to must be laid out last. An index out of range leaves everything as it was.
void MoveChoiceHighlight(MessageWindow* w, int from, int to)
{
    if (from < 0 || from >= g_choiceCount || to < 0 || to >= g_choiceCount)
        return;
    ShowIfHidden(w);
    PlateOffsets o = OffsetsOf(w);
    RECT oldRect = ChoiceRect(w, from);
    RECT newRect = ChoiceRect(w, to);
    RestorePlate(w, oldRect, o.red, o.green, o.blue);
    if (g_choiceGreyStyle) {
        RestorePlate(w, newRect, o.red, o.green, o.blue);
        LayoutChoiceText(w, from, GREY_TEXT_COLOR);
    } else {
        // In this style the plate itself is the highlight, drawn with offsets of -80 red, -80
        // green and +80 blue in place of the window's own. In the grey style the plates stay alike
        // and the text colour tells the entries apart.
        RestorePlate(w, newRect, -80, -80, 80);
        LayoutChoiceText(w, from, g_textColor);
    }
    LayoutChoiceText(w, to, g_textColor);
    PresentInclusive(oldRect);
    PresentInclusive(newRect);
    g_choiceHover = to;
}

void RemoveChoiceHighlight(MessageWindow* w, int from)
{
    if (from < 0 || from >= g_choiceCount)
        return;
    ShowIfHidden(w);
    PlateOffsets o = OffsetsOf(w);
    RECT rect = ChoiceRect(w, from);
    RestorePlate(w, rect, o.red, o.green, o.blue);
    LayoutChoiceText(w, from, g_choiceGreyStyle ? GREY_TEXT_COLOR : g_textColor);
    PresentInclusive(rect);
    // -1 means that no entry is highlighted; ChoiceKeys, EventHover and DecideChoice all test for
    // it.
    g_choiceHover = -1;
}

// Erases the click icon; widen grows the rectangle by the text shadow's offset.
void EraseClickIcon(MessageWindow* w, bool widen)
{
    if (!w->clickIcon.name[0])
        return;
    int frameHeight = StripFrameHeight(w->clickIcon.height, w->clickIcon.stripsMinus1);
    // The shadow's offset is the top byte of g_textShadow, so 0x02000000 grows the rectangle by 2
    // pixels to the right and down.
    int grow = widen ? static_cast<int>(g_textShadow >> 24) : 0;
    RECT rect = {w->x + w->clickIcon.x, w->y + w->clickIcon.y,
                 w->x + w->clickIcon.x + w->clickIcon.width - 1 + grow,
                 w->y + w->clickIcon.y + frameHeight - 1 + grow};
    PlateOffsets o = OffsetsOf(w);
    DrawWindowPlate(w, g_pDisplayBits, g_pSceneBits, &rect, o.red, o.green, o.blue);
    // The frame picture is put back only when it reaches past the icon's right and bottom edges;
    // otherwise restoring the plate is enough.
    bool inside = w->frame.width > w->clickIcon.x + w->clickIcon.width &&
                  w->frame.height > w->clickIcon.y + frameHeight;
    if (w->frame.name[0] && inside && g_pDisplayBits) {
        int fx = w->x + w->frame.x;
        int fy = w->y + w->frame.y;
        DrawGraphicIndexedAlpha(&w->frame, rect.left - fx, rect.top - fy,
                                rect.right - rect.left + 1, rect.bottom - rect.top + 1, rect.left,
                                rect.top, g_pDisplayBits);
    }
    PresentInclusive(rect);
}

void NewPage(MessageWindow* w)
{
    CursorToOrigin(w);
    DrawMessageWindow(w, 1, 0);
    if (g_pageText)
        g_pageText[0] = '\0';
    g_speaker[0] = '\0';
    g_frameGate = 0;
    // Start and read position go back together, so neither is left pointing into the message of
    // the page just emptied.
    g_rootContext.msgStart = g_msgBuffer;
    g_rootContext.msgPos = g_msgBuffer;
    // An open backlog keeps its state, while any other wait ends here; for DecidePrompt that is
    // PND_FPROMPT.
    g_pending = g_pending == PND_BACKLOG ? PND_BACKLOG : PND_NONE;
}

void DecidePrompt(int fromKey)
{
    MessageWindow* w = CurrentMessageWindow();
    if (!w) {
        ShowScriptMessage(g_pending == PND_PPROMPT
                              ? "PND_PPROMPT がアクティブなウィンドウのない状態で発行されました。"
                              : "PND_FPROMPT がアクティブなウィンドウのない状態で発行されました。",
                          kDebugCaption);
        return;
    }
    // This prompt drops any skip mode before the cursor is looked at, so even a click on a window
    // button ends the skip. PND_PPROMPT leaves the mode alone.
    if (g_pending == PND_FPROMPT) {
        if (w->state != WND_SHOWN)
            return;
        if (g_advanceMode == ADV_SKIP_CHOICE)
            UncheckSkipItem();
        g_advanceMode = ADV_NORMAL;
    }
    int x = 0, y = 0;
    Cursor(&x, &y);
    // A button under the cursor takes precedence over advancing the text. A wheel turn arrives
    // with fromKey 0 and does nothing there, so scrolling cannot press a button.
    if (ScriptButton* b = WindowButtonUnder(w, x, y)) {
        if (fromKey)
            PressWindowButton(w, b, false);
        return;
    }
    StopSoundChannel(kVoiceChannel);
    if (w->state != WND_SHOWN)
        return;
    // PND_PPROMPT goes on within the same page, so only the icon is wiped; the other prompt starts
    // an empty page.
    if (g_pending == PND_PPROMPT) {
        EraseClickIcon(w, true);
        g_pending = PND_NONE;
    } else {
        NewPage(w);
    }
}

void DecideChoice()
{
    MessageWindow* w = CurrentMessageWindow();
    if (!w) {
        ShowScriptMessage("PND_SLCT がアクティブなウィンドウのない状態で発行されました。",
                          kDebugCaption);
        return;
    }
    if (w->state != WND_SHOWN)
        return;
    int x = 0, y = 0;
    Cursor(&x, &y);
    if (ScriptButton* b = WindowButtonUnder(w, x, y)) {
        char keyword[BUTTON_KEYWORD_SIZE];
        std::memcpy(keyword, b->keyword, sizeof(keyword) - 1);
        keyword[sizeof(keyword) - 1] = '\0';
        // startskip does nothing while a choice is open, but the click is still used up and does
        // not fall through to the choice beneath.
        if (std::strcmp(keyword, "startskip") != 0)
            PressWindowButton(w, b, true);
        return;
    }
    // The hover index is checked against the table size as well as the count, since it indexes
    // g_choices directly below.
    if (g_choiceHover < 0 || g_choiceHover >= g_choiceCount || g_choiceHover >= kMaxChoices)
        return;
    RECT rect = ChoiceRect(w, g_choiceHover);
    // The cursor must be on the highlighted entry itself, across the width of its text and the
    // height of its rectangle. With the window at 100, the choice at 20 and a width of 200,
    // columns 120 to 319 count.
    int left = w->x + g_choices[g_choiceHover].x;
    int right = left + g_choices[g_choiceHover].width - 1;
    if (x < left || x > right || y < rect.top || y > rect.bottom)
        return;
    // The page buffer is borrowed to build the backlog entry: the chosen text, followed by \f in
    // text mode 2. It is emptied before and after, so neither the old page nor the choice leaks
    // into the next one.
    if (g_pageText) {
        g_pageText[0] = '\0';
        AppendPageText(g_choices[g_choiceHover].text, std::strlen(g_choices[g_choiceHover].text));
        if (g_textMode == 2)
            AppendPageText("\\f", 2);
        AddBacklogEntry(g_pageText);
        g_pageText[0] = '\0';
    }
    g_pending = PND_NONE;
    g_windowRedrawPending = 0;
    // The index has to be handed over before g_choiceHover is set back to 0 below.
    SetScriptResult(g_choiceHover);
    g_choiceCount = 0;
    g_choiceHover = 0;
    CursorToOrigin(w);
    DrawMessageWindow(w, 1, 1);
    // Type 2 is EFFECT_PAGE_CLEAR.
    GetEventModeLinks()->StartEffectFor(2, g_curWindow);
    GetEventModeLinks()->MarkPageClearAfterPick();
    g_speaker[0] = '\0';
    // A hold skip survives the pick because it belongs to a key still held down; other skip modes
    // end here. With ADV_NOSKIP the mode stays and the voice plays on.
    if (g_advanceMode != ADV_NOSKIP) {
        StopSoundChannel(kVoiceChannel);
        if (g_advanceMode == ADV_SKIP_CHOICE)
            UncheckSkipItem();
        if (g_advanceMode != ADV_SKIP_HOLD)
            g_advanceMode = ADV_NORMAL;
    }
}

void DecideButtons()
{
    int x = 0, y = 0;
    Cursor(&x, &y);
    // The loop runs on after a hit, so that a button left pressed by an earlier click is set back
    // to normal.
    for (int i = 0; i < ButtonCount(); ++i) {
        Graphic* g = &ButtonAt(i)->graphic;
        if (g->frame == BTN_OFF)
            continue;
        if (ButtonUnder(*g, 0, 0, x, y)) {
            g->frame = BTN_PRESSED;
            RedrawButtonAt(g, g->x, g->y);
            SetScriptResult(i);
            g_pending = PND_NONE;
        } else if (g->frame == BTN_PRESSED) {
            g->frame = BTN_NORMAL;
            RedrawButtonAt(g, g->x, g->y);
        }
    }
}

bool BacklogButtonHit(const Graphic& g, int x, int y)
{
    // The bounds are exclusive, unlike those of ButtonUnder: x 10 and width 30 hit columns 11 to
    // 39. The picture stacks three frames, so a third of its height is on screen.
    return x > g.x && y > g.y && x < g.x + g.width && y < g.y + g.height / 3;
}

void DecideBacklog()
{
    int x = 0, y = 0;
    Cursor(&x, &y);
    bool hit = false;
    if (g_backlogButtons) {
        for (int i = 0; i < BACKLOG_BUTTON_COUNT; ++i) {
            Graphic* g = &g_backlogButtons[i];
            if (g->name[0] && BacklogButtonHit(*g, x, y)) {
                hit = true;
                g->frame = BTN_PRESSED;
                RedrawButtonAt(g, g->x, g->y);
                // Back and forward hold the pressed frame for a moment and then queue a wheel
                // turn. The other three call EventInput directly, so the view may already have
                // moved or closed when the switch ends.
                switch (i) {
                case BL_BCK: WaitPumping(4); Post(WM_MOUSEWHEEL, kWheelAway); break;
                case BL_FWD: WaitPumping(4); Post(WM_MOUSEWHEEL, kWheelToward); break;
                case BL_TOP: EventInput(KEY_HOME); break;
                case BL_BTM: EventInput(KEY_END); break;
                case BL_EXT: EventInput(KEY_CANCEL); break;
                }
            }
            // The view may have closed (and the records gone) in between.
            if (!g_backlogButtons)
                break;
            g_backlogButtons[i].frame = BTN_NORMAL;
            if (g_backlogButtons[i].name[0])
                PresentArea(g->x, g->y, g->width, g->height / 3);
        }
    }
    // A click beside the buttons is offered to the backlog text, which may replay a voice at that
    // place.
    if (!hit)
        ReplayBacklogVoice(x, y);
}

// Saving, loading and the two other items are greyed while the backlog is open, because g_pending
// then reads PND_BACKLOG and the script's real wait is held only in g_pendingSaved.
void SetBacklogMenus(bool enabled)
{
    if (!g_hMenu)
        return;
    UINT flags = MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED);
    for (UINT i = 0; i < SLOT_MENU_COUNT; ++i) {
        AppEnableMenuItem(g_hMenu, SAVE_MENU_FIRST + i, flags);
        AppEnableMenuItem(g_hMenu, LOAD_MENU_FIRST + i, flags);
    }
    AppEnableMenuItem(g_hMenu, kBackToTitleItem, flags);
    AppEnableMenuItem(g_hMenu, kFilterItem, flags);
}

void ResetBacklogButtons()
{
    if (!g_backlogButtons)
        return;
    for (int i = 0; i < BACKLOG_BUTTON_COUNT; ++i)
        if (g_backlogButtons[i].name[0])
            g_backlogButtons[i].frame = BTN_NORMAL;
}

// Must not run while the view is already open: g_pendingSaved would be overwritten with
// PND_BACKLOG and the script's wait lost. The caller sets g_backlogCursor and draws the page.
void OpenBacklogView()
{
    g_pendingSaved = g_pending;
    g_pending = PND_BACKLOG;
    ResetBacklogButtons();
    StopSoundChannel(kVoiceChannel);
    SetBacklogMenus(false);
}

void LeaveBacklogView()
{
    // Layers and windows are redrawn first, then the wait is put back, then the message window is
    // drawn over them. Presenting the full 800 by 600 comes last, so that it includes all of this.
    RedrawWindowsAndLayers(0);
    g_pending = g_pendingSaved;
    RedrawMessageWindow(1, 0, nullptr);
    PresentRect(0, 0, 0, 0, 800, 600, NULL);
    StopSoundChannel(kVoiceChannel);
    g_pendingSaved = PND_NONE;
    g_backlogCursor = nullptr;
    SetBacklogMenus(true);
}

bool BacklogStates()
{
    // The backlog can be opened or paged only in these states; typing, pauses, movies and script
    // buttons are left out.
    return g_pending == PND_PPROMPT || g_pending == PND_FPROMPT || g_pending == PND_SLCT ||
           g_pending == PND_BACKLOG;
}

bool CurrentWindowShown()
{
    MessageWindow* w = CurrentMessageWindow();
    return w && w->state == WND_SHOWN;
}

void ChoiceKeys(MessageWindow* w, bool down)
{
    if (g_choiceCount <= 0)
        return;
    int count = g_choiceCount < kMaxChoices ? g_choiceCount : kMaxChoices;
    int from, to;
    // With nothing highlighted, either key goes to the first entry, and the last one serves as the
    // old entry to restore: with three choices, from 2 to 0. Otherwise the keys stop at both ends
    // without wrapping.
    if (g_choiceHover == -1) {
        from = count - 1;
        to = 0;
    } else if (down) {
        if (g_choiceHover >= count - 1)
            return;
        from = g_choiceHover;
        to = g_choiceHover + 1;
    } else {
        if (g_choiceHover <= 0)
            return;
        from = g_choiceHover;
        to = g_choiceHover - 1;
    }
    MoveChoiceHighlight(w, from, to);
    RECT r = ChoiceRect(w, to);
    // The cursor follows the highlight, 4 pixels in from the left and bottom edges. If it stayed
    // behind, DecideChoice would reject the entry and the next hover would move the highlight
    // back.
    GetEventModeLinks()->MoveCursor(r.left + 4, r.bottom - 4);
}

bool Navigable(const Graphic& g)
{
    // A picture without size is passed over, since the cursor could never rest on it.
    return g.frame != BTN_OFF && g.width > 0 && g.height > 0;
}

void ButtonKeys(bool down)
{
    int count = ButtonCount();
    int x = 0, y = 0;
    Cursor(&x, &y);
    int under = -1;
    int any = -1;
    for (int i = 0; i < count; ++i) {
        const Graphic& g = ButtonAt(i)->graphic;
        if (!Navigable(g))
            continue;
        if (any < 0)
            any = i;
        if (under < 0 && ButtonUnder(g, 0, 0, x, y))
            under = i;
    }
    if (any < 0)
        return;
    int target = any;
    if (under >= 0) {
        // The search wraps round and passes over buttons that are off: with four buttons, up from
        // 0 gives (0 - 1 + 4) % 4 = 3. The last step comes back to the starting button, so a lone
        // one stays the target.
        for (int step = 1; step <= count; ++step) {
            int i = down ? (under + step) % count : (under - step + count) % count;
            if (Navigable(ButtonAt(i)->graphic)) {
                target = i;
                break;
            }
        }
    }
    const Graphic& g = ButtonAt(target)->graphic;
    // Only the cursor moves; the hovered frame is drawn by EventHover.
    GetEventModeLinks()->MoveCursor(g.x + g.width / 2,
                                    g.y + StripFrameHeight(g.height, g.stripsMinus1) / 2);
}

void StartHoldSkip()
{
    if (g_advanceMode == ADV_NOSKIP)
        return;
    // The mode is set first and taken back to ADV_NORMAL below when a pause or prompt has no
    // visible window, so that text does not skip on unseen.
    g_advanceMode = ADV_SKIP_HOLD;
    UncheckSkipItem();
    StopSoundChannel(1);
    StopSoundChannel(2);
    StopSoundChannel(3);
    MessageWindow* w = CurrentMessageWindow();
    switch (g_pending) {
    case PND_PAUSE:
        if (w && w->state != WND_HIDDEN)
            g_pending = PND_NONE;
        else
            g_advanceMode = ADV_NORMAL;
        break;
    case PND_PPROMPT:
        if (!w || w->state == WND_HIDDEN) {
            g_advanceMode = ADV_NORMAL;
        } else {
            EraseClickIcon(w, false);
            g_pending = PND_NONE;
        }
        break;
    case PND_FPROMPT:
        if (w && w->state != WND_HIDDEN) {
            GetEventModeLinks()->StartEffectFor(2, g_curWindow);
            g_speaker[0] = '\0';
        } else {
            g_advanceMode = ADV_NORMAL;
        }
        break;
    // Choices and script buttons still have to be answered by the player; the hold skip merely
    // stays on.
    default:
        break;
    }
}

void HomeOrEnd(bool home)
{
    if (!CurrentWindowShown() || !BacklogStates())
        return;
    ScriptNode* target = home ? BacklogFirstPage() : BacklogLastPage();
    // The page is looked up before the view opens, so an empty backlog opens nothing.
    if (!target)
        return;
    g_backlogCursor = target;
    if (g_pending != PND_BACKLOG)
        OpenBacklogView();
    RedrawWindowsAndLayers(1);
    DrawBacklogPage(1);
    WaitPumping(2);
}

} // namespace

void EventDecide(int fromKey)
{
    // While skipping, a decision with fromKey 1 counts only for choices and script buttons, which
    // have to be answered. Those two in turn ignore any other fromKey, so a wheel turn cannot
    // pick.
    if (fromKey == 1 && Skipping() && g_pending != PND_SLCT && g_pending != PND_BUTTON)
        return;
    switch (g_pending) {
    case PND_PAUSE:
        g_pending = PND_NONE;
        break;
    case PND_PPROMPT:
    case PND_FPROMPT:
        DecidePrompt(fromKey);
        break;
    case PND_SLCT:
        if (fromKey == 1)
            DecideChoice();
        break;
    case PND_BUTTON:
        if (fromKey == 1)
            DecideButtons();
        break;
    case PND_PRINT:
        if (g_advanceMode == ADV_NOSKIP)
            break;
        if (g_advanceMode == ADV_SKIP_CHOICE)
            UncheckSkipItem();
        // The first press during typing changes the mode but leaves g_pending alone, so the
        // printer still ends the text itself.
        g_advanceMode = ADV_FLUSH;
        break;
    case PND_MOVIE:
        StopAvi();
        g_pending = PND_NONE;
        break;
    case PND_BACKLOG:
        DecideBacklog();
        break;
    default:
        break;
    }
}

void EventCancel()
{
    // Ending a choice skip uses up the key, so the windows stay as they are until the next cancel.
    if (g_advanceMode == ADV_SKIP_CHOICE) {
        UncheckSkipItem();
        g_advanceMode = ADV_NORMAL;
        return;
    }
    if (g_pending == PND_PPROMPT || g_pending == PND_FPROMPT || g_pending == PND_SLCT) {
        if (!g_ppWindows)
            return;
        // The last window in the table that is shown or hidden decides the direction. If it was
        // shown, the redraw is asked for with windows hidden; if it was hidden already, without,
        // so repeated presses can go both ways.
        int last = -1;
        for (int i = 0; i < WindowCount(); ++i) {
            MessageWindow* w = WindowAt(i);
            if (w->state == WND_HIDDEN || w->state == WND_SHOWN)
                last = i;
        }
        bool wasShown = last >= 0 && WindowAt(last)->state == WND_SHOWN;
        for (int i = 0; i < WindowCount(); ++i)
            if (WindowAt(i)->state == WND_SHOWN)
                WindowAt(i)->state = WND_HIDDEN;
        RedrawWindowsAndLayers(wasShown ? 1 : 0);
        PresentRect(0, 0, 0, 0, 800, 600, NULL);
        return;
    }
    if (g_pending == PND_BACKLOG)
        LeaveBacklogView();
}

void EventInput(unsigned code)
{
    CBacklogPageGuard guard;
    switch (code) {
    case KEY_CANCEL:
        EventCancel();
        break;
    case KEY_UP:
    case KEY_DOWN: {
        MessageWindow* w = CurrentMessageWindow();
        if (!w) {
            ShowScriptMessage("PND_SLCT がアクティブなウィンドウのない状態で発行されました。",
                              kDebugCaption);
            break;
        }
        // The arrow keys need a current window that is not hidden, even when they move between
        // script buttons.
        if (w->state == WND_HIDDEN)
            break;
        if (g_pending == PND_SLCT)
            ChoiceKeys(w, code == KEY_DOWN);
        else if (g_pending == PND_BUTTON)
            ButtonKeys(code == KEY_DOWN);
        break;
    }
    case KEY_CTRL:
        StartHoldSkip();
        break;
    case KEY_PAGE_UP:
        Post(WM_MOUSEWHEEL, kWheelAway);
        break;
    case KEY_PAGE_DOWN:
        Post(WM_MOUSEWHEEL, kWheelToward);
        break;
    case KEY_HOME:
    case KEY_END:
        guard.Acquire();
        HomeOrEnd(code == KEY_HOME);
        break;
    default:
        break;
    }
}

void EventKeyUp(unsigned code)
{
    // Another mode may have replaced the hold skip while the key was down, and releasing it must
    // not undo that mode.
    if (code == KEY_CTRL && g_advanceMode == ADV_SKIP_HOLD)
        g_advanceMode = ADV_NORMAL;
}

void EventWheel(unsigned wParam)
{
    if (!CurrentWindowShown() || !BacklogStates())
        return;
    CBacklogPageGuard guard;
    // HIWORD is unsigned, so the cast brings back the sign: 0x00780000 gives 120 and 0xFF880000
    // gives -120. A delta of 0 counts as away.
    short delta = static_cast<short>(HIWORD(wParam));
    bool open = g_pending == PND_BACKLOG;
    if (delta >= 0) {
        guard.Acquire();
        if (open) {
            // At the oldest page there is no previous one; the cursor stays and the same page is
            // drawn again.
            if (ScriptNode* page = BacklogPreviousPage(g_backlogCursor))
                g_backlogCursor = page;
            DrawBacklogPage(1);
            WaitPumping(2);
            SetBacklogMenus(false);
            return;
        }
        ScriptNode* page = BacklogLastPage();
        if (!page)
            return;
        g_backlogCursor = page;
        // The wait is saved before PND_BACKLOG replaces it, and the cursor is set before the page
        // is drawn.
        g_pendingSaved = g_pending;
        g_pending = PND_BACKLOG;
        StopSoundChannel(kVoiceChannel);
        RedrawWindowsAndLayers(1);
        ResetBacklogButtons();
        DrawBacklogPage(1);
        WaitPumping(2);
        SetBacklogMenus(false);
        return;
    }
    if (open) {
        guard.Acquire();
        ScriptNode* page = BacklogNextPage(g_backlogCursor);
        if (page) {
            g_backlogCursor = page;
            DrawBacklogPage(1);
            WaitPumping(2);
        } else {
            // Turning past the newest page closes the view; the guard is released first, so the
            // closing redraw runs outside it.
            guard.Release();
            LeaveBacklogView();
        }
        return;
    }
    // With no backlog open, a turn towards the user advances the text like a click, but 0 keeps it
    // from pressing buttons or picking choices.
    EventDecide(0);
}

void EventHover(HWND hwnd)
{
    int x = 0, y = 0;
    if (!UpdateFullScreenMenuBar(hwnd, &x, &y))
        return;
    MessageWindow* w = CurrentMessageWindow();
    if ((g_pending == PND_PPROMPT || g_pending == PND_FPROMPT || g_pending == PND_SLCT) && w &&
        w->state == WND_SHOWN) {
        int guard = 0;
        for (ScriptButton* b = w->buttons; b && guard < 256; b = NextWindowButton(b), ++guard) {
            if (b->graphic.frame == BTN_OFF)
                continue;
            // A button shown pressed loses that frame on the next pointer move, as each one not
            // off is set to hovered or normal afresh.
            b->graphic.frame =
                ButtonUnder(b->graphic, w->x, w->y, x, y) ? BTN_HOVERED : BTN_NORMAL;
            RedrawButtonAt(&b->graphic, w->x + b->graphic.x, w->y + b->graphic.y);
        }
        if (g_pending == PND_SLCT) {
            int under = ChoiceAt(w, x, y);
            if (under < 0) {
                if (g_choiceHover != -1)
                    RemoveChoiceHighlight(w, g_choiceHover);
            } else if (under != g_choiceHover) {
                MoveChoiceHighlight(w, g_choiceHover == -1 ? under : g_choiceHover, under);
            }
        }
        return;
    }
    if (g_pending == PND_BUTTON) {
        for (int i = 0; i < ButtonCount(); ++i) {
            Graphic* g = &ButtonAt(i)->graphic;
            if (g->frame == BTN_OFF)
                continue;
            if (ButtonUnder(*g, 0, 0, x, y)) {
                g->frame = BTN_HOVERED;
                // Unlike window buttons, a pressed script button that the pointer has left keeps
                // its frame; DecideButtons sets it back on a later click elsewhere.
                RedrawButtonAt(g, g->x, g->y);
            } else if (g->frame == BTN_HOVERED) {
                g->frame = BTN_NORMAL;
                RedrawButtonAt(g, g->x, g->y);
            }
        }
        return;
    }
    if (g_pending == PND_BACKLOG) {
        if (g_backlogButtons) {
            for (int i = 0; i < BACKLOG_BUTTON_COUNT; ++i) {
                Graphic* g = &g_backlogButtons[i];
                if (!g->name[0])
                    continue;
                g->frame = BacklogButtonHit(*g, x, y) ? BTN_HOVERED : BTN_NORMAL;
                RedrawButtonAt(g, g->x, g->y);
            }
        }
        UpdateBacklogHover(x, y);
    }
}
