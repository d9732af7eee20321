/*
 * Turns Shift-JIS text into soft-edged pixels on an 800 × 600 picture. VsCreateFont selects a font
 * into the screen's DC and passes it to g_antiFont, which keeps its own copy at four times the
 * height. Drawing goes through BlendGlyphString, which asks a CGlyphSource for each character's
 * mask; on a cache miss GetGlyph has RenderGlyph draw the character large and ReduceGlyph shrink
 * it. Init must run before the first glyph is rendered, and a font must be set before masks have a
 * size. The buffer, the memory DC and the mask list belong to the CAntiFont and are shared by all
 * its callers.
 */
#include "game/graphics/AntiFont.h"

#include <cstdlib>
#include <cstring>

#include "framework/MessageBox.h"
#include "framework/Sjis.h"
#include "game/graphics/Surface.h"
#include "game/graphics/VirtualScreen.h"

CAntiFont g_antiFont;

namespace {

const int kScreenWidth = 800;
const int kScreenHeight = 600;
const int kPitch = kScreenWidth * 4;
// A row is 256 * 3 = 768 bytes, already a multiple of four, so the DIB rows carry no padding and
// the size is exact.
const int kBufferBytes = GLYPH_BUFFER_SIDE * GLYPH_BUFFER_SIDE * 3;
const int kBitmapGlyphSide = 88;

// The bytes 0xA1 to 0xDF between the two ranges are half-width katakana and count as single
// characters.
bool IsLead(BYTE b)
{
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFE);
}

bool SameLogFont(const LOGFONTA& a, const LOGFONTA& b)
{
    return a.lfHeight == b.lfHeight && a.lfWidth == b.lfWidth && a.lfEscapement == b.lfEscapement &&
           a.lfOrientation == b.lfOrientation && a.lfWeight == b.lfWeight && a.lfItalic == b.lfItalic &&
           a.lfUnderline == b.lfUnderline && a.lfStrikeOut == b.lfStrikeOut &&
           a.lfCharSet == b.lfCharSet && a.lfOutPrecision == b.lfOutPrecision &&
           a.lfClipPrecision == b.lfClipPrecision && a.lfQuality == b.lfQuality &&
           a.lfPitchAndFamily == b.lfPitchAndFamily && SjisEqualNoCase(a.lfFaceName, b.lfFaceName);
}

int ClampHeight(int h)
{
    return h < 1 ? 1 : (h > GLYPH_MAX_HEIGHT ? GLYPH_MAX_HEIGHT : h);
}

// Moves three bytes towards the colour by m/256 and leaves the fourth alone. Full coverage falls
// just short going up: from 0 towards 255 with m = 255 gives 65025 >> 8 = 254.
void BlendPlain(BYTE* d, BYTE m, const int c[3])
{
    for (int k = 0; k < 3; ++k)
        d[k] = static_cast<BYTE>(d[k] + (((c[k] - d[k]) * m) >> 8));
}

BYTE Saturate(int v)
{
    return static_cast<BYTE>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

// Works with half the coverage so that the shift is 7, which makes results differ slightly from
// BlendPlain: 0 towards 255 with m = 255 gives (255 * 127) >> 7 = 253, and m = 1 changes nothing.
// The fourth byte is drawn towards 0 as well.
void BlendPacked(BYTE* d, BYTE m, const int c[3])
{
    int half = m >> 1;
    for (int k = 0; k < 3; ++k)
        d[k] = Saturate(d[k] + (((c[k] - d[k]) * half) >> 7));
    d[3] = Saturate(d[3] + (((0 - d[3]) * half) >> 7));
}

// A bitmap resource of the program.
const BYTE* ResourceBitmap(const char* name, DWORD* size)
{
    HMODULE module = GetModuleHandleA(NULL);
    HRSRC found = FindResourceA(module, name, MAKEINTRESOURCEA(2)); // RT_BITMAP
    HGLOBAL loaded = found ? LoadResource(module, found) : NULL;
    *size = found ? SizeofResource(module, found) : 0;
    // The pointer refers to the module's own resource data, so callers must not free it.
    return loaded ? static_cast<const BYTE*>(LockResource(loaded)) : nullptr;
}

CAntiFont::BitmapSource s_bitmapSource = ResourceBitmap;

// The glyph adapter of CAntiFont's own cache.
class CScreenGlyphs : public CGlyphSource {
public:
    explicit CScreenGlyphs(CAntiFont* font) : m_pFont(font) {}
    const BYTE* Glyph(DWORD code, const char* text) override { return m_pFont->Glyph(code, text); }
    int CellWidth() const override { return m_pFont->CellWidth(); }
    int RequestedHeight() const override { return m_pFont->RequestedHeight(); }
    int MaxCharWidth() const override { return m_pFont->MaxCharWidth(); }

private:
    // Borrowed, not owned; the adapter is built on the stack for a single drawing call.
    CAntiFont* m_pFont;
};

} // namespace

