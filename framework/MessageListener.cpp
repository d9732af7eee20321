/*
 * Keeps listeners in a ring around a sentinel node and offers each message to them in the order
 * they were added, until one returns non-zero. The public changes and walks hold m_Lock, and
 * m_nWalkDepth tells RemoveMatching whether a Dispatch is still standing on some node. The list
 * owns its nodes but not the listeners.
 */
#include "framework/MessageListener.h"

CMessageListenerList::CMessageListenerList()
    : m_pHead(new Node{nullptr, nullptr, nullptr, false}), m_nCount(0), m_nWalkDepth(0),
      m_bPendingSweep(false)
{
    m_pHead->next = m_pHead;
    m_pHead->prev = m_pHead;
}

CMessageListenerList::~CMessageListenerList()
{
    Node* node = m_pHead->next;
    while (node != m_pHead) {
        Node* next = node->next;
        delete node;
        node = next;
    }
    delete m_pHead;
}

void CMessageListenerList::Add(IMessageListener* listener)
{
    CLockGuard guard(&m_Lock);
    // Linking in before the sentinel puts the node last. Duplicates are accepted: a listener added
    // twice is called twice, and Remove drops both.
    Node* node = new Node{m_pHead, m_pHead->prev, listener, false};
    m_pHead->prev->next = node;
    m_pHead->prev = node;
    ++m_nCount;
}

void CMessageListenerList::Unlink(Node* node)
{
    node->prev->next = node->next;
    node->next->prev = node->prev;
    delete node;
}

void CMessageListenerList::RemoveMatching(IMessageListener* listener, bool all)
{
    CLockGuard guard(&m_Lock);
    for (Node* node = m_pHead->next; node != m_pHead;) {
        // Read before Unlink can free the node.
        Node* next = node->next;
        if (!node->removed && (all || node->listener == listener)) {
            --m_nCount;
            if (m_nWalkDepth > 0) {
                node->removed = true;
                m_bPendingSweep = true;
            } else {
                Unlink(node);
            }
        }
        node = next;
    }
}

IMessageListener* CMessageListenerList::GetAt(unsigned index)
{
    CLockGuard guard(&m_Lock);
    for (Node* node = m_pHead->next; node != m_pHead; node = node->next) {
        if (node->removed)
            continue;
        // Index 1 over a removed node, B and C skips the first, counts down at B and returns C.
        if (index-- == 0)
            return node->listener;
    }
    return nullptr;
}

void CMessageListenerList::Remove(IMessageListener* listener)
{
    RemoveMatching(listener, false);
}

void CMessageListenerList::Clear()
{
    RemoveMatching(nullptr, true);
}

void CMessageListenerList::Sweep()
{
    for (Node* node = m_pHead->next; node != m_pHead;) {
        Node* next = node->next;
        if (node->removed)
            Unlink(node);
        node = next;
    }
    m_bPendingSweep = false;
}

LRESULT CMessageListenerList::Dispatch(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    CLockGuard guard(&m_Lock);
    ++m_nWalkDepth;
    LRESULT result = 0;
    // The next link is read after OnMessage returns, so a listener added during the walk still
    // gets this message.
    for (Node* node = m_pHead->next; node != m_pHead; node = node->next) {
        if (node->removed)
            continue;
        result = node->listener->OnMessage(hwnd, msg, wParam, lParam);
        if (result != 0)
            break;
    }
    if (--m_nWalkDepth == 0 && m_bPendingSweep)
        Sweep();
    return result;
}
