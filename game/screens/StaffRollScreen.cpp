/*
 * Plays a staff roll as a fixed run of phases. Init loads the pictures, starts the music, fades in
 * the background, holds it and cross-fades to a darkened copy; Frame scrolls the credits, shows
 * the closing picture and leaves through OnCancel. Ctrl ends only the current phase, while cancel
 * or a failed message pump ends the screen, which is why the phases report whether to go on.
 * m_Compose is scratch space shared by the roll, the closing picture and the last fade.
 */
#include "game/screens/StaffRollScreen.h"

#include "game/graphics/PictureFile.h"
#include "game/screens/ScreenLinks.h"

namespace {

const char kBackgroundFile[] = "BirthBG.bmp";
const char kRollFile[] = "Birth00.pxl";
const char kLastFile[] = "Birth01.pxl";
const char kMusic[] = "bgm18";
const DWORD kHoldStepMs = 15;
// At 15 ms a step the holds last at least 0.9 and 4.5 seconds.
const int kFirstHoldSteps = 60;
const int kLastHoldSteps = 300;
// Half brightness: the background mixed towards black with strength 128 of 256.
const int kDarken = 128;

} // namespace

CStaffRollScreen::CStaffRollScreen() : m_nRollTop(SCREEN_HEIGHT) {}

CStaffRollScreen::~CStaffRollScreen() {}

// Reads the file for its header first, because the surface must have the picture's size before
// LoadPxlFile can fill it. On failure to load, dst is released again.
bool CStaffRollScreen::LoadPicture(const char* name, CSurface* dst)
{
    DWORD size = 0;
    BYTE* image = ReadGraphicFile(name, &size);
    if (!image)
        return false;
    PictureHeader header;
    bool ok = ReadPictureHeader(image, size, &header);
    // Only the header was needed; freeing the bytes before the checks covers the failing paths
    // too.
    delete[] image;
    if (!ok ||
        (header.kind != static_cast<signed char>(PIC_INDEXED_ALPHA) && header.kind != PIC_RGBA))
        return false;
    if (dst->Create(m_hWnd, header.width, header.rows, 32, SURFACE_HEAP,
                    GetScreenLinks()->MmxFlag(), 0) != SURFACE_OK)
        return false;
    if (!LoadPxlFile(name, dst)) {
        dst->Release();
        return false;
    }
    return true;
}

// Waits only for what is left of ms since t0, so a step that drew for longer goes straight to the
// keys.
CStaffRollScreen::StepEnd CStaffRollScreen::FinishStep(DWORD t0, DWORD ms)
{
    CScreenLinks* links = GetScreenLinks();
    while (links->Now() - t0 < ms) {
        if (!PumpMessages())
            return STEP_SCREEN;
    }
    // Keeps the key manager's state of the OK key current.
    IsKeyDown(KEY_OK);
    if (IsKeyDown(KEY_CTRL))
        return STEP_PHASE;
    if (IsKeyDown(KEY_CANCEL)) {
        m_bRunning = 0;
        return STEP_SCREEN;
    }
    return STEP_NEXT;
}

// Ctrl cuts the hold short but still returns true, so the caller carries on with the next phase.
bool CStaffRollScreen::Hold(int steps)
{
    for (int i = 0; i < steps; ++i) {
        if (!PumpMessages())
            return false;
        StepEnd end = FinishStep(GetScreenLinks()->Now(), kHoldStepMs);
        if (end == STEP_SCREEN)
            return false;
        if (end == STEP_PHASE)
            break;
    }
    return true;
}

void CStaffRollScreen::DrawRollStep(int y)
{
    m_nRollTop = y;
    m_Compose.Copy(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, &m_Background, 0, 0);
    m_Compose.BlendAlpha(0, y, m_Roll.GetWidth(), m_Roll.GetHeight(), &m_Roll, 0, 0);
    m_Display.Copy(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, &m_Compose, 0, 0);
    // Without the table the credits still scroll, only with hard edges at the top and bottom.
    if (!m_Cross.IsBuilt())
        return;
    // Row r of each band goes through plane 4r: the background at the screen's edge, the
    // credits in full where the band meets the middle.
    const int planeStep = 256 / STAFF_ROLL_BAND;
    for (int r = 0; r < STAFF_ROLL_BAND; ++r) {
        // Row 16 of a band uses plane 64, which mixes 65/256 of the credits with 192/256 of the
        // background. Both sources are untouched by the blend, so the rows do not affect one
        // another.
        const BYTE* plane = m_Cross.Plane(planeStep * r);
        int top = r;
        int bottom = SCREEN_HEIGHT - 1 - r;
        m_Display.BlendLut(0, top, SCREEN_WIDTH, 1, &m_Compose, 0, top, &m_Background, 0, top,
                           plane);
        m_Display.BlendLut(0, bottom, SCREEN_WIDTH, 1, &m_Compose, 0, bottom, &m_Background, 0,
                           bottom, plane);
    }
}