int RoundCell(int v, int limit)
{
    if (v <= 0)
        return 0;
    // 13 gives 20 & ~7 = 16, and 24 stays 24. The limit is applied after rounding, so it should
    // itself be a multiple of 8, as the callers' 64 is.
    int r = (v + 7) & ~7;
    return r > limit ? limit : r;
}

// Nothing here checks the picture's size: it must hold 4 * cellH rows and 4 * cellW columns. The
// cell limit of 64 keeps that within the 256-pixel buffer.
void ReduceGlyph(const BYTE* topRow, long rowStride, int maxWidth, int cellW, int cellH, BYTE* mask)
{
    if (!topRow || !mask || cellW <= 0 || cellH <= 0)
        return;
    for (int r = 0; r < cellH; ++r) {
        for (int x = 0; x < cellW; ++x) {
            int sum = 0;
            int taken = 0;
            for (int c = 0; c < 4; ++c) {
                // The limit is compared with x + c. With maxWidth 13, column 9 averages all 16
                // samples, column 11 takes two source columns (8 samples), and columns 13 and up
                // take none.
                if (x + 4 > maxWidth && x + c >= maxWidth)
                    continue;
                for (int j = 0; j < 4; ++j) {
                    const BYTE* row = topRow + static_cast<long>(4 * r + j) * rowStride;
                    sum += row[(4 * x + c) * 3 + 2];
                }
                ++taken;
            }
            BYTE value;
            // A whole block has 16 samples, hence the shift by 4; a cut block is divided by the
            // samples it really took, so it is not darkened by the missing ones.
            if (x + 4 <= maxWidth)
                value = static_cast<BYTE>(sum >> 4);
            else
                value = taken ? static_cast<BYTE>(sum / (taken * 4)) : 0;
            mask[r * cellW + x] = value;
        }
    }
}

