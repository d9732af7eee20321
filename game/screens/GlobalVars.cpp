/*
 * Keeps the global variables in global.dat. Saving encodes the list as one record per node
 * followed by the end mark; loading reads the file, frees the old list and appends a node for each
 * record up to that mark.
 */
#include "game/screens/GlobalVars.h"

#include <cstring>
#include <vector>

#include "game/screens/SavedVariable.h"

ScriptNode* g_globalVars = nullptr;

namespace {
CRecordFile s_file("global.dat", "グローバル変数のロードに失敗しました。",
                   "グローバル変数のセーブに失敗しました。");
} // namespace

void EncodeGlobalVariables(const ScriptNode* head, CRecordWriter* out)
{
    for (const ScriptNode* node = head; node; node = node->next) {
        if (std::strcmp(node->name, "RF") == 0)
            continue;
        PutSavedVariable(out, node);
    }
    out->PutUInt(GLOBALS_END_MARK);
}

void DecodeGlobalVariables(const unsigned char* data, size_t size, ScriptNode** head)
{
    CRecordReader in(data, size);
    CNodeAppender list(head);
    SavedVariable var;
    unsigned word = 0;
    // The word is only peeked at, so when it is not the mark it is still there as the start of the
    // next record.
    while (in.PeekUInt(&word) && word != GLOBALS_END_MARK) {
        // A record that cannot be read ends the decoding; the nodes appended before it stay.
        if (!GetSavedVariable(&in, &var))
            break;
        if (!AppendSavedVariable(&list, var))
            break;
    }
}

bool SaveGlobalVariables()
{
    CRecordWriter out;
    EncodeGlobalVariables(g_globalVars, &out);
    return s_file.Save(out);
}

void LoadGlobalVariables()
{
    unsigned char mark[4];
    PutLE32(mark, GLOBALS_END_MARK);
    std::vector<unsigned char> data;
    if (!s_file.Load(&data, mark, sizeof(mark), true))
        return;
    // The old list is freed only after the file was loaded, so a failed load keeps the current
    // variables.
    NodeFreeList(&g_globalVars);
    DecodeGlobalVariables(data.data(), data.size(), &g_globalVars);
}
