/*
 * Shows the ten-row, ten-page slot screen for saving or loading, asks for confirmation and passes
 * the chosen slot to the engine through the screen links. Run keeps a copy of the scene, creates
 * the work surfaces and puts the scene back afterwards unless a game was loaded. The open page,
 * the row headers and the hovered button are shared state: ReadPageHeaders must follow each page
 * change or save before rows are drawn or chosen. OnDecide opens RunConfirmation, whose own loop
 * calls ExecuteSlot. The capture surface serves both as the displayed thumbnail and as the picture
 * written with a save.
 */
#include "game/screens/SaveLoadScreen.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "framework/Sjis.h"
#include "game/core/SaveFile.h"
#include "game/graphics/PictureFile.h"
#include "game/screens/ScreenLinks.h"

namespace {
// The comment box lies inside the confirmation panel (y 240 to 360) and is centred on an 800-wide
// screen: (800 - 236) / 2 = 282.
const int kCommentX = 282;
const int kCommentY = 292;
const int kCommentWidth = 236;
const int kCommentHeight = 20;
const int kThumbX = 6;
const int kThumbY = 119;
// Half of the 800 x 600 screen surfaces each way. ShowThumbnail also takes these as the dimensions
// of the raw picture file, so changing them changes what it can read.
const int kThumbW = 400;
const int kThumbH = 300;
const int kNewX = 747;
const int kNewSourceX = 378;
const int kNewSourceY = 104;
const int kNewW = 40;
const int kNewH = 16;
const COLORREF kWhite = 0xFFFFFF;
// As long as the 16 characters of a formatted date and time, so used and empty rows take the same
// number of characters.
const char kNoDate[] = "----/--/-- --:--";

// Screen position and size come first, then the source points in the chip picture for the button's
// states. Rows are 44 apart and 40 high, so row 9 starts at 54 + 44 * 9 = 450.
#define ROW(i) {415, 54 + 44 * (i), 376, 40, 0, 0, 0, 40, 0, 80, 0, 80, 1}
// Each page button has its own 48-wide column in the chip picture: page index 9 stands at x 189 +
// 62 * 9 = 747 and takes its images from x 432.
#define PAGE(j) {189 + 62 * (j), 502, 48, 32, 48 * (j), 120, 48 * (j), 152, 48 * (j), 184, 48 * (j), 184, 1}
} // namespace

// The order is relied on everywhere: indices 0-9 are the rows, 10-19 the pages and the last one
// the return button. Row and page numbers are computed from the index, so entries can't be moved
// freely.
const ScreenButton SAVE_BUTTONS[SAVE_BUTTON_COUNT] = {
    ROW(0),  ROW(1),  ROW(2),  ROW(3),  ROW(4),  ROW(5),  ROW(6),
    ROW(7),  ROW(8),  ROW(9),  PAGE(0), PAGE(1), PAGE(2), PAGE(3),
    PAGE(4), PAGE(5), PAGE(6), PAGE(7), PAGE(8), PAGE(9),
    {672, 541, 128, 32, 480, 120, 480, 152, 480, 184, 480, 184, 1},
};

// Entry 0 is the panel background, entries 1 and 2 are its yes and no buttons. Positions are on
// the screen, while the source points lie in the yes/no picture.
const ScreenButton SAVE_PANEL_BUTTONS[3] = {
    {0, 240, 800, 120, 0, 0, 0, 0, 0, 0, 0, 0, 1},
    {244, 322, 128, 32, 0, 120, 0, 152, 0, 184, 0, 184, 1},
    {428, 322, 128, 32, 128, 120, 128, 152, 128, 184, 128, 184, 1},
};

#undef ROW
#undef PAGE

// The printed number is that of the slot's file: slot 12 gives "No.13" and slot 99 gives "No.00".
void SlotLabel(int slot, char* out, size_t size)
{
    if (out && size)
        std::snprintf(out, size, "No.%02d", SaveSlotNumber(slot));
}

// Returns SCREEN_NO_HOVER when no slot exists. The comparison is strict, so among equal times the
// lowest slot wins.
int PickNewestSlot(const ULONGLONG* times, const bool* exists, int count)
{
    int newest = SCREEN_NO_HOVER;
    for (int s = 0; s < count; ++s) {
        if (!exists[s])
            continue;
        if (newest == SCREEN_NO_HOVER || times[s] > times[newest])
            newest = s;
    }
    return newest;
}

