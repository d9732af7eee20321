#include <gtest/gtest.h>

#include "setup/common/Dialog.h"
#include "setup/common/DialogList.h"

namespace {

// Counts its idle calls; the first one may remove another dialog from the list.
class CIdleDialog : public CDialog {
public:
    CIdleDialog() : CDialog(nullptr, 0) {}
    void OnIdle() override
    {
        ++m_nIdle;
        if (m_pList && m_pRemove) {
            m_pList->Remove(m_pRemove);
            m_pRemove = nullptr;
        }
    }
    int m_nIdle = 0;
    CDialogList* m_pList = nullptr;
    CDialog* m_pRemove = nullptr;
};

TEST(DialogList, IdleReachesEveryDialogAndSurvivesARemovalMidWalk)
{
    CDialogList list;
    CIdleDialog a, b, c;
    list.Add(&a);
    list.Add(&b);
    list.Add(&c);
    list.IdleAll();
    EXPECT_EQ(1, a.m_nIdle);
    EXPECT_EQ(1, b.m_nIdle);
    EXPECT_EQ(1, c.m_nIdle);

    a.m_pList = &list;
    a.m_pRemove = &b;
    list.IdleAll();
    EXPECT_EQ(2, a.m_nIdle);
    EXPECT_EQ(2u, list.GetCount());
    EXPECT_EQ(1, b.m_nIdle); // removed before its turn
    EXPECT_EQ(2, c.m_nIdle);

    // Dialogs without a window take no message.
    MSG msg = {};
    msg.message = WM_KEYDOWN;
    EXPECT_EQ(0, list.IsDialogMessageAll(&msg));
    list.Clear();
    EXPECT_EQ(0u, list.GetCount());
}

} // namespace