int BlendGlyphString(BYTE* bits, COLORREF colour, int x, int y, const char* text, int bytes,
                     CGlyphSource* src, bool singleAdvance, bool packed)
{
    if (!text || !src || bytes <= 0)
        return x;
    // A COLORREF holds red in its lowest byte while the pixels start with blue, so the components
    // are taken in reverse.
    const int c[3] = {static_cast<int>((colour >> 16) & 255), static_cast<int>((colour >> 8) & 255),
                      static_cast<int>(colour & 255)};
    const int cellW = src->CellWidth();
    const int rows = src->RequestedHeight();
    // The paired loop reads m[col + 1], which would run past the mask row if the cell width were
    // odd.
    const bool pairs = packed && (cellW & 1) == 0;
    int used = 0;
    while (used < bytes) {
        const BYTE* p = reinterpret_cast<const BYTE*>(text + used);
        bool twoBytes = !singleAdvance || IsLead(p[0]) || p[0] == '@';
        if (twoBytes && used + 1 >= bytes)
            break; // a lead byte or "@" without its second byte draws nothing
        // The bytes 0x82 0xA0 become the key 0x82A0; a single "A" is 0x41.
        DWORD code = twoBytes ? (static_cast<DWORD>(p[0]) << 8) | p[1] : p[0];
        // Asked for before the position is tested, so a character off the picture is still
        // rendered and cached.
        const BYTE* mask = src->Glyph(code, reinterpret_cast<const char*>(p));
        // The comparison is strict: with a 24-pixel cell, x = 775 is drawn and x = 776, which
        // would end exactly at 800, is not. The wider type keeps large coordinates from
        // overflowing the sum.
        bool fits = static_cast<long long>(x) + cellW < kScreenWidth &&
                    static_cast<long long>(y) + rows < kScreenHeight;
        if (mask && bits && fits) {
            for (int r = 0; r < rows; ++r) {
                int sy = y + r;
                if (sy < 0)
                    continue;
                const BYTE* m = mask + static_cast<size_t>(r) * cellW;
                BYTE* row = bits + static_cast<size_t>(sy) * kPitch;
                for (int col = 0; col < cellW; col += pairs ? 2 : 1) {
                    if (pairs) {
                        // A pair is skipped only when both are empty; a lone zero goes through
                        // BlendPacked, which then adds nothing.
                        if (m[col] == 0 && m[col + 1] == 0)
                            continue;
                        for (int k = 0; k < 2; ++k)
                            if (x + col + k >= 0)
                                BlendPacked(row + (x + col + k) * 4, m[col + k], c);
                    } else if (m[col] != 0 && x + col >= 0) {
                        BlendPlain(row + (x + col) * 4, m[col], c);
                    }
                }
            }
        }
        // The position advances even when nothing was drawn. For a maximum width of 25 the step is
        // 32 (the rounded cell) in two-byte mode, otherwise 25 for a double character and 12 + 1 =
        // 13 for a single one.
        if (!singleAdvance)
            x += cellW;
        else if (twoBytes)
            x += src->MaxCharWidth();
        else
            x += (src->MaxCharWidth() >> 1) + 1;
        used += twoBytes ? 2 : 1;
    }
    return x;
}

// Creates no GDI objects, so the global instance can be constructed before there is a window; Init
// does that work.
CAntiFont::CAntiFont()
    : m_hWnd(NULL), m_hReferenceDC(NULL), m_hBitmap(NULL), m_hMemDC(NULL), m_pBits(nullptr),
      m_hFont(NULL), m_hOldFont(NULL), m_LogFont(), m_nRequestedHeight(0), m_nMaxCharWidth(0),
      m_bInitialised(0), m_pHead(nullptr)
{
}

CAntiFont::~CAntiFont()
{
    if (m_hMemDC) {
        if (m_hOldFont)
            SelectObject(m_hMemDC, m_hOldFont);
        DeleteDC(m_hMemDC);
    }
    // The bitmap stays selected in the memory DC until that DC is deleted, and GDI does not delete
    // a selected bitmap, so the DC has to go first.
    if (m_hBitmap)
        DeleteObject(m_hBitmap);
    if (m_hFont)
        DeleteObject(m_hFont);
    // Frees the nodes but keeps the list head, which is why the head is freed separately.
    ClearCache();
    std::free(m_pHead);
}

// A second call returns at once and does not adopt the new window or DC. The result is 1 even if a
// GDI object could not be made, so RenderGlyph tests the bits and the DC itself.
int CAntiFont::Init(HWND hwnd, HDC dc)
{
    if (m_bInitialised)
        return 1;
    m_hWnd = hwnd;
    m_hReferenceDC = dc;
    BITMAPINFO info;
    std::memset(&info, 0, sizeof(info));
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = GLYPH_BUFFER_SIDE;
    // A positive height makes the rows bottom-up; RenderGlyph and RenderBitmapGlyph both count on
    // that order.
    info.bmiHeader.biHeight = GLYPH_BUFFER_SIDE;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    info.bmiHeader.biSizeImage = kBufferBytes;
    void* bits = nullptr;
    m_hBitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, NULL, 0);
    m_pBits = static_cast<BYTE*>(bits);
    m_hMemDC = CreateCompatibleDC(dc);
    if (m_hMemDC && m_hBitmap)
        SelectObject(m_hMemDC, m_hBitmap);
    if (m_hMemDC) {
        SetStretchBltMode(m_hMemDC, COLORONCOLOR);
        SetGraphicsMode(m_hMemDC, GM_COMPATIBLE);
    }
    // A zeroed head node that holds no mask, so appending needs no special case for an empty list.
    // GetGlyph makes it too if it runs before Init.
    if (!m_pHead)
        m_pHead = static_cast<Node*>(std::calloc(1, sizeof(Node)));
    m_bInitialised = 1;
    return 1;
}

