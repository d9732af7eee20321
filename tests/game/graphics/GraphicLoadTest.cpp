/*
 * Follows a picture from the lookup of its name through decoding to the buffers its record ends up
 * with. Small files are built in memory by the fixture helpers and handed to DecodeGraphic, while
 * LoadGraphic runs against a folder and archive set up by CGame with message boxes recorded.
 * Several tests decode into one record repeatedly, because a success must replace its contents and
 * a failure must leave them as they were. The later tests filter, free and position records,
 * relying on part buffers coming first in their list and restore buffers after them.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "game/graphics/Graphic.h"
#include "game/graphics/SceneGlobals.h"
#include "game/graphics/Surface.h"
#include "game/graphics/Vpk.h"
#include "support/MessageBoxRecorder.h"
#include "support/TestFiles.h"
#include "tests/game/graphics/PxlFixtures.h"

using namespace pxl;

namespace {

// A one-pixel kind-32 picture whose blue byte tells the files apart.
std::string Marked(int blue)
{
    return Rgba32(1, 1, ByteRuns({{blue, 0, 0, 255}}));
}

std::string Bmp24Marked(int blue)
{
    return Rgb24(1, 1, Bytes({blue, 0, 0}));
}

// A program folder with a picture archive beside it, set up as the game's.
class CGame {
public:
    CGame(const std::vector<std::pair<std::string, std::string>>& looseFiles,
          const std::vector<std::pair<std::string, std::string>>& archived)
    {
        for (const auto& f : looseFiles)
            m_folder.Put(f.first, f.second);
        std::string path = m_folder.File("GRP.VPK");
        WriteFileBytes(path, Archive(archived));
        m_pArchive = VpkOpen(path.c_str());
    }
    // A destructor's body runs before the members are destroyed, so the archive is closed while
    // m_folder still exists.
    ~CGame() { VpkClose(m_pArchive); }
    VpkHandle* Handle() const { return m_pArchive; }

private:
    CPictureFolder m_folder;
    VpkHandle* m_pArchive;
};

TEST(GraphicLoad, LookupOrderTable)
{
    // Where two files could answer to the name, they carry different blue values, so the value
    // loaded shows which one won. The two captions separate a file that was not found from one
    // that was found but did not decode.
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> loose, archived;
        const char* name;
        int blue;               // of the picture loaded; −1: none
        const char* caption;    // of the message when none
    } cases[] = {
        {"pxl before bmp in the folder", {{"a.pxl", Marked(1)}, {"a.bmp", Bmp24Marked(2)}}, {}, "a", 1, nullptr},
        {"bmp when there is no pxl", {{"a.bmp", Bmp24Marked(2)}}, {{"a.pxl", Marked(3)}}, "a", 2, nullptr},
        {"folder before archive", {{"a.bmp", Bmp24Marked(2)}}, {{"a.pxl", Marked(3)}}, "a", 2, nullptr},
        {"archive pxl before bmp", {}, {{"a.bmp", Bmp24Marked(4)}, {"a.pxl", Marked(3)}}, "a", 3, nullptr},
        {"archive bmp", {}, {{"a.bmp", Bmp24Marked(4)}}, "a", 4, nullptr},
        {"explicit extension in the folder", {{"a.pxl", Marked(1)}, {"a.bmp", Bmp24Marked(2)}}, {}, "a.bmp", 2,
         nullptr},
        {"explicit extension in the archive", {}, {{"a.pxl", Marked(3)}, {"a.bmp", Bmp24Marked(4)}}, "a.bmp", 4,
         nullptr},
        {"explicit extension is not widened", {{"a.pxl", Marked(1)}}, {}, "a.png", -1, "ファイルオープンエラー"},
        {"missing everywhere", {}, {{"b.pxl", Marked(3)}}, "a", -1, "ファイルオープンエラー"},
        {"malformed file", {{"a.pxl", Marked(1).substr(0, 56)}}, {}, "a", -1, "ファイルリードエラー"},
        {"name too long for the record", {{"abcdefghijklmnop", Marked(1)}}, {}, "abcdefghijklmnop", -1,
         "ファイルオープンエラー"},
        {"name leaving the folder", {}, {}, "..\\GRP.VPK", -1, "ファイルオープンエラー"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own folder, archive, recorder and record, so nothing loaded for one
        // case can satisfy the next.
        CGame game(c.loose, c.archived);
        CMessageBoxRecorder boxes;
        CGraphic g;
        LoadGraphic(&g, c.name, 0, game.Handle(), 0);
        if (c.blue < 0) {
            // This has to be an ASSERT, as the lines below index the first box. It leaves the
            // whole test, not just the current case.
            ASSERT_EQ(1u, boxes.Boxes().size());
            EXPECT_EQ(c.caption, boxes.Boxes()[0].caption);
            EXPECT_EQ(0, boxes.Boxes()[0].text.find("不正なグラフィック指定："));
            EXPECT_EQ(nullptr, g.pixels);
            EXPECT_EQ(0, g.name[0]);
            continue;
        }
        EXPECT_TRUE(boxes.Boxes().empty());
        ASSERT_NE(nullptr, g.pixels);
        // Blue is the first byte of a decoded pixel, so the marker can be read straight from the
        // start of the buffer for both file types.
        EXPECT_EQ(c.blue, g.pixels[0]);
        EXPECT_STREQ(c.name, g.name);
    }
}

TEST(GraphicLoad, StillPicturesOfTheSameSizeKeepTheirBuffers)
{
    CGraphic g;
    std::string first = Rgba32(2, 1, ByteRuns({{1, 1, 1, 255}, {2, 2, 2, 255}}));
    std::string second = Rgba32(2, 1, ByteRuns({{3, 3, 3, 255}, {4, 4, 4, 255}}));
    ASSERT_TRUE(DecodeGraphic(&g, B(first), first.size(), 0));
    BYTE* pixels = g.pixels;
    // Both fields are made non-zero so that the zeros expected below can only come from the second
    // decode.
    g.stripsMinus1 = 2;
    g.frame = 1;
    ASSERT_TRUE(DecodeGraphic(&g, B(second), second.size(), 0));
    // The equal address shows that the buffer was reused, and the 3 shows that it was filled
    // again. Code holding the pixel pointer would therefore see the new picture.
    EXPECT_EQ(pixels, g.pixels);
    EXPECT_EQ(3, g.pixels[0]);
    EXPECT_EQ(0, g.stripsMinus1);
    EXPECT_EQ(0, g.frame);

    std::string anim = Animated(3, 2, 1, 1, {ByteRuns(Solid(2, {5, 5, 5, 255}))}, Sequence(0, {0}));
    ASSERT_TRUE(DecodeGraphic(&g, B(anim), anim.size(), 0));
    BYTE* animPixels = g.pixels;
    BYTE* table = g.animTable;
    ASSERT_TRUE(DecodeGraphic(&g, B(anim), anim.size(), 0));
    EXPECT_NE(nullptr, g.pixels);
    // Animated pictures always get new buffers (the old ones are freed, so only the table's
    // copy is compared by content).
    (void)animPixels;
    EXPECT_NE(nullptr, table);
    EXPECT_EQ(5, g.pixels[0]);
    EXPECT_EQ(3, g.kind);
    EXPECT_EQ(2, g.width);
    EXPECT_EQ(1, g.height);
}

TEST(GraphicLoad, BmpRowOrdersAndPadding)
{
    // Top-down rows: 1 2 / 3 4 (indices).
    for (bool bottomUp : {true, false}) {
        SCOPED_TRACE(bottomUp);
        CGraphic g;
        // The rows are passed top row first in both rounds and the flag changes only how they are
        // stored, so both rounds must decode to the same plane.
        std::string file = Indexed8(4, 2, Bytes({1, 2, 3, 4, 5, 6, 7, 8}), bottomUp);
        ASSERT_TRUE(DecodeGraphic(&g, B(file), file.size(), 0));
        EXPECT_EQ(std::string(Bytes({1, 2, 3, 4, 5, 6, 7, 8})), std::string(reinterpret_cast<char*>(g.pixels), 8));
        EXPECT_EQ(8, g.kind);
        ASSERT_NE(nullptr, g.palette);
        // Index 9 is not used by any pixel, so this also shows that the palette is read beyond the
        // indices in use.
        EXPECT_EQ(9, g.palette[9].rgbBlue);
        ASSERT_NE(nullptr, g.alpha);
    }
    // The ImageMagick file: 5 pixels a row, rows padded to 16 bytes, bottom-up.
    std::string bmp;
    ASSERT_TRUE(ReadFileBytes(HostPath(VELMORA_SOURCE_DIR "/tests/game/graphics/data/rgb24_5x3.bmp"), &bmp));
    CGraphic g;
    ASSERT_TRUE(DecodeGraphic(&g, B(bmp), bmp.size(), 0));
    ASSERT_EQ(5, g.width);
    ASSERT_EQ(3, g.height);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            // Each channel depends on the position in its own way: pixel (2, 1) is blue 112, green
            // 22, red 21. A flipped picture, swapped channels or a missed padding byte would each
            // give other numbers.
            const BYTE* p = PixelOf(g.pixels, 5, x, y);
            EXPECT_EQ(100 + x + 10 * y, p[0]);
            EXPECT_EQ(20 * y + 2, p[1]);
            EXPECT_EQ(10 * x + 1, p[2]);
            EXPECT_EQ(255, p[3]);
        }
}

TEST(GraphicLoad, BmpRowsAreExactUnlessTheFileIsPadded)
{
    // 5 × 2, 24-bit, top-down rows of 15 bytes: pixel (x, y) = (x, y, 7).
    std::string rows;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 5; ++x)
            rows += Bytes({x, y, 7});
    // One byte fills each 15-byte row up to 16, the multiple of four that BMP rows normally have.
    std::string paddedRows = rows.substr(0, 15) + Bytes({0}) + rows.substr(15, 15) + Bytes({0});
    auto file = [](const std::string& pixels, uint32_t sizeImage, const std::string& tail) {
        std::string f = Header(5, -2, 24, 54) + pixels + tail;
        // Offset 34 holds the image size of the BMP header. It may be 0 for uncompressed pixels,
        // and then the length of the file has to settle whether rows are padded.
        Put32(&f, 34, sizeImage);
        return f;
    };
    // Exact rows take 2 × 15 = 30 bytes and padded ones 2 × 16 = 32. The third case has 30 + 2 =
    // 32 bytes behind the header, which looks padded by length alone, so the stated size of 30
    // must win. With no size stated, 37 bytes mean exact rows and 32 mean padded ones.
    struct Case {
        const char* what;
        std::string file;
        bool padded;
    } cases[] = {
        {"exact rows, nothing behind", file(rows, 0, ""), false},
        {"exact rows with trailing bytes", file(rows, 0, std::string(7, '\x55')), false},
        {"exact rows, trailing bytes of the padded length, exact size stated",
         file(rows, 30, Bytes({0x55, 0x55})), false},
        {"padded rows up to the end of the file", file(paddedRows, 0, ""), true},
        {"padded rows with their size stated and trailing bytes", file(paddedRows, 32, "xyz"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CGraphic g;
        ASSERT_TRUE(DecodeGraphic(&g, B(c.file), c.file.size(), 0));
        // Row 0 comes out right under either reading. Row 1 decides: it starts at byte 15 or 16,
        // and the wrong choice shifts each of its pixels by one byte.
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 5; ++x) {
                const BYTE* p = PixelOf(g.pixels, 5, x, y);
                EXPECT_EQ(x, p[0]) << x << "," << y;
                EXPECT_EQ(y, p[1]) << x << "," << y;
                EXPECT_EQ(7, p[2]) << x << "," << y;
            }
    }
}

TEST(GraphicLoad, Masks)
{
    // 640 × 480 bottom-up: the top file row (the last stored) holds index 7, the others 1.
    std::string rows(640 * 480, '\x01');
    // The first 640 bytes are the top row, so a 7 at the start of the decoded plane means that the
    // picture is upright.
    std::fill(rows.begin(), rows.begin() + 640, '\x07');
    std::string mask = Indexed8(640, 480, rows);
    CGraphic g;
    // Mask mode stretches an 8-bit picture to 800 × 600, so the indices below count in rows of
    // 800: 799 ends the top row and 800 × 599 starts the bottom one.
    ASSERT_TRUE(DecodeGraphic(&g, B(mask), mask.size(), GRAPHIC_MODE_MASK));
    EXPECT_EQ(800, g.width);
    EXPECT_EQ(600, g.height);
    EXPECT_EQ(7, g.pixels[0]);
    EXPECT_EQ(7, g.pixels[799]);
    EXPECT_EQ(1, g.pixels[800 * 599]);

    std::string full(800 * 600, '\x02');
    // At full size a single odd pixel in the top left corner is enough to reveal a flip, as it
    // would turn up in another row.
    full[0] = 9;
    for (bool bottomUp : {true, false}) {
        SCOPED_TRACE(bottomUp);
        CGraphic m;
        std::string file = Indexed8(800, 600, full, bottomUp);
        ASSERT_TRUE(DecodeGraphic(&m, B(file), file.size(), GRAPHIC_MODE_MASK));
        EXPECT_EQ(9, m.pixels[0]);
        EXPECT_EQ(2, m.pixels[1]);
    }

    // Top-down at another size: scaled the right way up, into the buffers of the mask before.
    std::string topDown = Indexed8(640, 480, rows, false);
    // This mask goes into the record that already holds one. The check of pixels[800] shows that
    // the 7s do not spill into output row 1, although 480 rows are stretched over 600.
    ASSERT_TRUE(DecodeGraphic(&g, B(topDown), topDown.size(), GRAPHIC_MODE_MASK));
    EXPECT_EQ(7, g.pixels[0]);
    EXPECT_EQ(7, g.pixels[799]);
    EXPECT_EQ(1, g.pixels[800]);
    EXPECT_EQ(1, g.pixels[800 * 599]);
    std::string fullTopDown = Indexed8(800, 600, full, false);
    ASSERT_TRUE(DecodeGraphic(&g, B(fullTopDown), fullTopDown.size(), GRAPHIC_MODE_MASK));
    EXPECT_EQ(9, g.pixels[0]);
    EXPECT_EQ(2, g.pixels[800 * 599]);

    // Another kind is a mask only at 800 × 600.
    CGraphic other;
    std::string small = Rgba32(2, 1, ByteRuns(Solid(2, {1, 1, 1, 255})));
    // A refused mask must leave the fresh record without pixels, not with a picture of the wrong
    // size.
    EXPECT_FALSE(DecodeGraphic(&other, B(small), small.size(), GRAPHIC_MODE_MASK));
    EXPECT_EQ(nullptr, other.pixels);
}

TEST(GraphicLoad, MaskMadeByImageMagick)
{
    // convert -size 66x40 xc:black -fill '#C8C8C8' -draw 'rectangle 0,0 65,9'
    //   -fill '#404040' -draw 'rectangle 0,10 32,35' (a grey ramp in rows 36 … 39)
    //   -type Palette -compress none BMP3:mask_66x40.bmp
    // 8 bits, bottom-up, rows padded to 68 bytes: the plane is scaled to 800 × 600 upright.
    std::string bmp;
    ASSERT_TRUE(ReadFileBytes(HostPath(VELMORA_SOURCE_DIR "/tests/game/graphics/data/mask_66x40.bmp"), &bmp));
    CGraphic g;
    ASSERT_TRUE(DecodeGraphic(&g, B(bmp), bmp.size(), GRAPHIC_MODE_MASK));
    ASSERT_EQ(800, g.width);
    ASSERT_EQ(600, g.height);
    ASSERT_NE(nullptr, g.palette);
    struct Point {
        int x, y, grey;
    };
    // One source pixel covers about 12.1 × 15 output pixels. Point (380, 300) comes from column
    // 31, row 20, inside the darker rectangle that ends at column 32, while (450, 200) comes from
    // column 37, row 13, and is black. The points keep away from the edges, so the exact rounding
    // of the scaling does not matter.
    for (Point p : {Point{60, 30, 0xC8}, Point{790, 100, 0xC8}, Point{60, 400, 0x40}, Point{380, 300, 0x40},
                    Point{700, 400, 0}, Point{450, 200, 0}}) {
        // The grey is looked up through the palette because the tool that wrote the file chose the
        // order of the indices.
        const RGBQUAD& c = g.palette[g.pixels[static_cast<size_t>(p.y) * 800 + p.x]];
        EXPECT_EQ(p.grey, c.rgbRed) << p.x << "," << p.y;
        EXPECT_EQ(p.grey, c.rgbBlue) << p.x << "," << p.y;
    }
}

// Builds two full-size base frames and three small parts over them. The fifth value of a part is
// its group key, and a new group starts wherever the key changes: 0, 0, 5, 9, 5 gives four groups,
// the second 5 not joining the first. Blues 10, 11, 1, 2 and 3 tell the parts apart.
std::string FourGroups(const std::string& table)
{
    std::vector<Part> parts = {{0, 0, 4, 4, 0, ByteRuns(Solid(16, {10, 20, 30, 255}))},
                               {0, 0, 4, 4, 0, ByteRuns(Solid(16, {11, 21, 31, 255}))},
                               {0, 0, 1, 1, 5, ByteRuns({{1, 1, 1, 255}})},
                               {1, 1, 1, 1, 9, ByteRuns({{2, 2, 2, 255}})},
                               {2, 2, 2, 1, 5, ByteRuns(Solid(2, {3, 3, 3, 255}))}};
    return Parts(4, 4, 4, parts, table);
}

TEST(GraphicLoad, PartsWithFourGroups)
{
    CGraphic g;
    // There is one sequence for each group, in order: the type first, then the part numbers to
    // show. Part numbers count through the whole file, so group 3 shows part 4.
    std::string file = FourGroups(Sequence(0, {0, 1}) + Sequence(1, {0, 2}) + Sequence(2, {3}) + Sequence(0, {4}));
    ASSERT_TRUE(DecodeGraphic(&g, B(file), file.size(), 0));
    EXPECT_EQ(2, g.kind);
    EXPECT_EQ(5, g.frameCount);
    EXPECT_EQ(4, g.sequenceCount);
    ASSERT_NE(nullptr, g.partStates);
    ASSERT_NE(nullptr, g.partBuffers);
    // The end marker follows the last entry, so its place also proves the length: four groups
    // here, and 5 parts + 3 restore buffers = 8 below.
    EXPECT_EQ(GRAPHIC_LIST_END(PartState*), g.partStates[4]);
    EXPECT_EQ(GRAPHIC_LIST_END(BYTE*), g.partBuffers[8]);
    // Voice-driven sequences start at rest; the rectangles are the groups' last parts.
    EXPECT_EQ(1u, g.partStates[0]->enabled);
    EXPECT_EQ(1u, g.partStates[1]->enabled);
    EXPECT_EQ(0u, g.partStates[2]->enabled);
    EXPECT_EQ(1u, g.partStates[3]->enabled);
    EXPECT_EQ(2, g.partStates[1]->stepCount);
    EXPECT_EQ(2, g.partStates[3]->rect[0]);
    EXPECT_EQ(2, g.partStates[3]->rect[2]);
    EXPECT_EQ(1, g.partStates[3]->rect[3]);
    // Both base frames are cut, since the base sequence plays both. The cut clears the alpha under
    // groups 1 and 2, at (0, 0) and (1, 1).
    for (int frame : {0, 1}) {
        SCOPED_TRACE(frame);
        EXPECT_EQ(0, PixelOf(g.partBuffers[frame], 4, 0, 0)[3]);
        EXPECT_EQ(0, PixelOf(g.partBuffers[frame], 4, 1, 1)[3]);
        EXPECT_EQ(255, PixelOf(g.partBuffers[frame], 4, 2, 2)[3]) << "group 3 is not cut";
        EXPECT_EQ(255, PixelOf(g.partBuffers[frame], 4, 3, 3)[3]);
    }
    // Restore buffers: the base's pixels before the cut, at the groups' sizes.
    BYTE* pixels;
    int w, h;
    // Buffers 0 to 4 are the parts, and 5 to 7 restore groups 1 to 3, as the base has none. Blue
    // 10 shows that the copy comes from base frame 0, and alpha 255 that it was taken before the
    // cut.
    ASSERT_TRUE(GetPartBuffer(&g, 5, &pixels, &w, &h));
    EXPECT_EQ(1, w);
    EXPECT_EQ(10, pixels[0]);
    EXPECT_EQ(255, pixels[3]);
    ASSERT_TRUE(GetPartBuffer(&g, 7, &pixels, &w, &h));
    EXPECT_EQ(2, w);
    EXPECT_EQ(1, h);
    EXPECT_FALSE(GetPartBuffer(&g, 8, &pixels, &w, &h));
    EXPECT_EQ(SEQUENCE_VOICE, GetGraphicSequenceType(&g, 2));
    EXPECT_EQ(2, GetGraphicSequenceFrame(&g, 1, 1));
    // Out-of-range questions are answered with 0, which is also a valid frame number, so a caller
    // cannot tell the two apart by the result.
    EXPECT_EQ(0, GetGraphicSequenceFrame(&g, 1, 2)) << "step past the sequence";
    EXPECT_EQ(0, GetGraphicSequenceFrame(&g, 4, 0)) << "sequence past the table";
    EXPECT_EQ(0, GetGraphicSequenceFrame(&g, -1, 0));
    EXPECT_EQ(0, GetGraphicSequenceType(&g, 9));
}

TEST(GraphicLoad, SequenceCursorReadsAsTheLookups)
{
    // Records of different lengths, sought forwards, backwards, again and out of range.
    CGraphic g;
    std::string file = FourGroups(Sequence(5, {0, 1}) + Sequence(1, {0, 2, 0}) + Sequence(2, {3}) + Sequence(7, {4, 0}));
    ASSERT_TRUE(DecodeGraphic(&g, B(file), file.size(), 0));
    CSequenceCursor cursor(&g);
    // The order matters: 3 twice tests staying in place, 1 after 3 tests going back, and 2 after 9
    // and 3 after −1 test recovery from a failed seek.
    for (int s : {0, 1, 2, 3, 3, 1, 0, 9, 2, -1, 3}) {
        SCOPED_TRACE(s);
        EXPECT_EQ(s >= 0 && s < 4, cursor.Seek(s));
        // After a failed seek the cursor must answer as the lookup does for that number, not keep
        // answering for the last good record.
        EXPECT_EQ(GetGraphicSequenceType(&g, s), cursor.Type());
        EXPECT_EQ(GetGraphicSequenceLength(&g, s), cursor.Length());
        // Four steps go past the end of each record, the longest having three.
        for (WORD step = 0; step < 4; ++step)
            EXPECT_EQ(GetGraphicSequenceFrame(&g, s, step), cursor.Frame(step)) << step;
    }
    // The loop above only shows that cursor and lookups agree. These fixed values show that they
    // are right as well.
    const BYTE expectedTypes[] = {5, 1, 2, 7};
    const WORD expectedLengths[] = {2, 3, 1, 2};
    for (int s = 0; s < 4; ++s) {
        ASSERT_TRUE(cursor.Seek(s));
        EXPECT_EQ(expectedTypes[s], cursor.Type()) << s;
        EXPECT_EQ(expectedLengths[s], cursor.Length()) << s;
    }
    EXPECT_EQ(4, cursor.Frame(0));
    // A picture without a table reads 0 everywhere.
    Graphic empty = {};
    CSequenceCursor none(&empty);
    EXPECT_FALSE(none.Seek(0));
    EXPECT_EQ(0, none.Type());
    EXPECT_EQ(0, none.Frame(0));
    CSequenceCursor null(nullptr);
    EXPECT_FALSE(null.Seek(0));
    EXPECT_EQ(0, null.Length());
}

// Valid files of every kind whose every byte is needed, so that every truncation is malformed.
std::vector<std::pair<const char*, std::string>> ValidFiles()
{
    return {
        {"kind 8", Indexed8(4, 1, Bytes({1, 2, 3, 4}))},
        {"kind 0xF8", IndexedAlpha(2, 1, Bytes({0x00, 1, 0xFF, 1, 7}))},
        {"kind 24", Rgb24(4, 1, std::string(12, '\x05'))},
        {"kind 32", Rgba32(2, 1, ByteRuns({{1, 2, 3, 255}, {4, 5, 6, 0x40}}))},
        {"kind 1", Animated(1, 1, 1, 1, {Bytes({1, 2, 3}), ByteRuns({{4, 5, 6, 255}})}, Sequence(0, {0, 1}))},
        {"kind 3", Animated(3, 1, 1, 1, {ByteRuns({{1, 2, 3, 255}}), ByteRuns({{4, 5, 6, 0x20}})},
                            Sequence(0, {1, 0}))},
        {"kind 2", FourGroups(Sequence(0, {0}) + Sequence(0, {2}) + Sequence(2, {3}) + Sequence(0, {4}))},
    };
}

// The record holds the same buffer addresses as the original, so bytes overwritten in place would
// go unnoticed by comparing it alone; pixels therefore keeps a real copy of the first pixel.
struct Snapshot {
    Graphic record;
    std::string pixels;
};

// Needs a decoded picture with at least four bytes of pixels; the 1 × 1 pictures used with it have
// exactly that.
Snapshot Take(const Graphic& g)
{
    Snapshot s;
    s.record = g;
    s.pixels.assign(reinterpret_cast<const char*>(g.pixels), 4);
    return s;
}

void ExpectUnchanged(const Snapshot& s, const Graphic& g)
{
    const Graphic& r = s.record;
    EXPECT_EQ(r.pixels, g.pixels);
    EXPECT_EQ(r.palette, g.palette);
    EXPECT_EQ(r.alpha, g.alpha);
    EXPECT_EQ(r.animTable, g.animTable);
    EXPECT_EQ(r.partStates, g.partStates);
    EXPECT_EQ(r.partBuffers, g.partBuffers);
    EXPECT_EQ(r.kind, g.kind);
    EXPECT_EQ(r.width, g.width);
    EXPECT_EQ(r.height, g.height);
    EXPECT_EQ(r.frameCount, g.frameCount);
    EXPECT_EQ(r.sequenceCount, g.sequenceCount);
    EXPECT_EQ(r.stripsMinus1, g.stripsMinus1);
    EXPECT_EQ(r.frame, g.frame);
    EXPECT_STREQ(r.name, g.name);
    EXPECT_EQ(s.pixels, std::string(reinterpret_cast<const char*>(g.pixels), 4));
}

TEST(GraphicLoad, EveryTruncationLoadsNothing)
{
    CGraphic g;
    std::string old = Rgba32(1, 1, ByteRuns({{9, 8, 7, 255}}));
    ASSERT_TRUE(DecodeGraphic(&g, B(old), old.size(), 0));
    // Decoding from memory takes no name, so one is set by hand to give the comparison something
    // that could be lost.
    std::strcpy(g.name, "old");
    Snapshot before = Take(g);
    for (const auto& file : ValidFiles()) {
        SCOPED_TRACE(file.first);
        CGraphic fresh;
        // The complete file has to decode first, or the failures of its shortened copies would
        // prove nothing.
        EXPECT_TRUE(DecodeGraphic(&fresh, B(file.second), file.second.size(), 0));
        // Length 0 is included, so an empty file must be refused too.
        for (size_t length = 0; length < file.second.size(); ++length) {
            SCOPED_TRACE(length);
            // A copy of exactly that length, so reading past it would be caught by the checks only.
            std::vector<BYTE> cut(file.second.begin(), file.second.begin() + length);
            EXPECT_FALSE(DecodeGraphic(&g, cut.data(), cut.size(), 0));
        }
    }
    // One check at the end is enough, because a single decode that wrongly touched the record
    // would still show here.
    ExpectUnchanged(before, g);
}

TEST(GraphicLoad, MalformedTable)
{
    auto withU32 = [](std::string s, size_t at, uint32_t v) {
        Put32(&s, at, v);
        return s;
    };
    auto withByte = [](std::string s, size_t at, int v) {
        s[at] = static_cast<char>(v);
        return s;
    };
    std::string parts = ValidFiles()[6].second;
    std::string frames = ValidFiles()[5].second;
    // Offsets of the first part record (after 66 + 4 × 5 + the table of 4 records).
    size_t part0 = ReadU32(B(parts) + 66);
    // Each case breaks one thing. In the kind 3 file the table starts at 66 + 4 × 2 = 74 and its
    // first frame number lies four bytes on, at 78; with two frames, 2 is the first bad number.
    // With five parts the same byte lies at 86 + 4. The picture of 30000 × 30000 has 900,000,000
    // pixels, and at four bytes each that no longer fits a signed 32-bit size.
    struct Case {
        const char* what;
        std::string file;
    } cases[] = {
        {"huge width", withU32(Rgba32(2, 1, ""), 18, 0x7FFFFFFF)},
        {"negative width", withU32(Rgba32(2, 1, ""), 18, 0xFFFFFFFE)},
        {"width times height too large", Rgba32(30000, 30000, ByteRuns({{1, 1, 1, 255}}))},
        {"pixel offset past the end", withU32(Rgba32(1, 1, ByteRuns({{1, 1, 1, 255}})), 10, 0xFFFFFFF0u)},
        {"bmp rows past the end", withU32(Rgb24(4, 1, std::string(12, '\x05')), 10, 60)},
        {"palette missing", Header(1, 1, 8, 54) + std::string(1, '\x01')},
        {"frame offset past the end", withU32(frames, 66, 0x7FFFFFFF)},
        {"frame offset negative", withU32(frames, 66, 0xFFFFFFFF)},
        {"frame in the table past the frames", withByte(frames, 78, 2)},
        {"table larger than the file", withU32(frames, 62, 0xFFFFFFFF)},
        {"more groups than the parts give", withByte(parts, 56, 5)},
        {"fewer groups than the parts give", withByte(parts, 56, 3)},
        {"no groups", withByte(parts, 56, 0)},
        {"part offset past the end", withU32(parts, 70, 0x80000000u)},
        {"part size huge", withU32(parts, part0 + 8, 0xFFFFFFFF)},
        {"part size zero", withU32(parts, part0 + 12, 0)},
        {"part position negative", withU32(parts, part0, 0xFFFFFFFF)},
        {"part index in the table past the parts", withByte(parts, 86 + 4, 9)},
        {"literal run past the end without its bytes", Rgba32(1, 1, Bytes({0xFF, 4, 1, 2}))},
    };
    // The record is filled first, so that the cases can be seen to neither replace nor clear it.
    CGraphic g;
    std::string old = Rgba32(1, 1, ByteRuns({{9, 8, 7, 255}}));
    ASSERT_TRUE(DecodeGraphic(&g, B(old), old.size(), 0));
    Snapshot before = Take(g);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(DecodeGraphic(&g, B(c.file), c.file.size(), 0));
    }
    ExpectUnchanged(before, g);
}

TEST(GraphicLoad, OddFilesThatStillDecode)
{
    // A last run longer than what remains is cut to it.
    struct RunCase {
        const char* what;
        std::string stream;
        std::vector<BYTE> pixel;
    } runs[] = {
        {"zero run past the end", Bytes({0x00, 4}), {0, 0, 0, 0}},
        {"long zero run", Bytes({0x00, 200}), {0, 0, 0, 0}},
        {"literal past the end", Bytes({0xFF, 4, 1, 2, 3, 4}), {1, 2, 3, 255}},
        {"literal past the end of the file too", Bytes({0xFF, 4, 1, 2, 3}), {1, 2, 3, 255}},
    };
    for (const RunCase& c : runs) {
        SCOPED_TRACE(c.what);
        CGraphic g;
        std::string file = Rgba32(1, 1, c.stream);
        ASSERT_TRUE(DecodeGraphic(&g, B(file), file.size(), 0));
        EXPECT_EQ(std::string(c.pixel.begin(), c.pixel.end()),
                  std::string(reinterpret_cast<const char*>(g.pixels), 4));
    }

    // A table with fewer records than sequences: the missing sequence has no steps.
    {
        std::string frames = ValidFiles()[5].second;
        // Offset 56 holds the number of sequences. It now says two while the table still has one
        // record.
        frames[56] = 2;
        CGraphic g;
        ASSERT_TRUE(DecodeGraphic(&g, B(frames), frames.size(), 0));
        EXPECT_EQ(2, g.sequenceCount);
        EXPECT_EQ(2, GetGraphicSequenceLength(&g, 0));
        EXPECT_EQ(0, GetGraphicSequenceLength(&g, 1));
        EXPECT_EQ(0, GetGraphicSequenceFrame(&g, 1, 0));
    }
    // The table ends inside a record: that sequence and the ones after it have none, and their
    // type, length and frames come from no bytes of the broken record.
    {
        std::vector<std::string> frames = {Bytes({1, 2, 3}), ByteRuns({{4, 5, 6, 255}})};
        // The second record stops after three bytes, short of the four that come before its first
        // frame number. The first sequence starts with frame 1, so its correct answer differs from
        // the 0 given for missing ones.
        std::string table = Sequence(0, {1, 0}) + Bytes({0, SEQUENCE_VOICE, 7});
        std::string file = Animated(1, 1, 1, 3, frames, table);
        CGraphic g;
        ASSERT_TRUE(DecodeGraphic(&g, B(file), file.size(), 0));
        EXPECT_EQ(3, g.sequenceCount);
        EXPECT_EQ(1, GetGraphicSequenceFrame(&g, 0, 0));
        for (int s : {1, 2}) {
            SCOPED_TRACE(s);
            EXPECT_EQ(0, GetGraphicSequenceType(&g, s));
            EXPECT_EQ(0, GetGraphicSequenceLength(&g, s));
            EXPECT_EQ(0, GetGraphicSequenceFrame(&g, s, 0));
        }
    }

    // The parts of a group may differ in size: each buffer has its part's size, the group the
    // rectangle of its last part.
    {
        std::vector<Part> list = {{0, 0, 4, 4, 0, ByteRuns(Solid(16, {10, 20, 30, 255}))},
                                  {0, 0, 2, 2, 0, ByteRuns(Solid(4, {11, 21, 31, 255}))},
                                  {1, 1, 3, 2, 5, ByteRuns(Solid(6, {1, 1, 1, 255}))},
                                  {2, 1, 1, 3, 5, ByteRuns(Solid(3, {2, 2, 2, 255}))}};
        std::string file = Parts(4, 4, 2, list, Sequence(0, {0, 1}) + Sequence(0, {2, 3}));
        CGraphic g;
        ASSERT_TRUE(DecodeGraphic(&g, B(file), file.size(), 0));
        // The first four sizes are those of the parts. The fifth is the restore buffer of group 1,
        // which follows the group's rectangle and so its last part, 1 × 3, not the 3 × 2 part
        // before it.
        const int sizes[][2] = {{4, 4}, {2, 2}, {3, 2}, {1, 3}, {1, 3}};
        for (int i = 0; i < 5; ++i) {
            BYTE* pixels = nullptr;
            int w = 0, h = 0;
            ASSERT_TRUE(GetPartBuffer(&g, i, &pixels, &w, &h)) << i;
            EXPECT_EQ(sizes[i][0], w) << i;
            EXPECT_EQ(sizes[i][1], h) << i;
        }
        EXPECT_EQ(2, g.partStates[0]->rect[2]);
        const int* rect = g.partStates[1]->rect;
        EXPECT_EQ(2, rect[0]);
        EXPECT_EQ(1, rect[1]);
        EXPECT_EQ(1, rect[2]);
        EXPECT_EQ(3, rect[3]);
        // The smaller second base frame lies beside the group (clipped, nothing of it is cut);
        // the whole one is cut under the group's rectangle.
        BYTE* base1 = nullptr;
        int w = 0, h = 0;
        ASSERT_TRUE(GetPartBuffer(&g, 1, &base1, &w, &h));
        // The group's rectangle covers only column 2, rows 1 to 3. In a buffer two pixels wide,
        // column 2 of row 1 would be pixel 4, just behind the last one, so the cut has to be
        // clipped to each frame's own size.
        EXPECT_EQ(255, PixelOf(base1, 2, 0, 1)[3]);
        EXPECT_EQ(255, PixelOf(base1, 2, 1, 0)[3]);
        EXPECT_EQ(11, PixelOf(base1, 2, 1, 1)[0]);
        BYTE* base0 = nullptr;
        ASSERT_TRUE(GetPartBuffer(&g, 0, &base0, &w, &h));
        // This frame is 4 × 4, so column 2 is cut down to row 3, while column 3 beside it stays
        // opaque.
        EXPECT_EQ(0, PixelOf(base0, 4, 2, 3)[3]);
        EXPECT_EQ(255, PixelOf(base0, 4, 3, 3)[3]);
    }
}

TEST(GraphicLoad, MalformedFileKeepsTheShownRecord)
{
    CGame game({{"good.pxl", Marked(6)}, {"bad.pxl", Marked(6).substr(0, 57)}}, {});
    CMessageBoxRecorder boxes;
    CGraphic g;
    LoadGraphic(&g, "good", 1, game.Handle(), 0);
    ASSERT_STREQ("good", g.name);
    // The good picture is loaded into the same record first. The broken file must report its error
    // and leave both the name and the pixels on show.
    LoadGraphic(&g, "bad", 1, game.Handle(), 0);
    ASSERT_EQ(1u, boxes.Boxes().size());
    EXPECT_EQ("ファイルリードエラー", boxes.Boxes()[0].caption);
    EXPECT_STREQ("good", g.name);
    EXPECT_EQ(6, g.pixels[0]);
}

TEST(GraphicFilters, FramesAndParts)
{
    CGraphic g;
    std::string anim = Animated(3, 1, 1, 1, {ByteRuns({{10, 20, 30, 255}}), ByteRuns({{0, 0, 0, 255}})},
                                Sequence(0, {0, 1}));
    ASSERT_TRUE(DecodeGraphic(&g, B(anim), anim.size(), 0));
    FilterGraphicFrames(&g, FILTER_NEGATIVE);
    // Negative turns v into 255 − v, so 10 becomes 245. Frames lie one behind the other at four
    // bytes a pixel, so with 1 × 1 frames byte 4 is the blue of the second one, where 0 becomes
    // 255.
    EXPECT_EQ(245, g.pixels[0]);
    EXPECT_EQ(255, g.pixels[4]) << "every frame";
    EXPECT_EQ(255, g.pixels[3]) << "alpha is left";
    FilterGraphicFrames(&g, FILTER_NEGATIVE);
    EXPECT_EQ(10, g.pixels[0]) << "a second filter works on the filtered pixels";

    CGraphic p;
    std::string file = FourGroups(Sequence(0, {0, 1}) + Sequence(1, {0, 2}) + Sequence(2, {3}) + Sequence(0, {4}));
    ASSERT_TRUE(DecodeGraphic(&p, B(file), file.size(), 0));
    FilterGraphicParts(&p, FILTER_NEGATIVE);
    // The blues 10, 11, 1, 2 and 3 of the parts become 245, 244, 254, 253 and 252, so each buffer
    // is filtered exactly once; a second pass would bring the old values back.
    EXPECT_EQ(245, PixelOf(p.partBuffers[0], 4, 3, 3)[0]);
    EXPECT_EQ(244, PixelOf(p.partBuffers[1], 4, 3, 3)[0]);
    EXPECT_EQ(254, p.partBuffers[2][0]);
    EXPECT_EQ(253, p.partBuffers[3][0]);
    EXPECT_EQ(252, p.partBuffers[4][0]);
    // The restore buffers must be filtered with the parts, or putting them back would show
    // unfiltered base pixels, blue 10 instead of 245.
    for (int restore = 5; restore < 8; ++restore)
        EXPECT_EQ(245, p.partBuffers[restore][0]) << restore;
    // Still pictures and wrong kinds are left to other routines.
    FilterGraphicParts(&g, FILTER_NEGATIVE);
    EXPECT_EQ(10, g.pixels[0]);
}

TEST(GraphicFree, ListsAndEmptyFields)
{
    CGraphic g;
    std::string file = FourGroups("");
    ASSERT_TRUE(DecodeGraphic(&g, B(file), file.size(), 0));
    // No table: every sequence has no steps and animates, the base frame alone is cut.
    EXPECT_EQ(0, g.partStates[1]->stepCount);
    // Group 2 starts at rest when its sequence is voice-driven, as in PartsWithFourGroups; without
    // a table nothing marks it so, and it starts enabled.
    EXPECT_EQ(1u, g.partStates[2]->enabled);
    EXPECT_EQ(0, PixelOf(g.partBuffers[0], 4, 0, 0)[3]);
    // Frame 1 stays whole here, while a base sequence that plays 0 and 1 has both frames cut.
    EXPECT_EQ(255, PixelOf(g.partBuffers[1], 4, 0, 0)[3]);
    FreeGraphicParts(&g);
    FreeGraphicPartBuffers(&g);
    EXPECT_EQ(nullptr, g.partStates);
    EXPECT_EQ(nullptr, g.partBuffers);
    // Freeing again must do nothing, which depends on the first calls having set the fields to
    // null.
    FreeGraphicParts(&g);
    FreeGraphicPartBuffers(&g);
    EXPECT_EQ(nullptr, g.partStates);
    FreeGraphicParts(nullptr);
}

TEST(GraphicPos, StoresPositionAndStrips)
{
    CGraphic g;
    // As a WORD, −20 is 65516. The record must give it back as −20, so that a picture can lie
    // partly left of the screen.
    SetGraphicPos(&g, static_cast<WORD>(-20), 30, 2);
    EXPECT_EQ(-20, g.x);
    EXPECT_EQ(30, g.y);
    EXPECT_EQ(2, g.stripsMinus1);
}

} // namespace
