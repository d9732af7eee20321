#pragma once
#include "game/graphics/PxlImage.h"
#include "game/graphics/Surface.h"
#include "game/screens/ListData.h"
#include "game/screens/PagedScreen.h"

// The CG album: the groups of cglist.dat in pages of 16 thumbnails with their seen counts, and a
// viewer that shows a group's seen pictures full-screen, scrolled and animated.
class CAlbumScreen : public CPagedScreen {
public:
    CAlbumScreen();
    ~CAlbumScreen() override;

    void Init() override;
    void OnDecide() override;
    void OnCancel() override;

    // Counts and seen marks of the page's slots, and the enabled flags.
    void ComputePage() override;
    // The viewer of the group in slot (0…15) of the page.
    void RunViewer(int slot);

    CListData m_CGList; // m_pCGListData: the whole file image
    int m_bAnySeen[GRID_SLOTS];
    int m_nSeenCount[GRID_SLOTS];
    int m_nPictureCount[GRID_SLOTS];
    int m_nViewEntry;
    int m_nViewOutcome;
    int m_nViewFirst;
    int m_nScrollDirection;
    int m_nViewX, m_nViewY;

protected:
    // The paged screen's surfaces and Album Backup.
    int ListWorkSurfaces(WorkSurface* list) override;
    void BeforeStart() override;
    void EndRun() override;
    bool IsSlotSeen(int s) const override { return m_bAnySeen[s] != 0; }
    // The slot's "seen/pictures" count.
    void DrawSlotText(CSurface* target, int s) override;

private:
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

    CSurface m_AlbumBackup;
    CPxlImage m_Viewer;
    CCrossFadeTable m_Cross;
    DWORD m_nViewGroup;
    int m_nFrame;
    WORD m_nSequence;
    WORD m_nStep;
    DWORD m_dwAnimTime;
};
