/*
 * Holds a picture in memory and copies, fills, clears, converts and blends rectangles of it. The
 * pixels are a GDI bitmap, a heap block or memory lent by the caller; SetFormat works out the row
 * pitch for each of them. The drawing methods first check the formats, then let ClipRect cut the
 * rectangle to the surfaces, and then walk row by row, doing nothing if a check fails. The
 * destructor frees nothing, so whoever called Create must call Release.
 */
#include "game/graphics/Surface.h"

#include <cstdlib>
#include <cstring>

#include "game/graphics/Clip.h"
#include "game/graphics/PixelRows.h"

CSurface::CSurface()
    : m_hDC(nullptr), m_hBitmap(nullptr), m_hOldBitmap(nullptr), m_pPixels(nullptr),
      m_pHeapBlock(nullptr), m_nBitsPerPixel(32), m_nReserved(0), m_nUser(0), m_Header(),
      m_nPitch(0), m_nBytesPerPixel(0), m_pMMXFlag(nullptr), m_nRasterPhase(0), m_nRasterAmplitude(0)
{
}

// Owners call Release; views own nothing.
CSurface::~CSurface() {}

LRESULT CSurface::OnMessage(HWND, UINT, WPARAM, LPARAM)
{
    return 0;
}

bool CSurface::HasPixels() const
{
    if (!m_pPixels || m_nBytesPerPixel == 0)
        return false;
    int width = GetWidth();
    int height = GetHeight();
    if (width <= 0 || height <= 0)
        return false;
    // The pitch of 0 that SetFormat leaves for an oversized picture fails here; 100 pixels of 4
    // bytes need at least 400. Both sides are 64-bit so that the product cannot wrap.
    return static_cast<unsigned long long>(m_nPitch) >=
           static_cast<unsigned long long>(width) * m_nBytesPerPixel;
}

bool CSurface::CanBlit(const CSurface* src) const
{
    return HasPixels() && m_nBytesPerPixel == 4 && src && src->HasPixels() && src->m_nBytesPerPixel == 4;
}

void CSurface::SetFormat(int width, int height, int bpp)
{
    long long rows = height < 0 ? -static_cast<long long>(height) : height;
    int bytesPerPixel = bpp > 0 ? bpp / 8 : 0;
    long long rowBytes = static_cast<long long>(width) * bytesPerPixel;
    // Rows are rounded up to a multiple of 4 bytes: 5 pixels of 24 bits take 15, so the pitch is
    // 16.
    long long pitch = (rowBytes + 3) & ~3ll;
    long long image = rowBytes * rows;

    std::memset(&m_Header, 0, sizeof(m_Header));
    m_Header.biSize = sizeof(BITMAPINFOHEADER);
    m_Header.biWidth = width;
    // A negative height marks a top-down bitmap in Windows, so row 0 is first in memory.
    m_Header.biHeight = rows > 0x7FFFFFFF ? -0x7FFFFFFF : -static_cast<LONG>(rows);
    m_Header.biPlanes = 1;
    m_Header.biBitCount = static_cast<WORD>(bpp);
    m_Header.biCompression = BI_RGB;
    // A size that does not fit leaves a pitch of 0, so the surface counts as having no pixels.
    bool fits = width >= 0 && pitch <= 0x7FFFFFFF && image >= 0 && image <= 0xFFFFFFFFll;
    m_Header.biSizeImage = fits ? static_cast<DWORD>(image) : 0;
    m_nPitch = fits ? static_cast<DWORD>(pitch) : 0;
    m_nBytesPerPixel = static_cast<WORD>(bytesPerPixel);
}

void CSurface::AttachBits(int width, int height, int bpp, void* pixels)
{
    SetFormat(width, height, bpp);
    // The pixels stay the caller's: Release frees m_pHeapBlock, which is not set here.
    m_pPixels = static_cast<BYTE*>(pixels);
}

HBITMAP CSurface::CreateDib(void** bits, HWND hwnd)
{
    BITMAPINFO info;
    std::memset(&info, 0, sizeof(info));
    info.bmiHeader = m_Header;
    HDC dc = ::GetDC(hwnd);
    // Windows allocates the pixel memory and puts its address in bits; it belongs to the bitmap
    // and goes with DeleteObject.
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, bits, nullptr, 0);
    ::ReleaseDC(hwnd, dc);
    return bitmap;
}

