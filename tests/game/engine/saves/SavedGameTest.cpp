#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "game/core/SaveFile.h"
#include "game/core/Settings.h"
#include "game/engine/message/Backlog.h"
#include "game/engine/message/Choices.h"
#include "game/engine/effects/Effects.h"
#include "game/engine/events/EventMode.h"
#include "game/engine/message/MessagePrinter.h"
#include "game/engine/saves/SavedGame.h"
#include "game/engine/script/CommandHooks.h"
#include "game/engine/script/CommandsSystem.h"
#include "game/engine/script/ScriptLoader.h"
#include "game/engine/script/ScriptTestState.h"
#include "game/graphics/SceneGlobals.h"
#include "game/graphics/SpriteRecords.h"
#include "game/graphics/WindowRecords.h"
#include "game/screens/GlobalVars.h"
#include "game/screens/ReadMarks.h"
#include "game/sound/SoundByKind.h"
#include "game/sound/SoundChannels.h"
#include "support/MessageBoxRecorder.h"
#include "support/TestFiles.h"
#include "tests/game/engine/effects/EffectFixtures.h"

namespace {

typedef std::vector<unsigned char> Bytes;

unsigned TagWord(const char* t)
{
    unsigned v = 0;
    for (int i = 0; t[i]; ++i)
        v |= static_cast<unsigned>(static_cast<unsigned char>(t[i])) << (8 * i);
    return v;
}

size_t FindWord(const Bytes& b, unsigned word, size_t from = 0)
{
    for (size_t at = from; at + 4 <= b.size(); at += 4)
        if (GetLE32(&b[at]) == word)
            return at;
    return std::string::npos;
}

class FakeLinks : public CSavedGameLinks {
public:
    void GetChoices(std::vector<SavedChoice>* out) override { *out = choices; }
    void SetChoices(const std::vector<SavedChoice>& in) override { choices = in; }
    int WindowRedrawPending() override { return redraw; }
    std::string NewestBacklogVoice() override { return voice; }
    void RestartBacklog(const char* v, const char* text) override
    {
        backlogVoice = v;
        backlogText = text;
    }
    // Records the line; with expandsTo set, the message becomes that text as the copy stage's.
    void ExpandMessageText(const char* line) override
    {
        expanded = line;
        if (expandsTo)
            std::strcpy(g_msgBuffer, expandsTo);
    }

    std::vector<SavedChoice> choices;
    int redraw = 0;
    std::string voice;
    std::string backlogVoice, backlogText, expanded;
    const char* expandsTo = nullptr;
};

class SavedGameTest : public testing::Test {
protected:
    void SetUp() override
    {
        SetSavedGameLinks(&m_links);
        m_state.WriteScript("START", {"::START", "%a=1", "%b=2", "%c=3", "::END"});
        ASSERT_TRUE(MakeWindows(2));
        ASSERT_TRUE(MakeSpriteRecords(3));
        ASSERT_TRUE(MakeButtons(2));
        ASSERT_TRUE(MakeGauges(1));
        ClearEffects();
        std::strcpy(g_rootContext.file, "START");
        std::strcpy(g_curSection, "START");
        std::strcpy(g_curLabel, "");
        g_rootContext.line = 3;
        std::strcpy(g_memo, "メモ");
        std::strcpy(g_pageText, "最初の文です。");
        std::strcpy(g_msgBuffer, "二番目の文。");
        g_rootContext.msgPos = g_msgBuffer + 4;
        g_curWindow = 1;
        g_pending = PND_PPROMPT;
        m_state.Int("a", 7);
        m_state.Str("name", "太郎");
        m_state.Int("DEF", 3);
        NodeAppend(&g_scriptVars, "box", SIGIL_LIST, nullptr);
        m_state.Int("k", 1, &g_namedConsts);
        // Frames as the interpreter makes them.
        ScriptNode* jsb = NodeAppend(&g_callStack, "jsb", SIGIL_LIST, nullptr);
        int line = 2;
        NodeAppend(reinterpret_cast<ScriptNode**>(&jsb->value), "jsb", SIGIL_STRING, "START");
        NodeAppend(reinterpret_cast<ScriptNode**>(&jsb->value), "jsb", SIGIL_INT, &line);
        ScriptNode* gsb = NodeAppend(&g_callStack, "gsb", SIGIL_LIST, nullptr);
        ScriptNode** sub = reinterpret_cast<ScriptNode**>(&gsb->value);
        NodeAppend(sub, "gsb", SIGIL_STRING, "SUB");
        NodeAppend(sub, "gsb", SIGIL_STRING, "STEP");
        NodeAppend(sub, "gsb", SIGIL_INT, &line);
        NodeAppend(sub, "gsb", SIGIL_STRING, "lab");
        NodeAppend(&g_callStack, "wh", SIGIL_INT, &line);
        // The plate opacity comes from the settings, not from the file.
        WindowAt(0)->plateOpacity = static_cast<BYTE>(g_settings.filterLevel);
        WindowAt(1)->plateOpacity = static_cast<BYTE>(g_settings.filterLevel);
        MessageWindow* w = WindowAt(1);
        w->x = 20;
        w->y = 400;
        w->width = 760;
        w->charsPerLine = 26;
        w->lines = 4;
        w->tintColor[0] = 10;
        g_ppSprites[1]->x = 0;
        g_ppSprites[2]->displayMode = 1;
        GaugeAt(0)->value = 30;
        GaugeAt(0)->maximum = 100;
        SavedChoice c = {1, 2, 3, 4, "はい"};
        m_links.choices = {c};
        m_links.voice = "v01";
        m_links.redraw = 1;
    }
    void TearDown() override
    {
        ClearEffects();
        FreeWindows();
        FreeSpriteRecords();
        FreeButtons();
        FreeGauges();
        g_memo[0] = '\0';
        g_curWindow = -1;
        g_pending = PND_NONE;
        g_modeFunction = nullptr;
        SetSavedGameLinks(nullptr);
    }

    static Bytes Snapshot()
    {
        SaveGameState s;
        CollectSaveState(&s);
        return BuildSaveImage(s);
    }

    std::string SlotFile(int slot) const { return SaveSlotPath(slot, false); }

