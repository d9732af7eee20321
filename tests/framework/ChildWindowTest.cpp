#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/ChildWindow.h"
#include "framework/EditBox.h"
#include "framework/ImeManager.h"

namespace {

// Adds no behaviour of its own, so whatever a test observes comes from the control or the system.
LRESULT CALLBACK ParentProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

void RegisterParentClass()
{
    // Registering the same class name twice in a process fails, and both the suite and the last
    // test come through here.
    static bool registered = false;
    if (!registered) {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = &ParentProc;
        wc.hInstance = GetModuleHandleA(NULL);
        wc.lpszClassName = "VelmoraChildTestParent";
        RegisterClassA(&wc);
        registered = true;
    }
}

// A plain, active top-level window as the parent of the controls.
HWND MakeParent()
{
    RegisterParentClass();
    HWND hwnd = CreateWindowExA(0, "VelmoraChildTestParent", "parent", WS_POPUP | WS_VISIBLE, 0, 0,
                                400, 300, NULL, NULL, GetModuleHandleA(NULL), NULL);
    // The keyboard focus follows the active window, so the focus tests need this parent in front.
    SetForegroundWindow(hwnd);
    SetActiveWindow(hwnd);
    return hwnd;
}

void Drain()
{
    MSG msg;
    // The NULL window takes in every window of this thread, so nothing posted by one test is left
    // for the next.
    while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

// A posted message of the given kind waiting for hwnd; removes it.
bool TakePosted(HWND hwnd, UINT msg, WPARAM* wParam)
{
    MSG m;
    // The same message as lower and upper bound leaves other kinds in the queue.
    if (!PeekMessageA(&m, hwnd, msg, msg, PM_REMOVE))
        return false;
    if (wParam)
        *wParam = m.wParam;
    return true;
}

// Notes each message before passing it on, and answers one private message itself.
class CRecordingChild : public CChildWindow {
public:
    std::vector<UINT> m_seen;
    LRESULT WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        m_seen.push_back(msg);
        // The edit control never sees this message, so a result of 77 can only come from the
        // override.
        if (msg == WM_USER + 7)
            return 77;
        return CChildWindow::WindowProc(hwnd, msg, wParam, lParam);
    }
};

// Stands in for the input method calls: it notes each one with its window and value, reports
// success and leaves the real input method alone.
class CRecordingImeCalls : public CImeCalls {
public:
    struct Call {
        std::string what;
        HWND hwnd;
        BOOL value;
    };
    std::vector<Call> m_calls;
    LOGFONTA m_font = {};

    BOOL EnableIme(HWND hwnd, BOOL enable) override
    {
        m_calls.push_back({"enable", hwnd, enable});
        return TRUE;
    }
    BOOL SetOpenStatus(HWND hwnd, BOOL open) override
    {
        m_calls.push_back({"open", hwnd, open});
        return TRUE;
    }
    BOOL SetCompositionFont(HWND hwnd, LOGFONTA* font) override
    {
        m_calls.push_back({"font", hwnd, TRUE});
        // The structure is copied, since the caller's need not live beyond the call.
        m_font = *font;
        return TRUE;
    }
    // Counts only calls where name, window and value all match, so enabling and disabling are told
    // apart.
    int Count(const std::string& what, HWND hwnd, BOOL value) const
    {
        int n = 0;
        for (const Call& c : m_calls)
            if (c.what == what && c.hwnd == hwnd && c.value == value)
                ++n;
        return n;
    }
};

// One parent for the suite: making a top-level window active takes the display a while.
class ChildWindowTest : public testing::Test {
protected:
    static void SetUpTestSuite() { s_hParent = MakeParent(); }
    static void TearDownTestSuite()
    {
        // A test may have destroyed the parent already.
        if (IsWindow(s_hParent))
            DestroyWindow(s_hParent);
        Drain();
    }
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running without a parent.
        ASSERT_TRUE(IsWindow(s_hParent));
        m_hParent = s_hParent;
        // The focus change and its messages are over before the recorder goes in, so they do not
        // show up in its counts.
        SetFocus(m_hParent);
        Drain();
        m_pPrevious = SetImeCalls(&m_ime);
    }
    void TearDown() override
    {
        // The recorder is a member of the fixture and dies with it, so the former calls must be
        // back before that. A test's local boxes are gone by now and still reached the recorder.
        SetImeCalls(m_pPrevious);
        Drain();
    }