// The window and depth arguments are ignored: the format is 32 bits. A mode other than the two
// below yields a format without pixels and still SURFACE_OK. Each failure ends in Release, so a
// failed call leaves an empty surface.
int CSurface::Create(HWND, int width, int height, int, int mode, int* mmxFlag, int user)
{
    // A surface made again gives back what it held first.
    Release();
    SetFormat(width, height, 32);
    if (mode == SURFACE_DIB || mode == SURFACE_HEAP) {
        long long rows = height < 0 ? -static_cast<long long>(height) : height;
        unsigned long long bytes = 0;
        bool sizeOk = width > 0 && rows > 0;
        if (sizeOk) {
            // The 16 extra bytes leave room for the alignment below: 800 × 600 takes 1,920,016
            // bytes.
            bytes = static_cast<unsigned long long>(width) * static_cast<unsigned long long>(rows) * 4 + 16;
            sizeOk = bytes <= SURFACE_MAX_BYTES;
        }
        if (!sizeOk) {
            Release();
            return SURFACE_NO_MEMORY;
        }
        if (mode == SURFACE_DIB) {
            HDC screen = ::GetDC(nullptr);
            m_hDC = CreateCompatibleDC(screen);
            ::ReleaseDC(nullptr, screen);
            if (!m_hDC) {
                Release();
                return SURFACE_NO_DC;
            }
            void* bits = nullptr;
            m_hBitmap = CreateDib(&bits, nullptr);
            if (!m_hBitmap || !bits) {
                Release();
                return SURFACE_NO_DIB;
            }
            HGDIOBJ old = SelectObject(m_hDC, m_hBitmap);
            if (!old || old == HGDI_ERROR) {
                Release();
                return SURFACE_NO_DC;
            }
            m_hOldBitmap = old;
            m_pPixels = static_cast<BYTE*>(bits);
        } else {
            m_pHeapBlock = std::malloc(static_cast<size_t>(bytes));
            if (!m_pHeapBlock) {
                Release();
                return SURFACE_NO_MEMORY;
            }
            // Rounds up to a multiple of 8, at most 7 bytes on. m_pHeapBlock keeps the address
            // malloc gave, the only one free accepts.
            uintptr_t start = (reinterpret_cast<uintptr_t>(m_pHeapBlock) + 7) & ~static_cast<uintptr_t>(7);
            m_pPixels = reinterpret_cast<BYTE*>(start);
            std::memset(m_pPixels, 0, static_cast<size_t>(bytes - 16));
        }
        m_nBitsPerPixel = 32;
    }
    m_nReserved = 0;
    m_nUser = user;
    m_pMMXFlag = mmxFlag;
    return SURFACE_OK;
}

void CSurface::Release()
{
    // GDI does not delete a bitmap that is still selected into a DC, so the old one goes back
    // first.
    if (m_hDC && m_hOldBitmap)
        SelectObject(m_hDC, m_hOldBitmap);
    m_hOldBitmap = nullptr;
    if (m_hBitmap)
        DeleteObject(m_hBitmap);
    m_hBitmap = nullptr;
    if (m_hDC)
        DeleteDC(m_hDC);
    m_hDC = nullptr;
    std::free(m_pHeapBlock);
    m_pHeapBlock = nullptr;
    // Nothing may draw through a pointer into what was just freed.
    m_pPixels = nullptr;
    std::memset(&m_Header, 0, sizeof(m_Header));
    m_nPitch = 0;
    m_nBytesPerPixel = 0;
}

BYTE* DibBitsOffset(BITMAPINFOHEADER* header)
{
    BYTE* base = reinterpret_cast<BYTE*>(header) + header->biSize;
    // biClrUsed takes bytes 32 to 35 of the header, so a shorter header has none.
    if (header->biSize >= 36 && header->biClrUsed != 0)
        return base + 4 * header->biClrUsed;
    // A count of 0 means the full table for the depth: 8 bits give 256 entries, 1,024 bytes.
    // Deeper pictures without a count have no table.
    if (header->biBitCount < 9)
        return base + 4 * (1u << header->biBitCount);
    return base;
}

void CSurface::Copy(int dx, int dy, int w, int h, const CSurface* src, int sx, int sy)
{
    if (!CanBlit(src) || !ClipRect(GetWidth(), GetHeight(), dx, dy, w, h, src->GetWidth(), src->GetHeight(), sx, sy))
        return;
    size_t bytes = static_cast<size_t>(w) * 4;
    // Within one surface a copy downwards runs from the bottom row so that no row is read after
    // it was overwritten.
    bool upwards = src->m_pPixels == m_pPixels && dy > sy;
    for (int j = 0; j < h; ++j) {
        int row = upwards ? h - 1 - j : j;
        // memmove, since on the same row of one surface source and destination may overlap
        // sideways.
        std::memmove(PixelAt(dx, dy + row), src->PixelAt(sx, sy + row), bytes);
    }
}

void CSurface::Fill(int x, int y, int w, int h, COLORREF colour)
{
    if (!HasPixels() || m_nBytesPerPixel != 4 || !ClipRect(GetWidth(), GetHeight(), x, y, w, h))
        return;
    // COLORREF has red in the low byte, the pixels have blue there: 0x0000FF for red becomes
    // 0xFF0000. The fourth byte is 0.
    DWORD value = ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
    for (int j = 0; j < h; ++j)
        FillRow(reinterpret_cast<DWORD*>(PixelAt(x, y + j)), value, w);
}

