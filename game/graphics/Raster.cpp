/*
 * Draws three full-surface distortions: a sine wave and a table-driven wave that shift each row
 * sideways, and a ripple that stretches horizontal bands. A drawing call makes one frame and moves
 * its phase on, so the motion comes from repeated calls. SineWave and RasterRipple keep their
 * phase in variables here, shared by all surfaces, while RasterWave keeps phase and amplitude in
 * the destination surface.
 */
#include <algorithm>
#include <cmath>
#include <cstring>

#include "game/graphics/Clip.h"
#include "game/graphics/Surface.h"
#include "game/graphics/TransitionUtil.h"
#include "game/graphics/Transitions.h"

using namespace transition_detail;

// One wave around 32: entry 16 is 64, entry 48 is 0, and both ends are 32. Less 32 it gives −32 to
// 32.
const int g_rasterSine[65] = {
    32, 35, 38, 41, 44, 47, 50, 52, 55, 57, 59, 60, 62, 63, 63, 64, 64, 64, 63, 63, 62, 60,
    59, 57, 55, 52, 50, 47, 44, 41, 38, 35, 32, 29, 26, 23, 20, 17, 14, 12, 9,  7,  5,  4,
    2,  1,  1,  0,  0,  0,  1,  1,  2,  4,  5,  7,  9,  12, 14, 17, 20, 23, 26, 29, 32,
};

namespace {

float s_sinePhase = 0.0f;
int s_ripplePhase = 0;

const float kSineRowStep = 0.05f;
const float kSineFrameStep = 0.1f;
const float kTwoPi = 6.2831855f;

// Row y of dst becomes row y of src moved by shift pixels (right when positive); the pixels moved
// in are 0 in all four bytes. w is the common width; src may be dst.
void ShiftRow(CSurface* dst, const CSurface* src, int y, int w, int shift)
{
    BYTE* d = dst->PixelAt(0, y);
    const BYTE* s = src->PixelAt(0, y);
    int n = shift < 0 ? -shift : shift;
    if (n >= w) {
        std::memset(d, 0, static_cast<size_t>(w) * 4);
        return;
    }
    size_t kept = static_cast<size_t>(w - n) * 4;
    if (shift >= 0) {
        // Pixels move before the gap is cleared; with src equal to dst the other order would wipe
        // pixels still to be moved.
        std::memmove(d + static_cast<size_t>(n) * 4, s, kept);
        std::memset(d, 0, static_cast<size_t>(n) * 4);
    } else {
        std::memmove(d, s + static_cast<size_t>(n) * 4, kept);
        std::memset(d + kept, 0, static_cast<size_t>(n) * 4);
    }
}

} // namespace

void SineWave(CSurface* dst, const CSurface* src, float t)
{
    if (!Usable(dst) || !Usable(src))
        return;
    // Written this way so that NaN also takes the plain copy. The phase does not advance here.
    if (!(t > 0.0f)) {
        dst->Copy(0, 0, dst->GetWidth(), dst->GetHeight(), src, 0, 0);
        return;
    }
    int w, h;
    if (!CommonArea(dst, src, nullptr, w, h))
        return;
    // At t = 0.5 a row moves at most 400 pixels either way; from 1 on the limit is 800.
    float amp = std::min(t, 1.0f) * 800.0f;
    double p = s_sinePhase;
    for (int y = 0; y < h; ++y) {
        int shift = static_cast<int>(std::sin(p) * amp);
        ShiftRow(dst, src, y, w, shift);
        p += kSineRowStep;
    }
    s_sinePhase = s_sinePhase + kSineFrameStep;
    if (s_sinePhase > kTwoPi)
        s_sinePhase = 0.0f;
}

void ResetSineWavePhase()
{
    s_sinePhase = 0.0f;
}

float GetSineWavePhase()
{
    return s_sinePhase;
}

void ResetRasterWave(CSurface* dst)
{
    if (!dst)
        return;
    dst->SetRasterPhase(0);
    dst->SetRasterAmplitude(0);
}

