#pragma once
#include <windows.h>

struct Graphic;
struct MessageWindow;

// The effect engine: a table of eight slots, each an effect type and ten parameters, stepped by
// EventTick at most every 33 ms. One effect runs at a time (StartEffect frees the other slots).

enum EffectType : DWORD {
    EFFECT_NONE = 0,
    EFFECT_PAGE_ADVANCE = 1,
    EFFECT_PAGE_CLEAR = 2,
    EFFECT_UD_CUT = 5,
    EFFECT_UD_RGB = 6,
    EFFECT_UD_MASK = 7,
    EFFECT_UD_BL = 9,
    EFFECT_UD_BR = 10,
    EFFECT_UD_BT = 11,
    EFFECT_UD_BB = 12,
    EFFECT_UD_WL = 13,
    EFFECT_UD_WR = 14,
    EFFECT_UD_WT = 15,
    EFFECT_UD_WB = 16,
    EFFECT_UD_ZOOM_IN = 17,
    EFFECT_UD_ZOOM_OUT = 18,
    EFFECT_UD_SHRINK = 19,
    EFFECT_UD_GROW = 20,
    EFFECT_UD_SPIN_IN = 21,
    EFFECT_UD_SPIN_OUT = 22,
    EFFECT_UD_IRIS_IN = 23,
    EFFECT_UD_IRIS_OUT = 24,
    EFFECT_UD_FAN = 25,
    EFFECT_UD_CLOCK = 26,
    EFFECT_UD_BANDS_V = 27,
    EFFECT_UD_BANDS_H = 28,
    EFFECT_UD_MOSAIC = 29,
    EFFECT_UD_BLUR = 30,
    EFFECT_UD_DITHER = 31,
    EFFECT_UD_WAVE = 32,
    EFFECT_UD_COLLAPSE_V = 33,
    EFFECT_UD_COLLAPSE_H = 34,
    EFFECT_EF_L2R = 36,
    EFFECT_EF_R2L = 37,
    EFFECT_EF_T2B = 38,
    EFFECT_EF_B2T = 39,
    EFFECT_EF_SLR = 40,
    EFFECT_EF_STB = 41,
    EFFECT_EF_RLR = 42,
    EFFECT_EF_RRL = 43,
    EFFECT_EF_QUAKE = 44,
    EFFECT_EF_QUAKE_SPLIT = 45,
    EFFECT_EF_BOX1 = 46,
    EFFECT_EF_BOX8 = 53,
    EFFECT_EF_STRIPS = 54,
    EFFECT_BOUT = 55,
    EFFECT_BIN = 56,
    EFFECT_WOUT = 57,
    EFFECT_WIN = 58,
    EFFECT_MOSOUT = 59,
    EFFECT_MOSIN = 60,
    EFFECT_TEXT = 61,
    EFFECT_GAUGE = 62,
    EFFECT_REDRAW = 66,
};

const int EFFECT_SLOT_COUNT = 8;
const int EFFECT_PARAM_COUNT = 10;

// p[0] is the first parameter (p1) and so on; their meaning depends on the type.
struct EffectSlot {
    DWORD type;
    DWORD p[EFFECT_PARAM_COUNT];
};

extern EffectSlot g_effectSlots[EFFECT_SLOT_COUNT];

// Step state of the families, shared by all slots (one effect of a family at a time).
extern int g_udPhase;        // [256] time fraction of the timed ud types
extern int g_blindStep;      // [0]
extern int g_stripeStep;     // [-12]
extern int g_efStep;         // [0]
extern int g_fadeLevel;      // [0]
extern int g_mosaicOutBlock; // [1]
extern int g_mosaicInBlock;  // [64]
extern int g_irisRadius;     // [0]
extern RECT g_zoomRect;      // [0, 0, 0, 0] last rectangle of the shrinking zoom
extern int g_mosoutEnded;    // [0] 1 from mosout's end (or a load of its mosaic) to the next
                             // effect of the screen

