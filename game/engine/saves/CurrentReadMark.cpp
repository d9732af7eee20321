#include "game/engine/saves/CurrentReadMark.h"

#include "game/engine/script/ScriptContext.h"
#include "game/screens/ReadMarks.h"

namespace {
// Registered before the program starts: loading the marks frees the node the root context keeps.
const bool s_bCacheRegistered = (SetReadMarkCache(&g_rootContext.readMarkCache), true);
}

void MarkCurrentLineRead()
{
    MarkLineRead(g_rootContext.file, g_curSection, g_curLabel, g_rootContext.line,
                 &g_rootContext.readMarkCache);
}

int CurrentLineReadMark()
{
    return LineReadMark(g_rootContext.file, g_curSection, g_curLabel, g_rootContext.readMarkCache);
}

bool SaveReadMarks()
{
    MarkCurrentLineRead();
    return WriteReadMarks();
}
