#pragma once
#include <windows.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

// Records every message box the code under test shows and answers it from a queue (IDOK when the
// queue is empty), so that no modal box ever waits for a person. One is installed for the whole
// run by the test main; a test makes its own to look at the boxes of its scope.
class CMessageBoxRecorder {
public:
    struct Box {
        HWND owner;
        std::string text;
        std::string caption;
        UINT flags;
    };

    CMessageBoxRecorder();
    ~CMessageBoxRecorder();

    void Answer(int result) { m_answers.push_back(result); }
    // Runs what with each box's text as the box shows, before it is answered (what a person
    // does while a box waits).
    void WhileShown(std::function<void(const std::string&)> what) { m_whileShown = what; }
    const std::vector<Box>& Boxes() const { return m_boxes; }
    void Reset() { m_boxes.clear(); m_answers.clear(); }

private:
    static int Sink(HWND owner, const char* text, const char* caption, UINT flags);

    std::vector<Box> m_boxes;
    std::deque<int> m_answers;
    std::function<void(const std::string&)> m_whileShown;
    CMessageBoxRecorder* m_pPrevious;
};