namespace {
// Like SjisCutLength, but a lead byte without its trail byte at the end is no character.
size_t WholeCharacters(const char* text, size_t len, size_t max)
{
    size_t i = 0;
    while (i < len) {
        size_t step = IsSjisLeadByte(static_cast<unsigned char>(text[i])) ? 2 : 1;
        if (i + step > len || i + step > max)
            break;
        i += step;
    }
    return i;
}

// The text of a NUL-ended field of the file: from offset, at most field bytes and never past the
// end of the data, cut at a whole character to fit out.
void TakeField(const BYTE* data, size_t size, size_t offset, size_t field, char* out,
               size_t outSize)
{
    if (!out || outSize == 0)
        return;
    out[0] = '\0';
    if (!data || offset >= size)
        return;
    // Cannot wrap, because offset is known to be below size here. The text may fill the field
    // without a NUL, so the scan below is bounded by avail.
    size_t avail = size - offset;
    if (avail > field)
        avail = field;
    const char* text = reinterpret_cast<const char*>(data + offset);
    size_t len = 0;
    while (len < avail && text[len])
        ++len;
    size_t n = WholeCharacters(text, len, outSize - 1);
    std::memcpy(out, text, n);
    out[n] = '\0';
}
} // namespace

// Both texts are emptied first, so a caller that gets false still holds valid empty strings. The
// data must reach the end of the comment field, even if only the memo is wanted.
bool ParseSlotHeader(const BYTE* data, size_t size, char* memo, size_t memoSize, char* comment,
                     size_t commentSize)
{
    if (memo && memoSize)
        memo[0] = '\0';
    if (comment && commentSize)
        comment[0] = '\0';
    if (!data || size < SAVE_COMMENT_OFFSET + SAVE_COMMENT_FIELD)
        return false;
    TakeField(data, size, SAVE_MEMO_OFFSET, SAVE_MEMO_SIZE, memo, memoSize);
    TakeField(data, size, SAVE_COMMENT_OFFSET, SAVE_COMMENT_FIELD, comment, commentSize);
    return true;
}

// True means the text was shortened in place. OnMessage depends on this to rewrite the edit box
// only when something was cut.
bool CutToWholeCharacters(char* text, size_t max)
{
    if (!text)
        return false;
    size_t len = std::strlen(text);
    if (len <= max)
        return false;
    text[WholeCharacters(text, len, max)] = '\0';
    return true;
}

// Chooses the text the comment box starts with. A row comment that merely equals the row's memo,
// ignoring case, counts as no comment, so the current memo is offered instead of the slot's old
// one.
const char* PanelComment(const char* rowComment, const char* rowMemo, const char* memo)
{
    if (!rowComment || !rowComment[0] || (rowMemo && lstrcmpiA(rowComment, rowMemo) == 0))
        return memo ? memo : "";
    return rowComment;
}

// Gives the button a direction key leads to, or SCREEN_NO_HOVER when it leads nowhere. Rows and
// the return button meet at the open page's button: with page 3, down from row 9 gives 13, down
// again gives the return button, and up from there gives 13 again. An invalid page falls back to
// button 10.
int SaveLoadNavigation(int hover, unsigned key, int page)
{
    int pageButton = 10 + (page >= 0 && page < SAVE_PAGE_COUNT ? page : 0);
    if (hover == SCREEN_NO_HOVER)
        return (key == KEY_UP || key == KEY_DOWN || key == KEY_LEFT || key == KEY_RIGHT)
                   ? 0
                   : SCREEN_NO_HOVER;
    if (hover >= 0 && hover <= 9) {
        if (key == KEY_UP)
            return hover == 0 ? SCREEN_NO_HOVER : hover - 1;
        if (key == KEY_DOWN)
            return hover == 9 ? pageButton : hover + 1;
        return SCREEN_NO_HOVER;
    }
    if (hover >= 10 && hover <= 19) {
        switch (key) {
        case KEY_UP: return 9;
        case KEY_DOWN: return SAVE_BUTTON_RETURN;
        case KEY_LEFT: return hover == 10 ? SCREEN_NO_HOVER : hover - 1;
        case KEY_RIGHT: return hover == 19 ? SCREEN_NO_HOVER : hover + 1;
        default: return SCREEN_NO_HOVER;
        }
    }
    if (hover == SAVE_BUTTON_RETURN && key == KEY_UP)
        return pageButton;
    return SCREEN_NO_HOVER;
}

CSaveLoadScreen::CSaveLoadScreen()
    : m_nPage(0), m_nNewest(SCREEN_NO_HOVER), m_nMode(MODE_SAVE),
      m_nPanelHover(SCREEN_NO_HOVER), m_nLastPanelHover(SCREEN_NO_HOVER), m_nOutcome(0),
      m_bLoaded(0), m_Rows(), m_hArrow(NULL)
{
}

CSaveLoadScreen::~CSaveLoadScreen()
{
    m_CommentEdit.Destroy();
}

int CSaveLoadScreen::CreateCommentEdit(HWND hwnd)
{
    // Without the box the screen still works, so a failure is no failure of the start-up.
    m_CommentEdit.CreateEdit(hwnd, kCommentX, kCommentY, kCommentWidth, kCommentHeight,
                             SAVE_COMMENT_ID);
    m_CommentEdit.Show(SW_HIDE);
    return 1;
}

