/*
 * Runs real dialogs through posted input and checks their result, counters, handles and placement.
 * The probe posts one message while it initialises; that message waits in the thread's queue until
 * the modal loop, or the test's own loop, takes it out, and the overridden handlers count which
 * way the dialog was closed. The in-modal flag is shared through an address registered with
 * CDialog, so the modal test also checks when that registration ends.
 */
#include <gtest/gtest.h>

#include "framework/Dialog.h"

namespace {

const WORD kTemplate = 500;

// A dialog that, once open, sends itself one input and records what the base made of it.
class CProbeDialog : public CDialog {
public:
    enum Input { IN_ENTER, IN_ESCAPE, IN_CLOSE_BOX, IN_OK_COMMAND };
    explicit CProbeDialog(Input input) : CDialog(nullptr, kTemplate), m_nInput(input) {}

    int OnInitDialog() override
    {
        // Read before the base's initialisation, so the value shows that the flag is already up
        // when the dialog starts to initialise.
        m_nInModalSeen = s_nInModal;
        int result = CDialog::OnInitDialog();
        RECT rc;
        GetWindowRect(m_hDlg, &rc);
        // Kept as a copy because m_hDlg is NULL once DoModal has returned and the window can no
        // longer be measured.
        m_rcPlaced = rc;
        switch (m_nInput) {
        case IN_ENTER:
            // The key goes to a child control, as typed input would, so it closes the dialog only
            // if the message loop does dialog key handling.
            PostMessageA(GetDlgItem(m_hDlg, IDOK), WM_KEYDOWN, VK_RETURN, 0);
            break;
        case IN_ESCAPE:
            PostMessageA(GetDlgItem(m_hDlg, IDOK), WM_KEYDOWN, VK_ESCAPE, 0);
            break;
        case IN_CLOSE_BOX:
            PostMessageA(m_hDlg, WM_SYSCOMMAND, SC_CLOSE, 0);
            break;
        case IN_OK_COMMAND:
            PostMessageA(m_hDlg, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            break;
        }
        return result;
    }
    void OnOK() override
    {
        ++m_nOk;
        CDialog::OnOK();
    }
    void OnCancel() override
    {
        ++m_nCancel;
        CDialog::OnCancel();
    }

    // Static because CDialog keeps its address across several probes, each of which dies at the
    // end of its scope.
    static int s_nInModal;
    Input m_nInput;
    // -1 is neither flag value, so it shows when OnInitDialog did not run.
    int m_nInModalSeen = -1;
    int m_nOk = 0;
    int m_nCancel = 0;
    RECT m_rcPlaced = {};
};
int CProbeDialog::s_nInModal = 0;

TEST(Dialog, ModalInputsCloseWithTheirResults)
{
    struct Case {
        CProbeDialog::Input input;
        int result;
        int ok;
        int cancel;
    } cases[] = {
        {CProbeDialog::IN_ENTER, 1, 1, 0},
        {CProbeDialog::IN_ESCAPE, 0, 0, 1},
        {CProbeDialog::IN_CLOSE_BOX, 0, 0, 1},
        {CProbeDialog::IN_OK_COMMAND, 1, 1, 0},
    };
    CDialog::SetInModalFlag(&CProbeDialog::s_nInModal);
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.input));
        CProbeDialog dlg(c.input);
        EXPECT_EQ(c.result, dlg.DoModal());
        EXPECT_EQ(1, dlg.m_nInModalSeen);
        EXPECT_EQ(0, CProbeDialog::s_nInModal);
        EXPECT_EQ(c.ok, dlg.m_nOk);
        EXPECT_EQ(c.cancel, dlg.m_nCancel);
        EXPECT_TRUE(dlg.m_hDlg == NULL);
        // Centred by the base's initialisation.
        int w = dlg.m_rcPlaced.right - dlg.m_rcPlaced.left;
        EXPECT_EQ(CDialog::CentredX(GetSystemMetrics(SM_CXSCREEN), w), dlg.m_rcPlaced.left);
    }
    // A flag that goes away is forgotten only by its own owner.
    int other = 0;
    CDialog::ForgetInModalFlag(&other);
    {
        CProbeDialog dlg(CProbeDialog::IN_ENTER);
        EXPECT_EQ(1, dlg.DoModal());
        // Still 1: forgetting the address of another variable left the registration in place.
        EXPECT_EQ(1, dlg.m_nInModalSeen);
    }
    CDialog::ForgetInModalFlag(&CProbeDialog::s_nInModal);
    // 5 is a value the base would not leave behind: a write through a forgotten pointer would show
    // as 1 during the dialog or 0 after it.
    CProbeDialog::s_nInModal = 5;
    {
        CProbeDialog dlg(CProbeDialog::IN_ENTER);
        EXPECT_EQ(1, dlg.DoModal());
        EXPECT_EQ(5, dlg.m_nInModalSeen);
        EXPECT_EQ(5, CProbeDialog::s_nInModal);
    }
}

