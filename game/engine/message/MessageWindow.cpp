/*
 * Joins the event mode and the window drawing to the script's message windows and the engine core.
 * The drawing code calls back through one host object, which InstallWindowDrawHost registers; the
 * event mode calls the CEventModeLinks methods, which look up a window record and then change it
 * or draw it on the display. Changed areas go into one static collector shared by BeginDirty,
 * AddDirty and FlushDirty, so a round of drawing has to call them in that order.
 */
#include "game/engine/message/MessageWindow.h"

#include "framework/AppServices.h"
#include "game/engine/links/AppLinks.h"
#include "game/engine/events/EventMode.h"
#include "game/engine/KVT.h"
#include "game/engine/message/MessagePrinter.h"
#include "game/graphics/DrawGraphic.h"
#include "game/graphics/SceneGlobals.h"
#include "game/graphics/VirtualScreen.h"
#include "game/graphics/WindowDraw.h"
#include "game/graphics/WindowPart.h"
#include "game/graphics/WindowRecords.h"

namespace {

class CCoreWindowDrawHost : public CWindowDrawHost {
public:
    void RedrawWindowsAndLayers() override { ::RedrawWindowsAndLayers(0); }
    bool MessageCellLoaded() override
    {
        // Without a core the answer is false, the same as for a cell that is not loaded.
        CKVT* core = GetCore();
        return core && core->m_bMessageCellLoaded == 1;
    }
    bool NameCellLoaded() override
    {
        CKVT* core = GetCore();
        return core && core->m_bNameCellLoaded == 1;
    }
    int NameWindowWidth() override { return GetNameWindowWidth(); }
    int NameWindowHeight() override { return GetNameWindowHeight(); }
    // The "::" matters: the method has the same name and parameters as the global function and
    // would otherwise call itself without end.
    void DrawNameWindow(int x, int y) override { ::DrawNameWindow(x, y); }
    void BlendMessageCell(int x, int y, const RECT* r, int alpha) override
    {
        ::BlendMessageCell(x, y, r, alpha);
    }
    void BlendNameCell(int x, int y, const RECT* r, int alpha) override
    {
        ::BlendNameCell(x, y, r, alpha);
    }
    bool ActiveCursor(int* x, int* y) override
    {
        // When the main window is not the active one, x and y stay unwritten, so the caller has to
        // test the result first.
        HWND main = GetMainHwnd();
        if (!main || GetActiveWindow() != main)
            return false;
        GetKeyManagerCursor(x, y);
        return true;
    }
};

// Static, because the drawing code is given its address and not a copy.
CCoreWindowDrawHost s_coreHost;
CDirtyRect s_tickDirty;

// The buffer behind a screen name; nullptr for a value outside the four cases.
BYTE* BitsOf(EventScreen screen)
{
    switch (screen) {
    case EVS_LAYER: return g_pLayerBits;
    case EVS_SCENE: return g_pSceneBits;
    case EVS_BACKUP: return g_pBackupBits;
    case EVS_DISPLAY: return g_pDisplayBits;
    }
    return nullptr;
}

PromptIcon IconOf(const Graphic& g)
{
    PromptIcon icon;
    // An empty name is how a graphic without a picture is told; the other fields are copied either
    // way and mean something only when present is set.
    icon.present = g.name[0] != 0;
    icon.x = g.x;
    icon.y = g.y;
    icon.width = g.width;
    icon.height = g.height;
    icon.stripsMinus1 = g.stripsMinus1;
    return icon;
}

} // namespace

int AnyMessageWindowShown()
{
    for (int i = 0; i < WindowCount(); ++i)
        if (WindowAt(i)->state == WND_SHOWN)
            return 1;
    return 0;
}

void InstallWindowDrawHost()
{
    SetWindowDrawHost(&s_coreHost);
}

PromptWindow CEventModeLinks::CurrentWindow()
{
    // Zeroed first, so with no current window the caller gets exists == 0 and no stale numbers.
    PromptWindow out = {};
    MessageWindow* w = CurrentMessageWindow();
    if (!w)
        return out;
    out.exists = 1;
    out.state = w->state;
    out.x = w->x;
    out.y = w->y;
    // The three bytes are red, green, blue in this order: 255, 128, 0 becomes the COLORREF
    // 0x000080FF.
    out.plateColor = RGB(w->plateColor[0], w->plateColor[1], w->plateColor[2]);
    out.plateOpacity = w->plateOpacity;
    out.hasFrame = w->frame.name[0] != 0;
    out.frameWidth = w->frame.width;
    out.frameHeight = w->frame.height;
    out.pageIcon = IconOf(w->pageIcon);
    out.clickIcon = IconOf(w->clickIcon);
    return out;
}