// dc must already have the font selected at its normal size: the character width is measured
// there, not on the enlarged font. The caller's structure is changed when its height is out of
// range.
int CAntiFont::SetFont(LOGFONTA* font, HDC dc)
{
    if (!font)
        return m_nMaxCharWidth;
    if (font->lfHeight < 1)
        font->lfHeight = 1;
    if (m_hFont) {
        LOGFONTA request = *font;
        // m_LogFont stores the enlarged height, so the request is scaled before comparing; a
        // request for 24 matches a stored 96.
        request.lfHeight = font->lfHeight * 4;
        if (SameLogFont(request, m_LogFont))
            return m_nMaxCharWidth;
    }
    if (font->lfHeight * 4 > GLYPH_BUFFER_SIDE) {
        ShowSystemMessageBox(m_hWnd,
                             "設定するフォントのポイント数が文字描画バッファのサイズ以上のポイント数です。\n"
                             "ポイント数を強い策してください。",
                             "CAntiFontクラス", MB_OK);
        font->lfHeight = GLYPH_MAX_HEIGHT;
    }
    m_LogFont = *font;
    m_LogFont.lfFaceName[LF_FACESIZE - 1] = '\0';
    m_LogFont.lfHeight = font->lfHeight * 4;
    // The old font is put back first because a font must not be deleted while it is selected.
    if (m_hMemDC && m_hOldFont)
        SelectObject(m_hMemDC, m_hOldFont);
    if (m_hFont)
        DeleteObject(m_hFont);
    m_hOldFont = NULL;
    m_hFont = CreateFontIndirectA(&m_LogFont);
    if (m_hMemDC && m_hFont) {
        m_hOldFont = SelectObject(m_hMemDC, m_hFont);
        // RenderGlyph overlays three passes of text; an opaque background would erase the earlier
        // ones.
        SetBkMode(m_hMemDC, TRANSPARENT);
        SetBkColor(m_hMemDC, RGB(0, 0, 0));
    }
    // The cache is kept across a font change, as its nodes are told apart by height and face.
    m_nRequestedHeight = font->lfHeight;
    TEXTMETRICA metrics;
    if (!dc || !GetTextMetricsA(dc, &metrics))
        return 0;
    m_nMaxCharWidth = metrics.tmMaxCharWidth;
    return m_nMaxCharWidth;
}

void CAntiFont::SetMetrics(int maxCharWidth, int requestedHeight, const char* face)
{
    m_nMaxCharWidth = maxCharWidth;
    m_nRequestedHeight = requestedHeight;
    SjisCopy(m_LogFont.lfFaceName, sizeof(m_LogFont.lfFaceName), face ? face : "");
}

int CAntiFont::CacheCount() const
{
    int n = 0;
    for (Node* node = m_pHead ? m_pHead->next : nullptr; node; node = node->next)
        ++n;
    return n;
}

DWORD CAntiFont::CacheBytes() const
{
    DWORD total = 0;
    for (Node* node = m_pHead ? m_pHead->next : nullptr; node; node = node->next)
        total += node->size;
    return total;
}

// Every mask pointer handed out by GetGlyph or Glyph is dangling after this.
void CAntiFont::ClearCache()
{
    if (!m_pHead)
        return;
    Node* node = m_pHead->next;
    while (node) {
        Node* next = node->next;
        std::free(node->mask);
        std::free(node);
        node = next;
    }
    m_pHead->next = nullptr;
}

