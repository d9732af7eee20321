/*
 * Keeps the game's off-screen pictures as top-down DIB sections, each selected into its own memory
 * DC, so that both direct pixel code and GDI can work on the same memory. Drawing calls wrap a
 * screen in a temporary surface view and need 32-bit pixels, while copies that cannot use views go
 * through BitBlt. One library record holds the window DC, the colour depth, the current screen and
 * the scene view shared by the calls. The window DC and depth therefore have to be set before
 * screens are created, and a current screen chosen before anything is presented. The display mode
 * switch uses the same record to remember the mode it must restore.
 */
#include "game/graphics/VirtualScreen.h"

#include <algorithm>
#include <new>

#include "framework/AppServices.h"
#include "framework/MessageBox.h"
#include "game/core/Settings.h"
#include "game/graphics/AntiFont.h"
#include "game/graphics/Clip.h"
#include "game/graphics/Surface.h"
#include "game/graphics/Transitions.h"

VirtualScreen* g_pVsDisplay = nullptr;
VirtualScreen* g_pVsBackup = nullptr;
VirtualScreen* g_pVsScene = nullptr;
VirtualScreen* g_pVsLayer = nullptr;
BYTE* g_pDisplayBits = nullptr;
BYTE* g_pBackupBits = nullptr;
BYTE* g_pSceneBits = nullptr;
BYTE* g_pLayerBits = nullptr;

// Read by the game-system start-up with the other screen metrics.
int g_menuBarHeight = 0;
int g_menuBarShown = 0;

// Set by the raster commands through the engine core; the raster steps below advance it.
int g_rasterState = 0;

// Held by VsPresent only around its final BitBlt; clamping and clipping are done before it is
// taken.
CLock g_presentLock;

namespace {

const char kVsCaption[] = "vsライブラリエラー";
const char kVsCreateError[] = "VirtualScreen生成エラー";
const char kVsDepthError[] = "VirtualScreen設定エラー";

const int kScreenWidth = 800;
const int kScreenHeight = 600;
// Largest screen the library makes (bytes of pixels).
const unsigned long long kMaxScreenBytes = 64ull * 1024 * 1024;
// Destination extent for copies into a DC whose size the library does not know: the system clips.
const int kUnboundedExtent = 1 << 28;

// The scene view borrows the pixels of a screen, while the temporary surface is created and
// released here. The saved mode has meaning only while bDisplaySwitched is set.
struct VsLibrary {
    HDC hWindowDC = NULL;
    int depth = 32;
    VirtualScreen* pCurrent = nullptr;
    int bDisplaySwitched = 0;
    DEVMODEA savedMode = {};
    CSurface sceneView;
    CSurface tmpSurface;
    // Null selects the system's own ChangeDisplaySettingsA.
    DisplayModeChanger changeDisplay = nullptr;
};

VsLibrary& Lib()
{
    // Built on the first call, so the record is ready whenever a library function first asks for
    // it.
    static VsLibrary s_lib;
    return s_lib;
}

int* MMXFlag()
{
    return AppMMXFlag();
}

void VsError(const char* text)
{
    ShowSystemMessageBox(GetActiveWindow(), text, kVsCaption, MB_OK);
}

int ScreenWidth(const VirtualScreen* s)
{
    return s->m_Header.biWidth;
}

int ScreenHeight(const VirtualScreen* s)
{
    // Screens from VsCreate store a negative height to mark top-down rows; callers here want the
    // plain row count, so -600 gives 600.
    return s->m_Header.biHeight < 0 ? -s->m_Header.biHeight : s->m_Header.biHeight;
}

// Gate for the code that steps through pixels four bytes at a time; a null screen or one without
// pixels also fails it.
bool Is32Bit(const VirtualScreen* s)
{
    return s && s->m_pPixels && s->m_Header.biBitCount == 32;
}

LONG WINAPI SystemChangeDisplay(DEVMODEA* mode, DWORD flags)
{
    return ChangeDisplaySettingsA(mode, flags);
}

// Maps the engine core's raster state to the mode of one raster frame.
int NextRasterMode()
{
    // State 1 gives a single reset frame and moves on to 2, which runs on the following frames.
    // State 3 asks for a stop on each frame until RasterStep sees the effect finish and sets the
    // state to 0.
    if (g_rasterState == 1) {
        g_rasterState = 2;
        return RASTER_RESET;
    }
    if (g_rasterState == 3)
        return RASTER_STOP;
    return RASTER_RUN;
}

} // namespace