// Starts from the position stored at creation, not the present one, so repeated calls don't add up
// the menu height.
void CSaveLoadScreen::RepositionCommentEdit(int menuShown)
{
    if (!m_CommentEdit.GetHwnd())
        return;
    POINT pt;
    SIZE size;
    m_CommentEdit.GetCreatePosition(&pt);
    m_CommentEdit.GetCreateSize(&size);
    int y = menuShown == 1 ? pt.y - GetSystemMetrics(SM_CYMENU) : pt.y;
    m_CommentEdit.Move(pt.x, y, size.cx, size.cy, TRUE);
}

int CSaveLoadScreen::Run(const ScreenBufferDesc* display, const ScreenBufferDesc* picture,
                         const ScreenBufferDesc* backup, HWND hwnd, CKeyManager* keys,
                         CMessageListenerList* listeners, int mode)
{
    m_hArrow = LoadCursorA(NULL, IDC_ARROW);
    if (!Attach(display, hwnd, keys, listeners)) {
        m_nResult = -1;
        return -1;
    }
    // Every mode other than MODE_LOAD is treated as saving.
    m_nMode = mode == MODE_LOAD ? MODE_LOAD : MODE_SAVE;
    m_bLoaded = 0;
    MakeView(&m_View[0], display);
    MakeView(&m_View[1], picture);
    MakeView(&m_View[2], m_nMode == MODE_LOAD ? backup : nullptr);
    // Must happen before the screen draws anything: this copy is the scene that Run puts back at
    // the end and that ExecuteSlot scales down for the thumbnail.
    m_View[1].Copy(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, &m_View[0], 0, 0);

    const WorkSurface surfaces[] = {
        {&m_BackPicture, 800, 600, "Back Surface の作成に失敗しました。"},
        {&m_Chip, 616, 216, "Chip Surface の作成に失敗しました。"},
        {&m_YesNo, 800, 216, "YesNo Surface の作成に失敗しました。"},
        {&m_Capture, kThumbW, kThumbH, "Capture Surface の作成に失敗しました。"},
        {&m_Backup, 800, 600, "Backup Surface の作成に失敗しました。"},
    };
    const int count = sizeof(surfaces) / sizeof(surfaces[0]);
    if (!CreateWorkSurfaces(surfaces, count)) {
        m_nResult = -1;
        return -1;
    }
    SelectScreenFont(14);
    // The blend tables are built once and kept for later runs, unlike the work surfaces, which are
    // released at the end of each run.
    if (!m_Cross.IsBuilt())
        m_Cross.Build(GetFadeTable());
    SetButtons(SAVE_BUTTONS, SAVE_BUTTON_COUNT);
    int result = Start();
    RestoreScreenFont();
    m_CommentEdit.Show(SW_HIDE);
    ReleaseWorkSurfaces(surfaces, count);

    // After a load the kept scene belongs to the game that was left, so it must not be copied back
    // over the display.
    if (m_nMode == MODE_LOAD && m_bLoaded) {
        GetScreenLinks()->StopSoundChannel(SCREEN_CHANNEL_VOICE);
        GetScreenLinks()->AllowSaveAndLoad();
        return result;
    }
    if (!m_bClosing) {
        m_View[0].Copy(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, &m_View[1], 0, 0);
        PresentAll();
    }
    return result;
}

void CSaveLoadScreen::Present(int sx, int sy, int w, int h, int dx, int dy, HDC hdc)
{
    PresentWithMenuShift(sx, sy, w, h, dx, dy, hdc);
    // The copy into the window covers the comment box; it draws itself again on top.
    HWND edit = m_CommentEdit.GetHwnd();
    if (edit && IsWindowVisible(edit))
        RedrawWindow(edit, NULL, NULL, RDW_INVALIDATE | RDW_UPDATENOW);
}

// Goes by the files' last write times alone and does not read their contents. A file that can't be
// opened or has no readable time counts as absent.
int CSaveLoadScreen::FindNewestSlot()
{
    ULONGLONG times[SAVE_SLOT_COUNT] = {0};
    bool exists[SAVE_SLOT_COUNT] = {false};
    for (int s = 0; s < SAVE_SLOT_COUNT; ++s) {
        std::string path = SaveSlotPath(s, false);
        HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, NULL,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
        if (file == INVALID_HANDLE_VALUE)
            continue;
        FILETIME written;
        if (GetFileTime(file, NULL, NULL, &written)) {
            exists[s] = true;
            // Joining the two halves into 64 bits lets PickNewestSlot compare times with a plain
            // greater-than.
            times[s] = (static_cast<ULONGLONG>(written.dwHighDateTime) << 32) |
                       written.dwLowDateTime;
        }
        CloseHandle(file);
    }
    return PickNewestSlot(times, exists, SAVE_SLOT_COUNT);
}