// Where the effect engine calls into parts built on their own (window drawing, text layout,
// choices, backlog) and the clock. The built-in methods use what exists and otherwise do
// nothing; tests install fakes.
class CEffectLinks {
public:
    virtual ~CEffectLinks() {}
    virtual DWORD Now();
    // Message windows: source 0 backup, 1 scene, 2 layer, 3 display.
    virtual void DrawMessageWindow(MessageWindow* win, int source, int present);
    // The printer's layout of a page's text (its speaker line, its text, the cursor after it);
    // rest: the untyped rest of the message the text ends in, null after finished messages.
    virtual void LayoutPage(MessageWindow* win, const char* text, const char* rest);
    // The choices laid out in the current window over the plate of that screen's pixels
    // (window shown, plate highlight or grey style, hovered choice).
    virtual void LayOutChoices(int source);
    // The printer's flag that the window is to be drawn again before the next text.
    virtual void SetWindowRedrawPending(int pending);
    // The backlog page drawn again.
    virtual void RedrawBacklogPage();
    // The typed part of the current message: from its start to the read position.
    virtual const char* TypedMessage(size_t* length);
    // The rest of the current message from the read position.
    virtual const char* MessageRest();
    virtual void RedrawWindowsAndLayers(int hidden);
    virtual void UpdateMessageText();
    virtual void EnableSlotMenus();
    virtual void Present(int x, int y, int w, int h);
};

CEffectLinks* SetEffectLinks(CEffectLinks* links);
CEffectLinks* GetEffectLinks();

void StartEffect(DWORD type, DWORD p1 = 0, DWORD p2 = 0, DWORD p3 = 0, DWORD p4 = 0,
                 DWORD p5 = 0, DWORD p6 = 0, DWORD p7 = 0, DWORD p8 = 0, DWORD p9 = 0,
                 DWORD p10 = 0);
void RemoveEffect(int slot);
// Frees every slot and sets the family counters back (ResetEffectState).
void ClearEffects();
// Both runners; non-zero when either ran.
int UpdateAnimations();
int UpdateTransition();
int UpdateEffects();
int UpdateSpriteAnimations();
// The family counters back at their start values.
void ResetEffectState();

// Skip modes or the effects-off setting.
bool EffectsSkipping();
// Elapsed time from start, 0 while the clock reads before it.
DWORD EffectElapsed(DWORD now, DWORD start);
// elapsed × scale / ms in 64 bits, held to INT_MAX; a duration of 0 counts as over.
int EffectPhase(DWORD elapsed, DWORD scale, DWORD ms);
// The common end of an effect in slot.
void EndEffect(int slot);
// The colour that a fade to black or white holds the screen in until the next fade in or
// transition; false while no fade holds.
bool FadedSceneColour(COLORREF* colour);
// While a fade holds, the scene and layer screens (and the backup screen with backup) are filled
// with its colour, so that whatever draws the windows draws them over it; true when one holds.
bool HoldFadedScene(bool backup);
// The current window's text put back after a redraw, drawn from source; present says
// whether the window's own drawing is presented. rest: when the page ends inside the message
// being typed, the untyped rest of it (see TypedPage).
void RestoreWindowText(int source, int present, const char* page, const char* rest = nullptr);
// The page as typed so far (page text plus the typed part of the current message), into out.
// Returns the untyped rest of that message when the page ends inside it, else null.
const char* TypedPage(char* out, size_t size);

// How a load's redraw leaves the current window (its ninth parameter): shown when there is page
// text, or as the effect that ran at the save left it. Its tenth is 1 when the loaded scene is
// the mosaic mosout ends on.
enum RedrawWindow {
    REDRAW_WINDOW_BY_PAGE = 0,
    REDRAW_WINDOW_HIDDEN = 1,
    REDRAW_WINDOW_SHOWN = 2,
};

// What the effect in slot 0 leaves behind when it ends, for a game saved while it runs, so that
// its load comes back as the effect would have ended.
struct EffectEnd {
    int fadedOut;      // the fade held at the end (0 none, 1 black, 2 white), -1: as it stands
    int sprite;        // the sprite a slide moves, -1: none
    short x, y;        // where that sprite ends
    bool mosaic;       // the scene stands as the mosaic mosout ends on
    int window;        // a RedrawWindow: the current window at the end
    bool redraw;       // a load's redraw, which gives back the pending state and the flag below
    DWORD pending;
    int windowRedrawPending;
};
// False when slot 0 holds no effect of the screen (free, typing, a page clear or a gauge).
bool RunningEffectEnd(EffectEnd* end);
// The place a slide (slot e) leaves its sprite g at: x after a slide left or right, y after one
// up or down, the other coordinate as g has it.
void SlideEndPlace(const EffectSlot& e, const Graphic& g, short* x, short* y);
// The scene screen turned into the picture mosout ends on.
void MosaicSceneAsMosoutEnds();
// The scene is still the mosaic mosout ended on: no effect of the screen since, and the full
// redraw its command asked for not yet taken.
bool MosoutMosaicStands();

// The per-type steps; each returns 1 when it drew or ended.
int StepEffect(int slot);
int StepEfEffect();
