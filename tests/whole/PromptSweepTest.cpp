#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/TestBitmaps.h"
#include "support/TestFiles.h"
#include "whole/Driver.h"
#include "whole/Fixtures.h"
#include "whole/Player.h"
#include "whole/SoundCapture.h"

// Every prompt the player answers against everything that ends by itself while it waits: the
// prompt holds until the player answers it (a timed wait until its own time), and answered, the
// game goes on exactly once. Each case plays a game of its own and is judged by the caption
// markers the script sets around its prompt. The suite runs the cases marked for it; the whole
// table runs with tools/prompt-sweep.

namespace {

enum Prompt { CLICK_WAIT, PAGE_WAIT, CHOICE, PAUSE, TIMED_WAIT, BACKLOG, TITLE_PAUSE, LOADED };
enum Ender { MUSIC_FADE, AMBIENT_FADE, EFFECT, TRANSITION, MOVIE, VOICE, SOUND_WAIT };

const char* const kPromptNames[] = {"ClickWait", "PageWait", "Choice", "Pause",
                                    "TimedWait", "Backlog",  "TitlePause", "Loaded"};

struct EnderLines {
    const char* name;
    const char* prelude; // what it needs running first
    const char* start;   // the lines that start it
    DWORD lastsMs;       // from its start to its end, at most
    bool holdsScript;    // the script waits for its end
    // The script's wait for it lasts at least this long: a fade keeps its time. (The test
    // device plays sound faster than the clock, and effects count their own steps.)
    DWORD waitsAtLeastMs;
};

// Short enders: each ends within a second. The longer forms give the return to the title and
// the load time to come while they still run.
const EnderLines kEnders[] = {
    {"MusicFade", "bgmon(\"theme\", 0)", "bgmoff(0, 500)", 500, true, 500},
    {"AmbientFade", "envon(\"wind\", 0)", "envoff(0, 500)", 500, true, 500},
    {"Effect", "", "ef(1,18,8,8,500)", 500, true, 0},
    {"Transition", "bgon(\"blue\", 0, 0)", "ud(OL_RGB, 500)", 500, true, 0},
    {"Movie", "", "avi(\"clip\")", 1500, true, 0},
    {"Voice", "", "cvon(\"aa0001\")", 1200, false, 0},
    {"SoundWait", "", "seon(\"chime\", 1, 0)", 600, true, 0},
};
const EnderLines kLongEnders[] = {
    {"MusicFade", "bgmon(\"theme\", 0)", "bgmoff(0, 1500)", 1500, true, 1500},
    {"AmbientFade", "envon(\"wind\", 0)", "envoff(0, 1500)", 1500, true, 1500},
    {"Effect", "", "ef(1,18,8,8,1500)", 1500, true, 0},
    {"Transition", "bgon(\"blue\", 0, 0)", "ud(OL_RGB, 1500)", 1500, true, 0},
    {"Movie", "", "avi(\"clip\")", 1500, true, 0},
    {"Voice", "", "cvon(\"aa0001\")", 1200, false, 0},
    {"SoundWait", "", "seon(\"chime\", 1, 0)", 600, true, 0},
};

struct SweepCase {
    Prompt prompt;
    Ender ender;
    bool afterPick;      // the ender starts right after a pick
    const char* cannot;  // why the case cannot exist, or null
};

std::string CaseName(const SweepCase& c)
{
    return std::string(kPromptNames[c.prompt]) + "_" + kEnders[c.ender].name +
           (c.afterPick ? "AfterAPick" : "");
}

const char kMovieBlocks[] =
    "an AVI holds the script until the player's click and its end is not watched, and the movie "
    "command runs its screen modally: no prompt of the script waits beside either";
const char kBacklogStopsVoice[] = "opening the backlog stops the voice";

// The whole table: every prompt against every ender, and the enders that hold the script once
// more right after a pick, whose page clear comes on the next tick.
std::vector<SweepCase> FullTable()
{
    std::vector<SweepCase> table;
    for (int p = CLICK_WAIT; p <= LOADED; ++p) {
        for (int e = MUSIC_FADE; e <= SOUND_WAIT; ++e) {
            Prompt prompt = static_cast<Prompt>(p);
            Ender ender = static_cast<Ender>(e);
            const char* cannot = nullptr;
            if (ender == MOVIE && prompt != TITLE_PAUSE && prompt != LOADED)
                cannot = kMovieBlocks;
            if (ender == VOICE && prompt == BACKLOG)
                cannot = kBacklogStopsVoice;
            table.push_back({prompt, ender, false, cannot});
            bool picks = prompt != TITLE_PAUSE && prompt != LOADED;
            if (picks && (ender == MUSIC_FADE || ender == AMBIENT_FADE || ender == SOUND_WAIT))
                table.push_back({prompt, ender, true, nullptr});
        }
    }
    return table;
}

// The suite's short form: every prompt and every ender at least once, and every case that
// caught a fault.
const char* const kSuiteCases[] = {
    "ClickWait_MusicFadeAfterAPick", "PageWait_MusicFadeAfterAPick", "Choice_MusicFadeAfterAPick",
    "Pause_AmbientFadeAfterAPick",   "TimedWait_MusicFadeAfterAPick", "Backlog_MusicFadeAfterAPick",
    "PageWait_SoundWaitAfterAPick",  "TitlePause_MusicFade",          "TitlePause_AmbientFade",
    "TitlePause_Movie",              "Loaded_Transition",             "ClickWait_Voice",
    "Choice_Effect",                 "Pause_Transition",
};

std::vector<SweepCase> SuiteTable()
{
    std::vector<SweepCase> table;
    for (const SweepCase& c : FullTable())
        for (const char* name : kSuiteCases)
            if (CaseName(c) == name)
                table.push_back(c);
    return table;
}

// The black window at (100, 380), 600 x 200, white text from 20, 20, lines 24 apart: the
// first choice's row lies at y 400 to 424.
const char* const kSetUp[] = {
    "saveenable", "loadenable", "spr(2)", "bgon(\"scene\", 0, 0)", "ud(0)", "wnd(1,NUM)",
    "wnd(0,POS,100,380)", "wnd(0,SIZE,600,200)", "wnd(0,CEL,0,0,600,200,0x000000)",
    "wnd(0,TXT,20,20,2,4,4,20)", "fnt(20,0xFFFFFF,0,0)", "cls(0)", "title(\"game\")",
};

std::string Lines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

std::string Memo(const char* marker)
{
    return std::string("memo(\"") + marker + "\")";
}

std::string Caption(const char* marker)
{
    return std::string("game － ") + marker;
}

// The START script's head: the scene, the window, and what the ender needs running first.
std::vector<std::string> StartLines(const EnderLines& ender)
{
    std::vector<std::string> lines = {"::START"};
    lines.insert(lines.end(), std::begin(kSetUp), std::end(kSetUp));
    if (ender.prelude[0])
        lines.push_back(ender.prelude);
    return lines;
}

// The lines of a prompt; the timed wait waits waitMs.
std::vector<std::string> PromptLines(Prompt prompt, DWORD waitMs)
{
    switch (prompt) {
    case CLICK_WAIT: return {"あいうえお", "#"};
    case PAGE_WAIT: case BACKLOG: return {"あいうえお", ""};
    case CHOICE: return {"/いち/にい//"};
    case TIMED_WAIT: return {"wait(" + std::to_string(waitMs) + ")"};
    default: return {"pause"};
    }
}

const CClickPace kPress = {250, 250, 0};

bool CaptionStays(HWND hwnd, const std::string& caption, DWORD ms)
{
    return !CProgramDriver::WaitUntil([&]() { return CProgramDriver::WindowText(hwnd) != caption; },
                                      ms);
}

std::string Now(HWND hwnd)
{
    return CProgramDriver::WindowText(hwnd);
}

// The margin a prompt must hold beyond the end of what ends by itself.
const DWORD kMarginMs = 700;

class PromptSweep : public testing::TestWithParam<SweepCase> {
protected:
    void SetUp() override { m_start = GetTickCount(); }