DWORD CAntiFont::GetGlyph(DWORD code, const char* text, BYTE** mask)
{
    if (mask)
        *mask = nullptr;
    if (!m_pHead)
        m_pHead = static_cast<Node*>(std::calloc(1, sizeof(Node)));
    if (!m_pHead)
        return 0;
    // The search leaves last on the tail, so a miss can append without walking the list again.
    Node* last = m_pHead;
    for (Node* node = m_pHead->next; node; node = node->next) {
        if (node->code == code && node->height == m_nRequestedHeight &&
            SjisEqualNoCase(node->face, m_LogFont.lfFaceName)) {
            if (mask)
                *mask = node->mask;
            return node->size;
        }
        last = node;
    }
    // Tested before the new mask is added, so the total may pass the limit by one mask. With 64 ×
    // 64 masks of 4,096 bytes, 256 of them equal the limit, a 257th is still added, and the next
    // miss empties the cache.
    if (CacheBytes() > GLYPH_CACHE_LIMIT) {
        ClearCache();
        // The old tail has just been freed.
        last = m_pHead;
    }
    DWORD size = static_cast<DWORD>(CellWidth()) * static_cast<DWORD>(CellHeight());
    Node* node = static_cast<Node*>(std::calloc(1, sizeof(Node)));
    // Zeroed, so a character that cannot be rendered gets a blank mask, which is cached like the
    // others. At least one byte is requested so that an empty cell is not mistaken for a failed
    // allocation.
    BYTE* bytes = static_cast<BYTE*>(std::calloc(size ? size : 1, 1));
    if (!node || !bytes) {
        std::free(node);
        std::free(bytes);
        return 0;
    }
    RenderGlyph(code, text, size, bytes);
    node->code = code;
    node->height = m_nRequestedHeight;
    node->mask = bytes;
    node->size = size;
    SjisCopy(node->face, sizeof(node->face), m_LogFont.lfFaceName);
    last->next = node;
    if (mask)
        *mask = bytes;
    return size;
}

// The mask still belongs to the cache: use it before asking for another glyph, since a miss may
// empty the cache.
const BYTE* CAntiFont::Glyph(DWORD code, const char* text)
{
    BYTE* mask = nullptr;
    GetGlyph(code, text, &mask);
    return mask;
}

void CAntiFont::RenderGlyph(DWORD, const char* text, DWORD, BYTE* mask)
{
    if (!m_pBits || !m_hMemDC || !text)
        return;
    const BYTE first = static_cast<BYTE>(text[0]);
    int length = (IsLead(first) || first == '@') ? 2 : 1;
    // Removes the previous character; what is not drawn over must count as no coverage.
    std::memset(m_pBits, 0, kBufferBytes);
    if (first == '@') {
        RenderBitmapGlyph(text);
    } else {
        // Two grey copies, shifted two pixels left and two up, lie under the white one. At four
        // times the size that is half a final pixel, so they leave a soft fringe at about half
        // coverage.
        SetTextColor(m_hMemDC, RGB(0x80, 0x80, 0x80));
        TextOutA(m_hMemDC, -2, 0, text, length);
        TextOutA(m_hMemDC, 0, -2, text, length);
        SetTextColor(m_hMemDC, RGB(0xFF, 0xFF, 0xFF));
        TextOutA(m_hMemDC, 0, 0, text, length);
    }
    // GDI may still be holding the text calls in a batch; they must reach the bitmap before its
    // bytes are read directly.
    GdiFlush();
    int cellH = CellHeight();
    if (cellH == 0)
        return;
    const long stride = GLYPH_BUFFER_SIDE * 3;
    // Bottom-up rows: the picture's top row is the buffer's last.
    const BYTE* top = m_pBits + static_cast<size_t>(GLYPH_BUFFER_SIDE - 1) * stride;
    ReduceGlyph(top, -stride, m_nMaxCharWidth > GLYPH_MAX_CELL ? GLYPH_MAX_CELL : m_nMaxCharWidth,
                CellWidth(), cellH, mask);
}