// Fills m_Rows for the open page, where row i stands for slot page * 10 + i. Drawing and choosing
// read these rows without knowing their page, so this must run whenever m_nPage or a file on the
// page changes.
void CSaveLoadScreen::ReadPageHeaders()
{
    char label[16];
    for (int i = 0; i < SAVE_ROWS_PER_PAGE; ++i) {
        int slot = m_nPage * SAVE_ROWS_PER_PAGE + i;
        Row& row = m_Rows[i];
        SlotLabel(slot, label, sizeof(label));
        row.memo[0] = '\0';
        row.comment[0] = '\0';
        row.used = 0;
        std::string path = SaveSlotPath(slot, false);
        std::vector<unsigned char> data;
        WIN32_FILE_ATTRIBUTE_DATA attributes;
        FILETIME local;
        SYSTEMTIME time;
        // A file too short for its header, or one that cannot be read, shows as an empty row:
        // it holds no game that could be loaded.
        bool readable = ReadSaveFile(path.c_str(), &data, SAVE_COMMENT_OFFSET + SAVE_COMMENT_FIELD) ==
                            SAVEREAD_OK &&
                        ParseSlotHeader(data.data(), data.size(), row.memo, sizeof(row.memo),
                                        row.comment, sizeof(row.comment)) &&
                        GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &attributes) &&
                        FileTimeToLocalFileTime(&attributes.ftLastWriteTime, &local) &&
                        FileTimeToSystemTime(&local, &time);
        if (readable) {
            std::snprintf(row.text, sizeof(row.text), "%s %04d/%02d/%02d %02d:%02d", label,
                          time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute);
            row.used = 1;
        } else {
            // The header may have been read before one of the time calls failed, so its texts have
            // to be cleared again.
            row.memo[0] = '\0';
            row.comment[0] = '\0';
            std::snprintf(row.text, sizeof(row.text), "%s %s", label, kNoDate);
        }
    }
}

// Resets everything a former run left behind, as the same object can be run again. A picture that
// fails to load ends the screen with result -1.
void CSaveLoadScreen::Init()
{
    m_bRunning = 1;
    m_nResult = 0;
    m_nPage = 0;
    m_nHover = SCREEN_NO_HOVER;
    m_nLastDrawnHover = SCREEN_NO_HOVER;
    m_nPanelHover = SCREEN_NO_HOVER;
    m_nLastPanelHover = SCREEN_NO_HOVER;
    m_nOutcome = 0;
    m_nNewest = FindNewestSlot();
    // Opens on the page with the newest save: slot 37 gives page 3, where it is row 7.
    if (m_nNewest != SCREEN_NO_HOVER)
        m_nPage = m_nNewest / SAVE_ROWS_PER_PAGE;
    ReadPageHeaders();
    bool save = m_nMode == MODE_SAVE;
    if (!LoadScreenBmp(save ? "save_bk.bmp" : "load_bk.bmp", &m_BackPicture) ||
        !LoadScreenPxl("save_cp.pxl", &m_Chip) ||
        !LoadScreenPxl(save ? "save_yn.pxl" : "load_yn.pxl", &m_YesNo)) {
        m_bRunning = 0;
        m_nResult = -1;
        return;
    }
    DrawPage();
}

void CSaveLoadScreen::DrawPage()
{
    m_View[0].Copy(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, &m_BackPicture, 0, 0);
    DrawAllButtons();
    ShowThumbnail(m_nHover < SAVE_ROWS_PER_PAGE ? m_nPage * SAVE_ROWS_PER_PAGE + m_nHover : -1,
                  true);
    PresentAll();
}

void CSaveLoadScreen::DrawAllButtons()
{
    for (int i = 0; i < SAVE_BUTTON_COUNT; ++i)
        DrawButton(i, 0);
}

void CSaveLoadScreen::DrawRowTexts(int row)
{
    const ScreenButton& b = SAVE_BUTTONS[row];
    const Row& r = m_Rows[row];
    CScreenLinks* links = GetScreenLinks();
    links->DrawText(m_Back.dc, m_Back.bits, b.x + 2, b.y + 2, r.text, kWhite);
    if (r.used)
        links->DrawText(m_Back.dc, m_Back.bits, b.x + 50, b.y + 20, r.comment, kWhite);
    // m_nNewest is a slot number across all pages, so the mark appears only while its own page is
    // open. It is blended last, over the row's text.
    if (m_nNewest == m_nPage * SAVE_ROWS_PER_PAGE + row)
        m_View[0].BlendAlpha(kNewX, b.y + 2, kNewW, kNewH, &m_Chip, kNewSourceX, kNewSourceY);
}

