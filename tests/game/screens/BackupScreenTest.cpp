/*
 * Puts a CBackupScreen and a CPagedScreen on heap surfaces filled with one grey each, so a single
 * byte at a pixel tells which picture was drawn there. CRunProbe logs the hooks that the base
 * class's Run calls and ends the run from Init; CPageProbe builds a page without loading any
 * picture files and exposes its drawing methods. The fixture swaps in fake screen links and
 * changed settings, both of them global, and puts the old ones back after each test. The buffer
 * records only point at surface pixels, so a surface has to live as long as its record is in use.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ScreenTestKit.h"
#include "game/core/Settings.h"
#include "game/screens/PagedScreen.h"
#include "support/MessageBoxRecorder.h"

namespace {

// A 32-bit heap surface of the screen's size in one pixel value, and its buffer record.
struct TestBuffer {
    CSurface surface;
    ScreenBufferDesc desc;

    explicit TestBuffer(BYTE value) : desc()
    {
        surface.Create(NULL, SCREEN_WIDTH, SCREEN_HEIGHT, 32, SURFACE_HEAP, nullptr, 0);
        FillBytes(&surface, value, value, value, 0xFF);
        // The record shares the surface's memory, so whatever a screen draws through desc can be
        // read back with At.
        desc.bits = surface.GetPixels();
        desc.width = SCREEN_WIDTH;
        desc.height = SCREEN_HEIGHT;
        desc.bitsPerPixel = 32;
    }
    // One byte is enough, because the three colour bytes of each fill are equal.
    BYTE At(int x, int y) const { return surface.PixelAt(x, y)[0]; }
};

// Records the steps of its run and what the buffers held when it started.
class CRunProbe : public CBackupScreen {
public:
    using CBackupScreen::WorkSurface;

    int Run(TestBuffer* display, TestBuffer* picture, TestBuffer* backup, HWND hwnd,
            CMessageListenerList* listeners, const WorkSurface* surfaces, int count)
    {
        // Stored before the base class runs, because ListWorkSurfaces hands out this list during
        // the run.
        m_surfaces.assign(surfaces, surfaces + count);
        return CBackupScreen::Run(&display->desc, &picture->desc, &backup->desc, hwnd, nullptr,
                                  listeners);
    }
    int ListWorkSurfaces(WorkSurface* list) override
    {
        return CopyWorkSurfaces(list, m_surfaces.data(), static_cast<int>(m_surfaces.size()));
    }
    void Init() override
    {
        m_calls.push_back("init");
        // Sampled here, because Init is the last point before the run ends and the buffers change
        // again.
        m_nDisplayAtInit = m_Display.PixelAt(10, 10)[0];
        m_nPictureAtInit = m_Picture.PixelAt(10, 10)[0];
        m_nResult = 0;
        // Clearing the flag ends the run without any input; the 0 in m_nResult is what Run is then
        // expected to return.
        m_bRunning = 0;
    }
    void BeforeWorkSurfaces() override { m_calls.push_back("before surfaces"); }
    void BeforeStart() override { m_calls.push_back("before start"); }
    void EndRun() override
    {
        m_calls.push_back("end");
        // The base class still has to do its own clean-up, which the tests check through the
        // display, the fonts and the released surface.
        CBackupScreen::EndRun();
    }

    std::vector<WorkSurface> m_surfaces;
    std::vector<std::string> m_calls;
    // No byte can be -1, so this value means that Init was not reached.
    int m_nDisplayAtInit = -1;
    int m_nPictureAtInit = -1;
};

class BackupScreenTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The whole structure is copied, so TearDown undoes any setting a run changes, not just
        // effectsOff.
        m_savedSettings = g_settings;
        g_settings.effectsOff = 1;
        m_pPrevious = SetScreenLinks(&m_links);
        m_links.m_bHasFont = true;
        // The last font of a run is expected at height 20, a quarter of this 80.
        m_links.m_antiFont.lfHeight = 80;
    }
    void TearDown() override
    {
        // m_links dies with the fixture, so the global pointer must leave it first.
        SetScreenLinks(m_pPrevious);
        g_settings = m_savedSettings;
    }

    CFakeScreenLinks m_links;
    CScreenLinks* m_pPrevious = nullptr;
    CScreenTestWindow m_window;
    SystemSettings m_savedSettings;
    // Three different greys: a pixel of 0x30 on the display can only have come from the backup.
    TestBuffer m_display{0x10}, m_picture{0x20}, m_backup{0x30};
};

} // namespace

TEST_F(BackupScreenTest, TheRunShowsTheBackupKeepsTheEntryPictureAndPutsTheBackupBack)
{
    CRunProbe screen;
    CSurface work;
    const CRunProbe::WorkSurface surfaces[] = {{&work, 64, 32, "Back Surface の作成に失敗しました。"}};
    EXPECT_EQ(0, screen.Run(&m_display, &m_picture, &m_backup, m_window.m_hWnd,
                            &m_window.m_Listeners, surfaces, 1));
    screen.Detach();
    const std::vector<std::string> steps = {"before surfaces", "before start", "init", "end"};
    EXPECT_EQ(steps, screen.m_calls);
    // At Init the message windows are gone and the picture buffer holds the entry picture.
    EXPECT_EQ(0x30, screen.m_nDisplayAtInit);
    // The picture buffer began at 0x20; 0x10 is what the display showed on entry.
    EXPECT_EQ(0x10, screen.m_nPictureAtInit);
    // The far corner shows that the copy covers the full 800 x 600 and not just the sampled spot.
    EXPECT_EQ(0x10, m_picture.At(799, 599));
    EXPECT_EQ(0x30, m_display.At(0, 0));
    // Work surfaces belong to the run: it creates them at the listed size and has released them
    // when it returns.
    EXPECT_FALSE(work.HasPixels());
    ASSERT_EQ(1u, m_links.m_stops.size());
    EXPECT_EQ(SCREEN_CHANNEL_VOICE, m_links.m_stops[0]);
    // The screen font of height 16, then the renderer's own font at its height again.
    ASSERT_EQ(2u, m_links.m_fontsSet.size());
    EXPECT_EQ(16, m_links.m_fontsSet[0].lfHeight);
    EXPECT_EQ(20, m_links.m_fontsSet[1].lfHeight);
}

TEST_F(BackupScreenTest, ARunThatCannotStartReturnsMinusOneBeforeInit)
{
    CMessageBoxRecorder boxes;
    CSurface first, huge;
    const CRunProbe::WorkSurface surfaces[] = {
        {&first, 64, 32, "Back Surface の作成に失敗しました。"},
        {&huge, 100000, 100000, "Backup Surface の作成に失敗しました。"},
    };
    CRunProbe failing;
    EXPECT_EQ(-1, failing.Run(&m_display, &m_picture, &m_backup, m_window.m_hWnd,
                              &m_window.m_Listeners, surfaces, 2));
    failing.Detach();
    // Neither Init nor EndRun follows a failed start, so EndRun can rely on the start having been
    // completed.
    EXPECT_EQ(std::vector<std::string>{"before surfaces"}, failing.m_calls);
    ASSERT_EQ(1u, boxes.Boxes().size());
    EXPECT_EQ("Backup Surface の作成に失敗しました。", boxes.Boxes()[0].text);
    // A surface made before the failing one is released as well.
    EXPECT_FALSE(first.HasPixels());
    EXPECT_TRUE(m_links.m_stops.empty());
    EXPECT_TRUE(m_links.m_fontsSet.empty());
    EXPECT_EQ(0x10, m_display.At(0, 0));

    // A window closed during an earlier screen: nothing at all.
    FillBytes(&m_picture.surface, 0x20, 0x20, 0x20, 0xFF);
    CRunProbe closed;
    // The message goes straight to the screen before Run, which has to remember it and refuse to
    // start.
    closed.OnMessage(m_window.m_hWnd, WM_CLOSE, 0, 0);
    // A count of 1 leaves out the oversized surface, so the -1 here comes from the close alone.
    EXPECT_EQ(-1, closed.Run(&m_display, &m_picture, &m_backup, m_window.m_hWnd,
                             &m_window.m_Listeners, surfaces, 1));
    EXPECT_TRUE(closed.m_calls.empty());
    EXPECT_EQ(0x20, m_picture.At(0, 0));
}

namespace {

const PagedScreenFiles kProbeFiles = {"probe.dat", &CListData::LoadHmList, "", "",
                                      "", "", "probe%03d.bmp", ""};

// A page over five items in one value each: background 0x30, sheet 0xC0 and an opaque unseen
// tile 0x80; item 1 is seen.
class CPageProbe : public CPagedScreen {
public:
    // The base class receives the address of m_List before that member is constructed, so its
    // constructor may keep the pointer but not use the list.
    CPageProbe() : CPagedScreen(kProbeFiles, &m_List)
    {
        Make(&m_Back, 800, 600, 0x30);
        Make(&m_Chip, 616, 216, 0x00);
        Make(&m_Sheet, 576, 432, 0xC0);
        // A tile is 144 x 108 and the sheet 576 x 432, which makes 4 x 4 tiles, one for each of
        // the 16 slots.
        Make(&m_Unseen, 144, 108, 0x80);
        Make(&m_Backup, 800, 600, 0x00);
        m_Buffer.Create(NULL, SCREEN_WIDTH, SCREEN_HEIGHT, 32, SURFACE_HEAP, nullptr, 0);
        ScreenBufferDesc desc = {NULL, m_Buffer.GetPixels(), SCREEN_WIDTH, SCREEN_HEIGHT, 32};
        // The display is a view onto m_Buffer, which is why At can read there what the page draws.
        MakeView(&m_Display, &desc);
        m_nPageCount = 1;
        m_nPage = 0;
        ComputePage();
    }
    // Five items on a single page: slots 0 to 4 have an item, 5 to 15 have none.
    void ComputePage() override { SetGridEnabled(m_Buttons, m_nPage, m_nPageCount, 5); }
    bool IsSlotSeen(int s) const override { return s == 1; }

    BYTE At(int slot) const
    {
        const ScreenButton& b = m_Buttons[GRID_FIRST_SLOT + slot];
        return m_Buffer.PixelAt(b.x + b.w / 2, b.y + b.h / 2)[0];
    }
    // Takes an index into the button table, so callers add GRID_FIRST_SLOT to a slot number.
    void SetHover(int index) { m_nHover = index; }

    using CPagedScreen::DrawButton;
    using CPagedScreen::DrawPageAndFadeIn;

private:
    static void Make(CSurface* s, int w, int h, BYTE value)
    {
        s->Create(NULL, w, h, 32, SURFACE_HEAP, nullptr, 0);
        FillBytes(s, value, value, value, 0xFF);
    }

    CListData m_List;
    CSurface m_Buffer;
};

} // namespace

TEST_F(BackupScreenTest, EmptySlotsShowTheUnseenTileOnlyWhereThePageAsksAndHoverLightensATile)
{
    CPageProbe page;
    // The album's opening page shows the unseen tile in slots without an item too.
    page.DrawPageAndFadeIn(true);
    BYTE unseen = page.At(0);
    BYTE seen = page.At(1);
    EXPECT_NE(0x30, unseen);
    EXPECT_NE(0x30, seen);
    // Background, seen and unseen all differ, so an equal byte further down identifies what a slot
    // shows.
    EXPECT_NE(unseen, seen);
    EXPECT_EQ(unseen, page.At(5));
    EXPECT_EQ(unseen, page.At(15));
    // The replay's page leaves them to the background.
    page.DrawPageAndFadeIn(false);
    // Slot 4 holds the last item and slot 5 is the first empty one, so the two check both sides of
    // the limit.
    EXPECT_EQ(unseen, page.At(4));
    EXPECT_EQ(0x30, page.At(5));
    EXPECT_EQ(0x30, page.At(15));

    // A drawn slot without an item is only background; a hovered tile is lighter, and pressed
    // it shows untinted.
    page.DrawPageAndFadeIn(true);
    // The slot showed the unseen tile just before, so drawing the button has to restore the
    // background under it.
    page.DrawButton(GRID_FIRST_SLOT + 5, 0);
    EXPECT_EQ(0x30, page.At(5));
    const struct {
        int slot;
        int pressed;
        BYTE tile;
    } cases[] = {{0, 0, 0x80}, {0, 1, 0x80}, {1, 0, 0xC0}, {1, 1, 0xC0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "slot " << c.slot << " pressed " << c.pressed);
        // The previous round left a button hovered, which would spoil the idle value.
        page.SetHover(SCREEN_NO_HOVER);
        page.DrawButton(GRID_FIRST_SLOT + c.slot, c.pressed);
        BYTE idle = page.At(c.slot);
        page.SetHover(GRID_FIRST_SLOT + c.slot);
        page.DrawButton(GRID_FIRST_SLOT + c.slot, c.pressed);
        BYTE hovered = page.At(c.slot);
        // Not pressed, the order is idle < hovered < the tile's own value; pressed, the hovered
        // tile reaches that value, give or take 1 for rounding in the blend.
        EXPECT_LT(idle, hovered);
        if (c.pressed)
            EXPECT_NEAR(c.tile, hovered, 1);
        else
            EXPECT_LT(hovered, c.tile);
    }
}
