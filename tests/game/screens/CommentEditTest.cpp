#include <gtest/gtest.h>

#include "framework/ImeManager.h"
#include "game/screens/SaveLoadScreen.h"

namespace {

LRESULT CALLBACK PlainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

HWND MakeMainWindow()
{
    // A second registration of the same class name would fail, so it is done once per process and
    // shared by the tests.
    static bool registered = false;
    if (!registered) {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = &PlainProc;
        wc.hInstance = GetModuleHandleA(NULL);
        wc.lpszClassName = "VelmoraCommentTestMain";
        RegisterClassA(&wc);
        registered = true;
    }
    return CreateWindowExA(0, "VelmoraCommentTestMain", "main", WS_POPUP, 0, 0, 800, 600, NULL,
                           NULL, GetModuleHandleA(NULL), NULL);
}

// The session has no input method to ask; the box's calls to it are answered here.
class CQuietImeCalls : public CImeCalls {
public:
    BOOL EnableIme(HWND, BOOL) override { return TRUE; }
    BOOL SetOpenStatus(HWND, BOOL) override { return TRUE; }
    BOOL SetCompositionFont(HWND, LOGFONTA*) override { return TRUE; }
};

class CommentEdit : public testing::Test {
protected:
    void SetUp() override { m_pPrevious = SetImeCalls(&m_quiet); }
    // Screens local to a test body are already destroyed here, so their last calls still reach
    // m_quiet.
    void TearDown() override { SetImeCalls(m_pPrevious); }
    CQuietImeCalls m_quiet;
    CImeCalls* m_pPrevious = nullptr;
};

// The box's place in its parent's client area.
RECT PlaceOf(HWND box)
{
    RECT rc;
    GetWindowRect(box, &rc);
    // A RECT is laid out as two POINTs, hence the count of 2; a NULL source window means screen
    // coordinates.
    MapWindowPoints(NULL, GetParent(box), reinterpret_cast<POINT*>(&rc), 2);
    return rc;
}

TEST_F(CommentEdit, MadeHiddenAtItsPlaceAndMovedWithTheMenuBar)
{
    HWND main = MakeMainWindow();
    ASSERT_TRUE(main != NULL);
    {
        // The inner block ends the screen's life while the main window still exists.
        CSaveLoadScreen screen;
        EXPECT_EQ(1, screen.CreateCommentEdit(main));
        HWND box = GetDlgItem(main, 100);
        ASSERT_TRUE(box != NULL);
        EXPECT_EQ(box, screen.m_CommentEdit.GetHwnd());
        EXPECT_FALSE(IsWindowVisible(box));
        EXPECT_FALSE(IsWindowEnabled(box));
        struct Case {
            int menuShown;
            int top;
        };
        const int menu = GetSystemMetrics(SM_CYMENU);
        // Only the value 1 moves the box up by the menu's height: with a menu of 20 the top is
        // 272. The last case repeats the first to show that the shift starts from the fixed 292
        // and does not add up.
        const Case cases[] = {{1, 292 - menu}, {0, 292}, {2, 292}, {1, 292 - menu}};
        RECT rc = PlaceOf(box);
        EXPECT_EQ(282, rc.left);
        EXPECT_EQ(292, rc.top);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.menuShown);
            screen.RepositionCommentEdit(c.menuShown);
            rc = PlaceOf(box);
            EXPECT_EQ(282, rc.left);
            EXPECT_EQ(c.top, rc.top);
            // Each move keeps the size of 236 x 20.
            EXPECT_EQ(236, rc.right - rc.left);
            EXPECT_EQ(20, rc.bottom - rc.top);
        }
    }
    // The box goes with the screen; the main window stays.
    EXPECT_TRUE(GetDlgItem(main, 100) == NULL);
    EXPECT_TRUE(IsWindow(main));
    DestroyWindow(main);
}

TEST_F(CommentEdit, AScreenOutlivingTheMainWindowLetsGoOfItsBox)
{
    HWND main = MakeMainWindow();
    ASSERT_TRUE(main != NULL);
    CSaveLoadScreen screen;
    screen.CreateCommentEdit(main);
    ASSERT_TRUE(screen.m_CommentEdit.GetHwnd() != NULL);
    // Windows destroys child windows along with their parent, so the box goes too and the screen
    // must drop its handle.
    DestroyWindow(main);
    EXPECT_TRUE(screen.m_CommentEdit.GetHwnd() == NULL);
    // Moving a box that is gone does nothing.
    screen.RepositionCommentEdit(1);
    EXPECT_TRUE(screen.m_CommentEdit.GetHwnd() == NULL);
}

} // namespace
