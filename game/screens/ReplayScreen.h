#pragma once
#include "game/graphics/Surface.h"
#include "game/screens/ListData.h"
#include "game/screens/Screen.h"
#include "game/screens/ThumbnailGrid.h"

// The scene replay: the scenes of hmlist.dat, 16 a page; a seen one is chosen and its number
// handed to the script. The page shown last is kept while scenes are chosen.
class CReplayScreen : public CScreen {
public:
    CReplayScreen();
    ~CReplayScreen() override;

    int Run(const ScreenBufferDesc* display, const ScreenBufferDesc* picture,
            const ScreenBufferDesc* backup, HWND hwnd, CKeyManager* keys,
            CMessageListenerList* listeners);
    // Forgets the remembered page (back to the title).
    void ResetPage() { m_nPage = -1; }

    void Init() override;
    void Frame() override { UpdateHover(); }
    void OnDecide() override;
    void OnCancel() override;
    void OnUp() override { Navigate(KEY_UP, false); }
    void OnDown() override { Navigate(KEY_DOWN, false); }
    void OnLeft() override { Navigate(KEY_LEFT, false); }
    void OnRight() override { Navigate(KEY_RIGHT, false); }
    void Present(int sx, int sy, int w, int h, int dx, int dy, HDC hdc) override
    {
        PresentWithMenuShift(sx, sy, w, h, dx, dy, hdc);
    }

    void LoadList();
    void ComputePage();

    CListData m_HmList; // m_pHmListData
    int m_nPage;
    int m_nPageCount;
    int m_bSeen[GRID_SLOTS];
    int m_bChosen;
    ScreenButton m_Buttons[GRID_BUTTONS];

protected:
    bool IsButtonActive(int index) override
    {
        return index >= 0 && index < GRID_BUTTONS && m_Buttons[index].enabled;
    }
    void DrawButton(int index, int pressed) override;
    int NavigationTarget(int hover, unsigned key) override
    {
        return GridNavigationTarget(m_Buttons, m_nPage, hover, key);
    }

private:
    void DrawPageAndFadeIn();
    void FadeOutDisplay(bool withMusic);

    CSurface m_Display, m_Picture, m_BackupBuffer;
    CSurface m_Back, m_Chip, m_Sheet, m_Unseen, m_Backup;
};
