#include "game/engine/script/Commands.h"

// Declaration and container commands.
// Their bodies come with the declaration commands; until then each one does nothing, as a word
// without a handler does.

void CmdDebug() {}
void CmdDef() {}
void CmdVar() {}
void CmdArray() {}
void CmdQue() {}
void CmdStack() {}
void CmdPool() {}
void CmdEnque() {}
void CmdDeque() {}
void CmdPush() {}
void CmdPop() {}
void CmdGlobal() {}
