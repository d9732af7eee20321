#pragma once
#include <cstddef>

// The script engine's shared buffers and list heads. The game-system start-up makes them and its
// shut-down frees them; the loader, interpreter, printer and command handlers work in them.
#include "game/engine/script/CommandTable.h"  // g_argValues
#include "game/engine/script/ScriptContext.h" // g_msgBuffer, g_pageText, g_callStack, g_namedConsts
#include "game/engine/script/ScriptGlobals.h" // g_pFileBuffer, g_scriptText, g_scriptVars, g_textMode
#include "game/engine/script/ScriptLoader.h"  // the line, label and macro lists
#include "game/graphics/SceneGlobals.h"       // g_pGrpArchive

const size_t FILE_BUFFER_SIZE = kScriptBufferSize; // whole files: pictures, packed scripts
const size_t SCRIPT_TEXT_SIZE = kScriptBufferSize; // decoded script text
const size_t MESSAGE_BUFFER_SIZE = kMsgBufferSize;
const size_t PAGE_TEXT_SIZE = kMsgBufferSize;
const size_t ARG_VALUE_COUNT = kArgumentSlots;
const size_t ARG_VALUE_SIZE = kArgumentSize;

extern int g_quoteDepth;    // open Japanese brackets typed so far
extern int g_backlogCount;
