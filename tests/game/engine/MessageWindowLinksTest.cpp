/*
 * Checks the event mode's window links against real records: the snapshot of the current window,
 * the resets, and a window's state read or set by index. The tests write fields straight into the
 * records, call a link and compare what it returns or what the records then hold. The fixture
 * makes the records first and points g_curWindow at the second window, so a link that acts on the
 * wrong window shows up.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "game/engine/EventMode.h"
#include "game/engine/MessageWindow.h"
#include "game/graphics/WindowRecords.h"

namespace {

// The event mode's window links over the real window, button and gauge records.
class WindowLinks : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(MakeWindows(2));
        ASSERT_TRUE(MakeButtons(2));
        ASSERT_TRUE(MakeGauges(1));
        g_curWindow = 1;
    }
    void TearDown() override
    {
        FreeWindows();
        FreeButtons();
        FreeGauges();
        // Index 1 would otherwise still name a window whose record has just been freed.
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
    std::strcpy(w->frame.name, "f");
    w->frame.width = 300;
    w->frame.height = 100;
    std::strcpy(w->clickIcon.name, "c");
    w->clickIcon.x = 5;
    w->clickIcon.width = 16;
    w->clickIcon.height = 48;
    w->clickIcon.stripsMinus1 = 2;
    // The frame and the click icon were given names and sizes above and the page icon was left as
    // made, so the snapshot has to report the first two as there and the last as absent.
    PromptWindow p = m_links.CurrentWindow();
    EXPECT_EQ(1, p.exists);
    EXPECT_EQ(WND_SHOWN, p.state);
    EXPECT_EQ(10, p.x);
    EXPECT_EQ(20, p.y);
    EXPECT_EQ(RGB(0x11, 0x22, 0x33), p.plateColor);
    EXPECT_EQ(44, p.plateOpacity);
    EXPECT_EQ(1, p.hasFrame);
    EXPECT_EQ(300, p.frameWidth);
    EXPECT_EQ(1, p.clickIcon.present);
    EXPECT_EQ(5, p.clickIcon.x);
    EXPECT_EQ(2, p.clickIcon.stripsMinus1);
    EXPECT_EQ(0, p.pageIcon.present);
    // Two windows take the indexes 0 and 1, so 2 is the first one past the end and -1 lies before
    // the start.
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
    // Window 1 is the current one; window 0 has to stay shown until all windows are reset.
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
