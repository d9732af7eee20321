#pragma once
#include "game/graphics/Surface.h"
#include "game/screens/BackupScreen.h"
#include "game/screens/ListData.h"
#include "game/screens/ThumbnailGrid.h"

// What a paged screen reads: its list file, how the list takes the file's image, the two
// messages of a list that cannot be had, and its pictures.
struct PagedScreenFiles {
    const char* list;
    void (CListData::*take)(BYTE* image, size_t size);
    const char* listMissing;  // in neither the program folder nor the script archive
    const char* listNoMemory; // no memory for its image
    const char* back;
    const char* chip;
    const char* sheet; // with the page number
    const char* unseen;
};

// The page of the CG album and the scene replay: ten page tabs, the return button and 16
// thumbnail slots over a list file, with the surfaces, drawing and keys they share.
class CPagedScreen : public CBackupScreen {
public:
    void Frame() override { UpdateHover(); }
    void OnUp() override { Navigate(KEY_UP, false); }
    void OnDown() override { Navigate(KEY_DOWN, false); }
    void OnLeft() override { Navigate(KEY_LEFT, false); }
    void OnRight() override { Navigate(KEY_RIGHT, false); }

    // Reads the list (the program folder, else the script archive) unless it is kept already.
    void LoadList();
    // The page's enabled flags and seen marks.
    virtual void ComputePage() = 0;

    int m_nPage;
    int m_nPageCount;
    ScreenButton m_Buttons[GRID_BUTTONS];

protected:
    // The list is a member of the derived screen; it is only used once the screen runs.
    CPagedScreen(const PagedScreenFiles& files, CListData* list);

    // Back, Chip, Sheet, Unseen and Backup.
    int ListWorkSurfaces(WorkSurface* list) override;
    void BeforeWorkSurfaces() override { LoadList(); }

    bool IsButtonActive(int index) override;
    int NavigationTarget(int hover, unsigned key) override;
    void DrawButton(int index, int pressed) override;
    // Whether slot s shows its tile from the sheet (else the unseen tile), and what a seen
    // slot shows over it.
    virtual bool IsSlotSeen(int s) const = 0;
    virtual void DrawSlotText(CSurface*, int) {}

    // No hover, the page's marks, then the background, chips, the page's sheet and the unseen
    // tile; one that cannot be loaded ends the screen with −1 (false).
    bool OpenPage();
    bool LoadSheet();
    // The tab's page: its marks, its sheet and every button again; a sheet that cannot be
    // loaded ends the screen.
    void ChangePage(int tab);
    // The page composed in Backup and faded in. emptySlotsUnseen: the slots without an item
    // show the unseen tile too.
    void DrawPageAndFadeIn(bool emptySlotsUnseen);
    void RedrawAllButtons();

    CSurface m_Back, m_Chip, m_Sheet, m_Unseen, m_Backup;

private:
    void DrawSlotTile(CSurface* target, int s, DWORD tint);

    PagedScreenFiles m_Files;
    CListData* m_pList;
};