    static HWND s_hParent;
    CREATESTRUCTA Block(const char* cls)
    {
        CREATESTRUCTA cs = {};
        cs.hInstance = GetModuleHandleA(NULL);
        // For a child window the menu field carries the control's number, here 42.
        cs.hMenu = reinterpret_cast<HMENU>(static_cast<INT_PTR>(42));
        cs.x = 10;
        cs.y = 20;
        cs.cx = 120;
        cs.cy = 24;
        // Without WS_VISIBLE the control starts hidden.
        cs.style = static_cast<LONG>(WS_CHILD);
        cs.lpszClass = cls;
        return cs;
    }

    HWND m_hParent = NULL;
    CRecordingImeCalls m_ime;
    CImeCalls* m_pPrevious = nullptr;
};

HWND ChildWindowTest::s_hParent = NULL;

TEST_F(ChildWindowTest, SubclassSeesMessagesFirstAndTheControlStillAnswers)
{
    CRecordingChild child;
    CREATESTRUCTA cs = Block("edit");
    ASSERT_EQ(0, child.Create(m_hParent, &cs));
    HWND hwnd = child.GetHwnd();
    ASSERT_TRUE(IsWindow(hwnd));
    EXPECT_EQ(m_hParent, GetParent(hwnd));
    EXPECT_EQ(42, GetDlgCtrlID(hwnd));
    // The caller's block keeps its style after Create.
    EXPECT_EQ(static_cast<DWORD>(WS_CHILD), static_cast<DWORD>(cs.style));

    EXPECT_EQ(77, SendMessageA(hwnd, WM_USER + 7, 0, 0));
    // The edit control's own procedure still handles what the subclass passes on.
    SendMessageA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("abc"));
    EXPECT_EQ(3, SendMessageA(hwnd, WM_GETTEXTLENGTH, 0, 0));
    // Both messages must be in the record, although the subclass answered only one of them itself.
    bool sawUser = false, sawSetText = false;
    for (UINT m : child.m_seen) {
        sawUser |= m == WM_USER + 7;
        sawSetText |= m == WM_SETTEXT;
    }
    EXPECT_TRUE(sawUser);
    EXPECT_TRUE(sawSetText);

    POINT pt;
    SIZE size;
    // The object reports the position and size from the creation block: 10, 20 and 120 by 24.
    child.GetCreatePosition(&pt);
    child.GetCreateSize(&size);
    EXPECT_EQ(10, pt.x);
    EXPECT_EQ(20, pt.y);
    EXPECT_EQ(120, size.cx);
    EXPECT_EQ(24, size.cy);

    // The handle was saved above, because the object's own is NULL after this and the window's end
    // could not be checked.
    child.Destroy();
    EXPECT_TRUE(child.GetHwnd() == NULL);
    EXPECT_FALSE(IsWindow(hwnd));
}

TEST_F(ChildWindowTest, CreateFailsWithTwoForAnUnknownClass)
{
    CChildWindow child;
    CREATESTRUCTA cs = Block("VelmoraNoSuchClass");
    // 2 stands for a control that could not be made, and the object is left without a handle.
    EXPECT_EQ(2, child.Create(m_hParent, &cs));
    EXPECT_TRUE(child.GetHwnd() == NULL);
}

TEST_F(ChildWindowTest, ShowEnablesOnlyWhileShown)
{
    CChildWindow child;
    CREATESTRUCTA cs = Block("edit");
    ASSERT_EQ(0, child.Create(m_hParent, &cs));
    child.Show(SW_SHOW);
    EXPECT_TRUE(IsWindowVisible(child.GetHwnd()));
    EXPECT_TRUE(IsWindowEnabled(child.GetHwnd()));
    // Hiding must also disable the control, so that it takes no input while unseen.
    child.Show(SW_HIDE);
    EXPECT_FALSE(IsWindowVisible(child.GetHwnd()));
    EXPECT_FALSE(IsWindowEnabled(child.GetHwnd()));
}

