#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/core/SaveFile.h"
#include "game/engine/script/ScriptGlobals.h"
#include "game/screens/SaveImage.h"
#include "game/sound/SoundByKind.h"

namespace {

typedef std::vector<unsigned char> Bytes;

unsigned Word(const Bytes& b, size_t at)
{
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<unsigned>(b[at + 3]) << 24);
}

void PutWord(Bytes* b, size_t at, unsigned v)
{
    for (int i = 0; i < 4; ++i)
        (*b)[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

unsigned TagWord(const char* t)
{
    unsigned v = 0;
    for (int i = 0; t[i]; ++i)
        v |= static_cast<unsigned>(static_cast<unsigned char>(t[i])) << (8 * i);
    return v;
}

// Offset of the first word equal to the tag at or after from (a multiple of 4), or npos.
size_t FindTag(const Bytes& b, const char* tag, size_t from = 0)
{
    for (size_t at = from; at + 4 <= b.size(); at += 4)
        if (Word(b, at) == TagWord(tag))
            return at;
    return std::string::npos;
}

SavedValue Int(const char* name, int v)
{
    SavedValue r = SavedValue();
    r.name = name;
    r.type = '%';
    r.intValue = v;
    return r;
}

SavedValue Text(const char* name, const char* v)
{
    SavedValue r = SavedValue();
    r.name = name;
    r.type = '$';
    r.text = v;
    return r;
}

SavedValue Float(const char* name, float v)
{
    SavedValue r = SavedValue();
    r.name = name;
    r.type = '!';
    r.floatValue = v;
    return r;
}

SavedValue Container(const char* name, std::vector<SavedValue> elements)
{
    SavedValue r = SavedValue();
    r.name = name;
    r.type = 0x2A;
    r.elements = elements;
    return r;
}

SaveGameState SmallState()
{
    SaveGameState s;
    s.scriptFile = "START";
    s.section = "START";
    SavedFrame top = SavedFrame();
    top.kind = FRAME_TOP;
    s.callStack.push_back(top);
    s.vars.push_back(Int("a", 5));
    return s;
}

SavedWindow Window(int x, BYTE tint0)
{
    SavedWindow w = SavedWindow();
    w.tintColor[0] = tint0;
    w.tintColor[1] = 2;
    w.tintColor[2] = 3;
    w.x = x;
    w.y = 400;
    w.width = 760;
    w.height = 180;
    w.tintPercent = -20;
    w.plateColor[0] = 0x40;
    w.plateOpacity = 60;
    w.originX = 16;
    w.originY = 12;
    w.lineSpacing = 4;
    w.charSpacing = 1;
    w.lines = 4;
    w.charsPerLine = 26;
    return w;
}

// A state with every section filled, names that read as tags, empty containers and several
// windows with buttons.
SaveGameState RichState()
{
    SaveGameState s = SmallState();
    s.memo = "第一章";
    s.comment = "コメント";
    s.voice = "v001";
    s.label = "L1";
    s.line = 42;
    s.messageOffset = 6;
    s.pageText = "これはページの文です。";
    s.messageText = "続き\\p";
    s.musicMode = 2;
    s.musicName = "bgm01";
    s.seMode = 3;
    s.seName = "se02";
    s.envMode = 1;
    s.envName = "rain";
    s.colorFilter = 2;
    s.curWindow = 1;
    s.textMode = 2;
    s.pending = 8;
    s.windowRedrawPending = 1;
    SavedFrame jsb = SavedFrame();
    jsb.kind = FRAME_JSB;
    jsb.section = "SUB";
    jsb.line = 7;
    SavedFrame gsb = SavedFrame();
    gsb.kind = FRAME_GSB;
    gsb.file = "OTHER";
    gsb.section = "S2";
    gsb.line = 9;
    gsb.label = "L2";
    SavedFrame wh = SavedFrame();
    wh.kind = FRAME_WH;
    wh.line = 11;
    s.callStack.push_back(jsb);
    s.callStack.push_back(gsb);
    s.callStack.push_back(wh);
    s.vars.push_back(Int("DEF", 1));
    s.vars.push_back(Text("SEL", "x"));
    s.vars.push_back(Container("q", {Int("que", 1), Int("que", 2)}));
    s.vars.push_back(Container("empty", {}));
    s.vars.push_back(Float("f", 1.5f));
    s.vars.push_back(Container("empty2", {}));
    s.vars.push_back(Container("p", {Text("pool", "a"), Text("pool", "b")}));
    s.vars.push_back(Int("VAR", 3));
    s.consts.push_back(Int("SEL", 2));
    s.consts.push_back(Container("DEF", {}));
    s.consts.push_back(Text("WND", "w"));
    for (int i = 0; i < 3; ++i) {
        SavedChoice c = {10, 20 + 30 * i, 200, 24, "選択肢"};
        s.choices.push_back(c);
    }
    s.windows.push_back(Window(10, 1));
    s.windows.push_back(Window(20, 0));
    s.windows.push_back(Window(30, 5));
    SavedWindow& w0 = s.windows[0];
    w0.frame = {true, "frame", 1, 2, 0, 0};
    w0.pageIcon = {true, "pw", 3, 4, 5, -1};
    w0.clickIcon = {true, "cw", 6, 7, 8, 0};
    w0.hasButtons = true;
    w0.buttons.push_back({"bsave", "savemenu", 100, 5});
    w0.buttons.push_back({"SPR", "loadmenu", 140, 5});
    s.windows[1].hasButtons = true;
    s.windows[1].buttons.push_back({"blog", "calllog", 1, 2});
    s.windows[2].hasButtons = true;
    s.windows[2].buttons.push_back({"bskip", "startskip", 3, 4});
    SavedSprite bg = {"bg01", 0, 0, 0, 0, 1, 0, 0, 0};
    SavedSprite none = {"", 0, 0, 0, 0, 0, 0, 0, 0};
    SavedSprite buf = {"BUF", -5, 7, 2, 1, 1, 1, 2, 3};
    s.sprites = {bg, none, buf};
    s.rasterState = 1;
    s.rasterVariant = 2;
    s.fillColour = 0x00FF8000;
    s.readTextColour = 1;
    s.buttons = {{"ANM", 1, 2}, {"", 0, 0}, {"btn", 3, 4}};
    SavedGauge g = {{9, 8, 7, 0}, 1, 2, 3, 4, -5, 1, 0, 100, 50};
    s.gauges = {g, g};
    return s;
}

void ExpectSameValues(const std::vector<SavedValue>& a, const std::vector<SavedValue>& b)
{
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].name, b[i].name) << i;
        EXPECT_EQ(a[i].type, b[i].type) << a[i].name;
        EXPECT_EQ(a[i].intValue, b[i].intValue) << a[i].name;
        EXPECT_EQ(a[i].floatValue, b[i].floatValue) << a[i].name;
        EXPECT_EQ(a[i].text, b[i].text) << a[i].name;
        ExpectSameValues(a[i].elements, b[i].elements);
    }
}

