/*
 * Gives the script loader its shared storage and its table of reserved command words. The pointers
 * start null: LoadScript returns 0 without g_scriptText, while a missing g_pFileBuffer or archive
 * only rules out packed sources. A packed script is read into g_pFileBuffer and decoded into
 * g_scriptText; a loose one goes straight to g_scriptText.
 */
#include "game/engine/script/ScriptGlobals.h"

#include "game/graphics/PictureFile.h"

// Equality, not just a fit: changing either constant alone stops the build.
static_assert(PIC_MAX_FILE_SIZE == kScriptBufferSize, "a picture file is read into the shared file buffer");

VpkHandle* g_pScrArchive = nullptr;
// ScriptHasLine overwrites this text just as LoadScript does; decoding leaves the last byte for
// the closing NUL.
char* g_scriptText = nullptr;
unsigned char* g_pFileBuffer = nullptr;
// Affects line numbering: without a speaker tag, two adjacent text lines become one script line in
// mode 0 but two in mode 2.
int g_textMode = 0;
ScriptNode* g_scriptVars = nullptr;

// A name's position is its index, so each "dummy" holds a place: inserting a name before "title"
// would move it from 128 to 129. DefineMacroAt refuses a macro name found here.
const char* const g_commandNames[kCommandCount + 1] = {
    /*   0 */ "nop", "debug", "def", "var", "array", "que", "stack", "pool", "enque", "deque", "push", "pop", "pick", "insp", "delp", "swap",
    /*  16 */ "global", "dummy", "dummy", "dummy", "dummy", "dummy", "dummy", "dummy", "dummy", "dummy", "dummy", "dummy", "dummy", "dummy", "dummy", "dummy",
    /*  32 */ "dummy", "dummy", "dummy", "dummy", "dummy", "dummy", "dummy", "dummy", "dummy", "dummy", "dummy", "dummy", "dummy", "dummy", "dummy", "dummy",
    /*  48 */ "dummy", "dummy", "dummy", "dummy", "dummy", "dummy", "dummy", "dummy", "dummy", "dummy", "dummy", "dummy", "dummy", "dummy", "dummy", "dummy",
    /*  64 */ "dummy", "dummy", "dummy", "dummy", "dummy", "dummy", "dummy", "dummy", "dummy", "dummy", "dummy", "dummy", "dummy", "dummy", "dummy", "dummy",
    /*  80 */ "dummy", "dummy", "dummy", "dummy", "dummy", "dummy", "dummy", "dummy", "dummy", "dummy", "dummy", "dummy", "dummy", "dummy", "dummy", "dummy",
    /*  96 */ "dummy", "dummy", "dummy", "dummy", "dummy", "dummy", "dummy", "dummy", "dummy", "dummy", "dummy", "dummy", "dummy", "dummy", "dummy", "dummy",
    /* 112 */ "dummy", "dummy", "dummy", "dummy", "dummy", "dummy", "dummy", "dummy", "dummy", "dummy", "dummy", "dummy", "dummy", "dummy", "dummy", "dummy",
    /* 128 */ "title", "memo", "menu", "snap", "mode", "set", "layer", "msg", "exit", "pause", "wait", "call", "ret", "backtitle", "float", "fnt",
    /* 144 */ "save", "load", "saveenable", "savedisable", "loadenable", "loaddisable", "skipenable", "skipdisable", "max", "min", "num", "str", "rand", "clrbacklog", "dummy", "wbl",
    /* 160 */ "wnd", "btn", "spr", "ch", "bg", "anm", "ss", "gg", "bgm", "env", "se", "cv", "dummy", "dummy", "dummy", "dummy",
    /* 176 */ "bgmon", "bgmoff", "envon", "envoff", "seon", "seoff", "cvon", "cvoff", "avi", "movie", "dummy", "dummy", "dummy", "dummy", "dummy", "dummy",
    /* 192 */ "cls", "print", "slct", "fill", "mono", "ofs", "scroll", "move", "ef", "bout", "bin", "wout", "win", "mosout", "mosin", "ud",
    /* 208 */ "udwait", "readal", "dummy", "dummy", "dummy", "dummy", "dummy", "dummy", "dummy", "dummy", "dummy", "dummy", "dummy", "dummy", "dummy", "dummy",
    /* 224 */ "wndon", "wndoff", "chon", "choff", "bgon", "bgoff", "cgon", "cgoff", "ssset", "ssreset", "sson", "ssoff", "anmon", "anmoff", "anmenable", "anmdisable",
    /* 240 */ "anmnum", "btnset", "btnreset", "btnon", "btnoff", "btnenable", "btndisable", "ggon", "ggoff", "raster", "dummy", "dummy", "dummy", "dummy", "dummy",
    "",
};