void VsSetWindowDC(HDC dc)
{
    // VsReleaseTmpSurface later releases this DC and clears it.
    Lib().hWindowDC = dc;
}

HDC VsGetWindowDC()
{
    return Lib().hWindowDC;
}

void VsSetDepth(int bits)
{
    if (bits != 24 && bits != 32) {
        VsError(kVsDepthError);
        return;
    }
    // Applies to screens created from now on; existing ones keep the depth in their own header.
    // Fills and image draws do nothing on a 24-bit screen.
    Lib().depth = bits;
}

int VsGetDepth()
{
    return Lib().depth;
}

VirtualScreen* VsCreate(int width, int height)
{
    int depth = Lib().depth;
    // Worked out in 64 bits, so large sizes cannot wrap round and slip under the limit. An 800 ×
    // 600 screen at 32 bits takes 1,920,000 bytes; a negative side counts as 0.
    unsigned long long bytes = static_cast<unsigned long long>(width > 0 ? width : 0) *
                               static_cast<unsigned long long>(height > 0 ? height : 0) * (depth / 8);
    VirtualScreen* s = nullptr;
    if (bytes <= kMaxScreenBytes)
        s = new (std::nothrow) VirtualScreen();
    if (!s) {
        VsError(kVsCreateError);
        return nullptr;
    }
    s->m_Header.biSize = sizeof(BITMAPINFOHEADER);
    s->m_Header.biWidth = width;
    // A negative height makes the DIB top-down, so row 0 lies at the start of the pixel memory.
    s->m_Header.biHeight = -height;
    s->m_Header.biPlanes = 1;
    s->m_Header.biBitCount = static_cast<WORD>(depth);
    s->m_Header.biCompression = BI_RGB;
    s->m_Header.biSizeImage = static_cast<DWORD>(bytes);
    void* bits = nullptr;
    // A size of zero or less skips the creation and leaves bits null, so the check below reports
    // it like any other failure.
    if (width > 0 && height > 0)
        s->m_hBitmap = CreateDIBSection(Lib().hWindowDC, reinterpret_cast<BITMAPINFO*>(&s->m_Header),
                                        DIB_RGB_COLORS, &bits, NULL, 0);
    if (!s->m_hBitmap || !bits) {
        VsError(kVsCreateError);
        if (s->m_hBitmap)
            DeleteObject(s->m_hBitmap);
        delete s;
        return nullptr;
    }
    s->m_pPixels = static_cast<BYTE*>(bits);
    s->m_hDC = CreateCompatibleDC(NULL);
    // The bitmap that the new DC came with is kept, because VsRelease has to put it back.
    if (s->m_hDC)
        s->m_hOldBitmap = SelectObject(s->m_hDC, s->m_hBitmap);
    if (!s->m_hDC || !s->m_hOldBitmap) {
        // A screen without its DC cannot be presented: refuse it as a whole.
        VsError(kVsCreateError);
        if (s->m_hDC)
            DeleteDC(s->m_hDC);
        DeleteObject(s->m_hBitmap);
        delete s;
        return nullptr;
    }
    return s;
}

void VsRelease(VirtualScreen* screen)
{
    if (!screen)
        return;
    // Without this, VsPresent would go on reading a deleted screen.
    if (Lib().pCurrent == screen)
        Lib().pCurrent = nullptr;
    // GDI does not delete a bitmap that is still selected into a DC, so the original one goes back
    // first. Deleting the DIB section also frees its pixels, so no view of this screen may be used
    // afterwards.
    if (screen->m_hDC && screen->m_hOldBitmap)
        SelectObject(screen->m_hDC, screen->m_hOldBitmap);
    if (screen->m_hBitmap)
        DeleteObject(screen->m_hBitmap);
    if (screen->m_hDC)
        DeleteDC(screen->m_hDC);
    delete screen;
}

void VsSetCurrent(VirtualScreen* screen)
{
    Lib().pCurrent = screen;
}

void VsClearCurrent()
{
    Lib().pCurrent = nullptr;
}

VirtualScreen* VsGetCurrent()
{
    return Lib().pCurrent;
}

BYTE* VsGetBits(const VirtualScreen* screen)
{
    return screen ? screen->m_pPixels : nullptr;
}

