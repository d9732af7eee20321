/*
 * Offers messages and idle time to a list of dialogs that it does not own: removing or clearing
 * deletes no dialog. PumpDialogMessage is the entry for the message loops.
 */
#include "setup/common/DialogList.h"

#include <algorithm>

#include "setup/common/Dialog.h"

void CDialogList::Add(CDialog* dialog)
{
    CLockGuard guard(&m_Lock);
    if (dialog)
        m_Dialogs.push_back(dialog);
}

void CDialogList::Remove(CDialog* dialog)
{
    CLockGuard guard(&m_Lock);
    // Takes out every occurrence, should a dialog have been added twice; an unknown pointer
    // changes nothing.
    m_Dialogs.erase(std::remove(m_Dialogs.begin(), m_Dialogs.end(), dialog), m_Dialogs.end());
}

void CDialogList::Clear()
{
    CLockGuard guard(&m_Lock);
    m_Dialogs.clear();
}

void CDialogList::IdleAll()
{
    CLockGuard guard(&m_Lock);
    // By index: the list may change while a dialog works.
    for (size_t i = 0; i < m_Dialogs.size(); ++i)
        m_Dialogs[i]->OnIdle();
}

int PumpDialogMessage(CDialogList* dialogs, HWND ownDialog)
{
    MSG msg;
    if (!PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE))
        return 0;
    // With a list given, ownDialog is ignored. IsDialogMessageA translates and dispatches what it
    // takes, so dispatching again would handle the message twice.
    bool taken = dialogs ? dialogs->IsDialogMessageAll(&msg) != 0
                         : (ownDialog && IsWindow(ownDialog) && IsDialogMessageA(ownDialog, &msg));
    if (!taken) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return 1;
}

int CDialogList::IsDialogMessageAll(MSG* msg)
{
    CLockGuard guard(&m_Lock);
    for (size_t i = 0; i < m_Dialogs.size(); ++i) {
        CDialog* dialog = m_Dialogs[i];
        if (dialog->HasWindow() && IsDialogMessageA(dialog->GetHwnd(), msg))
            return 1;
    }
    return 0;
}
