/*
 * Turns the text of a script line into a command number and typed argument slots. LookupCommand
 * reads the word, finds its row in g_commands and applies the row's display flags, but it neither
 * runs the handler nor sets g_commandIndex. ParseArgumentList fills the caller's slots, such as
 * g_argValues and g_argTypes, with literals, variables and named constants. Those slots are shared
 * state: each new list clears them first, so a handler has to take what it needs before another
 * list is parsed.
 */
#include "game/engine/script/CommandTable.h"

#include <cstring>

#include "framework/Sjis.h"
#include "game/engine/script/Commands.h"
#include "game/engine/script/Lexer.h"
#include "game/engine/script/ScriptContext.h"
#include "game/engine/script/ScriptHost.h"

// Fills the handler column for words without work of their own, so each of the 255 rows has a
// function that can be called without a null test.
void CmdNone() {}

// The index is the command number, so a row moved or inserted renumbers the rows after it. Rows 0
// to 127 carry CMD_RAW_TEXT and rows from 128 on CMD_ARGUMENTS, in step with
// kFirstArgumentCommand; the dummy rows hold the numbers in between. The closing row lies outside
// kCommandTableSize and has a null handler. Two words may share a handler, as bgoff and cgoff do.
const CommandEntry g_commands[kCommandTableSize + 1] = {
    /*   0 */ {"nop", CmdNone, CMD_RAW_TEXT},
    /*   1 */ {"debug", CmdDebug, CMD_RAW_TEXT},
    /*   2 */ {"def", CmdDef, CMD_RAW_TEXT},
    /*   3 */ {"var", CmdVar, CMD_RAW_TEXT},
    /*   4 */ {"array", CmdArray, CMD_RAW_TEXT},
    /*   5 */ {"que", CmdQue, CMD_RAW_TEXT},
    /*   6 */ {"stack", CmdStack, CMD_RAW_TEXT},
    /*   7 */ {"pool", CmdPool, CMD_RAW_TEXT},
    /*   8 */ {"enque", CmdEnque, CMD_RAW_TEXT},
    /*   9 */ {"deque", CmdDeque, CMD_RAW_TEXT},
    /*  10 */ {"push", CmdPush, CMD_RAW_TEXT},
    /*  11 */ {"pop", CmdPop, CMD_RAW_TEXT},
    /*  12 */ {"pick", CmdNone, CMD_RAW_TEXT},
    /*  13 */ {"insp", CmdNone, CMD_RAW_TEXT},
    /*  14 */ {"delp", CmdNone, CMD_RAW_TEXT},
    /*  15 */ {"swap", CmdNone, CMD_RAW_TEXT},
    /*  16 */ {"global", CmdGlobal, CMD_RAW_TEXT},
    /*  17 */ {"dummy", CmdNone, CMD_RAW_TEXT},
    /*  18 */ {"dummy", CmdNone, CMD_RAW_TEXT},
    /*  19 */ {"dummy", CmdNone, CMD_RAW_TEXT},
    /*  20 */ {"dummy", CmdNone, CMD_RAW_TEXT},
    /*  21 */ {"dummy", CmdNone, CMD_RAW_TEXT},
    /*  22 */ {"dummy", CmdNone, CMD_RAW_TEXT},
    /*  23 */ {"dummy", CmdNone, CMD_RAW_TEXT},
    /*  24 */ {"dummy", CmdNone, CMD_RAW_TEXT},
    /*  25 */ {"dummy", CmdNone, CMD_RAW_TEXT},
    /*  26 */ {"dummy", CmdNone, CMD_RAW_TEXT},
    /*  27 */ {"dummy", CmdNone, CMD_RAW_TEXT},
    /*  28 */ {"dummy", CmdNone, CMD_RAW_TEXT},
    /*  29 */ {"dummy", CmdNone, CMD_RAW_TEXT},
    /*  30 */ {"dummy", CmdNone, CMD_RAW_TEXT},
    /*  31 */ {"dummy", CmdNone, CMD_RAW_TEXT},
    /*  32 */ {"dummy", CmdNone, CMD_RAW_TEXT},
    /*  33 */ {"dummy", CmdNone, CMD_RAW_TEXT},
    /*  34 */ {"dummy", CmdNone, CMD_RAW_TEXT},
    /*  35 */ {"dummy", CmdNone, CMD_RAW_TEXT},
    /*  36 */ {"dummy", CmdNone, CMD_RAW_TEXT},
    /*  37 */ {"dummy", CmdNone, CMD_RAW_TEXT},
    /*  38 */ {"dummy", CmdNone, CMD_RAW_TEXT},
    /*  39 */ {"dummy", CmdNone, CMD_RAW_TEXT},
    /*  40 */ {"dummy", CmdNone, CMD_RAW_TEXT},
    /*  41 */ {"dummy", CmdNone, CMD_RAW_TEXT},
    /*  42 */ {"dummy", CmdNone, CMD_RAW_TEXT},
    /*  43 */ {"dummy", CmdNone, CMD_RAW_TEXT},
    /*  44 */ {"dummy", CmdNone, CMD_RAW_TEXT},
    /*  45 */ {"dummy", CmdNone, CMD_RAW_TEXT},
    /*  46 */ {"dummy", CmdNone, CMD_RAW_TEXT},
    /*  47 */ {"dummy", CmdNone, CMD_RAW_TEXT},
    /*  48 */ {"dummy", CmdNone, CMD_RAW_TEXT},
    /*  49 */ {"dummy", CmdNone, CMD_RAW_TEXT},
    /*  50 */ {"dummy", CmdNone, CMD_RAW_TEXT},
    /*  51 */ {"dummy", CmdNone, CMD_RAW_TEXT},
    /*  52 */ {"dummy", CmdNone, CMD_RAW_TEXT},
    /*  53 */ {"dummy", CmdNone, CMD_RAW_TEXT},
    /*  54 */ {"dummy", CmdNone, CMD_RAW_TEXT},
    /*  55 */ {"dummy", CmdNone, CMD_RAW_TEXT},
    /*  56 */ {"dummy", CmdNone, CMD_RAW_TEXT},
    /*  57 */ {"dummy", CmdNone, CMD_RAW_TEXT},
    /*  58 */ {"dummy", CmdNone, CMD_RAW_TEXT},
    /*  59 */ {"dummy", CmdNone, CMD_RAW_TEXT},
    /*  60 */ {"dummy", CmdNone, CMD_RAW_TEXT},
    /*  61 */ {"dummy", CmdNone, CMD_RAW_TEXT},
    /*  62 */ {"dummy", CmdNone, CMD_RAW_TEXT},
    /*  63 */ {"dummy", CmdNone, CMD_RAW_TEXT},
    /*  64 */ {"dummy", CmdNone, CMD_RAW_TEXT},
    /*  65 */ {"dummy", CmdNone, CMD_RAW_TEXT},
    /*  66 */ {"dummy", CmdNone, CMD_RAW_TEXT},
    /*  67 */ {"dummy", CmdNone, CMD_RAW_TEXT},
    /*  68 */ {"dummy", CmdNone, CMD_RAW_TEXT},
    /*  69 */ {"dummy", CmdNone, CMD_RAW_TEXT},
    /*  70 */ {"dummy", CmdNone, CMD_RAW_TEXT},
    /*  71 */ {"dummy", CmdNone, CMD_RAW_TEXT},
    /*  72 */ {"dummy", CmdNone, CMD_RAW_TEXT},
    /*  73 */ {"dummy", CmdNone, CMD_RAW_TEXT},
    /*  74 */ {"dummy", CmdNone, CMD_RAW_TEXT},
    /*  75 */ {"dummy", CmdNone, CMD_RAW_TEXT},
    /*  76 */ {"dummy", CmdNone, CMD_RAW_TEXT},
    /*  77 */ {"dummy", CmdNone, CMD_RAW_TEXT},
    /*  78 */ {"dummy", CmdNone, CMD_RAW_TEXT},
    /*  79 */ {"dummy", CmdNone, CMD_RAW_TEXT},
    /*  80 */ {"dummy", CmdNone, CMD_RAW_TEXT},
    /*  81 */ {"dummy", CmdNone, CMD_RAW_TEXT},
    /*  82 */ {"dummy", CmdNone, CMD_RAW_TEXT},
    /*  83 */ {"dummy", CmdNone, CMD_RAW_TEXT},
    /*  84 */ {"dummy", CmdNone, CMD_RAW_TEXT},
    /*  85 */ {"dummy", CmdNone, CMD_RAW_TEXT},
    /*  86 */ {"dummy", CmdNone, CMD_RAW_TEXT},
    /*  87 */ {"dummy", CmdNone, CMD_RAW_TEXT},
    /*  88 */ {"dummy", CmdNone, CMD_RAW_TEXT},
    /*  89 */ {"dummy", CmdNone, CMD_RAW_TEXT},
    /*  90 */ {"dummy", CmdNone, CMD_RAW_TEXT},
    /*  91 */ {"dummy", CmdNone, CMD_RAW_TEXT},
    /*  92 */ {"dummy", CmdNone, CMD_RAW_TEXT},
    /*  93 */ {"dummy", CmdNone, CMD_RAW_TEXT},
    /*  94 */ {"dummy", CmdNone, CMD_RAW_TEXT},
    /*  95 */ {"dummy", CmdNone, CMD_RAW_TEXT},
    /*  96 */ {"dummy", CmdNone, CMD_RAW_TEXT},
    /*  97 */ {"dummy", CmdNone, CMD_RAW_TEXT},
    /*  98 */ {"dummy", CmdNone, CMD_RAW_TEXT},
    /*  99 */ {"dummy", CmdNone, CMD_RAW_TEXT},
    /* 100 */ {"dummy", CmdNone, CMD_RAW_TEXT},
    /* 101 */ {"dummy", CmdNone, CMD_RAW_TEXT},
    /* 102 */ {"dummy", CmdNone, CMD_RAW_TEXT},
    /* 103 */ {"dummy", CmdNone, CMD_RAW_TEXT},
    /* 104 */ {"dummy", CmdNone, CMD_RAW_TEXT},
    /* 105 */ {"dummy", CmdNone, CMD_RAW_TEXT},
    /* 106 */ {"dummy", CmdNone, CMD_RAW_TEXT},
    /* 107 */ {"dummy", CmdNone, CMD_RAW_TEXT},
    /* 108 */ {"dummy", CmdNone, CMD_RAW_TEXT},
    /* 109 */ {"dummy", CmdNone, CMD_RAW_TEXT},
    /* 110 */ {"dummy", CmdNone, CMD_RAW_TEXT},
    /* 111 */ {"dummy", CmdNone, CMD_RAW_TEXT},
    /* 112 */ {"dummy", CmdNone, CMD_RAW_TEXT},
    /* 113 */ {"dummy", CmdNone, CMD_RAW_TEXT},
    /* 114 */ {"dummy", CmdNone, CMD_RAW_TEXT},
    /* 115 */ {"dummy", CmdNone, CMD_RAW_TEXT},
    /* 116 */ {"dummy", CmdNone, CMD_RAW_TEXT},
    /* 117 */ {"dummy", CmdNone, CMD_RAW_TEXT},
    /* 118 */ {"dummy", CmdNone, CMD_RAW_TEXT},
    /* 119 */ {"dummy", CmdNone, CMD_RAW_TEXT},
    /* 120 */ {"dummy", CmdNone, CMD_RAW_TEXT},
    /* 121 */ {"dummy", CmdNone, CMD_RAW_TEXT},
    /* 122 */ {"dummy", CmdNone, CMD_RAW_TEXT},
    /* 123 */ {"dummy", CmdNone, CMD_RAW_TEXT},
    /* 124 */ {"dummy", CmdNone, CMD_RAW_TEXT},
    /* 125 */ {"dummy", CmdNone, CMD_RAW_TEXT},
    /* 126 */ {"dummy", CmdNone, CMD_RAW_TEXT},
    /* 127 */ {"dummy", CmdNone, CMD_RAW_TEXT},
    /* 128 */ {"title", CmdTitle, CMD_ARGUMENTS},
    /* 129 */ {"memo", CmdMemo, CMD_ARGUMENTS},
    /* 130 */ {"menu", CmdNone, CMD_ARGUMENTS},
    /* 131 */ {"snap", CmdNone, CMD_ARGUMENTS},
    /* 132 */ {"mode", CmdMode, CMD_ARGUMENTS},
    /* 133 */ {"set", CmdNone, CMD_ARGUMENTS},
    /* 134 */ {"layer", CmdNone, CMD_ARGUMENTS},
    /* 135 */ {"msg", CmdNone, CMD_ARGUMENTS},
    /* 136 */ {"exit", CmdExit, CMD_ARGUMENTS},
    /* 137 */ {"pause", CmdPause, CMD_ARGUMENTS | CMD_END_BATCH},
    /* 138 */ {"wait", CmdWait, CMD_ARGUMENTS | CMD_END_BATCH},
    /* 139 */ {"call", CmdNone, CMD_ARGUMENTS},
    /* 140 */ {"ret", CmdNone, CMD_ARGUMENTS},
    /* 141 */ {"backtitle", CmdBackTitle, CMD_ARGUMENTS},
    /* 142 */ {"float", CmdFloat, CMD_ARGUMENTS},
    /* 143 */ {"fnt", CmdFnt, CMD_ARGUMENTS},
    /* 144 */ {"save", CmdNone, CMD_ARGUMENTS},
    /* 145 */ {"load", CmdNone, CMD_ARGUMENTS},
    /* 146 */ {"saveenable", CmdSaveEnable, CMD_ARGUMENTS},
    /* 147 */ {"savedisable", CmdSaveDisable, CMD_ARGUMENTS},
    /* 148 */ {"loadenable", CmdLoadEnable, CMD_ARGUMENTS},
    /* 149 */ {"loaddisable", CmdLoadDisable, CMD_ARGUMENTS},
    /* 150 */ {"skipenable", CmdSkipEnable, CMD_ARGUMENTS},
    /* 151 */ {"skipdisable", CmdSkipDisable, CMD_ARGUMENTS},
    /* 152 */ {"max", CmdMax, CMD_ARGUMENTS},
    /* 153 */ {"min", CmdMin, CMD_ARGUMENTS},
    /* 154 */ {"num", CmdNum, CMD_ARGUMENTS},
    /* 155 */ {"str", CmdStr, CMD_ARGUMENTS},
    /* 156 */ {"rand", CmdRand, CMD_ARGUMENTS},
    /* 157 */ {"clrbacklog", CmdClrBacklog, CMD_ARGUMENTS},
    /* 158 */ {"dummy", CmdNone, CMD_ARGUMENTS},
    /* 159 */ {"wbl", CmdWbl, CMD_ARGUMENTS},
    /* 160 */ {"wnd", CmdWnd, CMD_ARGUMENTS},
    /* 161 */ {"btn", CmdBtn, CMD_ARGUMENTS},
    /* 162 */ {"spr", CmdSpr, CMD_ARGUMENTS},
    /* 163 */ {"ch", CmdCh, CMD_ARGUMENTS},
    /* 164 */ {"bg", CmdBg, CMD_ARGUMENTS},
    /* 165 */ {"anm", CmdNone, CMD_ARGUMENTS},
    /* 166 */ {"ss", CmdNone, CMD_ARGUMENTS},
    /* 167 */ {"gg", CmdGg, CMD_ARGUMENTS},
    /* 168 */ {"bgm", CmdNone, CMD_ARGUMENTS},
    /* 169 */ {"env", CmdNone, CMD_ARGUMENTS},
    /* 170 */ {"se", CmdNone, CMD_ARGUMENTS},
    /* 171 */ {"cv", CmdCv, CMD_ARGUMENTS},
    /* 172 */ {"dummy", CmdNone, CMD_ARGUMENTS},
    /* 173 */ {"dummy", CmdNone, CMD_ARGUMENTS},
    /* 174 */ {"dummy", CmdNone, CMD_ARGUMENTS},
    /* 175 */ {"dummy", CmdNone, CMD_ARGUMENTS},
    /* 176 */ {"bgmon", CmdBgmOn, CMD_ARGUMENTS},
    /* 177 */ {"bgmoff", CmdBgmOff, CMD_ARGUMENTS},
    /* 178 */ {"envon", CmdEnvOn, CMD_ARGUMENTS},
    /* 179 */ {"envoff", CmdEnvOff, CMD_ARGUMENTS},
    /* 180 */ {"seon", CmdSeOn, CMD_ARGUMENTS},
    /* 181 */ {"seoff", CmdSeOff, CMD_ARGUMENTS},
    /* 182 */ {"cvon", CmdCvOn, CMD_ARGUMENTS},
    /* 183 */ {"cvoff", CmdCvOff, CMD_ARGUMENTS},
    /* 184 */ {"avi", CmdAvi, CMD_ARGUMENTS},
    /* 185 */ {"movie", CmdMovie, CMD_ARGUMENTS},
    /* 186 */ {"dummy", CmdNone, CMD_ARGUMENTS},
    /* 187 */ {"dummy", CmdNone, CMD_ARGUMENTS},
    /* 188 */ {"dummy", CmdNone, CMD_ARGUMENTS},
    /* 189 */ {"dummy", CmdNone, CMD_ARGUMENTS},
    /* 190 */ {"dummy", CmdNone, CMD_ARGUMENTS},
    /* 191 */ {"dummy", CmdNone, CMD_ARGUMENTS},
    /* 192 */ {"cls", CmdCls, CMD_ARGUMENTS},
    /* 193 */ {"print", CmdNone, CMD_ARGUMENTS},
    /* 194 */ {"slct", CmdNone, CMD_ARGUMENTS},
    /* 195 */ {"fill", CmdFill, CMD_ARGUMENTS | CMD_SCENE_CHANGED},
    /* 196 */ {"mono", CmdMono, CMD_ARGUMENTS | CMD_SCENE_CHANGED},
    /* 197 */ {"ofs", CmdNone, CMD_ARGUMENTS},
    /* 198 */ {"scroll", CmdNone, CMD_ARGUMENTS},
    /* 199 */ {"move", CmdNone, CMD_ARGUMENTS},
    /* 200 */ {"ef", CmdEf, CMD_ARGUMENTS | CMD_SCENE_RESET | CMD_END_BATCH},
    /* 201 */ {"bout", CmdBout, CMD_ARGUMENTS | CMD_SCENE_RESET | CMD_END_BATCH},
    /* 202 */ {"bin", CmdBin, CMD_ARGUMENTS | CMD_SCENE_RESET | CMD_END_BATCH},
    /* 203 */ {"wout", CmdWout, CMD_ARGUMENTS | CMD_SCENE_RESET | CMD_END_BATCH},
    /* 204 */ {"win", CmdWin, CMD_ARGUMENTS | CMD_SCENE_RESET | CMD_END_BATCH},
    /* 205 */ {"mosout", CmdMosOut, CMD_ARGUMENTS},
    /* 206 */ {"mosin", CmdMosIn, CMD_ARGUMENTS},
    /* 207 */ {"ud", CmdUd, CMD_ARGUMENTS | CMD_SCENE_RESET | CMD_END_BATCH},
    /* 208 */ {"udwait", CmdNone, CMD_ARGUMENTS},
    /* 209 */ {"readal", CmdReadal, CMD_ARGUMENTS},
    /* 210 */ {"dummy", CmdNone, CMD_ARGUMENTS},
    /* 211 */ {"dummy", CmdNone, CMD_ARGUMENTS},
    /* 212 */ {"dummy", CmdNone, CMD_ARGUMENTS},
    /* 213 */ {"dummy", CmdNone, CMD_ARGUMENTS},
    /* 214 */ {"dummy", CmdNone, CMD_ARGUMENTS},
    /* 215 */ {"dummy", CmdNone, CMD_ARGUMENTS},
    /* 216 */ {"dummy", CmdNone, CMD_ARGUMENTS},
    /* 217 */ {"dummy", CmdNone, CMD_ARGUMENTS},
    /* 218 */ {"dummy", CmdNone, CMD_ARGUMENTS},
    /* 219 */ {"dummy", CmdNone, CMD_ARGUMENTS},
    /* 220 */ {"dummy", CmdNone, CMD_ARGUMENTS},
    /* 221 */ {"dummy", CmdNone, CMD_ARGUMENTS},
    /* 222 */ {"dummy", CmdNone, CMD_ARGUMENTS},
    /* 223 */ {"dummy", CmdNone, CMD_ARGUMENTS},
    /* 224 */ {"wndon", CmdWndOn, CMD_ARGUMENTS | CMD_END_BATCH},
    /* 225 */ {"wndoff", CmdWndOff, CMD_ARGUMENTS | CMD_END_BATCH},
    /* 226 */ {"chon", CmdChOn, CMD_ARGUMENTS | CMD_SCENE_CHANGED},
    /* 227 */ {"choff", CmdChOff, CMD_ARGUMENTS | CMD_SCENE_CHANGED},
    /* 228 */ {"bgon", CmdBgOn, CMD_ARGUMENTS | CMD_SCENE_CHANGED},
    /* 229 */ {"bgoff", CmdBgOff, CMD_ARGUMENTS | CMD_SCENE_CHANGED},
    /* 230 */ {"cgon", CmdCgOn, CMD_ARGUMENTS | CMD_SCENE_CHANGED},
    /* 231 */ {"cgoff", CmdBgOff, CMD_ARGUMENTS | CMD_SCENE_CHANGED},
    /* 232 */ {"ssset", CmdNone, CMD_ARGUMENTS},
    /* 233 */ {"ssreset", CmdNone, CMD_ARGUMENTS},
    /* 234 */ {"sson", CmdNone, CMD_ARGUMENTS},
    /* 235 */ {"ssoff", CmdNone, CMD_ARGUMENTS},
    /* 236 */ {"anmon", CmdNone, CMD_ARGUMENTS},
    /* 237 */ {"anmoff", CmdNone, CMD_ARGUMENTS},
    /* 238 */ {"anmenable", CmdNone, CMD_ARGUMENTS},
    /* 239 */ {"anmdisable", CmdNone, CMD_ARGUMENTS},
    /* 240 */ {"anmnum", CmdAnmNum, CMD_ARGUMENTS},
    /* 241 */ {"btnset", CmdBtnSet, CMD_ARGUMENTS},
    /* 242 */ {"btnreset", CmdBtnReset, CMD_ARGUMENTS},
    /* 243 */ {"btnon", CmdBtnOn, CMD_ARGUMENTS},
    /* 244 */ {"btnoff", CmdBtnOff, CMD_ARGUMENTS},
    /* 245 */ {"btnenable", CmdBtnEnable, CMD_ARGUMENTS},
    /* 246 */ {"btndisable", CmdBtnDisable, CMD_ARGUMENTS},
    /* 247 */ {"ggon", CmdGgOn, CMD_ARGUMENTS},
    /* 248 */ {"ggoff", CmdGgOff, CMD_ARGUMENTS},
    /* 249 */ {"raster", CmdRaster, CMD_ARGUMENTS},
    /* 250 */ {"dummy", CmdNone, CMD_ARGUMENTS},
    /* 251 */ {"dummy", CmdNone, CMD_ARGUMENTS},
    /* 252 */ {"dummy", CmdNone, CMD_ARGUMENTS},
    /* 253 */ {"dummy", CmdNone, CMD_ARGUMENTS},
    /* 254 */ {"dummy", CmdNone, CMD_ARGUMENTS},
    {"", nullptr, 0},
};

