/*
 * Plays real clips through PlayAvi and StopAvi inside a visible parent window and checks what they
 * leave behind: the device id in g_aviDevice, the visible child windows and the recorded message
 * boxes. The fixture makes a new parent for each test and hands it over through SetAppServices.
 * Tests that look at the movie's window run Pump first, so that pending window messages are
 * handled before the children are counted.
 */
#include <windows.h>
#include <mmsystem.h>
#include <digitalv.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SoundFixtures.h"
#include "framework/AppServices.h"
#include "game/sound/Avi.h"
#include "support/MessageBoxRecorder.h"

namespace {

// At namespace scope because the captureless lambda given to SetAppServices can't hold the handle
// itself.
HWND s_hParent = NULL;

BOOL CALLBACK CollectVisible(HWND child, LPARAM list)
{
    if (IsWindowVisible(child))
        reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
    // FALSE would end the enumeration at the first child and hide a second window from the count.
    return TRUE;
}

class AviTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "AviTestWindow";
        // The class stays registered after a test, so a later call in the same process fails and
        // the earlier registration serves; the result is therefore not checked.
        RegisterClassA(&wc);
        RECT r = {0, 0, 400, 300};
        // Grows the 400 x 300 client area to the outer window size. Left and top become negative,
        // hence the subtractions below.
        AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW, FALSE);
        s_hParent = CreateWindowA("AviTestWindow", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                  r.right - r.left, r.bottom - r.top, nullptr, nullptr, wc.hInstance,
                                  nullptr);
        SetAppServices([]() { return s_hParent; }, nullptr);
    }
    void TearDown() override
    {
        // A test that ends early on an ASSERT may leave its movie open, so it is stopped while the
        // parent still exists. StopAvi keeps the id when it fails, so the id is then cleared by
        // hand for the next test.
        StopAvi();
        g_aviDevice = 0;
        SetAppServices(nullptr, nullptr);
        DestroyWindow(s_hParent);
        s_hParent = NULL;
    }
    static std::vector<HWND> Children()
    {
        std::vector<HWND> out;
        EnumChildWindows(s_hParent, CollectVisible, reinterpret_cast<LPARAM>(&out));
        return out;
    }
    static void Pump()
    {
        MSG msg;
        // An empty queue doesn't end the wait: twenty rounds of about 10 ms also catch messages
        // that arrive later.
        for (int i = 0; i < 20; ++i) {
            while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) {
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
            }
            Sleep(10);
        }
    }
};

