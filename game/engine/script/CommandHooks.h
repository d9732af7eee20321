#pragma once
#include <windows.h>

struct VirtualScreen;

// Calls from the command handlers into features that are built on their own. Each does nothing
// yet; the feature named at each one fills it in.

// The backlog: frees the list, zeroes its counters, puts the current window's cursor at its
// origin and empties the page text.
void ClearBacklog();

// The message font of a screen: VsDeleteFont, VsCreateFont, VsGetCharWidth, VsSetTextColor,
// VsTextOut (text rendering).
#include "game/graphics/AntiFont.h"

// Sound by kind: stops one channel; whether back-to-title stops the music (its keep flag is 0
// and a music name is set).
void StopSoundChannel(int channel);
bool MusicStopsOnTitle();
// Plays a sound file by its kind ("cv" for a voice); 1 when it started.
int PlaySoundByKind(const char* name, const char* kind, int mode, int ignored, int slot);

// AVI playback: stops a playing AVI.
void StopAvi();

// The effect engine: the gauge effect (62) over the gauge rectangle for time ms.
void StartGaugeEffect(int x, int y, int width, int height, int time);