int RasterWave(CSurface* dst, const CSurface* src, int mode)
{
    if (!dst)
        return 0;
    int phase = dst->GetRasterPhase();
    int amplitude = dst->GetRasterAmplitude();
    if (mode == RASTER_RESET) {
        phase = 0;
        amplitude = 0;
    } else if (mode == RASTER_STOP) {
        amplitude -= 4;
    }
    // Together with the lines around it, a normal call raises the amplitude by 2 up to 64, while a
    // stop call lowers it by 2 net: 64 becomes 60, then 62.
    amplitude = std::min(std::max(amplitude, -2), 64);
    if (amplitude != 64)
        amplitude += 2;
    phase = (phase >= 63 || phase < 0) ? 0 : phase + 1;
    dst->SetRasterPhase(phase);
    dst->SetRasterAmplitude(amplitude);

    int w, h;
    if (Usable(dst) && Usable(src) && CommonArea(dst, src, nullptr, w, h)) {
        int p = phase;
        bool second = false;
        for (int y = 0; y < h; ++y) {
            if (p < 32) {
                // At full amplitude entry 16 gives 32 × 64 / 64 / 2 = 16 pixels to the left, and
                // entry 48 below gives 16 to the right.
                int s = ((g_rasterSine[p] - 32) * amplitude / 64) / 2;
                ShiftRow(dst, src, y, w, -s);
            } else {
                int s = ((32 - g_rasterSine[p]) * amplitude / 64) / 2;
                ShiftRow(dst, src, y, w, s);
            }
            // Two rows per table entry; the last entry takes one row before the wave restarts.
            if (p == 63) {
                p = 0;
                second = false;
            } else {
                second = !second;
                if (!second)
                    ++p;
            }
        }
    }
    return (mode == RASTER_STOP && amplitude == 0) ? 1 : 0;
}

int RasterRipple(CSurface* dst, const CSurface* src, int mode)
{
    if (!dst)
        return 0;
    if (mode == RASTER_RESET) {
        dst->SetRasterPhase(0);
        dst->SetRasterAmplitude(0);
    } else if (mode == RASTER_STOP) {
        dst->SetRasterAmplitude(0);
    }
    int g = s_ripplePhase;
    // Twice g indexes the table, so g must not pass 32, which reads entry 64, the last.
    if (g > 32 || g < 0)
        g = 0;
    int start = g;
    if (Usable(dst) && Usable(src)) {
        int w = dst->GetWidth();
        int h = dst->GetHeight();
        int srcHeight = src->GetHeight();
        // 600 rows give 60 bands of 10; fewer than 60 rows give 0 and nothing is drawn.
        int u = h / 60;
        int dstRow = 0;
        int srcRow = 0;
        int band = 0;
        while (band < 60 && u > 0) {
            int offset = (g_rasterSine[2 * g] - 32) / 16;
            // A run of bands of one height ends with the half of the table it started in.
            int limit = g < 16 ? 17 : 33;
            int count = 0;
            for (;;) {
                ++count;
                ++band;
                ++g;
                if (g == limit) {
                    if (limit == 33)
                        g = 0;
                    break;
                }
                if (band >= 60 || (g_rasterSine[2 * g] - 32) / 16 != offset)
                    break;
            }
            // With u = 10 and offset 2, ten source rows are squeezed into 8; offset −2 spreads
            // them over 12.
            int bandHeight = u - offset;
            int dh = std::min(count * bandHeight, h - dstRow);
            int sh = std::min(count * u, srcHeight - srcRow);
            if (dh <= 0 || sh <= 0)
                break;
            dst->Stretch(0, dstRow, w, dh, src, 0, srcRow, src->GetWidth(), sh, 0);
            dstRow += dh;
            srcRow += count * u;
        }
    }
    // Counted from start, since g itself moved along the bands.
    s_ripplePhase = start + 1;
    return mode == RASTER_STOP ? 1 : 0;
}

void ResetRipplePhase()
{
    s_ripplePhase = 0;
}

int GetRipplePhase()
{
    return s_ripplePhase;
}