// Redraws one button from the background up and, for a hovered row that isn't pressed, also its
// thumbnail. SCREEN_NO_HOVER stands for leaving all buttons: it puts the placeholder picture back
// if a button had been drawn as hovered.
void CSaveLoadScreen::DrawButton(int index, int pressed)
{
    if (index == SCREEN_NO_HOVER) {
        if (m_nLastDrawnHover != SCREEN_NO_HOVER)
            ShowThumbnail(-1, true);
        return;
    }
    if (index < 0 || index >= SAVE_BUTTON_COUNT)
        return;
    const ScreenButton& b = SAVE_BUTTONS[index];
    // The background has to be restored first. The chip is alpha blended, so drawing it over its
    // own earlier image would build up and leave old text visible.
    m_View[0].Copy(b.x, b.y, b.w, b.h, &m_BackPicture, b.x, b.y);
    POINT src = ChipSource(b, index == m_nHover, pressed != 0);
    m_View[0].BlendAlpha(b.x, b.y, b.w, b.h, &m_Chip, src.x, src.y);
    if (index < SAVE_ROWS_PER_PAGE) {
        DrawRowTexts(index);
        if (index == m_nHover && !pressed)
            ShowThumbnail(m_nPage * SAVE_ROWS_PER_PAGE + index, true);
    } else if (index - SAVE_ROWS_PER_PAGE == m_nPage) {
        DrawFocusFrame(ButtonRect(b), &m_View[0], kWhite);
    }
}

// Loads the slot's picture into m_Capture and copies it to the screen only if draw is set. A slot
// outside 0-99, such as -1, has an empty path and gets the placeholder.
void CSaveLoadScreen::ShowThumbnail(int slot, bool draw)
{
    bool shown = false;
    std::string path = SaveSlotPath(slot, true);
    if (!path.empty() && m_Capture.HasPixels()) {
        std::vector<unsigned char> data;
        // Raw rows of 400 pixels; a file shorter than a whole picture is no thumbnail.
        if (ReadSaveFile(path.c_str(), &data, SAVE_THUMB_BYTES) == SAVEREAD_OK &&
            data.size() >= SAVE_THUMB_BYTES) {
            // Copied row by row through PixelAt, so the surface's own row spacing need not match
            // the file's 400 * 4 = 1600 bytes.
            for (int y = 0; y < kThumbH; ++y)
                std::memcpy(m_Capture.PixelAt(0, y), data.data() + y * kThumbW * 4, kThumbW * 4);
            shown = true;
        }
    }
    if (!shown) {
        // The placeholder is the background picture under the thumbnail area blended with black.
        // Without a blend table it stays plain black.
        m_Capture.Fill(0, 0, kThumbW, kThumbH, 0);
        const BYTE* plane = m_Cross.Plane(128);
        if (plane)
            m_Capture.BlendLut(0, 0, kThumbW, kThumbH, &m_BackPicture, kThumbX, kThumbY,
                               &m_Capture, 0, 0, plane);
    }
    if (draw)
        m_View[0].Copy(kThumbX, kThumbY, kThumbW, kThumbH, &m_Capture, 0, 0);
}

void CSaveLoadScreen::Frame()
{
    UpdateHover();
}

void CSaveLoadScreen::OnDecide()
{
    int hover = m_nHover;
    if (hover >= 0 && hover < SAVE_ROWS_PER_PAGE) {
        // When loading, an empty row does nothing. When saving, every row can be chosen, used or
        // not.
        if (m_nMode == MODE_SAVE || m_Rows[hover].used == 1) {
            DrawButton(hover, 1);
            PresentAll();
            WaitKeyRelease(KEY_OK);
            RunConfirmation();
            if (m_nMode == MODE_LOAD && m_nOutcome == 1) {
                // Ends the screen without redrawing the row, since the display may already show
                // the loaded game.
                m_bRunning = 0;
            } else if (m_bRunning) {
                DrawButton(hover, 0);
                PresentAll();
            }
        }
    } else if (hover >= SAVE_ROWS_PER_PAGE && hover < SAVE_BUTTON_RETURN) {
        DrawButton(hover, 1);
        PresentAll();
        WaitKeyRelease(KEY_OK);
        m_nPage = hover - SAVE_ROWS_PER_PAGE;
        // The new page's headers must be read before the buttons are drawn, or the rows would show
        // the old page's texts.
        ReadPageHeaders();
        DrawAllButtons();
    } else if (hover == SAVE_BUTTON_RETURN) {
        DrawButton(hover, 1);
        PresentAll();
        WaitKeyRelease(KEY_OK);
        m_bRunning = 0;
    }
    if (m_bRunning)
        PresentAll();
    WaitKeyRelease(KEY_OK);
}

