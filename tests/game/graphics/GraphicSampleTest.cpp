/*
 * Decodes the pictures under sample/grp with the game's loader and checks their kind, size, alpha
 * and animation. CLoaded ties a decoded Graphic to a scope: its constructor reads and decodes, its
 * destructor frees, and each test asserts m_bOk before it reads other fields. The last test also
 * draws the background on a 32-bit virtual screen and reads the screen's bits back.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/graphics/DrawGraphic.h"
#include "game/graphics/Graphic.h"
#include "game/graphics/VirtualScreen.h"
#include "support/TestFiles.h"
#include "tests/game/graphics/PxlFixtures.h"

namespace {

// The sample game's own pictures (made by tools/make-sample-pictures) load as what they are.
std::string SamplePicture(const char* name)
{
    std::string bytes;
    ReadFileBytes(HostPath(std::string(VELMORA_SOURCE_DIR "/sample/grp/") + name), &bytes);
    return bytes;
}

struct CLoaded : Graphic {
    explicit CLoaded(const char* name)
    {
        // Only the Graphic base is cleared, before decoding, so the destructor never frees stray
        // pointer values.
        std::memset(static_cast<Graphic*>(this), 0, sizeof(Graphic));
        std::string file = SamplePicture(name);
        m_bOk = DecodeGraphic(this, reinterpret_cast<const BYTE*>(file.data()), file.size(), 0);
    }
    ~CLoaded() { pxl::FreeGraphic(this); }
    bool m_bOk;
};

TEST(GraphicSample, Background)
{
    CLoaded g("bg01.bmp");
    ASSERT_TRUE(g.m_bOk);
    EXPECT_EQ(PIC_INDEXED, g.kind);
    EXPECT_EQ(800, g.width);
    EXPECT_EQ(600, g.height);
}

TEST(GraphicSample, CharacterHasAlpha)
{
    CLoaded g("ch01.pxl");
    ASSERT_TRUE(g.m_bOk);
    EXPECT_EQ(PIC_RGBA, g.kind);
    int transparent = 0, partial = 0, opaque = 0;
    for (int i = 0; i < g.width * g.height; ++i) {
        // Alpha is the last of a pixel's four bytes.
        BYTE a = g.pixels[4 * i + 3];
        (a == 0 ? transparent : a == 255 ? opaque : partial)++;
    }
    EXPECT_GT(transparent, 0);
    EXPECT_GT(partial, 0);
    EXPECT_GT(opaque, 0);
    EXPECT_EQ(0, g.pixels[3]) << "the corner is transparent";
}

TEST(GraphicSample, AnimatedPicture)
{
    CLoaded g("anm01.pxl");
    ASSERT_TRUE(g.m_bOk);
    EXPECT_EQ(PIC_ANIM_FRAMES, g.kind);
    EXPECT_EQ(8, g.frameCount);
    EXPECT_EQ(1, g.sequenceCount);
    EXPECT_EQ(8, GetGraphicSequenceLength(&g, 0));
    EXPECT_EQ(5, GetGraphicSequenceFrame(&g, 0, 5));
}

} // namespace

namespace {

// The sample background drawn at the origin shows every one of its rows, the top ones included.
TEST(GraphicSample, BackgroundFillsTheWholeScreen)
{
    VsSetWindowDC(NULL);
    VsSetDepth(32);
    VirtualScreen* vs = VsCreate(800, 600);
    ASSERT_NE(nullptr, vs);
    // Black as the backing makes a row that was not drawn fail the check for non-zero colour
    // below.
    VsFill(vs, RGB(0, 0, 0));
    CLoaded g("bg01.bmp");
    ASSERT_TRUE(g.m_bOk);
    // The decoded rows are the file's rows, top-down.
    std::string file = SamplePicture("bg01.bmp");
    // A BMP with 256 palette entries has its pixels at 14 + 40 + 1024 = 1078, bottom row first.
    // Rows of 800 bytes need no padding, so (0, 0) is byte 1078 + 599 * 800 = 480278.
    for (int y : {0, 1, 2, 3, 599})
        for (int x : {0, 700})
            EXPECT_EQ(static_cast<BYTE>(file[1078 + (599 - y) * 800 + x]), g.pixels[y * 800 + x])
                << "index at " << x << "," << y;
    DrawGraphic(&g, 0, 0, vs, 0, 0, 0);
    const DWORD* bits = reinterpret_cast<const DWORD*>(VsGetBits(vs));
    for (int y : {0, 1, 2, 3, 299, 599})
        for (int x : {0, 400, 700, 799})
            EXPECT_NE(0u, bits[y * 800 + x] & 0xFFFFFF) << x << "," << y;
    VsRelease(vs);
}

} // namespace
