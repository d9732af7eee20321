#pragma once
#include <cstddef>

#include "game/core/NodeList.h"

// What the command handlers share: values into the result variable `reg`, values out of the
// argument slots, and the read position of the raw-text commands.

// Gives node the type sigil (`%`, `!` or `$`) and the value at source (4 bytes, or a text):
// the old value block (or sub-list) is freed and a new one made. False, with the node left as it
// was, for another sigil or when memory runs out.
bool SetNodeValue(ScriptNode* node, int sigil, const void* source);

// `reg`, retyped as needed; made at the end of g_scriptVars when it is missing.
bool SetRegValue(int sigil, const void* source);
bool SetRegInt(int value);
bool SetRegFloat(float value);
bool SetRegText(const char* text);

// Slot i as an integer: an integer as it is, a float truncated, a text or an empty slot 0.
int ArgInt(int i);
// Slot i as a text; "" for a slot that holds no text.
const char* ArgText(int i);
bool ArgIsText(int i);
bool ArgIsInt(int i);

// The read position of a raw-text command in the message buffer (null without one).
char*& RawTextCursor();
// Moves the read position to the end of the line.
void EndRawText();

// "<command>コマンドの引数が不正です。" under "デバッグ".
void ShowBadArgument(const char* command);