bool CSaveLoadScreen::IsCommentComposing()
{
    return m_CommentEdit.IsComposing();
}

bool CSaveLoadScreen::CommentHasFocus() const
{
    HWND edit = m_CommentEdit.GetHwnd();
    return edit && GetFocus() == edit;
}

// Handles messages while waiting, and gives up when PumpMessages reports false, so a key held down
// can't block closing.
void CSaveLoadScreen::WaitWhileDown(unsigned code)
{
    while (IsKeyDown(code) && PumpMessages()) {
    }
}

// Rebuilds the button in three layers: the screen from before the panel, the matching part of the
// panel, then the button's state image. For the yes button the panel part starts at 244 - 0, 322 -
// 240 = 244, 82. Other indices, including SCREEN_NO_HOVER, are ignored, so the caller can pass its
// last hover unchecked.
void CSaveLoadScreen::DrawPanelButton(int index, int pressed)
{
    if (index != SAVE_PANEL_YES && index != SAVE_PANEL_NO)
        return;
    const ScreenButton& panel = SAVE_PANEL_BUTTONS[0];
    const ScreenButton& b = SAVE_PANEL_BUTTONS[index];
    m_View[0].Copy(b.x, b.y, b.w, b.h, &m_Backup, b.x, b.y);
    m_View[0].BlendAlpha(b.x, b.y, b.w, b.h, &m_YesNo, b.x - panel.x, b.y - panel.y);
    POINT src = ChipSource(b, index == m_nPanelHover, pressed != 0);
    m_View[0].BlendAlpha(b.x, b.y, b.w, b.h, &m_YesNo, src.x, src.y);
}

