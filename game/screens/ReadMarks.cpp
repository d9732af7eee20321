/*
 * Remembers, for each file, section and label, the highest line number that was marked as read,
 * and stores these numbers in a record file. The marks form a linked list keyed by the three
 * joined names; callers keep a pointer to the last node to spare the search. Loading replaces the
 * whole list, so a cache registered with SetReadMarkCache is cleared first.
 */
#include "game/screens/ReadMarks.h"

#include <cstdio>
#include <cstring>
#include <vector>

ScriptNode* g_readMarks = nullptr;

namespace {

ScriptNode** s_ppCache = nullptr;

CRecordFile s_file("readal.dat", "既読情報のロードに失敗しました。",
                   "既読情報のセーブに失敗しました。");

int NodeInt(const ScriptNode* node)
{
    int v = 0;
    // A node without a value reads as 0.
    if (node->value)
        std::memcpy(&v, node->value, 4);
    return v;
}

} // namespace

void MarkLineRead(const char* file, const char* section, const char* label, int line,
                  ScriptNode** cache)
{
    // The parts are fixed slots of 16 and 32 bytes; none is read past its slot.
    char key[kNodeNameSize];
    // The precision stops at 16 or 32 bytes even if a slot has no terminating zero. The parts
    // "ep01", "main" and "start" give the key "ep01,main,start"; LineReadMark must build it the
    // same way.
    std::snprintf(key, sizeof(key), "%.*s,%.*s,%.*s", static_cast<int>(strnlen(file, 16)), file,
                  static_cast<int>(strnlen(section, 32)), section,
                  static_cast<int>(strnlen(label, 32)), label);

    ScriptNode* node = *cache;
    // The cached node is used only if its name matches, so a change of label falls back to the
    // search.
    if (!node || std::strcmp(node->name, key) != 0) {
        node = NodeFind(key, g_readMarks);
        *cache = node;
    }
    if (!node) {
        *cache = NodeAppend(&g_readMarks, key, SIGIL_INT, &line);
        return;
    }
    if (node->sigil != SIGIL_INT || !node->value)
        return;
    if (line > NodeInt(node))
        std::memcpy(node->value, &line, 4);
}

void SetReadMarkCache(ScriptNode** cache)
{
    s_ppCache = cache;
}

int LineReadMark(const char* file, const char* section, const char* label, ScriptNode* cache)
{
    char key[kNodeNameSize];
    std::snprintf(key, sizeof(key), "%.*s,%.*s,%.*s", static_cast<int>(strnlen(file, 16)), file,
                  static_cast<int>(strnlen(section, 32)), section,
                  static_cast<int>(strnlen(label, 32)), label);
    // The cache comes by value here, so a search leaves the caller's pointer as it was.
    ScriptNode* node = cache;
    if (!node || std::strcmp(node->name, key) != 0)
        node = NodeFind(key, g_readMarks);
    if (!node || node->sigil != SIGIL_INT || !node->value)
        return 0;
    return NodeInt(node);
}

void EncodeReadMarks(const ScriptNode* head, CRecordWriter* out)
{
    for (const ScriptNode* node = head; node; node = node->next) {
        // An empty key would read as the end of the file.
        if (node->name[0] == '\0')
            continue;
        out->PutPaddedString(node->name);
        out->PutUInt(SIGIL_INT);
        out->PutInt(NodeInt(node));
    }
    // This zero word is the end mark that DecodeReadMarks stops at.
    out->PutUInt(0);
}

void DecodeReadMarks(const unsigned char* data, size_t size, ScriptNode** head)
{
    CRecordReader in(data, size);
    CNodeAppender list(head);
    char key[kNodeNameSize];
    unsigned word = 0;
    while (in.PeekUInt(&word) && word != 0) {
        // The record is read through a copy, and the main reader moves on only once the entry is
        // complete and appended. A file cut off inside a record keeps the entries before it.
        CRecordReader record = in;
        unsigned type = 0;
        int line = 0;
        if (!record.GetPaddedString(key, sizeof(key)) || !record.GetUInt(&type) ||
            !record.GetInt(&line))
            break;
        if (!list.Append(key, SIGIL_INT, &line))
            break;
        in = record;
    }
}

bool WriteReadMarks()
{
    CRecordWriter out;
    EncodeReadMarks(g_readMarks, &out);
    return s_file.Save(out);
}

void LoadReadMarks()
{
    std::vector<unsigned char> data;
    // A failed load leaves the present list and the cache untouched.
    if (!s_file.Load(&data, "", 0, false))
        return;
    // The cached node is about to be freed with the list.
    if (s_ppCache)
        *s_ppCache = nullptr;
    NodeFreeList(&g_readMarks);
    DecodeReadMarks(data.data(), data.size(), &g_readMarks);
}
