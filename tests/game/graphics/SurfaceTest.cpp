/*
 * Exercises CSurface from creation to release: how each mode allocates, which sizes are refused,
 * how the header and pitch are derived, and how fills, copies, 24-bit conversions and table blends
 * clip. The copy tests write numbered pixels into a source, call one routine and check which
 * source pixel reached which destination pixel. Guard pixels after a Picture's last row reveal
 * writes past its end. Expected 32-bit pixels are DWORDs with red in bits 16 to 23, whereas
 * colours passed to Fill are COLORREFs with red in the low byte.
 */
#include <cstdint>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "game/graphics/Surface.h"
#include "tests/game/graphics/SurfaceFixtures.h"

namespace {

using surface_test::Picture;

TEST(Surface, HeapCreateGivesZeroedAlignedPixels)
{
    CSurface s;
    // 24 bits are asked for, yet the checks below expect a 32-bit surface: pitch 63 * 4 = 252 and
    // 252 * 17 = 4284 bytes.
    ASSERT_EQ(SURFACE_OK, s.Create(nullptr, 63, 17, 24, SURFACE_HEAP, nullptr, 0));
    ASSERT_NE(nullptr, s.GetPixels());
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(s.GetPixels()) % 8);
    EXPECT_EQ(63, s.GetWidth());
    EXPECT_EQ(17, s.GetHeight());
    EXPECT_EQ(-17, s.GetHeader()->biHeight);
    EXPECT_EQ(63 * 4, s.GetPitch());
    EXPECT_EQ(32, s.GetHeader()->biBitCount);
    EXPECT_EQ(63u * 4 * 17, s.GetHeader()->biSizeImage);
    EXPECT_EQ(nullptr, s.GetDC());
    for (int i = 0; i < 63 * 17 * 4; ++i)
        ASSERT_EQ(0, s.GetPixels()[i]);
    s.Release();
    EXPECT_EQ(nullptr, s.GetPixels());
    EXPECT_EQ(0, s.GetWidth());
}

TEST(Surface, DibCreateHasDcAndPixels)
{
    CSurface s;
    int mmx = 1;
    ASSERT_EQ(SURFACE_OK, s.Create(nullptr, 16, 8, 32, SURFACE_DIB, &mmx, 0));
    EXPECT_NE(nullptr, s.GetDC());
    ASSERT_NE(nullptr, s.GetPixels());
    EXPECT_EQ(&mmx, s.GetMMXFlag());
    s.Fill(0, 0, 16, 8, RGB(1, 2, 3));
    // RGB(1, 2, 3) is the COLORREF 0x00030201, so Fill has to swap red and blue to store
    // 0x00010203. Index 127 is the last pixel, (15, 7).
    EXPECT_EQ(0x00010203u, reinterpret_cast<DWORD*>(s.GetPixels())[16 * 8 - 1]);
    // The memory DC really holds the DIB section.
    EXPECT_EQ(RGB(1, 2, 3), GetPixel(s.GetDC(), 15, 7));
    s.Release();
    EXPECT_EQ(nullptr, s.GetDC());
    EXPECT_EQ(nullptr, s.GetPixels());
}

struct BadSize {
    int width, height;
};

class SurfaceBadSize : public testing::TestWithParam<BadSize> {};

// A refused size must leave the surface empty in both modes, so that the later Fill and Release
// calls find nothing to work on.
TEST_P(SurfaceBadSize, CreateFailsWithoutHalfMadeSurface)
{
    for (int mode : {SURFACE_HEAP, SURFACE_DIB}) {
        CSurface s;
        EXPECT_EQ(SURFACE_NO_MEMORY, s.Create(nullptr, GetParam().width, GetParam().height, 32, mode, nullptr, 0));
        EXPECT_EQ(nullptr, s.GetPixels());
        EXPECT_EQ(nullptr, s.GetDC());
        EXPECT_EQ(0, s.GetWidth());
        EXPECT_FALSE(s.HasPixels());
        // Drawing on it is refused, not a crash.
        s.Fill(0, 0, 10, 10, 0);
        s.Release();
    }
}