void VsMakeView(CSurface* view, const VirtualScreen* screen)
{
    // The screen must not be null; callers check that first. The height is passed with its sign,
    // and the view draws straight into the screen's memory.
    view->AttachBits(screen->m_Header.biWidth, screen->m_Header.biHeight, screen->m_Header.biBitCount,
                     screen->m_pPixels);
    view->SetMMXFlag(MMXFlag());
}

int* VsMMXFlag()
{
    return MMXFlag();
}

int VsCreateTmpSurface(HWND hwnd, VirtualScreen* scene, VirtualScreen*)
{
    VsLibrary& lib = Lib();
    // Uses the stored window DC, so VsSetWindowDC has to come before this call.
    InitGlyphCache(hwnd, lib.hWindowDC);
    if (scene)
        VsMakeView(&lib.sceneView, scene);
    lib.tmpSurface.Release();
    // Success needs both the right status and actual pixels. The function then returns 0;
    // otherwise it returns the message box's result.
    if (lib.tmpSurface.Create(hwnd, kScreenWidth, kScreenHeight, 32, SURFACE_HEAP, MMXFlag(), 0) != SURFACE_OK ||
        !lib.tmpSurface.GetPixels()) {
        lib.tmpSurface.Release();
        return AppMessageBox("Tmp Surface の作成に失敗しました。", MB_OK);
    }
    return 0;
}

void VsReleaseTmpSurface()
{
    VsLibrary& lib = Lib();
    lib.tmpSurface.Release();
    // Detaches the view from the scene's memory, which it does not own.
    lib.sceneView.AttachBits(0, 0, 32, nullptr);
    // Released for the window it belongs to, once.
    if (lib.hWindowDC) {
        ReleaseDC(WindowFromDC(lib.hWindowDC), lib.hWindowDC);
        lib.hWindowDC = NULL;
    }
}

CSurface* VsGetSceneView()
{
    return &Lib().sceneView;
}

CSurface* VsGetTmpSurface()
{
    return &Lib().tmpSurface;
}

void VsFill(VirtualScreen* screen, COLORREF colour)
{
    if (!Is32Bit(screen))
        return;
    CSurface view;
    VsMakeView(&view, screen);
    view.Fill(0, 0, view.GetWidth(), view.GetHeight(), colour);
}

void VsCopyRect(int x0, int x1, int y0, int y1, int dx, int dy, VirtualScreen* src, VirtualScreen* dst)
{
    if (!src || !dst || !src->m_hDC || !dst->m_hDC)
        return;
    // Both ends are inclusive, so 0 to 799 gives 800 columns. The 64-bit sum keeps extreme ends
    // from overflowing before the width is limited.
    long long lw = static_cast<long long>(x1) - x0 + 1;
    long long lh = static_cast<long long>(y1) - y0 + 1;
    if (lw <= 0 || lh <= 0)
        return;
    int w = static_cast<int>(std::min(lw, static_cast<long long>(kUnboundedExtent)));
    int h = static_cast<int>(std::min(lh, static_cast<long long>(kUnboundedExtent)));
    int sx = x0, sy = y0;
    bool toWindow = dst->m_hDC == Lib().hWindowDC;
    int dstW = toWindow ? kUnboundedExtent : ScreenWidth(dst);
    int dstH = toWindow ? kUnboundedExtent : ScreenHeight(dst);
    // Compared before clipping, since ClipRect may move dx and dy while x0 and y0 keep the
    // requested values.
    bool samePlace = dx == x0 && dy == y0;
    if (!ClipRect(dstW, dstH, dx, dy, w, h, ScreenWidth(src), ScreenHeight(src), sx, sy))
        return;
    // Only a copy to the same position between two 32-bit screens takes the direct path; shifted
    // copies, other depths and the window go through BitBlt.
    if (!toWindow && samePlace && Is32Bit(src) && Is32Bit(dst)) {
        CSurface from, to;
        VsMakeView(&from, src);
        VsMakeView(&to, dst);
        to.Copy(dx, dy, w, h, &from, sx, sy);
        return;
    }
    BitBlt(dst->m_hDC, dx, dy, w, h, src->m_hDC, sx, sy, SRCCOPY);
}

