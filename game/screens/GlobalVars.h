#pragma once
#include <cstddef>

#include "game/core/NodeList.h"
#include "game/core/SaveFile.h"

// The variables the script keeps across every saved game (CG seen, scenes, endings), kept in
// global.dat.
extern ScriptNode* g_globalVars;

// global.dat ends with this word: the name "RF" as a padded string.
const unsigned GLOBALS_END_MARK = 0x00004652;

// false when global.dat was not written.
bool SaveGlobalVariables();
void LoadGlobalVariables();

// The records of every node and the end mark. A variable named like the end mark cannot be
// read back, so it is left out rather than hide every variable behind it.
void EncodeGlobalVariables(const ScriptNode* head, CRecordWriter* out);
// Appends one node per record until the end mark or the end of the data.
void DecodeGlobalVariables(const unsigned char* data, size_t size, ScriptNode** head);
