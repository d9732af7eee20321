#include "game/screens/ReplayScreen.h"

#include <cstdio>
#include <cstring>

#include "framework/MessageBox.h"
#include "game/graphics/PictureFile.h"
#include "game/screens/ScreenLinks.h"

namespace {

const DWORD kTintIdle = 0x80u << 24;
const DWORD kTintHover = 0x40u << 24;
const COLORREF kTabFrame = 0x0000FF;

RECT ButtonRect(const ScreenButton& b)
{
    RECT rc = {b.x, b.y, b.x + b.w, b.y + b.h};
    return rc;
}

bool LoadSheet(int page, CSurface* sheet)
{
    char name[32];
    std::snprintf(name, sizeof(name), "hm%03d.bmp", page);
    return LoadBmp24File(name, sheet) != 0;
}

} // namespace

CReplayScreen::CReplayScreen() : m_nPage(-1), m_nPageCount(0), m_bSeen(), m_bChosen(0)
{
    std::memcpy(m_Buttons, kGridButtons, sizeof(m_Buttons));
    SetButtons(m_Buttons, GRID_BUTTONS);
}

CReplayScreen::~CReplayScreen() {}

void CReplayScreen::LoadList()
{
    if (m_HmList.IsLoaded())
        return;
    DWORD size = 0;
    bool missing = false;
    BYTE* image = ReadListFile("hmlist.dat", &size, &missing);
    if (!image) {
        ShowSystemMessageBox(m_hWnd,
                             missing ? "hmlist.datのファイルデータ取得に失敗しました。"
                                     : "m_pHmListDataのメモリ取得に失敗しました。",
                             "メッセージ", MB_OK);
        return;
    }
    m_HmList.LoadHmList(image, size);
}

int CReplayScreen::Run(const ScreenBufferDesc* display, const ScreenBufferDesc* picture,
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
    };
    const int count = sizeof(surfaces) / sizeof(surfaces[0]);
    if (!CreateWorkSurfaces(surfaces, count))
        return -1;
    SelectScreenFont(16);
    m_Display.Copy(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, &m_BackupBuffer, 0, 0);
    PresentAll();
    int result = Start();
    CScreenLinks* links = GetScreenLinks();
    links->StopSoundChannel(SCREEN_CHANNEL_VOICE);
    RestoreScreenFont();
    ReleaseWorkSurfaces(surfaces, count);
    // No picture goes back: the chosen scene (or the game after a cancel) starts clean.
    POINT pt;
    bool ctrlHeld = links->IsKey(m_pKeys, KEY_CTRL, &pt) != 0;
    links->CleanUpForReplay(ctrlHeld ? 1 : 0);
    if (!m_bChosen)
        m_nPage = -1;
    return result;
}

void CReplayScreen::ComputePage()
{
    SetGridEnabled(m_Buttons, m_nPage, m_nPageCount, m_HmList.EntryCount());
    std::memset(m_bSeen, 0, sizeof(m_bSeen));
    for (int s = 0; s < GRID_SLOTS; ++s) {
        if (!m_Buttons[GRID_FIRST_SLOT + s].enabled)
            continue;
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
    m_nHover = m_nLastDrawnHover = SCREEN_NO_HOVER;
    ComputePage();
    if (!LoadBmp24File("hm_bk.bmp", &m_Back) || !LoadPxlFile("hm_cp.pxl", &m_Chip) ||
        !LoadSheet(m_nPage, &m_Sheet) || !LoadPxlFile("hm_no.pxl", &m_Unseen)) {
        m_bRunning = 0;
        m_nResult = -1;
        return;
    }
    DrawPageAndFadeIn();
}

void CReplayScreen::DrawPageAndFadeIn()
{
    m_Backup.Copy(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, &m_Back, 0, 0);
    for (int s = 0; s < GRID_SLOTS; ++s) {
        const ScreenButton& b = m_Buttons[GRID_FIRST_SLOT + s];
        if (!b.enabled)
            break;
        if (m_bSeen[s])
            m_Backup.DrawTinted(b.x, b.y, b.w, b.h, &m_Sheet, b.normalX, b.normalY, kTintIdle, 0);
        else
            m_Backup.BlendTinted(b.x, b.y, b.w, b.h, &m_Unseen, 0, 0, 0, 0, 0, 0x80);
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

void CReplayScreen::DrawButton(int index, int pressed)
{
    if (index < 0 || index >= GRID_BUTTONS)
        return;
    const ScreenButton& b = m_Buttons[index];
    bool hovered = index == m_nHover;
    if (index >= GRID_FIRST_SLOT) {
        m_Display.Copy(b.x, b.y, b.w, b.h, &m_Back, b.x, b.y);
        if (!b.enabled)
            return;
        DWORD tint = !hovered ? kTintIdle : (pressed ? 0 : kTintHover);
        if (m_bSeen[index - GRID_FIRST_SLOT])
            m_Display.DrawTinted(b.x, b.y, b.w, b.h, &m_Sheet, b.normalX, b.normalY, tint, 0);
        else
            m_Display.BlendTinted(b.x, b.y, b.w, b.h, &m_Unseen, 0, 0, 0, 0, 0,
                                  static_cast<int>(tint >> 24));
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

void CReplayScreen::FadeOutDisplay(bool withMusic)
{
    // The fade reads a copy: the display is written while it runs.
    m_Backup.Copy(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, &m_Display, 0, 0);
    if (withMusic)
        FadeOutWithMusic(&m_Display, &m_Backup);
    else
        FadeOutToBlack(&m_Display, &m_Backup);
}

void CReplayScreen::OnDecide()
{
    int hover = m_nHover;
    CScreenLinks* links = GetScreenLinks();
    if (hover != SCREEN_NO_HOVER) {
        DrawButton(hover, 1);
        PresentAll();
        WaitKeyRelease(KEY_OK);
    }
    if (hover == SCREEN_NO_HOVER) {
        // Nothing under the cursor.
    } else if (hover < GRID_TABS) {
        m_nPage = hover;
        ComputePage();
        if (!LoadSheet(m_nPage, &m_Sheet)) {
            m_nResult = -1;
            m_bRunning = 0;
        }
        for (int i = 0; i < GRID_BUTTONS; ++i)
            DrawButton(i, 0);
    } else if (hover == GRID_RETURN) {
        links->SetScriptResult(-1);
        FadeOutDisplay(false);
        m_bRunning = 0;
    } else {
        int entry = m_nPage * GRID_SLOTS + hover - GRID_FIRST_SLOT;
        if (m_HmList.IsSeen(entry)) {
            links->SetScriptResult(entry);
            FadeOutDisplay(true);
            links->ForgetMusic();
            links->StopSoundChannel(SCREEN_CHANNEL_MUSIC);
            m_bChosen = 1;
            m_bRunning = 0;
        } else {
            for (int i = 0; i < GRID_BUTTONS; ++i)
                DrawButton(i, 0);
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
