#pragma once

struct ScriptNode;

// The folder of the running program, without a trailing backslash; every data path is built
// from it. Set by the start-up checks.
extern char g_programFolder[1024];
// The current script section and local label; with the root script's file name they key the
// already-read marks. Written by the interpreter.
extern char g_curSection[32];
extern char g_curLabel[32];

// One running script, or the script of a running macro.
struct ScriptContext {
    ScriptNode* callStack;
    ScriptNode* vars;
    char file[16];               // script file name, without folder or extension
    int line;                    // number of the current line
    char* msgStart;
    char* msgPos;
    ScriptNode* current;         // node of the line run last
    ScriptNode* readMarkCache;   // read-mark node of the current key
    ScriptContext* child;        // context of a running macro, or null
};

// The context of the loaded script.
extern ScriptContext g_rootContext;
