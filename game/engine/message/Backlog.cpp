/*
 * Keeps the messages already shown as a linked list and draws them again page by page.
 * AddBacklogEntry measures a text on a copy of the backlog window, works out its area and appends
 * a node whose value block is a fixed header followed by the text. A page has no object of its
 * own: it ends at an entry whose text closes with the page-wait escape, and drawing, voice replay
 * and page moves all walk the list by that mark. ClearBacklog raises a generation counter, from
 * which a page guard learns that its node is gone.
 */
#include "game/engine/message/Backlog.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

#include "framework/Sjis.h"
#include "game/core/Settings.h"
#include "game/engine/links/AppLinks.h"
#include "game/engine/events/EventMode.h"
#include "game/engine/message/MessagePrinter.h"
#include "game/engine/ScriptStorage.h"
#include "game/engine/script/CommandHooks.h"
#include "game/engine/script/Lexer.h"
#include "game/graphics/DrawGraphic.h"
#include "game/graphics/VirtualScreen.h"
#include "game/graphics/WindowDraw.h"
#include "game/graphics/WindowPart.h"
#include "game/graphics/WindowRecords.h"

ScriptNode* g_backlog = nullptr;
ScriptNode* g_backlogCursor = nullptr;
// Lines used so far on the page being filled, the blank lines between entries included.
// AddBacklogEntry also sets it past the window's size on purpose, to force a new page.
int g_backlogPageLines = 0;
// Whether the last drawing found the cursor over an entry with a voice; UpdateBacklogHover
// compares against it.
int g_backlogHoverVoice = 0;

namespace {
// Raised by every clear, so that a guard held over it knows its entry is gone.
unsigned s_generation = 0;

// A COLORREF holds blue, green and red from the high byte down, so these three are cyan, green and
// yellow.
const COLORREF kEntryColor = 0xFFFF00;
const COLORREF kVoiceColor = 0xFF00;
const COLORREF kVoiceHoverColor = 0xFFFF;

// Blocks made here become node values, and replaced node values go to FreeBlock, so node values
// must come from the process heap too.
char* AllocBlock(size_t size)
{
    return static_cast<char*>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, size));
}

void FreeBlock(void* p)
{
    if (p)
        HeapFree(GetProcessHeap(), 0, p);
}

// A new value block of the node's header and text with "\f" appended; null without memory.
char* BlockWithPageBreak(const ScriptNode* node)
{
    const char* text = EntryText(node);
    size_t len = std::strlen(text);
    // The 3 bytes are the backslash, the letter and the NUL: a text of 5 bytes needs 52 + 5 + 3 =
    // 60.
    char* block = AllocBlock(kBacklogHeaderSize + len + 3);
    if (!block)
        return nullptr;
    std::memcpy(block, node->value, kBacklogHeaderSize);
    std::memcpy(block + kBacklogHeaderSize, text, len);
    std::memcpy(block + kBacklogHeaderSize + len, "\\f", 3);
    return block;
}

bool StrictlyInside(const BacklogHeader* h, int x, int y)
{
    // The edges do not count. In text mode 2 an entry's bottom is the next one's top, and a point
    // on that line belongs to neither.
    return x > h->left && x < h->right && y > h->top && y < h->bottom;
}

bool EndsWithEscape(const char* text, char lower)
{
    size_t len = std::strlen(text);
    if (len < 2)
        return false;
    const char* tail = text + len - 2;
    return tail[0] == '\\' && (tail[1] == lower || tail[1] == lower - 'a' + 'A');
}

// The last entry of the page that begins at cursor.
ScriptNode* PageEnd(ScriptNode* cursor)
{
    ScriptNode* node = cursor;
    // A page still without its page wait ends at the last node, so a caller that needs a finished
    // page must test the result with EntryEndsPage.
    while (node && !EntryEndsPage(node) && node->next)
        node = node->next;
    return node;
}

// Back from node (inclusive) to the nearest entry that ends a page, then on back to the first
// entry of that page.
ScriptNode* StartOfPageEndingAtOrBefore(ScriptNode* node)
{
    while (node && !EntryEndsPage(node))
        node = node->prev;
    if (!node)
        return nullptr;
    while (node->prev && !EntryEndsPage(node->prev))
        node = node->prev;
    return node;
}
} // namespace

