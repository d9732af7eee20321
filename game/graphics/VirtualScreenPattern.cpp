#include <cstring>
#include <string>
#include <vector>

#include "framework/MessageListener.h"
#include "game/graphics/DrawGraphic.h"
#include "game/graphics/Graphic.h"
#include "game/graphics/SceneGlobals.h"
#include "game/engine/script/ScriptGlobals.h"
#include "game/graphics/Surface.h"
#include "game/graphics/Transitions.h"
#include "game/graphics/VirtualScreen.h"
#include "game/shell/GameApp.h"

bool ComposeTestPattern();

namespace {

const int kWidth = 800;
const int kHeight = 600;
// Set when the pattern made the screens itself (no game system); then it also frees them.
bool s_bOwnScreens = false;

// The sample game's own pictures, shown in place of the pattern when they are there.
struct SamplePictures {
    Graphic background;
    Graphic character;
    Graphic animation;
    bool loaded;
    bool tried; // looked for once per run: the painter asks on every repaint
};
SamplePictures s_sample;

void FreeSamplePictures()
{
    FreeGraphic(&s_sample.background);
    FreeGraphic(&s_sample.character);
    FreeGraphic(&s_sample.animation);
    s_sample.loaded = false;
}

// True when the game folder's grp folder holds the picture (as .pxl or .bmp); a game without the
// sample pictures shows the pattern without any message.
bool HasLoosePicture(const char* name)
{
    for (const char* ext : {".pxl", ".bmp"}) {
        std::string path = std::string(g_programFolder) + "\\grp\\" + name + ext;
        if (GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES)
            return true;
    }
    return false;
}

// Loads bg01, ch01 and anm01 from the grp folder; false when the background is not there.
bool LoadSamplePictures()
{
    if (s_sample.tried)
        return s_sample.loaded;
    std::memset(&s_sample, 0, sizeof(s_sample));
    s_sample.tried = true;
    if (!HasLoosePicture("bg01"))
        return false;
    LoadGraphic(&s_sample.background, "bg01", 0, g_pGrpArchive, 0);
    if (!s_sample.background.pixels) {
        FreeSamplePictures();
        return false;
    }
    if (HasLoosePicture("ch01"))
        LoadGraphic(&s_sample.character, "ch01", 0, g_pGrpArchive, 0);
    if (HasLoosePicture("anm01"))
        LoadGraphic(&s_sample.animation, "anm01", 0, g_pGrpArchive, 0);
    s_sample.loaded = true;
    return true;
}

// The background, the character standing on the bottom edge and the animation's next frame,
// composed on the scene screen.
void DrawSampleScene()
{
    DrawGraphic(&s_sample.background, 0, 0, g_pVsScene, 0, 0, 0);
    Graphic* ch = &s_sample.character;
    if (ch->pixels)
        DrawGraphic(ch, (kWidth - ch->width) / 2, kHeight - ch->height, g_pVsScene, 0, 0, 0);
    Graphic* anim = &s_sample.animation;
    if (anim->pixels)
        DrawGraphicFrameAnim(anim, g_pVsScene, 40, 40);
}

// Shows the display screen on every repaint and takes the screens down with the window.
class CPatternPainter : public IMessageListener {
public:
    LRESULT OnMessage(HWND hwnd, UINT msg, WPARAM, LPARAM) override
    {
        if (msg == WM_PAINT) {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, &ps);
            ComposeTestPattern();
            PresentRect(ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.left, ps.rcPaint.top,
                        ps.rcPaint.right - ps.rcPaint.left, ps.rcPaint.bottom - ps.rcPaint.top, dc);
            EndPaint(hwnd, &ps);
            return 1;
        }
        if (msg == WM_DESTROY && s_bOwnScreens) {
            s_bOwnScreens = false;
            VsClearCurrent();
            VirtualScreen** screens[4] = {&g_pVsDisplay, &g_pVsBackup, &g_pVsScene, &g_pVsLayer};
            for (VirtualScreen** s : screens) {
                VsRelease(*s);
                *s = nullptr;
            }
            g_pDisplayBits = g_pBackupBits = g_pSceneBits = g_pLayerBits = nullptr;
            VsReleaseTmpSurface();
        }
        if (msg == WM_DESTROY)
            FreeSamplePictures();
        if (msg == WM_DESTROY && GetApp()->GetWindow())
            GetApp()->GetWindow()->m_Listeners.Remove(this);
        return 0;
    }
};

CPatternPainter s_painter;