    CScriptState m_state;
    FakeLinks m_links;
    CMessageBoxRecorder m_boxes;
};

TEST_F(SavedGameTest, SaveThenLoadRestoresTheGame)
{
    ASSERT_EQ(SaveGame(0, nullptr, 0, 0), 1);
    ASSERT_EQ(m_boxes.Boxes().size(), 1u);
    EXPECT_EQ(m_boxes.Boxes()[0].text, "セーブします。よろしいですか？");
    EXPECT_EQ(m_boxes.Boxes()[0].caption, "確認");
    std::string bytes;
    ASSERT_TRUE(ReadFileBytes(SlotFile(0), &bytes));
    EXPECT_EQ(GetLE32(reinterpret_cast<const unsigned char*>(bytes.data())), 1u);
    EXPECT_FALSE(FileExists(SaveSlotPath(0, true)));
    Bytes saved = Snapshot();

    // The game moves on.
    std::strcpy(g_memo, "");
    std::strcpy(g_pageText, "別の文");
    m_state.Int("b", 1);
    *static_cast<int*>(NodeFind("a", g_scriptVars)->value) = 99;
    WindowAt(1)->x = 5;
    g_curWindow = 0;
    g_rootContext.line = 1;
    m_links.choices.clear();
    GaugeAt(0)->value = 1;
    NodePopTo(&g_callStack, "top");

    m_boxes.Reset();
    ASSERT_EQ(LoadGame(0), 1);
    for (const auto& box : m_boxes.Boxes())
        ADD_FAILURE() << box.text << " / " << box.caption;
    EXPECT_EQ(m_state.IntOf("a"), 7);
    EXPECT_EQ(m_state.StrOf("name"), "太郎");
    EXPECT_EQ(NodeFind("b", g_scriptVars), nullptr);
    EXPECT_EQ(m_state.CallStackNames(), std::vector<std::string>({"top", "jsb", "gsb", "wh"}));
    ScriptNode* gsb = NodeFind("gsb", g_callStack);
    ASSERT_NE(gsb, nullptr);
    ASSERT_EQ(gsb->sigil, SIGIL_LIST);
    ScriptNode* file = static_cast<ScriptNode*>(gsb->value);
    ASSERT_NE(file, nullptr);
    EXPECT_STREQ(NodeText(file), "SUB");
    ASSERT_NE(file->next, nullptr);
    ASSERT_NE(file->next->next, nullptr);
    EXPECT_EQ(*static_cast<int*>(file->next->next->value), 2);
    EXPECT_EQ(WindowAt(1)->x, 20);
    EXPECT_EQ(WindowAt(1)->tintColor[0], 10);
    EXPECT_EQ(g_curWindow, 1);
    EXPECT_EQ(g_rootContext.line, 3);
    EXPECT_STREQ(g_memo, "メモ");
    EXPECT_STREQ(g_pageText, "最初の文です。");
    EXPECT_EQ(GaugeAt(0)->value, 30);
    ASSERT_EQ(m_links.choices.size(), 1u);
    EXPECT_EQ(m_links.choices[0].text, "はい");
    EXPECT_EQ(m_links.backlogVoice, "v01");
    EXPECT_EQ(m_links.backlogText, "最初の文です。");
    // The stored prompt comes back when the redraw ends.
    EXPECT_EQ(g_pending, PND_EFFECT);
    EXPECT_EQ(g_effectSlots[0].type, static_cast<DWORD>(EFFECT_REDRAW));
    EXPECT_EQ(g_effectSlots[0].p[4], 500u);
    EXPECT_EQ(g_effectSlots[0].p[6], static_cast<DWORD>(PND_PPROMPT));
    EXPECT_EQ(g_effectSlots[0].p[7], 1u);
    EXPECT_EQ(g_modeFunction, &EventStep);
    ASSERT_NE(g_rootContext.current, nullptr);
    EXPECT_STREQ(NodeText(g_rootContext.current), "%b=2");
    EXPECT_EQ(m_links.expanded, "%b=2");
    // The fake expansion leaves the stored message, which is unlike the page: the page takes
    // its place, typed whole.
    EXPECT_STREQ(g_msgBuffer, "最初の文です。");
    EXPECT_EQ(g_rootContext.msgPos, g_msgBuffer + std::strlen(g_msgBuffer));
    // Everything else the file holds reads back as it was saved, pending state aside.
    g_pending = PND_PPROMPT;
    std::strcpy(g_msgBuffer, "二番目の文。");
    g_rootContext.msgPos = g_msgBuffer + 4;
    Bytes now = Snapshot();
    ASSERT_EQ(now.size(), saved.size());
    for (size_t i = 0; i < now.size(); ++i)
        ASSERT_EQ(now[i], saved[i]) << "byte " << i << " of " << now.size();
}

// The message that the line gives at a load stays when it is empty or reads as the page text
// (letters in either case), and the read position moves by the stored offset within it.
// Otherwise the page text takes its place, all of it typed: a redraw of the window's text shows
// the page once.
TEST_F(SavedGameTest, AMessageUnlikeThePageGivesWayToThePageText)
{
    struct Case {
        const char* page;
        const char* line;
        const char* message;
        size_t pos;
    } cases[] = {
        {"Abc\\f", "", "", 0},
        {"Abc\\f", "aBC\\F", "aBC\\F", 5},
        {"Abcdefghij", "abcdefghiJ", "abcdefghiJ", 8},
        {"最初の文です。\\n二番目\\f", "二番目", "最初の文です。\\n二番目\\f", 24},
    };
    for (const Case& c : cases) {
        std::strcpy(g_pageText, c.page);
        std::strcpy(g_msgBuffer, "二番目\\f");
        g_rootContext.msgPos = g_msgBuffer + 8;
        ASSERT_EQ(SaveGame(7, nullptr, 0, 0), 1);
        m_links.expandsTo = c.line;
        ASSERT_EQ(LoadGame(7), 1) << c.line;
        EXPECT_STREQ(c.message, g_msgBuffer) << c.line;
        EXPECT_EQ(g_msgBuffer + c.pos, g_rootContext.msgPos) << c.line;
        EXPECT_STREQ(c.page, g_pageText);
        char typed[256];
        TypedPage(typed, sizeof(typed));
        EXPECT_STREQ(c.page, typed) << c.line;
        ClearEffects();
    }
    m_links.expandsTo = nullptr;
}

// A game saved while its line typed keeps the message it typed and the place in it, whatever
// the page holds (the page has none of the message yet), and a speaker's part with it, which
// the line's expansion leaves out while the stored place counts it in.
TEST_F(SavedGameTest, AGameSavedWhileTypingKeepsItsMessageAndPlace)
{
    struct Case {
        const char* page;
        const char* message;
        size_t pos;
    } cases[] = {
        {"最初の文です。\\n", "二番目の文。", 4},
        {"", "二番目の文。", 4},
        {"", "二番目の文。", 0},
        {"", "[アキ]二番目の文。", 10},
        {"最初の文です。\\n", "[アキ]二番目の文。", 6},
    };
    for (const Case& c : cases) {
        std::strcpy(g_pageText, c.page);
        std::strcpy(g_msgBuffer, c.message);
        g_rootContext.msgPos = g_msgBuffer + c.pos;
        g_pending = PND_PRINT;
        ASSERT_EQ(SaveGame(7, nullptr, 0, 0), 1);
        m_links.expandsTo = "二番目の文。";
        ASSERT_EQ(LoadGame(7), 1) << c.page;
        EXPECT_STREQ(c.message, g_msgBuffer) << c.page;
        EXPECT_EQ(g_msgBuffer, g_rootContext.msgStart) << c.page;
        EXPECT_EQ(g_msgBuffer + c.pos, g_rootContext.msgPos) << c.page;
        EXPECT_STREQ(c.page, g_pageText);
        EXPECT_EQ(static_cast<DWORD>(PND_PRINT), g_effectSlots[0].p[6]);
        ClearEffects();
    }
    m_links.expandsTo = nullptr;
}

class FixedClock : public CEffectLinks {
public:
    DWORD Now() override { return 10000; }
};

TEST_F(SavedGameTest, LoadSetsTheAutoAdvanceDeadlineFromThePageText)
{
    SystemSettings old = g_settings;
    g_settings.msPerChar = 50;
    g_settings.extraSeconds = 1;
    g_settings.minSeconds = 0;
    std::string page(100, 'a');
    std::strcpy(g_pageText, page.c_str());
    ASSERT_EQ(SaveGame(4, nullptr, 0, 0), 1);
    FixedClock clock;
    CEffectLinks* previous = SetEffectLinks(&clock);
    g_autoAdvanceDeadline = 0;
    EXPECT_EQ(LoadGame(4), 1);
    EXPECT_EQ(g_autoAdvanceDeadline, 13500u);
    EXPECT_EQ(g_effectSlots[0].p[5], 10000u);
    SetEffectLinks(previous);
    g_settings = old;
}

// A game saved during a timed wait keeps what the wait had left, and its load gives the wait
// that time again; at any other state, or once the wait is over, nothing is left to wait.
TEST_F(SavedGameTest, AWaitSavedPartWayGoesOnForWhatItHadLeft)
{
    class CClock : public CEventModeLinks {
    public:
        DWORD now = 0;
        DWORD Now() override { return now; }
    } clock;
    CEventModeLinks* previous = SetEventModeLinks(&clock);
    const struct {
        PendingState pending;
        DWORD start, duration, saveAt, left;
    } cases[] = {
        {PND_WAIT, 1000, 3000, 2200, 1800},
        {PND_WAIT, 1000, 3000, 4000, 0},
        {PND_WAIT, 1000, 3000, 9000, 0},
        {PND_WAIT, 0xFFFFFF00u, 0x7FFFFFFF, 0x100, 0x7FFFFFFF - 0x200},
        {PND_FPROMPT, 1000, 3000, 2200, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.pending) + " saved at " + std::to_string(c.saveAt));
        g_pending = c.pending;
        g_waitStart = c.start;
        g_waitDuration = c.duration;
        clock.now = c.saveAt;
        ASSERT_EQ(SaveGame(6, nullptr, 0, 0), 1);
        std::string file;
        ASSERT_TRUE(ReadFileBytes(SlotFile(6), &file));
        ASSERT_GE(file.size(), 16u);
        EXPECT_EQ(c.left, GetLE32(reinterpret_cast<const unsigned char*>(file.data()) + 8));
        g_pending = PND_NONE;
        g_waitStart = 5;
        g_waitDuration = 12345;
        clock.now = 50000;
        ASSERT_EQ(LoadGame(6), 1);
        EXPECT_EQ(c.left, g_waitDuration);
        EXPECT_EQ(static_cast<DWORD>(c.pending), g_effectSlots[0].p[6]);
        ClearEffects();
    }
    SetEventModeLinks(previous);
    g_waitStart = 0;
    g_waitDuration = 0;
}

