/*
 * Runs the CG album: a paged grid whose slots each stand for a group of pictures, and a
 * full-screen viewer for one group. Init opens the first page, and OnDecide turns the hovered
 * button into a page change, the way out or a call of RunViewer. The viewer has its own loop of
 * animation, key checks and message pumping, which ends when m_nViewOutcome becomes 2 or
 * m_bRunning is cleared. During it m_Backup holds the grid page to return to, while m_AlbumBackup
 * is scratch space for fades and for composing the next picture.
 */
#include "game/screens/AlbumScreen.h"

#include <cstdio>
#include <cstring>

#include "game/core/Settings.h"
#include "game/graphics/Graphic.h"
#include "game/graphics/PictureFile.h"
#include "game/screens/ScreenLinks.h"

namespace {

const PagedScreenFiles kAlbumFiles = {
    "cglist.dat",
    &CListData::LoadCgList,
    "cglist.datのファイルデータ取得に失敗しました。",
    "m_pCGListDataのメモリ取得に失敗しました。",
    "cgm_bk.bmp",
    "cgm_cp.pxl",
    "cgm%03d.bmp",
    "cgm_no.pxl",
};

} // namespace

// The base class is constructed before m_CGList, so its constructor receives the address of a
// member that does not exist yet and must do no more than keep it.
CAlbumScreen::CAlbumScreen()
    : CPagedScreen(kAlbumFiles, &m_CGList), m_bAnySeen(), m_nSeenCount(), m_nPictureCount(),
      m_nViewEntry(0), m_nViewOutcome(0), m_nViewFirst(0), m_nScrollDirection(0), m_nViewX(0),
      m_nViewY(0), m_nViewGroup(0), m_nFrame(0), m_nSequence(0), m_nStep(0), m_dwAnimTime(0)
{
}

CAlbumScreen::~CAlbumScreen() {}

int CAlbumScreen::ListWorkSurfaces(WorkSurface* list)
{
    int count = CPagedScreen::ListWorkSurfaces(list);
    const WorkSurface albumBackup = {&m_AlbumBackup, 800, 600,
                                     "Album Backup Surface の作成に失敗しました。"};
    // Appended after the base class's surfaces. The total has to stay within MAX_WORK_SURFACES,
    // the size of the array that Run passes in.
    list[count] = albumBackup;
    return count + 1;
}

void CAlbumScreen::BeforeStart()
{
    m_Viewer.m_hWnd = m_hWnd;
    // Built before Start, because RunViewer and EndViewer both cross-fade through this table.
    m_Cross.Build(m_FadeTable);
}

void CAlbumScreen::EndRun()
{
    m_Viewer.Release();
    // This override replaces the default EndRun, so it has to put the backup buffer back on screen
    // itself.
    ShowBackupBuffer();
}

void CAlbumScreen::ComputePage()
{
    // Must come before the loop, which skips slots by the enabled flags set here.
    SetGridEnabled(m_Buttons, m_nPage, m_nPageCount, m_CGList.GroupCount());
    // Cleared for all slots, so a slot without a group does not keep the counts of the page shown
    // before.
    std::memset(m_bAnySeen, 0, sizeof(m_bAnySeen));
    std::memset(m_nSeenCount, 0, sizeof(m_nSeenCount));
    std::memset(m_nPictureCount, 0, sizeof(m_nPictureCount));
    for (int s = 0; s < GRID_SLOTS; ++s) {
        if (!m_Buttons[GRID_FIRST_SLOT + s].enabled)
            continue;
        // Groups are numbered across pages: with 16 slots, slot 3 of page 2 is group 2 * 16 + 3 =
        // 35.
        int first = m_CGList.GroupFirstEntry(m_nPage * GRID_SLOTS + s);
        int n = m_CGList.GroupLength(first);
        for (int e = first; e < first + n; ++e) {
            ++m_nPictureCount[s];
            // Every entry raises the picture count and only seen ones the second count, so five
            // pictures with two seen are later drawn as "2/5".
            if (m_CGList.CheckSeen(e, IsGlobalVariableName, nullptr)) {
                m_bAnySeen[s] = 1;
                ++m_nSeenCount[s];
            }
        }
    }
}

