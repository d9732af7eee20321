#include "game/engine/script/ScriptHooks.h"

// Filled in by the text lines, choices and window selection of the interpreter.
void StepTextLine(ScriptContext*, const char*) {}
void StepEmptyLine(ScriptContext*) {}
void StepChoiceLine(ScriptContext*, const char*) {}
void StepWindowSelection(ScriptContext*, const char*) {}
