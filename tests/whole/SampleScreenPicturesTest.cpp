#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "support/TestFiles.h"
#include "whole/Driver.h"
#include "whole/Fixtures.h"
#include "whole/Player.h"

namespace {

// The sample's button chips: a light two-pixel border around each button, the normal state
// blue (B 120, G 60, R 40) inside.
const int kBorder[3] = {230, 230, 230};
const int kNormal[3] = {40, 60, 120};

struct Spot {
    const char* what;
    int x, y;
    const int* rgb;
};

struct ScreenCase {
    const char* name;
    const char* command;
    // A point of the screen's background that shows it is open: x, y, r, g, b.
    int backX, backY, backR, backG, backB;
    Spot spots[6];
    int spotCount;
};

const ScreenCase kScreens[] = {
    {"album", "float(3)", 50, 300, 52, 37, 67,
     {{"page tab", 385 + 24, 29 + 16, kNormal},
      {"page tab's border", 385 + 24, 29 + 30, kBorder},
      {"return button", 621 + 64, 558 + 16, kNormal},
      {"return button's border", 621 + 64, 558 + 1, kBorder}},
     4},
    {"replay", "float(4)", 50, 300, 47, 62, 37,
     {{"page tab", 385 + 24, 29 + 16, kNormal},
      {"page tab's border", 385 + 24, 29 + 30, kBorder},
      {"return button", 621 + 64, 558 + 16, kNormal},
      {"return button's border", 621 + 64, 558 + 1, kBorder}},
     4},
    {"music room", "float(5)", 10, 300, 56, 26, 52,
     {{"play-all button", 420 + 40, 44 + 16, kNormal},
      {"repeat button", 510 + 40, 44 + 16, kNormal},
      {"stop button", 600 + 40, 44 + 16, kNormal},
      {"stop button's border", 600 + 40, 44 + 1, kBorder},
      {"return button", 642 + 64, 550 + 16, kNormal},
      {"return button's border", 642 + 1, 550 + 16, kBorder}},
     6},
};

} // namespace

// The album, the replay and the music room show their page tabs and buttons in the colours of
// the sample's chip pictures.
TEST(SampleScreenPicturesWhole, TabsAndButtonsShowTheirColours)
{
    for (const ScreenCase& c : kScreens) {
        SCOPED_TRACE(c.name);
        CTempDir dir;
        CProgramDriver game;
        ASSERT_TRUE(CopySampleFolderTo(dir.Path(), "grp"));
        ASSERT_TRUE(CopySampleListsTo(dir.Path()));
        HWND window = StartGame(&game, dir, Script({"title(\"open\")", c.command, "title(\"left\")"}));
        ASSERT_TRUE(window != NULL);
        // Away from every button, so none is drawn hovered.
        MoveMouseTo(window, c.backX, c.backY);
        ASSERT_TRUE(WaitForCaption(window, "open"));
        ASSERT_TRUE(WaitForPixel(window, c.backX, c.backY, c.backR, c.backG, c.backB, 8, 15000));
        for (int i = 0; i < c.spotCount; ++i) {
            const Spot& s = c.spots[i];
            EXPECT_TRUE(WaitForPixel(window, s.x, s.y, s.rgb[0], s.rgb[1], s.rgb[2], 8, 5000))
                << s.what << " at " << s.x << "," << s.y << " shows 0x" << std::hex
                << ClientPixel(window, s.x, s.y);
        }
        EXPECT_TRUE(game.FindDialogs().empty());
        QuitGame(&game, window);
    }
}
