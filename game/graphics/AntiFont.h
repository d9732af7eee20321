#pragma once
#include <windows.h>

struct VirtualScreen;

// Anti-aliased text: each character drawn four times larger with GDI into a 256 × 256 buffer,
// reduced by 4 × 4 blocks to an 8-bit coverage mask, kept in a cache and blended into 32-bit
// pixels in one colour. "@" and a digit draw one of the program's two bitmap glyphs.

const int GLYPH_BUFFER_SIDE = 256;
const int GLYPH_MAX_HEIGHT = 64;       // a 4× glyph fills the buffer
const int GLYPH_MAX_CELL = GLYPH_BUFFER_SIDE / 4;
const DWORD GLYPH_CACHE_LIMIT = 1048576; // bytes of masks before the cache is emptied

// The masks a string is drawn from.
class CGlyphSource {
public:
    virtual ~CGlyphSource() {}
    // The mask of the character at text (code as the cache keys it); null when there is none.
    virtual const BYTE* Glyph(DWORD code, const char* text) = 0;
    virtual int CellWidth() const = 0;      // bytes per mask row
    virtual int RequestedHeight() const = 0; // rows drawn
    virtual int MaxCharWidth() const = 0;   // advance of a double-byte character
};

// Blends count characters' masks of src into an 800 × 600 32-bit picture (rows of 3,200 bytes) at
// (x, y) in colour (a COLORREF), as DrawString and VsDrawGlyphText do: singleAdvance 1 takes
// single-byte characters (and "@" with its digit as one double character), 0 takes every
// character as two bytes and advances by the cell width. A character that reaches the right or
// bottom edge is not drawn; parts left of or above the picture are cut off. Returns the x after
// the last character.
int BlendGlyphString(BYTE* bits, COLORREF colour, int x, int y, const char* text, int bytes,
                     CGlyphSource* src, bool singleAdvance, bool packed);

// The 4 × 4 box reduction of a 4× drawing: output row r, column c from rows 4r … 4r + 3 and
// columns 4c … 4c + 3 of the picture (the third byte of each 3-byte pixel); columns at or past
// maxWidth are left out of a block and a block without columns is 0. topRow points at the
// picture's top row; rowStride is signed (GDI keeps bottom-up rows).
void ReduceGlyph(const BYTE* topRow, long rowStride, int maxWidth, int cellW, int cellH, BYTE* mask);

// Rounded up to a multiple of 8, held to 0 … limit.
int RoundCell(int v, int limit);

class CAntiFont : public CGlyphSource {
public:
    CAntiFont();
    ~CAntiFont() override;

    int Init(HWND hwnd, HDC dc);
    // Sets the 4× font for the request (a height above 64 is shown and taken as 64); returns the
    // maximum character width.
    int SetFont(LOGFONTA* font, HDC dc);
    // The cached mask of a character, rendered on a miss; returns its size in bytes.
    DWORD GetGlyph(DWORD code, const char* text, BYTE** mask);
    void DrawString(BYTE* bits, COLORREF colour, int x, int y, const char* text, int bytes);
    void ClearCache();

    const BYTE* Glyph(DWORD code, const char* text) override;
    int CellWidth() const override { return RoundCell(m_nMaxCharWidth, GLYPH_MAX_CELL); }
    int CellHeight() const { return RoundCell(m_nRequestedHeight, GLYPH_MAX_HEIGHT); }
    int RequestedHeight() const override { return m_nRequestedHeight; }
    int MaxCharWidth() const override { return m_nMaxCharWidth; }

    const LOGFONTA& GetLogFont() const { return m_LogFont; }
    HFONT GetFontHandle() const { return m_hFont; }
    bool IsInitialised() const { return m_bInitialised != 0; }
    // Nodes and bytes of masks in the cache.
    int CacheCount() const;
    DWORD CacheBytes() const;
    // Sets the metrics a glyph is cut to without a font (tests of the cache).
    void SetMetrics(int maxCharWidth, int requestedHeight, const char* face);

    // Where the bitmap glyphs come from: the packed DIB (header, palette, pixels) of a resource
    // name and its size, or null. The program's own resources unless a test puts its own in.
    typedef const BYTE* (*BitmapSource)(const char* name, DWORD* size);
    static BitmapSource SetBitmapSource(BitmapSource source);

private:
    struct Node {
        DWORD code;
        int height;
        BYTE* mask;
        DWORD size;
        char face[LF_FACESIZE];
        Node* next;
    };

    CAntiFont(const CAntiFont&) = delete;
    CAntiFont& operator=(const CAntiFont&) = delete;

    void RenderGlyph(DWORD code, const char* text, DWORD size, BYTE* mask);
    void RenderBitmapGlyph(const char* text);

    HWND m_hWnd;
    HDC m_hReferenceDC;
    HBITMAP m_hBitmap;
    HDC m_hMemDC;
    BYTE* m_pBits;
    HFONT m_hFont;
    HGDIOBJ m_hOldFont;
    LOGFONTA m_LogFont;
    int m_nRequestedHeight;
    int m_nMaxCharWidth;
    int m_bInitialised;
    Node* m_pHead;
};

extern CAntiFont g_antiFont;

// Screen text of the vs library.
// A bold Shift-JIS font of face and height (held to 1 … 64) for the screen, also set in
// g_antiFont.
void VsCreateFont(VirtualScreen* screen, const char* face, int height);
void VsDeleteFont(VirtualScreen* screen);
void VsSetTextColor(VirtualScreen* screen, COLORREF colour);
// antiAliased 0: GDI text on the screen's DC; else the glyph cache.
void VsTextOut(VirtualScreen* screen, const char* text, int bytes, int x, int y, int antiAliased);
void VsDrawGlyphText(VirtualScreen* screen, int x, int y, const char* text, int bytes);
// The widest character of the font made last; 0 while no font has been made.
int VsGetCharWidth();
// Sets up g_antiFont for the main window (the virtual screens' start-up).
void InitGlyphCache(HWND hwnd, HDC dc);
