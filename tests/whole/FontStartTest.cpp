#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "support/TestFiles.h"
#include "whole/Driver.h"
#include "whole/Fixtures.h"
#include "whole/Player.h"

namespace {

// Waits until the rectangle shows the same pixels twice in a row, some time apart.
std::vector<COLORREF> CaptureSettled(HWND hwnd, int x, int y, int w, int h)
{
    std::vector<COLORREF> last;
    std::vector<COLORREF> now;
    CProgramDriver::WaitUntil(
        [&]() {
            now = ClientPixels(hwnd, x, y, w, h);
            bool same = !last.empty() && now == last;
            last = now;
            if (!same)
                Sleep(300);
            return same;
        },
        15000);
    return now;
}

// The ending list's title, as the anti-aliased renderer makes it: each character drawn four
// times larger (white, with a half-bright fringe two pixels left and above) and reduced by 4 x 4
// blocks. A reference of the real text and one of the text read as single-byte characters.
std::vector<int> TitleReference(const char* text, BYTE charset, int height, int* advance, int* width)
{
    HDC screen = GetDC(NULL);
    LOGFONTA lf = {};
    lf.lfHeight = height;
    lf.lfWeight = FW_BOLD;
    lf.lfCharSet = charset;
    lstrcpynA(lf.lfFaceName, "ＭＳ ゴシック", LF_FACESIZE);
    HDC one = CreateCompatibleDC(screen);
    HFONT small = CreateFontIndirectA(&lf);
    HGDIOBJ oldSmall = SelectObject(one, small);
    TEXTMETRICA tm = {};
    GetTextMetricsA(one, &tm);
    SelectObject(one, oldSmall);
    DeleteObject(small);
    DeleteDC(one);
    int w = tm.tmMaxCharWidth > 0 ? tm.tmMaxCharWidth : height;
    int chars = lstrlenA(text) / 2;
    *advance = w;
    *width = w * chars;

    lf.lfHeight = height * 4;
    HFONT big = CreateFontIndirectA(&lf);
    HDC mem = CreateCompatibleDC(screen);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = 4 * w;
    info.bmiHeader.biHeight = -4 * height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bmp = CreateDIBSection(mem, &info, DIB_RGB_COLORS, &bits, NULL, 0);
    std::vector<int> coverage(static_cast<size_t>(*width) * height, 0);
    if (bmp && bits && big) {
        HGDIOBJ oldBmp = SelectObject(mem, bmp);
        HGDIOBJ oldFont = SelectObject(mem, big);
        SetBkMode(mem, TRANSPARENT);
        for (int i = 0; i < chars; ++i) {
            std::memset(bits, 0, static_cast<size_t>(16) * w * height * 4);
            SetTextColor(mem, RGB(128, 128, 128));
            TextOutA(mem, -2, 0, text + 2 * i, 2);
            TextOutA(mem, 0, -2, text + 2 * i, 2);
            SetTextColor(mem, RGB(255, 255, 255));
            TextOutA(mem, 0, 0, text + 2 * i, 2);
            GdiFlush();
            const BYTE* p = static_cast<const BYTE*>(bits);
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < w; ++x) {
                    int sum = 0;
                    for (int r = 0; r < 4; ++r)
                        for (int c = 0; c < 4; ++c)
                            sum += p[((4 * y + r) * 4 * w + 4 * x + c) * 4 + 2];
                    coverage[static_cast<size_t>(y) * *width + i * w + x] = sum >> 4;
                }
        }
        SelectObject(mem, oldFont);
        SelectObject(mem, oldBmp);
    }
    if (bmp)
        DeleteObject(bmp);
    if (big)
        DeleteObject(big);
    DeleteDC(mem);
    ReleaseDC(NULL, screen);
    return coverage;
}

// The best correlation of the shown green channel with a reference placed near (x, y).
double BestCorrelation(const std::vector<COLORREF>& shown, int shownW, int originX, int originY,
                       const std::vector<int>& ref, int refW, int refH, int x, int y)
{
    double best = -1;
    for (int dy = -3; dy <= 3; ++dy)
        for (int dx = -3; dx <= 3; ++dx) {
            double sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
            int n = 0;
            for (int ry = 0; ry < refH; ++ry)
                for (int rx = 0; rx < refW; ++rx) {
                    int px = x + dx + rx - originX, py = y + dy + ry - originY;
                    double a = GetGValue(shown[static_cast<size_t>(py) * shownW + px]);
                    double b = ref[static_cast<size_t>(ry) * refW + rx];
                    sa += a;
                    sb += b;
                    saa += a * a;
                    sbb += b * b;
                    sab += a * b;
                    ++n;
                }
            double cov = sab - sa * sb / n;
            double va = saa - sa * sa / n, vb = sbb - sb * sb / n;
            if (va > 0 && vb > 0)
                best = std::max(best, cov / std::sqrt(va * vb));
        }
    return best;
}

} // namespace

