#pragma once
#include "game/screens/Screen.h" // ScreenBufferDesc

struct VirtualScreen;
class CSurface;

// The buffers the core hands to its screens, as the screens take them (an empty description for
// a null buffer).
ScreenBufferDesc DescOf(const VirtualScreen* screen);
ScreenBufferDesc DescOf(const CSurface* surface);
