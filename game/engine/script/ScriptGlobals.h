#pragma once
#include <cstddef>

#include "framework/ProgramFolder.h"
#include "game/core/NodeList.h"

struct VpkHandle;

// Globals of the game-system start-up, the command table and the interpreter that the script
// loader reads.

const size_t kScriptBufferSize = 30722048; // g_scriptText and g_pFileBuffer
const int kCommandCount = 255;

extern VpkHandle* g_pScrArchive;                 // the script archive, null when missing
extern char* g_scriptText;                       // kScriptBufferSize bytes
extern unsigned char* g_pFileBuffer;             // kScriptBufferSize bytes
extern int g_textMode;                           // 0 normal, 2 page mode
extern ScriptNode* g_scriptVars;                 // the root context's variables
extern const char* const g_commandNames[kCommandCount + 1]; // ended by an empty string