void VsDrawIndexed(VirtualScreen* screen, const RGBQUAD* palette, const BYTE* pixels, int x, int y,
                   int w, int h)
{
    if (!Is32Bit(screen) || !pixels)
        return;
    const RGBQUAD* pal = palette ? palette : screen->m_Palette;
    int sx = 0, sy = 0;
    // The full width is kept as the row stride, because clipping reduces w. An image 100 wide
    // drawn at x = -20 keeps 80 columns, and its row j starts at j × 100 + 20.
    int srcW = w, srcH = h;
    if (!ClipRect(ScreenWidth(screen), ScreenHeight(screen), x, y, w, h, srcW, srcH, sx, sy))
        return;
    CSurface view;
    VsMakeView(&view, screen);
    for (int j = 0; j < h; ++j) {
        const BYTE* s = pixels + static_cast<size_t>(sy + j) * srcW + sx;
        BYTE* d = view.PixelAt(x, y + j);
        for (int i = 0; i < w; ++i, d += 4) {
            BYTE index = s[i];
            // Index 0 is transparent; the loop header still moves the destination on by one pixel.
            if (index == 0)
                continue;
            d[0] = pal[index].rgbBlue;
            d[1] = pal[index].rgbGreen;
            d[2] = pal[index].rgbRed;
            d[3] = 0;
        }
    }
}

void VsDrawImage(VirtualScreen* screen, const BYTE* bits, int x, int y, int w, int h, int additive,
                 int alpha)
{
    if (!Is32Bit(screen) || !bits)
        return;
    int sx = 0, sy = 0;
    int srcW = w, srcH = h;
    if (!ClipRect(ScreenWidth(screen), ScreenHeight(screen), x, y, w, h, srcW, srcH, sx, sy))
        return;
    CSurface view, image;
    VsMakeView(&view, screen);
    image.AttachBits(srcW, srcH, 32, const_cast<BYTE*>(bits));
    image.SetMMXFlag(MMXFlag());
    // Additive drawing takes precedence and ignores alpha; without it, an alpha of 255 becomes a
    // plain copy.
    if (additive)
        view.AddSaturate(x, y, w, h, &image, sx, sy);
    else if (alpha != 255)
        view.BlendConst(x, y, w, h, &image, sx, sy, alpha);
    else
        view.Copy(x, y, w, h, &image, sx, sy);
}

void VsResetRaster()
{
    // The phase and amplitude live in the surface drawn into, so the reset must use the same scene
    // view as RasterStep.
    ResetRasterWave(&Lib().sceneView);
}

namespace {

int RasterStep(VirtualScreen* src, bool ripple)
{
    // Leaves before NextRasterMode, so a pending reset is not used up by a frame that draws
    // nothing.
    if (!src || !src->m_pPixels)
        return 0;
    int mode = NextRasterMode();
    CSurface view;
    VsMakeView(&view, src);
    CSurface* scene = &Lib().sceneView;
    int done = ripple ? RasterRipple(scene, &view, mode) : RasterWave(scene, &view, mode);
    if (done)
        g_rasterState = 0;
    return done;
}

} // namespace

int VsRasterWave(int, VirtualScreen* src)
{
    return RasterStep(src, false);
}

int VsRasterRipple(int, VirtualScreen* src)
{
    return RasterStep(src, true);
}

int VsPresent(int x0, int x1, int y0, int y1, int dx, int dy, HDC hdc)
{
    VirtualScreen* cur = Lib().pCurrent;
    if (!cur || !cur->m_hDC)
        return 0;
    HDC target = hdc ? hdc : Lib().hWindowDC;
    if (!target)
        return 0;
    // The ends are inclusive yet may reach 800, which makes a width of 801; clipping against the
    // current screen cuts the excess column.
    x0 = std::min(std::max(x0, 0), kScreenWidth);
    x1 = std::min(std::max(x1, 0), kScreenWidth);
    dx = std::min(std::max(dx, 0), kScreenWidth);
    y0 = std::min(std::max(y0, 0), kScreenHeight);
    y1 = std::min(std::max(y1, 0), kScreenHeight);
    dy = std::min(std::max(dy, 0), kScreenHeight);
    int w = x1 - x0 + 1;
    int h = y1 - y0 + 1;
    // The target's size is unknown, so a huge extent stands in for it and the system clips there.
    if (!ClipRect(kUnboundedExtent, kUnboundedExtent, dx, dy, w, h, ScreenWidth(cur), ScreenHeight(cur), x0, y0))
        return 0;
    CLockGuard guard(&g_presentLock);
    return BitBlt(target, dx, dy, w, h, cur->m_hDC, x0, y0, SRCCOPY) ? 1 : 0;
}

