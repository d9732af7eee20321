#pragma once
#include <windows.h>

struct Graphic;
struct VirtualScreen;

const int SCREEN_WIDTH = 800;
const int SCREEN_HEIGHT = 600;

// Draws g at (x, y) on vs by kind, blend mode and display mode. frame and stripsMinus1 pick the
// frame of a still strip (a strip count of zero or less draws as one strip; a frame outside the
// strip draws nothing). compose 1: the draw is part of composing the scene.
void DrawGraphic(Graphic* g, int x, int y, VirtualScreen* vs, int frame, int stripsMinus1, int compose);
// The rectangle (sx, sy, w, h) of a kind-32 picture at (dx, dy) of an 800 × 600 screen's pixels.
void DrawGraphic32(Graphic* g, int sx, int sy, int w, int h, int dx, int dy, BYTE* dstBits);
// The same for kinds 8 and 0xF8 (a kind-32 picture goes to DrawGraphic32).
void DrawGraphicIndexedAlpha(Graphic* g, int sx, int sy, int w, int h, int dx, int dy, BYTE* dstBits);
// The animated kinds 1, 3 and 2: draw the current frame and move on by one step.
void DrawGraphicOverlayAnim(Graphic* g, VirtualScreen* vs, int x, int y);
void DrawGraphicFrameAnim(Graphic* g, VirtualScreen* vs, int x, int y);
void DrawGraphicParts(Graphic* g, VirtualScreen* vs, int x, int y);

// The pieces of the drawing rules, apart for testing.
// Height of one frame of a strip.
int StripFrameHeight(int height, int stripsMinus1);
// A background covers the screen: placed at or beyond every edge and not additive.
bool CoversScreen(int x, int y, int width, int frameHeight, int blend);
// The opacity of a picture of that display mode (filter level in percent for mode 2).
int DisplayOpacity(int displayMode);
// A voice-driven sequence rests (shows its frame 0) elapsed ms after the voice's trigger: inside
// a (start, end) pair of the voice data (20 bytes, then up to 16 pairs of u32, ended by a pair of
// 0xFFFFFFFF), or past the end of the last pair. size is the data's length in bytes.
bool VoiceSequenceAtRest(const BYTE* data, size_t size, DWORD elapsed);
// Whether the voice now playing rests its voice-driven sequences; the sound floor, which keeps the
// voice's timing data, installs it (none: the sequences run).
typedef bool (*VoiceRestSource)();
void SetVoiceRestSource(VoiceRestSource source);
// The random generator of the script's rand command: seed = seed × 214013 + 2531011, giving
// (seed >> 16) & 0x7FFF.
void SeedSpriteRandom(unsigned seed);
int NextSpriteRandom();