// Runs the yes/no panel in a loop of its own over the hovered row. m_nOutcome is 0 while the
// question is open, 1 after a successful save or load and 2 when declined. A failed save or load
// leaves it 0, so the panel stays open for another try.
void CSaveLoadScreen::RunConfirmation()
{
    int slot = m_nPage * SAVE_ROWS_PER_PAGE + m_nHover;
    const Row& row = m_Rows[m_nHover];
    // Taken before the panel is drawn: it is the source for redrawing the panel's buttons and for
    // removing the panel at the end.
    m_Backup.Copy(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, &m_View[0], 0, 0);
    m_nPanelHover = SCREEN_NO_HOVER;
    m_nLastPanelHover = SCREEN_NO_HOVER;
    m_nOutcome = 0;
    const ScreenButton& panel = SAVE_PANEL_BUTTONS[0];
    m_View[0].BlendAlpha(panel.x, panel.y, panel.w, panel.h, &m_YesNo, panel.normalX,
                         panel.normalY);
    DrawPanelButton(SAVE_PANEL_YES, 0);
    DrawPanelButton(SAVE_PANEL_NO, 0);
    PresentAll();
    HWND edit = m_CommentEdit.GetHwnd();
    if (m_nMode == MODE_SAVE) {
        // The button-up of the click that opened the panel gives the keyboard to the main
        // window; the input device may report the release before that message is queued (on a
        // loaded machine, long before), and the box takes the keyboard only once it has come.
        DWORD waited = GetTickCount();
        while (((GetAsyncKeyState(VK_LBUTTON) | GetAsyncKeyState(VK_RBUTTON)) & 0x8000) &&
               GetTickCount() - waited < 1000 && PumpMessages())
            Sleep(1);
        PumpMessages();
        char text[SAVE_COMMENT_MAX + 1];
        SjisCopy(text, sizeof(text),
                 PanelComment(row.comment, row.memo, GetScreenLinks()->Memo()));
        if (edit)
            EnableWindow(edit, TRUE);
        m_CommentEdit.Show(SW_SHOW);
        if (edit) {
            SetWindowTextA(edit, text);
            // Selects the whole text, so that typing replaces the suggested comment.
            SendMessageA(edit, EM_SETSEL, 0, -1);
        }
    }

    const ScreenButton* choices = SAVE_PANEL_BUTTONS + 1;
    static const unsigned kGuarded[] = {KEY_OK,   KEY_CANCEL, KEY_UP,  KEY_DOWN,
                                        KEY_LEFT, KEY_RIGHT,  KEY_CTRL};
    while (m_nOutcome == 0 && m_bRunning) {
        if (m_hArrow && GetCursor() != m_hArrow)
            SetCursor(m_hArrow);
        bool ok = IsKeyDown(KEY_OK) != 0;
        int hit = HitTestButtonTable(choices, 2, m_nMouseX, m_nMouseY);
        // The hit test covers only the two buttons, so its 0 and 1 become entries 1 and 2 of the
        // panel table.
        m_nPanelHover = hit == SCREEN_NO_HOVER ? SCREEN_NO_HOVER : hit + 1;
        if (m_nPanelHover != m_nLastPanelHover) {
            DrawPanelButton(m_nLastPanelHover, 0);
            DrawPanelButton(m_nPanelHover, 0);
            m_nLastPanelHover = m_nPanelHover;
            PresentAll();
        }
        if (IsCommentComposing()) {
            // Keys belong to the input method while it composes.
            for (unsigned code : kGuarded)
                WaitWhileDown(code);
        } else if (ok) {
            if (m_nPanelHover != SCREEN_NO_HOVER) {
                DrawPanelButton(m_nPanelHover, 1);
                PresentAll();
                WaitKeyRelease(KEY_OK);
                // The panel hover is updated only at the head of the loop, so moving the mouse
                // away while the key is held doesn't change the choice.
                if (m_nPanelHover == SAVE_PANEL_NO) {
                    m_nOutcome = 2;
                } else if (ExecuteSlot() == 1) {
                    m_nNewest = slot;
                    m_nOutcome = 1;
                } else {
                    // A save attempt has overwritten m_Capture with the current scene. The slot's
                    // own picture is loaded again, without drawing it over the panel, for the copy
                    // made when the panel closes.
                    ShowThumbnail(slot, false);
                    DrawPanelButton(m_nPanelHover, 0);
                    PresentAll();
                }
            }
        } else if (IsKeyDown(KEY_CANCEL)) {
            // While the comment box has the focus, cancel and the arrow keys belong to editing and
            // don't work the panel.
            if (!CommentHasFocus()) {
                WaitKeyRelease(KEY_CANCEL);
                m_nOutcome = 2;
                WaitKeyRelease(KEY_CANCEL);
            }
        } else if (IsKeyDown(KEY_UP) || IsKeyDown(KEY_DOWN)) {
            unsigned key = IsKeyDown(KEY_UP) ? KEY_UP : KEY_DOWN;
            if (!CommentHasFocus()) {
                WaitKeyRelease(key);
                if (m_nPanelHover == SCREEN_NO_HOVER) {
                    // Only the cursor is moved. The next pass finds the new hover from the mouse
                    // position, so keys and mouse share one path. With nothing hovered, up, down,
                    // left and right all go to the no button.
                    POINT pt = ButtonCentre(choices[1]);
                    GetScreenLinks()->MoveCursorTo(pt.x, pt.y);
                }
                WaitKeyRelease(key);
            }
        } else if (IsKeyDown(KEY_LEFT)) {
            if (!CommentHasFocus()) {
                WaitKeyRelease(KEY_LEFT);
                // Left goes from no to yes (0), from nowhere to no (1), and stays put on yes (-1).
                int target = m_nPanelHover == SAVE_PANEL_NO
                                 ? 0
                                 : (m_nPanelHover == SCREEN_NO_HOVER ? 1 : -1);
                if (target >= 0) {
                    POINT pt = ButtonCentre(choices[target]);
                    GetScreenLinks()->MoveCursorTo(pt.x, pt.y);
                }
                WaitKeyRelease(KEY_LEFT);
            }
        } else if (IsKeyDown(KEY_RIGHT)) {
            if (!CommentHasFocus()) {
                WaitKeyRelease(KEY_RIGHT);
                if (m_nPanelHover != SAVE_PANEL_NO) {
                    POINT pt = ButtonCentre(choices[1]);
                    GetScreenLinks()->MoveCursorTo(pt.x, pt.y);
                }
                WaitKeyRelease(KEY_RIGHT);
            }
        }
        if (m_nOutcome == 0 && !PumpMessages())
            break;
    }

    // Nothing is restored after a load, because the saved copy of this screen would cover the
    // loaded game.
    if (m_nMode == MODE_LOAD && m_nOutcome == 1)
        return;
    // Read before hiding the box, since hiding a window can take its focus away.
    bool hadFocus = CommentHasFocus();
    m_CommentEdit.Show(SW_HIDE);
    if (edit)
        EnableWindow(edit, FALSE);
    // The keys go back to the game window, whose input devices follow its focus.
    if (hadFocus || !GetFocus())
        SetFocus(m_hWnd);
    if (!m_bRunning)
        return;
    m_View[0].Copy(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, &m_Backup, 0, 0);
    // The slot's file has changed, so its date, comment and newest mark are read and drawn anew.
    if (m_nOutcome == 1) {
        ReadPageHeaders();
        DrawAllButtons();
    }
    // The restored screen still has the earlier thumbnail, so the current one is copied over it
    // last.
    m_View[0].Copy(kThumbX, kThumbY, kThumbW, kThumbH, &m_Capture, 0, 0);
    PresentAll();
}