void CEventModeLinks::ResetAllWindows()
{
    for (int i = 0; i < WindowCount(); ++i) {
        CursorToOrigin(WindowAt(i));
        WindowAt(i)->state = WND_OFF;
    }
}

void CEventModeLinks::ResetCurrentWindow()
{
    if (MessageWindow* w = CurrentMessageWindow()) {
        CursorToOrigin(w);
        w->state = WND_OFF;
    }
}

void CEventModeLinks::ClearCurrentWindowPage()
{
    if (MessageWindow* w = CurrentMessageWindow()) {
        // The cursor goes home before the drawing, so the text that follows starts at the top of
        // the emptied page.
        CursorToOrigin(w);
        DrawMessageWindow(w, 1, 1);
    }
}

int CEventModeLinks::WindowCount()
{
    // Unqualified, the name would find this method again and recurse.
    return ::WindowCount();
}

int CEventModeLinks::WindowState(int i)
{
    MessageWindow* w = WindowAt(i);
    // An index without a window reads as shown, so loops have to stay below WindowCount().
    return w ? static_cast<int>(w->state) : static_cast<int>(WND_SHOWN);
}

void CEventModeLinks::SetWindowState(int i, int state)
{
    if (MessageWindow* w = WindowAt(i))
        w->state = static_cast<BYTE>(state);
}

void CEventModeLinks::RedrawMessageWindows()
{
    // The plate and frame with the page's name and text, and the choices while one is offered.
    RedrawMessageWindow(1, 0, nullptr);
}

void CEventModeLinks::ResetButtonsAndGauges()
{
    for (int i = 0; i < ButtonCount(); ++i) {
        ButtonAt(i)->graphic.name[0] = '\0';
        ButtonAt(i)->graphic.frame = BTN_OFF;
    }
    for (int i = 0; i < GaugeCount(); ++i)
        GaugeAt(i)->shown = 0;
}

void CEventModeLinks::DrawPlate(const RECT& rect, EventScreen source, const PlateOffsets& offsets)
{
    MessageWindow* w = CurrentMessageWindow();
    if (!w)
        return;
    // The RECT excludes its right and bottom edge, the plate drawing includes them: 10 to 110
    // becomes 10 to 109, still 100 pixels.
    RECT inclusive = {rect.left, rect.top, rect.right - 1, rect.bottom - 1};
    DrawWindowPlate(w, g_pDisplayBits, BitsOf(source), &inclusive, offsets.red, offsets.green,
                    offsets.blue);
}

void CEventModeLinks::DrawFramePart(const RECT& rect)
{
    MessageWindow* w = CurrentMessageWindow();
    if (!w || !g_pDisplayBits)
        return;
    // The frame's corner on the screen turns the area into a position inside the picture: with the
    // window at 100, the frame at 10 and rect.left at 150, the source starts at 40.
    int fx = w->x + w->frame.x;
    int fy = w->y + w->frame.y;
    DrawGraphicIndexedAlpha(&w->frame, rect.left - fx, rect.top - fy, rect.right - rect.left,
                            rect.bottom - rect.top, rect.left, rect.top, g_pDisplayBits);
}

void CEventModeLinks::DrawPromptIcon(bool pageIcon, int x, int y, int frame)
{
    MessageWindow* w = CurrentMessageWindow();
    if (!w)
        return;
    Graphic* icon = pageIcon ? &w->pageIcon : &w->clickIcon;
    DrawGraphic(icon, x, y, g_pVsDisplay, frame, icon->stripsMinus1, 0);
}

void CEventModeLinks::BeginDirty()
{
    s_tickDirty.Reset();
}

void CEventModeLinks::AddDirty(const RECT& rect)
{
    // The collector takes a size where the RECT has edges.
    s_tickDirty.Add(rect.left, rect.top, rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top);
}

void CEventModeLinks::FlushDirty()
{
    s_tickDirty.Flush();
}
