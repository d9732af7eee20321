#pragma once
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "framework/MessageListener.h"
#include "game/graphics/Surface.h"
#include "game/screens/Screen.h"
#include "game/screens/ScreenLinks.h"

// Links whose clock moves only when a message step sleeps (one millisecond per sleep), whose keys
// are what the test says, and which record the cursor, sound and font calls.
class CFakeScreenLinks : public CScreenLinks {
public:
    DWORD m_now = 5000;
    int m_nNowCalls = 0;
    int m_nPauses = 0;
    POINT m_cursor = {0, 0};
    std::set<unsigned> m_down;
    std::function<int(unsigned)> m_keys; // overrides m_down when set
    std::vector<unsigned> m_polls;
    std::vector<POINT> m_moves;
    std::vector<int> m_volumes;
    std::vector<int> m_stops;
    HDC m_windowDC = NULL;
    int m_nMenuUpdates = 0;
    bool m_bHasFont = false;
    LOGFONTA m_antiFont = {};
    std::vector<LOGFONTA> m_fontsSet;

    DWORD Now() override
    {
        ++m_nNowCalls;
        return m_now;
    }
    void Pause(DWORD) override
    {
        ++m_nPauses;
        m_now += 1;
    }
    int IsKey(CKeyManager*, unsigned code, POINT* out) override
    {
        m_polls.push_back(code);
        if (out)
            *out = m_cursor;
        if (m_keys)
            return m_keys(code);
        return m_down.count(code) ? 1 : 0;
    }
    void MoveCursorTo(int x, int y) override
    {
        POINT pt = {x, y};
        m_moves.push_back(pt);
        m_cursor = pt;
    }
    void UpdateMenuBar(HWND) override { ++m_nMenuUpdates; }
    HDC WindowDC() override { return m_windowDC; }
    void StopSoundChannel(int channel) override { m_stops.push_back(channel); }
    void SetChannelVolumeRaw(int channel, int raw) override
    {
        if (channel == SCREEN_CHANNEL_MUSIC)
            m_volumes.push_back(raw);
    }
    bool GetAntiFont(LOGFONTA* font) override
    {
        if (m_bHasFont)
            *font = m_antiFont;
        return m_bHasFont;
    }
    void SetAntiFont(const LOGFONTA* font, HDC) override { m_fontsSet.push_back(*font); }
};

// A top-level test window whose messages go to a listener list, as the main window's do.
class CScreenTestWindow {
public:
    CScreenTestWindow();
    ~CScreenTestWindow();
    HWND m_hWnd;
    CMessageListenerList m_Listeners;
};

// A small screen of the tests: an 800×600 DIB back buffer with its view, a button table, and a
// record of every frame it presents and every handler it runs.
class CProbeScreen : public CScreen {
public:
    struct Shown {
        DWORD time;
        BYTE pixel[4]; // the display's pixel at (m_nProbeX, m_nProbeY)
    };

    CProbeScreen();
    ~CProbeScreen() override;

    // Attaches to the window with the back buffer and readies the screen as its Init would.
    bool Open(CScreenTestWindow* window);

    void Init() override
    {
        m_calls.push_back("init");
        m_bRunning = 1;
        m_nResult = 0;
    }
    void Frame() override { m_calls.push_back("frame"); }
    void OnDecide() override { Handler("decide"); }
    void OnCancel() override { Handler("cancel"); }
    void OnUp() override { Navigate(KEY_UP, false); Handler("up"); }
    void OnDown() override { Navigate(KEY_DOWN, false); Handler("down"); }
    void OnLeft() override { Navigate(KEY_LEFT, false); Handler("left"); }
    void OnRight() override { Navigate(KEY_RIGHT, false); Handler("right"); }
    void OnCtrl() override { Handler("ctrl"); }
    void Present(int sx, int sy, int w, int h, int dx, int dy, HDC hdc) override;
    void DrawButton(int index, int pressed) override
    {
        m_drawn.push_back(index * 10 + pressed);
    }
    bool IsButtonActive(int index) override { return m_greyed.count(index) == 0; }
    int NavigationTarget(int hover, unsigned key) override;

    using CScreen::CreateWorkSurfaces;
    using CScreen::CrossFade;
    using CScreen::DrawFocusFrame;
    using CScreen::FadeInFromBlack;
    using CScreen::FadeOutToBlack;
    using CScreen::FadeOutWithMusic;
    using CScreen::HitTestButtons;
    using CScreen::MakeView;
    using CScreen::PresentAll;
    using CScreen::PresentWithMenuShift;
    using CScreen::ReleaseWorkSurfaces;
    using CScreen::RestoreScreenFont;
    using CScreen::RunFade;
    using CScreen::SelectScreenFont;
    using CScreen::SetButtons;
    using CScreen::UpdateHover;
    using CScreen::WorkSurface;
    void SetHover(int index) { m_nHover = index; }
    void SetResult(int result) { m_nResult = result; }
    void SetRunning(int running) { m_bRunning = running; }

    CSurface m_Buffer; // owns the back buffer's DC and pixels
    CSurface m_View;   // view 0 on it
    ScreenBufferDesc m_Desc;
    std::vector<Shown> m_shown;
    std::vector<std::string> m_calls;
    std::vector<int> m_drawn;
    std::set<int> m_greyed;
    int m_nProbeX = 0;
    int m_nProbeY = 0;
    std::function<void()> m_onPresent;
    // Cursor-key targets: row per hover index (SCREEN_NO_HOVER last), columns up, down, left, right.
    std::vector<std::vector<int>> m_navigation;

private:
    void Handler(const char* name)
    {
        m_calls.push_back(name);
        m_bRunning = 0;
    }
};

// Fills a 32-bit surface with one pixel value (bytes B, G, R, A).
void FillBytes(CSurface* surface, BYTE b, BYTE g, BYTE r, BYTE a);

// One row of a screen's navigation table: from the hover, the key leads to the target
// (SCREEN_NO_HOVER: the cursor stays).
struct NavigationCase {
    int hover;
    unsigned key;
    int target;
};

// Runs a screen's cursor-key handlers over the whole table: each handler waits for its key's
// release, and then the cursor lies at the target's centre, or has not moved.
template <typename Screen>
void ExpectNavigation(Screen* screen, CFakeScreenLinks* links, const ScreenButton* buttons,
                      const std::vector<NavigationCase>& cases,
                      const std::function<void(Screen*, int)>& setHover)
{
    for (const NavigationCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "hover " << c.hover << " key " << c.key);
        setHover(screen, c.hover);
        links->m_moves.clear();
        screen->SetRunning(1);
        // The key is held for two more polls, so the handler must wait for its release.
        int held = 3;
        links->m_keys = [&](unsigned code) { return code == c.key && held-- > 0 ? 1 : 0; };
        switch (c.key) {
        case KEY_UP: screen->OnUp(); break;
        case KEY_DOWN: screen->OnDown(); break;
        case KEY_LEFT: screen->OnLeft(); break;
        case KEY_RIGHT: screen->OnRight(); break;
        default: ADD_FAILURE() << "not a cursor key"; break;
        }
        links->m_keys = nullptr;
        EXPECT_LE(held, 0) << "the handler did not wait for the key's release";
        if (c.target == SCREEN_NO_HOVER) {
            EXPECT_TRUE(links->m_moves.empty());
        } else {
            ASSERT_EQ(1u, links->m_moves.size());
            POINT centre = ButtonCentre(buttons[c.target]);
            EXPECT_EQ(centre.x, links->m_moves[0].x);
            EXPECT_EQ(centre.y, links->m_moves[0].y);
        }
    }
}