// 65536 × 16384 × 4 wraps to 0 in 32 bits; 100000² × 4 to a small size; the cap refuses 8192².
INSTANTIATE_TEST_SUITE_P(Sizes, SurfaceBadSize,
                         testing::Values(BadSize{65536, 16384}, BadSize{100000, 100000}, BadSize{8192, 8192},
                                         BadSize{0x7FFFFFFF, 2}, BadSize{-4, 4}, BadSize{0, 10}, BadSize{10, 0}));

TEST(Surface, FailedCreateReleasesWhatItHad)
{
    CSurface s;
    ASSERT_EQ(SURFACE_OK, s.Create(nullptr, 8, 8, 32, SURFACE_HEAP, nullptr, 0));
    // Create on a live surface drops the old 8 × 8 pixels even though the new size fails. The
    // surface stays usable, as the 4 × 4 Create after it shows.
    EXPECT_EQ(SURFACE_NO_MEMORY, s.Create(nullptr, 100000, 100000, 32, SURFACE_HEAP, nullptr, 0));
    EXPECT_EQ(nullptr, s.GetPixels());
    EXPECT_EQ(SURFACE_OK, s.Create(nullptr, 4, 4, 32, SURFACE_HEAP, nullptr, 0));
    EXPECT_NE(nullptr, s.GetPixels());
    s.Release();
}

TEST(Surface, OtherModeMakesNoPixelsThenAView)
{
    CSurface s;
    int mmx = 0;
    // Mode 7 is neither heap nor DIB: Create reports success and keeps the flag pointer, but the
    // pixels come only from AttachBits.
    EXPECT_EQ(SURFACE_OK, s.Create(nullptr, 4, 4, 32, 7, &mmx, 0));
    EXPECT_EQ(nullptr, s.GetPixels());
    EXPECT_EQ(&mmx, s.GetMMXFlag());
    std::vector<DWORD> px(16, 0);
    s.AttachBits(4, 4, 32, px.data());
    s.Fill(1, 1, 1, 1, RGB(255, 0, 0));
    EXPECT_EQ(0x00FF0000u, px[5]);
}

TEST(Surface, SetFormatRoundsPitchAndStoresNegativeHeight)
{
    CSurface s;
    s.SetFormat(3, 5, 24);
    // 3 pixels of 3 bytes make 9, rounded up to a multiple of 4. biSizeImage is 3 * 5 * 3 = 45,
    // without the row padding.
    EXPECT_EQ(12, s.GetPitch());
    EXPECT_EQ(3, s.GetBytesPerPixel());
    EXPECT_EQ(-5, s.GetHeader()->biHeight);
    EXPECT_EQ(45u, s.GetHeader()->biSizeImage);
    s.SetFormat(3, -5, 8);
    EXPECT_EQ(4, s.GetPitch());
    EXPECT_EQ(5, s.GetHeight());
}

TEST(Surface, UsePackedPathNeedsFlagOneAndEvenWidth)
{
    CSurface s;
    EXPECT_FALSE(s.UsePackedPath(2));
    int flag = 1;
    s.SetMMXFlag(&flag);
    EXPECT_TRUE(s.UsePackedPath(2));
    EXPECT_FALSE(s.UsePackedPath(3));
    // The flag is read through the pointer at each call, so a change here takes effect without
    // another SetMMXFlag.
    flag = 2;
    EXPECT_FALSE(s.UsePackedPath(2));
}

TEST(Surface, DibBitsOffset)
{
    std::vector<BYTE> block(40 + 4 * 256, 0);
    BITMAPINFOHEADER* h = reinterpret_cast<BITMAPINFOHEADER*>(block.data());
    h->biSize = 40;
    h->biBitCount = 8;
    // biClrUsed 0 at 8 bits means a full palette of 256 entries, 1024 bytes. With 2 entries the
    // offset is 40 + 8 = 48, and a 24-bit bitmap with biClrUsed 0 has no palette.
    EXPECT_EQ(block.data() + 40 + 1024, DibBitsOffset(h));
    h->biClrUsed = 2;
    EXPECT_EQ(block.data() + 48, DibBitsOffset(h));
    h->biClrUsed = 0;
    h->biBitCount = 24;
    EXPECT_EQ(block.data() + 40, DibBitsOffset(h));
}

