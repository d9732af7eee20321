/*
 * Checks the reading of picture files from the bytes up: run streams and the animation table
 * first, then header and name checks, then the loaders that fetch a file by name, and last
 * CPxlImage for each kind of picture. Most inputs are built in memory by fixture helpers, and the
 * tables of cases name the failing one through SCOPED_TRACE. Loader tests start from surfaces
 * filled with a known byte, so a pixel that was wrongly touched or left out shows. The archive
 * test swaps the global g_pGrpArchive and has to put the old value back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/graphics/PictureFile.h"
#include "game/graphics/PxlImage.h"
#include "game/graphics/Surface.h"
#include "game/graphics/Vpk.h"
#include "support/TestFiles.h"
#include "tests/game/graphics/PxlFixtures.h"

using namespace pxl;

namespace {

// Copies the bytes, zeros included, so that a whole picture is compared in one EXPECT_EQ.
std::string Pixels(const std::vector<BYTE>& v)
{
    return std::string(v.begin(), v.end());
}

// A stream is a list of byte pairs that yield colour bytes, three to a pixel. 0x00, n gives n
// zeros; 0xFF, n is followed by n literal bytes; any other first byte gives the one byte after it.
// The alpha is not stored as such: it is the first byte of the pair that completes the pixel. So
// 0x80 5, 0x80 6, 0x40 7 gives 5, 6, 7 with alpha 0x40, and two zeros completed by a literal 9
// give alpha 255.
struct ByteRunCase {
    const char* what;
    std::string stream;
    int width, height;
    bool ok;
    std::vector<BYTE> pixels; // B, G, R, A of each pixel when ok
};

TEST(PxlStreams, ByteRunTable)
{
    const ByteRunCase cases[] = {
        {"literal then zero run", Bytes({0xFF, 3, 10, 20, 30, 0x00, 3}), 2, 1, true,
         {10, 20, 30, 255, 0, 0, 0, 0}},
        {"the completing pair gives the alpha", Bytes({0x80, 5, 0x80, 6, 0x40, 7}), 1, 1, true, {5, 6, 7, 0x40}},
        {"a run spans pixels and rows", Bytes({0xFF, 6, 1, 2, 3, 4, 5, 6}), 1, 2, true, {1, 2, 3, 255, 4, 5, 6, 255}},
        {"zero byte completed by a literal", Bytes({0x00, 2, 0xFF, 1, 9}), 1, 1, true, {0, 0, 9, 255}},
        {"empty runs are no bytes", Bytes({0x00, 0, 0xFF, 0, 0xFF, 3, 7, 8, 9}), 1, 1, true, {7, 8, 9, 255}},
        {"stream ends early", Bytes({0xFF, 3, 1, 2, 3}), 2, 1, false, {}},
        {"literal bytes cut off", Bytes({0xFF, 3, 1, 2}), 1, 1, false, {}},
        {"pair cut in half", Bytes({0x00}), 1, 1, false, {}},
        // A last run longer than what remains is cut to it.
        {"zero run past the end", Bytes({0x00, 4}), 1, 1, true, {0, 0, 0, 0}},
        {"literal run past the end", Bytes({0xFF, 6, 1, 2, 3, 4, 5, 6}), 1, 1, true, {1, 2, 3, 255}},
        {"literal run past the end, its bytes cut off too", Bytes({0xFF, 6, 1, 2, 3}), 1, 1, true,
         {1, 2, 3, 255}},
        {"literal run past the end without the bytes it needs", Bytes({0xFF, 6, 1, 2}), 1, 1, false, {}},
        {"zero run past the end of a later pixel", Bytes({0xFF, 4, 1, 2, 3, 4, 0x00, 200}), 2, 1, true,
         {1, 2, 3, 255, 4, 0, 0, 0}},
        {"empty stream", std::string(), 1, 1, false, {}},
    };
    for (const ByteRunCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The filler 0xEE makes a pixel that the decoder skipped differ from the expected bytes.
        std::vector<BYTE> out(static_cast<size_t>(c.width) * c.height * 4, 0xEE);
        // Without a destination the stream is only checked, and the verdict has to be the same as
        // that of the real decode below.
        EXPECT_EQ(c.ok, DecodeByteRuns(B(c.stream), c.stream.size(), 0, nullptr, c.width, c.height, 0));
        bool ok = DecodeByteRuns(B(c.stream), c.stream.size(), 0, out.data(), c.width, c.height, c.width * 4u);
        EXPECT_EQ(c.ok, ok);
        // For a refused stream only the result counts; what the output then holds is left open.
        if (c.ok) {
            EXPECT_EQ(Pixels(c.pixels), Pixels(out));
        }
    }
}

TEST(PxlStreams, ByteRunsHonourPitchAndOffset)
{
    // Three foreign bytes stand before the stream, so decoding has to begin at offset 3.
    std::string data = "xyz" + Bytes({0xFF, 6, 1, 2, 3, 4, 5, 6});
    // Two rows at a pitch of 12, though one pixel takes only 4 bytes: the second row begins at
    // byte 12, not at byte 4.
    std::vector<BYTE> out(2 * 12, 0);
    ASSERT_TRUE(DecodeByteRuns(B(data), data.size(), 3, out.data(), 1, 2, 12));
    EXPECT_EQ(Pixels({1, 2, 3, 255}), Pixels(std::vector<BYTE>(out.begin(), out.begin() + 4)));
    EXPECT_EQ(Pixels({4, 5, 6, 255}), Pixels(std::vector<BYTE>(out.begin() + 12, out.begin() + 16)));
    // The data is 11 bytes long, so this offset of 16 lies past its end and has to be refused
    // before anything is read.
    EXPECT_FALSE(DecodeByteRuns(B(data), data.size(), data.size() + 5, nullptr, 1, 1, 0));
}

// The same pairs as in the byte runs, but here a run counts pixels and each pixel has one palette
// index. 0x00, n gives n pixels of index 0 and alpha 0; 0xFF, n is followed by n indices of alpha
// 255; any other first byte is the alpha of the single index after it. The first case makes 2 + 1
// + 1 = 4 pixels that way.
struct PixelRunCase {
    const char* what;
    std::string stream;
    size_t count;
    bool ok;
    std::vector<BYTE> index, alpha;
};

TEST(PxlStreams, PixelRunTable)
{
    const PixelRunCase cases[] = {
        {"transparent, opaque, partial", Bytes({0x00, 2, 0xFF, 1, 7, 0x80, 9}), 4, true, {0, 0, 7, 9},
         {0, 0, 255, 0x80}},
        {"literal of two", Bytes({0xFF, 2, 3, 4}), 2, true, {3, 4}, {255, 255}},
        {"ends early", Bytes({0x00, 2}), 3, false, {}, {}},
        {"literal indices cut off", Bytes({0xFF, 2, 3}), 2, false, {}, {}},
        {"zero run past the end", Bytes({0x00, 5}), 4, true, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {"literal run past the end", Bytes({0xFF, 3, 1, 2, 3}), 2, true, {1, 2}, {255, 255}},
        {"literal run past the end without its indices", Bytes({0xFF, 3, 1}), 2, false, {}, {}},
        {"odd byte at the end", Bytes({0x00}), 1, false, {}, {}},
    };
    for (const PixelRunCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<BYTE> index(c.count, 0xEE), alpha(c.count, 0xEE);
        // Indices and alphas go to two separate arrays of count bytes each, not interleaved.
        bool ok = DecodePixelRuns(B(c.stream), c.stream.size(), 0, index.data(), alpha.data(), c.count);
        EXPECT_EQ(c.ok, ok);
        if (c.ok) {
            EXPECT_EQ(Pixels(c.index), Pixels(index));
            EXPECT_EQ(Pixels(c.alpha), Pixels(alpha));
        }
    }
}

TEST(PxlStreams, AnimationTableRecords)
{
    // A record takes 4 bytes, with the type in the second and a 16-bit count in the last two, and
    // then 2 bytes for each frame it lists. These three take 8 + 6 + 4 = 18 bytes, and as their
    // lengths differ, a record is found only by walking over those before it.
    std::string table = Sequence(0, {0, 1}) + Sequence(2, {2}) + Sequence(1, {});
    AnimRecord r;
    ASSERT_TRUE(FindAnimRecord(B(table), table.size(), 1, &r));
    EXPECT_EQ(2, r.type);
    EXPECT_EQ(1, r.count);
    EXPECT_EQ(2, ReadU16(r.frames));
    ASSERT_TRUE(FindAnimRecord(B(table), table.size(), 2, &r));
    // A record that lists no frames is still a record: it is found, with a count of 0.
    EXPECT_EQ(0, r.count);
    EXPECT_FALSE(FindAnimRecord(B(table), table.size(), 3, &r));
    // One byte less cuts into the 4 bytes of the third record, so it counts as absent.
    EXPECT_FALSE(FindAnimRecord(B(table), table.size() - 1, 2, &r));
    EXPECT_FALSE(FindAnimRecord(B(table), table.size(), -1, &r));
    EXPECT_TRUE(CheckAnimTable(B(table), table.size(), 3, 3));
    EXPECT_FALSE(CheckAnimTable(B(table), table.size(), 3, 2)); // frame 2 of 2 frames
    // A table with fewer records than sequences: the later sequences have none.
    EXPECT_TRUE(CheckAnimTable(B(table), table.size(), 4, 3));
    // The cut third record is treated like a missing one, so the table still passes.
    EXPECT_TRUE(CheckAnimTable(B(table), table.size() - 1, 3, 3));
    EXPECT_FALSE(CheckAnimTable(B(table), table.size() - 1, 3, 2)); // a present record still counts
    // The record claims 65535 frames, 131070 bytes, but the table ends right after the count.
    std::string huge = Bytes({0, 0}) + U16(0xFFFF);
    EXPECT_FALSE(FindAnimRecord(B(huge), huge.size(), 0, &r));
}

TEST(PxlHeader, RefusesBadSizes)
{
    // Header takes width, height, bits and an offset, and makes the 54 bytes of the BMP file and
    // info headers. A negative height means rows stored top-down, which a still picture may have
    // and an animation may not. INT32_MIN has no positive counterpart, so it cannot be turned into
    // a row count. An animation needs 12 more bytes after the header: with 11 it is cut, with 12
    // zeros it has no frames.
    struct Case {
        const char* what;
        std::string file;
        bool ok;
    } cases[] = {
        {"plain", Header(4, 2, 24, 54), true},
        {"top-down", Header(4, -2, 24, 54), true},
        {"short header", Header(4, 2, 24, 54).substr(0, 53), false},
        {"zero width", Header(0, 2, 24, 54), false},
        {"negative width", Header(-4, 2, 24, 54), false},
        {"zero height", Header(4, 0, 24, 54), false},
        {"huge width", Header(0x40000, 2, 24, 54), false},
        {"huge area", Header(20000, 20000, 32, 54), false},
        {"most negative height", Header(4, INT32_MIN, 24, 54), false},
        {"animation header cut", Header(4, 2, 3, 0) + std::string(11, '\0'), false},
        {"animation without frames", Header(4, 2, 3, 0) + std::string(12, '\0'), false},
        {"top-down animation", Animated(3, 4, -2, 1, {ByteRuns(Solid(8, {1, 2, 3, 255}))}, ""), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PictureHeader h;
        EXPECT_EQ(c.ok, ReadPictureHeader(B(c.file), c.file.size(), &h));
    }
    // Frame offsets and the table must lie in the file.
    std::string anim = Animated(3, 1, 1, 1, {ByteRuns({{1, 2, 3, 255}})}, Sequence(0, {0}));
    PictureHeader h;
    ASSERT_TRUE(ReadPictureHeader(B(anim), anim.size(), &h));
    EXPECT_EQ(1, h.frameCount);
    EXPECT_EQ(1, h.sequenceCount);
    // One record with one frame: 4 + 2 bytes.
    EXPECT_EQ(6u, h.tableSize);
    // Byte 62 lies 8 bytes into the 12 that follow the header. The value is so near the top of 32
    // bits that adding 16 wraps to 0, so a range check done by a plain 32-bit sum could let it
    // through.
    Put32(&anim, 62, 0xFFFFFFF0u);
    EXPECT_FALSE(ReadPictureHeader(B(anim), anim.size(), &h));
}

TEST(PxlNames, SafeNames)
{
    // Subfolders are allowed, but a name may not start at a root or a drive, nor have ".." as a
    // whole part between separators of either kind; dots inside a part, as in "a..b", do no harm.
    // In the last case the first backslash belongs to the character and the second one separates,
    // which leaves ".." as a part of its own.
    struct Case {
        const char* name;
        bool ok;
    } cases[] = {
        {"bg01.pxl", true},      {"sub\\bg01", true},  {"a..b", true},        {"..", false},
        {"..\\x.bmp", false},    {"a\\..\\b", false},  {"a/../b", false},     {"\\x.bmp", false},
        {"/x.bmp", false},       {"C:x.bmp", false},   {"c:\\x.bmp", false},  {"", false},
        // 0x95 0x5C is one Shift-JIS character whose trail byte is a backslash.
        {"\x95\\..x", true},     {"\x95\\\\..", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.ok, IsSafePictureName(c.name));
    }
    EXPECT_FALSE(IsSafePictureName(nullptr));
}

// A surface of w × h filled with one value, for the loaders that write into an existing one.
struct CFilled : CSurface {
    CFilled(int w, int h, BYTE value)
    {
        Create(nullptr, w, h, 32, SURFACE_HEAP, nullptr, 0);
        // The fill here and the copy in Bytes() treat the pixels as one block of w * h * 4 bytes,
        // which holds only while the rows follow each other without gaps.
        std::memset(GetPixels(), value, static_cast<size_t>(w) * h * 4);
    }
    ~CFilled() override { Release(); }
    std::string Bytes() const
    {
        return std::string(reinterpret_cast<const char*>(GetPixels()), static_cast<size_t>(GetWidth()) * GetHeight() * 4);
    }
};

TEST(PxlFiles, ReadGraphicFilePrefersTheLooseFile)
{
    CPictureFolder folder;
    ASSERT_TRUE(folder.Put("a.pxl", "loose"));
    std::string archivePath = folder.File("GRP.VPK");
    ASSERT_TRUE(WriteFileBytes(archivePath, Archive({{"a.pxl", "packed"}, {"b.pxl", "only packed"}})));
    VpkHandle* archive = VpkOpen(archivePath.c_str());
    ASSERT_NE(nullptr, archive);
    // ReadGraphicFile takes the archive from this global, so the old handle is kept and put back
    // before the test's own archive is closed; otherwise later tests would be left with a closed
    // one.
    VpkHandle* saved = g_pGrpArchive;
    g_pGrpArchive = archive;
    struct Case {
        const char* name;
        const char* expected; // null: none
    } cases[] = {
        {"a.pxl", "loose"}, {"b.pxl", "only packed"}, {"c.pxl", nullptr}, {"..\\GRP.VPK", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting from 123 shows that a failed read sets the size to 0 itself.
        DWORD size = 123;
        BYTE* data = ReadGraphicFile(c.name, &size);
        if (!c.expected) {
            EXPECT_EQ(nullptr, data);
            EXPECT_EQ(0u, size);
            continue;
        }
        ASSERT_NE(nullptr, data);
        EXPECT_EQ(c.expected, std::string(reinterpret_cast<char*>(data), size));
        // The caller owns the returned buffer and frees it with delete[].
        delete[] data;
    }
    g_pGrpArchive = saved;
    VpkClose(archive);
}

TEST(PxlFiles, LoadPxlFileDecodesIntoTheSurfaceSize)
{
    CPictureFolder folder;
    ASSERT_TRUE(folder.Put("rgba.pxl", Rgba32(2, 1, ByteRuns({{1, 2, 3, 255}, {4, 5, 6, 0x40}}))));
    ASSERT_TRUE(folder.Put("ia.pxl", IndexedAlpha(2, 1, Bytes({0x00, 1, 0x80, 7}))));
    // One pixel of data for a picture two pixels wide.
    ASSERT_TRUE(folder.Put("short.pxl", Rgba32(2, 1, ByteRuns({{1, 2, 3, 255}}))));
    ASSERT_TRUE(folder.Put("rgb.bmp", Rgb24(2, 1, Bytes({1, 2, 3, 4, 5, 6}))));

    CFilled rgba(2, 1, 0xEE);
    EXPECT_EQ(1, LoadPxlFile("rgba.pxl", &rgba));
    EXPECT_EQ(std::string(Bytes({1, 2, 3, 255, 4, 5, 6, 0x40})), rgba.Bytes());

    // Transparent pixels take the colour of palette entry 0 (0, 255, 0) with alpha 0.
    CFilled ia(2, 1, 0xEE);
    EXPECT_EQ(1, LoadPxlFile("ia.pxl", &ia));
    // The stream holds one transparent pixel, then index 7 with alpha 0x80. The expected colours
    // fit a palette whose entry i is B = i, G = 255 - i, R = i / 2, so entry 7 is 7, 248, 3.
    EXPECT_EQ(std::string(Bytes({0, 255, 0, 0, 7, 248, 3, 0x80})), ia.Bytes());

    // The stream is too short for the surface: nothing changes.
    CFilled shortOne(2, 1, 0xEE);
    EXPECT_EQ(0, LoadPxlFile("short.pxl", &shortOne));
    // The stream would have been enough for the first pixel, yet that one too keeps its filler:
    // the loader may not write before it knows that the stream reaches the end.
    EXPECT_EQ(std::string(8, '\xEE'), shortOne.Bytes());

    // Other kinds are read but leave the surface alone.
    CFilled other(2, 1, 0xEE);
    EXPECT_EQ(1, LoadPxlFile("rgb.bmp", &other));
    EXPECT_EQ(std::string(8, '\xEE'), other.Bytes());
    EXPECT_EQ(0, LoadPxlFile("missing.pxl", &other));
}

std::string ImageMagickBmp()
{
    std::string bytes;
    ReadFileBytes(HostPath(VELMORA_SOURCE_DIR "/tests/game/graphics/data/rgb24_5x3.bmp"), &bytes);
    return bytes;
}

// The ImageMagick file turned top-down: rows reversed, height negated.
std::string TopDown(const std::string& bmp, int width, int height)
{
    // BMP rows are padded to a multiple of 4 bytes: 5 pixels take 15 bytes, and (15 + 3) & ~3
    // gives 16.
    size_t pitch = (static_cast<size_t>(width) * 3 + 3) & ~size_t(3);
    std::string out = bmp.substr(0, 54);
    // The height is the 32-bit field at byte 22 of a BMP; a negative one says that the first row
    // in the file is the top one.
    Put32(&out, 22, static_cast<uint32_t>(-height));
    for (int y = height - 1; y >= 0; --y)
        out += bmp.substr(54 + y * pitch, pitch);
    return out;
}

// The picture the ImageMagick file was made from: (x, y) is R 10x + 1, G 20y + 2, B 100 + x + 10y.
void ExpectImageMagickPixel(const BYTE* p, int x, int y)
{
    // Memory order is B, G, R. Pixel (4, 2) is 124, 42, 41; as the values change with both x and
    // y, a flipped picture or swapped channels cannot pass.
    EXPECT_EQ(100 + x + 10 * y, p[0]) << x << "," << y;
    EXPECT_EQ(20 * y + 2, p[1]) << x << "," << y;
    EXPECT_EQ(10 * x + 1, p[2]) << x << "," << y;
}

TEST(PxlFiles, LoadBmp24FileReadsImageMagickFilesUpright)
{
    std::string bmp = ImageMagickBmp();
    // 54 header bytes and three rows of 16.
    ASSERT_EQ(102u, bmp.size());
    CPictureFolder folder;
    ASSERT_TRUE(folder.Put("up.bmp", bmp));
    ASSERT_TRUE(folder.Put("down.bmp", TopDown(bmp, 5, 3)));
    // The byte dropped is only the padding of the last row, but the file is refused all the same.
    ASSERT_TRUE(folder.Put("cut.bmp", bmp.substr(0, bmp.size() - 1)));
    ASSERT_TRUE(folder.Put("kind32.pxl", Rgba32(1, 1, ByteRuns({{1, 2, 3, 255}}))));
    for (const char* name : {"up.bmp", "down.bmp"}) {
        SCOPED_TRACE(name);
        CFilled dst(5, 3, 0x77);
        ASSERT_EQ(1, LoadBmp24File(name, &dst));
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x) {
                ExpectImageMagickPixel(dst.PixelAt(x, y), x, y);
                // The file has no alpha, and the loader leaves the surface's fourth byte as it
                // was.
                EXPECT_EQ(0x77, dst.PixelAt(x, y)[3]);
            }
    }
    CFilled dst(5, 3, 0x77);
    EXPECT_EQ(0, LoadBmp24File("cut.bmp", &dst));
    EXPECT_EQ(0, LoadBmp24File("kind32.pxl", &dst));
    // Neither refused file has changed any of the 5 * 3 * 4 = 60 bytes.
    EXPECT_EQ(std::string(60, '\x77'), dst.Bytes());
}

// CPxlImage by kind.
CPxlImage* Loaded(CPxlImage* image, const std::string& file, int expected = 1)
{
    // Load gets a new[] buffer that this helper does not delete afterwards, not even when the load
    // is refused. An empty file still gets one byte of memory, while the size passed on stays 0.
    BYTE* copy = new BYTE[file.size() ? file.size() : 1];
    std::memcpy(copy, file.data(), file.size());
    EXPECT_EQ(expected, image->Load(copy, static_cast<DWORD>(file.size())));
    return image;
}

std::string SurfaceRow(const CSurface& s, int y)
{
    // The row is found through PixelAt, so this works whatever the distance between rows is.
    return std::string(reinterpret_cast<const char*>(s.PixelAt(0, y)), static_cast<size_t>(s.GetWidth()) * 4);
}

TEST(PxlImage, StillKinds)
{
    // One image object takes all the pictures in turn, so each load also has to replace the one
    // before it.
    CPxlImage image;
    Loaded(&image, IndexedAlpha(2, 1, Bytes({0x00, 1, 0xFF, 1, 9})));
    // A palette picture with alpha is reported as -8.
    EXPECT_EQ(-8, image.m_nKind);
    EXPECT_EQ(std::string(Bytes({0, 255, 0, 0, 9, 246, 4, 255})), SurfaceRow(image.m_Surface, 0));

    // Kind 24: the last file row is the top row.
    Loaded(&image, Rgb24(1, 2, Bytes({1, 2, 3, 4, 5, 6})));
    EXPECT_EQ(24, image.m_nKind);
    EXPECT_EQ(1, image.m_nFrameCount);
    // A 24-bit file stores no alpha, so the image sets 255.
    EXPECT_EQ(std::string(Bytes({1, 2, 3, 255})), SurfaceRow(image.m_Surface, 0));
    EXPECT_EQ(std::string(Bytes({4, 5, 6, 255})), SurfaceRow(image.m_Surface, 1));

    Loaded(&image, ImageMagickBmp());
    ASSERT_EQ(5, image.m_Surface.GetWidth());
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            ExpectImageMagickPixel(image.m_Surface.PixelAt(x, y), x, y);

    Loaded(&image, Rgba32(1, 1, Bytes({0x80, 5, 0x80, 6, 0x40, 7})));
    EXPECT_EQ(32, image.m_nKind);
    EXPECT_EQ(std::string(Bytes({5, 6, 7, 0x40})), SurfaceRow(image.m_Surface, 0));
    // A still picture answers like an animation with one sequence that shows frame 0 once.
    EXPECT_EQ(1, image.GetSequenceLength(0));
    EXPECT_EQ(0, image.GetSequenceFrame(0, 0));
}

TEST(PxlImage, AnimatedFramesAreStacked)
{
    CPxlImage image;
    std::string raw = Bytes({1, 2, 3, 4, 5, 6}); // frame 0 of kind 1: raw B, G, R
    // Sequence 0 plays the frames in reverse, so step numbers and frame numbers cannot be mixed up
    // unnoticed.
    std::string table = Sequence(0, {1, 0}) + Sequence(2, {1});
    Loaded(&image, Animated(1, 2, 1, 2, {raw, ByteRuns({{7, 8, 9, 0x30}, {0, 0, 0, 0}})}, table));
    EXPECT_EQ(1, image.m_nKind);
    // All frames share one surface, one below the other: its height is frame height times frame
    // count, here 1 * 2, and row y of frame f is row f * height + y.
    EXPECT_EQ(2, image.m_Surface.GetHeight());
    EXPECT_EQ(std::string(Bytes({1, 2, 3, 255, 4, 5, 6, 255})), SurfaceRow(image.m_Surface, 0));
    EXPECT_EQ(std::string(Bytes({7, 8, 9, 0x30, 0, 0, 0, 0})), SurfaceRow(image.m_Surface, 1));
    EXPECT_EQ(2, image.GetSequenceLength(0));
    EXPECT_EQ(1, image.GetSequenceFrame(0, 0));
    EXPECT_EQ(0, image.GetSequenceFrame(0, 1));
    // Sequence 0 has steps 0 and 1 only; a step past its end gives frame 0.
    EXPECT_EQ(0, image.GetSequenceFrame(0, 2));
    EXPECT_EQ(0, image.GetSequenceLength(5));

    // In kind 3 the first frame is a run stream like the others, unlike the raw first frame of
    // kind 1.
    Loaded(&image, Animated(3, 1, 1, 0, {ByteRuns({{1, 1, 1, 255}}), ByteRuns({{2, 2, 2, 255}}),
                                         ByteRuns({{3, 3, 3, 255}})}, ""));
    EXPECT_EQ(3, image.m_nKind);
    EXPECT_EQ(3, image.m_nFrameCount);
    EXPECT_EQ(std::string(Bytes({3, 3, 3, 255})), SurfaceRow(image.m_Surface, 2));
    // With no sequences at all, sequence 0 still has a length of 1, whereas a number past the end
    // of an existing list gives 0, as above.
    EXPECT_EQ(1, image.GetSequenceLength(0));
}

// A 4 × 4 base of one colour with four groups: group g ≥ 1 is one part of 1 × 1 at (g − 1, g − 1).
std::string FourGroups(const std::string& table)
{
    // A part is x, y, width, height, a group mark and its stream. A group is a run of neighbouring
    // parts with the same mark, so 0, 0, 5, 9, 5 makes four groups: the last 5 starts a new one
    // and does not join the earlier 5.
    std::vector<Part> parts = {{0, 0, 4, 4, 0, ByteRuns(Solid(16, {10, 20, 30, 255}))},
                               {0, 0, 4, 4, 0, ByteRuns(Solid(16, {11, 21, 31, 255}))},
                               {0, 0, 1, 1, 5, ByteRuns({{1, 1, 1, 255}})},
                               {1, 1, 1, 1, 9, ByteRuns({{2, 2, 2, 255}})},
                               {2, 2, 1, 1, 5, ByteRuns({{3, 3, 3, 255}})}};
    return Parts(4, 4, 4, parts, table);
}

TEST(PxlImage, PartsWithFourGroups)
{
    CPxlImage image;
    // Each sequence belongs to the group of the same number, and its type decides whether the
    // group is cut out of the base. Groups 1 and 2, of types 0 and 2, are cut; group 3, of type 1,
    // stays in the base but still has a restore block.
    Loaded(&image, FourGroups(Sequence(0, {0, 1}) + Sequence(0, {2}) + Sequence(2, {3}) + Sequence(1, {4})));
    EXPECT_EQ(2, image.m_nKind);
    // Parts differ in size, so they are not stacked on the surface; each has a block of its own.
    EXPECT_FALSE(image.m_Surface.HasPixels());
    ASSERT_NE(nullptr, image.m_ppFrameBlocks);
    ASSERT_NE(nullptr, image.m_pFrameRects);
    // Five parts, three restore blocks, the end.
    EXPECT_EQ(GRAPHIC_LIST_END(BYTE*), image.m_ppFrameBlocks[8]);
    // The rectangles go by group, not by part: entry 3 is group 3 at x = 2, while part 3 lies at x
    // = 1.
    EXPECT_EQ(2, image.m_pFrameRects[3].x);
    EXPECT_EQ(1, image.m_pFrameRects[3].w);
    for (int frame : {0, 1}) {
        SCOPED_TRACE(frame);
        // Group 0 has two base pictures, and both have to be cut, or a group's old pixels would
        // show again when the base changes frame.
        const BYTE* base = image.m_ppFrameBlocks[frame];
        EXPECT_EQ(0, PixelOf(base, 4, 0, 0)[3]) << "cut at group 1";
        EXPECT_EQ(0, PixelOf(base, 4, 1, 1)[3]) << "cut at group 2";
        EXPECT_EQ(255, PixelOf(base, 4, 2, 2)[3]) << "group 3 stays";
        EXPECT_EQ(255, PixelOf(base, 4, 3, 3)[3]);
    }
    // Restore blocks hold the base's pixels before the cut.
    for (int g = 1; g < 4; ++g)
        EXPECT_EQ(std::string(Bytes({10, 20, 30, 255})),
                  std::string(reinterpret_cast<const char*>(image.m_ppFrameBlocks[5 + g - 1]), 4));
    // A step gives the part's number in the whole file, not its place within the group.
    EXPECT_EQ(3, image.GetSequenceFrame(2, 0));
}

TEST(PxlImage, MalformedFilesKeepThePicture)
{
    CPxlImage image;
    Loaded(&image, Rgba32(1, 1, ByteRuns({{5, 6, 7, 255}})));
    std::string good = FourGroups(Sequence(0, {0}) + Sequence(0, {2}) + Sequence(0, {3}) + Sequence(0, {4}));
    // Every length short of the whole file has to be refused, so each cut, wherever it falls, is
    // caught.
    for (size_t length = 0; length < good.size(); ++length)
        Loaded(&image, good.substr(0, length), 0);
    // The picture loaded first outlives all the refused loads, so Load may give up the old picture
    // only once the new file has proved good.
    EXPECT_EQ(32, image.m_nKind);
    EXPECT_EQ(std::string(Bytes({5, 6, 7, 255})), SurfaceRow(image.m_Surface, 0));
    EXPECT_EQ(0, image.Load(nullptr, 0));
}

} // namespace
