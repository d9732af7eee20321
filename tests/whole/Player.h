#pragma once
#include <windows.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

class CProgramDriver;
class CTempDir;

// What the whole-program tests do to a running game as its player would: read what the window
// shows, click, press keys, wait for captions, and quit through the quit question.

// The START section of a script made of the given statement lines.
std::string Script(std::initializer_list<const char*> lines);
// Starts exe under game and waits for its main window; NULL when either fails.
HWND RunGame(CProgramDriver* game, const std::string& exe);
// Copies the game into dir with that START script (the empty one when start is empty) and runs it.
HWND StartGame(CProgramDriver* game, const CTempDir& dir, const std::string& start);
// Answers the game's quit question with OK and expects a clean end.
void AnswerQuitQuestion(CProgramDriver* game);
// Copies the game into dir with the sample's pictures (the brand logo left out, so the script
// starts at once) and its list files, and runs it with a START section of these lines.
HWND StartWithSamplePictures(CProgramDriver* game, const CTempDir& dir, const std::string& lines);
// Copies the game into dir with these pictures in its grp folder (file name, bytes), an empty
// save folder and a START section of these lines; runs it, brings it to the front and rests the
// cursor at (400, 100). NULL when any of that fails.
HWND StartWithPictures(CProgramDriver* game, const CTempDir& dir,
                       const std::vector<std::pair<std::string, std::string>>& pictures,
                       const std::string& lines);
// Copies the game into dir with the sample's pictures, an empty save folder (holding settings as
// its system.dat when not empty) and a START script that opens the save screen, runs it and
// brings its window to the front; NULL when any of that fails.
HWND StartAtSaveScreen(CProgramDriver* game, const CTempDir& dir,
                       const std::string& settings = std::string());
// On the save screen: clicks on the first slot row (up to three, since a loaded machine may lose
// one) until the panel with its comment box shows; false when box never shows.
bool OpenCommentPanel(HWND hwnd, HWND box);
// The window that holds the keyboard focus in the thread of the game's window.
HWND FocusOf(HWND hwnd);
// Waits up to 10 s until the game is in front, brought there again while it is not, and box
// holds its keyboard.
bool WaitForKeyboardIn(HWND hwnd, HWND box);
// The movie's window: a visible child of the main window that is not the save screen's comment
// box; NULL while there is none.
HWND FindMovieWindow(HWND window);
// Asks the game to close, then answers its quit question.
void QuitGame(CProgramDriver* game, HWND hwnd);
// The menu's save item of slot (0-99) in the game that runs in dir, answered with OK as a player
// answers it; the file it wrote, once written whole and the question gone (empty when not).
std::string SaveFromMenu(CProgramDriver* game, HWND hwnd, const CTempDir& dir, int slot = 0);
// What a save file holds (~0u or -1 where the file is too short): the pending state (the 20th of
// the words behind the header's page and message texts, each padded with zero bytes to whole
// words), the read position in the message and the message's length in bytes.
unsigned SavedPending(const std::string& file);
int SavedMessageOffset(const std::string& file);
int SavedMessageLength(const std::string& file);

// The colour the window shows at a client point, read from the screen.
COLORREF ClientPixel(HWND hwnd, int x, int y);
// Each channel within tolerance of the wanted one.
bool Near(COLORREF c, int r, int g, int b, int tolerance = 4);
bool Near(COLORREF c, COLORREF want, int tolerance = 4);
bool WaitForPixel(HWND hwnd, int x, int y, int r, int g, int b, int tolerance = 4,
                  DWORD timeoutMs = 10000);
bool WaitForCaption(HWND hwnd, const std::string& caption, DWORD timeoutMs = 15000);

// The game polls its devices, so presses are held for a while, as a player's are. A click puts
// the cursor on the client point, lets the game see it there, presses and lets go.
struct CClickPace {
    DWORD settleMs = 250;
    DWORD holdMs = 250;
    DWORD afterMs = 150;
};
void Click(HWND hwnd, int x, int y, const CClickPace& pace = CClickPace(), bool right = false);
// A press of the left or right button wherever the cursor is.
void PressMouse(bool right, DWORD holdMs);
// Moves the cursor to the client point with a mouse-move event (hover effects see it).
void MoveMouseTo(HWND hwnd, int x, int y);
// Turns the mouse wheel by notches (positive: away from the player) with the cursor on the
// client point and the game in front.
void TurnWheel(HWND hwnd, int x, int y, int notches);
// A key pressed, held and let go.
void PressKey(WORD vk, DWORD holdMs = 250, DWORD afterMs = 400);
void SendKey(WORD vk, bool up);

// The colours the screen shows in a rectangle of the screen, row by row (one read of the
// screen, not a read per pixel); empty when the read fails.
std::vector<COLORREF> ScreenPixels(int x, int y, int w, int h);
// The same for a client rectangle of the window.
std::vector<COLORREF> ClientPixels(HWND hwnd, const RECT& rc);
std::vector<COLORREF> ClientPixels(HWND hwnd, int x, int y, int w, int h);
// The pixels farther than tolerance from colour in some channel.
int CountNotNear(const std::vector<COLORREF>& pixels, COLORREF colour, int tolerance = 40);
// The pixels of two reads of one rectangle farther apart than tolerance in some channel; what
// one read has more than the other counts as changed.
int CountChanged(const std::vector<COLORREF>& a, const std::vector<COLORREF>& b, int tolerance);
// A read of the client rectangle that no longer changes (two reads 0.4 s apart alike, 10 s at
// most): what the game has finished drawing there.
std::vector<COLORREF> SettledClientPixels(HWND hwnd, int x, int y, int w, int h);
// Types the text with the X server's keyboard (xdotool) into whatever window has the focus, as
// a player's keyboard would; true when xdotool ran and succeeded.
bool TypeWithKeyboard(const std::string& text);