// Eight colour bars over the upper two thirds, a grey ramp below.
std::vector<BYTE> ColourBars()
{
    static const COLORREF bars[8] = {RGB(235, 235, 235), RGB(235, 235, 16), RGB(16, 235, 235),
                                     RGB(16, 235, 16),   RGB(235, 16, 235), RGB(235, 16, 16),
                                     RGB(16, 16, 235),   RGB(16, 16, 16)};
    std::vector<BYTE> image(static_cast<size_t>(kWidth) * kHeight * 4);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            BYTE* p = &image[(static_cast<size_t>(y) * kWidth + x) * 4];
            if (y < kHeight * 2 / 3) {
                COLORREF c = bars[x / (kWidth / 8)];
                p[0] = GetBValue(c);
                p[1] = GetGValue(c);
                p[2] = GetRValue(c);
            } else {
                BYTE v = static_cast<BYTE>(x * 255 / (kWidth - 1));
                p[0] = p[1] = p[2] = v;
            }
            p[3] = 255;
        }
    }
    return image;
}

} // namespace

// Composes the pattern into every screen (the event mode starts by blacking them out, so each
// repaint composes it again). False when the screens are missing.
bool ComposeTestPattern()
{
    if (g_pVsDisplay && g_pVsScene && g_pVsBackup && LoadSamplePictures()) {
        DrawSampleScene();
        VsCopyRect(0, kWidth - 1, 0, kHeight - 1, 0, 0, g_pVsScene, g_pVsBackup);
        VsCopyRect(0, kWidth - 1, 0, kHeight - 1, 0, 0, g_pVsScene, g_pVsDisplay);
        return true;
    }
    VsSetCurrent(g_pVsDisplay);
    VsFill(g_pVsDisplay, 0);
    if (!g_pVsDisplay || !g_pVsBackup || !g_pVsScene || !g_pVsLayer)
        return false;

    // Scene: colour bars. Backup: a dark checkerboard through the indexed path.
    std::vector<BYTE> bars = ColourBars();
    VsDrawImage(g_pVsScene, bars.data(), 0, 0, kWidth, kHeight, 0, 255);
    VsFill(g_pVsBackup, RGB(24, 32, 64));
    RGBQUAD palette[256] = {};
    palette[1].rgbBlue = 120;
    palette[1].rgbGreen = 80;
    palette[1].rgbRed = 40;
    const int tile = 50;
    std::vector<BYTE> checker(static_cast<size_t>(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            checker[static_cast<size_t>(y) * kWidth + x] = ((x / tile + y / tile) & 1) ? 1 : 0;
    VsDrawIndexed(g_pVsBackup, palette, checker.data(), 0, 0, kWidth, kHeight);

    // Display: the bars through an iris over the checkerboard, a half-transparent bar across it
    // and a corner of the bars copied to the top left.
    CSurface display, scene, backup;
    VsMakeView(&display, g_pVsDisplay);
    VsMakeView(&scene, g_pVsScene);
    VsMakeView(&backup, g_pVsBackup);
    display.Copy(0, 0, kWidth, kHeight, &backup, 0, 0);
    CircleWipe(&display, kWidth / 2, kHeight / 2, 220, &scene, &backup);
    std::vector<BYTE> band(static_cast<size_t>(kWidth) * 40 * 4, 255);
    VsDrawImage(g_pVsDisplay, band.data(), 0, kHeight - 70, kWidth, 40, 0, 96);
    VsCopyRect(0, 99, 0, 99, 20, 20, g_pVsScene, g_pVsDisplay);
    // The game's own redraws copy between the screens: give them all the finished picture.
    scene.Copy(0, 0, kWidth, kHeight, &display, 0, 0);
    backup.Copy(0, 0, kWidth, kHeight, &display, 0, 0);
    return true;
}

void DrawTestPattern(HWND hwnd)
{
    // The game system makes the screens; without it the pattern makes its own.
    if (!g_pVsDisplay) {
        g_menuBarHeight = GetSystemMetrics(SM_CYMENU);
        VsSetWindowDC(GetDC(hwnd));
        VsSetDepth(32);
        g_pVsLayer = VsCreate(kWidth, kHeight);
        g_pVsScene = VsCreate(kWidth, kHeight);
        g_pVsBackup = VsCreate(kWidth, kHeight);
        g_pVsDisplay = VsCreate(kWidth, kHeight);
        g_pLayerBits = VsGetBits(g_pVsLayer);
        g_pSceneBits = VsGetBits(g_pVsScene);
        g_pBackupBits = VsGetBits(g_pVsBackup);
        g_pDisplayBits = VsGetBits(g_pVsDisplay);
        VsCreateTmpSurface(hwnd, g_pVsScene, g_pVsDisplay);
        s_bOwnScreens = true;
    }
    ComposeTestPattern();
    PresentRect(0, 0, 0, 0, kWidth, kHeight, NULL);

    if (GetApp()->GetWindow())
        GetApp()->GetWindow()->m_Listeners.Add(&s_painter);
}
