#include "game/engine/EventInput.h"

#include "game/engine/EventMode.h"
#include "game/graphics/DrawGraphic.h"
#include "game/graphics/VirtualScreen.h"
#include "game/graphics/WindowRecords.h"
#include "game/shell/GameApp.h"

// The handlers act on the pending state; they arrive with the event-mode input.

namespace {

// The inclusive hit rectangle of a button's first strip frame.
bool ButtonUnder(const Graphic& g, int x, int y)
{
    int frameHeight = StripFrameHeight(g.height, g.stripsMinus1);
    return x >= g.x && x <= g.x + g.width - 1 && y >= g.y && y <= g.y + frameHeight - 1;
}

void RedrawButton(Graphic* g)
{
    DrawGraphic(g, g->x, g->y, g_pVsDisplay, g->frame, 2, 0);
    PresentRect(g->x, g->y, g->x, g->y, g->width, StripFrameHeight(g->height, g->stripsMinus1), NULL);
}

// A click while the script waits for its buttons: the button under the cursor is pressed and its
// number goes to reg; a button pressed before is let go.
void DecideButtons()
{
    int x = 0, y = 0;
    GetKeyManagerCursor(&x, &y);
    for (int i = 0; i < ButtonCount(); ++i) {
        Graphic* g = &ButtonAt(i)->graphic;
        if (g->frame == BTN_OFF)
            continue;
        if (ButtonUnder(*g, x, y)) {
            g->frame = BTN_PRESSED;
            RedrawButton(g);
            SetScriptResult(i);
            g_pending = PND_NONE;
        } else if (g->frame == BTN_PRESSED) {
            g->frame = BTN_NORMAL;
            RedrawButton(g);
        }
    }
}

} // namespace

void EventDecide(int fromKey)
{
    if (g_pending == PND_BUTTON && fromKey == 1)
        DecideButtons();
}

void EventCancel()
{
}

void EventInput(unsigned)
{
}

void EventKeyUp(unsigned)
{
}

void EventWheel(unsigned)
{
}

void EventHover(HWND hwnd)
{
    int x = 0, y = 0;
    if (!UpdateFullScreenMenuBar(hwnd, &x, &y))
        return;
    if (g_pending != PND_BUTTON)
        return;
    // The script button under the cursor is highlighted; one that was is let go.
    for (int i = 0; i < ButtonCount(); ++i) {
        Graphic* g = &ButtonAt(i)->graphic;
        if (g->frame == BTN_OFF)
            continue;
        if (ButtonUnder(*g, x, y)) {
            g->frame = BTN_HOVERED;
            RedrawButton(g);
        } else if (g->frame == BTN_HOVERED) {
            g->frame = BTN_NORMAL;
            RedrawButton(g);
        }
    }
}