// Each early return leaves the buffer as RenderGlyph cleared it, so an unusable bitmap ends as a
// blank glyph. A second byte other than "1" selects FONT00.
void CAntiFont::RenderBitmapGlyph(const char* text)
{
    const char* name = text[1] == '1' ? "FONT01" : "FONT00";
    DWORD size = 0;
    const BYTE* data = s_bitmapSource(name, &size);
    if (!data || size < sizeof(BITMAPINFOHEADER))
        return;
    BITMAPINFOHEADER header;
    std::memcpy(&header, data, sizeof(header));
    if (header.biBitCount != 8 || header.biWidth != kBitmapGlyphSide || header.biSize < sizeof(header))
        return;
    int rows = header.biHeight < 0 ? -header.biHeight : header.biHeight;
    // A colour count of 0 in the header means the full 256 entries for 8 bits.
    DWORD colours = header.biClrUsed ? header.biClrUsed : 256;
    // With a 40-byte header and 256 colours the pixels start at 40 + 1024 = 1064; 88 rows of 88
    // bytes then need a resource of at least 8,808 bytes.
    size_t offset = header.biSize + static_cast<size_t>(colours) * 4;
    size_t pitch = (static_cast<size_t>(header.biWidth) + 3) & ~static_cast<size_t>(3);
    if (rows != kBitmapGlyphSide || colours > 256 || offset + pitch * rows > size)
        return;

    CSurface glyph;
    glyph.AttachBits(header.biWidth, rows, 8, const_cast<BYTE*>(data + offset));
    // A bottom-up bitmap is read flipped.
    int flip = header.biHeight > 0 ? 1 : 0;
    int h4 = m_LogFont.lfHeight > GLYPH_BUFFER_SIDE ? GLYPH_BUFFER_SIDE : m_LogFont.lfHeight;
    CSurface a, b;
    if (a.Create(NULL, GLYPH_BUFFER_SIDE, GLYPH_BUFFER_SIDE, 32, SURFACE_HEAP, nullptr, 0) != SURFACE_OK ||
        b.Create(NULL, GLYPH_BUFFER_SIDE, GLYPH_BUFFER_SIDE, 32, SURFACE_HEAP, nullptr, 0) != SURFACE_OK)
        return;
    a.ClearRect(0, 0, GLYPH_BUFFER_SIDE, GLYPH_BUFFER_SIDE);
    b.ClearRect(0, 0, GLYPH_BUFFER_SIDE, GLYPH_BUFFER_SIDE);
    a.ExpandMask(0, 0, h4, h4, &glyph, 0, 0, kBitmapGlyphSide, kBitmapGlyphSide, 0.5f, flip);
    // Builds the same layers as the text path: half strength offset by two each way, then full
    // strength on top. The extent of 254 plus the offset of 2 stays within 256.
    b.BlendAlpha(0, 0, GLYPH_BUFFER_SIDE - 2, GLYPH_BUFFER_SIDE, &a, 2, 0);
    b.BlendAlpha(0, 0, GLYPH_BUFFER_SIDE, GLYPH_BUFFER_SIDE - 2, &a, 0, 2);
    // The half-strength picture must be gone before the same surface takes the full-strength one.
    a.ClearRect(0, 0, GLYPH_BUFFER_SIDE, GLYPH_BUFFER_SIDE);
    a.ExpandMask(0, 0, h4, h4, &glyph, 0, 0, kBitmapGlyphSide, kBitmapGlyphSide, 1.0f, flip);
    b.BlendAlpha(0, 0, GLYPH_BUFFER_SIDE, GLYPH_BUFFER_SIDE, &a, 0, 0);
    // Into the bottom-up 24-bit buffer, top row last.
    for (int y = 0; y < GLYPH_BUFFER_SIDE; ++y) {
        const BYTE* s = b.PixelAt(0, y);
        // Row 0 goes to row 255, at byte 195,840.
        BYTE* d = m_pBits + static_cast<size_t>(GLYPH_BUFFER_SIDE - 1 - y) * GLYPH_BUFFER_SIDE * 3;
        for (int x = 0; x < GLYPH_BUFFER_SIDE; ++x, s += 4, d += 3) {
            d[0] = s[0];
            d[1] = s[1];
            d[2] = s[2];
        }
    }
    a.Release();
    b.Release();
}

