#include "game/engine/EventMode.h"

PendingState g_pending = PND_NONE;
ModeFunction g_modeFunction = nullptr;

void EventTick()
{
    // Sound fades, the effect engine and the wait icon arrive with the event mode.
}

void UpdateMessageText()
{
    // Typing arrives with the message text printer.
}