// A sound that fades out at the save is saved as the fade leaves it, stopped; the others as
// they play. The running game and its fade go on as they were.
TEST_F(SavedGameTest, ASoundFadingOutAtTheSaveIsSavedStopped)
{
    const SoundState kept = g_soundState;
    const SoundState playing = {2, 0, "theme.ogg", 2, "ding.wav", 2, "wind.ogg"};
    const struct {
        int channel; // -1: no fade
        bool music, effect, ambient;
    } cases[] = {
        {-1, true, true, true},
        {SND_BGM, false, true, true},
        {SND_ENV, true, true, false},
        {SND_SE0, true, false, true},
        {SND_CV, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.channel);
        g_soundState = playing;
        std::memset(g_soundFades, 0, sizeof(SoundFade) * SOUND_CHANNEL_COUNT);
        if (c.channel >= 0)
            StartSoundFade(c.channel, 80, 3000, 1000);
        SaveGameState saved;
        CollectSaveState(&saved);
        EXPECT_EQ(c.music ? 2 : 0, saved.musicMode);
        EXPECT_EQ(c.music ? "theme.ogg" : "", saved.musicName);
        EXPECT_EQ(c.effect ? 2 : 0, saved.seMode);
        EXPECT_EQ(c.effect ? "ding.wav" : "", saved.seName);
        EXPECT_EQ(c.ambient ? 2 : 0, saved.envMode);
        EXPECT_EQ(c.ambient ? "wind.ogg" : "", saved.envName);
        EXPECT_EQ(0, std::memcmp(&playing, &g_soundState, sizeof(SoundState))) << "the game plays on";
        if (c.channel >= 0) {
            EXPECT_EQ(1, g_soundFades[c.channel].active) << "and fades on";
        }
    }
    std::memset(g_soundFades, 0, sizeof(SoundFade) * SOUND_CHANNEL_COUNT);
    g_soundState = kept;
}

// No fade of the game before a load goes on in the loaded game: none would stop its sound or
// end its wait.
TEST_F(SavedGameTest, ALoadClearsEveryFade)
{
    const SoundState kept = g_soundState;
    g_soundState = SoundState();
    ASSERT_EQ(SaveGame(4, nullptr, 0, 0), 1);
    for (int channel = 0; channel < SOUND_CHANNEL_COUNT; ++channel)
        StartSoundFade(channel, 80, 3000, 1000);
    g_pending = PND_FADE;
    ASSERT_EQ(LoadGame(4), 1);
    for (int channel = 0; channel < SOUND_CHANNEL_COUNT; ++channel)
        EXPECT_EQ(0, g_soundFades[channel].active) << channel;
    EXPECT_FALSE(RunSoundFadeStep(1000 + 3000));
    EXPECT_EQ(PND_EFFECT, g_pending) << "the redraw runs";
    EXPECT_EQ(static_cast<DWORD>(PND_PPROMPT), g_effectSlots[0].p[6]) << "and gives back the saved prompt";
    ClearEffects();
    g_soundState = kept;
}

