#pragma once
#include <cstddef>

#include "game/core/NodeList.h"

const size_t kScriptFileSize = 16; // script name without folder or extension, and the NUL
const size_t kLabelSize = 32;      // g_curSection and g_curLabel
const size_t kMsgBufferSize = 65536;

// One running script, or the context of a running macro (then a heap block of its own).
struct ScriptContext {
    ScriptNode* callStack;      // the root's is the call stack; a macro's holds its own loops
    ScriptNode* vars;           // a macro's own variables (the root's variables are g_scriptVars)
    char file[kScriptFileSize]; // the script's name
    int line;                   // number of the current line
    char* msgStart;             // message start of the text printer
    char* msgPos;               // message read and write position in g_msgBuffer
    ScriptNode* current;        // the line run last; the next step runs its successor
    ScriptNode* readMarkCache;  // read-mark node of the current key
    ScriptContext* child;       // the context of a running macro, or null
};

static_assert(sizeof(ScriptContext) == 48 || sizeof(void*) != 4, "a context is 48 bytes");

extern ScriptContext g_rootContext;
extern ScriptNode*& g_callStack; // the root context's call stack
extern char g_curSection[kLabelSize];
extern char g_curLabel[kLabelSize];
extern ScriptNode* g_scriptVars;   // the root context's variables
extern ScriptNode* g_namedConsts;  // the named constants
extern char* g_msgBuffer;          // kMsgBufferSize bytes, made at game-system start-up
extern char* g_pageText;           // text of the current page, kMsgBufferSize bytes
// The context whose line is being run (null outside a step); its own variables are found first.
extern ScriptContext* g_pRunningContext;

// A variable of the running context, else of g_scriptVars; null when there is none.
ScriptNode* LookupScriptVar(const char* name);
// The context the next step runs: the root, or its innermost running macro.
ScriptContext* InnermostContext();
// Places the root context on a line of the loaded script (a null node: before its first line).
void PositionRootContext(int line, ScriptNode* node);

// The text of a `$` node ("" for any other node or none).
const char* NodeText(const ScriptNode* node);
// Replaces the text of a `$` node with len bytes of text; false when memory runs out.
bool SetNodeText(ScriptNode* node, const char* text, size_t len);

// A modal message box owned by the main window with an OK button.
void ShowScriptMessage(const char* text, const char* caption);
// Formats one name (sigil 0 for none, the name cut to 255 bytes at a whole character) into the
// format and shows it.
void ShowScriptNameMessage(const char* format, int sigil, const char* name, const char* caption);