TEST_F(AviTest, StopWithoutAnAviSendsNothing)
{
    CMessageBoxRecorder boxes;
    EXPECT_EQ(0u, StopAvi());
    EXPECT_EQ(0u, g_aviDevice);
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(AviTest, PathsThatDoNotFitOrDoNotOpenShowNothing)
{
    // 3 + 260 + 4 = 267 characters, more than MAX_PATH (260).
    std::string longPath = "C:\\" + std::string(260, 'a') + ".avi";
    CMessageBoxRecorder boxes;
    // PlayAvi returns 0 here just as for a clip that plays, so only the device id tells the two
    // apart.
    EXPECT_EQ(0, PlayAvi(longPath.c_str()));
    EXPECT_EQ(0u, g_aviDevice);
    EXPECT_EQ(0, PlayAvi(SoundData("absent.avi").c_str()));
    EXPECT_EQ(0u, g_aviDevice);
    EXPECT_TRUE(Children().empty());
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(AviTest, AnAviCoversTheClientAreaUntilItIsStopped)
{
    ASSERT_TRUE(s_hParent != NULL);
    std::string clip = HostPath(VELMORA_SOURCE_DIR "/sample/clip.avi");
    EXPECT_EQ(0, PlayAvi(clip.c_str()));
    ASSERT_NE(0u, g_aviDevice);
    Pump();
    std::vector<HWND> children = Children();
    ASSERT_EQ(1u, children.size());
    RECT parent, child;
    GetClientRect(s_hParent, &parent);
    GetClientRect(children[0], &child);
    // The movie is 160 x 120; its window takes the whole client area.
    EXPECT_EQ(parent.right, child.right);
    EXPECT_EQ(parent.bottom, child.bottom);
    EXPECT_EQ(0u, StopAvi());
    EXPECT_EQ(0u, g_aviDevice);
    Pump();
    EXPECT_TRUE(Children().empty());
}

// The frames, not only the window, are stretched: the destination rectangle is the client area.
TEST_F(AviTest, TheFramesAreStretchedOverTheClientArea)
{
    ASSERT_TRUE(s_hParent != NULL);
    EXPECT_EQ(0, PlayAvi(SoundData("magenta160.avi").c_str()));
    ASSERT_NE(0u, g_aviDevice);
    MCI_DGV_RECT_PARMS where = {};
    ASSERT_EQ(0u, mciSendCommandA(g_aviDevice, MCI_WHERE, MCI_DGV_WHERE_DESTINATION,
                                  reinterpret_cast<DWORD_PTR>(&where)));
    // Left, top, width and height.
    EXPECT_EQ(0, where.rc.left);
    EXPECT_EQ(0, where.rc.top);
    EXPECT_EQ(400, where.rc.right);
    EXPECT_EQ(300, where.rc.bottom);
    Pump();
    EXPECT_EQ(0u, StopAvi());
    EXPECT_EQ(0u, g_aviDevice);
}

// A movie without a sound track, playing, is stopped and closed without a message: its window
// goes and no device is left open, whatever the driver answered to the stop.
TEST_F(AviTest, AMovieWithoutSoundStopsAndCloses)
{
    ASSERT_TRUE(s_hParent != NULL);
    EXPECT_EQ(0, PlayAvi(SoundData("cyan160.avi").c_str()));
    ASSERT_NE(0u, g_aviDevice);
    // StopAvi clears g_aviDevice; the copy lets the closed device be queried at the end.
    MCIDEVICEID device = g_aviDevice;
    Pump();
    MCI_STATUS_PARMS status = {};
    status.dwItem = MCI_STATUS_MODE;
    ASSERT_EQ(0u, mciSendCommandA(device, MCI_STATUS, MCI_STATUS_ITEM,
                                  reinterpret_cast<DWORD_PTR>(&status)));
    EXPECT_EQ(static_cast<DWORD_PTR>(MCI_MODE_PLAY), status.dwReturn);
    ASSERT_EQ(1u, Children().size());
    CMessageBoxRecorder boxes;
    EXPECT_EQ(0u, StopAvi());
    EXPECT_EQ(0u, g_aviDevice);
    EXPECT_TRUE(boxes.Boxes().empty());
    Pump();
    EXPECT_TRUE(Children().empty());
    // The device was closed: it no longer answers.
    EXPECT_NE(0u, mciSendCommandA(device, MCI_STATUS, MCI_STATUS_ITEM,
                                  reinterpret_cast<DWORD_PTR>(&status)));
}

// A device that neither stops nor tells its mode is reported and kept.
TEST_F(AviTest, AStopThatFailsOnADeviceThatCannotTellIsReported)
{
    // No device was opened under this id, so commands sent to it fail.
    const MCIDEVICEID bogus = 0x7A7A;
    g_aviDevice = bogus;
    CMessageBoxRecorder boxes;
    EXPECT_NE(0u, StopAvi());
    EXPECT_EQ(bogus, g_aviDevice);
    ASSERT_EQ(1u, boxes.Boxes().size());
    EXPECT_EQ("警告", boxes.Boxes()[0].caption);
    EXPECT_EQ("AVI 再生の中断に失敗しました。", boxes.Boxes()[0].text);
    // Otherwise StopAvi in TearDown would fail on the same id again, after the recorder has gone
    // out of scope.
    g_aviDevice = 0;
}

} // namespace