TEST_F(ChildWindowTest, ParentDestroyedFirstLeavesTheObjectWithoutAHandle)
{
    // This test destroys its parent, so it makes its own and leaves the suite's shared one alone.
    HWND parent = CreateWindowExA(0, "VelmoraChildTestParent", "second", WS_POPUP, 0, 0, 100, 100,
                                  NULL, NULL, GetModuleHandleA(NULL), NULL);
    ASSERT_TRUE(parent != NULL);
    // Made on the heap so that the test can choose when it is deleted: after the parent and after
    // the next control's creation.
    CRecordingChild* child = new CRecordingChild;
    CREATESTRUCTA cs = Block("edit");
    ASSERT_EQ(0, child->Create(parent, &cs));
    HWND control = child->GetHwnd();
    // The system destroys the children along with their parent, and the object has to notice that
    // and drop its handle.
    DestroyWindow(parent);
    EXPECT_FALSE(IsWindow(control));
    EXPECT_TRUE(child->GetHwnd() == NULL);
    // Deleting it later destroys nothing that might meanwhile be another window.
    CChildWindow other;
    // The system may reuse a handle value. Had the first object kept its old one, deleting it
    // could destroy this control.
    ASSERT_EQ(0, other.Create(m_hParent, &cs));
    delete child;
    EXPECT_TRUE(IsWindow(other.GetHwnd()));
}

TEST_F(ChildWindowTest, EditBoxIsMadeHiddenWithItsFontAndOpensTheInputMethod)
{
    CEditBox box;
    ASSERT_EQ(0, box.CreateEdit(m_hParent, 282, 292, 236, 20, 100));
    HWND hwnd = box.GetHwnd();
    ASSERT_TRUE(IsWindow(hwnd));
    EXPECT_EQ(100, GetDlgCtrlID(hwnd));
    EXPECT_FALSE(IsWindowVisible(hwnd));
    EXPECT_FALSE(IsWindowEnabled(hwnd));
    EXPECT_EQ(0, SendMessageA(hwnd, WM_GETTEXTLENGTH, 0, 0));
    char cls[16] = {};
    GetClassNameA(hwnd, cls, sizeof(cls));
    EXPECT_STREQ("Edit", cls);
    LONG style = GetWindowLongA(hwnd, GWL_STYLE);
    EXPECT_TRUE(style & WS_TABSTOP);

    // An edit control answers NULL while it uses the system font, so a handle here shows that a
    // font was set.
    HFONT font = reinterpret_cast<HFONT>(SendMessageA(hwnd, WM_GETFONT, 0, 0));
    ASSERT_TRUE(font != NULL);
    LOGFONTA lf = {};
    GetObjectA(font, sizeof(lf), &lf);
    EXPECT_EQ(16, lf.lfHeight);
    EXPECT_EQ(FW_BOLD, lf.lfWeight);
    EXPECT_EQ(SHIFTJIS_CHARSET, lf.lfCharSet);
    EXPECT_STREQ("ＭＳ ゴシック", lf.lfFaceName);

    // Creation makes each call exactly once. The composition font has the same face and height as
    // the box but normal weight, where the box itself is bold.
    EXPECT_EQ(1, m_ime.Count("open", hwnd, TRUE));
    EXPECT_EQ(1, m_ime.Count("font", hwnd, TRUE));
    EXPECT_EQ(16, m_ime.m_font.lfHeight);
    EXPECT_EQ(FW_NORMAL, m_ime.m_font.lfWeight);
    EXPECT_EQ(SHIFTJIS_CHARSET, m_ime.m_font.lfCharSet);
    EXPECT_STREQ("ＭＳ ゴシック", m_ime.m_font.lfFaceName);
    WPARAM notify = 0;
    // The notification is posted, so it is still waiting; draining the queue before this check
    // would lose it.
    EXPECT_TRUE(TakePosted(hwnd, WM_IME_NOTIFY, &notify));
    EXPECT_EQ(static_cast<WPARAM>(IMN_OPENSTATUSWINDOW), notify);
}

