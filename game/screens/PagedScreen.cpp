/*
 * Runs the shared part of a screen with page tabs, a return button and a grid of thumbnail slots.
 * A derived class supplies the marks of a page through ComputePage and IsSlotSeen; this code loads
 * the list and pictures and draws from them. OpenPage prepares a page, DrawPageAndFadeIn composes
 * it off screen, and ChangePage later swaps the sheet and redraws in place. All of them work from
 * m_nPage and m_Buttons.
 */
#include "game/screens/PagedScreen.h"

#include <cstdio>
#include <cstring>

#include "framework/MessageBox.h"
#include "game/graphics/PictureFile.h"

namespace {

// The strength sits in the top byte: 128 when idle, 64 under the pointer. The unsigned suffix
// keeps 0x80 shifted by 24 from overflowing a signed int.
const DWORD kTintIdle = 0x80u << 24;
const DWORD kTintHover = 0x40u << 24;
const COLORREF kTabFrame = 0x0000FF;

} // namespace

CPagedScreen::CPagedScreen(const PagedScreenFiles& files, CListData* list)
    : m_nPage(0), m_nPageCount(0), m_Files(files), m_pList(list)
{
    // Each screen works on its own copy of the button table, so its enabled flags can change
    // without touching kGridButtons.
    std::memcpy(m_Buttons, kGridButtons, sizeof(m_Buttons));
    SetButtons(m_Buttons, GRID_BUTTONS);
}

void CPagedScreen::LoadList()
{
    if (m_pList->IsLoaded())
        return;
    BYTE* image = nullptr;
    DWORD size = 0;
    ListReadResult result = ReadListFile(m_Files.list, &image, &size);
    // After the message the list stays unloaded and the screen goes on; a later LoadList tries
    // again.
    if (result != LISTREAD_OK) {
        ShowSystemMessageBox(m_hWnd,
                             result == LISTREAD_NO_MEMORY ? m_Files.listNoMemory
                                                          : m_Files.listMissing,
                             "メッセージ", MB_OK);
        return;
    }
    (m_pList->*m_Files.take)(image, size);
}

int CPagedScreen::ListWorkSurfaces(WorkSurface* list)
{
    // The sheet holds 4 by 4 tiles of 144 by 108, which gives 576 by 432, one tile for each of the
    // 16 slots. The unseen surface is a single such tile.
    const WorkSurface surfaces[] = {
        BackSurface(&m_Back),
        {&m_Chip, 616, 216, "Chip Surface の作成に失敗しました。"},
        {&m_Sheet, 576, 432, "CGボタン Surface の作成に失敗しました。"},
        {&m_Unseen, 144, 108, "CGボタン（非選択）Surface の作成に失敗しました。"},
        BackupSurface(&m_Backup),
    };
    return CopyWorkSurfaces(list, surfaces, sizeof(surfaces) / sizeof(surfaces[0]));
}

bool CPagedScreen::IsButtonActive(int index)
{
    return index >= 0 && index < GRID_BUTTONS && m_Buttons[index].enabled;
}

int CPagedScreen::NavigationTarget(int hover, unsigned key)
{
    return GridNavigationTarget(m_Buttons, m_nPage, hover, key);
}

bool CPagedScreen::LoadSheet()
{
    char name[32];
    // The sheet name is a format that takes the page number, counted from 0. Names are cut at 31
    // characters.
    std::snprintf(name, sizeof(name), m_Files.sheet, m_nPage);
    return LoadScreenBmp(name, &m_Sheet) != 0;
}

bool CPagedScreen::OpenPage()
{
    m_nHover = m_nLastDrawnHover = SCREEN_NO_HOVER;
    ComputePage();
    if (LoadScreenBmp(m_Files.back, &m_Back) && LoadScreenPxl(m_Files.chip, &m_Chip) &&
        LoadSheet() && LoadScreenPxl(m_Files.unseen, &m_Unseen))
        return true;
    m_bRunning = 0;
    m_nResult = -1;
    return false;
}

void CPagedScreen::DrawSlotTile(CSurface* target, int s, DWORD tint)
{
    const ScreenButton& b = m_Buttons[GRID_FIRST_SLOT + s];
    if (IsSlotSeen(s)) {
        target->DrawTinted(b.x, b.y, b.w, b.h, &m_Sheet, b.normalX, b.normalY, tint, 0);
        DrawSlotText(target, s);
    } else {
        // The unseen tile takes the strength as a plain number, so the top byte is shifted down:
        // kTintHover becomes 64.
        target->BlendTinted(b.x, b.y, b.w, b.h, &m_Unseen, 0, 0, 0, 0, 0,
                            static_cast<int>(tint >> 24));
    }
}

void CPagedScreen::DrawPageAndFadeIn(bool emptySlotsUnseen)
{
    m_Backup.Copy(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, &m_Back, 0, 0);
    for (int s = 0; s < GRID_SLOTS; ++s) {
        // Filled slots are expected to come first: the first disabled one ends the loop unless
        // empty slots are to show the unseen tile.
        if (!m_Buttons[GRID_FIRST_SLOT + s].enabled && !emptySlotsUnseen)
            break;
        DrawSlotTile(&m_Backup, s, kTintIdle);
    }
    for (int i = 0; i < GRID_TABS && i < m_nPageCount; ++i) {
        BlendNormalChip(&m_Backup, &m_Chip, m_Buttons[i]);
        if (i == m_nPage)
            DrawFocusFrame(ButtonRect(m_Buttons[i]), &m_Backup, kTabFrame);
    }
    BlendNormalChip(&m_Backup, &m_Chip, m_Buttons[GRID_RETURN]);
    FadeInFromBlack(&m_Display, &m_Backup);
}

void CPagedScreen::DrawButton(int index, int pressed)
{
    if (index < 0 || index >= GRID_BUTTONS)
        return;
    const ScreenButton& b = m_Buttons[index];
    bool hovered = index == m_nHover;
    if (index >= GRID_FIRST_SLOT) {
        // The background goes back first, since an unseen tile is blended and would build up over
        // its old self. For a disabled slot this also erases the tile of the previous page.
        m_Display.Copy(b.x, b.y, b.w, b.h, &m_Back, b.x, b.y);
        if (b.enabled)
            DrawSlotTile(&m_Display, index - GRID_FIRST_SLOT,
                         !hovered ? kTintIdle : (pressed ? 0 : kTintHover));
        return;
    }
    if (index < GRID_TABS && index >= m_nPageCount)
        return;
    DrawChipButton(&m_Display, &m_Back, &m_Chip, b, ChipSource(b, hovered, pressed != 0));
    // A tab's index is its page number. The frame goes on last, over the freshly drawn chip.
    if (index == m_nPage)
        DrawFocusFrame(ButtonRect(b), &m_Display, kTabFrame);
}

void CPagedScreen::RedrawAllButtons()
{
    for (int i = 0; i < GRID_BUTTONS; ++i)
        DrawButton(i, 0);
}

void CPagedScreen::ChangePage(int tab)
{
    // The page number is set first because LoadSheet builds the file name from it.
    m_nPage = tab;
    ComputePage();
    if (!LoadSheet()) {
        m_nResult = -1;
        m_bRunning = 0;
    }
    RedrawAllButtons();
}
