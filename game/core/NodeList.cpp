/*
 * Builds, searches and frees the doubly linked lists of the script engine. Nodes and their values
 * are separate zeroed blocks from the process heap, and a node owns its value, which for a list
 * node is a whole sub-list. Both append routes make the node completely before linking it, so a
 * failed allocation leaves the list unchanged. There is no locking here.
 */
#include "game/core/NodeList.h"

#include <windows.h>

#include <cstring>

#include "framework/Sjis.h"

// With 4-byte pointers: 243 name bytes, 1 sigil byte and three pointers make 256. Builds with
// wider pointers pass through the second condition.
static_assert(sizeof(ScriptNode) == 256 || sizeof(void*) != 4, "a node is 256 bytes");

namespace {
void* AllocZero(size_t size)
{
    return HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, size);
}

void FreeBlock(void* p)
{
    if (p)
        HeapFree(GetProcessHeap(), 0, p);
}

void* MakeValue(int sigil, const void* source, const void* header)
{
    switch (sigil) {
    case SIGIL_INT:
    case SIGIL_FLOAT: {
        void* cell = AllocZero(4);
        if (cell && source)
            std::memcpy(cell, source, 4);
        return cell;
    }
    case SIGIL_STRING: {
        const char* text = source ? static_cast<const char*>(source) : "";
        size_t len = std::strlen(text);
        // Only the characters are copied; the zeroed block supplies the end. "AB" takes 5 bytes,
        // three of them zero.
        void* copy = AllocZero(len + 3);
        if (copy)
            std::memcpy(copy, text, len);
        return copy;
    }
    case SIGIL_BACKLOG: {
        const char* text = source ? static_cast<const char*>(source) : "";
        size_t len = std::strlen(text);
        // The text starts at byte 52 whether or not a header was given, so "AB" takes 57 bytes.
        // Without a header those 52 bytes stay zero.
        char* block = static_cast<char*>(AllocZero(len + kBacklogHeaderSize + 3));
        if (block) {
            if (header)
                std::memcpy(block, header, kBacklogHeaderSize);
            std::memcpy(block + kBacklogHeaderSize, text, len);
        }
        return block;
    }
    default:
        return nullptr;
    }
}

bool HasValue(int sigil)
{
    return sigil == SIGIL_INT || sigil == SIGIL_FLOAT || sigil == SIGIL_STRING ||
           sigil == SIGIL_BACKLOG;
}

// Frees a sub-list through NodeFreeList, which calls back here, so stack depth grows with nesting.
// Any other value must be null or a block from the process heap.
void FreeNode(ScriptNode* node)
{
    if (node->sigil == SIGIL_LIST) {
        ScriptNode* sub = static_cast<ScriptNode*>(node->value);
        NodeFreeList(&sub);
    } else {
        FreeBlock(node->value);
    }
    FreeBlock(node);
}
}

namespace {
ScriptNode* MakeNode(const char* name, int sigil, const void* source, const void* header)
{
    ScriptNode* node = static_cast<ScriptNode*>(AllocZero(sizeof(ScriptNode)));
    if (!node)
        return nullptr;
    SjisCopy(node->name, sizeof(node->name), name ? name : "");
    node->sigil = static_cast<unsigned char>(sigil);
    // A list node, or one with an unknown sigil, starts with a null value; that is no failure.
    if (HasValue(sigil)) {
        node->value = MakeValue(sigil, source, header);
        if (!node->value) {
            FreeBlock(node);
            return nullptr;
        }
    }
    return node;
}

// last is the list's last node, null when the list is empty.
void LinkBehind(ScriptNode** head, ScriptNode* last, ScriptNode* node)
{
    if (last) {
        last->next = node;
        node->prev = last;
    } else {
        *head = node;
    }
}
} // namespace

ScriptNode* NodeAppend(ScriptNode** head, const char* name, int sigil, const void* source,
                       const void* header)
{
    if (!head)
        return nullptr;
    ScriptNode* node = MakeNode(name, sigil, source, header);
    if (node)
        LinkBehind(head, NodeLast(*head), node);
    return node;
}

ScriptNode* CNodeAppender::Append(const char* name, int sigil, const void* source,
                                  const void* header)
{
    if (!m_ppHead)
        return nullptr;
    ScriptNode* node = MakeNode(name, sigil, source, header);
    if (!node)
        return nullptr;
    // The first append walks from the head. Later ones start at the kept node and move on only
    // past nodes linked in meanwhile.
    if (!m_pLast)
        m_pLast = NodeLast(*m_ppHead);
    else
        while (m_pLast->next)
            m_pLast = m_pLast->next;
    LinkBehind(m_ppHead, m_pLast, node);
    m_pLast = node;
    return node;
}

ScriptNode* NodeLast(ScriptNode* head)
{
    if (!head)
        return nullptr;
    while (head->next)
        head = head->next;
    return head;
}

// With duplicate names this finds the one nearest the head, while NodePopTo stops at the one
// nearest the end.
ScriptNode* NodeFind(const char* name, ScriptNode* head)
{
    if (!name)
        return nullptr;
    for (ScriptNode* node = head; node; node = node->next)
        if (std::strcmp(node->name, name) == 0)
            return node;
    return nullptr;
}

void NodeFreeList(ScriptNode** head)
{
    if (!head)
        return;
    ScriptNode* node = *head;
    *head = nullptr;
    while (node) {
        // The link must be read before its node is freed.
        ScriptNode* next = node->next;
        FreeNode(node);
        node = next;
    }
}

// *holder is written only if the node is first or holder is the predecessor's own next field. Any
// other variable still points at the freed node afterwards.
void NodeUnlink(ScriptNode** holder)
{
    if (!holder || !*holder)
        return;
    ScriptNode* node = *holder;
    ScriptNode* prev = node->prev;
    ScriptNode* next = node->next;
    if (next)
        next->prev = prev;
    if (prev)
        prev->next = next;
    else
        *holder = next;
    FreeNode(node);
}

// Works from the end backwards: in A, B, C with name A, C and B are freed and A becomes the last
// node. A null name matches nothing and empties the list.
ScriptNode* NodePopTo(ScriptNode** head, const char* name)
{
    if (!head || !*head)
        return nullptr;
    ScriptNode* node = NodeLast(*head);
    while (node) {
        if (name && std::strcmp(node->name, name) == 0)
            return node;
        ScriptNode* prev = node->prev;
        FreeNode(node);
        // Cuts the list at each step, so it never ends in a freed node.
        if (prev)
            prev->next = nullptr;
        else
            *head = nullptr;
        node = prev;
    }
    return nullptr;
}