// The source is shared by all CAntiFont objects, and null restores the program's resources. Masks
// already cached from the previous source stay in use until the cache is cleared.
CAntiFont::BitmapSource CAntiFont::SetBitmapSource(BitmapSource source)
{
    BitmapSource previous = s_bitmapSource;
    s_bitmapSource = source ? source : ResourceBitmap;
    return previous;
}

// bits must be a full 800 × 600 picture, as no size is passed. The packed blend is used only when
// the MMX flag exists and is 1.
void CAntiFont::DrawString(BYTE* bits, COLORREF colour, int x, int y, const char* text, int bytes)
{
    CScreenGlyphs glyphs(this);
    int* mmx = VsMMXFlag();
    BlendGlyphString(bits, colour, x, y, text, bytes, &glyphs, true, mmx && *mmx == 1);
}

void InitGlyphCache(HWND hwnd, HDC dc)
{
    g_antiFont.Init(hwnd, dc);
}

void VsCreateFont(VirtualScreen* screen, const char* face, int height)
{
    if (!screen || !screen->m_hDC)
        return;
    // Must come before the structure and handles are overwritten, or the previous font would stay
    // selected and its handle be lost.
    VsDeleteFont(screen);
    LOGFONTA* lf = &screen->m_LogFont;
    std::memset(lf, 0, sizeof(*lf));
    lf->lfHeight = ClampHeight(height);
    lf->lfWeight = FW_BOLD;
    lf->lfCharSet = SHIFTJIS_CHARSET;
    SjisCopy(lf->lfFaceName, sizeof(lf->lfFaceName), face ? face : "");
    screen->m_hFont = CreateFontIndirectA(lf);
    if (screen->m_hFont)
        screen->m_hOldFont = SelectObject(screen->m_hDC, screen->m_hFont);
    SetBkMode(screen->m_hDC, TRANSPARENT);
    GetTextMetricsA(screen->m_hDC, &screen->m_TextMetric);
    // Comes after the font is selected, since SetFont measures the width on this DC. The clamped
    // height keeps it from showing its size message.
    g_antiFont.SetFont(lf, screen->m_hDC);
}

// Leaves g_antiFont's enlarged font alone, so glyph text can still be drawn afterwards.
void VsDeleteFont(VirtualScreen* screen)
{
    if (!screen || !screen->m_hFont)
        return;
    if (screen->m_hOldFont)
        SelectObject(screen->m_hDC, screen->m_hOldFont);
    DeleteObject(screen->m_hFont);
    screen->m_hFont = NULL;
    screen->m_hOldFont = NULL;
}

void VsSetTextColor(VirtualScreen* screen, COLORREF colour)
{
    if (!screen)
        return;
    if (screen->m_hDC)
        SetTextColor(screen->m_hDC, colour);
    // GDI text takes its colour from the DC and glyph text from this field, so both are set.
    screen->m_crTextColour = colour;
}

void VsTextOut(VirtualScreen* screen, const char* text, int bytes, int x, int y, int antiAliased)
{
    if (!screen || !text || bytes <= 0)
        return;
    if (antiAliased == 0) {
        if (screen->m_hDC)
            TextOutA(screen->m_hDC, x, y, text, bytes);
        return;
    }
    VsDrawGlyphText(screen, x, y, text, bytes);
}

void VsDrawGlyphText(VirtualScreen* screen, int x, int y, const char* text, int bytes)
{
    // BlendGlyphString assumes rows of 3,200 bytes, so a screen of another width draws nothing.
    if (!screen || !screen->m_pPixels || screen->m_Header.biWidth != kScreenWidth)
        return;
    CScreenGlyphs glyphs(&g_antiFont);
    int* mmx = VsMMXFlag();
    // The text must consist of two-byte characters; an odd last byte is dropped, so 5 bytes draw
    // as 4.
    BlendGlyphString(screen->m_pPixels, screen->m_crTextColour, x, y, text, bytes & ~1, &glyphs, false,
                     mmx && *mmx == 1);
}

int VsGetCharWidth()
{
    return g_antiFont.MaxCharWidth();
}