TEST(SaveImage, SlotsMapToFileNumbers)
{
    const struct {
        int slot;
        int number;
        const char* tail;
        const char* thumbTail;
    } cases[] = {
        {0, 1, "\\save\\file01.dat", "\\save\\file01c.dat"},
        {9, 10, "\\save\\file10.dat", "\\save\\file10c.dat"},
        {98, 99, "\\save\\file99.dat", "\\save\\file99c.dat"},
        {99, 0, "\\save\\file00.dat", "\\save\\file00c.dat"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SaveSlotNumber(c.slot), c.number);
        std::string p = SaveSlotPath(c.slot, false);
        std::string t = SaveSlotPath(c.slot, true);
        EXPECT_EQ(p, std::string(g_programFolder) + c.tail);
        EXPECT_EQ(t, std::string(g_programFolder) + c.thumbTail);
    }
    EXPECT_EQ(SaveSlotPath(-1, false), "");
    EXPECT_EQ(SaveSlotPath(100, false), "");
}

TEST(SaveImage, ColoursPackByteZeroHighest)
{
    const BYTE tint[4] = {10, 20, 30, 40};
    unsigned packed = PackSaveColor(tint);
    EXPECT_EQ(packed, 0x0A141E28u);
    BYTE back[4] = {0, 0, 0, 0};
    UnpackSaveColor(packed, back);
    EXPECT_EQ(0, std::memcmp(back, tint, 4));

    SaveGameState s = SmallState();
    SavedWindow w = Window(0, 10);
    std::memcpy(w.tintColor, tint, 4);
    s.windows.push_back(w);
    Bytes b = BuildSaveImage(s);
    size_t wnd = FindTag(b, "WND");
    ASSERT_NE(wnd, std::string::npos);
    const unsigned char file[4] = {40, 30, 20, 10};
    EXPECT_EQ(0, std::memcmp(&b[wnd + 4], file, 4));
}

