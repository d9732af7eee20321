#include "game/engine/script/Commands.h"

// Message-window, button and gauge commands.
// Their bodies come with the window commands; until then each one does nothing, as a word
// without a handler does.

void CmdWbl() {}
void CmdWnd() {}
void CmdBtn() {}
void CmdGg() {}
void CmdCls() {}
void CmdWndOn() {}
void CmdWndOff() {}
void CmdBtnSet() {}
void CmdBtnReset() {}
void CmdBtnOn() {}
void CmdBtnOff() {}
void CmdBtnEnable() {}
void CmdBtnDisable() {}
void CmdGgOn() {}
void CmdGgOff() {}
