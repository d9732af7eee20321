#pragma once
#include "game/graphics/Surface.h"
#include "game/screens/Screen.h"

const int ENDING_ROWS = 4;

// The text and colour of an ending row (0…3) whose global variable holds value: the ending's
// name in white when it was reached (1), else "　Unknown" in grey.
const char* EndingRowText(int row, int value, COLORREF* colour);
// The value of the row's global variable (end01 … end04, any letter case), 0 when it is missing.
int EndingRowValue(int row);

// The list of the game's four endings and whether the player reached each.
class CEndingScreen : public CScreen {
public:
    CEndingScreen();
    ~CEndingScreen() override;

    int Run(const ScreenBufferDesc* display, const ScreenBufferDesc* picture, HWND hwnd,
            CKeyManager* keys, CMessageListenerList* listeners);

    void Init() override;
    void OnDecide() override { Leave(KEY_OK); }
    void OnCancel() override { Leave(KEY_CANCEL); }
    void Present(int sx, int sy, int w, int h, int dx, int dy, HDC hdc) override
    {
        PresentWithMenuShift(sx, sy, w, h, dx, dy, hdc);
    }

private:
    void Leave(unsigned key);
    void DrawRow(int x, int y, int w, int h, const char* text, COLORREF colour);

    CSurface m_Display, m_Picture;
    CSurface m_Page, m_Back;
};
