/*
 * Each axis is clipped on its own: one cut at the low edge, the largest that the destination or a
 * source needs, then the length trimmed at the high edges. An axis writes its results only when
 * something remains. As x goes first, a failure on y leaves the x values already changed.
 */
#include "game/graphics/Clip.h"

namespace {

// One axis: the destination span (pos, len) in 0..dstSize and each source span (src[i], len) in
// 0..srcSize[i]. Done in 64 bits so that positions and sizes taken from files cannot wrap.
bool ClipAxis(int dstSize, int& pos, int& len, int count, const int* srcSize, int** src)
{
    if (len <= 0 || dstSize <= 0)
        return false;
    long long p = pos;
    long long n = len;
    // Position -3, length 10 and a source at -5 give a cut of 5: position 2, source 0, length 5.
    long long cut = p < 0 ? -p : 0;
    for (int i = 0; i < count; ++i) {
        if (srcSize[i] <= 0)
            return false;
        long long s = *src[i];
        if (s < 0 && -s > cut)
            cut = -s;
    }
    p += cut;
    n -= cut;
    if (dstSize - p < n)
        n = dstSize - p;
    for (int i = 0; i < count; ++i) {
        long long s = static_cast<long long>(*src[i]) + cut;
        if (srcSize[i] - s < n)
            n = srcSize[i] - s;
    }
    // A cut beyond the length or a start past a high edge ends here with n at or below zero.
    if (n <= 0)
        return false;
    pos = static_cast<int>(p);
    len = static_cast<int>(n);
    for (int i = 0; i < count; ++i)
        *src[i] = static_cast<int>(*src[i] + cut);
    return true;
}

} // namespace

bool ClipRect(int dstWidth, int dstHeight, int& dx, int& dy, int& w, int& h)
{
    // With a count of 0 the null arrays are not read.
    return ClipAxis(dstWidth, dx, w, 0, nullptr, nullptr) && ClipAxis(dstHeight, dy, h, 0, nullptr, nullptr);
}

bool ClipRect(int dstWidth, int dstHeight, int& dx, int& dy, int& w, int& h,
              int srcWidth, int srcHeight, int& sx, int& sy)
{
    int* xs[1] = {&sx};
    int* ys[1] = {&sy};
    return ClipAxis(dstWidth, dx, w, 1, &srcWidth, xs) && ClipAxis(dstHeight, dy, h, 1, &srcHeight, ys);
}

bool ClipRect(int dstWidth, int dstHeight, int& dx, int& dy, int& w, int& h,
              int aWidth, int aHeight, int& ax, int& ay,
              int bWidth, int bHeight, int& bx, int& by)
{
    int widths[2] = {aWidth, bWidth};
    int heights[2] = {aHeight, bHeight};
    int* xs[2] = {&ax, &bx};
    int* ys[2] = {&ay, &by};
    return ClipAxis(dstWidth, dx, w, 2, widths, xs) && ClipAxis(dstHeight, dy, h, 2, heights, ys);
}