BacklogHeader* EntryHeader(ScriptNode* node)
{
    return node && node->value ? static_cast<BacklogHeader*>(node->value) : nullptr;
}

const char* EntryText(const ScriptNode* node)
{
    // A node of another kind reads as empty text, so it never ends a page.
    if (!node || !node->value || node->sigil != SIGIL_BACKLOG)
        return "";
    return static_cast<const char*>(node->value) + kBacklogHeaderSize;
}

bool EntryEndsPage(const ScriptNode* node)
{
    return FindTrailingPageBreak(EntryText(node)) != nullptr;
}

namespace {
const char* SkipSpeakerPart(const char* p)
{
    ++p;
    // Steps by whole characters, because the second byte of a double-byte character may equal "]".
    // A missing "]" ends the walk at the NUL.
    while (*p && *p != ']')
        p += CharBytes(p);
    return *p == ']' ? p + 1 : p;
}
} // namespace

// Moves win's cursor through the text as typing would and leaves the index of the last line used
// in win->line. Besides win it changes g_lineVoice, when the text holds a voice escape.
void MeasureMessageLayout(const char* text, MessageWindow* win, int* hasContent)
{
    int content = 0;
    bool lastWasBreak = false;
    // Behind the new line or redraw escape that ends a message: a "[" there begins the next
    // speaker's line (an entry of a whole page holds every speaker of it).
    bool messageEnded = false;
    const char* p = text ? text : "";
    if (*p == '[') {
        p = SkipSpeakerPart(p);
        win->cursorX = win->originX;
        win->column = 0;
        win->cursorY = static_cast<short>(win->cursorY + LineAdvance(win));
        win->line = 1;
    }
    while (*p) {
        if (*p == '[' && messageEnded) {
            // The name takes a line of its own below the text before it.
            p = SkipSpeakerPart(p);
            if (win->column != 0)
                InTextNewLine(win);
            InTextNewLine(win);
            content = 1;
            lastWasBreak = false;
            messageEnded = false;
            continue;
        }
        messageEnded = false;
        if (IsEscapeChar(*p) && p[1] != '\0') {
            char letter = p[1];
            if (letter == 'n' || letter == 'N') {
                InTextNewLine(win);
                content = 1;
                lastWasBreak = true;
                messageEnded = true;
                p += 2;
                continue;
            }
            if (letter == 'c' || letter == 'C') {
                // The entry keeps the voice as the escape plays it, prefix included, so that
                // a click on it plays the same file.
                char name[kLineVoiceSize];
                p = ReadVoiceName(p + 2, name);
                VoiceEscapePath(name, g_lineVoice, sizeof(g_lineVoice));
                continue;
            }
            if (letter == 'i' || letter == 'I') {
                messageEnded = true;
                p += 2;
                continue;
            }
            // What stands behind a page wait is not measured.
            if (letter == 'f' || letter == 'F')
                break;
            // Only the escape character is passed over here. Before a digit it stays, since the
            // two bytes together fill one cell.
            if (!(letter >= '0' && letter <= '9'))
                ++p; // the character after the escape is taken as text
        }
        size_t bytes = IsEscapeChar(*p) && p[1] >= '0' && p[1] <= '9' ? 2 : CharBytes(p);
        p += bytes;
        content = 1;
        lastWasBreak = false;
        win->cursorX = static_cast<short>(win->cursorX + CharAdvance(win));
        ++win->column;
        // p already stands behind the character, so KeepsLine judges the one that would open the
        // next line.
        if (win->charsPerLine > 0 && win->column >= win->charsPerLine && !KeepsLine(p)) {
            InTextNewLine(win);
            lastWasBreak = true;
        }
    }
    win->cursorX = win->originX;
    win->column = 0;
    // A break at the very end opened a line that nothing stands on, so it is taken back: in a
    // window of 4 lines, two short lines that each end in a new line leave line at 2, which
    // becomes 1.
    if (win->line >= win->lines) {
        win->cursorY = win->originY;
        win->line = 0;
    } else if (lastWasBreak && win->line > 0) {
        --win->line;
    }
    if (hasContent)
        *hasContent = content;
}