void CSurface::ClearRect(int x, int y, int w, int h)
{
    if (!HasPixels() || !ClipRect(GetWidth(), GetHeight(), x, y, w, h))
        return;
    // All bytes of a pixel become 0, the fourth included, which is what cuts the transparent holes
    // in CPxlImage.
    for (int j = 0; j < h; ++j)
        std::memset(PixelAt(x, y + j), 0, static_cast<size_t>(w) * m_nBytesPerPixel);
}

namespace {

// Clips a 24/32-bit copy. A negative h reads |h| source rows bottom-up, source row
// (height − sy − 1) going to destination row dy: in the mirrored source that is an ordinary
// rectangle at sy, so the one clip serves both directions. Returns the source row of
// destination row j through firstRow and step.
bool ClipConvert(const CSurface* dst, const CSurface* src, int& dx, int& dy, int& w, int& h,
                 int& sx, int& sy, int& firstRow, int& step)
{
    bool bottomUp = h < 0;
    // The lowest int has no positive counterpart, so it becomes the largest int, and the clip cuts
    // it down.
    if (bottomUp)
        h = h == -0x7FFFFFFF - 1 ? 0x7FFFFFFF : -h;
    if (!ClipRect(dst->GetWidth(), dst->GetHeight(), dx, dy, w, h, src->GetWidth(), src->GetHeight(), sx, sy))
        return false;
    // With a source height of 100 and sy 2, destination row 0 reads source row 97 and the next one
    // 96.
    firstRow = bottomUp ? src->GetHeight() - 1 - sy : sy;
    step = bottomUp ? -1 : 1;
    return true;
}

} // namespace

void CSurface::Copy24To32(int dx, int dy, int w, int h, const CSurface* src24, int sx, int sy)
{
    if (!HasPixels() || m_nBytesPerPixel != 4 || !src24 || !src24->HasPixels() || src24->m_nBytesPerPixel != 3)
        return;
    int firstRow, step;
    if (!ClipConvert(this, src24, dx, dy, w, h, sx, sy, firstRow, step))
        return;
    for (int j = 0; j < h; ++j) {
        const BYTE* s = src24->PixelAt(sx, firstRow + j * step);
        BYTE* d = PixelAt(dx, dy + j);
        for (int i = 0; i < w; ++i, s += 3, d += 4) {
            // The fourth byte of the destination pixel keeps its value.
            d[0] = s[0];
            d[1] = s[1];
            d[2] = s[2];
        }
    }
}

void CSurface::Copy32To24(int dx, int dy, int w, int h, const CSurface* src32, int sx, int sy)
{
    if (!HasPixels() || m_nBytesPerPixel != 3 || !src32 || !src32->HasPixels() || src32->m_nBytesPerPixel != 4)
        return;
    int firstRow, step;
    if (!ClipConvert(this, src32, dx, dy, w, h, sx, sy, firstRow, step))
        return;
    for (int j = 0; j < h; ++j) {
        const BYTE* s = src32->PixelAt(sx, firstRow + j * step);
        BYTE* d = PixelAt(dx, dy + j);
        for (int i = 0; i < w; ++i, s += 4, d += 3) {
            d[0] = s[0];
            d[1] = s[1];
            d[2] = s[2];
        }
    }
}

void LutBlendBytes(const BYTE* a, const BYTE* b, BYTE* dst, int bytesPerRow, int rows,
                   int skipA, int skipB, int skipDst, const BYTE* table)
{
    for (int j = 0; j < rows; ++j) {
        for (int i = 0; i < bytesPerRow; ++i) {
            BYTE va = a[i];
            BYTE vb = b[i];
            // The table has a row of 256 bytes per value of a: 2 and 5 look up entry 517. Equal
            // bytes skip the table and stay exactly as they are.
            dst[i] = va == vb ? va : table[va * 256 + vb];
        }
        a += bytesPerRow + skipA;
        b += bytesPerRow + skipB;
        dst += bytesPerRow + skipDst;
    }
}

void CSurface::BlendLut(int dx, int dy, int w, int h, const CSurface* a, int ax, int ay,
                        const CSurface* b, int bx, int by, const BYTE* table)
{
    if (!table || !HasPixels() || !a || !a->HasPixels() || !b || !b->HasPixels())
        return;
    // The three surfaces must share one pixel format for the byte-wise walk.
    if (a->m_nBytesPerPixel != m_nBytesPerPixel || b->m_nBytesPerPixel != m_nBytesPerPixel)
        return;
    if (!ClipRect(GetWidth(), GetHeight(), dx, dy, w, h, a->GetWidth(), a->GetHeight(), ax, ay,
                  b->GetWidth(), b->GetHeight(), bx, by))
        return;
    int rowBytes = w * m_nBytesPerPixel;
    // The skips are the bytes from the end of the cut row to the next row's start: 100 of 800
    // pixels at 32 bits skip 2,800.
    LutBlendBytes(a->PixelAt(ax, ay), b->PixelAt(bx, by), PixelAt(dx, dy), rowBytes, h,
                  a->GetPitch() - rowBytes, b->GetPitch() - rowBytes, GetPitch() - rowBytes, table);
}
