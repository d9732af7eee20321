/*
 * Finds the button under the mouse point, redraws when the hover changes and moves the cursor
 * between buttons by key. UpdateHover compares the hit with the button last drawn highlighted.
 * Navigate only moves the cursor, so the new highlight follows from a later hit test.
 */
#include "game/graphics/Surface.h"
#include "game/screens/Screen.h"
#include "game/screens/ScreenLinks.h"

int HitTestButtonTable(const ScreenButton* table, int count, int x, int y,
                       bool (*active)(const ScreenButton&))
{
    if (!table)
        return SCREEN_NO_HOVER;
    for (int i = 0; i < count && i < SCREEN_NO_HOVER; ++i) {
        const ScreenButton& b = table[i];
        if (active && !active(b))
            continue;
        // Edges count on all four sides: the pixel right of or below the rectangle still hits.
        long long right = static_cast<long long>(b.x) + b.w;
        long long bottom = static_cast<long long>(b.y) + b.h;
        // With x 10 and w 20 the hits run from 10 to 30, so two buttons that touch share a column,
        // and the lower index wins there.
        if (b.x <= x && x <= right && b.y <= y && y <= bottom)
            return i;
    }
    return SCREEN_NO_HOVER;
}

POINT ButtonCentre(const ScreenButton& button)
{
    POINT pt = {button.x + button.w / 2, button.y + button.h / 2};
    return pt;
}

RECT ButtonRect(const ScreenButton& button)
{
    RECT rc = {button.x, button.y, button.x + button.w, button.y + button.h};
    return rc;
}

POINT ChipSource(const ScreenButton& b, bool hovered, bool pressed)
{
    POINT src = {b.normalX, b.normalY};
    if (hovered && pressed) {
        src.x = b.pressedX;
        src.y = b.pressedY;
    } else if (hovered) {
        src.x = b.hoverX;
        src.y = b.hoverY;
    }
    return src;
}

void CScreen::SetButtons(const ScreenButton* table, int count)
{
    m_pButtons = table;
    m_nButtons = table ? count : 0;
}

bool CScreen::HitTestButtons()
{
    m_nHover = SCREEN_NO_HOVER;
    for (int i = 0; i < m_nButtons && i < SCREEN_NO_HOVER; ++i) {
        if (!IsButtonActive(i))
            continue;
        // Testing one entry at a time lets IsButtonActive judge by index; 0 means this entry was
        // hit.
        if (HitTestButtonTable(m_pButtons + i, 1, m_nMouseX, m_nMouseY) == 0) {
            m_nHover = i;
            break;
        }
    }
    return m_nHover != m_nLastDrawnHover;
}

void CScreen::UpdateHover()
{
    if (!HitTestButtons())
        return;
    // m_nHover already holds the new index here, so DrawButton can tell the old button from the
    // hovered one.
    DrawButton(m_nLastDrawnHover, 0);
    DrawButton(m_nHover, 0);
    m_nLastDrawnHover = m_nHover;
    PresentAll();
}

void CScreen::MoveCursorToButton(int index)
{
    if (index < 0 || index >= m_nButtons)
        return;
    POINT pt = ButtonCentre(m_pButtons[index]);
    GetScreenLinks()->MoveCursorTo(pt.x, pt.y);
}

void CScreen::Navigate(unsigned key, bool waitAfter)
{
    // Waiting first makes one press move one button, since the event loop calls the handler again
    // while the key is held.
    WaitKeyRelease(key);
    MoveCursorToButton(NavigationTarget(m_nHover, key));
    if (waitAfter)
        WaitKeyRelease(key);
}

void CScreen::DrawFocusFrame(const RECT& rc, CSurface* surface, COLORREF colour)
{
    if (!surface)
        return;
    int w = rc.right - rc.left;
    int h = rc.bottom - rc.top;
    if (w <= 0 || h <= 0)
        return;
    surface->Fill(rc.left, rc.top, w, 1, colour);
    // The right and bottom edges lie outside the frame: from left 10 to right 30 the side columns
    // are 10 and 29.
    surface->Fill(rc.left, rc.bottom - 1, w, 1, colour);
    surface->Fill(rc.left, rc.top, 1, h, colour);
    surface->Fill(rc.right - 1, rc.top, 1, h, colour);
}
