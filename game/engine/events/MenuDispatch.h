#pragma once

// The save and load screens of the core, for the keys Z and X and the float command.
void CallSaveScreen();
void CallLoadScreen();
// The CG album, scene replay, music room and ending list, for the float command.
void CallCgAlbum();
void CallSceneReplay();
void CallMusicRoom();
void CallEndingList();

// 1 while a menu command runs; a command that arrives meanwhile is ignored.
extern int g_inCommand;
