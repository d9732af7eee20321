#include "game/screens/AlbumScreen.h"

#include <cstdio>
#include <cstring>

#include "framework/MessageBox.h"
#include "game/graphics/PictureFile.h"
#include "game/screens/ScreenLinks.h"
#include "game/screens/Settings.h"

namespace {

const DWORD kTintIdle = 0x80u << 24;
const DWORD kTintHover = 0x40u << 24;
const COLORREF kTabFrame = 0x0000FF;

RECT ButtonRect(const ScreenButton& b)
{
    RECT rc = {b.x, b.y, b.x + b.w, b.y + b.h};
    return rc;
}

} // namespace

CAlbumScreen::CAlbumScreen()
    : m_nPage(0), m_nPageCount(0), m_bAnySeen(), m_nSeenCount(), m_nPictureCount(),
      m_nViewEntry(0), m_nViewOutcome(0), m_nViewFirst(0), m_nScrollDirection(0), m_nViewX(0),
      m_nViewY(0), m_nViewGroup(0), m_nFrame(0), m_nSequence(0), m_nStep(0), m_dwAnimTime(0)
{
    std::memcpy(m_Buttons, kGridButtons, sizeof(m_Buttons));
    SetButtons(m_Buttons, GRID_BUTTONS);
}

CAlbumScreen::~CAlbumScreen() {}

void CAlbumScreen::LoadList()
{
    if (m_CGList.IsLoaded())
        return;
    DWORD size = 0;
    bool missing = false;
    BYTE* image = ReadListFile("cglist.dat", &size, &missing);
    if (!image) {
        ShowSystemMessageBox(m_hWnd,
                             missing ? "cglist.datのファイルデータ取得に失敗しました。"
                                     : "m_pCGListDataのメモリ取得に失敗しました。",
                             "メッセージ", MB_OK);
        return;
    }
    m_CGList.LoadCgList(image, size);
}

int CAlbumScreen::Run(const ScreenBufferDesc* display, const ScreenBufferDesc* picture,
                      const ScreenBufferDesc* backup, HWND hwnd, CKeyManager* keys,
                      CMessageListenerList* listeners)
{
    if (!Attach(display, hwnd, keys, listeners))
        return -1;
    MakeView(&m_Display, display);
    MakeView(&m_Picture, picture);
    MakeView(&m_BackupBuffer, backup);
    m_Picture.Copy(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, &m_Display, 0, 0);
    LoadList();
    const WorkSurface surfaces[] = {
        {&m_Back, 800, 600, "Back Surface の作成に失敗しました。"},
        {&m_Chip, 616, 216, "Chip Surface の作成に失敗しました。"},
        {&m_Sheet, 576, 432, "CGボタン Surface の作成に失敗しました。"},
        {&m_Unseen, 144, 108, "CGボタン（非選択）Surface の作成に失敗しました。"},
        {&m_Backup, 800, 600, "Backup Surface の作成に失敗しました。"},
        {&m_AlbumBackup, 800, 600, "Album Backup Surface の作成に失敗しました。"},
    };
    const int count = sizeof(surfaces) / sizeof(surfaces[0]);
    if (!CreateWorkSurfaces(surfaces, count))
        return -1;
    m_Viewer.m_hWnd = hwnd;
    SelectScreenFont(16);
    m_Display.Copy(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, &m_BackupBuffer, 0, 0);
    PresentAll();
    m_Cross.Build(m_FadeTable);
    int result = Start();
    GetScreenLinks()->StopSoundChannel(SCREEN_CHANNEL_VOICE);
    RestoreScreenFont();
    ReleaseWorkSurfaces(surfaces, count);
    m_Viewer.Release();
    m_Display.Copy(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, &m_BackupBuffer, 0, 0);
    PresentAll();
    return result;
}

