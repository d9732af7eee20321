#pragma once
#include <windows.h>

#include "game/engine/message/MessageText.h"
#include "game/engine/script/CommandsSystem.h" // g_textColor, g_textShadow

struct MessageWindow;
class CDirtyRect;

// The message text printer: the typewriter, the immediate layout routines and the window redraw.
// All of it draws into the display screen at the current message window's text cursor.

extern char g_speaker[kSpeakerSize];
extern DWORD g_lastCharTime;
extern int g_windowRedrawPending;    // 1 after "\i": the next text line redraws the window
// g_windowRedrawPending after a load that left the window hidden with text on its page: the next
// text line shows the window with its page, as every redraw does, and goes on after it.
const int WINDOW_REDRAW_LOADED_PAGE = 2;
// A stored redraw value as the game takes it: the loaded page's, the escape's for any other non-zero.
inline int KnownWindowRedraw(unsigned value)
{
    return value == WINDOW_REDRAW_LOADED_PAGE ? WINDOW_REDRAW_LOADED_PAGE : value ? 1 : 0;
}
extern char g_lineVoice[kLineVoiceSize];

const COLORREF READ_TEXT_COLOR = 0xDBA7FF;
const COLORREF GREY_TEXT_COLOR = 0xC0C0C0;
const int TEXT_EFFECT_TYPE = 61;

// What the printer needs of the rest of the program. The built-in links draw through the
// screen's text output and reach the clock, the sound, the menus and the read marks; tests
// install their own (a cell sink).
class CPrinterLinks {
public:
    virtual ~CPrinterLinks() {}
    virtual DWORD Now();
    // One character of bytes (1 or 2) at (x, y) on the display screen in colour.
    virtual void DrawText(int x, int y, const char* text, int bytes, COLORREF colour);
    virtual void DrawWindow(MessageWindow* win, int source, int present);
    virtual void PlayVoice(const char* path);
    // Posts WM_COMMAND id with lParam to the main window.
    virtual void PostMenuCommand(int id, LPARAM lParam);
    // The current line was read before (its read mark lies past it).
    virtual bool LineRead();
    virtual void MarkLineRead();
    virtual void SaveReadMarks();
    virtual void EnableSaveLoadMenus();
    virtual void DisableSaveLoadMenus();
    virtual bool ReadColouring(); // the core's read-text colouring flag
    virtual void ShowMessage(const char* text, const char* caption);
    // The name window's area drawn again from the scene screen, no name in it.
    virtual void DrawNameBox(MessageWindow* win);
    virtual int NameBoxWidth();
    virtual int NameBoxHeight();
};

CPrinterLinks* SetPrinterLinks(CPrinterLinks* links); // null restores the built-in ones
CPrinterLinks* GetPrinterLinks();

int CharAdvance(const MessageWindow* win);
int LineAdvance(const MessageWindow* win);
// The in-text new line: origin x, column 0, one line down, wrapping to the top after the last.
void InTextNewLine(MessageWindow* win);
// The new line at the end of a message: the line counter may reach the number of lines.
void EndOfMessageNewLine(MessageWindow* win);
// The new line that ends a message, or a page-mode empty line, in the page text.
extern const char kMessageEnd[3];
// The window's rectangle (its frame picture's size when it has both) as (x, y, w, h).
RECT WindowArea(const MessageWindow* win);

void PrintMessage();
void DrawCharAt(int x, int y, const char* text);
void DrawCharAtCursor(MessageWindow* win, const char* text);
void LayoutText(MessageWindow* win, const char* text, CDirtyRect* dirty = nullptr);
// The same for a choice's text, which is never drawn in the read-text colour: the page above it
// keeps the colour its lines were typed in, whatever the redraw.
void LayoutChoiceText(MessageWindow* win, const char* text);
void DrawSpeakerName(MessageWindow* win, const char* name, CDirtyRect* dirty, int resetLine,
                     int nameWindow);
// Where DrawSpeakerLine puts a name: by the window's frame picture (NAME_BY_FRAME), or 0 (between
// 【 and 】) or 1 (the name window) as DrawSpeakerName's flag.
const int NAME_BY_FRAME = -1;
// The speaker's name (in the name window when the frame picture has pixels, between 【 and 】
// otherwise), then the cursor at the first column of the next line with both counters 0: where
// a speaker's text begins, typed or laid out again. The first speaker of a page takes the
// window's first line; afterText: a later one, whose name (inline) or text (name window) takes
// the line after the text before it, and whose name replaces the one in the name window.
void DrawSpeakerLine(MessageWindow* win, const char* name, CDirtyRect* dirty = nullptr,
                     bool afterText = false, int nameStyle = NAME_BY_FRAME);
// A page laid out again as the typewriter laid it: the speaker line of each message that begins
// with "[" (the page's first and every later speaker), its text, and the cursor where typing
// left it. rest: the untyped rest of the message that the text ends in; null when the text ends
// with finished messages, whose last new line is then a message's end.
void LayoutPage(MessageWindow* win, const char* text, const char* rest);
// A backlog entry's text from the cursor on, as LayoutPage lays a page out after other text, its
// speakers' names always between 【 and 】.
void LayoutEntryText(MessageWindow* win, const char* text, CDirtyRect* dirty);
// rest: as for LayoutPage, when text ends inside the message being typed.
void RedrawMessageWindow(int screen, int present, const char* text, const char* rest = nullptr);
// The cursor and counters as laying out the page text from the origin leaves them; nothing is
// drawn.
void PlaceCursorAfterPage(MessageWindow* win);
void ExpandMessageText(const char* source);

// Appends to the page text, cut so that it always fits its buffer.
void AppendPageText(const char* text, size_t len);
