#pragma once
#include <cstddef>

#include "game/core/NodeList.h"
#include "game/core/SaveFile.h"

// How far the player has read: one `%` node per "file,section,label" key holding the highest
// line number marked under it. Kept in readal.dat.
extern ScriptNode* g_readMarks;

// Records a line under the key of its position; *cache is the node of the key marked last (kept
// or replaced).
void MarkLineRead(const char* file, const char* section, const char* label, int line,
                  ScriptNode** cache);
// The highest line marked under the key of the position (cache: the node marked last, or null);
// 0 when none is.
int LineReadMark(const char* file, const char* section, const char* label, ScriptNode* cache);
// Writes readal.dat; false when it was not written.
bool WriteReadMarks();
// Reads readal.dat, emptying the cache the engine registered (its node goes with the old list).
void LoadReadMarks();
void SetReadMarkCache(ScriptNode** cache);

// Per node the key, the type word and the line, then one zero word.
void EncodeReadMarks(const ScriptNode* head, CRecordWriter* out);
// Appends one node per record until a zero word or the end of the data.
void DecodeReadMarks(const unsigned char* data, size_t size, ScriptNode** head);
