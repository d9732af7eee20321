#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "game/graphics/Graphic.h"
#include "support/TestFiles.h"
#include "tests/game/graphics/PxlFixtures.h"

namespace {

// What tools/make-pxl made of data/made/picture.png and frames.png (the make_pxl_tool test
// checks that it still makes these bytes) decodes with the game's loader to the PNG's pixels.
struct CMade : Graphic {
    CMade(const char* name, int mode)
    {
        std::memset(static_cast<Graphic*>(this), 0, sizeof(Graphic));
        std::string file;
        m_bRead = ReadFileBytes(HostPath(std::string(VELMORA_SOURCE_DIR "/tests/game/graphics/data/made/") + name),
                                &file);
        m_bOk = m_bRead && DecodeGraphic(this, reinterpret_cast<const BYTE*>(file.data()), file.size(), mode);
    }
    ~CMade() { pxl::FreeGraphic(this); }
    // B, G, R, A of pixel i.
    std::array<int, 4> At(int i) const
    {
        const BYTE* p = pixels + 4 * i;
        return {p[0], p[1], p[2], p[3]};
    }
    bool m_bRead = false, m_bOk = false;
};

// picture.png, R, G, B, A, top row first.
const int kPicture[12][4] = {
    {255, 0, 0, 255},   {0, 255, 0, 255},     {0, 0, 0, 0},    {0, 0, 255, 128},
    {10, 20, 30, 255},  {200, 100, 50, 1},    {50, 60, 70, 0}, {255, 255, 255, 254},
    {1, 2, 3, 255},     {4, 5, 6, 255},       {7, 8, 9, 255},  {128, 64, 32, 255},
};

TEST(MadePicture, AlphaPictureKeepsEveryPixelAndItsAlpha)
{
    CMade g("picture.pxl", 0);
    ASSERT_TRUE(g.m_bOk);
    EXPECT_EQ(PIC_RGBA, g.kind);
    ASSERT_EQ(4, g.width);
    ASSERT_EQ(3, g.height);
    for (int i = 0; i < 12; ++i) {
        const int* p = kPicture[i];
        // A transparent pixel keeps no colour.
        std::array<int, 4> want = p[3] == 0 ? std::array<int, 4>{0, 0, 0, 0}
                                            : std::array<int, 4>{p[2], p[1], p[0], p[3]};
        EXPECT_EQ(want, g.At(i)) << "pixel " << i;
    }
}

TEST(MadePicture, BmpIsThePictureOverBlack)
{
    CMade g("picture.bmp", 0);
    ASSERT_TRUE(g.m_bOk);
    EXPECT_EQ(PIC_RGB, g.kind);
    ASSERT_EQ(4, g.width);
    ASSERT_EQ(3, g.height);
    for (int i = 0; i < 12; ++i) {
        const int* p = kPicture[i];
        std::array<int, 4> want = {p[2] * p[3] / 255, p[1] * p[3] / 255, p[0] * p[3] / 255, 255};
        EXPECT_EQ(want, g.At(i)) << "pixel " << i;
    }
}

TEST(MadePicture, MaskIsTheGreyOfThePictureStretchedToTheScreen)
{
    CMade g("picture.msk", GRAPHIC_MODE_MASK);
    ASSERT_TRUE(g.m_bOk);
    ASSERT_EQ(800, g.width);
    ASSERT_EQ(600, g.height);
    // Each pixel of the 4 × 3 mask is stretched over 200 × 200 of the screen, the nearest
    // source pixel taken: screen pixels 50 past a multiple of 200 lie well inside it.
    for (int i = 0; i < 12; ++i) {
        const int* p = kPicture[i];
        int grey = (p[0] * 299 + p[1] * 587 + p[2] * 114 + 500) / 1000;
        int x = (i % 4) * 200 + 50, y = (i / 4) * 200 + 50;
        EXPECT_EQ(grey, g.pixels[y * 800 + x]) << "pixel " << i;
    }
}

TEST(MadePicture, AnimationPlaysItsFramesInOrder)
{
    CMade g("frames.pxl", 0);
    ASSERT_TRUE(g.m_bOk);
    EXPECT_EQ(PIC_ANIM_FRAMES, g.kind);
    ASSERT_EQ(2, g.width);
    ASSERT_EQ(2, g.height);
    ASSERT_EQ(2, g.frameCount);
    ASSERT_EQ(1, g.sequenceCount);
    EXPECT_EQ(0, GetGraphicSequenceFrame(&g, 0, 0));
    EXPECT_EQ(1, GetGraphicSequenceFrame(&g, 0, 1));
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ((std::array<int, 4>{0, 0, 255, 255}), g.At(i)) << "frame 0, pixel " << i;
        EXPECT_EQ((std::array<int, 4>{255, 0, 0, 100}), g.At(4 + i)) << "frame 1, pixel " << i;
    }
}

} // namespace
