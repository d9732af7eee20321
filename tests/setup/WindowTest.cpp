/*
 * Opens a real window through CWindow with a recording listener attached beforehand, and checks
 * which messages reach the listener and that its answer returns to the sender.
 */
#include <gtest/gtest.h>

#include <vector>

#include "setup/common/Window.h"

namespace {

class CRecorder : public IMessageListener {
public:
    std::vector<UINT> m_seen;
    LRESULT OnMessage(HWND, UINT msg, WPARAM, LPARAM) override
    {
        m_seen.push_back(msg);
        // The odd result 9 lets the test tell the listener's own answer from a default 0.
        return msg == WM_USER + 7 ? 9 : 0;
    }
    bool Saw(UINT msg) const
    {
        for (UINT m : m_seen)
            if (m == msg)
                return true;
        return false;
    }
};

TEST(InstallerWindow, ListenersSeeNoCreationMessages)
{
    // Declared before w, so it outlives the window object that holds its address.
    CRecorder rec;
    CWindow w;
    w.m_Listeners.Add(&rec);
    CREATESTRUCTA cs = {};
    cs.hInstance = GetModuleHandleA(NULL);
    cs.style = static_cast<LONG>(WS_POPUP);
    cs.lpszName = "Setup";
    cs.lpszClass = "VelmoraSetupTestWindow";
    ASSERT_EQ(0, w.Create(&cs));
    EXPECT_FALSE(rec.Saw(WM_NCCREATE));
    EXPECT_FALSE(rec.Saw(WM_CREATE));
    EXPECT_EQ(9, SendMessageA(w.m_hWnd, WM_USER + 7, 0, 0));
    EXPECT_TRUE(rec.Saw(WM_USER + 7));
    // The same class cannot be registered twice: the second window reports it.
    CWindow again;
    EXPECT_EQ(1, again.Create(&cs));
    DestroyWindow(w.m_hWnd);
}

} // namespace
