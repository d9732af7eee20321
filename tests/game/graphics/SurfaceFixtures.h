#pragma once
// A 32-bit test picture for the pixel-routine tests.
#include <windows.h>

#include <vector>

#include "game/graphics/Surface.h"

namespace surface_test {

// A 32-bit view over its own pixels (DWORD = A << 24 | R << 16 | G << 8 | B), with guard pixels
// after the last row so that writes past the picture are seen.
struct Picture {
    Picture(int width, int height, DWORD fill = 0) : w(width), h(height), px(width * height + 16, fill)
    {
        for (int i = 0; i < 16; ++i)
            px[width * height + i] = 0xDEADBEEF;
        s.AttachBits(width, height, 32, px.data());
    }
    DWORD& At(int x, int y) { return px[y * w + x]; }
    bool GuardIntact() const
    {
        for (int i = 0; i < 16; ++i)
            if (px[w * h + i] != 0xDEADBEEF)
                return false;
        return true;
    }
    // Every pixel names its position: B = x, G = y (both below 256), alpha 0xFF.
    void Number()
    {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                At(x, y) = 0xFF000000u | ((y & 0xFF) << 8) | (x & 0xFF);
    }
    int w, h;
    std::vector<DWORD> px;
    CSurface s;
};

} // namespace surface_test
