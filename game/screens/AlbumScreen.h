#pragma once
#include "game/graphics/PxlImage.h"
#include "game/graphics/Surface.h"
#include "game/screens/ListData.h"
#include "game/screens/Screen.h"
#include "game/screens/ThumbnailGrid.h"

// The CG album: the groups of cglist.dat in pages of 16 thumbnails with their seen counts, and a
// viewer that shows a group's seen pictures full-screen, scrolled and animated.
class CAlbumScreen : public CScreen {
public:
    CAlbumScreen();
    ~CAlbumScreen() override;

    // The album to its end over the display, picture and backup buffers; its result (−1 failed).
    int Run(const ScreenBufferDesc* display, const ScreenBufferDesc* picture,
            const ScreenBufferDesc* backup, HWND hwnd, CKeyManager* keys,
            CMessageListenerList* listeners);

    void Init() override;
    void Frame() override;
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

    // Reads cglist.dat (the program folder, else the script archive) unless it is kept already.
    void LoadList();
    // Counts and seen marks of the page's slots, and the enabled flags.
    void ComputePage();
    // The viewer of the group in slot (0…15) of the page.
    void RunViewer(int slot);

    CListData m_CGList; // m_pCGListData: the whole file image
    int m_nPage;
    int m_nPageCount;
    int m_bAnySeen[GRID_SLOTS];
    int m_nSeenCount[GRID_SLOTS];
    int m_nPictureCount[GRID_SLOTS];
    int m_nViewEntry;
    int m_nViewOutcome;
    int m_nViewFirst;
    int m_nScrollDirection;
    int m_nViewX, m_nViewY;
    ScreenButton m_Buttons[GRID_BUTTONS];

protected:
    bool IsButtonActive(int index) override;
    void DrawButton(int index, int pressed) override;
    int NavigationTarget(int hover, unsigned key) override;

private:
    void DrawPageAndFadeIn();
    void DrawCountText(CSurface* target, BYTE* bits, int slot);
    void RedrawAllButtons();
    void LeaveWithFades();
    // The next seen entry of the viewed group from index on, -1 when none is left.
    int FindSeen(int index) const;
    // 1 loaded; 0 the screen ends.
    int LoadViewerPicture(int entry);
    int FrameHeight() const;
    // The picture's 800×600 window at (x, y) of frame f into target (black outside the picture).
    void ComposeViewer(CSurface* target, int x, int y, int frame);
    void ShowPictureScrolled();
    void Animate();
    void EndViewer();

    CSurface m_Display, m_Picture, m_BackupBuffer;
    CSurface m_Back, m_Chip, m_Sheet, m_Unseen, m_Backup, m_AlbumBackup;
    CPxlImage m_Viewer;
    CCrossFadeTable m_Cross;
    DWORD m_nViewGroup;
    int m_nFrame;
    WORD m_nSequence;
    WORD m_nStep;
    DWORD m_dwAnimTime;
};
