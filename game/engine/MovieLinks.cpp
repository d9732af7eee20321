/*
 * Connects the movie player to the running application and starts the core's movie screen. The
 * host object answers the player's requests from the DirectDraw object, the window DC and the
 * application state, looked up at each call. It is installed before the screen runs, because
 * playback draws through it.
 */
#include "game/engine/MovieLinks.h"

#include "game/engine/GameSystem.h"
#include "game/engine/KVT.h"
#include "game/engine/ScreenBuffers.h"
#include "game/graphics/Surface.h"
#include "game/graphics/VirtualScreen.h"
#include "game/screens/MainMenu.h"
#include "game/screens/Settings.h"
#include "game/sound/Movie.h"
#include "game/shell/DirectDraw.h"
#include "game/shell/GameApp.h"

namespace {

class CAppMovieHost : public CMovieHost {
public:
    // Without a DirectDraw object this reports 0, and MovieSurface gives null.
    int CreateMovieSurface(DWORD width, DWORD height) override
    {
        CDirectDraw* dd = GetDirectDraw();
        return dd ? dd->CreateMovieSurface(width, height) : 0;
    }
    IDirectDrawSurface* MovieSurface() override
    {
        CDirectDraw* dd = GetDirectDraw();
        return dd ? dd->GetMovieSurface().pSurface : nullptr;
    }
    void BlitMovie(HDC hdc, int width, int height, int x, int y, int menuShift) override
    {
        if (CDirectDraw* dd = GetDirectDraw())
            dd->BlitMovie(hdc, width, height, x, y, menuShift);
    }
    HDC WindowDC() override { return g_hWindowDC; }
    // A missing application counts as destroyed.
    bool IsAppDestroyed() override
    {
        CGameApp* app = GetApp();
        return !app || app->GetState() == APP_DESTROYED;
    }
    bool IsMenuBarOverFullScreen() override
    {
        return g_settings.windowed != 1 && g_menuBarShown == 1;
    }
};

// Static, because SetMovieHost is given its address and the object must outlive the call.
CAppMovieHost s_appHost;

} // namespace

void InstallMovieHost()
{
    SetMovieHost(&s_appHost);
}

// Gives -1 when the core, the window or the path is missing, otherwise the screen's own result.
int RunCoreMovieScreen(const char* path, int x, int y)
{
    CKVT* core = GetCore();
    CGameApp* app = GetApp();
    CWindow* window = app ? app->GetWindow() : nullptr;
    if (!core || !window || !path)
        return -1;
    InstallMovieHost();
    ScreenBufferDesc display = DescOf(g_pVsDisplay);
    ScreenBufferDesc picture = DescOf(core->m_pVirtualScreen);
    int result = core->m_MovieScreen.Run(&display, &picture, core->m_hWnd, core->m_pKeyManager,
                                         &window->m_Listeners, path, x, y);
    // Detached before returning, while the local buffer descriptions whose addresses Run received
    // still exist.
    core->m_MovieScreen.Detach();
    return result;
}
