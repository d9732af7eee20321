/*
 * Plays movies through the application's DirectDraw object and runs the core's movie screen. The
 * host looks that object up again on each call, so a missing one gives 0, null or no drawing.
 * RunCoreMovieScreen installs the host, describes the display and the core's picture as buffers,
 * runs the screen and then detaches it.
 */
#include "game/engine/links/MovieLinks.h"

#include "framework/Window.h"
#include "game/core/DirectDraw.h"
#include "game/core/Settings.h"
#include "game/engine/links/AppLinks.h"
#include "game/engine/GameSystem.h"
#include "game/engine/KVT.h"
#include "game/engine/links/ScreenBuffers.h"
#include "game/graphics/Surface.h"
#include "game/graphics/VirtualScreen.h"
#include "game/screens/MainMenu.h"
#include "game/sound/Movie.h"

namespace {

class CAppMovieHost : public CMovieHost {
public:
    int CreateMovieSurface(DWORD width, DWORD height) override
    {
        CDirectDraw* dd = GetAppLinks()->DirectDraw();
        return dd ? dd->CreateMovieSurface(width, height) : 0;
    }
    IDirectDrawSurface* MovieSurface() override
    {
        CDirectDraw* dd = GetAppLinks()->DirectDraw();
        return dd ? dd->GetMovieSurface().pSurface : nullptr;
    }
    void BlitMovie(HDC hdc, int width, int height, int x, int y, int menuShift) override
    {
        if (CDirectDraw* dd = GetAppLinks()->DirectDraw())
            dd->BlitMovie(hdc, width, height, x, y, menuShift);
    }
    HDC WindowDC() override { return g_hWindowDC; }
    bool IsAppDestroyed() override
    {
        return GetAppLinks()->State() == APP_DESTROYED;
    }
    bool IsMenuBarOverFullScreen() override
    {
        // Both must hold: a menu bar shown in windowed mode does not count.
        return g_settings.windowed != 1 && g_menuBarShown == 1;
    }
};

CAppMovieHost s_appHost;

} // namespace

void InstallMovieHost()
{
    SetMovieHost(&s_appHost);
}

int RunCoreMovieScreen(const char* path, int x, int y)
{
    CKVT* core = GetCore();
    CWindow* window = GetAppLinks()->MainWindow();
    // Tested before anything is installed, so a call that fails here changes nothing.
    if (!core || !window || !path)
        return -1;
    InstallMovieHost();
    ScreenBufferDesc display = DescOf(g_pVsDisplay);
    ScreenBufferDesc picture = DescOf(core->m_pVirtualScreen);
    int result = core->m_MovieScreen.Run(&display, &picture, core->m_hWnd, core->m_pKeyManager,
                                         &window->m_Listeners, path, x, y);
    // Detach comes before the return, while display and picture, which Run received by address,
    // still exist.
    core->m_MovieScreen.Detach();
    return result;
}
