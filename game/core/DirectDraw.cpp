/*
 * Holds the picture of a movie in a 24-bit system-memory surface and copies it to a window. Init
 * has to succeed first, since surfaces are made through m_pDD; CreateMovieSurface then fills
 * m_Movie and BlitMovie copies from it. Creating, copying and releasing all take m_Lock, the lock
 * GetLock hands out, so the surface cannot be swapped in the middle of a copy. Without a surface
 * BlitMovie does nothing.
 */
#include "game/core/DirectDraw.h"

#include <cstring>

#include "framework/AppServices.h"

CDirectDraw::CDirectDraw()
    : m_hWnd(NULL), m_pDD(NULL), m_Primary(), m_Offscreen(), m_Movie(), m_pClipper(NULL),
      m_nMode(0), m_bExclusive(1)
{
}

CDirectDraw::~CDirectDraw()
{
    Release();
}

// Needs COM initialised on the calling thread, because the object comes from CoCreateInstance.
int CDirectDraw::Init(HWND hwnd)
{
    m_hWnd = hwnd;
    m_bExclusive = 0;
    IDirectDraw7* dd7 = NULL;
    HRESULT hr = CoCreateInstance(CLSID_DirectDraw7, NULL,
                                  CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER,
                                  IID_IDirectDraw7, reinterpret_cast<void**>(&dd7));
    if (FAILED(hr) || !dd7)
        return 0;
    // An object made by CoCreateInstance must be initialised before use. Software emulation is
    // tried first, the active display driver second.
    if (FAILED(dd7->Initialize(reinterpret_cast<GUID*>(DDCREATE_EMULATIONONLY))) &&
        FAILED(dd7->Initialize(NULL))) {
        dd7->Release();
        return 0;
    }
    // QueryInterface takes its own reference, so m_pDD stays valid after dd7 is released.
    hr = dd7->QueryInterface(IID_IDirectDraw2, reinterpret_cast<void**>(&m_pDD));
    dd7->Release();
    if (FAILED(hr) || !m_pDD) {
        m_pDD = NULL;
        return 0;
    }
    if (FAILED(m_pDD->SetCooperativeLevel(hwnd, DDSCL_NORMAL)))
        return 0;
    return 1;
}

int CDirectDraw::SetMode(int mode)
{
    m_nMode = mode;
    return 1;
}

// The DC goes back before the surface it belongs to is released. Zeroing the record makes a second
// call harmless.
void CDirectDraw::ReleaseSurface(DirectDrawSurfaceRecord* record)
{
    if (record->pSurface) {
        if (record->hDC)
            record->pSurface->ReleaseDC(record->hDC);
        record->pSurface->Release();
    }
    std::memset(record, 0, sizeof(*record));
}

int CDirectDraw::CreateMovieSurface(DWORD width, DWORD height)
{
    int made = CreateMovieSurfaceLocked(width, height);
    // The box waits for the player: not while the movie thread's lock is held.
    if (made < 0)
        AppMessageBox("CreateSurface()のエラーです。\nビデオカードドライバを最新の物に更新してください。\n"
                      "詳細は各ビデオカードまたはビデオカードドライバの製造元にお問い合わせください。",
                      0);
    return made > 0 ? 1 : 0;
}

int CDirectDraw::CreateMovieSurfaceLocked(DWORD width, DWORD height)
{
    // The movie thread renders into this surface: replace it only under the lock.
    CLockGuard guard(&m_Lock);
    // The old surface goes first, so after a failure there is no movie surface at all.
    ReleaseSurface(&m_Movie);
    if (!m_pDD)
        return 0;
    DDSURFACEDESC desc;
    std::memset(&desc, 0, sizeof(desc));
    desc.dwSize = sizeof(desc);
    desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
    desc.dwWidth = width;
    desc.dwHeight = height;
    // The pixel format is a structure with a size field of its own, which DirectDraw checks apart
    // from desc.dwSize.
    desc.ddpfPixelFormat.dwSize = sizeof(DDPIXELFORMAT);
    desc.ddpfPixelFormat.dwFlags = DDPF_RGB;
    desc.ddpfPixelFormat.dwRGBBitCount = 24;
    desc.ddpfPixelFormat.dwRBitMask = 0xFF0000;
    desc.ddpfPixelFormat.dwGBitMask = 0x00FF00;
    desc.ddpfPixelFormat.dwBBitMask = 0x0000FF;
    desc.ddpfPixelFormat.dwRGBAlphaBitMask = 0;
    IDirectDrawSurface* surface = NULL;
    if (FAILED(m_pDD->CreateSurface(&desc, &surface, NULL)) || !surface)
        return -1;
    DDSURFACEDESC locked;
    std::memset(&locked, 0, sizeof(locked));
    locked.dwSize = sizeof(locked);
    if (FAILED(surface->Lock(NULL, &locked, DDLOCK_WAIT, NULL)) || !locked.lpSurface ||
        locked.lPitch <= 0) {
        surface->Release();
        return 0;
    }
    // Clears to black by pitch, not width, because rows may be padded: 640x480 needs at least 1920
    // bytes a row, so 921600 or more.
    std::memset(locked.lpSurface, 0, static_cast<size_t>(locked.lPitch) * height);
    void* pixels = locked.lpSurface;
    surface->Unlock(NULL);
    // m_Movie is filled only after every step worked; BlitMovie takes a non-null pSurface as ready
    // to copy.
    m_Movie.pSurface = surface;
    m_Movie.pPixels = pixels;
    m_Movie.nPitch = locked.lPitch;
    m_Movie.nWidth = width;
    m_Movie.nHeight = height;
    return 1;
}

void CDirectDraw::BlitMovie(HDC hdc, int width, int height, int x, int y, int menuShift)
{
    CLockGuard guard(&m_Lock);
    if (!m_Movie.pSurface)
        return;
    // With menuShift 1 the copy starts one menu height down in the surface: for a menu of 20
    // pixels, surface row 20 lands at y.
    int rowOffset = (menuShift == 1) ? GetSystemMetrics(SM_CYMENU) : 0;
    HDC dest = hdc;
    bool ownDC = false;
    if (!dest) {
        dest = GetDC(m_hWnd);
        ownDC = true;
    }
    if (dest) {
        HDC surfaceDC = NULL;
        if (SUCCEEDED(m_Movie.pSurface->GetDC(&surfaceDC))) {
            BitBlt(dest, x, y, width, height, surfaceDC, 0, rowOffset, SRCCOPY);
            m_Movie.pSurface->ReleaseDC(surfaceDC);
        }
        // Only a DC fetched here is given back; one passed in stays with the caller.
        if (ownDC)
            ReleaseDC(m_hWnd, dest);
    }
}

void CDirectDraw::Release()
{
    CLockGuard guard(&m_Lock);
    // Surfaces and clipper go before the DirectDraw object that made them. Each pointer ends null,
    // so the destructor may follow an explicit call.
    ReleaseSurface(&m_Movie);
    ReleaseSurface(&m_Offscreen);
    if (m_pClipper) {
        m_pClipper->Release();
        m_pClipper = NULL;
    }
    ReleaseSurface(&m_Primary);
    if (m_pDD) {
        m_pDD->Release();
        m_pDD = NULL;
    }
}