// A fade to black or white that holds the screen at the save holds it again after the load:
// scene and layer in its colour (the redraw cross-fades to them from the picture before the
// load). A save without one ends the fade of the game it is loaded into.
TEST_F(SavedGameTest, AFadeHeldAtTheSaveComesBackWithItsLoad)
{
    using effects_test::PixelOf;
    using effects_test::Ref;
    ASSERT_TRUE(MakeGameScreens());
    CKVT core;
    CKVT* previousCore = GetApp()->m_pCore;
    GetApp()->m_pCore = &core;
    DWORD fill = g_fillColour;
    const struct {
        int fadedOut;
        DWORD scene;
    } cases[] = {{1, 0x000000}, {2, 0xFFFFFF}, {0, 0x102030}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fadedOut);
        g_fillColour = Ref(0x102030);
        core.m_nFadedOut = c.fadedOut;
        ASSERT_EQ(SaveGame(5, nullptr, 0, 0), 1);
        core.m_nFadedOut = c.fadedOut == 0 ? 1 : 0;
        for (VirtualScreen* vs : {g_pVsScene, g_pVsLayer, g_pVsBackup})
            VsFill(vs, Ref(0x406080));
        ASSERT_EQ(LoadGame(5), 1);
        EXPECT_EQ(c.fadedOut, core.m_nFadedOut);
        EXPECT_EQ(c.scene, PixelOf(g_pVsScene, 400, 300));
        EXPECT_EQ(c.scene, PixelOf(g_pVsLayer, 0, 0));
        EXPECT_EQ(0x406080u, PixelOf(g_pVsBackup, 0, 0)) << "the picture the redraw starts from";
        ClearEffects();
    }
    g_fillColour = fill;
    GetApp()->m_pCore = previousCore;
    FreeGameScreens();
}

// A game saved while an effect runs keeps what that effect leaves when it ends: the fade a fade
// out ends in (none after a fade in, though one held when it began), the place a slide moves its
// sprite to, the mosaic of mosout, the current window as the effect's command left it; saved
// during a load's redraw, the moment that redraw gives back. Without an effect, or with typing
// or a page clear in slot 0, the state stands as it is.
TEST_F(SavedGameTest, AGameSavedDuringAnEffectKeepsWhatTheEffectEndsIn)
{
    CKVT core;
    CKVT* previousCore = GetApp()->m_pCore;
    GetApp()->m_pCore = &core;
    const int kOwnX = 40, kOwnY = 60;
    const int kByPage = SAVE_WINDOW_BY_PAGE, kHidden = SAVE_WINDOW_HIDDEN, kShown = SAVE_WINDOW_SHOWN;
    const struct {
        const char* name;
        DWORD type;
        DWORD p[10];
        int fadedBefore;
        BYTE windowState; // the current window's while the effect runs
        int fadedOut;
        int x, y; // sprite 1 in the save
        int x2;   // sprite 2's x
        int mosaic;
        int window;
        unsigned pending;
        int redraw;
        DWORD waitLeft;
    } cases[] = {
        // No effect of the screen: the window as it stands (at an effect's wait here).
        {"none", EFFECT_NONE, {}, 1, WND_OFF, 1, kOwnX, kOwnY, 0, 0, kHidden, PND_EFFECT, 1, 0},
        {"typing", EFFECT_TEXT, {1}, 0, WND_SHOWN, 0, kOwnX, kOwnY, 0, 0, kShown, PND_EFFECT, 1,
         0},
        {"bout", EFFECT_BOUT, {4000, 100}, 0, WND_OFF, 1, kOwnX, kOwnY, 0, 0, kHidden, PND_EFFECT,
         1, 0},
        {"wout", EFFECT_WOUT, {4000, 100}, 0, WND_OFF, 2, kOwnX, kOwnY, 0, 0, kHidden, PND_EFFECT,
         1, 0},
        {"bin", EFFECT_BIN, {4000, 100}, 1, WND_OFF, 0, kOwnX, kOwnY, 0, 0, kHidden, PND_EFFECT, 1,
         0},
        {"win", EFFECT_WIN, {4000, 100}, 2, WND_OFF, 0, kOwnX, kOwnY, 0, 0, kHidden, PND_EFFECT, 1,
         0},
        {"cross-fade", EFFECT_UD_RGB, {0, 0, 800, 600, 4000, 100}, 0, WND_OFF, 0, kOwnX, kOwnY, 0,
         0, kHidden, PND_EFFECT, 1, 0},
        {"cut under the window", EFFECT_UD_CUT, {0, 0, 800, 600}, 0, WND_SHOWN, 0, kOwnX, kOwnY, 0,
         0, kShown, PND_EFFECT, 1, 0},
        {"mosout", EFFECT_MOSOUT, {0, 0, 800, 600}, 0, WND_OFF, 0, kOwnX, kOwnY, 0, 1, kHidden,
         PND_EFFECT, 1, 0},
        {"mosin", EFFECT_MOSIN, {0, 0, 800, 600}, 0, WND_HIDDEN, 0, kOwnX, kOwnY, 0, 0, kHidden,
         PND_EFFECT, 1, 0},
        {"slide right", EFFECT_EF_L2R, {1, 100, 50, 200, 4000, 100}, 0, WND_OFF, 0, 300, kOwnY, 0,
         0, kHidden, PND_EFFECT, 1, 0},
        {"slide left", EFFECT_EF_R2L, {1, 100, 50, 200, 4000, 100}, 0, WND_OFF, 0, -100, kOwnY, 0,
         0, kHidden, PND_EFFECT, 1, 0},
        {"slide down", EFFECT_EF_T2B, {1, 100, 50, 200, 4000, 100}, 0, WND_OFF, 0, kOwnX, 250, 0,
         0, kHidden, PND_EFFECT, 1, 0},
        {"slide up", EFFECT_EF_B2T, {1, 100, 50, 200, 4000, 100}, 0, WND_OFF, 0, kOwnX, -150, 0, 0,
         kHidden, PND_EFFECT, 1, 0},
        {"slide of no distance", EFFECT_EF_L2R, {1, 100, 50, static_cast<DWORD>(-50), 4000, 100},
         0, WND_OFF, 0, 100, kOwnY, 0, 0, kHidden, PND_EFFECT, 1, 0},
        {"slide of another sprite", EFFECT_EF_L2R, {2, 100, 50, 200, 4000, 100}, 0, WND_OFF, 0,
         kOwnX, kOwnY, 300, 0, kHidden, PND_EFFECT, 1, 0},
        {"slide of no sprite", EFFECT_EF_L2R, {7, 100, 50, 200, 4000, 100}, 0, WND_OFF, 0, kOwnX,
         kOwnY, 0, 0, kHidden, PND_EFFECT, 1, 0},
        {"shake", EFFECT_EF_SLR, {1}, 0, WND_SHOWN, 0, kOwnX, kOwnY, 0, 0, kShown, PND_EFFECT, 1,
         0},
        {"redraw at a prompt", EFFECT_REDRAW, {0, 0, 800, 600, 500, 100, PND_PPROMPT, 0, 0}, 1,
         WND_SHOWN, 1, kOwnX, kOwnY, 0, 0, kByPage, PND_PPROMPT, 0, 0},
        {"redraw of a loaded page saved again", EFFECT_REDRAW,
         {0, 0, 800, 600, 500, 100, PND_PPROMPT, WINDOW_REDRAW_LOADED_PAGE, 0}, 1, WND_SHOWN, 1,
         kOwnX, kOwnY, 0, 0, kByPage, PND_PPROMPT, WINDOW_REDRAW_LOADED_PAGE, 0},
        {"redraw at a wait", EFFECT_REDRAW, {0, 0, 800, 600, 500, 100, PND_WAIT, 1, 0}, 0,
         WND_SHOWN, 0, kOwnX, kOwnY, 0, 0, kByPage, PND_WAIT, 1, 1800},
        {"redraw of a save during a fade", EFFECT_REDRAW,
         {0, 0, 800, 600, 500, 100, PND_EFFECT, 1, REDRAW_WINDOW_HIDDEN}, 1, WND_SHOWN, 1, kOwnX,
         kOwnY, 0, 0, kHidden, PND_EFFECT, 1, 0},
        {"redraw of a save during a shake", EFFECT_REDRAW,
         {0, 0, 800, 600, 500, 100, PND_EFFECT, 1, REDRAW_WINDOW_SHOWN}, 0, WND_OFF, 0, kOwnX,
         kOwnY, 0, 0, kShown, PND_EFFECT, 1, 0},
        {"redraw of a save during mosout", EFFECT_REDRAW,
         {0, 0, 800, 600, 500, 100, PND_EFFECT, 1, REDRAW_WINDOW_HIDDEN, 1}, 0, WND_OFF, 0, kOwnX,
         kOwnY, 0, 1, kHidden, PND_EFFECT, 1, 0},
        {"redraw of a save after a fade", EFFECT_REDRAW,
         {0, 0, 800, 600, 500, 100, PND_WAIT, 1, REDRAW_WINDOW_HIDDEN}, 1, WND_OFF, 1, kOwnX,
         kOwnY, 0, 0, kHidden, PND_WAIT, 1, 1800},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClearEffects();
        if (c.type != EFFECT_NONE)
            StartEffect(c.type, c.p[0], c.p[1], c.p[2], c.p[3], c.p[4], c.p[5], c.p[6], c.p[7],
                        c.p[8], c.p[9]);
        g_pending = PND_EFFECT;
        g_waitDuration = 1800;
        core.m_nFadedOut = c.fadedBefore;
        WindowAt(1)->state = c.windowState;
        g_ppSprites[1]->x = kOwnX;
        g_ppSprites[1]->y = kOwnY;
        g_ppSprites[2]->x = 0;
        SaveGameState s;
        CollectSaveState(&s);
        EXPECT_EQ(c.fadedOut, s.fadedOut);
        ASSERT_EQ(3u, s.sprites.size());
        EXPECT_EQ(c.x, s.sprites[1].x);
        EXPECT_EQ(c.y, s.sprites[1].y);
        EXPECT_EQ(c.x2, s.sprites[2].x);
        EXPECT_EQ(c.mosaic, s.mosaicHeld);
        EXPECT_EQ(c.window, s.windowAtEnd);
        EXPECT_EQ(c.pending, s.pending);
        EXPECT_EQ(c.redraw, s.windowRedrawPending);
        EXPECT_EQ(c.waitLeft, s.waitLeft);
        // The game itself goes on as it was: only the save looks ahead.
        EXPECT_EQ(kOwnX, g_ppSprites[1]->x);
        EXPECT_EQ(c.fadedBefore, core.m_nFadedOut);
    }
    ClearEffects();
    g_waitDuration = 0;
    WindowAt(1)->state = WND_HIDDEN;
    GetApp()->m_pCore = previousCore;
}

