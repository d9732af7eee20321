#pragma once
#include <windows.h>

#include <cstddef>

#include "framework/EditBox.h"
#include "game/graphics/Surface.h"
#include "game/screens/SaveImage.h"
#include "game/screens/Screen.h"

const int SAVE_ROWS_PER_PAGE = 10;
const int SAVE_PAGE_COUNT = 10;
const int SAVE_BUTTON_COUNT = 21;
const int SAVE_BUTTON_RETURN = 20;
const int SAVE_PANEL_YES = 1;
const int SAVE_PANEL_NO = 2;
// The comment control's id.
const int SAVE_COMMENT_ID = 100;
// The longest comment in bytes (its field holds it with the NUL).
const size_t SAVE_COMMENT_MAX = SAVE_COMMENT_SIZE - 1;
// Where the header fields lie in a save file (behind its four leading words), and their sizes.
const size_t SAVE_MEMO_OFFSET = 16;
const size_t SAVE_COMMENT_OFFSET = SAVE_MEMO_OFFSET + SAVE_MEMO_SIZE;
const size_t SAVE_COMMENT_FIELD = SAVE_COMMENT_SIZE;
const size_t SAVE_THUMB_BYTES = 400 * 300 * 4;

extern const ScreenButton SAVE_BUTTONS[SAVE_BUTTON_COUNT];
extern const ScreenButton SAVE_PANEL_BUTTONS[3];

// "No.%02d" with the file number.
void SlotLabel(int slot, char* out, size_t size);
// The slot with the greatest time among those that exist; on equal times the lower slot; 255
// when none exists.
int PickNewestSlot(const ULONGLONG* times, const bool* exists, int count);
// Takes memo (64 bytes) and comment (32 bytes) from the first size bytes of a save file; each
// ends at its NUL, its field's end or the file's end, cut at a whole character. false when the
// file is too short to hold both fields (both come out empty).
bool ParseSlotHeader(const BYTE* data, size_t size, char* memo, size_t memoSize, char* comment,
                     size_t commentSize);
// Cuts text in place to max bytes at a whole character; true when it was longer.
bool CutToWholeCharacters(char* text, size_t max);
// The comment the panel offers: the row's comment, but the script's memo when the comment is
// empty or, case aside, the row's memo.
const char* PanelComment(const char* rowComment, const char* rowMemo, const char* memo);
// Where a cursor key leads from a hover index on the page (SCREEN_NO_HOVER: nowhere).
int SaveLoadNavigation(int hover, unsigned key, int page);

// The screen on which the player saves the game into one of 100 slots or loads one.
class CSaveLoadScreen : public CScreen {
public:
    enum { MODE_SAVE = 0, MODE_LOAD = 1 };

    CSaveLoadScreen();
    ~CSaveLoadScreen() override;

    // Makes the hidden comment box as a child of the main window; 1.
    int CreateCommentEdit(HWND hwnd);
    // Puts the comment box back at its place, the menu bar's height higher while the full-screen
    // menu bar is shown.
    void RepositionCommentEdit(int menuShown);

    // Runs the screen to its end; 0, or -1 when it could not start or the window was closed.
    int Run(const ScreenBufferDesc* display, const ScreenBufferDesc* picture,
            const ScreenBufferDesc* backup, HWND hwnd, CKeyManager* keys,
            CMessageListenerList* listeners, int mode);

    LRESULT OnMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
    void Present(int sx, int sy, int w, int h, int dx, int dy, HDC hdc) override;
    void Init() override;
    void Frame() override;
    void OnDecide() override;
    void OnCancel() override;
    void OnUp() override;
    void OnDown() override;
    void OnLeft() override;
    void OnRight() override;
    // SaveGame or LoadGame of the hovered slot; 1 done.
    int ExecuteSlot();

    struct Row {
        char text[256];
        char memo[256];
        char comment[256];
        int used;
    };
    const Row& GetRow(int i) const { return m_Rows[i]; }
    int GetPage() const { return m_nPage; }
    int GetNewest() const { return m_nNewest; }
    int GetMode() const { return m_nMode; }
    // Reads the rows of the current page from the slot files.
    void ReadPageHeaders();
    // The newest slot of the save folder, or 255.
    static int FindNewestSlot();

    CEditBox m_CommentEdit;

protected:
    void DrawButton(int index, int pressed) override;
    int NavigationTarget(int hover, unsigned key) override;
    // Whether the input method composes text in the comment box.
    virtual bool IsCommentComposing();

private:
    void DrawPage();
    void DrawAllButtons();
    void DrawRowTexts(int row);
    void ShowThumbnail(int slot, bool draw);
    void RunConfirmation();
    void DrawPanelButton(int index, int pressed);
    bool CommentHasFocus() const;
    void WaitWhileDown(unsigned code);

    CSurface m_View[3];
    CSurface m_BackPicture;
    CSurface m_Chip;
    CSurface m_YesNo;
    CSurface m_Backup;
    CSurface m_Capture;
    CCrossFadeTable m_Cross;
    int m_nPage;
    int m_nNewest;
    int m_nMode;
    int m_nPanelHover;
    int m_nLastPanelHover;
    int m_nOutcome;
    int m_bLoaded;
    Row m_Rows[SAVE_ROWS_PER_PAGE];
    HCURSOR m_hArrow;
};