TEST(SaveImage, SmallStateHasTheGoldenBytes)
{
    SaveGameState s = SmallState();
    s.memo = "m";
    s.line = 3;
    s.messageOffset = 2;
    s.pageText = "abcd";
    s.pending = 8;
    s.musicMode = 2;
    s.musicName = "b1";
    Bytes b = BuildSaveImage(s);

    std::vector<unsigned> expect(58, 0);
    expect[0] = 1;
    expect[4] = 'm';
    expect[36] = TagWord("STAR");
    expect[37] = 'T';
    expect[40] = TagWord("STAR");
    expect[41] = 'T';
    expect[56] = 3;
    expect[57] = 2;
    for (size_t i = 0; i < expect.size(); ++i)
        EXPECT_EQ(Word(b, i * 4), expect[i]) << "word " << i;
    // Page text of 4 bytes: 8 bytes; empty message text: 4 zero bytes.
    EXPECT_EQ(Word(b, 232), TagWord("abcd"));
    EXPECT_EQ(Word(b, 236), 0u);
    EXPECT_EQ(Word(b, 240), 0u);
    const unsigned sound[22] = {2, 0, TagWord("b1"), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                0, 0, static_cast<unsigned>(-1), 0, 8, 1, 0};
    for (int i = 0; i < 22; ++i)
        EXPECT_EQ(Word(b, 244 + 4 * i), sound[i]) << "sound word " << i;
    size_t at = 244 + 88;
    const unsigned rest[] = {TagWord("STK"), TagWord("top"), TagWord("VAR"), 'a', 0x25, 5,
                             TagWord("DEF"), TagWord("SEL"), 0, TagWord("WND"), TagWord("SPR"),
                             TagWord("BUF"), 0, 0, 0, 0, TagWord("BTN"), TagWord("ANM"),
                             TagWord("GG")};
    ASSERT_EQ(b.size(), at + sizeof(rest));
    for (size_t i = 0; i < sizeof(rest) / 4; ++i)
        EXPECT_EQ(Word(b, at + 4 * i), rest[i]) << "word " << i;

    SaveGameState back;
    ASSERT_TRUE(ParseSaveImage(b.data(), b.size(), &back));
    EXPECT_EQ(back.pageText, "abcd");
    EXPECT_EQ(back.musicName, "b1");
    EXPECT_EQ(back.curWindow, -1);
    ExpectSameValues(back.vars, s.vars);
}