void CAlbumScreen::ComputePage()
{
    SetGridEnabled(m_Buttons, m_nPage, m_nPageCount, m_CGList.GroupCount());
    std::memset(m_bAnySeen, 0, sizeof(m_bAnySeen));
    std::memset(m_nSeenCount, 0, sizeof(m_nSeenCount));
    std::memset(m_nPictureCount, 0, sizeof(m_nPictureCount));
    for (int s = 0; s < GRID_SLOTS; ++s) {
        if (!m_Buttons[GRID_FIRST_SLOT + s].enabled)
            continue;
        int first = m_CGList.GroupFirstEntry(m_nPage * GRID_SLOTS + s);
        int n = m_CGList.GroupLength(first);
        for (int e = first; e < first + n; ++e) {
            ++m_nPictureCount[s];
            if (m_CGList.CheckSeen(e, IsGlobalVariableName, nullptr)) {
                m_bAnySeen[s] = 1;
                ++m_nSeenCount[s];
            }
        }
    }
}

bool CAlbumScreen::IsButtonActive(int index)
{
    return index >= 0 && index < GRID_BUTTONS && m_Buttons[index].enabled;
}

int CAlbumScreen::NavigationTarget(int hover, unsigned key)
{
    return GridNavigationTarget(m_Buttons, m_nPage, hover, key);
}

void CAlbumScreen::DrawCountText(CSurface* target, BYTE* bits, int slot)
{
    if (!m_bAnySeen[slot] || !target)
        return;
    const ScreenButton& b = m_Buttons[GRID_FIRST_SLOT + slot];
    char text[32];
    int len = std::snprintf(text, sizeof(text), "%d/%d", m_nSeenCount[slot], m_nPictureCount[slot]);
    if (len < 0)
        return;
    GetScreenLinks()->DrawText(bits, 0xFFFFFF, b.x + b.w - 9 * len - 4, b.y + 2, text);
}

void CAlbumScreen::Init()
{
    m_bRunning = 1;
    m_nResult = 0;
    m_nPage = 0;
    m_nPageCount = ListPageCount(m_CGList.GroupCount());
    m_nHover = m_nLastDrawnHover = SCREEN_NO_HOVER;
    ComputePage();
    char sheet[32];
    std::snprintf(sheet, sizeof(sheet), "cgm%03d.bmp", m_nPage);
    if (!LoadBmp24File("cgm_bk.bmp", &m_Back) || !LoadPxlFile("cgm_cp.pxl", &m_Chip) ||
        !LoadBmp24File(sheet, &m_Sheet) || !LoadPxlFile("cgm_no.pxl", &m_Unseen)) {
        m_bRunning = 0;
        m_nResult = -1;
        return;
    }
    m_AlbumBackup.Copy(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, &m_Display, 0, 0);
    FadeOutToBlack(&m_Display, &m_AlbumBackup, FADE_OUT_32, FADE_NO_STEP_TIME);
    DrawPageAndFadeIn();
}

void CAlbumScreen::DrawPageAndFadeIn()
{
    m_Backup.Copy(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, &m_Back, 0, 0);
    for (int s = 0; s < GRID_SLOTS; ++s) {
        const ScreenButton& b = m_Buttons[GRID_FIRST_SLOT + s];
        if (m_bAnySeen[s]) {
            m_Backup.DrawTinted(b.x, b.y, b.w, b.h, &m_Sheet, b.normalX, b.normalY, kTintIdle, 0);
            DrawCountText(&m_Backup, m_Backup.GetPixels(), s);
        } else {
            m_Backup.BlendTinted(b.x, b.y, b.w, b.h, &m_Unseen, 0, 0, 0, 0, 0, 0x80);
        }
    }
    for (int i = 0; i < GRID_TABS && i < m_nPageCount; ++i) {
        const ScreenButton& b = m_Buttons[i];
        m_Backup.BlendAlpha(b.x, b.y, b.w, b.h, &m_Chip, b.normalX, b.normalY);
        if (i == m_nPage)
            DrawFocusFrame(ButtonRect(b), &m_Backup, kTabFrame);
    }
    const ScreenButton& r = m_Buttons[GRID_RETURN];
    m_Backup.BlendAlpha(r.x, r.y, r.w, r.h, &m_Chip, r.normalX, r.normalY);
    FadeInFromBlack(&m_Display, &m_Backup);
}

