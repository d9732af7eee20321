/*
 * Shows two full-screen pictures in turn and then gives the display back as it was. Run saves the
 * display into the picture buffer, creates the work surface and calls Start; Init plays the timed
 * part, and Frame then waits for the voice channel to fall silent before the last fade. The steps
 * share m_bRunning: a cancel in Hold or Frame, or a picture that does not load, clears it.
 */
#include "game/screens/LogoScreen.h"

#include "game/graphics/DrawGraphic.h"
#include "game/graphics/PictureFile.h"
#include "game/screens/ScreenLinks.h"

CLogoScreen::CLogoScreen() {}

CLogoScreen::~CLogoScreen() {}

int CLogoScreen::Run(const ScreenBufferDesc* display, const ScreenBufferDesc* picture, HWND hwnd,
                     CKeyManager* keys, CMessageListenerList* listeners)
{
    if (!Attach(display, hwnd, keys, listeners))
        return -1;
    MakeView(&m_Display, display);
    MakeView(&m_Picture, picture);
    m_Picture.Copy(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, &m_Display, 0, 0);
    const WorkSurface surfaces[] = {{&m_Back, 800, 600, "Back Surface の作成に失敗しました。"}};
    if (!CreateWorkSurfaces(surfaces, 1))
        return -1;
    // The result is kept while the voice is stopped, the surface released and the saved display
    // copied back.
    int result = Start();
    GetScreenLinks()->StopSoundChannel(SCREEN_CHANNEL_VOICE);
    ReleaseWorkSurfaces(surfaces, 1);
    m_Display.Copy(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, &m_Picture, 0, 0);
    PresentAll();
    return result;
}

bool CLogoScreen::VoiceSounds()
{
    char name[64];
    GetScreenLinks()->GetChannelSound(SCREEN_CHANNEL_VOICE, name, sizeof(name));
    return name[0] != 0;
}

bool CLogoScreen::Hold(DWORD ms, bool afterVoice)
{
    CScreenLinks* links = GetScreenLinks();
    DWORD start = links->Now();
    for (;;) {
        if (!PumpMessages())
            return false;
        // Time counts from the last pass in which the voice sounded: with Hold(500, true) and a
        // voice that ends after 3000 ms, the hold lasts about 3500 ms.
        if (afterVoice && VoiceSounds())
            start = links->Now();
        if (links->Now() - start >= ms)
            return true;
        // Ctrl leaves m_bRunning set, so Init goes on with its next step instead of ending the
        // screen.
        if (IsKeyDown(KEY_CTRL))
            return true;
        if (IsKeyDown(KEY_CANCEL)) {
            m_bRunning = 0;
            return false;
        }
    }
}

void CLogoScreen::FadeOut()
{
    // The fade starts from what the display holds now; this overwrites the picture loaded in
    // m_Back.
    m_Back.Copy(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, &m_Display, 0, 0);
    FadeOutToBlack(&m_Display, &m_Back, LOGO_FADE_OUT_16, FADE_POLL_CANCEL);
}

void CLogoScreen::Init()
{
    m_bRunning = 1;
    m_nResult = 0;
    if (!LoadBmp24File("ld_logo.bmp", &m_Back)) {
        m_bRunning = 0;
        m_nResult = -1;
        return;
    }
    if (FadeInFromBlack(&m_Display, &m_Back, LOGO_FADE_IN_8, FADE_POLL_CANCEL) == FADE_LEFT)
        return;
    // The sprites' blink pauses differ from one start of the game to the next.
    SeedSpriteRandom(static_cast<unsigned>(GetScreenLinks()->Now()));
    if (!Hold(500, true))
        return;
    FadeOut();
    // FadeOut returns nothing, so m_bRunning is what tells Init not to load the second picture.
    if (!m_bRunning)
        return;
    if (!LoadBmp24File("ld_logo2.bmp", &m_Back)) {
        m_bRunning = 0;
        m_nResult = -1;
        return;
    }
    if (FadeInFromBlack(&m_Display, &m_Back, LOGO_FADE_IN_8, FADE_POLL_CANCEL) == FADE_LEFT)
        return;
    Hold(1000, false);
}

void CLogoScreen::Frame()
{
    // Silence ends the screen by the same path as the OK key, so OnDecide also runs without a key
    // press.
    if (!VoiceSounds()) {
        OnDecide();
        return;
    }
    if (IsKeyDown(KEY_CANCEL)) {
        GetScreenLinks()->StopSoundChannel(SCREEN_CHANNEL_VOICE);
        m_bRunning = 0;
    }
}

void CLogoScreen::OnDecide()
{
    WaitKeyRelease(KEY_OK);
    GetScreenLinks()->StopSoundChannel(SCREEN_CHANNEL_VOICE);
    FadeOut();
    m_bRunning = 0;
    WaitKeyRelease(KEY_OK);
}

void CLogoScreen::OnCtrl()
{
    GetScreenLinks()->StopSoundChannel(SCREEN_CHANNEL_VOICE);
    FadeOut();
    m_bRunning = 0;
}