// Starts at -1 because 0 is a real command number, nop.
int g_commandIndex = -1;

namespace {
// One fixed block of 10 x 256 = 2560 bytes, zeroed at program start, so the slots need no
// allocation and no freeing.
char s_argStorage[kArgumentSlots][kArgumentSize];
}

// Entry i and g_argTypes[i] describe the same argument and have to be read together: the bytes
// alone do not tell an integer from a float.
char* g_argValues[kArgumentSlots] = {
    s_argStorage[0], s_argStorage[1], s_argStorage[2], s_argStorage[3], s_argStorage[4],
    s_argStorage[5], s_argStorage[6], s_argStorage[7], s_argStorage[8], s_argStorage[9],
};
ArgType g_argTypes[kArgumentSlots];

namespace {
const char kDebugCaption[] = "デバッグ";

// Bytes from 0x80 up, such as the lead bytes of Shift-JIS text, match none of the ranges, so
// Japanese text right after a command word ends the word.
bool IsCommandWordChar(unsigned char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool IsDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

void StoreText(char* slot, const char* text)
{
    SjisCopy(slot, kArgumentSize, text);
}

// One variable argument "%name", "!name" or "$name" into the slot; the type is the written sigil.
void StoreVariable(char sigil, const char* name, char* slot)
{
    // The variable is found by name alone. Its own sigil decides below how the bytes are copied,
    // while the written one appears only in the messages.
    ScriptNode* node = LookupScriptVar(name);
    if (!node) {
        // The slot was zeroed by ParseArgumentList and its type is already set, so an undeclared
        // %x goes on as the integer 0 and an undeclared $x as an empty text; the rest of the list
        // is still read.
        ShowScriptNameMessage("引数リスト中の変数%c%sは宣言されていません。", sigil, name,
                              kDebugCaption);
        return;
    }
    // An integer and a float are both 4 bytes, so one raw copy serves both and keeps a float's
    // bits. A numeric variable without a value block fails this test and ends in the type message,
    // as a list does.
    if ((node->sigil == SIGIL_INT || node->sigil == SIGIL_FLOAT) && node->value)
        std::memcpy(slot, node->value, 4);
    else if (node->sigil == SIGIL_STRING)
        StoreText(slot, NodeText(node));
    else
        ShowScriptNameMessage("引数リスト中の変数%c%sの型が不正です。", sigil, name, kDebugCaption);
}

// A named constant into the slot; false (after its message) stops the list.
bool StoreConstant(const char* name, char* slot, ArgType* type)
{
    // A bare word is looked for in g_namedConsts alone, not among the script variables. It has no
    // sigil in the text, so the type has to come from the constant's node, unlike StoreVariable,
    // where the caller sets it.
    ScriptNode* node = NodeFind(name, g_namedConsts);
    if (!node) {
        ShowScriptNameMessage("名前付き定数 %s は定義されていません。", 0, name, kDebugCaption);
        return false;
    }
    if (node->sigil == SIGIL_INT && node->value) {
        std::memcpy(slot, node->value, 4);
        *type = ARG_INT;
    } else if (node->sigil == SIGIL_FLOAT && node->value) {
        std::memcpy(slot, node->value, 4);
        *type = ARG_FLOAT;
    } else if (node->sigil == SIGIL_STRING) {
        StoreText(slot, NodeText(node));
        *type = ARG_STRING;
    } else {
        ShowScriptNameMessage("名前付き定数 %s の値が不正です。", 0, name, kDebugCaption);
        return false;
    }
    return true;
}

void MoveToLineEnd(const char*& cursor)
{
    SkipToLineEnd(cursor);
}
}

int LookupCommand(char* word, const char*& cursor, int* batchEnd)
{
    // Cleared before the first return, so the caller can read it after a failed lookup too.
    if (batchEnd)
        *batchEnd = 0;
    int n = 0;
    // Stops at 32 characters, which leaves the last of the 33 bytes for the NUL: a word of 40
    // letters gives the first 32 and leaves 8 at the cursor. The cursor stays past the word even
    // when no row matches, so a caller that wants to read it again has to keep the old position.
    while (n < kCommandWordMax && IsCommandWordChar(static_cast<unsigned char>(*cursor)))
        word[n++] = *cursor++;
    word[n] = '\0';
    if (n == 0)
        return -1;
    // A linear search with an exact, case-sensitive compare, so BG does not find bg. The first
    // match wins: the word dummy gives 17, and the later dummy rows cannot be reached by name.
    for (int i = 0; i < kCommandTableSize; ++i) {
        if (std::strcmp(g_commands[i].name, word) != 0)
            continue;
        unsigned flags = g_commands[i].flags;
        const ScriptHost& host = GetScriptHost();
        // The flags change during the lookup itself, so looking a word up has side effects even if
        // its handler is not called afterwards. The host's two pointers are written without a test
        // and must be set before a flagged word is looked up.
        if (flags & CMD_SCENE_CHANGED)
            *host.pSceneChanged = 1;
        // Comes second, so a row with both scene flags would end with the scene unchanged; no row
        // in the table has both.
        if (flags & CMD_SCENE_RESET) {
            *host.pSceneChanged = 0;
            *host.pFadedOut = 0;
        }
        if (batchEnd && (flags & CMD_END_BATCH))
            *batchEnd = 1;
        return i;
    }
    return -1;
}

void ParseArgumentList(const char*& cursor, char* const* values, ArgType* types)
{
    // All ten slots are emptied even when no list follows, so a handler cannot see values left by
    // an earlier command.
    for (int i = 0; i < kArgumentSlots; ++i) {
        std::memset(values[i], 0, kArgumentSize);
        types[i] = ARG_NONE;
    }
    if (*cursor != '(')
        return;
    ++cursor;
    // An empty list needs its own case, because the loop below expects a value first and would
    // look the ')' up as a named constant.
    if (*cursor == ')') {
        ++cursor;
        return;
    }
    // Values after the tenth are read into this slot and dropped.
    char spare[kArgumentSize];
    // Takes the type of a dropped value, so the branches below can write the type without testing
    // count.
    ArgType spareType = ARG_NONE;
    int count = 0;
    // Each round reads one value and counts it. A single comma before the value is skipped but not
    // required; in (1,,2) the second comma is no longer a separator and goes to the named-constant
    // branch.
    for (;;) {
        SkipBlanks(cursor);
        if (*cursor == ',')
            ++cursor;
        SkipBlanks(cursor);
        // The first ten values have count 0 to 9 and go to their slots; the eleventh has count 10
        // and goes to spare. It is still parsed in full, since the cursor has to pass it to reach
        // what follows.
        char* slot = count < kArgumentSlots ? values[count] : spare;
        ArgType* type = count < kArgumentSlots ? &types[count] : &spareType;
        if (slot == spare)
            std::memset(spare, 0, sizeof(spare));
        unsigned char first = static_cast<unsigned char>(*cursor);
        // The ArgType values are the sigil characters themselves, so the character read becomes
        // the type by a plain cast. The type is set before the variable is looked up and stands
        // even if that fails.
        if (first == '$' || first == '%' || first == '!') {
            ++cursor;
            char name[kTokenSize];
            ReadIdentifier(cursor, name);
            *type = static_cast<ArgType>(first);
            StoreVariable(static_cast<char>(first), name, slot);
        } else if (first == '"' || first == '\'') {
            ++cursor;
            char text[kTokenSize];
            ReadStringLiteral(cursor, text);
            StoreText(slot, text);
            *type = ARG_STRING;
        } else if (IsDigit(first) || first == '-' || first == '~') {
            // The minus is taken off here and applied after the parse; a '~' stays at the cursor
            // for ReadNumberLiteral.
            bool negative = first == '-';
            if (negative)
                ++cursor;
            char literal[kNumberSize];
            ReadNumberLiteral(cursor, literal);
            // A point in the literal makes it a float: 3 is stored as an integer and 3.0 as a
            // float. For -2.5 the literal is 2.5, and f becomes 2.5 and then -2.5.
            if (FindChar(literal, '.') >= 0) {
                float f = 0.0f;
                ParseFloatLiteral(literal, &f);
                if (negative)
                    f = -f;
                std::memcpy(slot, &f, 4);
                *type = ARG_FLOAT;
            } else {
                // Negated as unsigned, where wrapping is defined, since negating the smallest int
                // would overflow. For -5, v is 5 and becomes 0xFFFFFFFB, whose bytes ArgInt reads
                // back as -5.
                unsigned v = static_cast<unsigned>(ParseIntLiteral(literal, nullptr));
                if (negative)
                    v = 0u - v;
                std::memcpy(slot, &v, 4);
                *type = ARG_INT;
            }
        } else {
            // Whatever matched no form above is tried as a named constant, the end of the text
            // included. A name that is not found ends the list, which keeps an unclosed list from
            // reading on.
            char name[kTokenSize];
            ReadIdentifier(cursor, name);
            if (!StoreConstant(name, slot, type)) {
                // The values read so far stay in their slots and the later slots stay ARG_NONE;
                // the rest of the line is given up.
                MoveToLineEnd(cursor);
                return;
            }
        }
        // Keeps the rule that byte 255 is NUL whichever branch wrote the slot; a number lives in
        // bytes 0 to 3 and is not affected.
        slot[kArgumentSize - 1] = '\0';
        ++count;
        if (*cursor == ')')
            break;
    }
    ++cursor;
    if (count >= kArgumentSlots) {
        ShowScriptMessage("パラメータが多すぎます。以降のパラメータは捨てられます。", kDebugCaption);
        MoveToLineEnd(cursor);
    }
}