int PresentRect(int dx, int dy, int sx, int sy, int w, int h, HDC hdc)
{
    if (w <= 0 || h <= 0)
        return 0;
    // Past the screen's size nothing more is shown; the limit keeps the sums inside int.
    w = std::min(w, kUnboundedExtent);
    h = std::min(h, kUnboundedExtent);
    // With position and size each limited to 2^28, their sum stays within 2^29 and fits an int.
    sx = std::min(std::max(sx, -kUnboundedExtent), kUnboundedExtent);
    sy = std::min(std::max(sy, -kUnboundedExtent), kUnboundedExtent);
    int x1 = sx + w - 1;
    int y1 = sy + h - 1;
    if (g_settings.windowed == 0 && g_menuBarShown) {
        // Output moves up by the menu bar's height in full-screen mode. With dy = 10 and a bar of
        // 30, top is -20: the first 20 source rows are dropped and the rest starts at row 0.
        long long top = static_cast<long long>(dy) - g_menuBarHeight;
        if (top < 0) {
            // The rows that would lie under the menu bar are not shown.
            long long cut = -top;
            if (cut >= h)
                return 0;
            return VsPresent(sx, x1, sy + static_cast<int>(cut), y1, dx, 0, hdc);
        }
        return VsPresent(sx, x1, sy, y1, dx, static_cast<int>(top), hdc);
    }
    return VsPresent(sx, x1, sy, y1, dx, dy, hdc);
}

DisplayModeChanger VsSetDisplayModeChanger(DisplayModeChanger changer)
{
    // The former changer is returned so that the caller can put it back.
    DisplayModeChanger previous = Lib().changeDisplay;
    Lib().changeDisplay = changer;
    return previous;
}

int VsIsDisplayModeSwitched()
{
    return Lib().bDisplaySwitched;
}

int VsToggleDisplayMode(int width, int height)
{
    VsLibrary& lib = Lib();
    DisplayModeChanger change = lib.changeDisplay ? lib.changeDisplay : SystemChangeDisplay;
    // When a switch is in force, the call restores the saved mode and ignores width and height. A
    // refused restore keeps the flag, so a later call tries again.
    if (lib.bDisplaySwitched) {
        if (change(&lib.savedMode, 0) != DISP_CHANGE_SUCCESSFUL)
            return 0;
        lib.bDisplaySwitched = 0;
        return 1;
    }
    if (width <= 0 || height <= 0)
        return 0; // no mode to switch to
    OSVERSIONINFOA version = {};
    version.dwOSVersionInfoSize = sizeof(version);
    if (!GetVersionExA(&version))
        return 0;
    HDC screen = GetDC(NULL);
    DEVMODEA mode = {};
    mode.dmSize = sizeof(DEVMODEA);
    mode.dmDriverExtra = 0;
    mode.dmPelsWidth = static_cast<DWORD>(GetDeviceCaps(screen, HORZRES));
    mode.dmPelsHeight = static_cast<DWORD>(GetDeviceCaps(screen, VERTRES));
    mode.dmBitsPerPel = static_cast<DWORD>(GetDeviceCaps(screen, BITSPIXEL));
    mode.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;
    // The refresh rate is recorded only on NT-based systems, so elsewhere the restore does not
    // request one.
    if (version.dwPlatformId == VER_PLATFORM_WIN32_NT) {
        mode.dmDisplayFrequency = static_cast<DWORD>(GetDeviceCaps(screen, VREFRESH));
        mode.dmFields |= DM_DISPLAYFREQUENCY;
    }
    ReleaseDC(NULL, screen);
    // Stored before the change, while the device still reports the old mode; it is read only once
    // the flag is set.
    lib.savedMode = mode;
    DEVMODEA wanted = mode;
    wanted.dmPelsWidth = static_cast<DWORD>(width);
    wanted.dmPelsHeight = static_cast<DWORD>(height);
    // Depth and refresh rate are still in the copied structure, but leaving out their flags means
    // only the size is requested.
    wanted.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
    // CDS_FULLSCREEN makes the change temporary, so it is not saved as the user's setting.
    if (change(&wanted, CDS_FULLSCREEN) != DISP_CHANGE_SUCCESSFUL)
        return 0;
    lib.bDisplaySwitched = 1;
    return 1;
}