// Saved after an effect, at a wait that goes on without the window, the game keeps the current
// window as it stands: hidden by the fade before, it loads hidden under its page; at a prompt
// the player answers in the window the page decides. The load's redraw carries both rules, and
// the mosaic of a mosout save, so a save made during it keeps them.
TEST_F(SavedGameTest, AfterAnEffectTheWindowIsKeptWhereNoPromptShowsIt)
{
    const int kByPage = SAVE_WINDOW_BY_PAGE, kHidden = SAVE_WINDOW_HIDDEN, kShown = SAVE_WINDOW_SHOWN;
    const struct {
        unsigned pending;
        BYTE state;
        int window;
        DWORD redrawRule;
    } cases[] = {
        {PND_WAIT, WND_OFF, kHidden, REDRAW_WINDOW_HIDDEN},
        {PND_WAIT, WND_SHOWN, kShown, REDRAW_WINDOW_SHOWN},
        {PND_PAUSE, WND_OFF, kHidden, REDRAW_WINDOW_HIDDEN},
        {PND_NONE, WND_HIDDEN, kHidden, REDRAW_WINDOW_HIDDEN},
        {PND_BUTTON, WND_OFF, kHidden, REDRAW_WINDOW_HIDDEN},
        {PND_PPROMPT, WND_OFF, kByPage, REDRAW_WINDOW_BY_PAGE},
        {PND_FPROMPT, WND_SHOWN, kByPage, REDRAW_WINDOW_BY_PAGE},
        {PND_SLCT, WND_OFF, kByPage, REDRAW_WINDOW_BY_PAGE},
        {PND_PRINT, WND_SHOWN, kByPage, REDRAW_WINDOW_BY_PAGE},
        {PND_BACKLOG, WND_SHOWN, kByPage, REDRAW_WINDOW_BY_PAGE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.pending) + " window " + std::to_string(c.state));
        ClearEffects();
        g_pending = static_cast<PendingState>(c.pending);
        WindowAt(1)->state = c.state;
        SaveGameState s;
        CollectSaveState(&s);
        EXPECT_EQ(c.window, s.windowAtEnd);
        EXPECT_EQ(c.pending, s.pending);

        // Through the file into the load's redraw, and saved again during that redraw.
        ASSERT_EQ(SaveGame(5, nullptr, 0, 0), 1);
        ASSERT_EQ(LoadGame(5), 1);
        ASSERT_EQ(static_cast<DWORD>(EFFECT_REDRAW), g_effectSlots[0].type);
        EXPECT_EQ(c.redrawRule, g_effectSlots[0].p[8]);
        EXPECT_EQ(0u, g_effectSlots[0].p[9]) << "no mosaic";
        SaveGameState again;
        CollectSaveState(&again);
        EXPECT_EQ(c.window, again.windowAtEnd);
        EXPECT_EQ(c.pending, again.pending);
    }
    // The mosaic mosout ended on, while it stands.
    for (int fullRedraw = 0; fullRedraw < 2; ++fullRedraw) {
        ClearEffects();
        g_pending = PND_WAIT;
        g_mosoutEnded = 1;
        g_fullRedraw = fullRedraw;
        SaveGameState after;
        CollectSaveState(&after);
        EXPECT_EQ(fullRedraw, after.mosaicHeld);
    }
    g_fullRedraw = 0;
    // Without a current window nothing is kept.
    ClearEffects();
    g_curWindow = -1;
    g_pending = PND_WAIT;
    SaveGameState none;
    CollectSaveState(&none);
    EXPECT_EQ(kByPage, none.windowAtEnd);

    // A mosout save: its redraw holds the mosaic, and a save during the redraw keeps it.
    g_curWindow = 1;
    WindowAt(1)->state = WND_OFF;
    g_pending = PND_EFFECT;
    StartEffect(EFFECT_MOSOUT, 0, 0, 800, 600);
    ASSERT_EQ(SaveGame(5, nullptr, 0, 0), 1);
    ASSERT_EQ(LoadGame(5), 1);
    ASSERT_EQ(static_cast<DWORD>(EFFECT_REDRAW), g_effectSlots[0].type);
    EXPECT_EQ(1u, g_effectSlots[0].p[9]);
    SaveGameState during;
    CollectSaveState(&during);
    EXPECT_EQ(1, during.mosaicHeld);
    EXPECT_EQ(kHidden, during.windowAtEnd);
    ClearEffects();
    WindowAt(1)->state = WND_HIDDEN;
}

