/*
 * Sends message boxes to the newest living recorder; construction and destruction stack recorders
 * through s_current, so they must be destroyed in reverse order.
 */
#include "support/MessageBoxRecorder.h"

#include "framework/MessageBox.h"

static CMessageBoxRecorder* s_current = nullptr;

CMessageBoxRecorder::CMessageBoxRecorder() : m_pPrevious(s_current)
{
    s_current = this;
    SetMessageBoxSink(&CMessageBoxRecorder::Sink);
}

CMessageBoxRecorder::~CMessageBoxRecorder()
{
    s_current = m_pPrevious;
    if (!s_current)
        SetMessageBoxSink(nullptr);
}

int CMessageBoxRecorder::Sink(HWND owner, const char* text, const char* caption, UINT flags)
{
    CMessageBoxRecorder* self = s_current;
    if (!self)
        return IDOK;
    self->m_boxes.push_back(Box{owner, text, caption, flags});
    // Runs before the queue is read, so the callback can still queue the answer for this very box.
    if (self->m_whileShown)
        self->m_whileShown(text);
    if (self->m_answers.empty())
        return IDOK;
    int answer = self->m_answers.front();
    self->m_answers.pop_front();
    return answer;
}
