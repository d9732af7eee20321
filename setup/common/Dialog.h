#pragma once
#include <windows.h>

#include "framework/DialogCore.h"
#include "setup/common/IniFile.h"
#include "setup/common/Window.h"

// The installer programs' dialog base: the shared dialog with its own reader of setup.ini
// (whose message boxes the owner window owns) and enabled and visible flags.
class CDialog : public CDialogCore {
public:
    CDialog(CWindow* owner, WORD templateId);

    int DoModal() override;
    bool CreateModeless() override;

    // Enables or disables the open dialog; enabling brings it to the front with the focus.
    void Enable(int flag);
    // Shows or hides the open dialog (the visible flag follows).
    void Show(bool show);
    // Shows the open dialog again when it is hidden, in front with the focus.
    void ShowHidden();

    bool HasWindow() const { return m_hDlg != NULL && IsWindow(m_hDlg); }
    // The program's message box, owned by the owner window.
    int Message(const char* text, UINT flags) const;

    CIniFile m_Ini;
    int m_bEnabled;
    int m_bVisible;

protected:
    // Opening in either way marks the dialog visible and enabled.
    void MarkOpen();
};
