#pragma once
#include <windows.h>

#include "framework/KeyCode.h"
#include "framework/Lock.h"
#include "framework/MessageListener.h"
#include "game/graphics/DrawGraphic.h" // SCREEN_WIDTH, SCREEN_HEIGHT

class CKeyManager;
class CSurface;

// The hover index of no button.
const int SCREEN_NO_HOVER = 255;
// The sound channels a screen touches.
const int SCREEN_CHANNEL_MUSIC = 0;
const int SCREEN_CHANNEL_VOICE = 2;

// A buffer handed to a screen: the memory DC that Present copies from and its pixels
// (32-bit B, G, R, A, rows top-down).
struct ScreenBufferDesc {
    HDC dc;
    void* bits;
    int width;
    int height;
    int bitsPerPixel;
};

// A button of a screen's static table: its rectangle on the screen and where its pictures lie
// in the screen's chip or button surface.
struct ScreenButton {
    int x, y, w, h;
    int normalX, normalY;
    int hoverX, hoverY;
    int pressedX, pressedY;
    int selectedX, selectedY;
    int enabled; // written at run time by the screens that grey buttons
};

// The index of the first button of table whose rectangle holds (x, y), edges included on all
// four sides, or SCREEN_NO_HOVER; active (null: every button) skips greyed or hidden ones.
int HitTestButtonTable(const ScreenButton* table, int count, int x, int y,
                       bool (*active)(const ScreenButton&) = nullptr);
// The point the cursor warps to for a button.
POINT ButtonCentre(const ScreenButton& button);
// The button's rectangle on screen.
RECT ButtonRect(const ScreenButton& button);
// Where a chip button's picture lies: pressed while hovered and pressed, hover while hovered,
// else normal.
POINT ChipSource(const ScreenButton& b, bool hovered, bool pressed);

// The fade table T: T[a][b] = b × (a + 1) / 256, level a and channel value b.
void BuildFadeTable(BYTE* table);

// The cross-fade table X, 256 planes of 256 × 256 bytes (16 MB, on the heap):
// X[k][a][b] = min(255, T[k][a] + T[255 − k][b]), a the incoming and b the outgoing byte.
class CCrossFadeTable {
public:
    CCrossFadeTable();
    ~CCrossFadeTable();

    // Fills the table from T, allocating it on first use; false when memory runs out.
    bool Build(const BYTE* fadeTable);
    void Release();
    bool IsBuilt() const { return m_pTable != nullptr; }
    // Plane k (a × 256 + b), or null while the table is not built.
    const BYTE* Plane(int k) const;

private:
    CCrossFadeTable(const CCrossFadeTable&) = delete;
    CCrossFadeTable& operator=(const CCrossFadeTable&) = delete;

    BYTE* m_pTable;
};

enum FadeKind {
    FADE_IN = 0,    // from black into a picture
    FADE_OUT = 1,   // from a picture into black
    FADE_CROSS = 2, // from the display into a picture
};

// One member of the family of timed fades: the level (T row or X plane) of each step goes from
// firstLevel by levelStep, steps times.
struct FadeVariant {
    FadeKind kind;
    int firstLevel;
    int levelStep;
    int steps;
    DWORD stepMs;           // least time per step; 0: the next step follows at once
    bool effectsOffApplies; // the effects-off setting shows the end state at once
    bool musicFade;         // the music follows the picture down
};

extern const FadeVariant FADE_IN_32;
extern const FadeVariant FADE_OUT_32;
extern const FadeVariant FADE_OUT_MUSIC_32;
extern const FadeVariant CROSS_FADE_32;
extern const FadeVariant LOGO_FADE_IN_8;
extern const FadeVariant LOGO_FADE_OUT_16;
extern const FadeVariant STAFF_CROSS_FADE_IN_8;
extern const FadeVariant STAFF_CROSS_FADE_OUT_16;
extern const FadeVariant STAFF_FADE_OUT_MUSIC_4;

// How a screen runs one fade.
enum FadeFlags : unsigned {
    FADE_NO_STEP_TIME = 0x1,  // no least time per step
    FADE_NO_END_STATE = 0x2,  // the last step stays on screen
    FADE_POLL_CANCEL = 0x4,   // cancel held ends the fade and the screen
    FADE_STOP_MUSIC = 0x8,    // a fade-out stops the music channel at its end
};

// How a fade ended.
enum FadeResult {
    FADE_DONE = 0,      // every step ran
    FADE_SKIPPED = 1,   // Ctrl ended it early
    FADE_CANCELLED = 2, // cancel ended it and the screen
    FADE_LEFT = 3,      // the screen stopped running; nothing more was drawn
};

// The music volume of a music fade at amount k (0…255) from the player's level (0 loudest).
int MusicFadeVolume(int playerLevel, int k);

// The base of the game's modal screens: attached to the main window's listeners while it runs,
// it pumps the messages itself, dispatches keys to its handlers, draws into the display buffer
// and shows it in the window.
class CScreen : public IMessageListener {
public:
    CScreen();
    ~CScreen() override;

    LRESULT OnMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
    virtual int Start();
    virtual void Present(int sx, int sy, int w, int h, int dx, int dy, HDC hdc);
    virtual int EventLoop();
    virtual void Init() {}
    virtual void Frame() {}
    virtual void OnDecide() {}
    virtual void OnCancel() {}
    virtual void OnUp() {}
    virtual void OnDown() {}
    virtual void OnLeft() {}
    virtual void OnRight() {}
    virtual void OnCtrl() {}

