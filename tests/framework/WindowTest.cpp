/*
 * Creates real windows through CWindow and sends them messages to see who answers. A listener
 * added to m_Listeners gets a message first, and the default window procedure answers when the
 * listener returns 0. Create returns 0 on success, 1 when the class cannot be registered and 2
 * when the window cannot be made. Registered classes outlive a test, so each test needs a class
 * name of its own.
 */
#include <gtest/gtest.h>

#include <vector>

#include "framework/Window.h"

namespace {

class CRecorder : public IMessageListener {
public:
    std::vector<UINT> m_seen;
    UINT m_nHandle = 0;
    LRESULT m_nResult = 0;
    LRESULT OnMessage(HWND, UINT msg, WPARAM, LPARAM) override
    {
        m_seen.push_back(msg);
        // With m_nHandle matched, m_nResult is the answer; 0 stands for "not handled" and passes
        // the message on.
        return (msg == m_nHandle) ? m_nResult : 0;
    }
    bool Saw(UINT msg) const
    {
        for (UINT m : m_seen)
            if (m == msg)
                return true;
        return false;
    }
};

// A popup without WS_VISIBLE, so nothing appears on the screen during the tests.
CREATESTRUCTA Block(const char* cls)
{
    CREATESTRUCTA cs = {};
    cs.hInstance = GetModuleHandleA(NULL);
    cs.cx = 200;
    cs.cy = 100;
    cs.style = static_cast<LONG>(WS_POPUP);
    cs.lpszName = "test";
    cs.lpszClass = cls;
    return cs;
}

TEST(Window, ListenersSeeMessagesAfterCreateOnly)
{
    CRecorder rec;
    CWindow* w = new CWindow;
    // Added before Create on purpose: the missing WM_CREATE below then shows that creation
    // messages are not passed on, not that the listener came late.
    w->m_Listeners.Add(&rec);
    CREATESTRUCTA cs = Block("VelmoraTestWindow1");
    ASSERT_EQ(0, w->Create(&cs));
    ASSERT_TRUE(w->m_hWnd != NULL);
    EXPECT_EQ(w->m_hWnd, g_hMainWnd);
    EXPECT_FALSE(rec.Saw(WM_CREATE));
    EXPECT_FALSE(rec.Saw(WM_NCCREATE));
    EXPECT_EQ(static_cast<DWORD>(WS_POPUP), w->m_dwStyle);

    // A handled message's value is the window procedure's result.
    rec.m_nHandle = WM_USER + 1;
    rec.m_nResult = 42;
    EXPECT_EQ(42, SendMessageA(w->m_hWnd, WM_USER + 1, 0, 0));
    // Unhandled: the default procedure answers (WM_GETTEXTLENGTH gives the title's length).
    EXPECT_EQ(4, SendMessageA(w->m_hWnd, WM_GETTEXTLENGTH, 0, 0));
    EXPECT_TRUE(rec.Saw(WM_GETTEXTLENGTH));

    // A second registration of the same class fails.
    CWindow second;
    CREATESTRUCTA cs2 = Block("VelmoraTestWindow1");
    EXPECT_EQ(1, second.Create(&cs2));

    // Deleting the object leaves the window alive but unattached.
    HWND hwnd = w->m_hWnd;
    delete w;
    rec.m_seen.clear();
    // The recorder would still answer 42 here, so 0 proves that it is no longer reached.
    EXPECT_EQ(0, SendMessageA(hwnd, WM_USER + 1, 0, 0));
    EXPECT_TRUE(rec.m_seen.empty());
    EXPECT_TRUE(IsWindow(hwnd));
    DestroyWindow(hwnd);
}

TEST(Window, NoListenerMeansTheDefaultProcedure)
{
    CWindow w;
    CREATESTRUCTA cs = Block("VelmoraTestWindow2");
    ASSERT_EQ(0, w.Create(&cs));
    EXPECT_EQ(4, SendMessageA(w.m_hWnd, WM_GETTEXTLENGTH, 0, 0));
    EXPECT_EQ(0, SendMessageA(w.m_hWnd, WM_USER + 5, 0, 0));
    DestroyWindow(w.m_hWnd);
}

TEST(Window, CreationFailureIsReported)
{
    CWindow w;
    CREATESTRUCTA cs = Block("VelmoraTestWindow3");
    // A child window needs an existing parent, and this value is meant to be no window's handle,
    // so the class registers but the window creation fails.
    cs.hwndParent = reinterpret_cast<HWND>(static_cast<UINT_PTR>(0x7FFF0));
    cs.style = static_cast<LONG>(WS_CHILD);
    EXPECT_EQ(2, w.Create(&cs));
    EXPECT_TRUE(g_hMainWnd == NULL);
}

} // namespace
