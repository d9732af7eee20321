#pragma once
#include <cstddef>

// Handlers of the command table, by family. A handler takes no arguments: commands below 128
// read the rest of their line from the message buffer, the others the ten argument slots.

// The commands that do nothing.
void CmdNone();

// Declaration and container commands.
void CmdDebug();
void CmdDef();
void CmdVar();
void CmdArray();
void CmdQue();
void CmdStack();
void CmdPool();
void CmdEnque();
void CmdDeque();
void CmdPush();
void CmdPop();
void CmdGlobal();
// The global command's text after its "(": sigil, name, then ")" or "," and a value.
void ExecGlobal(const char* text);

// System, flow and value commands.
void CmdTitle();
void CmdMemo();
void CmdMode();
void CmdExit();
void CmdPause();
void CmdWait();
void CmdBackTitle();
void CmdFloat();
void CmdFnt();
void CmdSaveEnable();
void CmdSaveDisable();
void CmdLoadEnable();
void CmdLoadDisable();
void CmdSkipEnable();
void CmdSkipDisable();
void CmdMax();
void CmdMin();
void CmdNum();
void CmdStr();
void CmdRand();
void CmdClrBacklog();
void CmdReadal();

// Message-window, button and gauge commands.
void CmdWbl();
void CmdWnd();
void CmdBtn();
void CmdGg();
void CmdCls();
void CmdWndOn();
void CmdWndOff();
void CmdBtnSet();
void CmdBtnReset();
void CmdBtnOn();
void CmdBtnOff();
void CmdBtnEnable();
void CmdBtnDisable();
void CmdGgOn();
void CmdGgOff();
// A shown gauge's bar drawn on the scene screen as ggon draws it at once (a loaded game).
struct Gauge;
void DrawGaugeOnScene(const Gauge* g);

// Sprite and picture commands.
void CmdSpr();
void CmdCh();
void CmdBg();
void CmdFill();
void CmdChOn();
void CmdChOff();
void CmdBgOn();
void CmdBgOff();
void CmdCgOn();
void CmdAnmNum();

// Transition, fade and colour-filter commands.
void CmdMono();
void CmdEf();
void CmdBout();
void CmdBin();
void CmdWout();
void CmdWin();
void CmdMosOut();
void CmdMosIn();
void CmdUd();
void CmdRaster();

// Sound and movie commands.
void CmdCv();
void CmdBgmOn();
void CmdBgmOff();
void CmdEnvOn();
void CmdEnvOff();
void CmdSeOn();
void CmdSeOff();
void CmdCvOn();
void CmdCvOff();
void CmdAvi();
void CmdMovie();
// The movie command's file: the game folder's movie folder, "mpg" when the name has no
// extension; false when it does not fit a path.
bool MoviePath(const char* name, char* out, size_t size);