void AddBacklogEntry(const char* text)
{
    MessageWindow* bw = g_pBacklogWindow;
    if (!bw || !text)
        return;
    ++g_backlogCount;
    MessageWindow copy = *bw;
    copy.column = 0;
    copy.line = 0;
    int hasContent = 0;
    // Has to come before the voice is copied into the header, because a voice escape in the text
    // sets g_lineVoice here.
    MeasureMessageLayout(text, &copy, &hasContent);
    int lines = copy.line;
    // lines is an index, so one more makes it a count; outside mode 2 another is added for the
    // blank line that DrawBacklogPage leaves between entries. A text whose last line is 1 takes 3
    // lines there, but 2 in mode 2.
    int count = g_textMode != 2 ? lines + 2 : lines + (hasContent ? 1 : 0);

    g_backlogPageLines += count;
    ScriptNode* previous = NodeLast(g_backlog);
    BacklogHeader* prevHeader = EntryHeader(previous);
    // Entries of different text modes do not share a page: lines + 2 is sure to pass the overflow
    // test below.
    if (prevHeader && prevHeader->textMode != g_textMode)
        g_backlogPageLines = bw->lines + 2;

    BacklogHeader header;
    std::memset(&header, 0, sizeof(header));
    header.textMode = g_textMode;
    std::memcpy(header.voice, g_lineVoice, sizeof(header.voice) - 1);
    // Cleared once it is stored, or the next entry would inherit this voice.
    std::memset(g_lineVoice, 0, sizeof(g_lineVoice));
    header.left = bw->originX;
    header.right = header.left + CharAdvance(bw) * bw->charsPerLine;
    int step = g_settings.fontSize + bw->lineSpacing;

    // The 1 lets the last entry's blank line hang over the edge. With 10 lines and entries of 3,
    // three entries use 9; a fourth makes 12, and as 11 > 10 it opens a new page with a count of
    // 3.
    if (g_backlogPageLines - 1 > bw->lines) {
        header.top = bw->originY;
        header.bottom = g_textMode == 2 ? bw->originY + step * count
                                        : bw->originY + step * count - step;
        g_backlogPageLines = count;
        if (previous && !EntryEndsPage(previous)) {
            // The old block has no room for the escape, so the entry gets a new one; without
            // memory it keeps the old.
            if (char* block = BlockWithPageBreak(previous)) {
                FreeBlock(previous->value);
                previous->value = block;
            }
        }
    } else {
        header.bottom = g_textMode == 2 ? bw->originY + step * g_backlogPageLines
                                        : bw->originY + step * g_backlogPageLines - step;
        // With origin 20, step 24, an entry of 3 lines and 6 on the page, top is 20 + 24 * 3 = 92
        // and, outside mode 2, bottom is 20 + 24 * 6 - 24 = 140.
        header.top = bw->originY + step * (g_backlogPageLines - count);
        if (g_textMode == 2) {
            if (FindTrailingPageBreak(text))
                g_backlogPageLines = 0;
        } else if (previous && previous->value) {
            // The page goes on: a page wait at the end of the previous entry is dropped.
            char* prevText = static_cast<char*>(previous->value) + kBacklogHeaderSize;
            if (const char* mark = FindTrailingPageBreak(prevText))
                prevText[mark - prevText] = '\0';
        }
    }
    char name[16];
    std::snprintf(name, sizeof(name), "%d", g_backlogCount);
    NodeAppend(&g_backlog, name, SIGIL_BACKLOG, text, &header);
}

void SetLineVoice(const char* name)
{
    // The whole buffer is cleared, not just its first byte, because AddBacklogEntry copies it by
    // size. A null name therefore means no voice.
    std::memset(g_lineVoice, 0, sizeof(g_lineVoice));
    if (name)
        SjisCopy(g_lineVoice, sizeof(g_lineVoice), name);
}

