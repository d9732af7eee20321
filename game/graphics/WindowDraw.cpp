#include "game/graphics/WindowDraw.h"

#include "game/graphics/DrawGraphic.h"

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
    for (int y = rect->top; y <= rect->bottom; ++y) {
        const BYTE* s = src + static_cast<size_t>(y) * kPitch + rect->left * 4;
        BYTE* d = dst + static_cast<size_t>(y) * kPitch + rect->left * 4;
        for (int x = rect->left; x <= rect->right; ++x, s += 4, d += 4) {
            BYTE blue = static_cast<BYTE>(Clamp(s[0] + b, 0, 255));
            BYTE green = static_cast<BYTE>(Clamp(s[1] + g, 0, 255));
            BYTE red = static_cast<BYTE>(Clamp(s[2] + r, 0, 255));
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
    for (int y = c.top; y <= c.bottom; ++y) {
        BYTE* d = dst + static_cast<size_t>(y) * kPitch + c.left * 4;
        const BYTE* s = src ? src + static_cast<size_t>(y) * kPitch + c.left * 4 : nullptr;
        for (int x = c.left; x <= c.right; ++x, d += 4) {
            if (percent == 0) {
                d[0] = static_cast<BYTE>(b);
                d[1] = static_cast<BYTE>(g);
                d[2] = static_cast<BYTE>(r);
            } else {
                BYTE v0 = static_cast<BYTE>(Clamp(s[0] + add[0], 0, 255));
                BYTE v1 = static_cast<BYTE>(Clamp(s[1] + add[1], 0, 255));
                BYTE v2 = static_cast<BYTE>(Clamp(s[2] + add[2], 0, 255));
                d[0] = v0;
                d[1] = v1;
                d[2] = v2;
                s += 4;
            }
            d[3] = 0;
        }
    }
}

void MosaicScreen(BYTE* dst, const BYTE* src, int block)
{
    if (!dst || !src)
        return;
    if (block < 1)
        block = 1;
    for (int top = 0; top < SCREEN_HEIGHT; top += block) {
        int bottom = top + block > SCREEN_HEIGHT ? SCREEN_HEIGHT : top + block;
        for (int left = 0; left < SCREEN_WIDTH; left += block) {
            int right = left + block > SCREEN_WIDTH ? SCREEN_WIDTH : left + block;
            int sx = left + block / 2;
            int sy = top + block / 2;
            if (sx >= SCREEN_WIDTH || sy >= SCREEN_HEIGHT) {
                sx = left;
                sy = top;
            }
            const BYTE* s = src + static_cast<size_t>(sy) * kPitch + sx * 4;
            DWORD pixel = static_cast<DWORD>(s[0]) | (static_cast<DWORD>(s[1]) << 8) |
                          (static_cast<DWORD>(s[2]) << 16) | (static_cast<DWORD>(s[3]) << 24);
            for (int y = top; y < bottom; ++y) {
                BYTE* d = dst + static_cast<size_t>(y) * kPitch + left * 4;
                for (int x = left; x < right; ++x, d += 4) {
                    d[0] = static_cast<BYTE>(pixel);
                    d[1] = static_cast<BYTE>(pixel >> 8);
                    d[2] = static_cast<BYTE>(pixel >> 16);
                    d[3] = static_cast<BYTE>(pixel >> 24);
                }
            }
        }
    }
}
