#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "CommandTestState.h"
#include "game/engine/ScriptConstants.h"
#include "game/engine/script/Commands.h"
#include "game/engine/script/ScriptHost.h"
#include "game/graphics/SpriteRecords.h"
#include "tests/game/engine/effects/EffectFixtures.h"

using namespace effects_test;

namespace {
using Boxes = std::vector<std::string>;
const DWORD CLOCK = 0xC10C;

class EffectCommands : public EffectTestOf<CommandTest> {
protected:
    void SetUp() override
    {
        EffectTestOf<CommandTest>::SetUp();
        AppendScriptConstants(&g_namedConsts);
        m_links.now = 50000;
        g_pending = PND_NONE;
    }
    void TearDown() override
    {
        FreeSpriteRecords();
        FreeMaskRecord();
        EffectTestOf<CommandTest>::TearDown();
    }
};

struct StartCase {
    const char* line;
    DWORD type;      // 0: nothing starts
    DWORD p[6];      // CLOCK stands for the clock at the start
};

const StartCase kStarts[] = {
    {"ud(OL_CUTIN)", EFFECT_UD_CUT, {0, 0, 800, 600, 0, 0}},
    {"ud(OL_RGB)", EFFECT_UD_RGB, {0, 0, 800, 600, 1000, CLOCK}},
    {"ud(OL_RGB,250)", EFFECT_UD_RGB, {0, 0, 800, 600, 250, CLOCK}},
    {"ud(OL_MASK,\"\",0)", EFFECT_UD_MASK, {0, 0, 800, 600, 1000, CLOCK}},
    {"ud(OL_MASK,\"\",300)", EFFECT_UD_MASK, {0, 0, 800, 600, 300, CLOCK}},
    {"ud(OL_BL)", EFFECT_UD_BL, {0, 0, 800, 600, 12, 0}},
    {"ud(OL_BB,5)", EFFECT_UD_BB, {0, 0, 800, 600, 5, 0}},
    {"ud(OL_WL)", EFFECT_UD_WL, {0, 0, 800, 600, 12, 0}},
    {"ud(OL_WB,3)", EFFECT_UD_WB, {0, 0, 800, 600, 3, 0}},
    {"ud(19)", EFFECT_UD_ZOOM_IN, {0, 0, 800, 600, 1000, CLOCK}},
    {"ud(36,70)", EFFECT_UD_COLLAPSE_H, {0, 0, 800, 600, 70, CLOCK}},
    {"ud(3,500)", EFFECT_UD_CUT, {0, 0, 800, 600, 0, 0}},
    {"ud(14)", EFFECT_UD_CUT, {0, 0, 800, 600, 0, 0}},
    {"ud(37)", EFFECT_UD_CUT, {0, 0, 800, 600, 0, 0}},
    {"ud(-1)", EFFECT_UD_CUT, {0, 0, 800, 600, 0, 0}},
    {"ef(1,EF_L2R,10,20,30)", EFFECT_EF_L2R, {1, 10, 20, 30, 1000, CLOCK}},
    {"ef(0,EF_B2T,10,20,30,400)", EFFECT_EF_B2T, {0, 10, 20, 30, 400, CLOCK}},
    {"ef(1,EF_SLR,5,5,5,5)", EFFECT_EF_SLR, {1, 0, 0, 0, 0, 0}},
    {"ef(ALL,EF_STB)", EFFECT_EF_STB, {0xFFFFFFFFu, 0, 0, 0, 0, 0}},
    {"ef(1,EF_RRL)", EFFECT_EF_RRL, {1, 0, 0, 0, 0, 0}},
    {"ef(1,18,5,6,500)", EFFECT_EF_QUAKE, {1, 5, 6, 15, 0, 0}},
    {"ef(1,19,5,6,32)", EFFECT_EF_QUAKE_SPLIT, {1, 5, 6, 0, 0, 0}},
    {"ef(1,20)", EFFECT_EF_BOX1, {1, 0, 0, 0, 0, 0}},
    {"ef(1,28)", EFFECT_EF_STRIPS, {1, 0, 0, 0, 0, 0}},
    // No such effect: a cut stands in for it, so that the wait it begins ends.
    {"ef(1,5)", EFFECT_UD_CUT, {0, 0, 800, 600, 0, 0}},
    {"ef(1,29)", EFFECT_UD_CUT, {0, 0, 800, 600, 0, 0}},
    {"ef(1,13)", EFFECT_UD_CUT, {0, 0, 800, 600, 0, 0}},
    // A sprite it cannot move: nothing starts and nothing waits.
    {"ef(2,EF_L2R,0,0,10)", 0, {}},
    {"ef(ALL,EF_L2R,0,0,10)", 0, {}},
    {"ef(-7,EF_SLR)", 0, {}},
    {"bout()", EFFECT_BOUT, {1000, CLOCK, 0, 0, 0, 0}},
    {"bin(300)", EFFECT_BIN, {300, CLOCK, 0, 0, 0, 0}},
    {"wout()", EFFECT_WOUT, {1000, CLOCK, 0, 0, 0, 0}},
    {"win(20)", EFFECT_WIN, {20, CLOCK, 0, 0, 0, 0}},
    {"mosout()", EFFECT_MOSOUT, {0, 0, 800, 600, 0, 0}},
    {"mosin()", EFFECT_MOSIN, {0, 0, 800, 600, 0, 0}},
    // A negative duration or count is taken as none given: the default, never a wait of some
    // 49 days.
    {"ud(OL_RGB,-5)", EFFECT_UD_RGB, {0, 0, 800, 600, 1000, CLOCK}},
    {"ud(OL_MASK,\"\",-1)", EFFECT_UD_MASK, {0, 0, 800, 600, 1000, CLOCK}},
    {"ud(OL_BR,-3)", EFFECT_UD_BR, {0, 0, 800, 600, 12, 0}},
    {"ud(OL_WT,-12)", EFFECT_UD_WT, {0, 0, 800, 600, 12, 0}},
    {"ud(26,-2147483647)", EFFECT_UD_IRIS_OUT, {0, 0, 800, 600, 1000, CLOCK}},
    {"ef(0,EF_B2T,10,20,30,-400)", EFFECT_EF_B2T, {0, 10, 20, 30, 1000, CLOCK}},
    {"ef(1,18,5,6,-500)", EFFECT_EF_QUAKE, {1, 5, 6, 0, 0, 0}},
    {"bout(-5)", EFFECT_BOUT, {1000, CLOCK, 0, 0, 0, 0}},
    {"bin(-1)", EFFECT_BIN, {1000, CLOCK, 0, 0, 0, 0}},
    {"wout(-300)", EFFECT_WOUT, {1000, CLOCK, 0, 0, 0, 0}},
    {"win(-20)", EFFECT_WIN, {1000, CLOCK, 0, 0, 0, 0}},
};

// Started with a negative duration, each timed effect ends in its default time.
TEST_F(EffectCommands, ANegativeDurationEndsInTheDefaultTime)
{
    for (const char* line : {"ud(OL_RGB,-5)", "ud(OL_MASK,\"\",-5)", "ud(OL_BL,-5)", "ud(22,-5)",
                             "bout(-5)", "bin(-5)", "wout(-5)", "win(-5)"}) {
        SCOPED_TRACE(line);
        ClearEffects();
        ResetEffectState();
        g_pending = PND_NONE;
        Run({"spr(2)", line});
        DWORD type = g_effectSlots[0].type;
        int ticks = TicksUntilGone(type, 100);
        EXPECT_GT(ticks, 0);
        EXPECT_LE(ticks, 31);
        EXPECT_EQ(PND_NONE, g_pending);
    }
}

TEST_F(EffectCommands, EachCommandStartsItsEffectWithTheDefaults)
{
    for (const StartCase& c : kStarts) {
        SCOPED_TRACE(c.line);
        ClearEffects();
        g_effectSlots[0].type = EFFECT_GAUGE;
        g_pending = PND_NONE;
        m_links.now = CLOCK;
        Boxes shown = Run({"spr(2)", c.line});
        if (c.type == 0) {
            EXPECT_EQ(static_cast<DWORD>(EFFECT_GAUGE), g_effectSlots[0].type);
            EXPECT_EQ(PND_NONE, g_pending);
            continue;
        }
        EXPECT_EQ(c.type, g_effectSlots[0].type);
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ(c.p[k], g_effectSlots[0].p[k]) << "p" << (k + 1);
        EXPECT_EQ(PND_EFFECT, g_pending);
    }
}

TEST_F(EffectCommands, AHeldWaitBecomesAHeldEffect)
{
    for (const char* line : {"ud(1)", "bout()", "mosin()", "ef(1,EF_SLR)"}) {
        SCOPED_TRACE(line);
        g_pending = PND_HOLD;
        Run({"spr(2)", line});
        EXPECT_EQ(PND_HOLD_EFFECT, g_pending);
    }
}

TEST_F(EffectCommands, WindowsAreHiddenOrKeptAsEachCommandSays)
{
    struct Case {
        const char* line;
        int current; // state of the current window (it starts shown)
        int other;   // state of the other window (it starts hidden by wndoff)
    };
    const Case cases[] = {
        {"ud(OL_CUTIN)", WND_SHOWN, WND_OFF},
        {"ud(OL_RGB)", WND_OFF, WND_OFF},
        {"ef(1,EF_SLR)", WND_SHOWN, WND_OFF},
        {"ef(1,20)", WND_OFF, WND_OFF},
        {"ef(1,5)", WND_OFF, WND_OFF},
        {"ef(1,13)", WND_SHOWN, WND_OFF},
        {"bout()", WND_OFF, WND_OFF},
        {"mosin()", WND_HIDDEN, WND_OFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ASSERT_TRUE(MakeWindows(2));
        g_curWindow = 0;
        WindowAt(0)->state = WND_SHOWN;
        WindowAt(1)->state = WND_OFF;
        Run({"spr(2)", c.line});
        EXPECT_EQ(c.current, WindowAt(0)->state);
        EXPECT_EQ(c.other, WindowAt(1)->state);
    }
}

// ef with a type that starts no effect: the windows are hidden, the script waits, and the wait
// ends on the next tick with the scene on the screen.
TEST_F(EffectCommands, EfWithoutAnEffectStillWaitsAndTheWaitEnds)
{
    ASSERT_TRUE(MakeWindows(1));
    g_curWindow = 0;
    WindowAt(0)->state = WND_SHOWN;
    VsFill(g_pVsScene, Ref(kNew));
    VsFill(g_pVsDisplay, Ref(kOld));
    Run({"spr(2)", "ef(0,5)"});
    EXPECT_EQ(PND_EFFECT, g_pending);
    EXPECT_EQ(WND_OFF, WindowAt(0)->state);
    EXPECT_EQ(1, g_fullRedraw);
    EXPECT_EQ(1, TicksUntilGone(EFFECT_UD_CUT));
    EXPECT_EQ(PND_NONE, g_pending);
    EXPECT_EQ(kNew, PixelOf(g_pVsDisplay, 400, 300)) << "the window is gone from the screen";

    g_pending = PND_HOLD;
    Run({"ef(0,5)"});
    EXPECT_EQ(PND_HOLD_EFFECT, g_pending);
}

TEST_F(EffectCommands, UdShowsTheOldPictureFromTheLayerAndComposesTheNewOne)
{
    // The last composition lies in the layer screen; the new scene is a plain fill.
    VsFill(g_pVsLayer, Ref(kOld));
    VsFill(g_pVsDisplay, Ref(0x123456));
    Run({"fill(0,0,255)", "ud(OL_RGB)"});
    EXPECT_EQ(kOld, PixelOf(g_pVsBackup, 3, 3));
    EXPECT_EQ(kOld, PixelOf(g_pVsDisplay, 3, 3));
    EXPECT_EQ(0xFF0000u, PixelOf(g_pVsScene, 3, 3));
}

// A fade out hides the windows with the scene it fades; a fade in with the settled picture under
// them (the held fade's colour), so no glimpse of the new scene shows before the fade begins.
TEST_F(EffectCommands, FadesHideTheWindowsWithThePictureTheyStartFrom)
{
    struct Case {
        const char* line;
        DWORD underWindow;
    };
    const Case cases[] = {
        {"bout()", 0xFF0000},
        {"wout()", 0xFF0000},
        {"mosout()", 0xFF0000},
        {"bin()", kOld},
        {"win()", 0xFFFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ASSERT_TRUE(MakeWindows(1));
        g_curWindow = 0;
        MessageWindow* w = WindowAt(0);
        w->state = WND_SHOWN;
        w->x = 100;
        w->y = 380;
        w->width = 600;
        w->height = 200;
        VsFill(g_pVsBackup, Ref(kOld));
        VsFill(g_pVsDisplay, Ref(0x123456));
        Run({"fill(0,0,255)", c.line});
        EXPECT_EQ(c.underWindow, PixelOf(g_pVsDisplay, 400, 480));
        EXPECT_EQ(WND_OFF, w->state);
    }
}

// The mosaics show the composed scene, so a held fade ends with them; the fades out and in set
// it through the command table and their own end.
TEST_F(EffectCommands, TheMosaicsEndAHeldFade)
{
    for (const char* line : {"mosout()", "mosin()"}) {
        SCOPED_TRACE(line);
        *GetScriptHost().pFadedOut = 1;
        Run({"spr(2)", line});
        EXPECT_EQ(0, *GetScriptHost().pFadedOut);
    }
}

TEST_F(EffectCommands, WinStartsFromWhite)
{
    Run({"fill(0,0,0)", "win(500)"});
    EXPECT_EQ(0xFFFFFFu, PixelOf(g_pVsDisplay, 400, 300));
}

TEST_F(EffectCommands, MaskNamesGetTheirExtensionWithinTheNameField)
{
    Boxes shown = Run({"ud(OL_MASK,\"wipe01\",0)"});
    ASSERT_EQ(1u, shown.size());
    EXPECT_NE(std::string::npos, shown[0].find("wipe01.msk")) << shown[0];
    ASSERT_NE(nullptr, g_ppMaskPicture);
    // Twelve bytes and ".msk" do not fit the record's 15: refused, the record untouched.
    shown = Run({"ud(OL_MASK,\"abcdefghijkl\",0)"});
    EXPECT_EQ(1u, shown.size());
    EXPECT_EQ('\0', g_ppMaskPicture[0]->name[0]);
    EXPECT_EQ(static_cast<DWORD>(EFFECT_UD_MASK), g_effectSlots[0].type);
}

TEST_F(EffectCommands, MonoSelectsAFilterAndFiltersShownPictures)
{
    CFlatPicture bg(4, 4, 0xFF0000, "bg");
    CFlatPicture hidden(4, 4, 0xFF0000, "");
    Sprites({&bg, &hidden});
    Run({"mono(-1)"});
    EXPECT_EQ(FILTER_NONE, g_colorFilter);
    EXPECT_EQ(0xFF0000u, reinterpret_cast<DWORD*>(bg.pixels)[0] & 0xFFFFFF);
    Run({"mono(0)"});
    EXPECT_EQ(FILTER_MONO, g_colorFilter);
    DWORD grey = reinterpret_cast<DWORD*>(bg.pixels)[0] & 0xFFFFFF;
    EXPECT_EQ(grey & 0xFF, (grey >> 8) & 0xFF);
    EXPECT_EQ(grey & 0xFF, (grey >> 16) & 0xFF);
    EXPECT_EQ(0xFF0000u, reinterpret_cast<DWORD*>(hidden.pixels)[0] & 0xFFFFFF);
    g_colorFilter = 0;
    g_ppSprites = nullptr;
}

TEST_F(EffectCommands, RasterSwitchesStateAndVariant)
{
    struct Case {
        const char* line;
        int state, variant;
    };
    const Case cases[] = {{"raster(1)", 1, 0}, {"raster(2)", 1, 1}, {"raster(7)", 1, 1},
                          {"raster(1)", 1, 0}, {"raster(0)", 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Run({c.line});
        EXPECT_EQ(c.state, g_rasterState);
        EXPECT_EQ(c.variant, CoreRasterVariant());
    }
    g_rasterState = 0;
    CoreRasterVariant() = 0;
}

// A clock that each pump moves on by 10 ms; the ticks it sees.
class CTickingLinks : public CEventModeLinks {
public:
    DWORD now = 5000;
    int pumps = 0;
    DWORD Now() override { return now; }
    bool Pump() override
    {
        ++pumps;
        now += 10;
        return true;
    }
    bool UpdateAnimations() override { return false; }
};

TEST_F(EffectCommands, RasterStopWaitsForTheDistortionUnlessTheBackgroundIsEmpty)
{
    CTickingLinks ticking;
    CEventModeLinks* previous = SetEventModeLinks(&ticking);
    // Nothing to distort: reset at once, no wait.
    Run({"raster(1)", "raster(0)"});
    EXPECT_EQ(0, g_rasterState);
    EXPECT_EQ(0, ticking.pumps);
    // A shown background that never settles here: the wait gives up after 151 ticks, about
    // 33 ms apart, also while skipping.
    CFlatPicture bg(800, 600, kOld, "bg");
    Sprites({&bg});
    g_advanceMode = ADV_SKIP_HOLD;
    m_core.m_dwLastEventTick = ticking.now;
    Run({"raster(1)", "raster(0)"});
    EXPECT_EQ(3, g_rasterState);
    EXPECT_GE(ticking.pumps, 151 * 3);
    EXPECT_LE(ticking.pumps, 151 * 4 + 4);
    g_advanceMode = ADV_NORMAL;
    SetEventModeLinks(previous);
    g_rasterState = 0;
    g_ppSprites = nullptr;
}

TEST_F(EffectCommands, AnimatedSpriteTestByIndexAndKind)
{
    CFlatPicture bg(4, 4, 0, "bg");
    CFlatPicture parts(4, 4, 0, "p");
    CFlatPicture frames(4, 4, 0, "f");
    CFlatPicture off(4, 4, 0, "");
    parts.kind = 2;
    frames.kind = 3;
    off.kind = 1;
    Sprites({&bg, &parts, &frames, &off});
    const int which[] = {0, 1, 2, 3, 4, 99, -1, -2, -3, -4, -5, INT_MIN};
    const int expected[] = {0, 1, 1, 0, 0, 0, 1, 1, 0, 1, 0, 0};
    for (size_t i = 0; i < sizeof(which) / sizeof(which[0]); ++i)
        EXPECT_EQ(expected[i], IsAnimatedSpriteShown(which[i])) << which[i];
    g_ppSprites = nullptr;
    EXPECT_EQ(0, IsAnimatedSpriteShown(-1));
}

} // namespace
