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
    if (s_sink)
        return s_sink(owner, text ? text : "", caption ? caption : "", flags);
    return MessageBoxA(owner, text, caption, flags);
}
