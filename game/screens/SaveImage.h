#pragma once
#include <windows.h>

#include <string>
#include <vector>

// The saved game as plain values: what the save file of one slot holds, section by section.
// The engine fills it from the running game and applies it back; BuildSaveImage and
// ParseSaveImage turn it into the file's bytes and back.

const size_t SAVE_MEMO_SIZE = 64;
const size_t SAVE_COMMENT_SIZE = 32;
const size_t SAVE_VOICE_SIZE = 32;
const size_t SAVE_FILE_SIZE = 16;
const size_t SAVE_LABEL_SIZE = 32;
const size_t SAVE_PICTURE_SIZE = 16;
const size_t SAVE_BUTTON_NAME_SIZE = 32;
const size_t SAVE_TEXT_MAX = 65535;   // page text and message buffer, without the NUL
const size_t SAVE_NAME_MAX = 242;     // variable names, without the NUL
const int SAVE_CHOICE_MAX = 15;
const int SAVE_SLOT_COUNT = 100;
const DWORD SAVE_WAIT_MAX = 0x7FFFFFFF;  // the longest wait a script can ask for, in ms

// The save comment typed on the save screen, stored in the next save (at most 31 bytes).
extern char g_saveComment[SAVE_COMMENT_SIZE];
// A larger file is no saved game of ours.
const DWORD SAVE_IMAGE_MAX = 16u << 20;

enum SavedFrameKind {
    FRAME_TOP = 0,
    FRAME_JSB = 1,
    FRAME_GSB = 2,
    FRAME_WH = 3,
};

struct SavedFrame {
    int kind;
    std::string file;    // gsb
    std::string section; // jsb, gsb
    std::string label;   // gsb
    int line;            // jsb, gsb, wh
};

// One variable or named constant; a container (`*`) holds its elements.
struct SavedValue {
    std::string name;
    unsigned type; // the sigil byte sign-extended
    int intValue;
    float floatValue;
    std::string text;
    std::vector<SavedValue> elements;
};

struct SavedChoice {
    int x, y, w, h;
    std::string text;
};

struct SavedIcon {
    bool present;
    std::string name;
    int x, y;
    int stripsMinus1; // page and click icons
    int follows;      // page icon
};

struct SavedWindowButton {
    std::string name;
    std::string keyword;
    int x, y;
};

struct SavedWindow {
    BYTE tintColor[4];
    int x, y, width, height, tintPercent;
    int plateX, plateY, plateWidth, plateHeight;
    BYTE plateColor[4];
    int plateOpacity;
    int originX, originY, lineSpacing, charSpacing, lines, charsPerLine;
    SavedIcon frame;
    SavedIcon pageIcon;
    SavedIcon clickIcon;
    bool hasButtons;
    std::vector<SavedWindowButton> buttons;
};

struct SavedSprite {
    std::string name;
    int x, y, stripsMinus1, frame;
    int displayMode, blend, anchor, sequence;
};

struct SavedButton {
    std::string name;
    int x, y;
};

struct SavedGauge {
    BYTE color[4];
    int x, y, width, height, tintPercent, shown, direction, maximum, value;
};

enum SavedWindowEnd {
    SAVE_WINDOW_BY_PAGE = 0, // shown when the page holds text
    SAVE_WINDOW_HIDDEN = 1,
    SAVE_WINDOW_SHOWN = 2,
};

struct SaveGameState {
    std::string memo, comment, voice, scriptFile, section, label;
    int line;
    int messageOffset;
    std::string pageText;
    std::string messageText;
    int musicMode, musicKeep;
    std::string musicName;
    int seMode;
    std::string seName;
    int envMode;
    std::string envName;
    int colorFilter;
    int curWindow;
    int textMode;
    unsigned pending;
    int windowRedrawPending;
    std::vector<SavedFrame> callStack;
    std::vector<SavedValue> vars;
    std::vector<SavedValue> consts;
    std::vector<SavedChoice> choices;
    std::vector<SavedWindow> windows;
    std::vector<SavedSprite> sprites;
    int rasterState, rasterVariant;
    DWORD fillColour;
    int readTextColour;
    // 1 or 2 while a fade to black or white holds the screen, else 0; in the header's first
    // reserved word, which earlier saves leave 0.
    int fadedOut;
    // The text mode the script's lines were read in, -1 for textMode: a mode command after the
    // load may change whether text lines join. Bit 8 of the first reserved word says they were
    // read with the other join than textMode's; earlier saves leave it 0.
    int scriptTextMode;
    // The milliseconds a timed wait had still to run at the save (0 at every other state), in
    // the second reserved word; earlier saves leave it 0, so their wait ends with the redraw.
    DWORD waitLeft;
    // Saved while an effect ran: 1 when the scene comes back as the mosaic mosout ends on. And
    // how the current window stands (a SavedWindowEnd): at an effect's end, or as it stood at
    // the save, kept only at the pending states of SavedWindowStateHeld. Both in the third
    // reserved word (bit 0 the mosaic, bit 1 the window hidden, bit 2 shown), which earlier saves
    // leave 0; a word of other bits, or of both window bits, reads as 0, and window bits at
    // another pending state read as none.
    int mosaicHeld;
    int windowAtEnd;
    std::vector<SavedButton> buttons;
    std::vector<SavedGauge> gauges;

    SaveGameState();
};

// The text mode a saved game's script is numbered in: its scriptTextMode, or textMode.
int SavedScriptTextMode(const SaveGameState& state);

// The pending states at which a save keeps the current window's state: an effect's wait, where
// the window stands as the effect's command left it, and the waits that go on without the
// window, where a fade or wndoff before may have hidden it. At a prompt the player answers in
// the window (click or page wait, choice, typing, backlog) the window stands by the page.
bool SavedWindowStateHeld(unsigned pending);

// "<program folder>\save\file%02d.dat" (thumbnail: "file%02dc.dat"); slot 99 takes number 00.
// Empty for a slot outside 0-99.
std::string SaveSlotPath(int slot, bool thumbnail);
// The number of a slot's file names: slot + 1, and 0 for slot 99.
int SaveSlotNumber(int slot);
// "file%02d.dat" or, with thumbnail, "file%02dc.dat"; false for a slot outside 0-99.
bool SlotFileName(int slot, bool thumbnail, char* out, size_t size);

// A colour's bytes 0..3 in bits 24-31, 16-23, 8-15, 0-7.
unsigned PackSaveColor(const BYTE* bytes);
void UnpackSaveColor(unsigned packed, BYTE* bytes);

// The file's bytes. Texts longer than their field are cut at a whole character.
std::vector<unsigned char> BuildSaveImage(const SaveGameState& state);
// Reads a file's bytes into *state; false, with *state unspecified, when anything in it is out
// of shape: a short or damaged section, a count, length, name or index out of range.
bool ParseSaveImage(const unsigned char* data, size_t size, SaveGameState* state);