void CAlbumScreen::DrawSlotText(CSurface* target, int slot)
{
    // A group with nothing seen gets no text at all, so "0/5" never appears.
    if (!m_bAnySeen[slot] || !target)
        return;
    const ScreenButton& b = m_Buttons[GRID_FIRST_SLOT + slot];
    char text[32];
    int len = std::snprintf(text, sizeof(text), "%d/%d", m_nSeenCount[slot], m_nPictureCount[slot]);
    if (len < 0)
        return;
    // Right-aligned by reckoning 9 pixels per character plus a margin of 4: "3/12" starts 40
    // pixels left of the button's right edge.
    GetScreenLinks()->DrawText(target->GetPixels(), 0xFFFFFF, b.x + b.w - 9 * len - 4, b.y + 2,
                               text);
}

void CAlbumScreen::Init()
{
    m_bRunning = 1;
    m_nResult = 0;
    m_nPage = 0;
    m_nPageCount = ListPageCount(m_CGList.GroupCount());
    if (!OpenPage())
        return;
    FadeDisplayOut(&m_AlbumBackup, FADE_OUT_32, FADE_NO_STEP_TIME);
    // Slots without a group show the unseen tile as the album opens.
    DrawPageAndFadeIn(true);
}

void CAlbumScreen::LeaveWithFades()
{
    FadeDisplayOut(&m_AlbumBackup, FADE_OUT_32);
    FadeBackupBufferIn();
    m_bRunning = 0;
}

void CAlbumScreen::OnDecide()
{
    // Kept in a local so that the waits and redraws below act on the button that was pressed, even
    // if m_nHover changes meanwhile.
    int hover = m_nHover;
    if (hover == SCREEN_NO_HOVER) {
        WaitKeyRelease(KEY_OK);
        return;
    }
    ShowPressed(hover);
    // The tabs come first among the buttons, so a tab's index is also its page number.
    if (hover < GRID_TABS) {
        ChangePage(hover);
    } else if (hover == GRID_RETURN) {
        LeaveWithFades();
    } else {
        // Drawn unpressed before the viewer opens, because RunViewer saves the display as the page
        // to return to and would otherwise save the pressed look.
        DrawButton(hover, 0);
        PresentAll();
        RunViewer(hover - GRID_FIRST_SLOT);
    }
    PresentAll();
    WaitKeyRelease(KEY_OK);
}

void CAlbumScreen::OnCancel()
{
    WaitKeyRelease(KEY_CANCEL);
    LeaveWithFades();
    // The first wait ends the press that got here; this one absorbs a press made during the fades,
    // so it does not reach whatever runs next.
    WaitKeyRelease(KEY_CANCEL);
}

int CAlbumScreen::FindSeen(int index) const
{
    // An index past the last entry, as after the list's final picture, fails this test at once and
    // gives -1.
    for (int e = index; e >= 0 && e < m_CGList.EntryCount(); ++e) {
        if (m_CGList.EntryGroup(e) != m_nViewGroup)
            return -1;
        e = m_CGList.NextSeenEntry(e);
        if (e < 0)
            return -1;
        // A name that is no plain file name never names a picture.
        if (m_CGList.HasPlainName(e))
            return e;
    }
    return -1;
}

int CAlbumScreen::LoadViewerPicture(int entry)
{
    char name[LIST_NAME_BUFFER];
    m_CGList.EntryName(entry, name);
    char file[LIST_NAME_BUFFER + 8];
    std::snprintf(file, sizeof(file), "%s.bmp", name);
    DWORD size = 0;
    BYTE* image = ReadGraphicFile(file, &size);
    m_Viewer.Release();
    // A file that loads but yields no pixels is treated like one that cannot be read: the error is
    // reported and the whole screen ends with -1, not just the viewer.
    if (!image || !m_Viewer.Load(image, size) || !m_Viewer.m_Surface.HasPixels()) {
        ReportPictureError(file, image != nullptr);
        m_bRunning = 0;
        m_nResult = -1;
        return 0;
    }
    // Each picture starts its animation afresh; a step left from the previous one might not fit
    // the new sequence.
    m_nFrame = 0;
    m_nStep = 0;
    m_nSequence = 0;
    return 1;
}