TEST_F(ChildWindowTest, HidingEmptiesTheBoxAndShowingGivesItTheFocus)
{
    CEditBox box;
    ASSERT_EQ(0, box.CreateEdit(m_hParent, 10, 10, 236, 20, 100));
    HWND hwnd = box.GetHwnd();
    box.Show(SW_SHOW);
    EXPECT_TRUE(IsWindowVisible(hwnd));
    EXPECT_EQ(hwnd, GetFocus());
    EXPECT_TRUE(box.HasFocus());
    // Gaining the focus enables the input method for the box.
    EXPECT_GE(m_ime.Count("enable", hwnd, TRUE), 1);

    SendMessageA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("comment"));
    // Hiding clears the text as well, so the box is empty when it is next shown.
    box.Show(SW_HIDE);
    EXPECT_EQ(0, SendMessageA(hwnd, WM_GETTEXTLENGTH, 0, 0));
    EXPECT_FALSE(IsWindowEnabled(hwnd));
}

TEST_F(ChildWindowTest, LeavingTheBoxDisablesTheInputMethodOfTheParent)
{
    CEditBox box;
    ASSERT_EQ(0, box.CreateEdit(m_hParent, 10, 10, 236, 20, 100));
    box.Show(SW_SHOW);
    ASSERT_EQ(box.GetHwnd(), GetFocus());
    // Creating and showing the box may already have disabled the parent's input method, so only
    // the difference made by the focus change counts.
    int before = m_ime.Count("enable", m_hParent, FALSE);
    SetFocus(m_hParent);
    EXPECT_EQ(before + 1, m_ime.Count("enable", m_hParent, FALSE));
    EXPECT_FALSE(box.HasFocus());
}

TEST_F(ChildWindowTest, TabAndAltKeysGoOnToTheParent)
{
    CEditBox box;
    ASSERT_EQ(0, box.CreateEdit(m_hParent, 10, 10, 236, 20, 100));
    HWND hwnd = box.GetHwnd();
    box.Show(SW_SHOW);
    // Clears what showing the box left behind, so that the parent's queue holds only what the
    // cases bring about.
    Drain();
    struct Case {
        UINT msg;
        WPARAM key;
    };
    // Tab travels as an ordinary key message, the Alt combinations as system keys; both the press
    // and the release of Alt are covered.
    const Case cases[] = {{WM_KEYDOWN, VK_TAB},      {WM_SYSKEYDOWN, 'F'},
                          {WM_SYSKEYDOWN, VK_RETURN}, {WM_SYSKEYDOWN, VK_MENU},
                          {WM_SYSKEYUP, VK_MENU},     {WM_SYSKEYUP, 'F'}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // Sending calls the box's procedure directly and leaves the queue alone, so a message
        // found at the parent was posted by the box. The 0 says the box dealt with the key.
        EXPECT_EQ(0, SendMessageA(hwnd, c.msg, c.key, 0x1));
        WPARAM key = 0;
        EXPECT_TRUE(TakePosted(m_hParent, c.msg, &key));
        EXPECT_EQ(c.key, key);
    }
    // An ordinary key stays in the box.
    SendMessageA(hwnd, WM_KEYDOWN, VK_LEFT, 0x1);
    // The left arrow moves the caret within the text, so nothing may reach the parent.
    EXPECT_FALSE(TakePosted(m_hParent, WM_KEYDOWN, nullptr));
}

