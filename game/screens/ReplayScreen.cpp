/*
 * Runs a paged grid of scenes to replay on top of CPagedScreen. Init settles the page and opens
 * it, ComputePage finds which slots of that page are enabled and seen, and OnDecide or OnCancel
 * hand the script an entry number or -1 and clear m_bRunning. EndRun then keeps m_nPage only if
 * m_bChosen was set.
 */
#include "game/screens/ReplayScreen.h"

#include <cstring>

#include "game/screens/ScreenLinks.h"

namespace {

const PagedScreenFiles kReplayFiles = {
    "hmlist.dat",
    &CListData::LoadHmList,
    "hmlist.datのファイルデータ取得に失敗しました。",
    "m_pHmListDataのメモリ取得に失敗しました。",
    "hm_bk.bmp",
    "hm_cp.pxl",
    "hm%03d.bmp",
    "hm_no.pxl",
};

} // namespace

// m_HmList is not constructed yet when the base class gets its address, so the base constructor
// may keep the pointer but not use the list.
CReplayScreen::CReplayScreen() : CPagedScreen(kReplayFiles, &m_HmList), m_bSeen(), m_bChosen(0)
{
    m_nPage = -1;
}

CReplayScreen::~CReplayScreen() {}

void CReplayScreen::EndRun()
{
    // The chosen scene (or the game after a cancel) starts clean.
    POINT pt;
    CScreenLinks* links = GetScreenLinks();
    bool ctrlHeld = links->IsKey(m_pKeys, KEY_CTRL, &pt) != 0;
    links->CleanUpForReplay(ctrlHeld ? 1 : 0);
    if (!m_bChosen)
        m_nPage = -1;
}

void CReplayScreen::ComputePage()
{
    // Must come first, as the loop below reads the enabled flags.
    SetGridEnabled(m_Buttons, m_nPage, m_nPageCount, m_HmList.EntryCount());
    std::memset(m_bSeen, 0, sizeof(m_bSeen));
    for (int s = 0; s < GRID_SLOTS; ++s) {
        if (!m_Buttons[GRID_FIRST_SLOT + s].enabled)
            continue;
        // Entries are numbered across pages: with 16 slots, slot 3 of page 2 is entry 35.
        if (m_HmList.CheckSeen(m_nPage * GRID_SLOTS + s, IsGlobalVariableName, nullptr))
            m_bSeen[s] = 1;
    }
}

void CReplayScreen::Init()
{
    m_bRunning = 1;
    m_nResult = 0;
    m_nPageCount = ListPageCount(m_HmList.EntryCount());
    // A remembered page the list no longer has starts at the first one.
    if (m_nPage < 0 || m_nPage >= m_nPageCount)
        m_nPage = 0;
    m_bChosen = 0;
    if (OpenPage())
        DrawPageAndFadeIn(false);
}

void CReplayScreen::FadeOutDisplay(bool withMusic)
{
    FadeDisplayOut(&m_Backup, withMusic ? FADE_OUT_MUSIC_32 : FADE_OUT_32);
}

void CReplayScreen::OnDecide()
{
    int hover = m_nHover;
    CScreenLinks* links = GetScreenLinks();
    if (hover != SCREEN_NO_HOVER)
        ShowPressed(hover);
    if (hover == SCREEN_NO_HOVER) {
        // Nothing under the cursor.
    } else if (hover < GRID_TABS) {
        ChangePage(hover);
    } else if (hover == GRID_RETURN) {
        links->SetScriptResult(-1);
        FadeOutDisplay(false);
        m_bRunning = 0;
    } else {
        int entry = m_nPage * GRID_SLOTS + hover - GRID_FIRST_SLOT;
        // An unseen scene only gets the buttons redrawn, and the screen runs on.
        if (m_HmList.IsSeen(entry)) {
            links->SetScriptResult(entry);
            FadeOutDisplay(true);
            links->ForgetMusic();
            links->StopSoundChannel(SCREEN_CHANNEL_MUSIC);
            m_bChosen = 1;
            m_bRunning = 0;
        } else {
            RedrawAllButtons();
        }
    }
    PresentAll();
    WaitKeyRelease(KEY_OK);
}

void CReplayScreen::OnCancel()
{
    WaitKeyRelease(KEY_CANCEL);
    GetScreenLinks()->SetScriptResult(-1);
    FadeOutDisplay(false);
    m_bRunning = 0;
    WaitKeyRelease(KEY_CANCEL);
}