    void TearDown() override
    {
        const SweepCase& c = GetParam();
        const char* result = c.cannot ? "cannot exist" : HasFailure() ? "FAIL" : "pass";
        std::printf("sweep: %-36s %-12s %6lu ms%s%s\n", CaseName(c).c_str(), result,
                    static_cast<unsigned long>(GetTickCount() - m_start), c.cannot ? "  " : "",
                    c.cannot ? c.cannot : "");
        std::fflush(stdout);
    }

    // The game with the scene's pictures and the sample's sounds, its sound going to capture.
    HWND Start(CSoundCapture* capture, const std::string& start, const std::string& title)
    {
        std::string exe = CopyGameTo(m_dir.Path());
        if (exe.empty() || !CopySampleSoundsTo(m_dir.Path()))
            return NULL;
        CreateDirectoryA(m_dir.File("grp").c_str(), NULL);
        CreateDirectoryA(m_dir.File("save").c_str(), NULL);
        if (!WriteFileBytes(m_dir.File("grp\\scene.bmp"), SolidBmp(800, 600, 60, 200, 230)) ||
            !WriteFileBytes(m_dir.File("grp\\blue.bmp"), SolidBmp(800, 600, 200, 80, 40)) ||
            !PutGameScript(m_dir.Path(), "START", start) ||
            (!title.empty() && !PutGameScript(m_dir.Path(), "TITLE", title)))
            return NULL;
        if (!capture->Start(&m_game, exe))
            return NULL;
        HWND hwnd = m_game.WaitForWindow("KVT", 20000);
        if (hwnd) {
            SetForegroundWindow(hwnd);
            MoveMouseTo(hwnd, 400, 100);
        }
        return hwnd;
    }