TEST(SaveImage, RichStateReadsBackExactly)
{
    SaveGameState s = RichState();
    Bytes b = BuildSaveImage(s);
    SaveGameState r;
    ASSERT_TRUE(ParseSaveImage(b.data(), b.size(), &r));
    EXPECT_EQ(r.memo, s.memo);
    EXPECT_EQ(r.comment, s.comment);
    EXPECT_EQ(r.voice, s.voice);
    EXPECT_EQ(r.label, s.label);
    EXPECT_EQ(r.line, 42);
    EXPECT_EQ(r.messageOffset, 6);
    EXPECT_EQ(r.pageText, s.pageText);
    EXPECT_EQ(r.messageText, s.messageText);
    EXPECT_EQ(r.seMode, 3);
    EXPECT_EQ(r.envName, "rain");
    EXPECT_EQ(r.colorFilter, 2);
    EXPECT_EQ(r.curWindow, 1);
    EXPECT_EQ(r.textMode, 2);
    EXPECT_EQ(r.pending, 8u);
    EXPECT_EQ(r.windowRedrawPending, 1);
    ASSERT_EQ(r.callStack.size(), 4u);
    EXPECT_EQ(r.callStack[1].section, "SUB");
    EXPECT_EQ(r.callStack[1].line, 7);
    EXPECT_EQ(r.callStack[2].file, "OTHER");
    EXPECT_EQ(r.callStack[2].label, "L2");
    EXPECT_EQ(r.callStack[3].kind, FRAME_WH);
    EXPECT_EQ(r.callStack[3].line, 11);
    ExpectSameValues(r.vars, s.vars);
    ExpectSameValues(r.consts, s.consts);
    ASSERT_EQ(r.choices.size(), 3u);
    EXPECT_EQ(r.choices[2].y, 80);
    EXPECT_EQ(r.choices[2].text, "選択肢");
    ASSERT_EQ(r.windows.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(r.windows[i].x, s.windows[i].x);
        EXPECT_EQ(0, std::memcmp(r.windows[i].tintColor, s.windows[i].tintColor, 4));
        EXPECT_EQ(r.windows[i].tintPercent, -20);
        EXPECT_EQ(r.windows[i].charsPerLine, 26);
        ASSERT_EQ(r.windows[i].buttons.size(), s.windows[i].buttons.size()) << i;
        for (size_t k = 0; k < r.windows[i].buttons.size(); ++k) {
            EXPECT_EQ(r.windows[i].buttons[k].name, s.windows[i].buttons[k].name);
            EXPECT_EQ(r.windows[i].buttons[k].keyword, s.windows[i].buttons[k].keyword);
            EXPECT_EQ(r.windows[i].buttons[k].x, s.windows[i].buttons[k].x);
        }
    }
    EXPECT_EQ(r.windows[0].frame.name, "frame");
    EXPECT_EQ(r.windows[0].pageIcon.follows, -1);
    EXPECT_EQ(r.windows[0].clickIcon.stripsMinus1, 8);
    EXPECT_FALSE(r.windows[1].frame.present);
    ASSERT_EQ(r.sprites.size(), 3u);
    EXPECT_EQ(r.sprites[2].name, "BUF");
    EXPECT_EQ(r.sprites[2].x, -5);
    EXPECT_EQ(r.sprites[2].sequence, 3);
    EXPECT_EQ(r.fillColour, 0x00FF8000u);
    ASSERT_EQ(r.buttons.size(), 3u);
    EXPECT_EQ(r.buttons[0].name, "ANM");
    EXPECT_EQ(r.buttons[2].x, 3);
    ASSERT_EQ(r.gauges.size(), 2u);
    EXPECT_EQ(r.gauges[1].tintPercent, -5);
    EXPECT_EQ(r.gauges[1].value, 50);
    // The same state gives the same bytes again.
    EXPECT_EQ(BuildSaveImage(r), b);
}

// The sound names of a save are read back by the rule that plays them: a folder below the
// kind's folder comes back, a way out of it does not. Each name is tried in each of the four
// fields (the voice of the newest backlog entry, music, effect and ambient sound).
TEST(SaveImage, SoundNamesReadBackByTheRuleThatPlaysThem)
{
    struct Case {
        const char* name;
        bool loads;
    };
    const Case cases[] = {
        {"", true},
        {"bgm01.ogg", true},      // a name of every earlier save
        {"sub\\tune.ogg", true},
        {"v\\aa0001", true},
        {"sub/e1.wav", true},
        {"a\\b\\c.ogg", true},
        {"..e3.ogg", true},       // a file name, not a way out
        {"表\\x.ogg", true},      // 表's trail byte is 0x5C
        {"表..", true},
        {"..\\x.ogg", false},
        {"sub\\..\\..\\x", false},
        {"../x", false},
        {"C:x.ogg", false},
        {"x.ogg:s", false},
        {"\\x.ogg", false},
        {"/x.ogg", false},
        {"表\\..\\x", false},
        {"a\\. .\\b", false},
        {"a\tb.ogg", false},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(c.loads, IsSoundNameInFolder(c.name) || !c.name[0]) << c.name;
        for (int field = 0; field < 4; ++field) {
            SaveGameState s = RichState();
            std::string* target[] = {&s.voice, &s.musicName, &s.seName, &s.envName};
            *target[field] = c.name;
            Bytes b = BuildSaveImage(s);
            SaveGameState r;
            ASSERT_EQ(c.loads, ParseSaveImage(b.data(), b.size(), &r)) << c.name << " in field " << field;
            if (!c.loads)
                continue;
            std::string* back[] = {&r.voice, &r.musicName, &r.seName, &r.envName};
            EXPECT_EQ(c.name, *back[field]) << field;
            EXPECT_EQ(BuildSaveImage(r), b) << c.name;
        }
    }
}