// Without FRM the frame picture goes; without FP and PP the icons stay; a BTN list replaces the
// window's buttons.
// Text lines join in every mode but page mode, so a mode command after a script's load leaves
// its lines numbered apart from the running mode. The saved line counts in the numbering of the
// load; the load reads the script in that mode again, lands on the line of the save and then
// runs in the saved mode, and a save made after it says the same. (Read in the saved mode, the
// line of a script loaded in normal mode is an earlier one, the statement before "う"; that of a
// script loaded in page mode a later one, the "::END" after it, or none: the load was refused.)
TEST_F(SavedGameTest, AScriptIsLoadedInTheTextModeItWasNumberedIn)
{
    m_state.WriteScript("J", {"::START", "あ", "い", "", "え", "お", "", "%x=1", "う", "", "::END"});
    const struct {
        int loaded, saved;
        int line;         // in the numbering of the load
        const char* text; // the line
        size_t lines;     // the script's lines so numbered
    } cases[] = {{0, 2, 7, "う", 9},  {2, 0, 9, "う", 11}, {0, 0, 7, "う", 9},
                 {2, 2, 9, "う", 11}, {1, 2, 7, "う", 9},  {2, 0, 10, "", 11}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "loaded " << c.loaded << ", saved " << c.saved);
        g_textMode = c.loaded;
        std::strcpy(g_rootContext.file, "J");
        ASSERT_EQ(1, LoadScript("J", "START"));
        g_textMode = c.saved;
        char number[16];
        std::snprintf(number, sizeof(number), "%d", c.line);
        ASSERT_STREQ(c.text, NodeText(NodeFind(number, g_scriptLines)));
        g_rootContext.line = c.line;
        ASSERT_EQ(1, SaveGame(3, nullptr, 0, 0));
        // The game goes on elsewhere, in the other mode.
        g_textMode = c.saved == 2 ? 0 : 2;
        ASSERT_EQ(1, LoadScript("START", "START"));
        m_boxes.Reset();
        ASSERT_EQ(1, LoadGame(3));
        EXPECT_TRUE(m_boxes.Boxes().empty()) << m_boxes.Boxes()[0].text;
        EXPECT_EQ(c.saved, g_textMode);
        EXPECT_EQ(c.line, g_rootContext.line);
        ASSERT_NE(nullptr, g_rootContext.current);
        EXPECT_STREQ(c.text, NodeText(g_rootContext.current));
        EXPECT_EQ(c.text, m_links.expanded);
        size_t count = 0;
        for (ScriptNode* n = g_scriptLines; n; n = n->next)
            ++count;
        EXPECT_EQ(c.lines, count);
        SaveGameState again;
        Bytes b = Snapshot();
        ASSERT_TRUE(ParseSaveImage(b.data(), b.size(), &again));
        EXPECT_EQ(c.loaded == 2, SavedScriptTextMode(again) == 2);
        ClearEffects();
    }
}

TEST_F(SavedGameTest, WindowPicturesFollowTheirEntries)
{
    MessageWindow* w = WindowAt(1);
    ScriptButton* b = static_cast<ScriptButton*>(std::calloc(1, sizeof(ScriptButton)));
    ASSERT_NE(b, nullptr);
    std::strcpy(b->graphic.name, "bsave");
    std::strcpy(b->keyword, "savemenu");
    b->graphic.x = 7;
    w->buttons = b;
    ASSERT_EQ(SaveGame(5, nullptr, 0, 0), 1);
    FreeWindowButtons(w);
    std::strcpy(w->frame.name, "frm");
    w->frame.pixels = static_cast<BYTE*>(std::calloc(1, 16));
    w->frame.width = 2;
    std::strcpy(w->pageIcon.name, "pw");
    std::strcpy(w->clickIcon.name, "cw");
    m_boxes.Reset();
    ASSERT_EQ(LoadGame(5), 1);
    EXPECT_STREQ(w->frame.name, "");
    EXPECT_EQ(w->frame.pixels, nullptr);
    EXPECT_EQ(w->frame.width, 0);
    EXPECT_STREQ(w->pageIcon.name, "pw");
    EXPECT_STREQ(w->clickIcon.name, "cw");
    ASSERT_NE(w->buttons, nullptr);
    EXPECT_STREQ(w->buttons->keyword, "savemenu");
    EXPECT_EQ(w->buttons->graphic.x, 7);
    EXPECT_EQ(w->buttons->graphic.stripsMinus1, 2);
    EXPECT_EQ(w->buttons->graphic.next, nullptr);
}

