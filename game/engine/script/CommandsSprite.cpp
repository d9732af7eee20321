#include "game/engine/script/Commands.h"

// Sprite and picture commands.
// Their bodies come with the sprite commands; until then each one does nothing, as a word
// without a handler does.

void CmdSpr() {}
void CmdCh() {}
void CmdBg() {}
void CmdFill() {}
void CmdChOn() {}
void CmdChOff() {}
void CmdBgOn() {}
void CmdBgOff() {}
void CmdCgOn() {}
void CmdAnmNum() {}
