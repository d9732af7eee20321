#pragma once
#include <cstddef>

struct ScriptNode;
struct VpkHandle;

// The script engine's shared buffers and list heads. The game-system start-up makes them and its
// shut-down frees them; the loader, interpreter, printer and command handlers work in them.

const size_t FILE_BUFFER_SIZE = 30722048;   // whole files: pictures, packed scripts
const size_t SCRIPT_TEXT_SIZE = 30722048;   // decoded script text
const size_t MESSAGE_BUFFER_SIZE = 65536;
const size_t PAGE_TEXT_SIZE = 65536;
const size_t ARG_VALUE_COUNT = 10;
const size_t ARG_VALUE_SIZE = 256;

extern unsigned char* g_pFileBuffer;
extern char* g_scriptText;
extern char* g_msgBuffer;
extern char* g_pageText;
extern char* g_argValues[ARG_VALUE_COUNT];

extern ScriptNode* g_scriptVars;    // first node `reg`
extern ScriptNode* g_namedConsts;
extern ScriptNode* g_callStack;     // bottom node `top`
extern ScriptNode* g_macros;
extern ScriptNode* g_sectionLabels;
extern ScriptNode* g_localLabels;
extern ScriptNode* g_scriptLines;

// The picture and script archives, null when missing.
extern VpkHandle* g_pGrpArchive;
extern VpkHandle* g_pScrArchive;

extern int g_textMode;      // 0 normal, 2 page mode
extern int g_quoteDepth;    // open Japanese brackets typed so far
extern int g_backlogCount;
