#include "game/engine/script/Commands.h"

// Transition, fade and colour-filter commands.
// Their bodies come with the transition commands; until then each one does nothing, as a word
// without a handler does.

void CmdMono() {}
void CmdEf() {}
void CmdBout() {}
void CmdBin() {}
void CmdWout() {}
void CmdWin() {}
void CmdMosOut() {}
void CmdMosIn() {}
void CmdUd() {}
void CmdRaster() {}