// The low bits are cleared on the two's complement value, so negative positions move away from
// zero: -11 becomes -16, not -8.
TEST(Dialog, CentringClearsTheLowThreeBits)
{
    struct Case {
        int screen, width, x;
    } cases[] = {
        {800, 300, 248}, // 250 + 4 = 254 -> 248
        {800, 830, -16}, // -15 + 4 = -11 -> -16
        {1024, 1024, 0},
        {800, 299, 248}, // 250 (toward zero) + 4
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.x, CDialog::CentredX(c.screen, c.width)) << c.screen << " " << c.width;
    // Vertical centring only halves, toward zero: -31 / 2 gives -15, and 150 stays 150 although it
    // is no multiple of 8.
    EXPECT_EQ(-15, CDialog::CentredY(600, 631));
    EXPECT_EQ(150, CDialog::CentredY(600, 300));
}

TEST(Dialog, ModelessOpensAndClosesAndForgetsAWindowDestroyedElsewhere)
{
    CProbeDialog dlg(CProbeDialog::IN_OK_COMMAND);
    // The OK posted during initialisation is still queued when this returns, so the open dialog
    // can be examined before the loop below closes it.
    ASSERT_TRUE(dlg.CreateModeless());
    ASSERT_TRUE(dlg.m_hModeless != NULL);
    EXPECT_EQ(dlg.m_hModeless, dlg.m_hDlg);
    EXPECT_TRUE(IsWindowVisible(dlg.m_hModeless));
    EXPECT_EQ(dlg.m_hDlg, dlg.m_Window.GetHwnd());
    // The posted OK reaches the dialog through an ordinary loop.
    MSG msg;
    // Bounded to 50 rounds of 5 ms, so a dialog that stays open fails the checks below instead of
    // hanging the run.
    for (int i = 0; i < 50 && dlg.m_hModeless; ++i) {
        while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) {
            // m_hDlg is read again for each message, since handling the previous one may have
            // cleared it.
            if (!IsDialogMessageA(dlg.m_hDlg, &msg)) {
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
            }
        }
        Sleep(5);
    }
    EXPECT_EQ(1, dlg.m_nOk);
    EXPECT_TRUE(dlg.m_hModeless == NULL);
    EXPECT_TRUE(dlg.m_hDlg == NULL);
    EXPECT_TRUE(dlg.m_Window.GetHwnd() == NULL);

    CProbeDialog other(CProbeDialog::IN_ENTER);
    ASSERT_TRUE(other.CreateModeless());
    // Copied first, because destroying the window clears the member.
    HWND hwnd = other.m_hModeless;
    DestroyWindow(hwnd);
    EXPECT_TRUE(other.m_hModeless == NULL);
    EXPECT_TRUE(other.m_hDlg == NULL);
    EXPECT_FALSE(IsWindow(hwnd));
}

} // namespace