void CStaffRollScreen::ComposeClosing()
{
    m_Compose.Copy(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, &m_Background, 0, 0);
    m_Compose.BlendAlpha(0, 0, m_Last.GetWidth(), m_Last.GetHeight(), &m_Last, 0, 0);
}

// Runs until the last credits row has left the top. On a 600-row screen a picture 3000 rows high
// takes 3600 / 2 = 1800 steps, at least 162 seconds.
bool CStaffRollScreen::RunRoll()
{
    CScreenLinks* links = GetScreenLinks();
    const long long height = m_Roll.GetHeight();
    int y = SCREEN_HEIGHT;
    while (y + height > 0) {
        if (!PumpMessages())
            return false;
        DWORD t0 = links->Now();
        y -= STAFF_ROLL_STEP;
        DrawRollStep(y);
        PresentAll();
        StepEnd end = FinishStep(t0, STAFF_ROLL_STEP_MS);
        if (end == STEP_SCREEN)
            return false;
        if (end == STEP_PHASE)
            break;
    }
    return true;
}

// A failed set-up clears m_bRunning and sets m_nResult to -1; a cancel during the opening leaves
// the result at 0.
void CStaffRollScreen::Init()
{
    m_bRunning = 1;
    m_nResult = 0;
    m_nRollTop = SCREEN_HEIGHT;
    m_WindowHandle.Attach(m_hWnd);
    if (!m_Display.HasPixels() || m_Display.GetBytesPerPixel() != 4) {
        m_bRunning = 0;
        m_nResult = -1;
        return;
    }
    const WorkSurface surfaces[] = {
        {&m_Background, 800, 600, "Background Surface の作成に失敗しました。"},
        {&m_Compose, 800, 600, "Compose Surface の作成に失敗しました。"},
    };
    if (!CreateWorkSurfaces(surfaces, 2)) {
        m_bRunning = 0;
        m_nResult = -1;
        return;
    }
    if (!LoadBmp24File(kBackgroundFile, &m_Background) || !LoadPicture(kRollFile, &m_Roll) ||
        !LoadPicture(kLastFile, &m_Last)) {
        m_bRunning = 0;
        m_nResult = -1;
        return;
    }
    // Without memory for the table the cross-fades show their end state at once.
    m_Cross.Build(m_FadeTable);
    // Started only once every picture is loaded, so a failed set-up does not touch the music.
    GetScreenLinks()->PlayMusic(kMusic, 1);
    if (!GoesOn(FadeInFromBlack(&m_Display, &m_Background, LOGO_FADE_IN_8, FADE_POLL_CANCEL)))
        return;
    if (!Hold(kFirstHoldSteps))
        return;
    // Darkens the background in place, and it stays dark for the roll and the closing. The display
    // still shows the bright one, which the cross-fade below replaces gradually.
    m_Background.CopyTinted(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, &m_Background, 0, 0, 0, 0, 0,
                            kDarken);
    CrossFade(&m_Display, &m_Background, 0, 0, &m_Cross, STAFF_CROSS_FADE_IN_8, FADE_POLL_CANCEL);
}

// One call plays everything from the roll to the end. The early returns leave a screen that has
// already stopped.
void CStaffRollScreen::Frame()
{
    if (!RunRoll())
        return;
    ComposeClosing();
    if (!GoesOn(CrossFade(&m_Display, &m_Compose, 0, 0, &m_Cross, STAFF_CROSS_FADE_IN_8,
                          FADE_POLL_CANCEL)))
        return;
    if (!Hold(kLastHoldSteps))
        return;
    if (!GoesOn(CrossFade(&m_Display, &m_Background, 0, 0, &m_Cross, STAFF_CROSS_FADE_OUT_16,
                          FADE_POLL_CANCEL)))
        return;
    OnCancel();
}

// The OK key has no action here; its release is merely awaited.
void CStaffRollScreen::OnDecide()
{
    WaitKeyRelease(KEY_OK);
}

// Also the normal end of the roll. The first wait matters because the fade polls cancel: a key
// still held would end it at its first step. Compose serves as a fixed source, since fading the
// display from itself would darken already darkened pixels.
void CStaffRollScreen::OnCancel()
{
    WaitKeyRelease(KEY_CANCEL);
    GetScreenLinks()->StopSoundChannel(SCREEN_CHANNEL_VOICE);
    // The fade reads what the display shows from Compose; the music stays at its last level.
    m_Compose.Copy(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, &m_Display, 0, 0);
    FadeOutWithMusic(&m_Display, &m_Compose, STAFF_FADE_OUT_MUSIC_4, FADE_POLL_CANCEL);
    m_bRunning = 0;
    WaitKeyRelease(KEY_CANCEL);
}
