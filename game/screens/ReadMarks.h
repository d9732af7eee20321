#pragma once
#include <cstddef>

#include "game/engine/script/NodeList.h"
#include "game/screens/SaveFile.h"

// How far the player has read: one `%` node per "file,section,label" key holding the highest
// line number marked under it. Kept in readal.dat.
extern ScriptNode* g_readMarks;

// Records the root script's current line under the current key.
void MarkCurrentLineRead();
// The same for a given position; *cache is the node of the key marked last (kept or replaced).
void MarkLineRead(const char* file, const char* section, const char* label, int line,
                  ScriptNode** cache);
// The highest line marked under the root script's current key; 0 when none is.
int CurrentLineReadMark();
// Marks the current line, then writes readal.dat.
// false when readal.dat was not written.
bool SaveReadMarks();
void LoadReadMarks();

// Per node the key, the type word and the line, then one zero word.
void EncodeReadMarks(const ScriptNode* head, CRecordWriter* out);
// Appends one node per record until a zero word or the end of the data.
void DecodeReadMarks(const unsigned char* data, size_t size, ScriptNode** head);
