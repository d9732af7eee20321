#pragma once
#include <windows.h>

// What the game is waiting for. The values are compared for equality, never as bit masks.
enum PendingState : unsigned {
    PND_NONE = 0,
    PND_EFFECT = 1,
    PND_WAIT = 2,
    PND_PAUSE = 4,
    PND_PPROMPT = 8,
    PND_FPROMPT = 0x10,
    PND_SLCT = 0x20,
    PND_BUTTON = 0x40,
    PND_PRINT = 0x80,
    PND_MOVIE = 0x1000,
    PND_FADE = 0x2000,
    PND_HOLD = 0x10000,
    PND_HOLD_EFFECT = 0x20000,
    PND_BACKLOG = 0x80000000u,
};

// How text advances.
enum AdvanceMode : unsigned {
    ADV_NOSKIP = 0,
    ADV_NORMAL = 1,
    ADV_FLUSH = 2,
    ADV_SKIP_HOLD = 4,
    ADV_SKIP_CHOICE = 8,
};

// The four 800x600 screens, as the event mode names them to the drawing code.
enum EventScreen {
    EVS_LAYER = 0,
    EVS_SCENE = 1,
    EVS_BACKUP = 2,
    EVS_DISPLAY = 3,
};

typedef void (*ModeFunction)();

extern PendingState g_pending;
extern PendingState g_pendingSaved;
extern AdvanceMode g_advanceMode;
extern ModeFunction g_modeFunction;
extern DWORD g_waitDuration;
extern DWORD g_waitStart;
extern DWORD g_autoAdvanceDeadline;
extern DWORD g_lastPageClear;

// The tick's frame gate (1: the next pass is a working pass) and the wait icon's time base,
// which the printer sets to 0 when a wait begins.
extern int g_frameGate;
extern int g_promptFrame;

// Shortest time a page stays on screen while skipping.
const DWORD PAGE_CLEAR_INTERVAL_MS = 64;
// Duration of one frame of the animated wait icon.
const DWORD PROMPT_FRAME_MS = 66;
// The mark a page clear started after a pick carries (its second parameter): the pick released
// its choice itself, so the clear's end owes the script no wait.
const DWORD PAGE_CLEAR_AFTER_PICK = 1;

// What the end of a music or ambient fade leaves pending: it releases the wait for the fade
// alone; a prompt the player answers, the backlog or any other wait goes on waiting.
PendingState PendingAfterFadeEnd(PendingState pending);
// What the end of a page clear leaves pending: it releases the page wait (or the typing or
// skip that handed its page over to it); one started after a pick releases nothing, so what the
// script began to wait for since keeps waiting. The backlog stays open either way.
PendingState PendingAfterPageClear(PendingState pending, DWORD mark);

// Longest auto-advance delay; keeps the deadline comparable across the clock's wrap.
const DWORD AUTO_ADVANCE_MAX_DELAY_MS = 0x3FFFFFFF;

// The wait icon as the current message window shows it (a picture of stacked frames).
struct PromptIcon {
    int present;      // the window has this icon (its name is not empty)
    int x, y;         // relative to the window
    int width, height;
    int stripsMinus1; // frames in the picture, minus one
};

// The fields of the current message window that the wait icon needs.
struct PromptWindow {
    int exists;
    int state;        // 0 hidden, 1 shown, 2 hidden by wndoff
    int x, y;
    COLORREF plateColor;
    int plateOpacity; // percent
    int hasFrame;     // a frame picture with a name
    int frameWidth, frameHeight;
    PromptIcon pageIcon;
    PromptIcon clickIcon;
};

struct PlateOffsets {
    int red, green, blue;
};

// Everything the event mode does in other parts of the engine goes through this object; the
// methods here do nothing (or report "nothing there"), and the parts of the engine that own
// windows, pictures, effects, sound and the interpreter fill them in. Tests install fakes.
class CEventModeLinks {
public:
    virtual ~CEventModeLinks() {}

    // Clock and message pump.
    virtual DWORD Now();
    virtual bool Pump();

    // Interpreter and input.
    virtual void RunScriptStep();     // ScriptStep on the innermost script context
    virtual void Decide(int fromKey); // EventDecide
    virtual void PrintMessage();
    virtual void SetRunningCommand(int index); // g_commandIndex
    virtual void ClearLineVoice();
    virtual void ResetRootMessagePointers();
    virtual void EmptyPageText();

