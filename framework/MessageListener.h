#pragma once
#include <windows.h>
#include "framework/Lock.h"

// An object that sees the messages of a window; non-zero means "handled".
class IMessageListener {
public:
    virtual ~IMessageListener() {}
    virtual LRESULT OnMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) = 0;
};

// The ordered, locked list of a window's listeners. The lock is recursive, so a listener may add,
// remove or dispatch again from inside a walk; nodes removed then are unlinked when the outermost
// walk ends, so no walk ever steps on a freed node.
class CMessageListenerList {
public:
    CMessageListenerList();
    ~CMessageListenerList();

    virtual void Add(IMessageListener* listener);
    virtual void Remove(IMessageListener* listener);
    virtual void Clear();
    virtual LRESULT Dispatch(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

    unsigned GetCount() const { return m_nCount; }
    // The listener at that place of the order (removed ones not counted), null past the end.
    IMessageListener* GetAt(unsigned index);

private:
    struct Node {
        Node* next;
        Node* prev;
        IMessageListener* listener;
        bool removed;
    };

    CMessageListenerList(const CMessageListenerList&) = delete;
    CMessageListenerList& operator=(const CMessageListenerList&) = delete;

    // Removes the nodes of listener (every node when all is set); inside a walk they are only
    // marked and unlinked when the outermost walk ends.
    void RemoveMatching(IMessageListener* listener, bool all);
    void Unlink(Node* node);
    void Sweep();

    Node* m_pHead;
    unsigned m_nCount;
    int m_nWalkDepth;
    bool m_bPendingSweep;
    CLock m_Lock;
};
