#pragma once
#include <windows.h>

#include <vector>

#include "framework/Lock.h"

class CDialog;

// The program's dialogs in creation order, under their own lock. A walk may run again from
// inside itself (a dialog's idle work pumps messages), and a dialog removed meanwhile is skipped.
class CDialogList {
public:
    CDialogList() {}
    virtual ~CDialogList() {}

    virtual void Add(CDialog* dialog);
    virtual void Remove(CDialog* dialog);
    virtual void Clear();
    // Every dialog's idle work.
    virtual void IdleAll();
    // 1 as soon as one dialog with a window takes the message, else 0.
    virtual int IsDialogMessageAll(MSG* msg);

    size_t GetCount() const { return m_Dialogs.size(); }

private:
    CDialogList(const CDialogList&) = delete;
    CDialogList& operator=(const CDialogList&) = delete;

    std::vector<CDialog*> m_Dialogs;
    CLock m_Lock;
};

// One step of the installers' message loops: takes at most one waiting message and, unless a
// dialog of the list takes it (or, without a list, the dialog ownDialog), translates and
// dispatches it. 1 when a message was taken.
int PumpDialogMessage(CDialogList* dialogs, HWND ownDialog = NULL);