// The fade that holds the screen lies in the header's first reserved word; a save without one
// leaves it 0 as earlier saves do, and a word of another value reads as none.
TEST(SaveImage, TheHeldFadeRidesInTheFirstReservedWord)
{
    const struct {
        int stored;
        unsigned word;
        int read;
    } cases[] = {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 0, 0}, {-1, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        SaveGameState s = SmallState();
        s.fadedOut = c.stored;
        Bytes b = BuildSaveImage(s);
        EXPECT_EQ(Word(b, 4), c.word);
        EXPECT_EQ(Word(b, 8), 0u);
        EXPECT_EQ(Word(b, 12), 0u);
        SaveGameState r;
        ASSERT_TRUE(ParseSaveImage(b.data(), b.size(), &r));
        EXPECT_EQ(r.fadedOut, c.read);
    }
    // Whatever another writer left in the reserved words: only 1 and 2 are fades.
    for (unsigned word : {3u, 0xFFFFFFFFu, 0x100u}) {
        Bytes b = BuildSaveImage(SmallState());
        PutWord(&b, 4, word);
        b[12] = 7;
        SaveGameState r;
        ASSERT_TRUE(ParseSaveImage(b.data(), b.size(), &r)) << word;
        EXPECT_EQ(r.fadedOut, 0) << word;
    }
}

// The text mode a script's lines were read in, when a mode command after its load changed
// whether text lines join, lies in bit 8 of the first reserved word beside the held fade: set,
// the script was read with the other join than the saved text mode's. A save of a script read in
// its saved mode leaves the bit 0 as earlier saves do, and a word of other bits reads as neither.
TEST(SaveImage, TheScriptsTextModeRidesInTheFirstReservedWord)
{
    const struct {
        int textMode, scriptTextMode, fade;
        unsigned word;
        int readScriptMode; // SavedScriptTextMode of the state read back
    } cases[] = {
        {0, -1, 0, 0, 0},        {2, -1, 0, 0, 2},        {0, 0, 0, 0, 0},
        {2, 2, 1, 1, 2},         {0, 2, 0, 0x100, 2},     {2, 0, 0, 0x100, 0},
        {1, 2, 2, 0x102, 2},     {2, 1, 1, 0x101, 0},     {1, 0, 0, 0, 1},
        {0, 5, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.textMode << " " << c.scriptTextMode << " " << c.fade);
        SaveGameState s = SmallState();
        s.textMode = c.textMode;
        s.scriptTextMode = c.scriptTextMode;
        s.fadedOut = c.fade;
        Bytes b = BuildSaveImage(s);
        EXPECT_EQ(Word(b, 4), c.word);
        EXPECT_EQ(Word(b, 8), 0u);
        EXPECT_EQ(Word(b, 12), 0u);
        SaveGameState r;
        ASSERT_TRUE(ParseSaveImage(b.data(), b.size(), &r));
        EXPECT_EQ(r.fadedOut, c.fade);
        EXPECT_EQ(r.textMode, c.textMode);
        EXPECT_EQ(SavedScriptTextMode(r), c.readScriptMode);
        EXPECT_EQ(BuildSaveImage(r), b);
    }
    // Words another writer may have left: only a fade and the join bit read.
    const struct {
        unsigned word;
        int textMode, fade, scriptMode;
    } words[] = {{0x100, 0, 0, 2}, {0x101, 2, 1, 0}, {0x102, 0, 2, 2}, {0x103, 0, 0, 0},
                 {0x200, 2, 0, 2}, {0x300, 0, 0, 0}, {0xFFFFFFFFu, 2, 0, 2}};
    for (const auto& w : words) {
        SaveGameState s = SmallState();
        s.textMode = w.textMode;
        Bytes b = BuildSaveImage(s);
        PutWord(&b, 4, w.word);
        SaveGameState r;
        ASSERT_TRUE(ParseSaveImage(b.data(), b.size(), &r)) << w.word;
        EXPECT_EQ(r.fadedOut, w.fade) << w.word;
        EXPECT_EQ(SavedScriptTextMode(r), w.scriptMode) << w.word;
    }
}

