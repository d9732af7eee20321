#pragma once
#include <windows.h>
#include <ddraw.h>

#include "framework/Lock.h"

// A DirectDraw surface with the DC taken from it and its pixel layout.
struct DirectDrawSurfaceRecord {
    IDirectDrawSurface* pSurface;
    HDC hDC;
    void* pPixels;
    LONG nPitch;
    DWORD nWidth;
    DWORD nHeight;
};

// The DirectDraw object of the movie player: one 24-bit system-memory surface that DirectShow
// renders into, copied into the main window by BlitMovie.
class CDirectDraw {
public:
    CDirectDraw();
    ~CDirectDraw();

    int Init(HWND hwnd);
    int SetMode(int mode);
    int CreateMovieSurface(DWORD width, DWORD height);
    void BlitMovie(HDC hdc, int width, int height, int x, int y, int menuShift);
    void Release();

    IDirectDraw2* GetDirectDraw() { return m_pDD; }
    const DirectDrawSurfaceRecord& GetMovieSurface() const { return m_Movie; }
    CLock* GetLock() { return &m_Lock; }

private:
    CDirectDraw(const CDirectDraw&) = delete;
    CDirectDraw& operator=(const CDirectDraw&) = delete;

    static void ReleaseSurface(DirectDrawSurfaceRecord* record);
    // 1 made, 0 nothing to make it with, -1 DirectDraw refused the surface.
    int CreateMovieSurfaceLocked(DWORD width, DWORD height);

    HWND m_hWnd;
    IDirectDraw2* m_pDD;
    DirectDrawSurfaceRecord m_Primary;
    DirectDrawSurfaceRecord m_Offscreen;
    DirectDrawSurfaceRecord m_Movie;
    IDirectDrawClipper* m_pClipper;
    int m_nMode;
    int m_bExclusive;
    CLock m_Lock;
};
