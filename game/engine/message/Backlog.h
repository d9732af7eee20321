#pragma once
#include "game/core/NodeList.h"
#include "game/engine/message/MessageText.h"

struct MessageWindow;

// The head of a backlog entry's value block; the entry's text follows it.
struct BacklogHeader {
    int left, top, right, bottom; // the entry's text area on its backlog page
    int textMode;                 // the script text mode when the entry was made
    char voice[kLineVoiceSize];   // the voice that went with the text; empty: none
};

static_assert(sizeof(BacklogHeader) == kBacklogHeaderSize, "a backlog header is 52 bytes");

extern ScriptNode* g_backlog;
extern ScriptNode* g_backlogCursor; // first entry of the page the view shows
extern int g_backlogPageLines;
extern int g_backlogHoverVoice;

BacklogHeader* EntryHeader(ScriptNode* node);
const char* EntryText(const ScriptNode* node);
// The entry's text ends with the page-wait escape: it is the last entry of its page.
bool EntryEndsPage(const ScriptNode* node);

// Lays text out on win (a copy) without drawing; see the printer's rules.
void MeasureMessageLayout(const char* text, MessageWindow* win, int* hasContent);
void AddBacklogEntry(const char* text);
// The voice of the current line (the cvon command, a loaded game), cut to its 32 bytes.
void SetLineVoice(const char* name);
void DrawBacklogPage(int screen);
void ReplayBacklogVoice(int x, int y);
void UpdateBacklogHover(int x, int y);
int BacklogMarkPageEnd(ScriptNode** node, void** saved);
void BacklogRestoreEntry(ScriptNode** node, void** saved);

// Page moves of the view; each returns the new first entry of a page, or null for none.
ScriptNode* BacklogLastPage();
ScriptNode* BacklogFirstPage();
ScriptNode* BacklogPreviousPage(ScriptNode* cursor);
ScriptNode* BacklogNextPage(ScriptNode* cursor);

// While held, the newest entry ends a page; released at the end of the scope. Clearing the
// backlog meanwhile leaves the guard nothing to restore.
class CBacklogPageGuard {
public:
    CBacklogPageGuard();
    ~CBacklogPageGuard();
    int Acquire();
    void Release();

private:
    CBacklogPageGuard(const CBacklogPageGuard&) = delete;
    CBacklogPageGuard& operator=(const CBacklogPageGuard&) = delete;
    ScriptNode* m_pNode;
    void* m_pSaved;
    int m_bHeld;
    unsigned m_nGeneration;
};
