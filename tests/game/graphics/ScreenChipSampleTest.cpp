/*
 * Checks that three picture files under sample/grp decode to their expected colours. For each chip
 * the test reads the bytes, puts them into a picture folder under the chip's name and then loads
 * that name into a heap surface of the stated size. It compares chosen points with expected
 * colours and finally looks up every pixel in the set of permitted colours, so a stray colour
 * between the points is caught too.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "game/graphics/PictureFile.h"
#include "game/graphics/Surface.h"
#include "support/TestFiles.h"
#include "tests/game/graphics/PxlFixtures.h"

namespace {

// The button chips of the sample's album, replay and music room (tools/make-screen-pictures),
// read from the source tree by the loader the screens use.

struct Bgra {
    int b, g, r, a;
};

// Orders by blue, green, red, then alpha, so two colours are equal exactly when neither is less.
// std::set needs this ordering, and the point check below uses it as its equality test.
bool operator<(const Bgra& x, const Bgra& y)
{
    if (x.b != y.b)
        return x.b < y.b;
    if (x.g != y.g)
        return x.g < y.g;
    if (x.r != y.r)
        return x.r < y.r;
    return x.a < y.a;
}

const Bgra kClear = {0, 0, 0, 0};
const Bgra kBorder = {230, 230, 230, 255};
// Normal, hovered and pressed.
const Bgra kStates[3] = {{120, 60, 40, 255}, {200, 140, 60, 255}, {90, 200, 240, 255}};

int Clamp(int v)
{
    return v > 255 ? 255 : v;
}

// Page tab i of the grid chip is its state's colour lightened by 12 per tab.
Bgra TabColour(int state, int i)
{
    // State 2, tab 9 adds 108: blue 90 becomes 198, while green 308 and red 348 are both capped at
    // 255.
    const Bgra& c = kStates[state];
    return {Clamp(c.b + 12 * i), Clamp(c.g + 12 * i), Clamp(c.r + 12 * i), 255};
}

struct CChip : CSurface {
    CChip(int w, int h) { Create(nullptr, w, h, 32, SURFACE_HEAP, nullptr, 0); }
    ~CChip() override { Release(); }
    Bgra At(int x, int y) const
    {
        // Pixels are four bytes in B, G, R, A order and rows are GetPitch() bytes apart. Nothing
        // checks x and y, so they must lie inside the surface.
        const BYTE* p = GetPixels() + static_cast<size_t>(y) * GetPitch() + 4 * x;
        return {p[0], p[1], p[2], p[3]};
    }
};

struct Point {
    int x, y;
    Bgra want;
};

struct ChipCase {
    const char* name;
    int width, height;
    std::vector<Point> points;
};

std::vector<Point> GridPoints()
{
    std::vector<Point> points = {{10, 10, kClear}, {610, 130, kClear}, {300, 60, kClear}};
    for (int s = 0; s < 3; ++s) {
        // Rows start at 120, 152 and 184; the last one's bottom border, 184 + 31 = 215, is the
        // final row of the 216-high chip.
        int top = 120 + 32 * s;
        for (int i = 0; i < 10; ++i) {
            points.push_back({48 * i + 24, top + 16, TabColour(s, i)});
            points.push_back({48 * i + 2, top + 2, TabColour(s, i)});
            points.push_back({48 * i, top + 16, kBorder});
            points.push_back({48 * i + 24, top + 31, kBorder});
        }
        // The return button.
        points.push_back({544, top + 16, kStates[s]});
        points.push_back({481, top + 16, kBorder});
    }
    return points;
}

std::vector<Point> BgmPoints()
{
    std::vector<Point> points = {{0, 10, kClear}, {372, 40, kClear}};
    for (int s = 0; s < 3; ++s) {
        int top = 32 * s;
        for (int x : {1, 81, 161})
            points.push_back({x + 40, top + 16, kStates[s]});
        points.push_back({241 + 64, top + 16, kStates[s]});
        points.push_back({241 + 127, top + 16, kBorder});
        points.push_back({81 + 40, top, kBorder});
    }
    return points;
}

std::set<Bgra> IntendedColours()
{
    std::set<Bgra> colours = {kClear, kBorder};
    // Tab 0 adds nothing, so this also covers the plain state colours that the other buttons use.
    for (int s = 0; s < 3; ++s)
        for (int i = 0; i < 10; ++i)
            colours.insert(TabColour(s, i));
    return colours;
}

TEST(ScreenChipSample, TheCommittedChipsDecodeToTheirButtonColours)
{
    const ChipCase cases[] = {
        {"cgm_cp.pxl", 616, 216, GridPoints()},
        {"hm_cp.pxl", 616, 216, GridPoints()},
        {"bgmm_cp.pxl", 376, 96, BgmPoints()},
    };
    const std::set<Bgra> intended = IntendedColours();
    pxl::CPictureFolder folder;
    for (const ChipCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes;
        ASSERT_TRUE(ReadFileBytes(HostPath(std::string(VELMORA_SOURCE_DIR "/sample/grp/") + c.name), &bytes));
        ASSERT_TRUE(folder.Put(c.name, bytes));
        CChip chip(c.width, c.height);
        // At() reads through this pointer, so a failed Create has to stop the test here.
        ASSERT_NE(nullptr, chip.GetPixels());
        ASSERT_EQ(1, LoadPxlFile(c.name, &chip));
        for (const Point& p : c.points) {
            Bgra got = chip.At(p.x, p.y);
            EXPECT_TRUE(!(got < p.want) && !(p.want < got))
                << "at " << p.x << "," << p.y << ": " << got.b << " " << got.g << " " << got.r << " "
                << got.a << ", wanted " << p.want.b << " " << p.want.g << " " << p.want.r << " "
                << p.want.a;
        }
        // No pixel of another colour: the picture is the buttons and nothing else.
        int stray = 0;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                stray += intended.count(chip.At(x, y)) ? 0 : 1;
        EXPECT_EQ(0, stray);
    }
}

} // namespace