// What the effect that ran at the save ends in lies in the header's third reserved word: bit 0
// the mosaic that mosout leaves, bit 1 the window hidden, bit 2 shown. Earlier saves leave it 0,
// and a word of other bits, or of both window bits, reads as no effect.
TEST(SaveImage, TheEffectsEndRidesInTheThirdReservedWord)
{
    const struct {
        int mosaic, window;
        unsigned word;
        int readMosaic, readWindow;
    } cases[] = {
        {0, SAVE_WINDOW_BY_PAGE, 0, 0, SAVE_WINDOW_BY_PAGE},
        {1, SAVE_WINDOW_BY_PAGE, 1, 1, SAVE_WINDOW_BY_PAGE},
        {1, SAVE_WINDOW_HIDDEN, 3, 1, SAVE_WINDOW_HIDDEN},
        {0, SAVE_WINDOW_SHOWN, 4, 0, SAVE_WINDOW_SHOWN},
        {2, 3, 0, 0, SAVE_WINDOW_BY_PAGE},
        {-1, -1, 0, 0, SAVE_WINDOW_BY_PAGE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        SaveGameState s = SmallState();
        s.mosaicHeld = c.mosaic;
        s.windowAtEnd = c.window;
        Bytes b = BuildSaveImage(s);
        EXPECT_EQ(Word(b, 4), 0u);
        EXPECT_EQ(Word(b, 8), 0u);
        EXPECT_EQ(Word(b, 12), c.word);
        SaveGameState r;
        ASSERT_TRUE(ParseSaveImage(b.data(), b.size(), &r));
        EXPECT_EQ(r.mosaicHeld, c.readMosaic);
        EXPECT_EQ(r.windowAtEnd, c.readWindow);
    }
    const struct {
        unsigned word;
        int mosaic, window;
    } words[] = {{1, 1, SAVE_WINDOW_BY_PAGE}, {2, 0, SAVE_WINDOW_HIDDEN},
                 {5, 1, SAVE_WINDOW_SHOWN},   {6, 0, SAVE_WINDOW_BY_PAGE},
                 {7, 0, SAVE_WINDOW_BY_PAGE}, {8, 0, SAVE_WINDOW_BY_PAGE},
                 {0xFFFFFFFFu, 0, SAVE_WINDOW_BY_PAGE}, {0x101u, 0, SAVE_WINDOW_BY_PAGE}};
    for (const auto& w : words) {
        Bytes b = BuildSaveImage(SmallState());
        PutWord(&b, 12, w.word);
        SaveGameState r;
        ASSERT_TRUE(ParseSaveImage(b.data(), b.size(), &r)) << w.word;
        EXPECT_EQ(r.mosaicHeld, w.mosaic) << w.word;
        EXPECT_EQ(r.windowAtEnd, w.window) << w.word;
    }
}

// The window bits of the third reserved word count only at the pending states where a save
// writes them: an effect's wait and the waits that go on without the window. At a click or
// page wait, a choice, typing or the backlog the writer leaves them out and the reader takes
// them as none (a damaged save would load with no way on); the mosaic bit stays.
TEST(SaveImage, TheWindowBitsCountOnlyWhereASaveWritesThem)
{
    const struct {
        unsigned pending;
        bool held;
    } states[] = {
        {0, true},        {1, true},      {2, true},      {4, true},       {8, false},
        {0x10, false},    {0x20, false},  {0x40, true},   {0x80, false},   {0x1000, true},
        {0x2000, true},   {0x10000, true}, {0x20000, true}, {0x80000000u, false},
    };
    for (const auto& st : states) {
        SCOPED_TRACE(st.pending);
        EXPECT_EQ(st.held, SavedWindowStateHeld(st.pending));
        const struct {
            int window;
            unsigned word;      // written with the mosaic
            unsigned heldWord;
        } windows[] = {{SAVE_WINDOW_HIDDEN, 3, 3}, {SAVE_WINDOW_SHOWN, 5, 5},
                       {SAVE_WINDOW_BY_PAGE, 1, 1}};
        for (const auto& w : windows) {
            SaveGameState s = SmallState();
            s.pending = st.pending;
            s.mosaicHeld = 1;
            s.windowAtEnd = w.window;
            Bytes b = BuildSaveImage(s);
            EXPECT_EQ(st.held ? w.heldWord : 1u, Word(b, 12)) << w.window;
            SaveGameState r;
            ASSERT_TRUE(ParseSaveImage(b.data(), b.size(), &r));
            EXPECT_EQ(1, r.mosaicHeld);
            EXPECT_EQ(st.held ? w.window : SAVE_WINDOW_BY_PAGE, r.windowAtEnd);
        }
        // Words another writer left: the window bits only where they are held.
        const struct {
            unsigned word;
            int mosaic, window;
        } words[] = {{2, 0, SAVE_WINDOW_HIDDEN}, {4, 0, SAVE_WINDOW_SHOWN},
                     {3, 1, SAVE_WINDOW_HIDDEN}, {5, 1, SAVE_WINDOW_SHOWN},
                     {6, 0, SAVE_WINDOW_BY_PAGE}, {9, 0, SAVE_WINDOW_BY_PAGE}};
        for (const auto& w : words) {
            SaveGameState s = SmallState();
            s.pending = st.pending;
            Bytes b = BuildSaveImage(s);
            PutWord(&b, 12, w.word);
            SaveGameState r;
            ASSERT_TRUE(ParseSaveImage(b.data(), b.size(), &r)) << w.word;
            EXPECT_EQ(w.mosaic, r.mosaicHeld) << w.word;
            EXPECT_EQ(st.held ? w.window : SAVE_WINDOW_BY_PAGE, r.windowAtEnd) << w.word;
        }
    }
}

// What a timed wait had left lies in the second reserved word; a word longer than any wait a
// script can ask for reads as nothing left.
TEST(SaveImage, TheWaitLeftRidesInTheSecondReservedWord)
{
    const struct {
        DWORD stored, word, read;
    } cases[] = {{0, 0, 0},
                 {1800, 1800, 1800},
                 {0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF},
                 {0x80000000u, 0, 0},
                 {0xFFFFFFFFu, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        SaveGameState s = SmallState();
        s.waitLeft = c.stored;
        s.fadedOut = 1;
        Bytes b = BuildSaveImage(s);
        EXPECT_EQ(Word(b, 4), 1u);
        EXPECT_EQ(Word(b, 8), c.word);
        EXPECT_EQ(Word(b, 12), 0u);
        SaveGameState r;
        ASSERT_TRUE(ParseSaveImage(b.data(), b.size(), &r));
        EXPECT_EQ(r.waitLeft, c.read);
        EXPECT_EQ(r.fadedOut, 1);
    }
    for (DWORD word : {0x80000000u, 0xFFFFFFFFu, 1234u}) {
        Bytes b = BuildSaveImage(SmallState());
        PutWord(&b, 8, word);
        SaveGameState r;
        ASSERT_TRUE(ParseSaveImage(b.data(), b.size(), &r)) << word;
        EXPECT_EQ(r.waitLeft, word == 1234u ? 1234u : 0u) << word;
    }
}

TEST(SaveImage, EmptySectionsFollowTheirTags)
{
    SaveGameState s = SmallState();
    Bytes b = BuildSaveImage(s);
    size_t sel = FindTag(b, "SEL");
    ASSERT_NE(sel, std::string::npos);
    EXPECT_EQ(Word(b, sel + 4), 0u);
    size_t wnd = FindTag(b, "WND", sel);
    ASSERT_NE(wnd, std::string::npos);
    EXPECT_EQ(Word(b, wnd + 4), TagWord("SPR"));
}

TEST(SaveImage, TextsLongerThanTheOldImageFit)
{
    SaveGameState s = SmallState();
    s.pageText.assign(SAVE_TEXT_MAX, 'p');
    s.messageText.assign(SAVE_TEXT_MAX, 'm');
    Bytes b = BuildSaveImage(s);
    EXPECT_GT(b.size(), 65536u * 2);
    SaveGameState r;
    ASSERT_TRUE(ParseSaveImage(b.data(), b.size(), &r));
    EXPECT_EQ(r.pageText, s.pageText);
    EXPECT_EQ(r.messageText, s.messageText);
}

TEST(SaveImage, WriterCutsFixedFieldsAtAWholeCharacter)
{
    SaveGameState s = SmallState();
    s.comment = std::string(15, 'x') + "あいうえおかきくけこ"; // 35 bytes
    Bytes b = BuildSaveImage(s);
    SaveGameState r;
    ASSERT_TRUE(ParseSaveImage(b.data(), b.size(), &r));
    EXPECT_EQ(r.comment, std::string(15, 'x') + "あいうえおかきく");
}

// Every cut of a good file is refused, and so is every bad change in the table.
TEST(SaveImage, TruncatedFilesAreRefused)
{
    Bytes b = BuildSaveImage(RichState());
    SaveGameState r;
    for (size_t n = 0; n < b.size(); n += (n < 400 ? 1 : 4)) {
        // A cut inside the gauges at an entry's end is a file with fewer gauges.
        size_t gg = FindTag(b, "GG");
        if (n > gg && (n - gg - 4) % 40 == 0)
            continue;
        EXPECT_FALSE(ParseSaveImage(b.data(), n, &r)) << "cut at " << n;
    }
}

TEST(SaveImage, DamagedFilesAreRefused)
{
    const Bytes good = BuildSaveImage(RichState());
    const size_t sel = FindTag(good, "SEL", FindTag(good, "DEF") + 4);
    const size_t spr = FindTag(good, "SPR", FindTag(good, "bski")); // past the button named SPR
    const size_t stk = FindTag(good, "STK");
    const SaveGameState rich = RichState();
    const size_t snd = 232 + PaddedStringSize(rich.pageText.size()) +
                       PaddedStringSize(rich.messageText.size());
    struct Change {
        const char* what;
        size_t at;
        unsigned word;
    };
    const Change cases[] = {
        {"first word not 1", 0, 2},
        {"script name with a folder", 144, TagWord("a\\b")},
        {"script name going up", 144, TagWord("..")},
        {"empty script name", 144, 0},
        {"negative line", 224, 0xFFFFFFFFu},
        {"unknown music mode", snd, 7},
        {"unknown ambient mode", snd + 11 * 4, 3},
        {"unknown filter", snd + 16 * 4, 9},
        {"current window past the windows", snd + 17 * 4, 3},
        {"current window below -1", snd + 17 * 4, static_cast<unsigned>(-2)},
        {"unknown pending state", snd + 19 * 4, 0x12345},
        {"bad STK tag", stk, TagWord("STX")},
        {"first frame not top", stk + 4, TagWord("wh")},
        {"16 choices", sel + 4, 16},
        {"choice count far off", sel + 4, 0x7FFFFFFF},
        {"bad SPR tag", spr, TagWord("SPX")},
        {"sprite x beyond 16 bits", spr + 4 + 16, 0x10000},
        {"sprite picture with a folder", spr + 4, TagWord("c:x")},
    };
    for (const Change& c : cases) {
        Bytes b = good;
        ASSERT_LE(c.at + 4, b.size()) << c.what;
        b[c.at] = static_cast<unsigned char>(c.word);
        b[c.at + 1] = static_cast<unsigned char>(c.word >> 8);
        b[c.at + 2] = static_cast<unsigned char>(c.word >> 16);
        b[c.at + 3] = static_cast<unsigned char>(c.word >> 24);
        SaveGameState r;
        EXPECT_FALSE(ParseSaveImage(b.data(), b.size(), &r)) << c.what;
    }
    // A fixed slot without its NUL.
    Bytes b = good;
    std::memset(&b[16], 'A', 64);
    SaveGameState r;
    EXPECT_FALSE(ParseSaveImage(b.data(), b.size(), &r));
    // A text that runs past the end without a NUL.
    b.assign(good.begin(), good.begin() + 232);
    b.resize(232 + 1000, 'A');
    EXPECT_FALSE(ParseSaveImage(b.data(), b.size(), &r));
    // Gauges that are not whole entries.
    b = good;
    b.resize(b.size() - 4);
    EXPECT_FALSE(ParseSaveImage(b.data(), b.size(), &r));
    EXPECT_FALSE(ParseSaveImage(nullptr, 0, &r));
}

TEST(SaveImage, LongStringsAreRefused)
{
    SaveGameState s = SmallState();
    Bytes b = BuildSaveImage(s);
    // The page text grows past what the buffer holds.
    Bytes big(b.begin(), b.begin() + 232);
    big.resize(232 + SAVE_TEXT_MAX + 1, 'x');
    big.resize(big.size() + 4, 0);
    big.insert(big.end(), b.begin() + 236, b.end());
    SaveGameState r;
    EXPECT_FALSE(ParseSaveImage(big.data(), big.size(), &r));

    // A section name in the call stack longer than its field.
    SavedFrame jsb = SavedFrame();
    jsb.kind = FRAME_JSB;
    jsb.section = std::string(40, 's');
    s.callStack.push_back(jsb);
    b = BuildSaveImage(s); // the writer cuts it
    ASSERT_TRUE(ParseSaveImage(b.data(), b.size(), &r));
    EXPECT_EQ(r.callStack[1].section, std::string(31, 's'));
    size_t at = FindTag(b, "jsb");
    ASSERT_NE(at, std::string::npos);
    Bytes longer(b.begin(), b.begin() + at + 4);
    longer.resize(longer.size() + 44, 's');
    longer.resize(longer.size() + 4, 0);
    longer.insert(longer.end(), b.begin() + at + 4 + 32, b.end());
    EXPECT_FALSE(ParseSaveImage(longer.data(), longer.size(), &r));
}

} // namespace
