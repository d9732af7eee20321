#pragma once

// What the game waits for; PND_NONE lets the interpreter run. Values are compared, never masked.
enum PendingState : unsigned {
    PND_NONE = 0,
    PND_EFFECT = 0x1,
    PND_WAIT = 0x2,
    PND_PAUSE = 0x4,
    PND_PPROMPT = 0x8,
    PND_FPROMPT = 0x10,
    PND_SLCT = 0x20,
    PND_BUTTON = 0x40,
    PND_PRINT = 0x80,
    PND_MOVIE = 0x1000,
    PND_FADE = 0x2000,
    PND_HOLD = 0x10000,
    PND_HOLD_EFFECT = 0x20000,
    PND_BACKLOG = 0x80000000u,
};

extern PendingState g_pending;

// The mode function that the tick runs on working passes (null until the game system sets it).
typedef void (*ModeFunction)();
extern ModeFunction g_modeFunction;

// The timer work of the tick, at most every 33 ms.
void EventTick();
// The typewriter of the message windows, on every working pass.
void UpdateMessageText();