void CAlbumScreen::DrawButton(int index, int pressed)
{
    if (index < 0 || index >= GRID_BUTTONS)
        return;
    const ScreenButton& b = m_Buttons[index];
    bool hovered = index == m_nHover;
    if (index >= GRID_FIRST_SLOT) {
        int s = index - GRID_FIRST_SLOT;
        m_Display.Copy(b.x, b.y, b.w, b.h, &m_Back, b.x, b.y);
        if (!b.enabled)
            return;
        DWORD tint = !hovered ? kTintIdle : (pressed ? 0 : kTintHover);
        if (m_bAnySeen[s]) {
            m_Display.DrawTinted(b.x, b.y, b.w, b.h, &m_Sheet, b.normalX, b.normalY, tint, 0);
            DrawCountText(&m_Display, m_Display.GetPixels(), s);
        } else {
            m_Display.BlendTinted(b.x, b.y, b.w, b.h, &m_Unseen, 0, 0, 0, 0, 0,
                                  static_cast<int>(tint >> 24));
        }
        return;
    }
    if (index < GRID_TABS && index >= m_nPageCount)
        return;
    m_Display.Copy(b.x, b.y, b.w, b.h, &m_Back, b.x, b.y);
    int sx = b.normalX, sy = b.normalY;
    if (hovered && pressed) {
        sx = b.pressedX;
        sy = b.pressedY;
    } else if (hovered) {
        sx = b.hoverX;
        sy = b.hoverY;
    }
    m_Display.BlendAlpha(b.x, b.y, b.w, b.h, &m_Chip, sx, sy);
    if (index == m_nPage)
        DrawFocusFrame(ButtonRect(b), &m_Display, kTabFrame);
}

void CAlbumScreen::RedrawAllButtons()
{
    for (int i = 0; i < GRID_BUTTONS; ++i)
        DrawButton(i, 0);
}

void CAlbumScreen::Frame()
{
    UpdateHover();
}

void CAlbumScreen::LeaveWithFades()
{
    m_AlbumBackup.Copy(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, &m_Display, 0, 0);
    FadeOutToBlack(&m_Display, &m_AlbumBackup);
    FadeInFromBlack(&m_Display, &m_BackupBuffer, FADE_IN_32, FADE_NO_END_STATE);
    m_bRunning = 0;
}