    // 1 attached; 0 refused because the window was closed during an earlier screen.
    int Attach(const ScreenBufferDesc* back, HWND hwnd, CKeyManager* keys,
               CMessageListenerList* listeners);
    void Detach();
    // One message step; the running flag.
    int PumpMessages();
    void WaitKeyRelease(unsigned code);

    int IsRunning() const { return m_bRunning; }
    int GetResult() const { return m_nResult; }
    int IsClosing() const { return m_bClosing; }
    int GetMouseX() const { return m_nMouseX; }
    int GetMouseY() const { return m_nMouseY; }
    int GetHover() const { return m_nHover; }
    int GetLastDrawnHover() const { return m_nLastDrawnHover; }
    const BYTE* GetFadeTable() const { return m_FadeTable; }

protected:
    // Draws at the rectangle's own place, the menu bar's height higher while the full-screen
    // menu bar is shown; hdc 0 is the window DC the game keeps.
    void PresentWithMenuShift(int sx, int sy, int w, int h, int dx, int dy, HDC hdc);
    // The whole screen through Present.
    void PresentAll();
    // IsKey with the screen's mouse point, which it refreshes.
    int IsKeyDown(unsigned code);

    // Run-protocol helpers: a view on a handed buffer, and the work surfaces with heap pixels.
    struct WorkSurface {
        CSurface* surface;
        int width;
        int height;
        const char* failMessage;
    };
    static void MakeView(CSurface* view, const ScreenBufferDesc* desc);
    // A picture of the screen's set into dst (LoadBmp24File, LoadPxlFile); one that cannot be
    // loaded is named in the picture message, so a game maker learns which one is missing.
    static int LoadScreenBmp(const char* name, CSurface* dst);
    static int LoadScreenPxl(const char* name, CSurface* dst);
    // The picture message for name, by whether the file is there at all.
    static void ReportScreenPicture(const char* name);
    // 1 ok; 0 after the failing surface's message, with the ones made before released again.
    int CreateWorkSurfaces(const WorkSurface* list, int count);
    static void ReleaseWorkSurfaces(const WorkSurface* list, int count);

    // The screen font for the anti-aliased renderer, and the renderer's own font again.
    void SelectScreenFont(int height);
    void RestoreScreenFont();

    // The timed fades; source and picture lie in the display at (sx, sy) of theirs.
    FadeResult RunFade(const FadeVariant& variant, unsigned flags, CSurface* display,
                       const CSurface* picture, int sx, int sy, const CCrossFadeTable* cross);
    FadeResult FadeInFromBlack(CSurface* display, const CSurface* source,
                               const FadeVariant& variant = FADE_IN_32, unsigned flags = 0);
    FadeResult FadeOutToBlack(CSurface* display, const CSurface* source,
                              const FadeVariant& variant = FADE_OUT_32, unsigned flags = 0);
    FadeResult FadeOutWithMusic(CSurface* display, const CSurface* source,
                                const FadeVariant& variant = FADE_OUT_MUSIC_32,
                                unsigned flags = 0);
    FadeResult CrossFade(CSurface* display, const CSurface* picture, int sx, int sy,
                         const CCrossFadeTable* cross, const FadeVariant& variant = CROSS_FADE_32,
                         unsigned flags = 0);

    // Buttons: the screen's table, the hover, its redraw and the cursor keys.
    void SetButtons(const ScreenButton* table, int count);
    // Whether a button may be hovered (greyed and hidden ones may not).
    virtual bool IsButtonActive(int) { return true; }
    // Draws one button in its state (index SCREEN_NO_HOVER: what the screen shows for none).
    virtual void DrawButton(int, int) {}
    // The target of a cursor key from a hover index, or SCREEN_NO_HOVER.
    virtual int NavigationTarget(int, unsigned) { return SCREEN_NO_HOVER; }
    // true when the hover index differs from the one last drawn highlighted.
    bool HitTestButtons();
    void UpdateHover();
    // Waits for the key's release and moves the cursor to the target's centre.
    void Navigate(unsigned key, bool waitAfter);
    void MoveCursorToButton(int index);
    // A one-pixel outline of rc in colour.
    static void DrawFocusFrame(const RECT& rc, CSurface* surface, COLORREF colour);

    HWND m_hWnd;
    int m_bRunning;
    int m_nResult;
    int m_nMouseX;
    int m_nMouseY;
    int m_bClosing;
    CMessageListenerList* m_pListeners;
    CKeyManager* m_pKeys;
    ScreenBufferDesc m_Back;
    CLock m_Lock;
    BYTE m_FadeTable[256 * 256];

    const ScreenButton* m_pButtons;
    int m_nButtons;
    int m_nHover;
    int m_nLastDrawnHover;

private:
    CScreen(const CScreen&) = delete;
    CScreen& operator=(const CScreen&) = delete;

    void FadeStep(FadeKind kind, int level, CSurface* display, const CSurface* picture, int sx,
                  int sy, const CCrossFadeTable* cross);
    void FadeEndState(FadeKind kind, CSurface* display, const CSurface* picture, int sx, int sy);

    LOGFONTA m_SavedFont;
    bool m_bSavedFontValid;
    HFONT m_hScreenFont;
    HGDIOBJ m_hPrevFont;
};
