#pragma once
#include <windows.h>

#include "game/graphics/Graphic.h"

// The on-screen records that scripts make besides pictures: message windows, script buttons and
// gauges. Each kind lies in a heap array of record pointers ended by −1; every record is a
// zero-filled heap block. The fields are filled from scripts and saved games: readers check them.

const int BUTTON_KEYWORD_SIZE = 32;

// The button states, kept in the picture's frame.
enum ButtonState {
    BTN_NORMAL = 0,
    BTN_PRESSED = 1,
    BTN_HOVERED = 2,
    BTN_OFF = 3,
};

// A script button: a picture of three stacked states, then the action of a window button
// ("savemenu", "loadmenu", "calllog", "startskip"; empty for the buttons of g_ppButtons). Shown
// when the picture's name is not empty. Window buttons chain through graphic.next.
struct ScriptButton {
    Graphic graphic;
    char keyword[BUTTON_KEYWORD_SIZE];
};

// The window states.
enum WindowState {
    WND_HIDDEN = 0, // not yet drawn
    WND_SHOWN = 1,
    WND_OFF = 2,    // hidden by wndoff; the next text or wndon shows it again
};

struct MessageWindow {
    BYTE tintColor[4];       // red, green, blue of the wndon and backlog plate offsets
    short x, y;
    short width, height;
    signed char tintPercent;
    BYTE state;              // WindowState
    short cursorX, cursorY;  // relative to x, y
    signed char column, line;
    signed char charSpacing, lineSpacing;
    signed char charsPerLine, lines;
    short originX, originY;  // relative to x, y
    BYTE plateColor[4];      // red, green, blue
    short plateX, plateY, plateWidth, plateHeight;
    BYTE plateOpacity;       // percent
    Graphic frame;           // x, y relative to the window
    Graphic pageIcon;
    int pageIconFollows;     // −1: placed at the text cursor at each page wait
    Graphic clickIcon;
    ScriptButton* buttons;   // first window button
};

// The text cursor at the window's text origin, its first column of its first line.
inline void CursorToOrigin(MessageWindow* w)
{
    w->cursorX = w->originX;
    w->cursorY = w->originY;
    w->column = 0;
    w->line = 0;
}

struct Gauge {
    BYTE color[4];           // red, green, blue
    short x, y, width, height;
    signed char tintPercent; // 0 solid; > 0 added; < 0 subtracted
    BYTE shown;
    WORD direction;          // 0 grows from the left
    WORD maximum;
    WORD value;
};

const int BACKLOG_BUTTON_COUNT = 5;

extern MessageWindow** g_ppWindows;     // ended by −1, or null
extern Gauge** g_ppGauges;              // ended by −1, or null
// g_ppButtons (SceneGlobals.h) holds ScriptButton records through their leading Graphic.
extern MessageWindow* g_pBacklogWindow;
extern Graphic* g_backlogButtons;       // BACKLOG_BUTTON_COUNT records, or null
extern int g_curWindow;                 // index into g_ppWindows; −1 none

#define WINDOW_LIST_END GRAPHIC_LIST_END(MessageWindow*)
#define GAUGE_LIST_END GRAPHIC_LIST_END(Gauge*)

// Counts and records by index; null for an index that names no record.
int WindowCount();
MessageWindow* WindowAt(int index);
MessageWindow* CurrentMessageWindow();
int ButtonCount();
ScriptButton* ButtonAt(int index);
int GaugeCount();
Gauge* GaugeAt(int index);

// Replace an array by count new zero-filled records (count below 0 counts as 0); false, with the
// array removed, when memory runs out.
bool MakeWindows(int count);
bool MakeButtons(int count);
bool MakeGauges(int count);
// Free an array with every record and its pictures.
void FreeWindows();
void FreeButtons();
void FreeGauges();
// A window's pictures and its button chain; the record stays.
void FreeWindowPictures(MessageWindow* win);
void FreeWindowButtons(MessageWindow* win);

// The backlog window with its start-up fields and its five button pictures.
bool MakeBacklogRecords();
void FreeBacklogRecords();

// A COLORREF-ordered 0xRRGGBB script colour into a record's red, green, blue bytes.
void SetRecordColor(BYTE* rgb, int value);
