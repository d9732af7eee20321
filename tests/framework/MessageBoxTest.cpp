#include <gtest/gtest.h>

#include "framework/MessageBox.h"
#include "support/MessageBoxRecorder.h"

namespace {

// A box asked for on behalf of a window that has gone has no owner: the system would refuse it.
TEST(MessageBox, AnOwnerThatIsGoneBecomesNoOwner)
{
    HWND hwnd = CreateWindowExA(0, "STATIC", "owner", WS_POPUP, 0, 0, 10, 10, NULL, NULL,
                                GetModuleHandleA(NULL), nullptr);
    ASSERT_TRUE(hwnd != NULL);
    CMessageBoxRecorder boxes;
    boxes.Answer(IDCANCEL);
    EXPECT_EQ(IDCANCEL, ShowSystemMessageBox(hwnd, "alive", "c", MB_OKCANCEL));
    ASSERT_TRUE(DestroyWindow(hwnd));
    EXPECT_EQ(IDOK, ShowSystemMessageBox(hwnd, "gone", "c", MB_OK));
    EXPECT_EQ(IDOK, ShowSystemMessageBox(NULL, "none", "c", MB_OK));
    ASSERT_EQ(3u, boxes.Boxes().size());
    EXPECT_EQ(hwnd, boxes.Boxes()[0].owner);
    EXPECT_EQ(static_cast<HWND>(NULL), boxes.Boxes()[1].owner);
    EXPECT_EQ("gone", boxes.Boxes()[1].text);
    EXPECT_EQ(static_cast<HWND>(NULL), boxes.Boxes()[2].owner);
}

} // namespace
