#pragma once
#include <string>

#include "game/core/NodeList.h"
#include "game/core/SaveFile.h"

// One variable as global.dat and the saved games store it: the name as a padded string, a word
// holding the sigil byte sign-extended, then the value by the sigil (an i32 for `%`, a float
// for `!`, a padded string for `$`, the element records for `*`, nothing for another type).
struct SavedVariable {
    char name[kNodeNameSize]; // cut at a whole character when the stored name is longer
    unsigned type;
    int intValue;
    float floatValue;
    std::string text;
};

void PutSavedVariable(CRecordWriter* out, const ScriptNode* node);
// One record without container elements (a `*` record's elements follow it as records of
// their own); false when the data ends inside the record, and nothing is consumed then.
bool GetSavedVariable(CRecordReader* in, SavedVariable* var);
// Appends a node holding the record's name, type and value; null when memory runs out.
ScriptNode* AppendSavedVariable(CNodeAppender* list, const SavedVariable& var);
