/*
 * Holds the state shared by the running script and its macros, and gives access to variables, node
 * text and messages. Contexts form a chain from the root through child, and the innermost one runs
 * next. Node text lives on the process heap and belongs to its node.
 */
#include "game/engine/script/ScriptContext.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

#include "framework/MessageBox.h"
#include "framework/Sjis.h"
#include "framework/Window.h"

ScriptContext g_rootContext;
ScriptNode*& g_callStack = g_rootContext.callStack;
char g_curSection[kLabelSize];
char g_curLabel[kLabelSize];
ScriptNode* g_namedConsts = nullptr;
char* g_msgBuffer = nullptr;
char* g_pageText = nullptr;
ScriptContext* g_pRunningContext = nullptr;

ScriptNode* LookupScriptVar(const char* name)
{
    // A macro's own variable hides a script variable of the same name.
    if (g_pRunningContext && g_pRunningContext != &g_rootContext) {
        if (ScriptNode* node = NodeFind(name, g_pRunningContext->vars))
            return node;
    }
    return NodeFind(name, g_scriptVars);
}

ScriptContext* InnermostContext()
{
    ScriptContext* ctx = &g_rootContext;
    while (ctx->child)
        ctx = ctx->child;
    return ctx;
}

void PositionRootContext(int line, ScriptNode* node)
{
    g_rootContext.line = line;
    g_rootContext.current = node;
}

const char* NodeText(const ScriptNode* node)
{
    if (!node || node->sigil != SIGIL_STRING || !node->value)
        return "";
    return static_cast<const char*>(node->value);
}

bool SetNodeText(ScriptNode* node, const char* text, size_t len)
{
    if (!node || node->sigil == SIGIL_LIST)
        return false;
    // Same shape as the list's own text cells: length plus 3 zero bytes.
    char* copy = static_cast<char*>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, len + 3));
    if (!copy)
        return false;
    std::memcpy(copy, text, len);
    // The old text is freed only after the copy, so text may point into it, and a failed
    // allocation leaves the node unchanged.
    if (node->value)
        HeapFree(GetProcessHeap(), 0, node->value);
    node->value = copy;
    node->sigil = SIGIL_STRING;
    return true;
}

void ShowScriptMessage(const char* text, const char* caption)
{
    ShowSystemMessageBox(g_hMainWnd, text, caption, MB_OK);
}

void ShowScriptNameMessage(const char* format, int sigil, const char* name, const char* caption)
{
    char shown[256];
    SjisCopy(shown, sizeof(shown), name ? name : "");
    char text[512];
    // With a sigil, format must take an int and then a string; without one, just the string.
    if (sigil)
        std::snprintf(text, sizeof(text), format, sigil, shown);
    else
        std::snprintf(text, sizeof(text), format, shown);
    ShowScriptMessage(text, caption);
}