    // Answers the prompt as the player does.
    void Answer(HWND hwnd, Prompt prompt)
    {
        if (prompt == CHOICE)
            Click(hwnd, 130, 410, kPress);
        else
            Click(hwnd, 400, 100, kPress);
    }

    void ReturnToTitle(HWND hwnd)
    {
        CProgramDriver::Post(hwnd, WM_COMMAND, 113, 0);
        HWND box = m_game.WaitForDialog();
        ASSERT_TRUE(box != NULL) << "the return's question";
        CProgramDriver::PressButton(box, IDOK);
        ASSERT_TRUE(CProgramDriver::WaitUntil([&]() { return !IsWindow(box); }));
    }

    // A prompt of the script, the ender before it.
    void RunInScript(const SweepCase& c);
    // The title script's pause, the ender of the game left behind running at the return.
    void RunAtTitle(const SweepCase& c);
    // A loaded game's pause, the ender of the game before the load running at the load.
    void RunLoaded(const SweepCase& c);

    DWORD m_start = 0;
    CTempDir m_dir;
    CProgramDriver m_game;
};

void PromptSweep::RunInScript(const SweepCase& c)
{
    const EnderLines& ender = kEnders[c.ender];
    const DWORD waitMs = ender.lastsMs + 1200;
    std::vector<std::string> lines = StartLines(ender);
    if (c.afterPick) {
        lines.push_back(Memo("pick"));
        lines.push_back("/いち/にい//");
    } else if (ender.waitsAtLeastMs) {
        // The game's first lines run before its window is found: the test sees the ender begin.
        lines.push_back(Memo("ready"));
        lines.push_back("wait(300)");
    }
    lines.push_back(Memo("E"));
    lines.push_back(ender.start);
    lines.push_back(Memo("P"));
    for (const std::string& line : PromptLines(c.prompt, waitMs))
        lines.push_back(line);
    for (const char* line : {"memo(\"A\")", "pause", "memo(\"B\")", "wait(60000)", "::END"})
        lines.push_back(line);

    CSoundCapture capture("sweep");
    HWND hwnd = Start(&capture, Lines(lines), "");
    ASSERT_TRUE(hwnd != NULL);
    if (!c.afterPick && ender.waitsAtLeastMs) {
        ASSERT_TRUE(WaitForCaption(hwnd, Caption("ready"))) << Now(hwnd);
    }
    if (c.afterPick) {
        ASSERT_TRUE(WaitForCaption(hwnd, Caption("pick"))) << Now(hwnd);
        // The choices typed whole before the pick.
        SettledClientPixels(hwnd, 100, 380, 600, 200);
        Click(hwnd, 130, 410, kPress);
    }
    // An ender that holds no wait lets the prompt come at once.
    ASSERT_TRUE(CProgramDriver::WaitUntil(
        [&]() { return Now(hwnd) == Caption("E") || Now(hwnd) == Caption("P"); }, 20000))
        << Now(hwnd);
    DWORD started = GetTickCount();
    ASSERT_TRUE(WaitForCaption(hwnd, Caption("P"), 10000)) << Now(hwnd);
    DWORD prompted = GetTickCount();
    if (ender.waitsAtLeastMs) {
        // The script waited for the ender as anywhere else (the caption's polling lags a little).
        EXPECT_GE(prompted - started + 150, ender.waitsAtLeastMs)
            << "the prompt came " << prompted - started << " ms after the ender began, before its end";
    }

    if (c.prompt == TIMED_WAIT) {
        // It ends at its own time, neither earlier nor much later.
        EXPECT_TRUE(CaptionStays(hwnd, Caption("P"), waitMs - 300))
            << "the wait ended after " << GetTickCount() - prompted << " ms of its " << waitMs
            << ": " << Now(hwnd);
        EXPECT_TRUE(WaitForCaption(hwnd, Caption("A"), 3000)) << Now(hwnd);
    } else {
        std::vector<COLORREF> window;
        if (c.prompt == BACKLOG) {
            window = SettledClientPixels(hwnd, 100, 380, 600, 200);
            TurnWheel(hwnd, 400, 100, 1);
            EXPECT_TRUE(CProgramDriver::WaitUntil(
                [&]() { return CountChanged(ClientPixels(hwnd, 100, 380, 600, 200), window, 0) > 300; },
                5000))
                << "the backlog view opens";
        }
        DWORD since = GetTickCount() - started;
        DWORD hold = (since < ender.lastsMs ? ender.lastsMs - since : 0) + kMarginMs;
        EXPECT_TRUE(CaptionStays(hwnd, Caption("P"), hold))
            << "the prompt went on by itself, " << GetTickCount() - prompted
            << " ms after it came: " << Now(hwnd);
        if (c.prompt == BACKLOG) {
            EXPECT_GT(CountChanged(ClientPixels(hwnd, 100, 380, 600, 200), window, 0), 300)
                << "the backlog view is still open";
            TurnWheel(hwnd, 400, 100, -1);
            EXPECT_TRUE(CProgramDriver::WaitUntil(
                [&]() { return CountChanged(ClientPixels(hwnd, 100, 380, 600, 200), window, 8) < 50; },
                5000))
                << "the window is back as it was";
            EXPECT_TRUE(CaptionStays(hwnd, Caption("P"), 300)) << "the page waits again: " << Now(hwnd);
        }
        Answer(hwnd, c.prompt);
        EXPECT_TRUE(WaitForCaption(hwnd, Caption("A"), 5000)) << "answered: " << Now(hwnd);
    }
    // Once: the pause after it holds.
    EXPECT_TRUE(CaptionStays(hwnd, Caption("A"), 500)) << Now(hwnd);
    EXPECT_TRUE(m_game.FindDialogs().empty());
    QuitGame(&m_game, hwnd);
}

void PromptSweep::RunAtTitle(const SweepCase& c)
{
    const EnderLines& ender = kLongEnders[c.ender];
    std::vector<std::string> lines = StartLines(ender);
    lines.push_back(Memo("E"));
    lines.push_back(ender.start);
    for (const char* line : {"memo(\"S\")", "pause", "wait(60000)", "::END"})
        lines.push_back(line);
    std::string title = Lines({"::START", "title(\"game\")", Memo("P"), "pause", Memo("A"),
                               "pause", Memo("B"), "wait(60000)", "::END"});

    CSoundCapture capture("sweep");
    HWND hwnd = Start(&capture, Lines(lines), title);
    ASSERT_TRUE(hwnd != NULL);
    // An ender that holds no wait lets the script go on at once.
    ASSERT_TRUE(CProgramDriver::WaitUntil(
        [&]() { return Now(hwnd) == Caption("E") || Now(hwnd) == Caption("S"); }, 20000))
        << Now(hwnd);
    DWORD started = GetTickCount();
    Sleep(150);
    ReturnToTitle(hwnd);
    ASSERT_TRUE(WaitForCaption(hwnd, Caption("P"), 10000)) << Now(hwnd);
    DWORD prompted = GetTickCount();
    DWORD since = prompted - started;
    DWORD hold = (since < ender.lastsMs ? ender.lastsMs - since : 0) + kMarginMs;
    EXPECT_TRUE(CaptionStays(hwnd, Caption("P"), hold))
        << "the title's pause went on by itself, " << GetTickCount() - prompted
        << " ms after it came: " << Now(hwnd);
    Click(hwnd, 400, 100, kPress);
    EXPECT_TRUE(WaitForCaption(hwnd, Caption("A"), 5000)) << "answered: " << Now(hwnd);
    EXPECT_TRUE(CaptionStays(hwnd, Caption("A"), 500)) << Now(hwnd);
    EXPECT_TRUE(m_game.FindDialogs().empty());
    QuitGame(&m_game, hwnd);
}

void PromptSweep::RunLoaded(const SweepCase& c)
{
    const EnderLines& ender = kLongEnders[c.ender];
    std::vector<std::string> lines = StartLines(ender);
    for (const char* line : {"memo(\"P\")", "pause", "memo(\"R\")"})
        lines.push_back(line);
    lines.push_back(ender.start);
    if (!ender.holdsScript)
        lines.push_back("wait(" + std::to_string(ender.lastsMs + 1000) + ")");
    for (const char* line : {"memo(\"A\")", "pause", "wait(60000)", "::END"})
        lines.push_back(line);

    CSoundCapture capture("sweep");
    HWND hwnd = Start(&capture, Lines(lines), "");
    ASSERT_TRUE(hwnd != NULL);
    ASSERT_TRUE(WaitForCaption(hwnd, Caption("P"), 20000)) << Now(hwnd);
    ASSERT_FALSE(::SaveFromMenu(&m_game, hwnd, m_dir).empty()) << "saved at the pause";
    ASSERT_TRUE(CProgramDriver::WaitUntil([&]() { return m_game.FindDialogs().empty(); }, 10000));
    Click(hwnd, 400, 100, kPress);
    ASSERT_TRUE(WaitForCaption(hwnd, Caption("R"), 5000)) << Now(hwnd);
    DWORD started = GetTickCount();
    Sleep(150);
    CProgramDriver::Post(hwnd, WM_COMMAND, 32881, 0); // the menu's load of slot 0
    ASSERT_TRUE(WaitForCaption(hwnd, Caption("P"), 10000)) << "loaded: " << Now(hwnd);
    DWORD prompted = GetTickCount();
    DWORD since = prompted - started;
    DWORD hold = (since < ender.lastsMs ? ender.lastsMs - since : 0) + kMarginMs;
    EXPECT_TRUE(CaptionStays(hwnd, Caption("P"), hold))
        << "the loaded pause went on by itself, " << GetTickCount() - prompted
        << " ms after it came: " << Now(hwnd);
    EXPECT_TRUE(m_game.FindDialogs().empty()) << "the load failed";
    Click(hwnd, 400, 100, kPress);
    EXPECT_TRUE(WaitForCaption(hwnd, Caption("R"), 5000)) << "answered: " << Now(hwnd);
    QuitGame(&m_game, hwnd);
}

TEST_P(PromptSweep, HoldsUntilAnswered)
{
    const SweepCase& c = GetParam();
    if (c.cannot)
        GTEST_SKIP() << "cannot exist: " << c.cannot;
    if (c.prompt == TITLE_PAUSE)
        RunAtTitle(c);
    else if (c.prompt == LOADED)
        RunLoaded(c);
    else
        RunInScript(c);
}

std::string ParamName(const testing::TestParamInfo<SweepCase>& info)
{
    return CaseName(info.param);
}

INSTANTIATE_TEST_SUITE_P(Suite, PromptSweep, testing::ValuesIn(SuiteTable()), ParamName);
// The whole table, for tools/prompt-sweep (--gtest_also_run_disabled_tests).
INSTANTIATE_TEST_SUITE_P(DISABLED_Full, PromptSweep, testing::ValuesIn(FullTable()), ParamName);

} // namespace