TEST(Surface, FillOddAndEvenWidthsGiveTheSamePixels)
{
    Picture odd(5, 2, 0xFFFFFFFF), even(6, 2, 0xFFFFFFFF);
    odd.s.Fill(0, 0, 5, 2, 0x00332211);
    even.s.Fill(0, 0, 6, 2, 0x00332211);
    for (int x = 0; x < 5; ++x)
        EXPECT_EQ(0x00112233u, odd.At(x, 1));
    for (int x = 0; x < 6; ++x)
        EXPECT_EQ(0x00112233u, even.At(x, 1));
}

TEST(Surface, CopyClipsAtTheRightEdge)
{
    Picture src(10, 1);
    for (int x = 0; x < 10; ++x)
        src.At(x, 0) = 0x01000000u * x + x;
    Picture dst(8, 1, 0xAAAAAAAA);
    dst.s.Copy(5, 0, 10, 1, &src.s, 0, 0);
    EXPECT_EQ(0xAAAAAAAAu, dst.At(4, 0));
    EXPECT_EQ(src.At(0, 0), dst.At(5, 0));
    EXPECT_EQ(src.At(2, 0), dst.At(7, 0));
    EXPECT_TRUE(dst.GuardIntact());

    Picture untouched(8, 1, 0xAAAAAAAA);
    // A zero width, a negative width, and starts at or past the right edge must all draw nothing.
    untouched.s.Copy(0, 0, 0, 1, &src.s, 0, 0);
    untouched.s.Copy(0, 0, -3, 1, &src.s, 0, 0);
    untouched.s.Copy(8, 0, 3, 1, &src.s, 0, 0);
    untouched.s.Copy(9, 0, 3, 1, &src.s, 0, 0);
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(0xAAAAAAAAu, untouched.At(x, 0));
}

TEST(Surface, CopyWithNegativePositionAndOversizedSource)
{
    Picture src(20, 20);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            src.At(x, y) = static_cast<DWORD>(y * 100 + x);
    Picture dst(4, 3);
    // The off-picture part is skipped in the source too: destination (0, 0) shows source (2, 1),
    // numbered 1 * 100 + 2 = 102, and (3, 2) shows (5, 3).
    dst.s.Copy(-2, -1, 20, 20, &src.s, 0, 0);
    EXPECT_EQ(102u, dst.At(0, 0));
    EXPECT_EQ(305u, dst.At(3, 2));
    EXPECT_TRUE(dst.GuardIntact());
    // A source rectangle hanging over the source's edge is cut there.
    Picture dst2(8, 8, 7);
    // From (16, 18) the 20 × 20 source has 4 columns and 2 rows left; the rest of dst2 keeps its
    // fill of 7.
    dst2.s.Copy(0, 0, 8, 8, &src.s, 16, 18);
    EXPECT_EQ(1816u, dst2.At(0, 0));
    EXPECT_EQ(1919u, dst2.At(3, 1));
    EXPECT_EQ(7u, dst2.At(4, 0));
    EXPECT_EQ(7u, dst2.At(0, 2));
}

TEST(Surface, CopyWithinOneSurfaceDownwards)
{
    Picture p(1, 4);
    for (int y = 0; y < 4; ++y)
        p.At(0, y) = y + 1;
    // Source and destination overlap by two rows. Copying row by row from the top would spread the
    // 1 downwards, so each row has to be read before it is overwritten.
    p.s.Copy(0, 1, 1, 3, &p.s, 0, 0);
    EXPECT_EQ(1u, p.At(0, 1));
    EXPECT_EQ(2u, p.At(0, 2));
    EXPECT_EQ(3u, p.At(0, 3));
}

TEST(Surface, ClearRectIsClipped)
{
    Picture p(4, 4, 0xFFFFFFFF);
    p.s.ClearRect(-2, -2, 4, 4);
    EXPECT_EQ(0u, p.At(0, 0));
    EXPECT_EQ(0u, p.At(1, 1));
    EXPECT_EQ(0xFFFFFFFFu, p.At(2, 0));
    EXPECT_EQ(0xFFFFFFFFu, p.At(0, 2));
    p.s.ClearRect(3, 3, 100, 100);
    EXPECT_EQ(0u, p.At(3, 3));
    EXPECT_TRUE(p.GuardIntact());
}