    // Effect engine: the type in a slot, -1 for a free slot.
    virtual int EffectType(int slot);
    virtual void StartEffect(int type); // for the current window
    virtual void StartEffectFor(int type, int p1); // p1 a window
    // The page clear in slot 0 follows a pick, or the mark it carries (0 for none).
    virtual void MarkPageClearAfterPick();
    virtual DWORD PageClearMark();
    virtual void RemoveEffect(int slot);
    virtual void ClearEffects();
    virtual bool UpdateAnimations();

    // Sound: the voice channel's state and the fades of music and ambient sound.
    virtual bool VoicePlaying();
    virtual bool RunFadeStep(); // true when a fade ended
    virtual void StopFades();

    // Message windows.
    virtual PromptWindow CurrentWindow();
    virtual void ResetAllWindows();          // cursor at the origin, counters 0, state 2
    virtual void ResetCurrentWindow();       // the same for the current window only
    virtual void ClearCurrentWindowPage();   // cursor at the origin, counters 0, drawn (1, 1)
    virtual int WindowCount();
    virtual int WindowState(int);
    virtual void SetWindowState(int, int);
    virtual void RedrawMessageWindows();     // RedrawMessageWindow(1, 0, 0)

    // Pictures: sprite 0 is the background.
    virtual int SpriteCount();
    virtual bool SpriteShown(int index);
    virtual int SpriteDisplayMode(int index);
    virtual void SetSpriteDisplayMode(int index, int mode);
    virtual void DrawSprite(int index, EventScreen target); // at its place, frame and strips
    virtual void FillWithTopLeftPixel(EventScreen target);
    // While a fade to black or white holds: scene, backup and layer in its colour, and true.
    virtual bool HoldFadedScene();
    virtual void CopyScreen(EventScreen from, EventScreen to);
    virtual void ResetSprites();               // names emptied, strips 0, position 0
    virtual void ResetButtonsAndGauges();      // buttons off, gauges hidden
    virtual void FillScreensBlack();
    virtual void SetDisplayCurrent();

    // The wait icon's drawing.
    virtual bool AnimatedSpriteShown();
    virtual bool RasterRunning();
    virtual void DrawPlate(const RECT&, EventScreen, const PlateOffsets&);
    virtual void DrawFramePart(const RECT&);
    virtual void DrawPromptIcon(bool, int, int, int);  // page icon?, x, y, frame
    virtual void BeginDirty();
    virtual void AddDirty(const RECT&);
    virtual void FlushDirty();

    // Menu and window.
    virtual void EnableSaveLoadMenus();
    virtual HWND ActiveWindow();
    virtual void Cursor(int* x, int* y);
    virtual void MoveCursor(int x, int y); // the application's cursor (CAppLinks::MoveCursorTo)
    virtual void AttachMenu(HWND hwnd, HMENU menu); // SetMenu and DrawMenuBar
    virtual void RepositionCommentEdit(int menuShown);
};

// Installs the links (null restores the built-in ones); returns the previous ones.
CEventModeLinks* SetEventModeLinks(CEventModeLinks* links);
CEventModeLinks* GetEventModeLinks();

void InitEventMode();
void EventStep();
void EventTick();
void UpdateMessageText();
void WaitPumping(int periods);
void ResetMessageWindow();
// Stores an integer in the script variable `reg`; false when there is no memory for it.
bool SetScriptResult(int value);
void RedrawWindowsAndLayers(int hidden);
int UpdateFullScreenMenuBar(HWND hwnd, int* x, int* y);

// The clock time at which auto-advance may leave the prompt of a line of charCount characters
// that starts typing at now. Never 0 (0 means "no deadline").
DWORD AutoAdvanceDeadline(DWORD now, int charCount, int msPerChar, int extraSeconds,
                          int minSeconds);
// Whether now has reached deadline; 0 counts as reached. Holds across the clock's wrap.
bool AutoAdvanceDue(DWORD now, DWORD deadline);

// The frame count usable for a strip picture of the given height (at least one frame, no more
// frames than rows), minus one.
int UsableStripsMinus1(int stripsMinus1, int height);
// The wait icon's rectangle on screen (one frame of the strip) for a window at (winX, winY).
RECT PromptIconRect(int winX, int winY, const PromptIcon& icon);
// The frame to show at now; restarts the animation in *promptFrame when it has run through.
int PromptIconFrame(DWORD now, int* promptFrame, int stripsMinus1);
// Colour offsets that darken the backdrop under a plate of colour and opacity percent.
PlateOffsets WindowPlateOffsets(COLORREF plateColor, int plateOpacity);
