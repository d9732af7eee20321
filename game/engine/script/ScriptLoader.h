#pragma once
#include <cstddef>
#include <string>

#include "game/core/NodeList.h"

// Loading of script files: the sources in their order (loose "txt\NAME.TXT", loose packed
// "SCR\NAME.scr", the entry "NAME.SCR" of the script archive), the normalising of physical lines
// into statement, choice, text and empty lines, their numbering, the section and local labels and
// the macros. A line ends at CR LF, a lone LF or a lone CR; a script saved as UTF-8 is named once.

const size_t kScriptLineSize = 65536;    // a normalised line: at most 65,535 bytes and the NUL
const size_t kLooseScriptLimit = 262144; // bytes read of a loose script file

extern ScriptNode* g_scriptLines;    // "$" nodes named by the decimal line number
extern ScriptNode* g_sectionLabels;  // "%" nodes: section name, line number
extern ScriptNode* g_localLabels;    // "%" nodes of the entered section: label name, line number
extern ScriptNode* g_macros;         // one "*" node per macro, its lines named 1, 2, ...
// The text mode the loaded script's lines were read in (-1 before the first load): text lines
// join in every mode but page mode, so a mode command after the load leaves the numbering apart
// from the running mode.
extern int g_scriptTextMode;

// Loads the script NAME and enters the section label ("START" when none). Returns the line number
// of the section label (the interpreter runs the line after it next), or 0 when the script has no
// such section.
int LoadScript(const char* name, const char* label);
// LoadScript with the lines read in textMode; the running text mode stays as it was.
int LoadScriptInTextMode(const char* name, const char* label, int textMode);

// Makes g_localLabels the ":" labels of the lines from first (numbered sectionLine + 1 on) up to
// the next section label.
void GatherLocalLabels(int sectionLine, ScriptNode* first);

// Reads the next physical line (or several, for joined text and choice lines) at the cursor into
// line (kScriptLineSize bytes), normalised; the cursor ends at the start of the next physical line.
// end is the end of the text; nothing at or behind it is read.
char* ReadScriptLine(char* line, const char*& cursor, const char* end);

// Registers one macro; the cursor stands on the line after the definition line and is left after
// the "^endm" line (or at end). A refused name leaves the cursor where it was.
void DefineMacro(const char* name, const char*& cursor, const char* end);

// Whether script name can be found, holds the section label (START for none) and has a line of
// that number (0 stands before the first), counted as LoadScript numbers them in that text mode
// (text lines join in every mode but page mode). Reads the source into g_scriptText, whose loaded
// lines are kept apart.
bool ScriptHasLine(const char* name, const char* section, int line, int textMode);

// Whether script text is UTF-8 rather than Shift-JIS: it begins with the UTF-8 byte-order mark,
// or it is well-formed UTF-8 holding characters of several bytes that is no valid Shift-JIS or,
// read as Shift-JIS, gives less Japanese (kana, common kanji, punctuation) than read as UTF-8.
bool IsUtf8ScriptText(const char* text, size_t length);

// Where a line was written, for messages: the script's name and the physical line (1 = first)
// of the line's first byte, counted over every line end (CR LF, LF or CR).
struct ScriptPlace {
    std::string file;
    int line;
};
// The physical line of line number line of the loaded script; 0 when there is no such line.
int ScriptSourceLine(int line);
// Where a line of a macro's body was written; false for a node that is none.
bool MacroLinePlace(const ScriptNode* line, ScriptPlace* place);

// A script name that names a drive, a root or a parent folder is refused.
bool IsSafeScriptName(const char* name);
