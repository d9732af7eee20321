/*
 * Checks what the player is told when a screen's picture fails to load. The fixture points the
 * global program folder at a temporary one, so the loaders find just the files a test puts into
 * its grp folder. One test calls the two loaders directly with good, absent and damaged files; the
 * other lets five screens start on an empty grp folder. A message box recorder catches the boxes,
 * whose text and caption are then compared.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ScreenTestKit.h"
#include "framework/ProgramFolder.h"
#include "game/screens/AlbumScreen.h"
#include "game/screens/BgmScreen.h"
#include "game/screens/EndingScreen.h"
#include "game/screens/ReplayScreen.h"
#include "game/screens/SaveLoadScreen.h"
#include "support/MessageBoxRecorder.h"
#include "support/TestBitmaps.h"
#include "support/TestFiles.h"

// A screen whose picture cannot be loaded names it, with the message of every picture load.

namespace {

// The caption tells the two failures apart: the first for a file that cannot be opened, the second
// for one that opens but does not hold a readable picture.
const char kOpenError[] = "ファイルオープンエラー";
const char kReadError[] = "ファイルリードエラー";

// The using-declarations make the loaders reachable from the tests, which call them without an
// object.
class CPictureProbe : public CScreen {
public:
    using CScreen::LoadScreenBmp;
    using CScreen::LoadScreenPxl;
};

class ScreenPictures : public testing::Test {
protected:
    void SetUp() override
    {
        // The whole array is saved and restored byte for byte, while the new path is written with
        // its size as the limit. m_dir is removed after TearDown, so the global no longer names it
        // by then.
        std::memcpy(m_savedFolder, g_programFolder, sizeof(m_savedFolder));
        std::snprintf(g_programFolder, sizeof(g_programFolder), "%s", m_dir.Path().c_str());
        CreateDirectoryA(m_dir.File("grp").c_str(), NULL);
        CreateDirectoryA(m_dir.File("save").c_str(), NULL);
        m_pPrevious = SetScreenLinks(&m_links);
    }
    void TearDown() override
    {
        SetScreenLinks(m_pPrevious);
        std::memcpy(g_programFolder, m_savedFolder, sizeof(m_savedFolder));
    }

    CTempDir m_dir;
    char m_savedFolder[sizeof(g_programFolder)];
    CFakeScreenLinks m_links;
    CScreenLinks* m_pPrevious = nullptr;
};

} // namespace

TEST_F(ScreenPictures, APictureThatCannotBeLoadedIsNamed)
{
    CScreenTestWindow window;
    CSurface surface;
    ASSERT_EQ(SURFACE_OK, surface.Create(window.m_hWnd, 4, 4, 32, SURFACE_HEAP, nullptr, 0));
    ASSERT_TRUE(WriteFileBytes(m_dir.File("grp\\good.bmp"), SolidBmp(4, 4, 10, 20, 30)));
    // Starts with the two letters of a bitmap file, so it is the rest of the contents that fails,
    // and only after the file has been opened.
    ASSERT_TRUE(WriteFileBytes(m_dir.File("grp\\broken.bmp"), "BM not a picture"));
    ASSERT_TRUE(WriteFileBytes(m_dir.File("grp\\broken.pxl"), std::string(40, '\x7F')));
    const struct {
        bool pxl;
        const char* name;
        int loaded;
        const char* caption; // null: no box
    } cases[] = {
        {false, "good.bmp", 1, nullptr},
        {false, "gone.bmp", 0, kOpenError},
        {false, "broken.bmp", 0, kReadError},
        {true, "gone.pxl", 0, kOpenError},
        {true, "broken.pxl", 0, kReadError},
        {true, "..\\outside.pxl", 0, kOpenError},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CMessageBoxRecorder boxes;
        int loaded = c.pxl ? CPictureProbe::LoadScreenPxl(c.name, &surface)
                           : CPictureProbe::LoadScreenBmp(c.name, &surface);
        EXPECT_EQ(c.loaded, loaded);
        if (!c.caption) {
            EXPECT_TRUE(boxes.Boxes().empty());
            continue;
        }
        // Stops the test if there is no box, since the next lines index the first. The text holds
        // the name as the caller gave it, without the grp folder.
        ASSERT_EQ(1u, boxes.Boxes().size());
        EXPECT_EQ(std::string("不正なグラフィック指定：") + c.name, boxes.Boxes()[0].text);
        EXPECT_EQ(c.caption, boxes.Boxes()[0].caption);
    }
}

// Each screen that opens on a set of pictures names the first it misses and does not run.
TEST_F(ScreenPictures, EveryScreenNamesItsMissingPicture)
{
    CMessageBoxRecorder boxes;
    const struct {
        const char* what;
        std::unique_ptr<CScreen> screen;
        const char* picture;
    } cases[] = {
        {"save", std::make_unique<CSaveLoadScreen>(), "save_bk.bmp"},
        {"album", std::make_unique<CAlbumScreen>(), "cgm_bk.bmp"},
        {"replay", std::make_unique<CReplayScreen>(), "hm_bk.bmp"},
        {"music room", std::make_unique<CBgmScreen>(), "bgmm_bk.bmp"},
        {"ending list", std::make_unique<CEndingScreen>(), "endm_bk.bmp"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The recorder is shared by the cases, so it is emptied to let the count of one apply to
        // this screen alone. All its pictures are absent, and one box means Init stopped at the
        // first.
        boxes.Reset();
        c.screen->Init();
        EXPECT_EQ(-1, c.screen->GetResult());
        EXPECT_EQ(0, c.screen->IsRunning());
        ASSERT_EQ(1u, boxes.Boxes().size());
        EXPECT_EQ(std::string("不正なグラフィック指定：") + c.picture, boxes.Boxes()[0].text);
        EXPECT_EQ(kOpenError, boxes.Boxes()[0].caption);
    }
}