// The surface holds the animation frames stacked vertically, so its full height is not the height
// of the picture on screen.
int CAlbumScreen::FrameHeight() const
{
    return ViewerFrameHeight(m_Viewer.m_Surface.GetHeight(), m_Viewer.m_nFrameCount,
                             m_Viewer.m_nKind == PIC_RGB);
}

void CAlbumScreen::ComposeViewer(CSurface* target, int x, int y, int frame)
{
    int fh = FrameHeight();
    int frames = m_Viewer.m_nFrameCount > 0 ? m_Viewer.m_nFrameCount : 1;
    // An impossible frame number falls back to frame 0 rather than reading outside the stack.
    if (frame < 0 || frame >= frames)
        frame = 0;
    // What is left of the picture right of x and below y, cut to the screen. A picture 1000 wide
    // at x = 300 leaves 700, so the target is cleared first and the remaining 100 columns stay
    // black.
    int w = m_Viewer.m_Surface.GetWidth() - x;
    int h = fh - y;
    w = w > SCREEN_WIDTH ? SCREEN_WIDTH : w;
    h = h > SCREEN_HEIGHT ? SCREEN_HEIGHT : h;
    if (w < SCREEN_WIDTH || h < SCREEN_HEIGHT)
        target->ClearRect(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
    if (w <= 0 || h <= 0)
        return;
    // Frame 0 is a complete picture; later frames are blended over the same part of frame 0. With
    // a frame height of 600 and y = 0, frame 2 is read from row 1200.
    if (frame == 0)
        target->Copy(0, 0, w, h, &m_Viewer.m_Surface, x, y);
    else
        target->BlendOver(0, 0, w, h, &m_Viewer.m_Surface, x, y + frame * fh, &m_Viewer.m_Surface,
                          x, y);
}

void CAlbumScreen::ShowPictureScrolled()
{
    ViewerGeometry g = ComputeViewerGeometry(m_Viewer.m_Surface.GetWidth(), FrameHeight(),
                                             m_nScrollDirection);
    m_nViewX = g.startX;
    m_nViewY = g.startY;
    if (g_settings.effectsOff != 1) {
        // The loop looks for exact equality with the rest position, so it depends on
        // ClampViewerPosition to stop a step that would overshoot.
        while (m_nViewX != g.restX || m_nViewY != g.restY) {
            if (!PumpMessages())
                return;
            m_nViewX += g.stepX;
            m_nViewY += g.stepY;
            ClampViewerPosition(g, &m_nViewX, &m_nViewY);
            ComposeViewer(&m_Display, m_nViewX, m_nViewY, 0);
            PresentAll();
            // Ctrl skips the rest of the movement; the code after the loop then puts the picture
            // at its rest position, as it does when effects are off.
            if (IsKeyDown(KEY_CTRL))
                break;
        }
    }
    m_nViewX = g.restX;
    m_nViewY = g.restY;
    ComposeViewer(&m_Display, m_nViewX, m_nViewY, 0);
    PresentAll();
}

void CAlbumScreen::Animate()
{
    if (m_Viewer.m_nFrameCount <= 1)
        return;
    WORD frame = m_Viewer.GetSequenceFrame(m_nSequence, m_nStep);
    // A sequence may name a frame the picture does not have; frame 0 is shown then.
    m_nFrame = frame < m_Viewer.m_nFrameCount ? frame : 0;
    ComposeViewer(&m_Display, m_nViewX, m_nViewY, m_nFrame);
    WORD length = m_Viewer.GetSequenceLength(m_nSequence);
    ++m_nStep;
    // Wraps after the last step: a length of 3 plays steps 0, 1, 2, 0. A length of 0 keeps the
    // step at 0.
    if (m_nStep >= length)
        m_nStep = 0;
    m_dwAnimTime = GetScreenLinks()->Now();
    PresentAll();
}

void CAlbumScreen::EndViewer()
{
    // The fade overwrites m_AlbumBackup with the current display, which is fine here since the
    // page comes back from m_Backup.
    FadeDisplayOut(&m_AlbumBackup, FADE_OUT_32, FADE_NO_STEP_TIME);
    CrossFade(&m_Display, &m_Backup, 0, 0, &m_Cross);
    m_nViewOutcome = 2;
}

void CAlbumScreen::RunViewer(int slot)
{
    // Saved before anything is drawn, because both EndViewer and the end of this method restore
    // the page from m_Backup.
    m_Backup.Copy(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, &m_Display, 0, 0);
    m_nViewFirst = m_CGList.GroupFirstEntry(m_nPage * GRID_SLOTS + slot);
    m_nViewGroup = m_CGList.EntryGroup(m_nViewFirst);
    m_nViewOutcome = 0;
    m_nViewEntry = FindSeen(m_nViewFirst);
    if (m_nViewEntry < 0) {
        // With nothing to show, the loop is never entered and control goes straight to restoring
        // the page.
        m_nViewOutcome = 2;
    } else if (LoadViewerPicture(m_nViewEntry)) {
        FadeDisplayOut(&m_AlbumBackup, FADE_OUT_32, FADE_NO_STEP_TIME);
        // A group without a direction of its own keeps the current value, which is 0 because each
        // run of the viewer resets it at the end.
        if (AlbumScrollDirection(m_nViewGroup))
            m_nScrollDirection = AlbumScrollDirection(m_nViewGroup);
        ViewerGeometry g = ComputeViewerGeometry(m_Viewer.m_Surface.GetWidth(), FrameHeight(),
                                                 m_nScrollDirection);
        // Composed off screen at the scroll's starting position, so the cross-fade ends exactly
        // where ShowPictureScrolled begins.
        ComposeViewer(&m_AlbumBackup, g.startX, g.startY, 0);
        CrossFade(&m_Display, &m_AlbumBackup, 0, 0, &m_Cross);
        ShowPictureScrolled();
        PumpMessages();
        // A failed load clears m_bRunning, so this test also ends the viewer when a later picture
        // cannot be shown.
        while (m_nViewOutcome != 2 && m_bRunning) {
            Animate();
            if (IsKeyDown(KEY_OK)) {
                PresentAll();
                WaitKeyRelease(KEY_OK);
                // Searching starts one past the current entry. If entry 12 is the group's last,
                // entry 13 belongs to another group, the result is -1 and the viewer closes.
                m_nViewEntry = FindSeen(m_nViewEntry + 1);
                if (m_nViewEntry < 0) {
                    EndViewer();
                } else if (LoadViewerPicture(m_nViewEntry)) {
                    g = ComputeViewerGeometry(m_Viewer.m_Surface.GetWidth(), FrameHeight(),
                                              m_nScrollDirection);
                    ComposeViewer(&m_AlbumBackup, g.startX, g.startY, 0);
                    CrossFade(&m_Display, &m_AlbumBackup, 0, 0, &m_Cross);
                    ShowPictureScrolled();
                }
            } else if (IsKeyDown(KEY_CANCEL)) {
                WaitKeyRelease(KEY_CANCEL);
                EndViewer();
                WaitKeyRelease(KEY_CANCEL);
            } else {
                IsKeyDown(KEY_UP);
                IsKeyDown(KEY_DOWN);
                IsKeyDown(KEY_LEFT);
                IsKeyDown(KEY_RIGHT);
                IsKeyDown(KEY_CTRL);
            }
            PumpMessages();
        }
    }
    // After EndViewer the display already shows this page; the copy matters for the paths that
    // skip it, such as a group with nothing seen or a failed load.
    m_Display.Copy(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, &m_Backup, 0, 0);
    m_nScrollDirection = 0;
    ComputePage();
    RedrawAllButtons();
    PresentAll();
}