TEST_F(SavedGameTest, ThumbnailIsWrittenWhenGiven)
{
    std::vector<unsigned char> pixels(4 * 3 * 4, 0xAB);
    ASSERT_EQ(SaveGame(99, pixels.data(), 4, 3), 1);
    EXPECT_TRUE(FileExists(SaveSlotPath(99, false)));
    std::string thumb;
    ASSERT_TRUE(ReadFileBytes(SaveSlotPath(99, true), &thumb));
    EXPECT_EQ(thumb, std::string(pixels.begin(), pixels.end()));
}

TEST_F(SavedGameTest, CancelWritesNothing)
{
    m_boxes.Answer(IDCANCEL);
    EXPECT_EQ(SaveGame(3, nullptr, 0, 0), 0);
    EXPECT_FALSE(FileExists(SlotFile(3)));
}

TEST_F(SavedGameTest, FailedSaveKeepsThePreviousFile)
{
    ASSERT_EQ(SaveGame(1, nullptr, 0, 0), 1);
    std::string before;
    ASSERT_TRUE(ReadFileBytes(SlotFile(1), &before));
    // The new file cannot be made beside the old one.
    ASSERT_TRUE(CreateDirectoryA((SlotFile(1) + ".new").c_str(), NULL));
    std::strcpy(g_memo, "changed");
    m_boxes.Reset();
    EXPECT_EQ(SaveGame(1, nullptr, 0, 0), 0);
    ASSERT_EQ(m_boxes.Boxes().size(), 2u);
    EXPECT_EQ(m_boxes.Boxes()[1].text, "セーブに失敗しました。");
    std::string after;
    ASSERT_TRUE(ReadFileBytes(SlotFile(1), &after));
    EXPECT_EQ(after, before);
    RemoveDirectoryA((SlotFile(1) + ".new").c_str());
}

TEST_F(SavedGameTest, MissingSlotLoadsNothingSilently)
{
    Bytes before = Snapshot();
    EXPECT_EQ(LoadGame(5), 0);
    EXPECT_TRUE(m_boxes.Boxes().empty());
    EXPECT_EQ(Snapshot(), before);
}

// Each damaged file is refused with a message and the running game stays as it was.
TEST_F(SavedGameTest, DamagedFilesChangeNothing)
{
    ASSERT_EQ(SaveGame(2, nullptr, 0, 0), 1);
    std::string text;
    ASSERT_TRUE(ReadFileBytes(SlotFile(2), &text));
    const Bytes good(text.begin(), text.end());
    struct Case {
        std::string what;
        Bytes bytes;
        const char* message;
    };
    std::vector<Case> cases;
    const char* tags[] = {"STK", "VAR", "DEF", "SEL", "WND", "SPR", "BUF", "BTN", "ANM", "GG"};
    size_t from = 232;
    for (const char* tag : tags) {
        size_t at = FindWord(good, TagWord(tag), from);
        ASSERT_NE(at, std::string::npos) << tag;
        cases.push_back({std::string("cut before ") + tag, Bytes(good.begin(), good.begin() + at),
                         "ロードに失敗しました。"});
        cases.push_back({std::string("cut after ") + tag, Bytes(good.begin(), good.begin() + at + 2),
                         "ロードに失敗しました。"});
        from = at + 4;
    }
    cases.push_back({"empty", Bytes(), "データがセーブされていません。"});
    Bytes b = good;
    PutLE32(&b[0], 0);
    cases.push_back({"not saved", b, "データがセーブされていません。"});
    // A window more than the game has.
    size_t spr = FindWord(good, TagWord("SPR"), FindWord(good, TagWord("WND")));
    b.assign(good.begin(), good.begin() + spr);
    b.insert(b.end(), good.begin() + FindWord(good, TagWord("WND")) + 4,
             good.begin() + FindWord(good, TagWord("WND")) + 4 + 72);
    b.insert(b.end(), good.begin() + spr, good.end());
    cases.push_back({"three windows for two", b, "ロードに失敗しました。"});
    // The current window past the windows of the game.
    const size_t sound = 232 + PaddedStringSize(std::strlen(g_pageText)) +
                         PaddedStringSize(std::strlen(g_msgBuffer));
    b = good;
    PutLE32(&b[sound + 17 * 4], 2);
    cases.push_back({"current window 2", b, "ロードに失敗しました。"});
    // A script that is not there, a line past its end, a section it does not have.
    b = good;
    std::memcpy(&b[144], "NOPE\0", 5);
    cases.push_back({"missing script", b, "ロードできませんでした。"});
    b = good;
    PutLE32(&b[224], 40);
    cases.push_back({"line past the end", b, "ロードできませんでした。"});
    b = good;
    std::memcpy(&b[160], "ELSE\0", 5);
    cases.push_back({"missing section", b, "ロードできませんでした。"});
    b = good;
    std::memcpy(&b[144], "..\\x\0", 5);
    cases.push_back({"script outside its folder", b, "ロードに失敗しました。"});
    size_t sel = FindWord(good, TagWord("SEL"), FindWord(good, TagWord("DEF"), 232) + 4);
    b = good;
    PutLE32(&b[sel + 4], 16);
    cases.push_back({"16 choices", b, "ロードに失敗しました。"});

    const Bytes before = Snapshot();
    for (const Case& c : cases) {
        ASSERT_TRUE(WriteFileBytes(SlotFile(7), std::string(c.bytes.begin(), c.bytes.end())));
        m_boxes.Reset();
        EXPECT_EQ(LoadGame(7), 0) << c.what;
        ASSERT_EQ(m_boxes.Boxes().size(), 1u) << c.what << ": " << m_boxes.Boxes().back().text;
        EXPECT_EQ(m_boxes.Boxes()[0].text, c.message) << c.what;
        EXPECT_EQ(Snapshot(), before) << c.what;
        EXPECT_EQ(g_pending, PND_PPROMPT) << c.what;
    }
}

} // namespace