void DrawBacklogPage(int screen)
{
    MessageWindow* w = g_pBacklogWindow;
    if (!w || !g_pDisplayBits)
        return;
    const BYTE* src = SourceScreenBits(screen);
    int plateW = w->plateWidth > 0 ? w->plateWidth : w->width;
    int plateH = w->plateHeight > 0 ? w->plateHeight : w->height;
    // The right and bottom edges are inclusive: a plate 100 wide at x 10 ends at 109.
    RECT plate = {w->x + w->plateX, w->y + w->plateY, w->x + w->plateX + plateW - 1,
                  w->y + w->plateY + plateH - 1};
    if (src) {
        // Each component becomes an offset of zero or below: at 50 percent a tint component of 55
        // gives -(255 - 55) * 0.5 = -100, and 255 changes nothing.
        double factor = w->tintPercent / 100.0;
        int r = static_cast<int>(-(255 - w->tintColor[0]) * factor);
        int g = static_cast<int>(-(255 - w->tintColor[1]) * factor);
        int b = static_cast<int>(-(255 - w->tintColor[2]) * factor);
        ColorOffsetRect(g_pDisplayBits, src, &plate, r, g, b);
    }
    if (w->frame.pixels && g_pVsDisplay)
        DrawGraphic(&w->frame, w->x + w->frame.x, w->y + w->frame.y, g_pVsDisplay, 0,
                    w->frame.stripsMinus1, 1);
    if (w->state == WND_HIDDEN)
        w->state = WND_SHOWN;
    CursorToOrigin(w);
    CDirtyRect dirty;
    dirty.Reset();
    g_backlogHoverVoice = 0;

    int mx = 0, my = 0;
    GetEventModeLinks()->Cursor(&mx, &my);
    // The drawing routines take their colour from this global, so it is changed for each entry and
    // put back after the loop, which has no other way out.
    COLORREF saved = g_textColor;
    for (ScriptNode* node = g_backlogCursor; node; node = node->next) {
        BacklogHeader* h = EntryHeader(node);
        const char* text = EntryText(node);
        bool last = EntryEndsPage(node) || !node->next;
        g_textColor = kEntryColor;
        if (h && h->voice[0]) {
            g_textColor = kVoiceColor;
            if (StrictlyInside(h, mx, my)) {
                g_textColor = kVoiceHoverColor;
                g_backlogHoverVoice = 1;
            }
        }
        if (!text[0])
            InTextNewLine(w);
        else
            LayoutEntryText(w, text, &dirty);
        if (last)
            break;
        // One new line ends the text and the second leaves the blank line that AddBacklogEntry
        // counted; the two must agree, or the stored areas miss the drawn text.
        if (!h || h->textMode != 2) {
            InTextNewLine(w);
            InTextNewLine(w);
        }
        // After the two new lines above the column is 0, so this acts only in mode 2. An entry
        // that ends with the redraw escape lets the next one go on in the same line.
        if (w->column != 0 && text[0] && !EndsWithEscape(text, 'i'))
            InTextNewLine(w);
    }
    g_textColor = saved;
    if (g_backlogButtons && g_pVsDisplay) {
        for (int i = 0; i < BACKLOG_BUTTON_COUNT; ++i) {
            Graphic* button = &g_backlogButtons[i];
            if (!button->name[0])
                continue;
            if (button->frame != BTN_HOVERED)
                button->frame = BTN_NORMAL;
            DrawGraphic(button, button->x, button->y, g_pVsDisplay, button->frame, 2, 1);
        }
    }
    dirty.Add(w->x, w->y, w->x, w->y, w->width, w->height);
    dirty.Flush();
}

void ReplayBacklogVoice(int x, int y)
{
    for (ScriptNode* node = g_backlogCursor; node; node = node->next) {
        BacklogHeader* h = EntryHeader(node);
        if (h && h->voice[0] && StrictlyInside(h, x, y)) {
            char voice[kLineVoiceSize];
            std::memcpy(voice, h->voice, sizeof(voice) - 1);
            voice[sizeof(voice) - 1] = '\0';
            GetPrinterLinks()->PlayVoice(voice);
        }
        // Later pages have areas at the same coordinates, so the walk must not go past the shown
        // page.
        if (EntryEndsPage(node))
            break;
    }
}

