// The launchers of the CG album, scene replay, music room, ending list and brand logo.
#include "game/engine/KVT.h"
#include "game/engine/MenuDispatch.h"
#include "game/graphics/Surface.h"
#include "game/graphics/VirtualScreen.h"
#include "game/shell/GameApp.h"

namespace {

// A bitmap header marks top-down rows by a negative height, so -600 is described as 600. A null
// buffer gives an all-zero description.
ScreenBufferDesc FromVirtualScreen(const VirtualScreen* vs)
{
    ScreenBufferDesc d = {};
    if (vs) {
        d.dc = vs->m_hDC;
        d.bits = vs->m_pPixels;
        d.width = vs->m_Header.biWidth;
        d.height = vs->m_Header.biHeight < 0 ? -vs->m_Header.biHeight : vs->m_Header.biHeight;
        d.bitsPerPixel = vs->m_Header.biBitCount;
    }
    return d;
}

// The surface counts its depth in bytes, the description in bits: 3 becomes 24.
ScreenBufferDesc FromSurface(const CSurface* s)
{
    ScreenBufferDesc d = {};
    if (s) {
        d.dc = s->GetDC();
        d.bits = s->GetPixels();
        d.width = s->GetWidth();
        d.height = s->GetHeight();
        d.bitsPerPixel = s->GetBytesPerPixel() * 8;
    }
    return d;
}

// Points into the application's window, which keeps ownership; null when there is no application
// or no window.
CMessageListenerList* MainListeners()
{
    CGameApp* app = GetApp();
    return (app && app->GetWindow()) ? &app->GetWindow()->m_Listeners : nullptr;
}

// A template, so any screen class whose Run takes these arguments can be launched. The
// descriptions are locals, so the screen is detached before they go out of scope.
template <typename Screen>
void LaunchWithBackup(CKVT* core, Screen* screen)
{
    // Without its buffers a screen has nothing to draw on.
    if (!core || !g_pVsDisplay || !g_pVsBackup || !core->m_pVirtualScreen)
        return;
    ScreenBufferDesc display = FromVirtualScreen(g_pVsDisplay);
    ScreenBufferDesc picture = FromSurface(core->m_pVirtualScreen);
    ScreenBufferDesc backup = FromVirtualScreen(g_pVsBackup);
    screen->Run(&display, &picture, &backup, core->m_hWnd, core->m_pKeyManager, MainListeners());
    screen->Detach();
}

// For screens whose Run takes no backup buffer; a missing one therefore does not keep them from
// running.
template <typename Screen>
void LaunchWithoutBackup(CKVT* core, Screen* screen)
{
    if (!core || !g_pVsDisplay || !core->m_pVirtualScreen)
        return;
    ScreenBufferDesc display = FromVirtualScreen(g_pVsDisplay);
    ScreenBufferDesc picture = FromSurface(core->m_pVirtualScreen);
    screen->Run(&display, &picture, core->m_hWnd, core->m_pKeyManager, MainListeners());
    screen->Detach();
}

} // namespace

// The screen object is a member of the core, so the same one is used at each launch.
void CallCgAlbum()
{
    CKVT* core = GetCore();
    if (core)
        LaunchWithBackup(core, &core->m_AlbumScreen);
}

void CallSceneReplay()
{
    CKVT* core = GetCore();
    if (core)
        LaunchWithBackup(core, &core->m_ReplayScreen);
}

void CallMusicRoom()
{
    CKVT* core = GetCore();
    if (core)
        LaunchWithBackup(core, &core->m_BgmScreen);
}

void CallEndingList()
{
    CKVT* core = GetCore();
    if (core)
        LaunchWithoutBackup(core, &core->m_EndingScreen);
}

// Called by StartUp once the window parts are made and before the main loop's first pass.
void RunBrandLogo()
{
    CKVT* core = GetCore();
    if (core)
        LaunchWithoutBackup(core, &core->m_LogoScreen);
}