void CAlbumScreen::OnDecide()
{
    int hover = m_nHover;
    if (hover == SCREEN_NO_HOVER) {
        WaitKeyRelease(KEY_OK);
        return;
    }
    DrawButton(hover, 1);
    PresentAll();
    WaitKeyRelease(KEY_OK);
    if (hover < GRID_TABS) {
        m_nPage = hover;
        ComputePage();
        char sheet[32];
        std::snprintf(sheet, sizeof(sheet), "cgm%03d.bmp", m_nPage);
        if (!LoadBmp24File(sheet, &m_Sheet)) {
            m_nResult = -1;
            m_bRunning = 0;
        }
        RedrawAllButtons();
    } else if (hover == GRID_RETURN) {
        LeaveWithFades();
    } else {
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
    WaitKeyRelease(KEY_CANCEL);
}

int CAlbumScreen::FindSeen(int index) const
{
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
    if (!image || !m_Viewer.Load(image, size) || !m_Viewer.m_Surface.HasPixels()) {
        m_bRunning = 0;
        m_nResult = -1;
        return 0;
    }
    m_nFrame = 0;
    m_nStep = 0;
    m_nSequence = 0;
    return 1;
}

int CAlbumScreen::FrameHeight() const
{
    return ViewerFrameHeight(m_Viewer.m_Surface.GetHeight(), m_Viewer.m_nFrameCount,
                             m_Viewer.m_nKind == PIC_RGB);
}

void CAlbumScreen::ComposeViewer(CSurface* target, int x, int y, int frame)
{
    int fh = FrameHeight();
    int frames = m_Viewer.m_nFrameCount > 0 ? m_Viewer.m_nFrameCount : 1;
    if (frame < 0 || frame >= frames)
        frame = 0;
    int w = m_Viewer.m_Surface.GetWidth() - x;
    int h = fh - y;
    w = w > SCREEN_WIDTH ? SCREEN_WIDTH : w;
    h = h > SCREEN_HEIGHT ? SCREEN_HEIGHT : h;
    if (w < SCREEN_WIDTH || h < SCREEN_HEIGHT)
        target->ClearRect(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
    if (w <= 0 || h <= 0)
        return;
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
        while (m_nViewX != g.restX || m_nViewY != g.restY) {
            if (!PumpMessages())
                return;
            m_nViewX += g.stepX;
            m_nViewY += g.stepY;
            ClampViewerPosition(g, &m_nViewX, &m_nViewY);
            ComposeViewer(&m_Display, m_nViewX, m_nViewY, 0);
            PresentAll();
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
    m_nFrame = frame < m_Viewer.m_nFrameCount ? frame : 0;
    ComposeViewer(&m_Display, m_nViewX, m_nViewY, m_nFrame);
    WORD length = m_Viewer.GetSequenceLength(m_nSequence);
    ++m_nStep;
    if (m_nStep >= length)
        m_nStep = 0;
    m_dwAnimTime = GetScreenLinks()->Now();
    PresentAll();
}

void CAlbumScreen::EndViewer()
{
    m_AlbumBackup.Copy(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, &m_Display, 0, 0);
    FadeOutToBlack(&m_Display, &m_AlbumBackup, FADE_OUT_32, FADE_NO_STEP_TIME);
    CrossFade(&m_Display, &m_Backup, 0, 0, &m_Cross);
    m_nViewOutcome = 2;
}

void CAlbumScreen::RunViewer(int slot)
{
    m_Backup.Copy(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, &m_Display, 0, 0);
    m_nViewFirst = m_CGList.GroupFirstEntry(m_nPage * GRID_SLOTS + slot);
    m_nViewGroup = m_CGList.EntryGroup(m_nViewFirst);
    m_nViewOutcome = 0;
    m_nViewEntry = FindSeen(m_nViewFirst);
    if (m_nViewEntry < 0) {
        m_nViewOutcome = 2;
    } else if (LoadViewerPicture(m_nViewEntry)) {
        m_AlbumBackup.Copy(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, &m_Display, 0, 0);
        FadeOutToBlack(&m_Display, &m_AlbumBackup, FADE_OUT_32, FADE_NO_STEP_TIME);
        if (AlbumScrollDirection(m_nViewGroup))
            m_nScrollDirection = AlbumScrollDirection(m_nViewGroup);
        ViewerGeometry g = ComputeViewerGeometry(m_Viewer.m_Surface.GetWidth(), FrameHeight(),
                                                 m_nScrollDirection);
        ComposeViewer(&m_AlbumBackup, g.startX, g.startY, 0);
        CrossFade(&m_Display, &m_AlbumBackup, 0, 0, &m_Cross);
        ShowPictureScrolled();
        PumpMessages();
        while (m_nViewOutcome != 2 && m_bRunning) {
            Animate();
            if (IsKeyDown(KEY_OK)) {
                PresentAll();
                WaitKeyRelease(KEY_OK);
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
    m_Display.Copy(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, &m_Backup, 0, 0);
    m_nScrollDirection = 0;
    ComputePage();
    RedrawAllButtons();
    PresentAll();
}
