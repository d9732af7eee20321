#pragma once

// The folder of the running program, without a trailing backslash; every data path is built
// from it. Set by the start-up checks.
extern char g_programFolder[1024];
// The current script section and local label; with the root script's file name they key the
// already-read marks. Written by the interpreter.
extern char g_curSection[32];
extern char g_curLabel[32];
