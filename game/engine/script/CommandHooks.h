#pragma once
#include <windows.h>

#include "game/sound/Avi.h"         // StopAvi
#include "game/sound/SoundByKind.h" // StopSoundChannel, MusicStopsOnTitle

struct VirtualScreen;

// Calls from the command handlers into features that are built on their own: the backlog, the
// font routines, the movie screen and player, the scene replay.

// The backlog: frees the list, zeroes its counters, puts the current window's cursor at its
// origin and empties the page text.
void ClearBacklog();

// The message font of a screen: VsDeleteFont, VsCreateFont, VsGetCharWidth, VsSetTextColor,
// VsTextOut (text rendering).
#include "game/graphics/AntiFont.h"

// The movie screen: plays the movie at path at (x, y) and returns when it has ended.
void RunMovieScreen(const char* path, int x, int y);

// The movie player: its volume as a level 0-100 (0 loudest), and applying it again after the
// music was switched on or off.
void SetMovieVolume(int level);
void ApplyMovieVolume();

// A font change: the page of the backlog view, and the current window with what has been typed
// on its page so far.
void RedrawBacklogPage();
void RedrawPrintedMessage();

// The scene replay: its list starts again at the first page (back to title).
void ResetReplayPage();