TEST_F(ChildWindowTest, TheEndOfACompositionRepaintsTheBoxOnce)
{
    CEditBox box;
    ASSERT_EQ(0, box.CreateEdit(m_hParent, 10, 10, 236, 20, 100));
    HWND hwnd = box.GetHwnd();
    box.Show(SW_SHOW);
    // Painting at once and draining leave no update region from showing the box.
    UpdateWindow(hwnd);
    Drain();
    RECT rc;
    EXPECT_FALSE(box.IsComposing());
    SendMessageA(hwnd, WM_IME_STARTCOMPOSITION, 0, 0);
    EXPECT_TRUE(box.IsComposing());
    // Removes anything the start of the composition marked for painting, so the region found below
    // belongs to its end.
    ValidateRect(hwnd, NULL);
    SendMessageA(hwnd, WM_IME_ENDCOMPOSITION, 0, 0);
    EXPECT_FALSE(box.IsComposing());
    EXPECT_TRUE(GetUpdateRect(hwnd, &rc, FALSE));
    ValidateRect(hwnd, NULL);
    SendMessageA(hwnd, WM_NULL, 0, 0);
    // No composition is open any more, so this second end message must not ask for another
    // repaint.
    SendMessageA(hwnd, WM_IME_ENDCOMPOSITION, 0, 0);
    EXPECT_FALSE(GetUpdateRect(hwnd, &rc, FALSE));
}

TEST_F(ChildWindowTest, ImeManagerNotesCompositionAndReopensOnActivation)
{
    CImeManager ime;
    EXPECT_EQ(1, ime.Init(m_hParent));
    // Discards a notification that Init may have posted; otherwise the first case could pass
    // without posting its own.
    TakePosted(m_hParent, WM_IME_NOTIFY, nullptr);
    struct Case {
        WPARAM activation;
        bool posts;
    };
    // Both ways of becoming active reopen the status window; losing activation posts nothing.
    const Case cases[] = {{WA_ACTIVE, true}, {WA_CLICKACTIVE, true}, {WA_INACTIVE, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.activation);
        EXPECT_EQ(0, ime.OnMessage(m_hParent, WM_ACTIVATE, c.activation, 0));
        WPARAM notify = 0;
        EXPECT_EQ(c.posts, TakePosted(m_hParent, WM_IME_NOTIFY, &notify));
        if (c.posts) {
            EXPECT_EQ(static_cast<WPARAM>(IMN_OPENSTATUSWINDOW), notify);
        }
    }
    // The manager only takes note and returns 0 for each message. A character in between does not
    // end the composition.
    EXPECT_EQ(0, ime.OnMessage(m_hParent, WM_IME_STARTCOMPOSITION, 0, 0));
    EXPECT_TRUE(ime.IsComposing());
    EXPECT_EQ(0, ime.OnMessage(m_hParent, WM_CHAR, 'a', 0));
    EXPECT_TRUE(ime.IsComposing());
    EXPECT_EQ(0, ime.OnMessage(m_hParent, WM_IME_ENDCOMPOSITION, 0, 0));
    EXPECT_FALSE(ime.IsComposing());
}

} // namespace

namespace {

// Works without the fixture, so the calls go to the system's input method and must succeed on a
// real edit control.
TEST(ImeCalls, TheSystemCallsReachTheInputMethodLibrary)
{
    RegisterParentClass();
    // The window stays hidden, as these calls need a window but no focus.
    HWND parent = CreateWindowExA(0, "VelmoraChildTestParent", "hidden", WS_POPUP, 0, 0, 100, 100,
                                  NULL, NULL, GetModuleHandleA(NULL), NULL);
    ASSERT_TRUE(parent != NULL);
    HWND edit = CreateWindowExA(0, "edit", "", WS_CHILD, 0, 0, 100, 20, parent, NULL,
                                GetModuleHandleA(NULL), NULL);
    ASSERT_TRUE(edit != NULL);
    CImeCalls* calls = GetImeCalls();
    EXPECT_TRUE(calls->SetOpenStatus(edit, TRUE));
    EXPECT_TRUE(calls->SetOpenStatus(edit, FALSE));
    LOGFONTA font = {};
    font.lfHeight = 16;
    font.lfCharSet = SHIFTJIS_CHARSET;
    EXPECT_TRUE(calls->SetCompositionFont(edit, &font));
    // Takes the edit control down with it.
    DestroyWindow(parent);
}

} // namespace