void UpdateBacklogHover(int x, int y)
{
    int hover = 0;
    for (ScriptNode* node = g_backlogCursor; node; node = node->next) {
        BacklogHeader* h = EntryHeader(node);
        if (h && h->voice[0] && StrictlyInside(h, x, y))
            hover = 1;
        if (EntryEndsPage(node))
            break;
    }
    // Only a change of the flag costs a redraw; DrawBacklogPage then sets the flag again from the
    // cursor position it asks for itself.
    if (hover != g_backlogHoverVoice)
        DrawBacklogPage(1);
}

int BacklogMarkPageEnd(ScriptNode** node, void** saved)
{
    ScriptNode* last = NodeLast(g_backlog);
    if (!last || !last->value || EntryEndsPage(last))
        return 0;
    char* block = BlockWithPageBreak(last);
    if (!block)
        return 0;
    *saved = last->value;
    // The old block now belongs to the caller, who must hand it to BacklogRestoreEntry or free it.
    // On the returns of 0 above, neither the list nor the outputs have changed.
    last->value = block;
    *node = last;
    return 1;
}

void BacklogRestoreEntry(ScriptNode** node, void** saved)
{
    // A null node means that nothing is marked. Both pointers are cleared below, so a second call
    // does nothing.
    if (!*node)
        return;
    FreeBlock((*node)->value);
    (*node)->value = *saved;
    *node = nullptr;
    *saved = nullptr;
}

ScriptNode* BacklogLastPage()
{
    // An unfinished page at the end of the list is passed over, unless a CBacklogPageGuard is
    // holding its last entry marked.
    return StartOfPageEndingAtOrBefore(NodeLast(g_backlog));
}

ScriptNode* BacklogFirstPage()
{
    for (ScriptNode* node = g_backlog; node; node = node->next)
        if (EntryEndsPage(node))
            return g_backlog;
    return nullptr;
}

ScriptNode* BacklogPreviousPage(ScriptNode* cursor)
{
    if (!cursor || !cursor->prev)
        return nullptr;
    // cursor is the first entry of its page, so the one before it ends the previous page.
    return StartOfPageEndingAtOrBefore(cursor->prev);
}

ScriptNode* BacklogNextPage(ScriptNode* cursor)
{
    ScriptNode* end = PageEnd(cursor);
    if (!end || !EntryEndsPage(end) || !end->next)
        return nullptr;
    // The following page counts only if it is finished too; otherwise the view stays where it is.
    for (ScriptNode* node = end->next; node; node = node->next)
        if (EntryEndsPage(node))
            return end->next;
    return nullptr;
}

CBacklogPageGuard::CBacklogPageGuard() : m_pNode(nullptr), m_pSaved(nullptr), m_bHeld(0),
                                         m_nGeneration(0)
{
}

CBacklogPageGuard::~CBacklogPageGuard()
{
    Release();
}

int CBacklogPageGuard::Acquire()
{
    // A second call while held must not mark again, as that would lose the saved block. When the
    // newest entry already ends a page, nothing is held and Release has nothing to do.
    if (!m_bHeld) {
        m_bHeld = BacklogMarkPageEnd(&m_pNode, &m_pSaved);
        m_nGeneration = s_generation;
    }
    return m_bHeld;
}

void CBacklogPageGuard::Release()
{
    if (!m_bHeld)
        return;
    // The node may be touched only if no clear has happened since Acquire; otherwise m_pNode
    // points to freed memory.
    if (m_nGeneration == s_generation) {
        BacklogRestoreEntry(&m_pNode, &m_pSaved);
    } else {
        // The list was cleared: the node and its new block are gone, only the old block is ours.
        FreeBlock(m_pSaved);
        m_pNode = nullptr;
        m_pSaved = nullptr;
    }
    m_bHeld = 0;
}

void ClearBacklog()
{
    NodeFreeList(&g_backlog);
    ++s_generation;
    // It pointed into the list just freed.
    g_backlogCursor = nullptr;
    g_backlogPageLines = 0;
    g_backlogCount = 0;
    if (MessageWindow* w = CurrentMessageWindow()) {
        CursorToOrigin(w);
    }
    if (g_pageText)
        g_pageText[0] = '\0';
}
