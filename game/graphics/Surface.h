#pragma once
#include <windows.h>

#include "framework/MessageListener.h"

// Largest pixel block a surface may own (width × height × 4 + 16 bytes); sizes from picture files
// above it are refused instead of wrapping around in 32 bits.
const unsigned long long SURFACE_MAX_BYTES = 256ull * 1024 * 1024;

// Create's results.
enum SurfaceResult {
    SURFACE_OK = 0,
    SURFACE_NO_MEMORY = 1,   // heap block (or a size beyond SURFACE_MAX_BYTES)
    SURFACE_NO_DC = 3,       // memory DC, or the DIB section cannot be selected into it
    SURFACE_NO_DIB = 4,      // DIB section
};

// Create's backings.
enum SurfaceMode {
    SURFACE_DIB = 0,
    SURFACE_HEAP = 1,
};

// A 32-bit pixel buffer (bytes B, G, R, A; rows top-down; pitch a multiple of 4) backed by a DIB
// section with a memory DC, by 8-byte-aligned heap memory, or by a view of pixels owned elsewhere.
// Blends take a packed path when the MMX flag is 1 and the clipped width is even; its results
// differ slightly from the plain path's. Every routine clips through ClipRect and does nothing on
// a surface without pixels.
class CSurface : public IMessageListener {
public:
    CSurface();
    ~CSurface() override;

    LRESULT OnMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;

    // Creation and format.
    int Create(HWND hwnd, int width, int height, int bpp, int mode, int* mmxFlag, int user);
    void Release();
    void SetFormat(int width, int height, int bpp);
    void AttachBits(int width, int height, int bpp, void* pixels);
    HBITMAP CreateDib(void** bits, HWND hwnd);
    void SetMMXFlag(int* mmxFlag) { m_pMMXFlag = mmxFlag; }

    // Accessors.
    BYTE* GetPixels() const { return m_pPixels; }
    int GetWidth() const { return m_Header.biWidth; }
    int GetHeight() const { return m_Header.biHeight < 0 ? -m_Header.biHeight : m_Header.biHeight; }
    int GetPitch() const { return static_cast<int>(m_nPitch); }
    int GetBytesPerPixel() const { return m_nBytesPerPixel; }
    int* GetMMXFlag() const { return m_pMMXFlag; }
    bool UsePackedPath(int clippedWidth) const
    {
        return m_pMMXFlag && *m_pMMXFlag == 1 && (clippedWidth & 1) == 0;
    }
    HDC GetDC() const { return m_hDC; }
    BITMAPINFOHEADER* GetHeader() { return &m_Header; }
    // Pixels present and the format consistent (positive size, pitch covering a row).
    bool HasPixels() const;
    // Address of pixel (x, y); the caller keeps (x, y) inside the surface.
    BYTE* PixelAt(int x, int y) const
    {
        return m_pPixels + static_cast<size_t>(y) * m_nPitch + static_cast<size_t>(x) * m_nBytesPerPixel;
    }

    // State of the raster effects.
    int GetRasterPhase() const { return m_nRasterPhase; }
    int GetRasterAmplitude() const { return m_nRasterAmplitude; }
    void SetRasterPhase(int phase) { m_nRasterPhase = phase; }
    void SetRasterAmplitude(int amplitude) { m_nRasterAmplitude = amplitude; }

    // Basic blits; the destination is this surface.
    void Copy(int dx, int dy, int w, int h, const CSurface* src, int sx, int sy);
    void Fill(int x, int y, int w, int h, COLORREF colour);
    void ClearRect(int x, int y, int w, int h);
    void BlendConst(int dx, int dy, int w, int h, const CSurface* src, int sx, int sy, int alpha);
    void BlendAlpha(int dx, int dy, int w, int h, const CSurface* src, int sx, int sy);
    void BlendAlphaOpacity(int dx, int dy, int w, int h, const CSurface* src, int sx, int sy, int opacity);
    void BlendOver(int dx, int dy, int w, int h, const CSurface* a, int ax, int ay,
                   const CSurface* b, int bx, int by);
    void BlendAlphaAdd(int dx, int dy, int w, int h, const CSurface* a, int ax, int ay,
                       const CSurface* b, int bx, int by);
    void AddSaturate(int dx, int dy, int w, int h, const CSurface* src, int sx, int sy);
    void Copy24To32(int dx, int dy, int w, int h, const CSurface* src24, int sx, int sy);
    void Copy32To24(int dx, int dy, int w, int h, const CSurface* src32, int sx, int sy);
    void BlendLut(int dx, int dy, int w, int h, const CSurface* a, int ax, int ay,
                  const CSurface* b, int bx, int by, const BYTE* table);

