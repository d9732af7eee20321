#include "game/engine/ScriptStorage.h"

unsigned char* g_pFileBuffer = nullptr;
char* g_scriptText = nullptr;
char* g_msgBuffer = nullptr;
char* g_pageText = nullptr;
char* g_argValues[ARG_VALUE_COUNT] = {};

ScriptNode* g_scriptVars = nullptr;
ScriptNode* g_namedConsts = nullptr;
ScriptNode* g_callStack = nullptr;
ScriptNode* g_macros = nullptr;
ScriptNode* g_sectionLabels = nullptr;
ScriptNode* g_localLabels = nullptr;
ScriptNode* g_scriptLines = nullptr;

VpkHandle* g_pGrpArchive = nullptr;
VpkHandle* g_pScrArchive = nullptr;

int g_textMode = 0;
int g_quoteDepth = 0;
int g_backlogCount = 0;
