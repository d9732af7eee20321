#pragma once

#include "game/core/NodeList.h"
#include "game/engine/script/ScriptContext.h"

// Indices into g_controlKeywords (the words after '^').
enum ControlWord {
    CW_JP,
    CW_GO,
    CW_JSB,
    CW_GSB,
    CW_RET,
    CW_IF,
    CW_ELIF,
    CW_ELSE,
    CW_ENDI,
    CW_SW,
    CW_CASE,
    CW_DF,
    CW_ENDS,
    CW_WH,
    CW_CONT,
    CW_BRK,
    CW_ENDW,
    CW_FOR,
    CW_ENDF,
    CW_DO,
    CW_UNTL,
    CW_MACRO,
    CW_ENDM,
    CW_COUNT,
};

extern const char* const g_controlKeywords[CW_COUNT + 1]; // ended by an empty string

// Blocks and their opening and closing words.
enum BlockKind {
    BLOCK_IF,    // if ... endi
    BLOCK_SW,    // sw ... ends
    BLOCK_WH,    // wh ... endw
    BLOCK_FOR,   // for ... endf
    BLOCK_DO,    // do ... untl
    BLOCK_MACRO, // macro ... endm
};

const int kMaxMacroDepth = 64; // macros running inside one another

// Runs the next line of the context. A macro context without a next line ends and its parent
// goes on at its next step; the root context without one runs nothing more.
void ScriptStep(ScriptContext* ctx);

// From the line *holder, moves *holder to the line that closes the block of the kind, passing
// nested blocks of the same kind whole. With stopAtElse and BLOCK_IF, an else or elif at the
// block's own level stops it on the line before them. False, with *holder on the last line, when
// no line closes the block.
bool SkipBlock(ScriptNode** holder, BlockKind kind, int stopAtElse);

// Loads the script file and places the root context on the section's label line (the next step
// runs the line after it); the root's file name, g_curSection and g_curLabel are set. Ends running
// macros. Without such a section the script stops. 1 entered, 0 not.
int EnterScript(const char* file, const char* section, const char* label = "");
// Ends every running macro context.
void EndMacroContexts();
// Stops the script: the root context stands on its last line, so that no further line runs.
void HaltScript();
