#include "game/engine/script/Commands.h"

// System, flow and value commands.
// Their bodies come with the system commands; until then each one does nothing, as a word
// without a handler does.

void CmdTitle() {}
void CmdMemo() {}
void CmdMode() {}
void CmdExit() {}
void CmdPause() {}
void CmdWait() {}
void CmdBackTitle() {}
void CmdFloat() {}
void CmdFnt() {}
void CmdSaveEnable() {}
void CmdSaveDisable() {}
void CmdLoadEnable() {}
void CmdLoadDisable() {}
void CmdSkipEnable() {}
void CmdSkipDisable() {}
void CmdMax() {}
void CmdMin() {}
void CmdNum() {}
void CmdStr() {}
void CmdRand() {}
void CmdClrBacklog() {}
void CmdReadal() {}