// With no fnt in the script, the first text line is typed in the settings' font and the text
// colour (black until a fnt sets another): its characters darken the picture under the window.
TEST(FontStartWhole, TextBeforeAnyFntIsTypedIntoTheWindow)
{
    CTempDir dir;
    CProgramDriver game;
    HWND window = StartWithSamplePictures(&game, dir,
                                  "spr(2)\r\n"
                                  "bgon(\"bg01\", 0, 0)\r\n"
                                  "ud(OL_RGB, 200)\r\n"
                                  "wnd(1,NUM)\r\n"
                                  "wnd(0,POS,100,380)\r\n"
                                  "wnd(0,SIZE,600,200)\r\n"
                                  "wnd(0,CEL,0,0,600,200,0xFFFFFF)\r\n"
                                  "wnd(0,TXT,20,20,2,4,4,20)\r\n"
                                  "cls(0)\r\n"
                                  "title(\"text\")\r\n"
                                  "あいうえおかきくけこ\r\n"
                                  "\r\n"
                                  "wait(60000)\r\n");
    ASSERT_TRUE(window != NULL);
    ASSERT_TRUE(WaitForCaption(window, "text"));
    // The hills of bg01 under the first line are nowhere near black; the text is.
    auto dark = [&]() {
        int n = 0;
        for (COLORREF c : ClientPixels(window, 120, 400, 560, 24))
            n += (GetRValue(c) < 30 && GetGValue(c) < 30 && GetBValue(c) < 30) ? 1 : 0;
        return n;
    };
    int typed = 0;
    EXPECT_TRUE(CProgramDriver::WaitUntil(
        [&]() {
            int now = dark();
            bool done = now > 150 && now == typed;
            typed = now;
            Sleep(300);
            return done;
        },
        15000))
        << typed << " dark pixels in the first line";
    EXPECT_TRUE(game.FindDialogs().empty());
    QuitGame(&game, window);
}

// The ending list draws its Japanese labels the same before the script's first fnt and after
// one, and its title shows the Japanese text, not its bytes read as single-byte characters.
TEST(FontStartWhole, TheEndingListLooksTheSameBeforeAndAfterAFnt)
{
    CTempDir dir;
    CProgramDriver game;
    HWND window = StartWithSamplePictures(&game, dir,
                                  "global(%end02, 1)\r\n"
                                  "title(\"first\")\r\nfloat(6)\r\n"
                                  "fnt(28, 0xFFFFFF, 2, 0x302010)\r\n"
                                  "title(\"second\")\r\nfloat(6)\r\n"
                                  "title(\"done\")\r\nwait(60000)\r\n");
    ASSERT_TRUE(window != NULL);
    MoveMouseTo(window, 10, 300);
    ASSERT_TRUE(WaitForCaption(window, "first"));
    // endm_bk.bmp at (10, 300): the list is shown.
    ASSERT_TRUE(WaitForPixel(window, 10, 300, 35, 15, 35, 8, 15000));
    // The title row and the four ending rows.
    const int kX = 30, kY = 30, kW = 750, kH = 430;
    std::vector<COLORREF> before = CaptureSettled(window, kX, kY, kW, kH);
    ASSERT_FALSE(before.empty());

    int advance = 0, width = 0;
    const char kTitle[] = "エンディング情報画面";
    std::vector<int> japanese = TitleReference(kTitle, SHIFTJIS_CHARSET, 20, &advance, &width);
    int junkAdvance = 0, junkWidth = 0;
    std::vector<int> junk = TitleReference(kTitle, ANSI_CHARSET, 20, &junkAdvance, &junkWidth);
    ASSERT_EQ(width, junkWidth);
    double asJapanese = BestCorrelation(before, kW, kX, kY, japanese, width, 20, 44, 44);
    double asJunk = BestCorrelation(before, kW, kX, kY, junk, width, 20, 44, 44);
    EXPECT_GT(asJapanese, 0.9) << "as single-byte characters: " << asJunk;
    EXPECT_GT(asJapanese, asJunk + 0.3) << asJapanese << " against " << asJunk;

    Click(window, 10, 300);
    ASSERT_TRUE(WaitForCaption(window, "second"));
    // The list again, after the fnt: the same pixels.
    ASSERT_TRUE(CProgramDriver::WaitUntil(
        [&]() { return CountChanged(ClientPixels(window, kX, kY, kW, kH), before, 4) == 0; },
        15000))
        << CountChanged(ClientPixels(window, kX, kY, kW, kH), before, 4) << " pixels differ";
    Click(window, 10, 300);
    EXPECT_TRUE(WaitForCaption(window, "done"));
    EXPECT_TRUE(game.FindDialogs().empty());
    QuitGame(&game, window);
}