// Returns 1 on success, as the engine's call reports it. The panel must still be over the row it
// was opened for, as the slot is worked out from the page and hover again.
int CSaveLoadScreen::ExecuteSlot()
{
    if (m_nHover < 0 || m_nHover >= SAVE_ROWS_PER_PAGE)
        return 0;
    int slot = m_nPage * SAVE_ROWS_PER_PAGE + m_nHover;
    if (m_nMode == MODE_SAVE) {
        char text[SAVE_COMMENT_MAX + 1] = {0};
        HWND edit = m_CommentEdit.GetHwnd();
        if (edit) {
            // EM_GETLINE takes the buffer's size in its first word and adds no NUL.
            char line[SAVE_COMMENT_MAX + 1];
            *reinterpret_cast<WORD*>(line) = static_cast<WORD>(SAVE_COMMENT_MAX);
            LRESULT n = SendMessageA(edit, EM_GETLINE, 0, reinterpret_cast<LPARAM>(line));
            size_t len = n > 0 ? static_cast<size_t>(n) : 0;
            if (len > SAVE_COMMENT_MAX)
                len = SAVE_COMMENT_MAX;
            // The limit counts bytes and may fall inside a two-byte character, which is dropped
            // whole.
            len = WholeCharacters(line, len, SAVE_COMMENT_MAX);
            std::memcpy(text, line, len);
            text[len] = '\0';
        }
        // The comment reaches the save through this global, not as an argument. It is cleared
        // right after the call, whatever the result, so a later save doesn't pick it up.
        SjisCopy(g_saveComment, sizeof(g_saveComment), text);
        // Scaled from the scene kept by Run, so the thumbnail shows the game and not this screen.
        m_Capture.DrawScaled(0, 0, kThumbW, kThumbH, &m_View[1], 0, 0, SCREEN_WIDTH,
                             SCREEN_HEIGHT, 1, 0);
        int result = GetScreenLinks()->SaveGame(slot, m_Capture.GetPixels(), kThumbW, kThumbH);
        g_saveComment[0] = '\0';
        return result;
    }
    m_View[2].Copy(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, &m_View[0], 0, 0);
    int result = GetScreenLinks()->LoadGame(slot);
    // Makes Run skip putting the old scene back.
    if (result == 1)
        m_bLoaded = 1;
    return result;
}

// Tab switches the keyboard between the comment box and the game window in save mode, and typing
// is held to the comment limit. Each message still goes on to the base class.
LRESULT CSaveLoadScreen::OnMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    HWND edit = m_CommentEdit.GetHwnd();
    if (msg == WM_KEYDOWN && wParam == VK_TAB) {
        if (m_nMode == MODE_SAVE && edit && GetFocus() != edit)
            SetFocus(edit);
        else
            SetFocus(hwnd);
    } else if (msg == WM_COMMAND && LOWORD(wParam) == SAVE_COMMENT_ID &&
               HIWORD(wParam) == EN_UPDATE && edit) {
        // Larger than the comment limit, so that text over the limit is seen and can be cut.
        char line[256];
        *reinterpret_cast<WORD*>(line) = static_cast<WORD>(sizeof(line) - 1);
        LRESULT n = SendMessageA(edit, EM_GETLINE, 0, reinterpret_cast<LPARAM>(line));
        size_t len = n > 0 ? static_cast<size_t>(n) : 0;
        if (len > sizeof(line) - 1)
            len = sizeof(line) - 1;
        line[len] = '\0';
        // Rewriting only after a cut also ends any repeat: the shortened text fits, so another
        // update notice for it changes nothing. The caret goes to the end because setting the text
        // loses its place.
        if (CutToWholeCharacters(line, SAVE_COMMENT_MAX)) {
            SetWindowTextA(edit, line);
            SendMessageA(edit, EM_SETSEL, static_cast<WPARAM>(std::strlen(line)),
                         static_cast<LPARAM>(std::strlen(line)));
            SetFocus(edit);
        }
    }
    return CScreen::OnMessage(hwnd, msg, wParam, lParam);
}

// Adds the open page to the plain navigation rule, which needs it to choose between the ten page
// buttons.
int CSaveLoadScreen::NavigationTarget(int hover, unsigned key)
{
    return SaveLoadNavigation(hover, key, m_nPage);
}

void CSaveLoadScreen::OnUp()
{
    Navigate(KEY_UP, true);
}

void CSaveLoadScreen::OnDown()
{
    Navigate(KEY_DOWN, true);
}

void CSaveLoadScreen::OnLeft()
{
    Navigate(KEY_LEFT, true);
}

void CSaveLoadScreen::OnRight()
{
    Navigate(KEY_RIGHT, true);
}

// Leaves m_nResult as it is, so cancelling ends the screen the same way as the return button.
void CSaveLoadScreen::OnCancel()
{
    WaitKeyRelease(KEY_CANCEL);
    m_bRunning = 0;
    WaitKeyRelease(KEY_CANCEL);
}
