#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "game/graphics/Surface.h"
#include "game/graphics/Transitions.h"

namespace {

struct Picture {
    Picture(int width, int height, DWORD fill = 0)
        : w(width), h(height), px(static_cast<size_t>(width) * height, fill)
    {
        s.AttachBits(w, h, 32, px.data());
    }
    DWORD at(int x, int y) const { return px[static_cast<size_t>(y) * w + x]; }
    int w, h;
    std::vector<DWORD> px;
    CSurface s;
};

// Every pixel non-zero and different: B G = x + 1, R A = y.
void Number(Picture& p)
{
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x)
            p.px[static_cast<size_t>(y) * p.w + x] = static_cast<DWORD>((x + 1) | (y << 16));
}

// Row y of dst is row y of src moved right by shift (left when negative), zeros moved in.
bool RowShifted(const Picture& dst, const Picture& src, int y, int shift)
{
    for (int x = 0; x < dst.w; ++x) {
        int from = x - shift;
        DWORD want = (from >= 0 && from < src.w) ? src.at(from, y) : 0;
        if (dst.at(x, y) != want)
            return false;
    }
    return true;
}

TEST(RasterTest, SineTableEndpoints)
{
    EXPECT_EQ(g_rasterSine[0], 32);
    EXPECT_EQ(g_rasterSine[16], 64);
    EXPECT_EQ(g_rasterSine[32], 32);
    EXPECT_EQ(g_rasterSine[48], 0);
    EXPECT_EQ(g_rasterSine[64], 32);
    EXPECT_EQ(g_rasterSine[1], 35);
    EXPECT_EQ(g_rasterSine[63], 29);
}

TEST(RasterTest, WaveAmplitudeScheduleFromResetToStop)
{
    Picture scene(16, 4), src(16, 4);
    // Frame 1 resets, then the amplitude grows by 2 a frame and reaches 64 on frame 32.
    EXPECT_EQ(RasterWave(&scene.s, &src.s, RASTER_RESET), 0);
    EXPECT_EQ(scene.s.GetRasterAmplitude(), 2);
    EXPECT_EQ(scene.s.GetRasterPhase(), 1);
    for (int frame = 2; frame <= 40; ++frame) {
        EXPECT_EQ(RasterWave(&scene.s, &src.s, RASTER_RUN), 0);
        EXPECT_EQ(scene.s.GetRasterAmplitude(), std::min(2 * frame, 64)) << frame;
        EXPECT_EQ(scene.s.GetRasterPhase(), frame % 64) << frame;
    }
    // After a stop it falls by 2 a frame; the frame that reaches 0 reports the end.
    for (int frame = 1; frame <= 32; ++frame) {
        int done = RasterWave(&scene.s, &src.s, RASTER_STOP);
        EXPECT_EQ(scene.s.GetRasterAmplitude(), 64 - 2 * frame) << frame;
        EXPECT_EQ(done, frame == 32 ? 1 : 0) << frame;
    }
    // The phase runs 0..63.
    scene.s.SetRasterPhase(63);
    RasterWave(&scene.s, &src.s, RASTER_RUN);
    EXPECT_EQ(scene.s.GetRasterPhase(), 0);
    ResetRasterWave(&scene.s);
    EXPECT_EQ(scene.s.GetRasterPhase(), 0);
    EXPECT_EQ(scene.s.GetRasterAmplitude(), 0);
}

TEST(RasterTest, WaveShiftsRowsInPairsAndTheLastEntryOnce)
{
    Picture scene(40, 8), src(40, 8);
    Number(src);
    scene.s.SetRasterPhase(61);
    scene.s.SetRasterAmplitude(64);
    RasterWave(&scene.s, &src.s, RASTER_RUN); // phase 62, amplitude 64
    // Entries 62 (T 26: right 3) on two rows, 63 (T 29: right 1) on one, then 0 (no shift) on
    // two rows and 1 (T 35: left 1).
    const int shifts[8] = {3, 3, 1, 0, 0, -1, -1, -3};
    for (int y = 0; y < 8; ++y)
        EXPECT_TRUE(RowShifted(scene, src, y, shifts[y])) << "row " << y;
}