TEST(Surface, ReleasedOrEmptySurfacesAreRefused)
{
    Picture src(4, 4, 0xFFFFFFFF);
    CSurface empty;
    empty.Copy(0, 0, 4, 4, &src.s, 0, 0);
    empty.BlendAlpha(0, 0, 4, 4, &src.s, 0, 0);
    empty.FilterMono(0, 0, 4, 4);
    src.s.Copy(0, 0, 4, 4, &empty, 0, 0);
    src.s.BlendConst(0, 0, 4, 4, nullptr, 0, 0, 10);
    EXPECT_EQ(0xFFFFFFFFu, src.At(0, 0));
}

// A 24-bit view of rows given top-down as lists of B, G, R.
struct Picture24 {
    // The row length is rounded up to 4 bytes, so 3 pixels take 12 instead of 9, and it has to
    // match the pitch AttachBits works out.
    Picture24(int width, int height) : w(width), pitch((width * 3 + 3) & ~3), bytes(pitch * height, 0)
    {
        s.AttachBits(width, height, 24, bytes.data());
    }
    void Set(int x, int y, BYTE b, BYTE g, BYTE r)
    {
        bytes[y * pitch + x * 3] = b;
        bytes[y * pitch + x * 3 + 1] = g;
        bytes[y * pitch + x * 3 + 2] = r;
    }
    // pitch is declared before bytes because bytes is sized from it, and members are initialised
    // in declaration order.
    int w, pitch;
    std::vector<BYTE> bytes;
    CSurface s;
};

TEST(Surface, Copy24To32TopDownKeepsTheFourthByte)
{
    Picture24 src(3, 2);
    src.Set(0, 0, 1, 2, 3);
    src.Set(2, 1, 4, 5, 6);
    Picture dst(4, 4, 0xAA000000);
    dst.s.Copy24To32(1, 1, 3, 2, &src.s, 0, 0);
    EXPECT_EQ(0xAA030201u, dst.At(1, 1));
    EXPECT_EQ(0xAA060504u, dst.At(3, 2));
    EXPECT_EQ(0xAA000000u, dst.At(0, 0));
}

TEST(Surface, Copy24To32BottomUpTakesTheLastRowsFirst)
{
    Picture24 src(2, 5);
    for (int y = 0; y < 5; ++y)
        src.Set(0, y, static_cast<BYTE>(y), 0, 0);
    Picture dst(2, 6, 0xFF000000);
    // A height of -3 means three rows, read upwards from the source's last row.
    dst.s.Copy24To32(0, 1, 2, -3, &src.s, 0, 0);
    // Source row 4 goes to destination row 1, then rows 3 and 2.
    EXPECT_EQ(0xFF000004u, dst.At(0, 1));
    EXPECT_EQ(0xFF000003u, dst.At(0, 2));
    EXPECT_EQ(0xFF000002u, dst.At(0, 3));
    EXPECT_EQ(0xFF000000u, dst.At(0, 4));
    // More rows than either picture has are cut instead of read or written past the ends.
    Picture small(2, 2, 0);
    // -100 is cut to the 2 rows small has, still starting from source row 4.
    small.s.Copy24To32(0, 0, 2, -100, &src.s, 0, 0);
    EXPECT_EQ(4u, small.At(0, 0));
    EXPECT_EQ(3u, small.At(0, 1));
    EXPECT_TRUE(small.GuardIntact());
}

TEST(Surface, Copy32To24BottomUp)
{
    Picture src(1, 3);
    for (int y = 0; y < 3; ++y)
        src.At(0, y) = 0xFF000000u | (y + 1) * 0x010101u;
    Picture24 dst(1, 3);
    dst.s.Copy32To24(0, 0, 1, -3, &src.s, 0, 0);
    EXPECT_EQ(3, dst.bytes[0]);
    EXPECT_EQ(2, dst.bytes[dst.pitch]);
    EXPECT_EQ(1, dst.bytes[2 * dst.pitch + 2]);
}

// A BMP made by ImageMagick (convert -size 3x2 xc:red, green at (1,0), #102030 at (0,1), blue at
// (2,1), -type truecolor BMP3:): a bottom-up 24-bit file with padded rows.
const BYTE kMagickBmp[] = {
    0x42, 0x4d, 0x4e, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x36, 0x00, 0x00, 0x00, 0x28, 0x00,
    0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x18, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x18, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x30, 0x20, 0x10, 0x00, 0x00, 0xff, 0xff, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0xff, 0x00, 0xff, 0x00, 0x00, 0x00, 0xff, 0x00, 0x00, 0x00,
};

