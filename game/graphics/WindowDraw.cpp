#include "game/graphics/WindowDraw.h"

#include <cstring>

#include "game/graphics/DrawGraphic.h"
#include "game/graphics/PixelRows.h"

namespace {

const int kPitch = SCREEN_WIDTH * 4;

int Clamp(int v, int lo, int hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

// Cuts an inclusive rectangle to the screen; false when nothing is left.
bool ClipToScreen(RECT* r)
{
    if (r->left < 0)
        r->left = 0;
    if (r->top < 0)
        r->top = 0;
    if (r->right > SCREEN_WIDTH - 1)
        r->right = SCREEN_WIDTH - 1;
    if (r->bottom > SCREEN_HEIGHT - 1)
        r->bottom = SCREEN_HEIGHT - 1;
    return r->left <= r->right && r->top <= r->bottom;
}

// The sample of the block at (left, top): its middle pixel, or its first where the middle lies
// off the screen.
DWORD BlockSample(const BYTE* src, int left, int top, int block)
{
    int sx = left + block / 2;
    int sy = top + block / 2;
    if (sx >= SCREEN_WIDTH || sy >= SCREEN_HEIGHT) {
        sx = left;
        sy = top;
    }
    DWORD pixel;
    std::memcpy(&pixel, src + static_cast<size_t>(sy) * kPitch + sx * 4, 4);
    return pixel;
}

// The screen mosaic block by block, for a source that overlaps the destination elsewhere than
// in place.
void MosaicScreenBlockByBlock(BYTE* dst, const BYTE* src, int block)
{
    for (int top = 0; top < SCREEN_HEIGHT; top += block) {
        int bottom = top + block > SCREEN_HEIGHT ? SCREEN_HEIGHT : top + block;
        for (int left = 0; left < SCREEN_WIDTH; left += block) {
            int right = left + block > SCREEN_WIDTH ? SCREEN_WIDTH : left + block;
            DWORD pixel = BlockSample(src, left, top, block);
            for (int y = top; y < bottom; ++y)
                for (int x = left; x < right; ++x)
                    std::memcpy(dst + static_cast<size_t>(y) * kPitch + x * 4, &pixel, 4);
        }
    }
}

} // namespace

void ColorOffsetRect(BYTE* dst, const BYTE* src, RECT* rect, int r, int g, int b)
{
    if (!dst || !src || !rect)
        return;
    r = Clamp(r, -255, 255);
    g = Clamp(g, -255, 255);
    b = Clamp(b, -255, 255);
    if (!ClipToScreen(rect))
        return;
    // One table per channel: the offset and the clamp looked up at once.
    BYTE table[3][256];
    const int offsets[3] = {b, g, r};
    for (int k = 0; k < 3; ++k)
        for (int v = 0; v < 256; ++v)
            table[k][v] = static_cast<BYTE>(Clamp(v + offsets[k], 0, 255));
    for (int y = rect->top; y <= rect->bottom; ++y) {
        const BYTE* s = src + static_cast<size_t>(y) * kPitch + rect->left * 4;
        BYTE* d = dst + static_cast<size_t>(y) * kPitch + rect->left * 4;
        for (int x = rect->left; x <= rect->right; ++x, s += 4, d += 4) {
            BYTE blue = table[0][s[0]];
            BYTE green = table[1][s[1]];
            BYTE red = table[2][s[2]];
            d[0] = blue;
            d[1] = green;
            d[2] = red;
            d[3] = 0;
        }
    }
}

void FillRectTint(BYTE* dst, const BYTE* src, RECT* rect, int percent, int r, int g, int b)
{
    if (!dst || !rect || (percent != 0 && !src))
        return;
    RECT c = *rect;
    if (!ClipToScreen(&c))
        return;
    const int colour[3] = {b, g, r}; // in pixel byte order
    int add[3];
    for (int i = 0; i < 3; ++i) {
        long long v = percent > 0 ? static_cast<long long>(percent) * colour[i] / 100
                                  : static_cast<long long>(255 - colour[i]) * percent / 100;
        add[i] = static_cast<int>(v < -510 ? -510 : (v > 510 ? 510 : v));
    }
    const int n = c.right - c.left + 1;
    const DWORD solid = static_cast<DWORD>(b & 0xFF) | (static_cast<DWORD>(g & 0xFF) << 8) |
                        (static_cast<DWORD>(r & 0xFF) << 16);
    for (int y = c.top; y <= c.bottom; ++y) {
        DWORD* d = reinterpret_cast<DWORD*>(dst + static_cast<size_t>(y) * kPitch + c.left * 4);
        if (percent == 0) {
            FillRow(d, solid, n);
            continue;
        }
        const DWORD* s = reinterpret_cast<const DWORD*>(src + static_cast<size_t>(y) * kPitch + c.left * 4);
        // Each pixel is read before it is written; a source behind the destination would be
        // overwritten ahead of its reading, so that case keeps the pixel order.
        if (s < d && d < s + n) {
            for (int i = 0; i < n; ++i)
                OffsetRowClearAlpha(d + i, s + i, add, 1);
        } else {
            OffsetRowClearAlpha(d, s, add, n);
        }
    }
}

void MosaicScreen(BYTE* dst, const BYTE* src, int block)
{
    if (!dst || !src)
        return;
    if (block < 1)
        block = 1;
    const size_t screenBytes = static_cast<size_t>(SCREEN_HEIGHT) * kPitch;
    const bool apart = dst + screenBytes <= src || src + screenBytes <= dst;
    if (!apart && dst != src) {
        MosaicScreenBlockByBlock(dst, src, block);
        return;
    }
    if (block == 1) {
        // Every pixel is its own sample: a copy of the screen (none in place).
        if (apart)
            std::memcpy(dst, src, screenBytes);
        return;
    }
    // Each block's sample lies inside the block, so blocks drawn earlier never cover a later
    // sample. The first row of a band of blocks is drawn block by block; every sample of the band
    // lies in that row or below it, so the band's other rows, copies of it, are written after all
    // of them were read, and the screen may be mosaicked in place.
    for (int top = 0; top < SCREEN_HEIGHT; top += block) {
        int bottom = top + block > SCREEN_HEIGHT ? SCREEN_HEIGHT : top + block;
        DWORD* first = reinterpret_cast<DWORD*>(dst + static_cast<size_t>(top) * kPitch);
        for (int left = 0; left < SCREEN_WIDTH; left += block) {
            int right = left + block > SCREEN_WIDTH ? SCREEN_WIDTH : left + block;
            DWORD pixel = BlockSample(src, left, top, block);
            for (int x = left; x < right; ++x)
                first[x] = pixel;
        }
        for (int y = top + 1; y < bottom; ++y)
            std::memcpy(dst + static_cast<size_t>(y) * kPitch, first, kPitch);
    }
}

#include "game/graphics/Graphic.h"
#include "game/graphics/SceneGlobals.h"
#include "game/graphics/Surface.h"
#include "game/graphics/VirtualScreen.h"
#include "game/graphics/WindowRecords.h"

namespace {

CWindowDrawHost s_builtInHost;
CWindowDrawHost* s_pHost = &s_builtInHost;

// Copies the rectangle from src to dst, both 800 × 600 screens.
void CopyScreenRect(BYTE* dst, const BYTE* src, const RECT& r)
{
    CSurface to, from;
    to.AttachBits(SCREEN_WIDTH, SCREEN_HEIGHT, 32, dst);
    from.AttachBits(SCREEN_WIDTH, SCREEN_HEIGHT, 32, const_cast<BYTE*>(src));
    to.Copy(r.left, r.top, r.right - r.left + 1, r.bottom - r.top + 1, &from, r.left, r.top);
}

bool Inside(int v, int low, long long length)
{
    return v >= low && v < low + length;
}

} // namespace

CWindowDrawHost* SetWindowDrawHost(CWindowDrawHost* host)
{
    CWindowDrawHost* previous = s_pHost;
    s_pHost = host ? host : &s_builtInHost;
    return previous;
}

void PlateOffsetsOf(const BYTE* rgb, int opacityPercent, int* r, int* g, int* b)
{
    double factor = opacityPercent * 0.01;
    *r = static_cast<int>(-(255 - rgb[0]) * factor);
    *g = static_cast<int>(-(255 - rgb[1]) * factor);
    *b = static_cast<int>(-(255 - rgb[2]) * factor);
}

int PlateAlpha(int opacityPercent)
{
    long long alpha = static_cast<long long>(opacityPercent) * 255 / 100;
    return alpha < 0 ? 0 : (alpha > 255 ? 255 : static_cast<int>(alpha));
}

BYTE* SourceScreenBits(int source)
{
    switch (source) {
    case 0: return g_pBackupBits;
    case 1: return g_pSceneBits;
    case 2: return g_pLayerBits;
    case 3: return g_pDisplayBits;
    }
    return nullptr;
}

void DrawWindowPlate(const MessageWindow* win, BYTE* dst, const BYTE* src, RECT* rect, int r, int g,
                     int b)
{
    if (!win || !dst || !src || !rect)
        return;
    if (s_pHost->MessageCellLoaded() && win->plateWidth < SCREEN_WIDTH &&
        win->plateHeight < SCREEN_HEIGHT) {
        RECT clipped = *rect;
        if (!ClipToScreen(&clipped))
            return;
        CopyScreenRect(dst, src, clipped);
        s_pHost->BlendMessageCell(win->x + win->plateX, win->y + win->plateY, &clipped,
                                  PlateAlpha(win->plateOpacity));
        return;
    }
    ColorOffsetRect(dst, src, rect, r, g, b);
}

void DrawNamePlate(const MessageWindow* win, BYTE* dst, const BYTE* src, RECT* rect, int r, int g,
                   int b)
{
    if (!win || !dst || !src || !rect)
        return;
    long long rectWidth = static_cast<long long>(rect->right) - rect->left + 1;
    long long rectHeight = static_cast<long long>(rect->bottom) - rect->top + 1;
    if (s_pHost->NameCellLoaded() && s_pHost->NameWindowWidth() >= rectWidth &&
        s_pHost->NameWindowHeight() >= rectHeight) {
        RECT clipped = *rect;
        if (!ClipToScreen(&clipped))
            return;
        CopyScreenRect(dst, src, clipped);
        s_pHost->BlendNameCell(rect->left, rect->top, &clipped,
                               r != 0 ? PlateAlpha(win->plateOpacity) : 0);
        return;
    }
    ColorOffsetRect(dst, src, rect, r, g, b);
}

void DrawNameBox(const MessageWindow* win, int source)
{
    BYTE* src = SourceScreenBits(source);
    if (!win || !src || !g_pDisplayBits)
        return;
    RECT name = {win->x, win->y, win->x + s_pHost->NameWindowWidth() - 1,
                 win->y + s_pHost->NameWindowHeight() - 1};
    int r = 0, g = 0, b = 0;
    PlateOffsetsOf(win->plateColor, win->plateOpacity, &r, &g, &b);
    DrawNamePlate(win, g_pDisplayBits, src, &name, r, g, b);
    s_pHost->DrawNameWindow(win->x, win->y);
}

bool TakeFullRedraw(MessageWindow* win)
{
    if (!win || g_fullRedraw != 1)
        return false;
    // Cleared first: the redraw draws the windows again and must not redraw once more.
    g_fullRedraw = 0;
    // The redraw may lay the page text into this window and move its cursor; the plate drawn
    // after it covers that text, so the caller's cursor is the one that stands.
    short cursorX = win->cursorX, cursorY = win->cursorY;
    signed char column = win->column, line = win->line;
    s_pHost->RedrawWindowsAndLayers();
    win->cursorX = cursorX;
    win->cursorY = cursorY;
    win->column = column;
    win->line = line;
    return true;
}

void DrawMessageWindow(MessageWindow* win, int source, int present)
{
    if (!win)
        return;
    bool whole = TakeFullRedraw(win);
    BYTE* src = SourceScreenBits(source);
    BYTE* dst = g_pDisplayBits;
    if (!src || !dst)
        return;

    // The frame is blended over what lies under it: where it reaches beyond the plate, that is
    // restored first, or its translucent parts would darken at every drawing.
    if (win->frame.pixels && dst != src) {
        RECT under = {win->x + win->frame.x, win->y + win->frame.y,
                      win->x + win->frame.x + win->frame.width - 1,
                      win->y + win->frame.y + win->frame.height - 1};
        if (ClipToScreen(&under))
            CopyScreenRect(dst, src, under);
    }

    RECT name = {win->x, win->y, win->x + s_pHost->NameWindowWidth() - 1,
                 win->y + s_pHost->NameWindowHeight() - 1};
    RECT restored = name;
    DrawNamePlate(win, dst, src, &restored, 0, 0, 0);

    int r = 0, g = 0, b = 0;
    PlateOffsetsOf(win->plateColor, win->plateOpacity, &r, &g, &b);
    RECT plate = {win->x + win->plateX, win->y + win->plateY,
                  win->x + win->plateX + win->plateWidth - 1, win->y + win->plateY + win->plateHeight - 1};
    DrawWindowPlate(win, dst, src, &plate, r, g, b);

    if (win->frame.pixels)
        DrawGraphic(&win->frame, win->x + win->frame.x, win->y + win->frame.y, g_pVsDisplay, 0, 0, 1);

    if (win->buttons) {
        int cx = 0, cy = 0;
        bool cursor = s_pHost->ActiveCursor(&cx, &cy) && cx >= 1 && cx <= SCREEN_WIDTH && cy >= 1 &&
                      cy <= SCREEN_HEIGHT;
        for (ScriptButton* button = win->buttons; button;
             button = reinterpret_cast<ScriptButton*>(button->graphic.next)) {
            Graphic* pic = &button->graphic;
            int bx = win->x + pic->x;
            int by = win->y + pic->y;
            int frame = 0;
            if (cursor && Inside(cx, bx, pic->width) &&
                Inside(cy, by, StripFrameHeight(pic->height, pic->stripsMinus1)))
                frame = 2;
            DrawGraphic(pic, bx, by, g_pVsDisplay, frame, 2, 1);
        }
    }

    DrawNameBox(win, source);

    if (present == 1) {
        if (whole)
            PresentRect(0, 0, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, NULL);
        else
            PresentRect(win->x, win->y, win->x, win->y, win->width, win->height, NULL);
    }
}
