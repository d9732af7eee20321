#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/TestFiles.h"
#include "whole/Driver.h"
#include "whole/Fixtures.h"
#include "whole/Player.h"
#include "whole/SoundCapture.h"

namespace {

const CClickPace kQuick = {150, 120, 0};

// Whether the last half second the device got is quiet.
bool QuietNow(const CSoundCapture& capture)
{
    size_t size = capture.Size() / 8 * 8;
    const size_t half = 48000 / 2 * 8;
    if (size < half)
        return false;
    std::vector<float> tail = capture.Samples(size - half, size);
    return Rms(tail, 0, tail.size()) < 0.002;
}

// The rows of a read of the rectangle (x, y, w, h) that hold a pixel near colour.
std::vector<int> RowsWith(const std::vector<COLORREF>& pixels, int w, int y, COLORREF colour)
{
    std::vector<int> rows;
    for (size_t i = 0; i < pixels.size(); i += static_cast<size_t>(w)) {
        for (int x = 0; x < w; ++x) {
            if (Near(pixels[i + x], colour, 60)) {
                rows.push_back(y + static_cast<int>(i / w));
                break;
            }
        }
    }
    return rows;
}

// The leftmost column of the rows [top, bottom] of the read that holds a pixel near colour.
int LeftmostIn(const std::vector<COLORREF>& pixels, int w, int top, int bottom, COLORREF colour)
{
    int left = w;
    for (int row = top; row <= bottom; ++row)
        for (int x = 0; x < left; ++x)
            if (Near(pixels[static_cast<size_t>(row) * w + x], colour, 60))
                left = x;
    return left;
}

// A text line that ends in its own page wait before an empty line, then a voiced line: the
// backlog opened by the wheel shows both on one page, the voiced one in its voice colour, and a
// click on its drawn text plays its voice again.
TEST(BacklogVoiceWhole, AClickOnAVoicedLineAfterALinesOwnPageWaitReplaysIt)
{
    CSoundCapture capture("backlogvoice");
    CTempDir dir;
    CProgramDriver game;
    HWND hwnd = StartWithSounds(&game, dir,
                                Script({"wnd(1,NUM)", "wnd(0,POS,100,380)", "wnd(0,SIZE,600,200)",
                                        "wnd(0,CEL,0,0,600,200,0xFFFFFF)", "wnd(0,TXT,20,20,2,4,4,20)",
                                        "fnt(20,0x000080,0,0)", "cls(0)", "cv(\"\")",
                                        "title(\"first\")", "あいうえおかきくけこ\\f", "",
                                        "title(\"voiced\")", "\\caa0001さしすせそ", "",
                                        "title(\"end\")"}),
                                &capture);
    ASSERT_TRUE(hwnd != NULL);
    ASSERT_TRUE(WaitForCaption(hwnd, "first"));
    // The first line typed into the window's first line (its plate shows the black scene).
    ASSERT_TRUE(CProgramDriver::WaitUntil(
        [&]() { return CountNotNear(ClientPixels(hwnd, 120, 400, 560, 24), RGB(0, 0, 0)) > 100; },
        10000));
    Sleep(800);
    Click(hwnd, 400, 300, kQuick);
    ASSERT_TRUE(WaitForCaption(hwnd, "voiced")) << CProgramDriver::WindowText(hwnd);
    // The voice plays as its line is typed; it has ended before the backlog opens.
    size_t played = 0;
    CProgramDriver::WaitUntil([&]() { return (played = VoicedTenths(capture, 0)) >= 5; }, 20000);
    ASSERT_GE(played, 5u) << "the voice of the line is heard";
    ASSERT_TRUE(CProgramDriver::WaitUntil([&]() { return QuietNow(capture); }, 10000));

    // The cursor away from the entries, so that none is drawn in its hover colour.
    MoveMouseTo(hwnd, 700, 560);
    Sleep(300);
    CProgramDriver::Post(hwnd, WM_MOUSEWHEEL, 120u << 16, 0);
    // The backlog's entries from the top of the screen: the plain one cyan, the voiced one green.
    const int w = 800, h = 240;
    const COLORREF kPlain = RGB(0, 255, 255), kVoiced = RGB(0, 255, 0);
    std::vector<COLORREF> page;
    ASSERT_TRUE(CProgramDriver::WaitUntil(
        [&]() {
            page = ClientPixels(hwnd, 0, 0, w, h);
            return !page.empty() && !RowsWith(page, w, 0, kVoiced).empty();
        },
        10000))
        << "the voiced line is drawn in the backlog";
    Sleep(300);
    page = ClientPixels(hwnd, 0, 0, w, h);
    ASSERT_EQ(static_cast<size_t>(w * h), page.size());
    std::vector<int> plain = RowsWith(page, w, 0, kPlain);
    std::vector<int> voiced = RowsWith(page, w, 0, kVoiced);
    ASSERT_FALSE(voiced.empty());
    EXPECT_FALSE(plain.empty()) << "the line before the voiced one is on the same page";
    if (!plain.empty()) {
        EXPECT_LT(plain.back(), voiced.front()) << "it lies above the voiced line";
    }
    EXPECT_LT(voiced.back() - voiced.front(), 24) << "the voiced line is one line";

    // A click on the middle of the voiced line's drawn text replays its voice.
    int y = (voiced.front() + voiced.back()) / 2;
    int x = LeftmostIn(page, w, voiced.front(), voiced.back(), kVoiced) + 6;
    ASSERT_LT(x, w);
    size_t mark = capture.Size() / 8 * 8;
    Click(hwnd, x, y, kQuick);
    size_t replayed = 0;
    CProgramDriver::WaitUntil([&]() { return (replayed = VoicedTenths(capture, mark)) >= 5; }, 8000);
    EXPECT_GE(replayed, 5u) << "a click on the drawn text at " << x << "," << y << " replays the voice";
    EXPECT_TRUE(game.FindDialogs().empty());

    // The wheel towards the player leaves the view at the page wait.
    CProgramDriver::Post(hwnd, WM_MOUSEWHEEL, 0xFF880000u, 0);
    Sleep(500);
    EXPECT_EQ("voiced", CProgramDriver::WindowText(hwnd));
    QuitGame(&game, hwnd);
}

} // namespace
