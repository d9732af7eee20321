#pragma once
#include "game/graphics/Surface.h"
#include "game/screens/Screen.h"

// The maker's logo pictures, shown once at the start of the main loop.
class CLogoScreen : public CScreen {
public:
    CLogoScreen();
    ~CLogoScreen() override;

    int Run(const ScreenBufferDesc* display, const ScreenBufferDesc* picture, HWND hwnd,
            CKeyManager* keys, CMessageListenerList* listeners);

    void Init() override;
    void Frame() override;
    void OnDecide() override;
    void OnCtrl() override;
    void Present(int sx, int sy, int w, int h, int dx, int dy, HDC hdc) override
    {
        PresentWithMenuShift(sx, sy, w, h, dx, dy, hdc);
    }

    // The logo's timeline over the display and Back, for the tests: Init, then the loop.
    using CScreen::EventLoop;

protected:
    CSurface m_Display, m_Picture;
    CSurface m_Back;

private:
    bool VoiceSounds();
    // Pumps until ms have passed (since the voice last sounded, when afterVoice); Ctrl ends the
    // hold, cancel the screen. false when the screen stopped.
    bool Hold(DWORD ms, bool afterVoice);
    void FadeOut();
};
