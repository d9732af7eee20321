/*
 * Shows the four endings, naming those the player has reached. Run views the caller's buffers,
 * keeps the current display in the picture buffer, creates two work surfaces and hands over to
 * Start. Init composes the list on the page surface and fades it in; the decide and cancel keys
 * both go through Leave, which fades back and clears the running flag. Run then releases the font
 * and surfaces and copies the kept picture back to the display.
 */
#include "game/screens/EndingScreen.h"

#include "game/graphics/PictureFile.h"
#include "game/screens/ScreenLinks.h"
#include "game/screens/ThumbnailGrid.h"

namespace {

struct EndingRow {
    int x, y, w, h;
    const char* text;
    const char* variable;
};

const EndingRow kRows[ENDING_ROWS] = {
    {400, 310, 370, 30, "　純愛＆平和ＥＮＤ", "end01"},
    {400, 345, 370, 30, "　鬼畜＆平和ＥＮＤ", "end02"},
    {400, 380, 370, 30, "　純愛＆危機ＥＮＤ", "end03"},
    {400, 415, 370, 30, "　鬼畜＆危機ＥＮＤ", "end04"},
};
const EndingRow kTitle = {40, 40, 320, 30, "エンディング情報画面", nullptr};
const char kUnknown[] = "　Unknown";
const COLORREF kWhite = 0xFFFFFF;
const COLORREF kGrey = 0x808080;

} // namespace

const char* EndingRowText(int row, int value, COLORREF* colour)
{
    // A row outside 0 to 3 counts as not reached, as does a value other than 1, so kRows is
    // indexed with a valid row only.
    bool reached = row >= 0 && row < ENDING_ROWS && value == 1;
    *colour = reached ? kWhite : kGrey;
    return reached ? kRows[row].text : kUnknown;
}

int EndingRowValue(int row)
{
    int value = 0;
    if (row < 0 || row >= ENDING_ROWS || !FindGlobalInt(kRows[row].variable, &value))
        return 0;
    return value;
}

CEndingScreen::CEndingScreen() {}

CEndingScreen::~CEndingScreen() {}

int CEndingScreen::Run(const ScreenBufferDesc* display, const ScreenBufferDesc* picture,
                       HWND hwnd, CKeyManager* keys, CMessageListenerList* listeners)
{
    if (!Attach(display, hwnd, keys, listeners))
        return -1;
    MakeView(&m_Display, display);
    MakeView(&m_Picture, picture);
    // Overwrites the caller's picture buffer with what is on display; Leave fades back to it and
    // the end of Run restores the display from it.
    m_Picture.Copy(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, &m_Display, 0, 0);
    const WorkSurface surfaces[] = {
        {&m_Page, 800, 600, "Back DIB の作成に失敗しました。"},
        {&m_Back, 800, 600, "Back Surface の作成に失敗しました。"},
    };
    if (!CreateWorkSurfaces(surfaces, 2))
        return -1;
    SelectScreenFont(20);
    int result = Start();
    GetScreenLinks()->StopSoundChannel(SCREEN_CHANNEL_VOICE);
    RestoreScreenFont();
    ReleaseWorkSurfaces(surfaces, 2);
    m_Display.Copy(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, &m_Picture, 0, 0);
    PresentAll();
    return result;
}

void CEndingScreen::DrawRow(int x, int y, int w, int h, const char* text, COLORREF colour)
{
    // Draws the left and bottom edges of the row. The bottom one lies at y + h: 340 for the first
    // row, in the gap before the next row at 345.
    m_Page.Fill(x, y, 1, h, kWhite);
    m_Page.Fill(x, y + h, w, 1, kWhite);
    GetScreenLinks()->DrawText(m_Page.GetPixels(), colour, x + 4, y + 4, text);
}

void CEndingScreen::Init()
{
    m_bRunning = 1;
    m_nResult = 0;
    if (!LoadScreenBmp("endm_bk.bmp", &m_Back)) {
        m_nResult = -1;
        m_bRunning = 0;
        return;
    }
    FadeOutToBlack(&m_Display, &m_Picture);
    m_Page.Copy(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, &m_Back, 0, 0);
    for (int row = 0; row < ENDING_ROWS; ++row) {
        COLORREF colour;
        const char* text = EndingRowText(row, EndingRowValue(row), &colour);
        const EndingRow& r = kRows[row];
        DrawRow(r.x, r.y, r.w, r.h, text, colour);
    }
    DrawRow(kTitle.x, kTitle.y, kTitle.w, kTitle.h, kTitle.text, kWhite);
    FadeInFromBlack(&m_Display, &m_Page);
}

void CEndingScreen::Leave(unsigned key)
{
    WaitKeyRelease(key);
    // The page takes over the displayed picture so that the fade out starts from what is on
    // screen.
    m_Page.Copy(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, &m_Display, 0, 0);
    FadeOutToBlack(&m_Display, &m_Page);
    FadeInFromBlack(&m_Display, &m_Picture, FADE_IN_32, FADE_NO_END_STATE);
    m_bRunning = 0;
    WaitKeyRelease(key);
}