TEST(Surface, Copy24To32OfAnImageMagickBmp)
{
    ASSERT_GE(sizeof(kMagickBmp), 54u);
    BITMAPFILEHEADER file;
    BITMAPINFOHEADER info;
    std::memcpy(&file, kMagickBmp, sizeof(file));
    // memcpy avoids reading the structures through a byte array that may not be aligned for them.
    std::memcpy(&info, kMagickBmp + sizeof(file), sizeof(info));
    ASSERT_EQ(0x4D42, file.bfType);
    ASSERT_EQ(24, info.biBitCount);
    ASSERT_GT(info.biHeight, 0); // bottom-up
    int pitch = (info.biWidth * 3 + 3) & ~3;
    ASSERT_LE(file.bfOffBits + static_cast<size_t>(pitch) * info.biHeight, sizeof(kMagickBmp));

    CSurface src;
    src.AttachBits(info.biWidth, info.biHeight, 24, const_cast<BYTE*>(kMagickBmp + file.bfOffBits));
    ASSERT_EQ(pitch, src.GetPitch());
    Picture dst(3, 2, 0xFF000000);
    // The negated height turns the file's bottom-up rows into top-down ones.
    dst.s.Copy24To32(0, 0, info.biWidth, -info.biHeight, &src, 0, 0);
    EXPECT_EQ(0xFFFF0000u, dst.At(0, 0));
    EXPECT_EQ(0xFF00FF00u, dst.At(1, 0));
    EXPECT_EQ(0xFFFF0000u, dst.At(2, 0));
    EXPECT_EQ(0xFF102030u, dst.At(0, 1));
    EXPECT_EQ(0xFFFF0000u, dst.At(1, 1));
    EXPECT_EQ(0xFF0000FFu, dst.At(2, 1));
}

TEST(Surface, BlendLutThroughTheTableAndClipped)
{
    std::vector<BYTE> table(65536);
    for (int a = 0; a < 256; ++a)
        for (int b = 0; b < 256; ++b)
            table[a * 256 + b] = static_cast<BYTE>((a + b) / 2);
    Picture a(4, 2, 0x10203040), b(4, 2, 0x10203040), dst(3, 3, 0xEEEEEEEE);
    b.At(1, 0) = 0x30405060;
    // x = -1 skips source column 0, so destination (0, 1) takes column 1 of row 0, where 0x10 and
    // 0x30 average to 0x20. The 4 rows asked for are cut to 2.
    dst.s.BlendLut(-1, 1, 4, 4, &a.s, 0, 0, &b.s, 0, 0, table.data());
    // Equal bytes come through unchanged whatever the table holds.
    EXPECT_EQ(0x10203040u, dst.At(1, 2));
    EXPECT_EQ(0x20304050u, dst.At(0, 1));
    EXPECT_EQ(0xEEEEEEEEu, dst.At(0, 0));
    EXPECT_TRUE(dst.GuardIntact());
}

TEST(Surface, LutBlendBytesAdvancesBySkips)
{
    std::vector<BYTE> table(65536, 99);
    BYTE a[] = {1, 2, 0, 3, 4, 0};
    BYTE b[] = {1, 5, 0, 3, 4, 0};
    BYTE d[6] = {0};
    // Rows are 2 bytes plus 1 skipped, so the second starts at index 3. Only d[1] shows the
    // table's 99, as 2 and 5 differ; equal bytes are copied and the skipped d[2] stays 0.
    LutBlendBytes(a, b, d, 2, 2, 1, 1, 1, table.data());
    EXPECT_EQ(1, d[0]);
    EXPECT_EQ(99, d[1]);
    EXPECT_EQ(0, d[2]);
    EXPECT_EQ(3, d[3]);
    EXPECT_EQ(4, d[4]);
}

TEST(Surface, OnMessageHandlesNothing)
{
    CSurface s;
    EXPECT_EQ(0, s.OnMessage(nullptr, WM_PAINT, 0, 0));
}

} // namespace
