/*
 * Checks the way a glyph takes from drawing to screen: ReduceGlyph turns a 4× drawing into a mask
 * of coverage bytes, CAntiFont caches such masks, and BlendGlyphString mixes them into a 32-bit
 * picture. The first tests use made-up drawings and masks, so their expected values can be worked
 * out by hand. Those on the AntiFontGdi fixture ask GDI for real fonts and therefore check bounds
 * and total coverage, not exact pixels.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/graphics/AntiFont.h"
#include "game/graphics/VirtualScreen.h"
#include "support/MessageBoxRecorder.h"
#include "support/TestFiles.h"

namespace {

// A 4× drawing of 256 × 256 3-byte pixels whose red byte is fn(column, row).
template <typename F>
std::vector<BYTE> Drawing(F fn)
{
    // Pixels are stored blue, green, red, so offset 2 is red. The other two stay 0, and a
    // reduction that mixed them in would give smaller values than the tests expect.
    std::vector<BYTE> bits(256 * 256 * 3, 0);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            bits[(static_cast<size_t>(y) * 256 + x) * 3 + 2] = static_cast<BYTE>(fn(x, y));
    return bits;
}

TEST(ReduceGlyph, TheTwentyWideGlyphInATwentyFourWideCell)
{
    std::vector<BYTE> bits = Drawing([](int x, int) { return x; });
    // The 0xEE fill shows up any byte left unwritten: columns 20 to 23 lie outside the glyph but
    // must still come out as 0.
    std::vector<BYTE> mask(24 * 8, 0xEE);
    ReduceGlyph(bits.data(), 256 * 3, 20, 24, 8, mask.data());
    struct Case {
        int column;
        int value;
    };
    // Whole blocks average 16 samples; past the width only the columns below it count.
    const Case cases[] = {{0, 1},   {1, 5},   {15, 61}, {16, 65}, {17, 69},
                          {18, 72}, {19, 76}, {20, 0},  {23, 0}};
    for (int r = 0; r < 8; ++r)
        for (const Case& c : cases)
            EXPECT_EQ(c.value, mask[r * 24 + c.column]) << "row " << r << " column " << c.column;
}

TEST(ReduceGlyph, RowsComeFromTheirOwnBlockAndBottomUpBuffersReadUpwards)
{
    // Mask row r covers drawing rows 4r to 4r + 3, so the bands of 200, 40 and 0 land in rows 0, 1
    // and 2 without mixing.
    std::vector<BYTE> bits = Drawing([](int, int y) { return y < 4 ? 200 : (y < 8 ? 40 : 0); });
    std::vector<BYTE> mask(8 * 3, 0xEE);
    ReduceGlyph(bits.data(), 256 * 3, 8, 8, 3, mask.data());
    EXPECT_EQ(200, mask[0]);
    EXPECT_EQ(40, mask[8]);
    EXPECT_EQ(0, mask[16]);
    // The same picture kept bottom-up, as GDI lays out a DIB of positive height.
    std::vector<BYTE> flipped(bits.size());
    for (int y = 0; y < 256; ++y)
        std::memcpy(&flipped[static_cast<size_t>(255 - y) * 768], &bits[static_cast<size_t>(y) * 768], 768);
    std::vector<BYTE> again(8 * 3, 0xEE);
    // The pointer starts at the last stored row, which is the top of the picture, and the stride
    // of -768 steps back one row of 256 × 3 bytes.
    ReduceGlyph(&flipped[255 * 768], -768, 8, 8, 3, again.data());
    EXPECT_EQ(mask, again);
}

TEST(RoundCell, RoundsToEightsWithinTheBuffer)
{
    // Each case is the size, the limit and the result: 20 goes up to 24, an exact 24 stays, 200 is
    // held to 64 and -3 becomes 0.
    const int cases[][3] = {{0, 64, 0}, {1, 64, 8}, {20, 64, 24}, {24, 64, 24},
                            {63, 64, 64}, {200, 64, 64}, {-3, 64, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(c[2], RoundCell(c[0], c[1])) << c[0];
}

// Masks of one full-coverage square per code, and the codes asked for.
class SquareGlyphs : public CGlyphSource {
public:
    // The mask has 64 rows of the cell width, more than the heights used here. It is solid across
    // the cell, not just the character width, so the tests can see which of the two bounds the
    // drawing.
    SquareGlyphs(int w, int cellW, int height) : m_w(w), m_cellW(cellW), m_h(height), m_mask(cellW * 64, 255) {}
    const BYTE* Glyph(DWORD code, const char*) override
    {
        // Codes are recorded in order, which shows how the string was split into characters; the
        // same mask serves each code.
        codes.push_back(code);
        return m_mask.data();
    }
    int CellWidth() const override { return m_cellW; }
    int RequestedHeight() const override { return m_h; }
    int MaxCharWidth() const override { return m_w; }
    std::vector<DWORD> codes;

private:
    int m_w, m_cellW, m_h;
    std::vector<BYTE> m_mask;
};

// An 800 × 600 picture with guard rows before and after it.
struct Picture {
    Picture() : px(800 * 602, 0x11111111) {}
    // Row 0 starts 800 pixels in, after the leading guard row. At adds the same row to y.
    BYTE* Bits() { return reinterpret_cast<BYTE*>(&px[800]); }
    DWORD At(int x, int y) const { return px[static_cast<size_t>(y + 1) * 800 + x]; }
    bool GuardsIntact() const
    {
        // A stray write is noticed only if it lands in the single row before or after the picture
        // and changes the fill value.
        for (int i = 0; i < 800; ++i)
            if (px[i] != 0x11111111 || px[800 * 601 + i] != 0x11111111)
                return false;
        return true;
    }
    std::vector<DWORD> px;
};

TEST(BlendGlyphString, AdvancesByTheWidthForDoubleAndByHalfPlusOneForSingleCharacters)
{
    SquareGlyphs glyphs(20, 24, 20);
    // The literals are split because a hex escape takes in every hex digit that follows: "\xA0A"
    // would be read as one escape.
    const char text[] = "\x82\xA0" "A" "@1" "\x82";
    // The lead byte at the end has no second byte: it is neither looked up nor drawn.
    int x = BlendGlyphString(nullptr, 0, 100, 0, text, 6, &glyphs, true, false);
    // Two-byte characters, "@1" among them, move by 20 and the single A by 20 / 2 + 1 = 11. The
    // null picture leaves only the advance to be measured.
    EXPECT_EQ(100 + 20 + 11 + 20, x);
    EXPECT_EQ((std::vector<DWORD>{0x82A0, 'A', 0x4031}), glyphs.codes);
    // The screen path takes every character as two bytes and moves by the cell width.
    glyphs.codes.clear();
    x = BlendGlyphString(nullptr, 0, 0, 0, "\x82\xA0" "AB", 4, &glyphs, false, false);
    EXPECT_EQ(48, x);
    EXPECT_EQ((std::vector<DWORD>{0x82A0, 0x4142}), glyphs.codes);
}

TEST(BlendGlyphString, CharactersAtTheBottomAndRightEdgesAreNotDrawn)
{
    struct Case {
        int x, y;
        bool drawn;
    };
    // The far edge must stay below the picture's size: 579 + 20 = 599 is drawn, 580 + 20 = 600 is
    // not, though it would just fit. Across, the cell width counts, not the character width: 775 +
    // 24 = 799 is drawn and 776 + 24 = 800 is not.
    const Case cases[] = {{0, 579, true}, {0, 580, false}, {775, 0, true}, {776, 0, false}};
    for (const Case& c : cases) {
        Picture pic;
        SquareGlyphs glyphs(20, 24, 20);
        int x = BlendGlyphString(pic.Bits(), RGB(255, 255, 255), c.x, c.y, "\x82\xA0", 2, &glyphs, true, false);
        // The position moves on by 20 even when the character is not drawn.
        EXPECT_EQ(c.x + 20, x);
        EXPECT_EQ(c.drawn, (pic.At(c.x, c.y) & 0xFFFFFF) != 0x111111) << c.x << "," << c.y;
        EXPECT_TRUE(pic.GuardsIntact());
    }
    // Drawn at y = 579, the glyph covers its 20 rows and no more.
    Picture pic;
    SquareGlyphs glyphs(20, 24, 20);
    BlendGlyphString(pic.Bits(), RGB(255, 255, 255), 0, 579, "\x82\xA0", 2, &glyphs, true, false);
    EXPECT_NE(0x111111u, pic.At(0, 598) & 0xFFFFFF);
    EXPECT_EQ(0x111111u, pic.At(0, 599) & 0xFFFFFF);
}

TEST(BlendGlyphString, NegativePositionsAreCutOff)
{
    // Both blending paths must clip alike. From x = -10 the 24 cell columns reach 13, and from y =
    // -5 the 20 rows reach 14, so column 14 and row 15 keep the fill.
    for (bool packed : {false, true}) {
        Picture pic;
        SquareGlyphs glyphs(20, 24, 20);
        BlendGlyphString(pic.Bits(), RGB(255, 255, 255), -10, -5, "\x82\xA0", 2, &glyphs, true, packed);
        EXPECT_TRUE(pic.GuardsIntact()) << packed;
        EXPECT_NE(0x111111u, pic.At(0, 0) & 0xFFFFFF) << packed;
        EXPECT_NE(0x111111u, pic.At(13, 14) & 0xFFFFFF) << packed;
        EXPECT_EQ(0x111111u, pic.At(14, 0) & 0xFFFFFF) << packed;
        EXPECT_EQ(0x111111u, pic.At(0, 15) & 0xFFFFFF) << packed;
    }
}

TEST(BlendGlyphString, CoverageBlendsTowardTheColour)
{
    Picture pic;
    SquareGlyphs glyphs(8, 8, 1);
    BlendGlyphString(pic.Bits(), RGB(0xF1, 0x81, 0x11), 0, 0, "\x82\xA0", 2, &glyphs, true, false);
    // d + ((c - d) * 255 >> 8) for each of B, G, R; the fourth byte is kept.
    EXPECT_EQ(0x11F08011u, pic.At(0, 0));
    Picture packed;
    BlendGlyphString(packed.Bits(), RGB(0xF1, 0x81, 0x11), 0, 0, "\x82\xA0", 2, &glyphs, true, true);
    // Two at a time: d + ((c - d) * (m >> 1) >> 7), the fourth byte toward 0.
    EXPECT_EQ(0x00EF8011u, packed.At(0, 0));
}

TEST(GlyphCache, KeysIgnoreTheCaseOfTheFaceAndTheCacheEmptiesPastItsLimit)
{
    CAntiFont font; // not initialised: masks stay blank, the cache works the same
    font.SetMetrics(64, 64, "IPAGothic");
    BYTE* first = nullptr;
    // A 64 × 64 cell takes one byte per pixel, hence 4096.
    EXPECT_EQ(4096u, font.GetGlyph(0x82A0, "\x82\xA0", &first));
    ASSERT_NE(nullptr, first);
    font.SetMetrics(64, 64, "ipagothic");
    BYTE* again = nullptr;
    font.GetGlyph(0x82A0, "\x82\xA0", &again);
    EXPECT_EQ(first, again);
    EXPECT_EQ(1, font.CacheCount());
    // One changed metric is enough for a new key. The first mask is still cached, so the new one
    // must have another address.
    font.SetMetrics(64, 63, "ipagothic");
    font.GetGlyph(0x82A0, "\x82\xA0", &again);
    EXPECT_NE(first, again);
    EXPECT_EQ(2, font.CacheCount());

    font.ClearCache();
    font.SetMetrics(64, 64, "IPAGothic");
    for (DWORD code = 0; code < 256; ++code)
        font.GetGlyph(0x8000 + code, "\x82\xA0", &again);
    EXPECT_EQ(256, font.CacheCount());
    // 256 masks of 4096 bytes fill the cache exactly to its limit, which does not yet count as
    // past it.
    EXPECT_EQ(GLYPH_CACHE_LIMIT, font.CacheBytes());
    font.GetGlyph(0x9000, "\x82\xA0", &again); // not past the limit yet
    EXPECT_EQ(257, font.CacheCount());
    // The total is tested before the new mask is added: 257 masks are now past the limit, so they
    // are dropped and only this one remains.
    font.GetGlyph(0x9001, "\x82\xA0", &again);
    EXPECT_EQ(1, font.CacheCount());
    // A glyph asked for again after the emptying is made anew.
    font.GetGlyph(0x9000, "\x82\xA0", &again);
    EXPECT_EQ(2, font.CacheCount());
}

class AntiFontGdi : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dc = CreateCompatibleDC(NULL);
        ASSERT_NE(nullptr, m_dc);
        ASSERT_EQ(1, m_font.Init(NULL, NULL));
    }
    void TearDown() override
    {
        // GDI does not delete a font while it is selected into a device context, so the original
        // font goes back in first.
        if (m_old)
            SelectObject(m_dc, m_old);
        if (m_screenFont)
            DeleteObject(m_screenFont);
        DeleteDC(m_dc);
    }
    LOGFONTA Request(int height, const char* face)
    {
        LOGFONTA lf = {};
        lf.lfHeight = height;
        lf.lfWeight = FW_BOLD;
        lf.lfCharSet = SHIFTJIS_CHARSET;
        // The face must fit lfFaceName with its terminator, so at most 31 bytes.
        std::strcpy(lf.lfFaceName, face);
        if (m_old)
            SelectObject(m_dc, m_old);
        if (m_screenFont)
            DeleteObject(m_screenFont);
        m_screenFont = CreateFontIndirectA(&lf);
        // Since the original font was put back above, m_old receives that one again on repeated
        // calls, not the font just deleted.
        m_old = SelectObject(m_dc, m_screenFont);
        return lf;
    }
    static int Coverage(const BYTE* mask, DWORD size)
    {
        // An int is wide enough: the largest mask, 64 × 64 at 255, sums to 1,044,480.
        int sum = 0;
        for (DWORD i = 0; i < size; ++i)
            sum += mask[i];
        return sum;
    }
    HDC m_dc = NULL;
    HFONT m_screenFont = NULL;
    HGDIOBJ m_old = NULL;
    CAntiFont m_font;
    CMessageBoxRecorder m_boxes;
};

TEST_F(AntiFontGdi, AJapaneseCharacterGivesANonEmptyMask)
{
    LOGFONTA lf = Request(20, "IPAGothic");
    int width = m_font.SetFont(&lf, m_dc);
    EXPECT_GE(width, 10);
    EXPECT_LE(width, GLYPH_MAX_CELL);
    EXPECT_EQ(RoundCell(width, 64), m_font.CellWidth());
    EXPECT_EQ(24, m_font.CellHeight());
    BYTE* mask = nullptr;
    DWORD size = m_font.GetGlyph(0x82A0, "\x82\xA0", &mask); // the hiragana a
    ASSERT_NE(nullptr, mask);
    EXPECT_EQ(static_cast<DWORD>(m_font.CellWidth() * 24), size);
    // The limit equals ten fully covered pixels, loose enough not to depend on the font's exact
    // shape.
    EXPECT_GT(Coverage(mask, size), 255 * 10);
    // A blank is blank.
    DWORD blankSize = m_font.GetGlyph(' ', " ", &mask);
    EXPECT_EQ(0, Coverage(mask, blankSize));
    EXPECT_TRUE(m_boxes.Boxes().empty());
}

TEST_F(AntiFontGdi, EqualRequestsMakeTheFontOnceAndTooLargeOnesAreHeldToTheBuffer)
{
    LOGFONTA lf = Request(20, "IPAGothic");
    m_font.SetFont(&lf, m_dc);
    HFONT made = m_font.GetFontHandle();
    ASSERT_NE(nullptr, made);
    LOGFONTA other = lf;
    std::strcpy(other.lfFaceName, "ipagothic");
    m_font.SetFont(&other, m_dc);
    // The same handle shows that no second font was made, although the face differs in case.
    EXPECT_EQ(made, m_font.GetFontHandle());
    // The font is made at four times the requested 20, to match the 4× drawing.
    EXPECT_EQ(80, m_font.GetLogFont().lfHeight);

    LOGFONTA big = Request(65, "IPAGothic");
    m_font.SetFont(&big, m_dc);
    ASSERT_EQ(1u, m_boxes.Boxes().size());
    EXPECT_EQ("CAntiFontクラス", m_boxes.Boxes()[0].caption);
    EXPECT_EQ("設定するフォントのポイント数が文字描画バッファのサイズ以上のポイント数です。\n"
              "ポイント数を強い策してください。",
              m_boxes.Boxes()[0].text);
    // The caller's own structure is changed from 65 to 64; four times that is 256, the side of the
    // drawing buffer.
    EXPECT_EQ(64, big.lfHeight);
    EXPECT_EQ(256, m_font.GetLogFont().lfHeight);
    EXPECT_EQ(64, m_font.CellHeight());
    BYTE* mask = nullptr;
    DWORD size = m_font.GetGlyph(0x82A0, "\x82\xA0", &mask);
    ASSERT_NE(nullptr, mask);
    EXPECT_GT(Coverage(mask, size), 0);
}

// The glyph files of the program's resources, as the resource compiler packs them (without the
// file header).
std::string g_glyphFiles[2];

const BYTE* GlyphFile(const char* name, DWORD* size)
{
    // Any name other than FONT01 gets the first file. The pointer refers to the string's own
    // storage, so it holds only until that entry is changed.
    const std::string& file = g_glyphFiles[std::strcmp(name, "FONT01") == 0 ? 1 : 0];
    *size = static_cast<DWORD>(file.size());
    return file.empty() ? nullptr : reinterpret_cast<const BYTE*>(file.data());
}

TEST_F(AntiFontGdi, TheAtSignDrawsTheBitmapGlyphOfItsDigit)
{
    for (int i = 0; i < 2; ++i) {
        std::string bytes;
        std::string path = std::string(VELMORA_SOURCE_DIR "/game/resources/font0") + char('0' + i) + ".bmp";
        ASSERT_TRUE(ReadFileBytes(HostPath(path), &bytes));
        ASSERT_GT(bytes.size(), 14u);
        // A bitmap file header is 14 bytes; what is left starts at the info header.
        g_glyphFiles[i] = bytes.substr(14);
    }
    CAntiFont::BitmapSource previous = CAntiFont::SetBitmapSource(GlyphFile);
    LOGFONTA lf = Request(20, "IPAGothic");
    m_font.SetFont(&lf, m_dc);
    BYTE* heart = nullptr;
    BYTE* note = nullptr;
    DWORD size = m_font.GetGlyph(0x4030, "@0", &heart);
    m_font.GetGlyph(0x4031, "@1", &note);
    ASSERT_NE(nullptr, heart);
    ASSERT_NE(nullptr, note);
    EXPECT_GT(Coverage(heart, size), 255 * 50);
    EXPECT_GT(Coverage(note, size), 255 * 20);
    EXPECT_NE(0, std::memcmp(heart, note, size));
    // Any other byte after the at sign takes the first glyph.
    BYTE* other = nullptr;
    m_font.GetGlyph(0x4039, "@9", &other);
    EXPECT_EQ(0, std::memcmp(heart, other, size));

    // Without the resources the glyph is empty; a truncated bitmap draws nothing either.
    g_glyphFiles[0].clear();
    g_glyphFiles[1] = g_glyphFiles[1].substr(0, 2000);
    // Without this the masks made from the full bitmaps would come back from the cache and the
    // changed files would not be read.
    m_font.ClearCache();
    size = m_font.GetGlyph(0x4030, "@0", &heart);
    EXPECT_EQ(0, Coverage(heart, size));
    size = m_font.GetGlyph(0x4031, "@1", &note);
    EXPECT_EQ(0, Coverage(note, size));
    CAntiFont::SetBitmapSource(previous);
}

TEST_F(AntiFontGdi, ScreenFontsHoldTheirHeightAndFaceToTheirFields)
{
    VsSetWindowDC(NULL);
    VsSetDepth(32);
    VirtualScreen* screen = VsCreate(800, 600);
    ASSERT_NE(nullptr, screen);
    std::string longFace(60, 'F');
    // Each pair is the requested height and the one kept: 500 is cut to 64, while 0 and negative
    // heights become 1.
    const int heights[][2] = {{500, 64}, {0, 1}, {-7, 1}, {20, 20}};
    for (const auto& h : heights) {
        VsCreateFont(screen, longFace.c_str(), h[0]);
        EXPECT_EQ(h[1], screen->m_LogFont.lfHeight) << h[0];
        // Of the 60 letters 31 are kept, leaving the last of the field's 32 bytes for the
        // terminator.
        EXPECT_EQ(std::string(31, 'F'), screen->m_LogFont.lfFaceName);
        EXPECT_EQ(SHIFTJIS_CHARSET, screen->m_LogFont.lfCharSet);
        EXPECT_EQ(FW_BOLD, screen->m_LogFont.lfWeight);
    }
    // Even the 500 request raises no message, since the height is already held to 64, unlike the
    // 65 given straight to SetFont.
    EXPECT_TRUE(m_boxes.Boxes().empty());
    EXPECT_EQ(g_antiFont.MaxCharWidth(), VsGetCharWidth());
    VsDeleteFont(screen);
    EXPECT_EQ(nullptr, screen->m_hFont);
    VsRelease(screen);
}

} // namespace
