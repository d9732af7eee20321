#pragma once
#include <cstddef>

// Value types of a node, as the sigil byte stores them.
enum NodeSigil : unsigned char {
    SIGIL_INT = '%',     // 4-byte cell holding an i32
    SIGIL_FLOAT = '!',   // 4-byte cell holding a 32-bit float
    SIGIL_STRING = '$',  // NUL-terminated heap text
    SIGIL_LIST = '*',    // head of a sub-list
    SIGIL_BACKLOG = '@', // backlog header followed by its text
};

const size_t kNodeNameSize = 243;      // name buffer: at most 242 bytes and the NUL
const size_t kBacklogHeaderSize = 52;  // bytes of the header in front of a backlog entry's text

// The one record of every list of the script engine, 256 bytes.
struct ScriptNode {
    char name[kNodeNameSize];
    unsigned char sigil;
    void* value;
    ScriptNode* prev;
    ScriptNode* next;
};

// Links a new node behind the last one of *head (or makes it the head). The name is cut to 242
// bytes at a whole character. `%`/`!` copy 4 bytes from source, `$` the text at source, `@` the
// header and then the text at source; a null source gives a zero value or an empty text.
// Null when memory runs out (the list is left as it was).
ScriptNode* NodeAppend(ScriptNode** head, const char* name, int sigil, const void* source,
                       const void* header = nullptr);
ScriptNode* NodeLast(ScriptNode* head);

// Appends a run of nodes to one list as NodeAppend does, each in one step: it keeps the list's
// last node instead of walking from the head every time. Nodes that others append meanwhile are
// stepped over; the list must not lose nodes while the appender is in use.
class CNodeAppender {
public:
    explicit CNodeAppender(ScriptNode** head) : m_ppHead(head), m_pLast(nullptr) {}
    ScriptNode* Append(const char* name, int sigil, const void* source,
                       const void* header = nullptr);

private:
    ScriptNode** m_ppHead;
    ScriptNode* m_pLast;
};
// First node from the head whose name equals name exactly, or null.
ScriptNode* NodeFind(const char* name, ScriptNode* head);
// Frees every node with its value (sub-lists included) and sets *head to null.
void NodeFreeList(ScriptNode** head);
// Removes *holder from its list and frees it. When it is the first node, *holder becomes its
// successor, so removing the first node through the head variable keeps the list's head right.
void NodeUnlink(ScriptNode** holder);
// Frees the nodes behind the last node named name and returns that node; with no such node the
// list ends up empty and the result is null.
ScriptNode* NodePopTo(ScriptNode** head, const char* name);