TEST(RasterTest, WaveAtHalfAmplitude)
{
    Picture scene(40, 2), src(40, 2);
    Number(src);
    scene.s.SetRasterPhase(15);
    scene.s.SetRasterAmplitude(30);
    RasterWave(&scene.s, &src.s, RASTER_RUN); // phase 16 (T 64), amplitude 32
    // ((64 − 32) × 32 / 64) / 2 = 8 to the left.
    EXPECT_TRUE(RowShifted(scene, src, 0, -8));
    EXPECT_TRUE(RowShifted(scene, src, 1, -8));
}

TEST(RasterTest, RippleCopiesTheFirstBandsAndCountsItsPhase)
{
    Picture scene(8, 600, 0x00ADBEEF), src(8, 600); // the stretch keeps the fourth byte (0 here, as in src)
    Number(src);
    ResetRipplePhase();
    EXPECT_EQ(RasterRipple(&scene.s, &src.s, RASTER_RUN), 0);
    EXPECT_EQ(GetRipplePhase(), 1);
    // From phase 0 the first three bands keep their height of 10 rows: an exact copy.
    for (int y = 0; y < 30; ++y)
        EXPECT_TRUE(RowShifted(scene, src, y, 0)) << y;
    // The next run is squeezed (bands of 9 rows); its first row is source row 30.
    EXPECT_TRUE(RowShifted(scene, src, 30, 0));
    EXPECT_FALSE(RowShifted(scene, src, 40, 0));

    // The phase wraps after 32; a stop ends the ripple at once.
    Picture again(8, 600);
    for (int i = 0; i < 32; ++i)
        RasterRipple(&again.s, &src.s, RASTER_RUN);
    EXPECT_EQ(GetRipplePhase(), 33);
    RasterRipple(&again.s, &src.s, RASTER_RUN);
    EXPECT_EQ(GetRipplePhase(), 1);
    again.s.SetRasterAmplitude(5);
    EXPECT_EQ(RasterRipple(&again.s, &src.s, RASTER_STOP), 1);
    EXPECT_EQ(again.s.GetRasterAmplitude(), 0);
    ResetRipplePhase();
}

TEST(RasterTest, RippleOnAPictureTooLowForBandsDrawsNothing)
{
    Picture scene(8, 50, 0x01020304), src(8, 50);
    EXPECT_EQ(RasterRipple(&scene.s, &src.s, RASTER_RUN), 0);
    for (DWORD p : scene.px)
        EXPECT_EQ(p, 0x01020304u);
    ResetRipplePhase();
}

TEST(RasterTest, SineWaveShiftsRowsAndKeepsItsPhase)
{
    ResetSineWavePhase();
    Picture dst(64, 3), src(64, 3);
    Number(src);
    SineWave(&dst.s, &src.s, 0.0f);
    EXPECT_EQ(dst.px, src.px);
    EXPECT_EQ(GetSineWavePhase(), 0.0f);

    SineWave(&dst.s, &src.s, 1.0f);
    // Row 0 at angle 0: no shift; row 1: trunc(sin(0.05) × 800) = 39; row 2: 79 ≥ width: black.
    EXPECT_TRUE(RowShifted(dst, src, 0, 0));
    EXPECT_TRUE(RowShifted(dst, src, 1, 39));
    EXPECT_TRUE(RowShifted(dst, src, 2, 79));
    EXPECT_FLOAT_EQ(GetSineWavePhase(), 0.1f);

    // After 63 frames the phase has passed 2π and starts again.
    ResetSineWavePhase();
    for (int i = 0; i < 62; ++i)
        SineWave(&dst.s, &src.s, 0.5f);
    EXPECT_GT(GetSineWavePhase(), 6.0f);
    SineWave(&dst.s, &src.s, 0.5f);
    EXPECT_EQ(GetSineWavePhase(), 0.0f);
}

TEST(RasterTest, SineWaveMovesLeftForNegativeSines)
{
    ResetSineWavePhase();
    Picture dst(64, 1), src(64, 1);
    Number(src);
    for (int i = 0; i < 40; ++i) // phase 4.0: sin < 0
        SineWave(&dst.s, &src.s, 0.0001f);
    float phase = GetSineWavePhase();
    SineWave(&dst.s, &src.s, 0.01f); // amplitude 8
    int shift = static_cast<int>(std::sin(static_cast<double>(phase)) * (0.01f * 800.0f));
    ASSERT_LT(shift, 0);
    EXPECT_TRUE(RowShifted(dst, src, 0, shift));
    ResetSineWavePhase();
}

} // namespace
