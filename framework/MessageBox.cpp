#include "framework/MessageBox.h"

static MessageBoxSink s_sink = nullptr;

MessageBoxSink SetMessageBoxSink(MessageBoxSink sink)
{
    MessageBoxSink previous = s_sink;
    s_sink = sink;
    return previous;
}

int ShowSystemMessageBox(HWND owner, const char* text, const char* caption, UINT flags)
{
    // A box owned by a window that is gone is refused: after the window's end (a failed write at
    // quit) it has no owner.
    if (owner && !IsWindow(owner))
        owner = NULL;
    if (s_sink)
        return s_sink(owner, text ? text : "", caption ? caption : "", flags);
    return MessageBoxA(owner, text, caption, flags);
}
