#pragma once
#include <windows.h>

class CSurface;

// One decorative picture of the text window (the name window, the message cell, the name cell),
// loaded once and blended onto the display screen's pixels, whole or clipped to a rectangle.
class CWindowPart {
public:
    CWindowPart();
    ~CWindowPart();

    // The name window "namewnd1.pxl"; 1 when the picture was made and decoded. A missing file
    // gives no picture and no message.
    int CreateNameWindow(HWND hwnd, int reserved, void* bits, int width, int height, int bpp);
    // A cell from a 24-bit BMP; 1 or 0 as above.
    int CreateCell(HWND hwnd, int reserved, void* bits, int width, int height, int bpp,
                   const char* file);
    // 1 when drawn; 0 when there is no destination or no picture with pixels.
    int DrawWhole(int x, int y);
    // The picture placed at (x, y), only its part inside r (inclusive corners), at alpha.
    int DrawClipped(int x, int y, const RECT* r, int alpha);

    // The file's headers were read (the picture file exists and holds them).
    bool HasHeaders() const { return m_bHeaders; }
    int HeaderWidth() const { return m_InfoHeader.biWidth; }
    int HeaderHeight() const
    {
        return m_InfoHeader.biHeight < 0 ? -m_InfoHeader.biHeight : m_InfoHeader.biHeight;
    }
    CSurface* GetPicture() const { return m_pPicture; }

private:
    CWindowPart(const CWindowPart&) = delete;
    CWindowPart& operator=(const CWindowPart&) = delete;

    // Reads the file's headers and makes the picture; 0 (with the message shown) when the picture
    // cannot be made, -1 when the file is missing.
    int Prepare(HWND hwnd, void* bits, int width, int height, int bpp, const char* file,
                const char* surfaceError, const char* loadError);
    bool CanDraw() const;

    CSurface* m_pDestination;
    CSurface* m_pPicture;
    BITMAPFILEHEADER m_FileHeader;
    BITMAPINFOHEADER m_InfoHeader;
    bool m_bHeaders;
};

// The rectangles that one pass changes on the display screen, shown in the window as their union
// with one present.
class CDirtyRect {
public:
    typedef int (*Presenter)(int dx, int dy, int sx, int sy, int w, int h, HDC hdc);

    void Reset();
    // Source (sx, sy, w, h) on the screen and destination (dx, dy, w, h) in the window.
    void Add(int dx, int dy, int sx, int sy, int w, int h);
    // Presents the union when something was added; the flag stays until Reset.
    void Flush();
    bool IsDirty() const { return m_bDirty != 0; }
    const RECT& Source() const { return m_Source; }
    const RECT& Destination() const { return m_Destination; }

    // The present that Flush calls (PresentRect unless a test puts its own in).
    static Presenter SetPresenter(Presenter presenter);

    RECT m_Source;
    RECT m_Destination;
    int m_bDirty;
};
