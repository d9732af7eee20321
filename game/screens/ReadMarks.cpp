#include "game/screens/ReadMarks.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "framework/MessageBox.h"
#include "game/screens/GameGlobals.h"
#include "game/shell/GameApp.h"

ScriptNode* g_readMarks = nullptr;

namespace {

const char kLoadFailed[] = "既読情報のロードに失敗しました。";
const char kSaveFailed[] = "既読情報のセーブに失敗しました。";
const DWORD kMaxFileSize = 256u << 20;

// Set while readal.dat exists but could not be read; see SaveReadMarks.
bool s_bFileUnread = false;
bool s_bRefusalShown = false;

void ShowFileMessage(const char* text, const char* caption)
{
    ShowSystemMessageBox(GetMainHwnd(), text, caption, MB_OK | MB_ICONEXCLAMATION);
}

int NodeInt(const ScriptNode* node)
{
    int v = 0;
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
    std::snprintf(key, sizeof(key), "%.*s,%.*s,%.*s", static_cast<int>(strnlen(file, 16)), file,
                  static_cast<int>(strnlen(section, 32)), section,
                  static_cast<int>(strnlen(label, 32)), label);

    ScriptNode* node = *cache;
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

void MarkCurrentLineRead()
{
    MarkLineRead(g_rootContext.file, g_curSection, g_curLabel, g_rootContext.line,
                 &g_rootContext.readMarkCache);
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
    out->PutUInt(0);
}

void DecodeReadMarks(const unsigned char* data, size_t size, ScriptNode** head)
{
    CRecordReader in(data, size);
    char key[kNodeNameSize];
    unsigned word = 0;
    while (in.PeekUInt(&word) && word != 0) {
        CRecordReader record = in;
        unsigned type = 0;
        int line = 0;
        if (!record.GetPaddedString(key, sizeof(key)) || !record.GetUInt(&type) ||
            !record.GetInt(&line))
            break;
        if (!NodeAppend(head, key, SIGIL_INT, &line))
            break;
        in = record;
    }
}

void SaveReadMarks()
{
    MarkCurrentLineRead();
    if (s_bFileUnread) {
        // The marks of earlier runs are still in the file; writing this run's alone would lose
        // them.
        if (!s_bRefusalShown)
            ShowFileMessage(kSaveFailed, "確認");
        s_bRefusalShown = true;
        return;
    }
    CRecordWriter out;
    EncodeReadMarks(g_readMarks, &out);
    std::string path = SaveFolderPath("readal.dat");
    if (!WriteSaveFile(path.c_str(), out.Bytes().data(), out.Size()))
        ShowFileMessage(kSaveFailed, "確認");
}

void LoadReadMarks()
{
    std::string path = SaveFolderPath("readal.dat");
    std::vector<unsigned char> data;
    SaveReadResult result = ReadSaveFile(path.c_str(), &data, kMaxFileSize);
    if (result == SAVEREAD_MISSING) {
        s_bFileUnread = false;
        CreateSaveFile(path.c_str(), "", 0);
        return;
    }
    if (result != SAVEREAD_OK || data.size() >= kMaxFileSize) {
        s_bFileUnread = true;
        s_bRefusalShown = false;
        ShowFileMessage(kLoadFailed, "エラー");
        return;
    }
    s_bFileUnread = false;
    // The cached node is about to be freed with the list.
    g_rootContext.readMarkCache = nullptr;
    NodeFreeList(&g_readMarks);
    DecodeReadMarks(data.data(), data.size(), &g_readMarks);
}
