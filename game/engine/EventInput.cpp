#include "game/engine/EventInput.h"

// The handlers act on the pending state; they arrive with the event-mode input.

void EventDecide(int)
{
}

void EventCancel()
{
}

void EventInput(unsigned)
{
}

void EventKeyUp(unsigned)
{
}

void EventWheel(unsigned)
{
}

void EventHover(HWND)
{
}
