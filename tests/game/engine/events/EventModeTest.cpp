/*
 * Drives the event mode's step, tick and redraw functions with gtest, replacing the clock, message
 * pump, sprites, windows and drawing behind CEventModeLinks with a recording fake. Tests put the
 * event mode's globals and the fake's fields into a known state, call one function, then compare
 * the globals with what the fake recorded. SetUp must install the fake and reset the shared
 * globals before each test body, and TearDown puts back the links and settings. Timing is
 * deterministic because the clock moves only when a test sets it or the code under test pumps.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/engine/message/MessageFixture.h"
#include "game/core/NodeList.h"
#include "game/core/Settings.h"
#include "game/engine/events/EventMode.h"
#include "game/engine/ScriptStorage.h"
#include "game/screens/MainMenu.h"

namespace {
// A clock that each pump moves on by one millisecond, and a log of what the event mode asked for.
class CFakeEventLinks : public CEventModeLinks {
public:
    // Starts far above 0, so that globals reset to 0 count as long past. With g_lastPageClear at
    // 0, for example, the first page clear is already due.
    DWORD now = 100000;
    int pumps = 0;
    bool pumpResult = true;
    // The type of the effect in slot 0, or -1 when the slot is empty. Tests plant a type here to
    // simulate a running effect.
    int effect0 = -1;
    bool voice = false;
    bool fadeEnds = false;
    bool animations = false;
    PromptWindow window = {};
    std::vector<std::string> log;
    std::vector<int> decisions;
    std::vector<int> iconFrames;
    int scriptSteps = 0;

    // Sprites for the redraw: shown flag and display mode.
    std::vector<bool> spriteShown;
    // Runs parallel to spriteShown and must have the same length: SpriteCount() reads only
    // spriteShown, and both are indexed without a bounds check.
    std::vector<int> spriteMode;
    std::vector<int> windowStates;
    HWND active = NULL;
    int cursorX = 0, cursorY = 0;
    std::vector<HMENU> menus;

    DWORD Now() override { return now; }
    bool Pump() override
    {
        ++pumps;
        // Loops that wait by pumping end only because time passes here. With a fixed clock such a
        // loop would never reach its deadline.
        ++now;
        return pumpResult;
    }
    void RunScriptStep() override { ++scriptSteps; }
    void Decide(int fromKey) override { decisions.push_back(fromKey); }
    void PrintMessage() override { log.push_back("print"); }
    // Only slot 0 can hold an effect. Every other slot reads as empty, so outcomes depend on
    // effect0 alone.
    int EffectType(int slot) override { return slot == 0 ? effect0 : -1; }
    void StartEffect(int type) override { log.push_back("start" + std::to_string(type)); }
    void RemoveEffect(int slot) override
    {
        // Removing slot 0 also empties effect0, so a later EffectType(0) returns -1 and tests can
        // check that the slot was really released.
        log.push_back("remove" + std::to_string(slot));
        if (slot == 0)
            effect0 = -1;
    }
    void ClearEffects() override { log.push_back("clearEffects"); }
    bool UpdateAnimations() override { return animations; }
    bool VoicePlaying() override { return voice; }
    bool RunFadeStep() override { return fadeEnds; }
    // Says what the running page clear was started for. 0 stands for an ordinary one that releases
    // its wait; PAGE_CLEAR_AFTER_PICK marks one that must leave the pending state alone.
    DWORD pageClearMark = 0;
    DWORD PageClearMark() override { return pageClearMark; }
    void StopFades() override { log.push_back("stopFades"); }
    PromptWindow CurrentWindow() override { return window; }
    void ClearCurrentWindowPage() override { log.push_back("clearPage"); }
    void EmptyPageText() override { log.push_back("emptyPage"); }
    void ResetRootMessagePointers() override { log.push_back("rootPointers"); }
    void DrawFramePart(const RECT&) override { log.push_back("framePart"); }
    void DrawPromptIcon(bool page, int x, int y, int frame) override
    {
        // The position goes into the log, but the frame number goes into iconFrames, so tests can
        // follow the animation by order without parsing text.
        log.push_back(std::string(page ? "page" : "click") + "Icon@" + std::to_string(x) + "," +
                      std::to_string(y));
        iconFrames.push_back(frame);
    }
    void AddDirty(const RECT& r) override
    {
        // Only the size is logged, so an entry such as "dirty16x16" proves the extent of the
        // rectangle but not its position.
        log.push_back("dirty" + std::to_string(r.right - r.left) + "x" +
                      std::to_string(r.bottom - r.top));
    }

    int SpriteCount() override { return static_cast<int>(spriteShown.size()); }
    bool SpriteShown(int i) override { return spriteShown[i]; }
    int SpriteDisplayMode(int i) override { return spriteMode[i]; }
    void SetSpriteDisplayMode(int i, int mode) override { spriteMode[i] = mode; }
    void DrawSprite(int i, EventScreen target) override
    {
        // The target is logged as its number, which relies on EventScreen converting implicitly to
        // an integer. Expected entries therefore read like "draw0@1".
        log.push_back("draw" + std::to_string(i) + "@" + std::to_string(target));
    }
    void FillWithTopLeftPixel(EventScreen target) override
    {
        log.push_back("fill@" + std::to_string(target));
    }
    void CopyScreen(EventScreen from, EventScreen to) override
    {
        log.push_back("copy" + std::to_string(from) + ">" + std::to_string(to));
    }
    bool faded = false;
    bool HoldFadedScene() override
    {
        // Logs only when a fade is held, so the expected logs of ordinary redraws need no entry
        // for this query.
        if (faded)
            log.push_back("holdFade");
        return faded;
    }
    int WindowCount() override { return static_cast<int>(windowStates.size()); }
    int WindowState(int i) override { return windowStates[i]; }
    void SetWindowState(int i, int state) override { windowStates[i] = state; }
    // The real redraw runs: it lays out the current window's page through the printer.
    void RedrawMessageWindows() override
    {
        // Logged before the base call, so the entry is there however the layout itself goes.
        log.push_back("redrawWindow");
        CEventModeLinks::RedrawMessageWindows();
    }

    HWND ActiveWindow() override { return active; }
    void Cursor(int* x, int* y) override
    {
        *x = cursorX;
        *y = cursorY;
    }
    void AttachMenu(HWND, HMENU menu) override { menus.push_back(menu); }
    void RepositionCommentEdit(int shown) override
    {
        log.push_back("edit" + std::to_string(shown));
    }

    // Matches a whole entry at any position, so it proves that something happened but not when or
    // how often. Tests that care about order compare the log vector itself.
    bool Logged(const std::string& entry) const
    {
        for (const std::string& e : log)
            if (e == entry)
                return true;
        return false;
    }
};

// Shared setup for the event mode's globals. g_modeFunction, g_quoteDepth and g_pageText are not
// reset here, so a test that depends on one of them sets it first.
class EventModeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The call returns the links installed until now. They are kept for TearDown, because
        // m_links dies with the test object and must not stay installed.
        m_pPrevious = SetEventModeLinks(&m_links);
        // Copied before the lines below change single settings, so TearDown restores the values
        // from before the test.
        m_savedSettings = g_settings;
        g_settings.autoText = 0;
        g_settings.noWaitWithoutVoice = 0;
        // Must be on by default: with music off, a tick ends a pending PND_FADE at once, which
        // would hide whether a fade step ended it.
        g_settings.musicOn = 1;
        g_settings.windowed = 1;
        g_pending = PND_NONE;
        g_pendingSaved = PND_NONE;
        g_advanceMode = ADV_NORMAL;
        g_waitDuration = 0;
        g_waitStart = 0;
        g_autoAdvanceDeadline = 0;
        g_lastPageClear = 0;
        g_frameGate = 0;
        g_promptFrame = 0;
    }
    void TearDown() override
    {
        SetEventModeLinks(m_pPrevious);
        g_settings = m_savedSettings;
        // SetUp leaves this flag alone, so clearing it here keeps the menu bar test from affecting
        // later ones.
        g_menuBarShown = 0;
    }

    CFakeEventLinks m_links;
    // Not owned; only held so that it can be installed again.
    CEventModeLinks* m_pPrevious = nullptr;
    SystemSettings m_savedSettings = {};
};

// One row of StepOutcomes: the state before a single EventStep() and what must hold after it. The
// field order matters, as the rows are positional initialisers.
struct StepCase {
    const char* what;
    PendingState pending;
    AdvanceMode advance;
    DWORD waitStart, waitDuration, now;
    int autoText, noWaitWithoutVoice;
    bool voice;
    DWORD deadline;
    // Expected:
    PendingState pendingAfter;
    // Expected g_frameGate. In the table it is 1 exactly in the rows where the script runs, and 0
    // otherwise.
    int frameGate;
    int scriptSteps;
    int decisions;
};

// Checks that one step ends an expired or skipped wait and runs the script in the same call, and
// that auto-advance decides only at a prompt. Decide() is faked and changes nothing, so the
// pending state stays as it was even in rows where a decision is made.
TEST_F(EventModeTest, StepOutcomes)
{
    // Times are compared by unsigned difference. A wait started at 0xFFFFFFF0 for 0x20 ms has run
    // 0x18 ms when the clock shows 8, so it goes on, and exactly 0x20 ms at 0x10, so it ends. A
    // deadline behind the wrap works alike: at 0xFFFFFFF0 a deadline of 0x10 is still 0x20 ms
    // ahead.
    const StepCase cases[] = {
        {"wait running", PND_WAIT, ADV_NORMAL, 1000, 500, 1499, 0, 0, false, 0, PND_WAIT, 0, 0, 0},
        {"wait expired", PND_WAIT, ADV_NORMAL, 1000, 500, 1500, 0, 0, false, 0, PND_NONE, 1, 1, 0},
        {"wait skipped by Ctrl", PND_WAIT, ADV_SKIP_HOLD, 1000, 500, 1001, 0, 0, false, 0, PND_NONE, 1, 1, 0},
        {"wait skipped to choice", PND_WAIT, ADV_SKIP_CHOICE, 1000, 500, 1001, 0, 0, false, 0, PND_NONE, 1, 1, 0},
        {"wait not skipped by flush", PND_WAIT, ADV_FLUSH, 1000, 500, 1001, 0, 0, false, 0, PND_WAIT, 0, 0, 0},
        {"wait across the wrap, running", PND_WAIT, ADV_NORMAL, 0xFFFFFFF0u, 0x20, 0x8, 0, 0, false, 0, PND_WAIT, 0, 0, 0},
        {"wait across the wrap, expired", PND_WAIT, ADV_NORMAL, 0xFFFFFFF0u, 0x20, 0x10, 0, 0, false, 0, PND_NONE, 1, 1, 0},
        {"nothing pending runs the script", PND_NONE, ADV_NORMAL, 0, 0, 5000, 0, 0, false, 0, PND_NONE, 1, 1, 0},
        {"typing keeps the script", PND_PRINT, ADV_NORMAL, 0, 0, 5000, 0, 0, false, 0, PND_PRINT, 0, 0, 0},
        {"auto off", PND_PPROMPT, ADV_NORMAL, 0, 0, 5000, 0, 0, false, 4000, PND_PPROMPT, 0, 0, 0},
        {"auto at deadline", PND_PPROMPT, ADV_NORMAL, 0, 0, 5000, 1, 0, false, 5000, PND_PPROMPT, 0, 0, 1},
        {"auto before deadline", PND_FPROMPT, ADV_NORMAL, 0, 0, 4999, 1, 0, false, 5000, PND_FPROMPT, 0, 0, 0},
        {"auto waits for the voice", PND_FPROMPT, ADV_NORMAL, 0, 0, 9000, 1, 1, true, 5000, PND_FPROMPT, 0, 0, 0},
        {"auto without voice at once", PND_FPROMPT, ADV_NORMAL, 0, 0, 1000, 1, 1, false, 5000, PND_FPROMPT, 0, 0, 1},
        {"auto leaves skipping alone", PND_PPROMPT, ADV_SKIP_HOLD, 0, 0, 9000, 1, 0, false, 5000, PND_PPROMPT, 0, 0, 0},
        {"auto not at a choice", PND_SLCT, ADV_NORMAL, 0, 0, 9000, 1, 0, false, 5000, PND_SLCT, 0, 0, 0},
        {"auto deadline after the wrap", PND_PPROMPT, ADV_NORMAL, 0, 0, 0xFFFFFFF0u, 1, 0, false, 0x10, PND_PPROMPT, 0, 0, 0},
        {"auto deadline before the wrap", PND_PPROMPT, ADV_NORMAL, 0, 0, 0x10, 1, 0, false, 0xFFFFFFF0u, PND_PPROMPT, 0, 0, 1},
    };
    // Each input is written again for every row, because the previous step may have changed the
    // globals and the recorded calls.
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.what);
        m_links.scriptSteps = 0;
        m_links.decisions.clear();
        m_links.now = c.now;
        g_pending = c.pending;
        g_advanceMode = c.advance;
        g_waitStart = c.waitStart;
        g_waitDuration = c.waitDuration;
        g_settings.autoText = c.autoText;
        g_settings.noWaitWithoutVoice = c.noWaitWithoutVoice;
        m_links.voice = c.voice;
        g_autoAdvanceDeadline = c.deadline;
        g_frameGate = 0;

        EventStep();

        EXPECT_EQ(c.pendingAfter, g_pending);
        EXPECT_EQ(c.frameGate, g_frameGate);
        EXPECT_EQ(c.scriptSteps, m_links.scriptSteps);
        EXPECT_EQ(c.decisions, static_cast<int>(m_links.decisions.size()));
        // The argument is read only if a decision was made, as indexing an empty vector would be
        // undefined.
        if (!m_links.decisions.empty()) {
            EXPECT_EQ(0, m_links.decisions[0]) << "auto-advance decides as a click";
        }
        // A wait that ended must also drop its duration, so no stale length is left behind for
        // later.
        if (c.pendingAfter == PND_NONE && c.pending == PND_WAIT) {
            EXPECT_EQ(0u, g_waitDuration);
        }
    }
}

// The deadline of 50 has passed at 60, but skipping is on: the step uses the deadline up without
// making a decision.
TEST_F(EventModeTest, AutoAdvanceClearsTheDeadlineEvenWhileSkipping)
{
    g_settings.autoText = 1;
    g_pending = PND_PPROMPT;
    g_advanceMode = ADV_SKIP_CHOICE;
    g_autoAdvanceDeadline = 50;
    m_links.now = 60;
    EventStep();
    EXPECT_EQ(0u, g_autoAdvanceDeadline);
    EXPECT_TRUE(m_links.decisions.empty());
}

// The first clear is due at once, since g_lastPageClear starts at 0. Each later page comes only 3
// ms after the one before, so the step has to pump through the rest of PAGE_CLEAR_INTERVAL_MS
// before clearing.
TEST_F(EventModeTest, SkippedPagesStayAtLeast64ms)
{
    g_advanceMode = ADV_SKIP_HOLD;
    std::vector<DWORD> clears;
    for (int page = 0; page < 5; ++page) {
        g_pending = PND_FPROMPT;
        // Alternates types 2 and 1, as both count as page clears in slot 0.
        m_links.effect0 = page % 2 ? 1 : 2;
        m_links.now += 3; // the next page arrives quickly
        EventStep();
        EXPECT_EQ(PND_NONE, g_pending);
        EXPECT_EQ(-1, m_links.effect0) << "the page clear leaves slot 0";
        // The mark is taken after the pumping, at the moment of the clear. Taking it before would
        // let the next interval start too early.
        EXPECT_EQ(m_links.now, g_lastPageClear);
        clears.push_back(g_lastPageClear);
    }
    for (size_t i = 1; i < clears.size(); ++i)
        EXPECT_GE(clears[i] - clears[i - 1], PAGE_CLEAR_INTERVAL_MS);
    EXPECT_TRUE(m_links.Logged("clearPage"));
    EXPECT_TRUE(m_links.Logged("emptyPage"));
    EXPECT_TRUE(m_links.Logged("rootPointers"));
    // One script step per page: releasing the page wait lets the script go on in the same call.
    EXPECT_EQ(5, m_links.scriptSteps);
}

// With the last clear 500 ms back nothing is owed, so the step does not pump. The open backlog
// stays pending, which also holds back the script and the frame gate.
TEST_F(EventModeTest, SkippedPageClearKeepsTheBacklogOpenAndWaitsNotWhenDue)
{
    g_advanceMode = ADV_SKIP_CHOICE;
    g_pending = PND_BACKLOG;
    m_links.effect0 = 1;
    g_lastPageClear = m_links.now - 500;
    EventStep();
    EXPECT_EQ(PND_BACKLOG, g_pending);
    EXPECT_EQ(0, m_links.pumps);
    EXPECT_EQ(0, g_frameGate);
    EXPECT_EQ(0, m_links.scriptSteps);
}

// A page clear releases the page wait (or the typing or skip that handed its page over); one
// started after a pick owes no wait, so whatever the script waits for since goes on waiting.
TEST_F(EventModeTest, SkippedPageClearReleasesOnlyTheWaitItWasStartedFor)
{
    // The same pending state appears with both marks where the outcome differs: PND_EFFECT is
    // released with mark 0 but kept with PAGE_CLEAR_AFTER_PICK.
    const struct {
        PendingState pending;
        DWORD mark;
        PendingState after;
    } cases[] = {
        {PND_FPROMPT, 0, PND_NONE},
        {PND_EFFECT, 0, PND_NONE},
        {PND_PRINT, 0, PND_NONE},
        {PND_NONE, 0, PND_NONE},
        {PND_BACKLOG, 0, PND_BACKLOG},
        {PND_NONE, PAGE_CLEAR_AFTER_PICK, PND_NONE},
        {PND_FADE, PAGE_CLEAR_AFTER_PICK, PND_FADE},
        {PND_PAUSE, PAGE_CLEAR_AFTER_PICK, PND_PAUSE},
        {PND_SLCT, PAGE_CLEAR_AFTER_PICK, PND_SLCT},
        {PND_EFFECT, PAGE_CLEAR_AFTER_PICK, PND_EFFECT},
        {PND_BUTTON, PAGE_CLEAR_AFTER_PICK, PND_BUTTON},
        {PND_MOVIE, PAGE_CLEAR_AFTER_PICK, PND_MOVIE},
        {PND_BACKLOG, PAGE_CLEAR_AFTER_PICK, PND_BACKLOG},
    };
    for (const auto& c : cases) {
        g_advanceMode = ADV_SKIP_HOLD;
        g_pending = c.pending;
        m_links.effect0 = 2;
        m_links.pageClearMark = c.mark;
        // Puts the last clear far enough back that no row has to wait for the interval.
        g_lastPageClear = m_links.now - 500;
        EventStep();
        EXPECT_EQ(-1, m_links.effect0) << std::hex << c.pending << " mark " << c.mark;
        EXPECT_EQ(c.after, g_pending) << std::hex << c.pending << " mark " << c.mark;
        // Asks the rule directly as well, so the step and PendingAfterPageClear() cannot drift
        // apart.
        EXPECT_EQ(c.after, PendingAfterPageClear(c.pending, c.mark))
            << "the effect engine's page clear, " << std::hex << c.pending << " mark " << c.mark;
    }
}

// The end of a music or ambient fade releases the wait for the fade and nothing else: not a
// prompt the player answers, the backlog or another wait.
TEST_F(EventModeTest, AFadesEndReleasesOnlyTheWaitForTheFade)
{
    const struct {
        PendingState pending;
        PendingState after;
    } cases[] = {
        {PND_FADE, PND_NONE},         {PND_NONE, PND_NONE},       {PND_EFFECT, PND_EFFECT},
        {PND_WAIT, PND_WAIT},         {PND_PAUSE, PND_PAUSE},     {PND_PPROMPT, PND_PPROMPT},
        {PND_FPROMPT, PND_FPROMPT},   {PND_SLCT, PND_SLCT},       {PND_BUTTON, PND_BUTTON},
        {PND_PRINT, PND_PRINT},       {PND_MOVIE, PND_MOVIE},     {PND_HOLD, PND_HOLD},
        {PND_HOLD_EFFECT, PND_HOLD_EFFECT}, {PND_BACKLOG, PND_BACKLOG},
    };
    // Makes every tick below report that a fade has just ended, so the pending state alone decides
    // the outcome.
    m_links.fadeEnds = true;
    for (const auto& c : cases) {
        g_pending = c.pending;
        EventTick();
        EXPECT_EQ(c.after, g_pending) << std::hex << c.pending;
        EXPECT_EQ(c.after, PendingAfterFadeEnd(c.pending)) << std::hex << c.pending;
    }
    // While no fade ends, even the fade's own wait holds.
    m_links.fadeEnds = false;
    g_pending = PND_FADE;
    EventTick();
    EXPECT_EQ(PND_FADE, g_pending);
}

// A page clear needs both conditions: type 1 without skipping is left alone, and so is type 61
// while skipping.
TEST_F(EventModeTest, NoPageClearWithoutSkippingOrForOtherEffects)
{
    m_links.effect0 = 1;
    g_pending = PND_EFFECT;
    EventStep();
    EXPECT_EQ(PND_EFFECT, g_pending);
    g_advanceMode = ADV_SKIP_HOLD;
    m_links.effect0 = 61;
    EventStep();
    EXPECT_EQ(PND_EFFECT, g_pending);
    EXPECT_FALSE(m_links.Logged("clearPage"));
}

// The delay is the larger of two: characters times the time per character plus extra seconds, or a
// minimum in seconds. For 10 characters, 100 ms, 2 s and 3 s both come to 3 s; with 30 characters
// the first gives 3 + 2 = 5 s. Negative inputs add nothing, and huge ones stop at
// AUTO_ADVANCE_MAX_DELAY_MS instead of overflowing.
TEST_F(EventModeTest, AutoAdvanceDeadlineIsTheLargerDelayClampedAndNeverZero)
{
    EXPECT_EQ(1000u + 3000u, AutoAdvanceDeadline(1000, 10, 100, 2, 3)); // 3 s, the shortest
    EXPECT_EQ(1000u + 5000u, AutoAdvanceDeadline(1000, 30, 100, 2, 3)); // 30 x 100 ms + 2 s
    EXPECT_EQ(1000u, AutoAdvanceDeadline(1000, -5, -1, -1, -1));
    EXPECT_EQ(7u + AUTO_ADVANCE_MAX_DELAY_MS, AutoAdvanceDeadline(7, 0x7FFFFFFF, 0x7FFFFFFF, 0, 0));
    // 4 s added to 4000 ms before the wrap lands exactly on 0, which is moved on to 1.
    EXPECT_EQ(1u, AutoAdvanceDeadline(0u - 4000u, 0, 0, 0, 4)) << "0 would mean no deadline";
    EXPECT_TRUE(AutoAdvanceDue(5, 0));
    EXPECT_TRUE(AutoAdvanceDue(0x10, 0xFFFFFFF0u));
    EXPECT_FALSE(AutoAdvanceDue(0xFFFFFFF0u, 0x10));
}

// The frame is the last strip's index minus the whole 66 ms steps since the base. At 10065 no step
// is complete, so frame 3 shows; at 10066 it is 2, and after 3 x 66 ms it is 0. In the wrap row, 5
// - (-100) = 105 ms is one step, giving 2 - 1 = 1.
TEST_F(EventModeTest, PromptFrameRunsFromTheLastStripToTheFirst)
{
    struct Case {
        DWORD now;
        int start;
        int strips;
        int frame;
        // True when the call must move the time base to now; otherwise the base has to stay
        // untouched, or the animation would never advance.
        bool restarted;
    };
    const Case cases[] = {
        {10000, 10000, 3, 3, false},
        {10065, 10000, 3, 3, false},
        {10066, 10000, 3, 2, false},
        {10000 + 3 * 66, 10000, 3, 0, false},
        {10000 + 4 * 66, 10000, 3, 3, true},  // run through: starts again at the last strip
        {5000000, 0, 3, 3, true},             // a fresh wait: the time base is 0
        {10000 + 40 * 66, 10000, 0, 0, true}, // one frame: always frame 0
        {10000, 10000, -1, 0, false},         // an unusable count is one frame
        {10000, 10000, -50, 0, false},
        {5, -100, 2, 1, false},               // the clock wraps between base and now
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.now << " " << c.start << " " << c.strips);
        // A copy, because PromptIconFrame() writes a restart through the pointer and the row's
        // start is still needed for the comparison.
        int base = c.start;
        int frame = PromptIconFrame(c.now, &base, c.strips);
        EXPECT_EQ(c.frame, frame);
        EXPECT_EQ(c.restarted ? static_cast<int>(c.now) : c.start, base);
        EXPECT_GE(frame, 0);
    }
}

// The icon bitmap stacks its strips vertically, so one strip is height / (stripsMinus1 + 1): 96 /
// 3 = 32 rows, placed at 100 + 10 and 200 + 20. The strip count is limited before dividing, so
// neither -1 nor 500 gives a zero divisor or an empty strip.
TEST_F(EventModeTest, PromptRectIsOneStripAndNeverDividesByZero)
{
    PromptIcon icon = {1, 10, 20, 32, 96, 2};
    RECT r = PromptIconRect(100, 200, icon);
    EXPECT_EQ(110, r.left);
    EXPECT_EQ(220, r.top);
    EXPECT_EQ(32, r.right - r.left);
    EXPECT_EQ(32, r.bottom - r.top);

    // With the offsets and the window origin at 0, bottom equals the strip's height in the checks
    // below.
    icon.x = 0;
    icon.y = 0;
    icon.stripsMinus1 = -1;
    EXPECT_EQ(96, PromptIconRect(0, 0, icon).bottom);
    icon.stripsMinus1 = 500; // more strips than rows: one row each
    EXPECT_EQ(1, PromptIconRect(0, 0, icon).bottom);
    EXPECT_EQ(95, UsableStripsMinus1(500, 96));
    icon.height = 0;
    EXPECT_EQ(0, PromptIconRect(0, 0, icon).bottom);
    icon.height = -40;
    icon.width = -3;
    RECT empty = PromptIconRect(0, 0, icon);
    EXPECT_EQ(0, empty.bottom - empty.top);
    EXPECT_EQ(0, empty.right - empty.left);
}

// Each channel gets its distance below 255 times the opacity: for green (155 - 255) x 50 / 100 =
// -50, while a full channel of 255 stays at 0.
TEST_F(EventModeTest, PlateOffsetsDarkenByOpacity)
{
    PlateOffsets o = WindowPlateOffsets(RGB(255, 155, 0), 50);
    EXPECT_EQ(0, o.red);
    EXPECT_EQ(-50, o.green);
    EXPECT_EQ(-127, o.blue); // -127.5 truncated toward zero
}

TEST_F(EventModeTest, TickDrawsTheWaitIconOfTheShownWindow)
{
    m_links.window.exists = 1;
    m_links.window.state = 1;
    m_links.window.x = 100;
    m_links.window.y = 400;
    // Four strips in 64 rows make each 16 high, and the window's origin is added: 100 + 50 and 400
    // + 60, as logged below.
    m_links.window.clickIcon = {1, 50, 60, 16, 64, 3};
    m_links.window.pageIcon = {1, 70, 80, 24, 48, 1};
    g_pending = PND_PPROMPT;
    g_promptFrame = 0;
    EventTick();
    // Stops the test if nothing was drawn, before the first frame is indexed.
    ASSERT_EQ(1u, m_links.iconFrames.size());
    EXPECT_EQ(3, m_links.iconFrames[0]);
    EXPECT_TRUE(m_links.Logged("clickIcon@150,460"));
    EXPECT_TRUE(m_links.Logged("dirty16x16"));
    // The base was 0, so the animation counted as run through and restarted at this tick's time.
    EXPECT_EQ(static_cast<int>(m_links.now), g_promptFrame);

    // 70 ms is one full step of 66 ms, so the frame goes from 3 to 2.
    m_links.now += 70;
    EventTick();
    EXPECT_EQ(2, m_links.iconFrames.back());

    g_pending = PND_FPROMPT;
    EventTick();
    EXPECT_TRUE(m_links.Logged("pageIcon@170,480"));
    EXPECT_TRUE(m_links.Logged("dirty24x24"));
}

// An icon with a single strip has nothing to animate, yet it must be drawn each tick.
TEST_F(EventModeTest, OneFrameIconIsRedrawnEveryTickWithoutAnimating)
{
    m_links.window.exists = 1;
    m_links.window.state = 1;
    m_links.window.clickIcon = {1, 0, 0, 16, 16, 0};
    g_pending = PND_PPROMPT;
    for (int tick = 0; tick < 5; ++tick) {
        EventTick();
        m_links.now += 33;
    }
    EXPECT_EQ((std::vector<int>{0, 0, 0, 0, 0}), m_links.iconFrames);
}

// State 2 hides the icon although the window exists. With the window shown, a page wait still
// draws nothing, because it needs the page icon and does not fall back on the click icon.
TEST_F(EventModeTest, TickShowsNoIconForHiddenWindowsOrMissingIcons)
{
    m_links.window.exists = 1;
    m_links.window.state = 2;
    m_links.window.clickIcon = {1, 0, 0, 16, 16, 0};
    g_pending = PND_PPROMPT;
    EventTick();
    m_links.window.state = 1;
    g_pending = PND_FPROMPT; // no page icon
    EventTick();
    EXPECT_TRUE(m_links.iconFrames.empty());
}

// The frame part is redrawn only if the icon fits inside the frame: 80 + 16 = 96 of 100 across and
// 30 + 16 = 46 of 50 down. At x = 90 it reaches 106, so the step is left out.
TEST_F(EventModeTest, TickRedrawsTheFrameUnderTheClickIconOnlyInsideIt)
{
    m_links.window.exists = 1;
    m_links.window.state = 1;
    m_links.window.hasFrame = 1;
    m_links.window.frameWidth = 100;
    m_links.window.frameHeight = 50;
    m_links.window.clickIcon = {1, 80, 30, 16, 32, 1}; // 16 wide, 16 high: inside
    g_pending = PND_PPROMPT;
    EventTick();
    EXPECT_TRUE(m_links.Logged("framePart"));
    m_links.log.clear();
    m_links.window.clickIcon.x = 90; // reaches past the frame's right edge
    EventTick();
    EXPECT_FALSE(m_links.Logged("framePart"));
}

// While skipping, neither prompt draws its icon, but only the page wait starts effect 1, the page
// clear that later steps finish.
TEST_F(EventModeTest, TickStartsThePageClearWhileSkipping)
{
    m_links.window.exists = 1;
    m_links.window.state = 1;
    m_links.window.pageIcon = {1, 0, 0, 16, 16, 0};
    m_links.window.clickIcon = {1, 0, 0, 16, 16, 0};
    g_advanceMode = ADV_SKIP_HOLD;
    g_pending = PND_PPROMPT;
    EventTick();
    EXPECT_FALSE(m_links.Logged("start1"));
    g_pending = PND_FPROMPT;
    EventTick();
    EXPECT_TRUE(m_links.Logged("start1"));
    EXPECT_TRUE(m_links.iconFrames.empty());
}

TEST_F(EventModeTest, TickEndsFadesAlsoWhenMusicIsSwitchedOff)
{
    g_pending = PND_FADE;
    EventTick();
    EXPECT_EQ(PND_FADE, g_pending) << "the fade still runs";
    m_links.fadeEnds = true;
    EventTick();
    EXPECT_EQ(PND_NONE, g_pending);

    m_links.fadeEnds = false;
    g_pending = PND_FADE;
    // With music off no fade step will report an end, so the tick itself must release the wait, or
    // the script would hang on it.
    g_settings.musicOn = 0;
    EventTick();
    EXPECT_EQ(PND_NONE, g_pending);
    EXPECT_TRUE(m_links.Logged("stopFades"));

    m_links.log.clear();
    // Music is still off here: the fades are stopped only for a pending PND_FADE, not on every
    // tick.
    g_pending = PND_PPROMPT;
    EventTick();
    EXPECT_EQ(PND_PPROMPT, g_pending);
    EXPECT_FALSE(m_links.Logged("stopFades"));
}

TEST_F(EventModeTest, TickAddsTheWholeScreenWhenAnEffectRan)
{
    m_links.animations = true;
    EventTick();
    EXPECT_TRUE(m_links.Logged("dirty800x600"));
    // The tick also moves the icon's time base from 0 to 1. With the clock this far ahead, the
    // next icon drawn starts again at its last strip.
    EXPECT_EQ(1, g_promptFrame);
}

// Typing needs effect 61 in slot 0 and a state that is not waiting at a prompt or in the backlog.
// The frame gate is set together with the printing, never without it.
TEST_F(EventModeTest, MessageTextTypesOnlyForTheTypingEffectOutsideWaits)
{
    const struct {
        int effect;
        PendingState pending;
        bool prints;
    } cases[] = {
        {61, PND_PRINT, true},     {61, PND_NONE, true},     {61, PND_PPROMPT, false},
        {61, PND_FPROMPT, false},  {61, PND_BACKLOG, false}, {1, PND_PRINT, false},
        {-1, PND_PRINT, false},
    };
    for (const auto& c : cases) {
        m_links.log.clear();
        m_links.effect0 = c.effect;
        g_pending = c.pending;
        g_frameGate = 0;
        UpdateMessageText();
        EXPECT_EQ(c.prints, m_links.Logged("print")) << c.effect << " " << c.pending;
        EXPECT_EQ(c.prints ? 1 : 0, g_frameGate);
    }
}

// Three periods are 45 ms. The upper bound leaves a little room for how the pumps fall, and counts
// of zero or below must return without pumping at all.
TEST_F(EventModeTest, WaitPumpingKeepsPumpingFor15msPeriods)
{
    DWORD start = m_links.now;
    WaitPumping(3);
    EXPECT_GE(m_links.now - start, 45u);
    EXPECT_LE(m_links.now - start, 50u);

    m_links.pumps = 0;
    WaitPumping(0);
    WaitPumping(-4);
    EXPECT_EQ(0, m_links.pumps);

    m_links.pumpResult = false;
    WaitPumping(10);
    EXPECT_EQ(1, m_links.pumps) << "a destroyed window ends the wait at once";
}

TEST_F(EventModeTest, InitEventModeResetsAndInstallsTheStep)
{
    g_pending = PND_MOVIE;
    g_advanceMode = ADV_SKIP_CHOICE;
    g_quoteDepth = 3;
    // Starts from the init function itself, so the check below proves that it replaced itself with
    // EventStep.
    g_modeFunction = InitEventMode;
    InitEventMode();
    EXPECT_EQ(PND_NONE, g_pending);
    EXPECT_EQ(ADV_NORMAL, g_advanceMode);
    EXPECT_EQ(0, g_quoteDepth);
    EXPECT_EQ(&EventStep, g_modeFunction);
    EXPECT_TRUE(m_links.Logged("clearEffects"));
}

// After loading, a pending choice and open quotes must not survive, while the step function stays
// installed.
TEST_F(EventModeTest, ResetMessageWindowAfterLoading)
{
    g_pending = PND_SLCT;
    g_quoteDepth = 2;
    g_modeFunction = EventStep;
    ResetMessageWindow();
    EXPECT_EQ(PND_NONE, g_pending);
    EXPECT_EQ(0, g_quoteDepth);
    EXPECT_EQ(&EventStep, g_modeFunction);
    EXPECT_TRUE(m_links.Logged("clearEffects"));
}

TEST_F(EventModeTest, ScriptResultFindsRegByName)
{
    ScriptNode* saved = g_scriptVars;
    g_scriptVars = nullptr;
    int seven = 7;
    NodeAppend(&g_scriptVars, "count", SIGIL_INT, &seven);
    // A string on purpose: storing a result has to turn the node into an integer, not just
    // overwrite its value. It is also second in the list, so code that writes to the head would
    // change "count".
    NodeAppend(&g_scriptVars, "reg", SIGIL_STRING, "text");

    EXPECT_TRUE(SetScriptResult(42));
    EXPECT_EQ(7, *static_cast<int*>(g_scriptVars->value)) << "the first node is not reg";
    ScriptNode* reg = NodeFind("reg", g_scriptVars);
    ASSERT_NE(nullptr, reg);
    EXPECT_EQ(SIGIL_INT, reg->sigil);
    EXPECT_EQ(42, *static_cast<int*>(reg->value));
    EXPECT_TRUE(SetScriptResult(-3));
    EXPECT_EQ(-3, *static_cast<int*>(reg->value));

    // Unlinks through the first node's next field, the link that points to reg.
    NodeUnlink(&g_scriptVars->next);
    EXPECT_TRUE(SetScriptResult(5)) << "a missing reg is made";
    // Looked up again, because the old pointer refers to the unlinked node.
    reg = NodeFind("reg", g_scriptVars);
    ASSERT_NE(nullptr, reg);
    EXPECT_EQ(5, *static_cast<int*>(reg->value));

    NodeFreeList(&g_scriptVars);
    g_scriptVars = saved;
}

TEST_F(EventModeTest, HidingWindowsHidesSceneSpritesAndShowingRestoresThem)
{
    // A current window with a page of two characters, drawn into a cell sink.
    CMessageFixture text;
    // Installed again after the message fixture is built, so the calls below reach this fake
    // whichever links that construction left in place.
    SetEventModeLinks(&m_links);
    std::strcpy(g_pageText, "\x82\xA0\x82\xA2");
    m_links.spriteShown = {true, true, true, false, true};
    m_links.spriteMode = {0, 0, 2, 1, 3};
    m_links.windowStates = {0, 2, 0};

    RedrawWindowsAndLayers(1);
    // Hiding sets bit 0x80 on shown sprites with a nonzero mode: 2 becomes 0x82 and 3 becomes
    // 0x83. Sprite 3 keeps mode 1 because it is not shown. The original mode stays in the low
    // bits, so showing can restore it by clearing the bit.
    EXPECT_EQ((std::vector<int>{0, 0, 0x82, 1, 0x83}), m_links.spriteMode);
    // The remaining sprites are drawn once to screen 1 and copied on, so screens 2 and 3 get the
    // same picture without windows.
    EXPECT_EQ((std::vector<std::string>{"draw0@1", "draw1@1", "copy1>2", "copy1>3"}),
              m_links.log);

    m_links.log.clear();
    RedrawWindowsAndLayers(0);
    EXPECT_EQ((std::vector<int>{0, 0, 2, 1, 3}), m_links.spriteMode);
    EXPECT_EQ((std::vector<std::string>{"draw0@1", "draw1@1", "draw2@1", "draw4@1", "draw0@2",
                                        "draw1@2", "draw2@2", "draw4@2", "copy1>3",
                                        "redrawWindow", "redrawWindow"}),
              m_links.log);
    // The two windows in state 0 come back as 1, with one redraw logged for each; the window in
    // state 2 is left as it was.
    EXPECT_EQ((std::vector<int>{1, 2, 1}), m_links.windowStates);
    // Each redraw of a window shown again lays its page out, not only its plate.
    EXPECT_EQ("\x82\xA0\x82\xA2\x82\xA0\x82\xA2", text.sink.Typed());
    // Two redraws of two characters make four cells, so cells[2] is the first character of the
    // second redraw. The count is asserted before it is indexed.
    ASSERT_EQ(4u, text.sink.cells.size());
    EXPECT_EQ(100 + 10, text.sink.cells[2].x) << "from the text origin again";
    EXPECT_EQ(400 + 5, text.sink.cells[2].y);
}

// Over a held fade the sprites wait for the fade in: the scene keeps the fade's colour, the
// display modes still change and the windows are shown again over it.
TEST_F(EventModeTest, AHeldFadeDrawsNoSpritesWhenWindowsAreHiddenOrShown)
{
    CMessageFixture text;
    SetEventModeLinks(&m_links);
    std::strcpy(g_pageText, "\x82\xA0\x82\xA2");
    m_links.faded = true;
    m_links.spriteShown = {true, true, true, false, true};
    m_links.spriteMode = {0, 0, 2, 1, 3};
    m_links.windowStates = {0, 2, 0};

    // The modes change just as without a fade, but no sprite is drawn: the copies carry on what
    // screen 1 already holds.
    RedrawWindowsAndLayers(1);
    EXPECT_EQ((std::vector<int>{0, 0, 0x82, 1, 0x83}), m_links.spriteMode);
    EXPECT_EQ((std::vector<std::string>{"holdFade", "copy1>2", "copy1>3"}), m_links.log);

    m_links.log.clear();
    RedrawWindowsAndLayers(0);
    EXPECT_EQ((std::vector<int>{0, 0, 2, 1, 3}), m_links.spriteMode);
    EXPECT_EQ((std::vector<std::string>{"holdFade", "copy1>3", "redrawWindow", "redrawWindow"}),
              m_links.log);
    EXPECT_EQ((std::vector<int>{1, 2, 1}), m_links.windowStates);
    EXPECT_EQ("\x82\xA0\x82\xA2\x82\xA0\x82\xA2", text.sink.Typed()) << "the text over it";

    m_links.log.clear();
    // The first sprite is not shown, which without a held fade would lead to the fill checked in
    // the next test.
    m_links.spriteShown = {false};
    m_links.spriteMode = {0};
    RedrawWindowsAndLayers(0);
    EXPECT_FALSE(m_links.Logged("fill@1")) << "the fade's colour, not the top-left pixel";
}

TEST_F(EventModeTest, UnnamedBackgroundFillsWithTheTopLeftPixel)
{
    m_links.spriteShown = {false};
    m_links.spriteMode = {0};
    RedrawWindowsAndLayers(0);
    EXPECT_TRUE(m_links.Logged("fill@1"));
    EXPECT_TRUE(m_links.Logged("fill@2"));
}

TEST_F(EventModeTest, FullScreenMenuBarFollowsTheCursor)
{
    // Made-up handles are enough, as the fake only compares or records them and never passes them
    // to Windows.
    HWND hwnd = reinterpret_cast<HWND>(0x1234);
    HMENU menu = reinterpret_cast<HMENU>(0x5678);
    HMENU savedMenu = g_hMenu;
    g_hMenu = menu;
    int x = -1, y = -1;

    EXPECT_EQ(0, UpdateFullScreenMenuBar(hwnd, &x, &y)) << "not the active window";
    m_links.active = hwnd;
    m_links.cursorX = 30;
    m_links.cursorY = 0;
    EXPECT_EQ(1, UpdateFullScreenMenuBar(hwnd, &x, &y));
    EXPECT_EQ(30, x);
    EXPECT_EQ(0, y);
    EXPECT_TRUE(m_links.menus.empty()) << "windowed: nothing changes";

    // In full screen the cursor at y = 0 attaches the menu. The second call finds g_menuBarShown
    // at 1 and must not attach it again, and at y = 12 the menu is taken off by attaching NULL.
    g_settings.windowed = 0;
    g_menuBarShown = 0;
    EXPECT_EQ(1, UpdateFullScreenMenuBar(hwnd, &x, &y));
    EXPECT_EQ((std::vector<HMENU>{menu}), m_links.menus);
    EXPECT_EQ(1, g_menuBarShown);
    UpdateFullScreenMenuBar(hwnd, &x, &y);
    EXPECT_EQ(1u, m_links.menus.size());

    m_links.cursorY = 12;
    UpdateFullScreenMenuBar(hwnd, &x, &y);
    EXPECT_EQ((std::vector<HMENU>{menu, NULL}), m_links.menus);
    EXPECT_EQ(0, g_menuBarShown);
    // The comment edit is repositioned once per change, not on each call, so both moves appear
    // exactly once.
    EXPECT_EQ((std::vector<std::string>{"edit1", "edit0"}), m_links.log);
    g_hMenu = savedMenu;
}
}
