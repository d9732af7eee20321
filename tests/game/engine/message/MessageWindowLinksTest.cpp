/*
 * Checks two layers of the message window code through the globals they share. The first fixture
 * allocates real window, button and gauge records, calls the event mode's links and reads the
 * records back. The second points the program folder at a temporary directory and makes an 800 by
 * 600 display screen. A CKVT then loads its cell pictures from that directory and blends them, and
 * the result is read as pixels. Pictures have to be on disk before CreateWindowParts runs, since
 * the loaded flags are set from what it finds.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "game/engine/events/EventMode.h"
#include "game/engine/message/MessageWindow.h"
#include "game/graphics/WindowRecords.h"

namespace {

// The event mode's window links over the real window, button and gauge records.
class WindowLinks : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed ASSERT in SetUp skips the test body, but TearDown still runs.
        ASSERT_TRUE(MakeWindows(2));
        ASSERT_TRUE(MakeButtons(2));
        ASSERT_TRUE(MakeGauges(1));
        // The second window is current, so a link that took the first record instead would fail.
        g_curWindow = 1;
    }
    void TearDown() override
    {
        FreeWindows();
        FreeButtons();
        FreeGauges();
        g_curWindow = -1;
    }
    CEventModeLinks m_links;
};

TEST_F(WindowLinks, TheCurrentWindowAsTheWaitIconSeesIt)
{
    MessageWindow* w = WindowAt(1);
    w->state = WND_SHOWN;
    w->x = 10;
    w->y = 20;
    w->plateColor[0] = 0x11;
    w->plateColor[1] = 0x22;
    w->plateColor[2] = 0x33;
    w->plateOpacity = 44;
    // Only names and sizes are filled in, no pixels: frame and click icon must still count as
    // present, while the untouched page icon must not.
    std::strcpy(w->frame.name, "f");
    w->frame.width = 300;
    w->frame.height = 100;
    std::strcpy(w->clickIcon.name, "c");
    w->clickIcon.x = 5;
    w->clickIcon.width = 16;
    w->clickIcon.height = 48;
    w->clickIcon.stripsMinus1 = 2;
    PromptWindow p = m_links.CurrentWindow();
    EXPECT_EQ(1, p.exists);
    EXPECT_EQ(WND_SHOWN, p.state);
    EXPECT_EQ(10, p.x);
    EXPECT_EQ(20, p.y);
    // RGB puts red in the low byte, so the expected value is 0x332211; three different bytes
    // expose a swapped order.
    EXPECT_EQ(RGB(0x11, 0x22, 0x33), p.plateColor);
    EXPECT_EQ(44, p.plateOpacity);
    EXPECT_EQ(1, p.hasFrame);
    EXPECT_EQ(300, p.frameWidth);
    EXPECT_EQ(1, p.clickIcon.present);
    EXPECT_EQ(5, p.clickIcon.x);
    EXPECT_EQ(2, p.clickIcon.stripsMinus1);
    EXPECT_EQ(0, p.pageIcon.present);
    // Two windows have the indexes 0 and 1, so 2 is the first past the end and -1 means no current
    // window.
    g_curWindow = 2;
    EXPECT_EQ(0, m_links.CurrentWindow().exists);
    g_curWindow = -1;
    EXPECT_EQ(0, m_links.CurrentWindow().exists);
}

TEST_F(WindowLinks, ResetsPutCursorsToTheOriginAndHideWindowsButtonsAndGauges)
{
    for (int i = 0; i < 2; ++i) {
        MessageWindow* w = WindowAt(i);
        w->originX = 7;
        w->originY = 8;
        w->cursorX = 100;
        w->cursorY = 200;
        w->column = 3;
        w->line = 2;
        w->state = WND_SHOWN;
    }
    EXPECT_EQ(1, AnyMessageWindowShown());
    // Window 0 must stay shown here; its cursor, checked further down, can then only have been
    // moved by ResetAllWindows.
    m_links.ResetCurrentWindow();
    EXPECT_EQ(WND_OFF, WindowAt(1)->state);
    EXPECT_EQ(WND_SHOWN, WindowAt(0)->state);
    m_links.ResetAllWindows();
    for (int i = 0; i < 2; ++i) {
        const MessageWindow* w = WindowAt(i);
        EXPECT_EQ(7, w->cursorX);
        EXPECT_EQ(8, w->cursorY);
        EXPECT_EQ(0, w->column);
        EXPECT_EQ(0, w->line);
        EXPECT_EQ(WND_OFF, w->state);
    }
    EXPECT_EQ(0, AnyMessageWindowShown());
    EXPECT_EQ(2, m_links.WindowCount());
    m_links.SetWindowState(0, WND_HIDDEN);
    EXPECT_EQ(WND_HIDDEN, m_links.WindowState(0));
    m_links.SetWindowState(5, WND_HIDDEN); // no such window: nothing
    // Still off, so index 5 was not clamped to the last window.
    EXPECT_EQ(WND_OFF, m_links.WindowState(1));

    std::strcpy(ButtonAt(0)->graphic.name, "b");
    GaugeAt(0)->shown = 1;
    m_links.ResetButtonsAndGauges();
    EXPECT_EQ('\0', ButtonAt(0)->graphic.name[0]);
    EXPECT_EQ(BTN_OFF, ButtonAt(0)->graphic.frame);
    EXPECT_EQ(BTN_OFF, ButtonAt(1)->graphic.frame);
    EXPECT_EQ(0, GaugeAt(0)->shown);
}

} // namespace

#include <string>

#include "framework/Sjis.h"
#include "game/engine/KVT.h"
#include "game/engine/script/ScriptGlobals.h"
#include "game/graphics/VirtualScreen.h"
#include "game/graphics/WindowPart.h"
#include "support/MessageBoxRecorder.h"
#include "support/TestBitmaps.h"
#include "support/TestFiles.h"

namespace {

// The core's text-window parts over a display screen, from a program folder of the test's own.
class CoreWindowParts : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The old folder is saved before the next line overwrites it; TearDown copies it back.
        SjisCopy(m_szSaved, sizeof(m_szSaved), g_programFolder);
        SjisCopy(g_programFolder, sizeof(g_programFolder), m_dir.Path().c_str());
        CreateDirectoryA(m_dir.File("grp").c_str(), NULL);
        VsSetWindowDC(NULL);
        // At reads each pixel as one DWORD, which needs this depth.
        VsSetDepth(32);
        g_pVsDisplay = VsCreate(800, 600);
        ASSERT_NE(nullptr, g_pVsDisplay);
        g_pDisplayBits = VsGetBits(g_pVsDisplay);
        VsFill(g_pVsDisplay, RGB(0, 0, 0));
    }
    void TearDown() override
    {
        VsRelease(g_pVsDisplay);
        g_pVsDisplay = nullptr;
        g_pDisplayBits = nullptr;
        SjisCopy(g_programFolder, sizeof(g_programFolder), m_szSaved);
    }
    DWORD At(int x, int y) const
    {
        // Rows are 800 pixels apart, so (110, 210) is element 168110; the mask drops the unused
        // top byte.
        return reinterpret_cast<const DWORD*>(g_pDisplayBits)[static_cast<size_t>(y) * 800 + x] & 0xFFFFFF;
    }
    CTempDir m_dir;
    char m_szSaved[1024] = "";
    CMessageBoxRecorder m_boxes;
};

TEST_F(CoreWindowParts, MissingPartsGiveTheDefaultNameWindowAndNoCells)
{
    CKVT core;
    core.CreateWindowParts();
    EXPECT_EQ(0, core.m_bMessageCellLoaded);
    EXPECT_EQ(0, core.m_bNameCellLoaded);
    EXPECT_EQ(248, core.GetNameWindowWidth());
    EXPECT_EQ(36, core.GetNameWindowHeight());
    RECT r = {0, 0, 799, 599};
    // Without loaded cells both calls must leave the screen black and open no message box.
    core.BlendMessageCell(0, 0, &r, 255);
    core.DrawNameWindow(0, 0);
    EXPECT_EQ(0u, At(0, 0));
    EXPECT_TRUE(m_boxes.Boxes().empty());
    core.Teardown();
}

TEST_F(CoreWindowParts, LoadedCellsAreBlendedInsideTheirRectangle)
{
    ASSERT_TRUE(WriteFileBytes(m_dir.File("grp\\msgcell1.bmp"), SolidBmp(40, 30, 0, 0, 255)));
    ASSERT_TRUE(WriteFileBytes(m_dir.File("grp\\namecell1.bmp"), SolidBmp(20, 10, 255, 0, 0)));
    CKVT core;
    core.CreateWindowParts();
    EXPECT_EQ(1, core.m_bMessageCellLoaded);
    EXPECT_EQ(1, core.m_bNameCellLoaded);
    // The 40 by 30 cell at (100, 200) covers x 100 to 139 and y 200 to 229. The pixels at x 109
    // and 120 therefore lie inside the cell but outside this rectangle, and stay black only if the
    // blend is clipped.
    RECT r = {110, 210, 119, 219};
    core.BlendMessageCell(100, 200, &r, 255);
    EXPECT_NEAR(255, static_cast<int>(At(110, 210) >> 16), 2);
    EXPECT_EQ(0u, At(109, 210));
    EXPECT_EQ(0u, At(120, 219));
    core.BlendNameCell(0, 0, &r, 255); // the cell placed at (0, 0) does not reach r
    // This pixel already holds the message cell's colour, so only the low byte, where the name
    // cell's would show, is compared.
    EXPECT_EQ(0u, At(115, 215) & 0xFF);
    EXPECT_TRUE(m_boxes.Boxes().empty());
    core.Teardown();
    EXPECT_EQ(nullptr, core.m_pMessageCell);
    EXPECT_EQ(0, core.m_bMessageCellLoaded);
}

} // namespace