namespace {

// The engine's own links: the choices, the redraw flag and the backlog's voice.
TEST_F(SavedGameTest, TheEngineLinksCarryChoicesRedrawAndVoice)
{
    SetSavedGameLinks(nullptr);
    ASSERT_TRUE(MakeBacklogRecords());
    ClearBacklog();
    std::strcpy(g_pageText, "最初の文です。");
    g_choiceCount = 2;
    for (int i = 0; i < 2; ++i) {
        g_choices[i].x = static_cast<short>(10 + i);
        g_choices[i].y = static_cast<short>(20 * i);
        g_choices[i].width = 300;
        g_choices[i].height = 24;
        std::strcpy(g_choices[i].text, i ? "いいえ" : "はい");
    }
    g_windowRedrawPending = 1;
    SetLineVoice("v123");
    AddBacklogEntry("前の文");
    ASSERT_EQ(SaveGame(6, nullptr, 0, 0), 1);

    g_choiceCount = 0;
    std::memset(g_choices, 0, sizeof(ChoiceRecord) * 2);
    g_windowRedrawPending = 0;
    ClearBacklog();
    std::strcpy(g_pageText, "最初の文です。");
    ASSERT_EQ(LoadGame(6), 1);
    ASSERT_EQ(g_choiceCount, 2);
    EXPECT_STREQ(g_choices[1].text, "いいえ");
    EXPECT_EQ(g_choices[1].x, 11);
    EXPECT_EQ(g_choices[1].y, 20);
    EXPECT_EQ(g_choices[0].width, 300);
    EXPECT_EQ(g_effectSlots[0].p[7], 1u);
    // One entry: the page text under the newest entry's voice.
    ASSERT_NE(g_backlog, nullptr);
    EXPECT_EQ(g_backlog->next, nullptr);
    EXPECT_STREQ(EntryHeader(g_backlog)->voice, "v123");
    EXPECT_STREQ(EntryText(g_backlog), "最初の文です。");
    EXPECT_STREQ(g_pageText, "最初の文です。");
    ClearBacklog();
    FreeBacklogRecords();
    g_choiceCount = 0;
    g_windowRedrawPending = 0;
}

// A store that could not be read at start-up is kept and not written; the slot is saved all the
// same, and the result says so. The store's refusal is told once, at the first save.
TEST_F(SavedGameTest, SlotSavedBesideAStoreKeptUnreadReportsSuccess)
{
    struct Case {
        const char* file;
        void (*load)();
        const char* refusal;
    };
    const Case cases[] = {
        {"global.dat", LoadGlobalVariables, "グローバル変数のセーブに失敗しました。"},
        {"readal.dat", LoadReadMarks, "既読情報のセーブに失敗しました。"},
    };
    const std::string save = std::string(g_programFolder) + "\\save\\";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        NodeFreeList(&g_globalVars);
        NodeFreeList(&g_readMarks);
        const std::string path = save + c.file;
        const std::string stored = c.file[0] == 'g' ? std::string("kept\0\0\0\0%\0\0\0\x05\0\0\0RF\0\0", 16)
                                                    : std::string("START,START,\0\0\0\0%\0\0\0\x09\0\0\0\0\0\0\0", 24);
        ASSERT_TRUE(WriteFileBytes(path, stored));
        // Another program holds the store while the game starts.
        HANDLE other = CreateFileA(path.c_str(), GENERIC_READ, 0, NULL, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, NULL);
        ASSERT_NE(other, INVALID_HANDLE_VALUE);
        c.load();
        CloseHandle(other);
        m_boxes.Reset();

        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            std::strcpy(g_memo, round ? "second" : "first");
            DeleteFileA(SlotFile(7).c_str());
            EXPECT_EQ(SaveGame(7, nullptr, 0, 0), 1);
            std::string bytes;
            ASSERT_TRUE(ReadFileBytes(SlotFile(7), &bytes));
            EXPECT_EQ(bytes.substr(16, 7), std::string(round ? "second\0" : "first\0\0", 7));
            std::string now;
            ASSERT_TRUE(ReadFileBytes(path, &now));
            EXPECT_EQ(now, stored);
            const auto& boxes = m_boxes.Boxes();
            ASSERT_EQ(boxes.size(), round ? 3u : 2u);
            EXPECT_EQ(boxes[0].text, "セーブします。よろしいですか？");
            EXPECT_EQ(boxes[1].text, c.refusal);
            EXPECT_EQ(boxes[1].caption, "確認");
            if (round) {
                EXPECT_EQ(boxes[2].text, "セーブします。よろしいですか？");
            }
        }
        // Read again, the store is written again.
        c.load();
        EXPECT_EQ(SaveGame(7, nullptr, 0, 0), 1);
        EXPECT_EQ(m_boxes.Boxes().size(), 4u);
    }
    NodeFreeList(&g_globalVars);
    NodeFreeList(&g_readMarks);
}

// A store that cannot be written at the save (another program holds it) is told by its own
// message; the slot is saved and the result is success.
TEST_F(SavedGameTest, StoreHeldAtTheSaveIsToldAndTheSlotIsSaved)
{
    NodeFreeList(&g_globalVars);
    LoadGlobalVariables();
    const std::string path = std::string(g_programFolder) + "\\save\\global.dat";
    HANDLE other = CreateFileA(path.c_str(), GENERIC_READ, 0, NULL, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, NULL);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    m_boxes.Reset();
    EXPECT_EQ(SaveGame(8, nullptr, 0, 0), 1);
    CloseHandle(other);
    EXPECT_TRUE(FileExists(SlotFile(8)));
    ASSERT_EQ(m_boxes.Boxes().size(), 2u);
    EXPECT_EQ(m_boxes.Boxes()[1].text, "グローバル変数のセーブに失敗しました。");
}

// A saved game of many variables and container elements loads them back whole and in order.
TEST_F(SavedGameTest, ManyVariablesLoadBackInOrder)
{
    CNodeAppender vars(&g_scriptVars);
    for (int i = 0; i < 50000; ++i)
        vars.Append(("v" + std::to_string(i)).c_str(), SIGIL_INT, &i);
    ScriptNode* box = vars.Append("many", SIGIL_LIST, nullptr);
    ASSERT_NE(box, nullptr);
    CNodeAppender elements(reinterpret_cast<ScriptNode**>(&box->value));
    for (int i = 0; i < 20000; ++i)
        elements.Append("que", SIGIL_INT, &i);
    auto describe = [] {
        std::string s;
        for (const ScriptNode* n = g_scriptVars; n; n = n->next) {
            s += n->name;
            s += n->sigil == SIGIL_INT ? ":" + std::to_string(*static_cast<int*>(n->value)) : "";
            if (n->sigil == SIGIL_LIST)
                for (const ScriptNode* e = static_cast<const ScriptNode*>(n->value); e; e = e->next)
                    s += "," + std::to_string(*static_cast<int*>(e->value));
            s += n->next && n->next->prev != n ? "!" : "";
            s += ";";
        }
        return s;
    };
    const std::string before = describe();
    ASSERT_EQ(SaveGame(9, nullptr, 0, 0), 1);
    *static_cast<int*>(NodeFind("v49999", g_scriptVars)->value) = -1;
    NodeFreeList(reinterpret_cast<ScriptNode**>(&box->value));
    ASSERT_EQ(LoadGame(9), 1);
    EXPECT_EQ(describe(), before);
}

} // namespace
