#pragma once

#include "game/screens/ReadMarks.h" // MarkCurrentLineRead

struct ScriptContext;

// Calls from the interpreter into features that are built on their own. Each does nothing yet;
// the feature named at each one fills it in.


// Text lines, empty lines, choice lines and window selection, by the first byte of the line.
void StepTextLine(ScriptContext* ctx, const char* text);
void StepEmptyLine(ScriptContext* ctx);
void StepChoiceLine(ScriptContext* ctx, const char* text);
void StepWindowSelection(ScriptContext* ctx, const char* text);
