#include "game/screens/GlobalVars.h"

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/MessageBox.h"
#include "game/screens/SavedVariable.h"
#include "game/shell/GameApp.h"

ScriptNode* g_globalVars = nullptr;

namespace {

const char kLoadFailed[] = "グローバル変数のロードに失敗しました。";
const char kSaveFailed[] = "グローバル変数のセーブに失敗しました。";
// Larger files are no store of ours; they are kept but not read.
const DWORD kMaxFileSize = 256u << 20;

// Set while global.dat exists but could not be read: writing the list over it would replace
// every stored variable with what this run adds, so the file is kept and the refusal reported
// once.
bool s_bFileUnread = false;
bool s_bRefusalShown = false;

void ShowFileMessage(const char* text, const char* caption)
{
    ShowSystemMessageBox(GetMainHwnd(), text, caption, MB_OK | MB_ICONEXCLAMATION);
}

void MarkUnread()
{
    s_bFileUnread = true;
    s_bRefusalShown = false;
}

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
    SavedVariable var;
    unsigned word = 0;
    while (in.PeekUInt(&word) && word != GLOBALS_END_MARK) {
        if (!GetSavedVariable(&in, &var))
            break;
        if (!AppendSavedVariable(head, var))
            break;
    }
}

void SaveGlobalVariables()
{
    if (s_bFileUnread) {
        if (!s_bRefusalShown)
            ShowFileMessage(kSaveFailed, "確認");
        s_bRefusalShown = true;
        return;
    }
    CRecordWriter out;
    EncodeGlobalVariables(g_globalVars, &out);
    std::string path = SaveFolderPath("global.dat");
    if (!WriteSaveFile(path.c_str(), out.Bytes().data(), out.Size()))
        ShowFileMessage(kSaveFailed, "確認");
}

void LoadGlobalVariables()
{
    std::string path = SaveFolderPath("global.dat");
    std::vector<unsigned char> data;
    SaveReadResult result = ReadSaveFile(path.c_str(), &data, kMaxFileSize);
    if (result == SAVEREAD_MISSING) {
        unsigned char mark[4];
        PutLE32(mark, GLOBALS_END_MARK);
        s_bFileUnread = false;
        if (!CreateSaveFile(path.c_str(), mark, sizeof(mark)))
            ShowFileMessage(kLoadFailed, "エラー");
        return;
    }
    if (result != SAVEREAD_OK || data.size() >= kMaxFileSize) {
        MarkUnread();
        ShowFileMessage(kLoadFailed, "エラー");
        return;
    }
    s_bFileUnread = false;
    NodeFreeList(&g_globalVars);
    DecodeGlobalVariables(data.data(), data.size(), &g_globalVars);
}
