#include "game/engine/script/Commands.h"

// Sound and movie commands.
// Their bodies come with the sound commands; until then each one does nothing, as a word
// without a handler does.

void CmdCv() {}
void CmdBgmOn() {}
void CmdBgmOff() {}
void CmdEnvOn() {}
void CmdEnvOff() {}
void CmdSeOn() {}
void CmdSeOff() {}
void CmdCvOn() {}
void CmdCvOff() {}
void CmdAvi() {}
void CmdMovie() {}
