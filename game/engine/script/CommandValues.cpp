/*
 * Moves values between script nodes and command handlers: results go into reg through the SetReg
 * functions, and arguments come out of the slots that ParseArgumentList filled. SetNodeValue does
 * the replacing of a node's heap block, and RawTextCursor gives the raw-text handlers the one read
 * position they all advance.
 */
#include "game/engine/script/CommandValues.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

#include "game/engine/script/CommandTable.h"
#include "game/engine/script/Evaluator.h"
#include "game/engine/script/Lexer.h"
#include "game/engine/script/ScriptContext.h"

namespace {
void FreeValue(ScriptNode* node)
{
    // A list's value points at its first node, so its elements are freed as nodes; another value
    // is a single block from the process heap.
    if (node->sigil == SIGIL_LIST) {
        ScriptNode* items = static_cast<ScriptNode*>(node->value);
        NodeFreeList(&items);
    } else if (node->value) {
        HeapFree(GetProcessHeap(), 0, node->value);
    }
    node->value = nullptr;
}
}

bool SetNodeValue(ScriptNode* node, int sigil, const void* source)
{
    if (!node)
        return false;
    void* block = nullptr;
    if (sigil == SIGIL_INT || sigil == SIGIL_FLOAT) {
        block = HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, 4);
        if (block && source)
            std::memcpy(block, source, 4);
    } else if (sigil == SIGIL_STRING) {
        const char* text = source ? static_cast<const char*>(source) : "";
        size_t len = std::strlen(text);
        // The shape of the lists' own text cells: the text and 3 zero bytes.
        block = HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, len + 3);
        if (block)
            std::memcpy(block, text, len);
    } else {
        return false;
    }
    if (!block)
        return false;
    // The old value goes only after the new block is filled, so source may point into this node's
    // own old value.
    FreeValue(node);
    node->value = block;
    node->sigil = static_cast<unsigned char>(sigil);
    return true;
}

bool SetRegValue(int sigil, const void* source)
{
    // Found by name: a list that lost its first node must not have another variable overwritten.
    ScriptNode* reg = NodeFind("reg", g_scriptVars);
    if (!reg)
        return NodeAppend(&g_scriptVars, "reg", sigil, source) != nullptr;
    return SetNodeValue(reg, sigil, source);
}

bool SetRegInt(int value)
{
    return SetRegValue(SIGIL_INT, &value);
}

bool SetRegFloat(float value)
{
    return SetRegValue(SIGIL_FLOAT, &value);
}

bool SetRegText(const char* text)
{
    return SetRegValue(SIGIL_STRING, text ? text : "");
}

int ArgInt(int i)
{
    if (i < 0 || i >= kArgumentSlots || !g_argValues[i])
        return 0;
    if (g_argTypes[i] == ARG_INT) {
        int value;
        std::memcpy(&value, g_argValues[i], 4);
        return value;
    }
    // The type decides how the 4 bytes are read: a float 2.7 gives 2, while its raw bits taken as
    // an int would give an unrelated large number.
    if (g_argTypes[i] == ARG_FLOAT) {
        float value;
        std::memcpy(&value, g_argValues[i], 4);
        return FloatToInt(value);
    }
    return 0;
}

const char* ArgText(int i)
{
    if (!ArgIsText(i))
        return "";
    // The parser always ends a slot with a NUL; a slot written elsewhere is held to it too.
    g_argValues[i][kArgumentSize - 1] = '\0';
    return g_argValues[i];
}

bool ArgIsText(int i)
{
    return i >= 0 && i < kArgumentSlots && g_argValues[i] && g_argTypes[i] == ARG_STRING;
}

bool ArgIsInt(int i)
{
    return i >= 0 && i < kArgumentSlots && g_argValues[i] && g_argTypes[i] == ARG_INT;
}

char*& RawTextCursor()
{
    // Returned by reference, so a handler that advances it moves the root context's own position.
    return g_rootContext.msgPos;
}

void EndRawText()
{
    char*& cursor = RawTextCursor();
    if (cursor)
        SkipToLineEnd(cursor);
}

void ShowBadArgument(const char* command)
{
    char text[128];
    std::snprintf(text, sizeof(text), "%sコマンドの引数が不正です。", command);
    ShowScriptMessage(text, "デバッグ");
}
