#pragma once
#include <cstddef>

struct ScriptNode;

// One named constant of the scripts: an integer under a name matched exactly, case-sensitive.
struct ScriptConstant {
    const char* name;
    int value;
};

// The constants in the order in which saved games store them.
const size_t SCRIPT_CONSTANT_COUNT = 48;
extern const ScriptConstant g_scriptConstants[SCRIPT_CONSTANT_COUNT];

// Appends every constant as an integer node to *head, in order. False when memory ran out; the
// nodes appended so far stay in the list for its owner to free.
bool AppendScriptConstants(ScriptNode** head);