    // Scaling.
    void Stretch(int dx, int dy, int dw, int dh, const CSurface* src, int sx, int sy, int sw, int sh,
                 int useAlpha);
    void Shrink2(int dx, int dy, int w, int h, const CSurface* src, int sx, int sy, int ignored);
    void Shrink4(int dx, int dy, int w, int h, const CSurface* src, int sx, int sy, int ignored);
    void DrawScaled(int dx, int dy, int dw, int dh, const CSurface* src, int sx, int sy, int sw, int sh,
                    int smooth, int useAlpha);
    void DrawZoom(int cx, int cy, const CSurface* src, int scx, int scy, float zoom, int smooth,
                  int useAlpha, RECT* out, int draw);
    void Rotate(int dx, int dy, int dw, int dh, const CSurface* src, int sx, int sy, int sw, int sh,
                int rcx, int rcy, float angle, const CSurface* backing);
    void DrawRotZoom(int cx, int cy, const CSurface* src, int scx, int scy, float zoom, int rcx, int rcy,
                     float angle, const CSurface* backing);

    // 8-bit planes.
    void Stretch8(int dx, int dy, int dw, int dh, const CSurface* src8, int sx, int sy, int sw, int sh,
                  int flip);
    void ExpandMask(int dx, int dy, int dw, int dh, const CSurface* src8, int sx, int sy, int sw, int sh,
                    float factor, int flip);

    // Tints and silhouettes.
    void CopyTinted(int dx, int dy, int w, int h, const CSurface* src, int sx, int sy,
                    int r, int g, int b, int a);
    void BlendTinted(int dx, int dy, int w, int h, const CSurface* src, int sx, int sy,
                     int r, int g, int b, int a);
    void BlitTinted(int dx, int dy, int w, int h, const CSurface* src, int sx, int sy,
                    int r, int g, int b, int a, int useAlpha);
    void DrawTinted(int dx, int dy, int w, int h, const CSurface* src, int sx, int sy, DWORD tint,
                    int useAlpha);
    void BlendSilhouette(int dx, int dy, int w, int h, const CSurface* src, int sx, int sy,
                         int r, int g, int b);
    void BlendSilhouetteRgb(int dx, int dy, int w, int h, const CSurface* src, int sx, int sy,
                            COLORREF colour);

    // Colour filters, in place on (x, y, w, h).
    void FilterMono(int x, int y, int w, int h);
    void FilterSepia(int x, int y, int w, int h);
    void FilterRed(int x, int y, int w, int h);
    void FilterBlue(int x, int y, int w, int h);
    void FilterNegative(int x, int y, int w, int h);
    void FilterWarm(int x, int y, int w, int h);
    void FilterGreen(int x, int y, int w, int h);
    void FilterDeepRed(int x, int y, int w, int h);

private:
    CSurface(const CSurface&) = delete;
    CSurface& operator=(const CSurface&) = delete;

    // Both surfaces have pixels and this one is 32-bit (and src too when src32).
    bool CanBlit(const CSurface* src) const;

    HDC m_hDC;
    HBITMAP m_hBitmap;
    HGDIOBJ m_hOldBitmap;
    BYTE* m_pPixels;
    void* m_pHeapBlock;
    int m_nBitsPerPixel;
    int m_nReserved;
    int m_nUser;
    BITMAPINFOHEADER m_Header;
    DWORD m_nPitch;
    WORD m_nBytesPerPixel;
    int* m_pMMXFlag;
    int m_nRasterPhase;
    int m_nRasterAmplitude;
};

// Address of the pixel bits behind the header of a packed DIB.
BYTE* DibBitsOffset(BITMAPINFOHEADER* header);

// The inner loop of BlendLut: each output byte is A when A = B, else table[A × 256 + B].
void LutBlendBytes(const BYTE* a, const BYTE* b, BYTE* dst, int bytesPerRow, int rows,
                   int skipA, int skipB, int skipDst, const BYTE* table);

// The packed mix of the blends over rows of an even width w: each byte becomes
// sat(t + ((s − t) × wt >> 7)), wt = weight (0..127), or each pixel of s's alpha >> 1 when weight
// is negative. dst may be t.
void PackedMixRows(BYTE* dst, ptrdiff_t dPitch, const BYTE* s, ptrdiff_t sPitch, const BYTE* t, ptrdiff_t tPitch,
                   int w, int h, int weight);

// Nearest-neighbour scale tables: out[i] = trunc(i × srcSize / n + 0.5) + offset, as pixels, as
// byte offsets of 32-bit pixels, or as row offsets of the surface.
void BuildScaleTable(int* out, int offset, int srcSize, int n);
void BuildScaleTableX4(int* out, int offset, int srcSize, int n);
void BuildScaleTablePitch(int* out, int offset, int ignored, int srcSize, int n, const CSurface* surface);
void BuildScaleTable2(int* out, int srcSize, int n, int offset);
