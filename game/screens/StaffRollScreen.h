#pragma once
#include "framework/WindowHandle.h"
#include "game/graphics/Surface.h"
#include "game/screens/Screen.h"

// How far the credits move up per step, and the least time of a step.
const int STAFF_ROLL_STEP = 2;
const DWORD STAFF_ROLL_STEP_MS = 90;
// The rows at the top and at the bottom of the screen through which the credits fade.
const int STAFF_ROLL_BAND = 64;

// The staff roll: the credits picture scrolled up over a darkened background with music, then a
// closing picture. The engine core keeps one with its other screens; nothing starts it.
class CStaffRollScreen : public CScreen {
public:
    CStaffRollScreen();
    ~CStaffRollScreen() override;

    LRESULT OnMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        return CScreen::OnMessage(hwnd, msg, wParam, lParam);
    }
    void Init() override;
    void Frame() override;
    void OnDecide() override;
    void OnCancel() override;
    void Present(int sx, int sy, int w, int h, int dx, int dy, HDC hdc) override
    {
        PresentWithMenuShift(sx, sy, w, h, dx, dy, hdc);
    }

    // The top of the credits on the screen in the step last drawn.
    int GetRollTop() const { return m_nRollTop; }

protected:
    // One step of the roll with the credits' top at y: Compose gets the background with the
    // credits over it, the display Compose with its top and bottom bands faded towards the
    // background.
    void DrawRollStep(int y);
    // Compose gets the background with the closing picture over it.
    void ComposeClosing();

    CSurface m_Display, m_Picture;
    CSurface m_Background, m_Roll, m_Last, m_Compose;
    CWindowHandle m_WindowHandle;
    CCrossFadeTable m_Cross;
    int m_nRollTop;

private:
    enum StepEnd {
        STEP_NEXT = 0,   // the phase goes on
        STEP_PHASE = 1,  // Ctrl ended the phase
        STEP_SCREEN = 2, // the screen stopped running
    };
    // The rest of a step begun at t0: the wait, then the keys.
    StepEnd FinishStep(DWORD t0, DWORD ms);
    // steps of at least 15 ms each; false when the screen stopped.
    bool Hold(int steps);
    // false when the screen stopped.
    bool RunRoll();
    // A picture file of kind 0xF8 or 32 into a surface of its own size.
    bool LoadPicture(const char* name, CSurface* dst);
    // A fade that left the screen running.
    bool GoesOn(FadeResult result) const
    {
        return m_bRunning && result != FADE_LEFT && result != FADE_CANCELLED;
    }
};
