/*
 * Runs sprite, background and picture commands as script text and checks the records they leave in
 * g_ppSprites. spr has to come first, since the other commands index the records it makes; these
 * last from one Run to the next, so later lines build on earlier ones. An empty name in a record
 * means that nothing is shown there. The fixture adds the named script constants and swaps in a
 * clock that moves only when pumped, so the anmnum wait takes no real time and its turns can be
 * counted.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CommandTestState.h"
#include "game/engine/ScriptConstants.h"
#include "game/graphics/SpriteRecords.h"
#include "tests/game/engine/effects/EffectFixtures.h"

using namespace effects_test;

namespace {
using Boxes = std::vector<std::string>;

// A clock that each pump moves on by 10 ms, for the anmnum wait.
class CPumpingLinks : public CEventModeLinks {
public:
    DWORD now = 1000;
    int pumps = 0;
    // The answer Pump gives; false makes a waiting command give up.
    bool result = true;
    DWORD Now() override { return now; }
    // Time moves nowhere else, so a wait that watches Now comes to its end through its own
    // pumping.
    bool Pump() override
    {
        ++pumps;
        now += 10;
        return result;
    }
    bool UpdateAnimations() override { return false; }
};

class SpriteCommands : public EffectTestOf<CommandTest> {
protected:
    void SetUp() override
    {
        EffectTestOf<CommandTest>::SetUp();
        // The lines use names such as PNT, CENTER and ALL, which are looked up in this table.
        AppendScriptConstants(&g_namedConsts);
        CreateDirectoryA((std::string(g_programFolder) + "\\GRP").c_str(), NULL);
        m_pPrevious = SetEventModeLinks(&m_pump);
    }
    void TearDown() override
    {
        // m_pump is a member and dies with the fixture, so the global pointer has to leave it
        // first.
        SetEventModeLinks(m_pPrevious);
        FreeSpriteRecords();
        EffectTestOf<CommandTest>::TearDown();
    }
    // Has no range check: spr must have run, and i must be below its count.
    static Graphic* At(int i) { return g_ppSprites[i]; }

    CPumpingLinks m_pump;
    CEventModeLinks* m_pPrevious = nullptr;
};

TEST_F(SpriteCommands, SprMakesEmptyRecordsAndKeepsThemForACountBelowOne)
{
    Run({"spr(3)"});
    ASSERT_NE(nullptr, g_ppSprites);
    // An end marker follows the last record: spr(3) fills indexes 0 to 2 and puts it at 3.
    EXPECT_EQ(GRAPHIC_LIST_END(Graphic*), g_ppSprites[3]);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ('\0', At(i)->name[0]);
        EXPECT_NE(nullptr, At(i)->palette);
    }
    Graphic** before = g_ppSprites;
    Run({"spr(0)", "spr(-4)"});
    // The same pointer shows that the array was neither freed nor built anew.
    EXPECT_EQ(before, g_ppSprites);
}

// Anchor 1 takes half the picture's width of 300 off x: CENTER gives 400 - 150 = 250, and 40 gives
// -110. The unknown anchor 7 acts like 0 and leaves x as given. The anchor is set before chon,
// which works out x from it.
TEST_F(SpriteCommands, ChonPlacesByAnchorAndNamedPosition)
{
    Picture("c300.bmp", 300, 10);
    struct Case {
        const char* anchor;
        const char* x;
        int expected;
    };
    const Case cases[] = {{"1", "CENTER", 250}, {"2", "LEFT", -100}, {"0", "RIGHT", 599},
                          {"1", "40", -110},    {"7", "CENTER", 400}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.anchor) + " " + c.x);
        EXPECT_EQ(Boxes{}, Run({"spr(2)", std::string("ch(1,PNT,") + c.anchor + ",0)",
                                std::string("chon(1,\"c300\",") + c.x + ",7,0,3)"}));
        EXPECT_EQ(c.expected, At(1)->x);
        EXPECT_EQ(7, At(1)->y);
        EXPECT_STREQ("c300", At(1)->name);
    }
}

TEST_F(SpriteCommands, IndexesThatNameNoSpriteChangeNothing)
{
    Picture("c300.bmp", 300, 10);
    EXPECT_EQ(Boxes{"デバッグ: ch コマンドのスプライト指定が間違っています。"},
              Run({"ch(1,POS,1,1)"}));
    // With one record, index 0 is the last, so 1 is already past the end.
    Run({"spr(1)"});
    EXPECT_EQ(Boxes{"デバッグ: ch コマンドのスプライト指定が間違っています。"},
              Run({"ch(1,POS,1,1)"}));
    Run({"spr(2)"});
    Boxes shown = Run({"ch(2,POS,1,1)", "ch(0,POS,1,1)", "chon(5,\"c300\",0,0,0,0)",
                       "chon(-1,\"c300\",0,0,0,0)", "choff(9)", "anmnum(9,1)"});
    // Six lines raise two boxes; the rest are passed over silently.
    EXPECT_EQ(2u, shown.size());
    EXPECT_EQ(0, At(0)->x);
    EXPECT_EQ('\0', At(1)->name[0]);
}

TEST_F(SpriteCommands, ChMembersAndBufferSizesFromTheScript)
{
    Run({"spr(3)", "ch(ALL,POS,12,34)", "ch(1,FRM,4,0)", "ch(2,FRM,2,0)", "ch(1,ADD,9,0)",
         "ch(2,ADD,1,0)", "ch(1,SIZE,4,3)"});
    // ALL starts at sprite 1. Record 0 belongs to the background and keeps its place.
    for (int i = 1; i < 3; ++i) {
        EXPECT_EQ(12, At(i)->x) << i;
        EXPECT_EQ(34, At(i)->y) << i;
    }
    EXPECT_EQ(0, At(0)->x);
    // FRM 4 and ADD 9 leave these members at 0, whereas FRM 2 and ADD 1 are taken.
    EXPECT_EQ(0, At(1)->anchor);
    EXPECT_EQ(2, At(2)->anchor);
    EXPECT_EQ(0, At(1)->blend);
    EXPECT_EQ(1, At(2)->blend);
    EXPECT_EQ(4, At(1)->width);
    EXPECT_EQ(3, At(1)->height);
    // Kept to show that a refused size does not replace the buffer. 65536 * 65536 is 2^32, which
    // wraps to 0 in 32 bits and would pass a check made on the product alone.
    BYTE* pixels = At(1)->pixels;
    // Sizes whose buffer would not fit (or wrap in 32 bits) are refused.
    Run({"ch(1,SIZE,65536,65536)", "ch(1,SIZE,-4,3)", "ch(1,SIZE,40000,2)", "bg(0,SIZE,0x10000,0x10000)"});
    EXPECT_EQ(pixels, At(1)->pixels);
    EXPECT_EQ(4, At(1)->width);
    // An animated picture whose frames went with the old buffer is no longer shown.
    std::strcpy(At(2)->name, "anim");
    At(2)->kind = 3;
    Run({"ch(2,SIZE,2,2)"});
    EXPECT_EQ('\0', At(2)->name[0]);
    Run({"ch(1,DIR,9,9)", "bg(0,SIZE,8,2)", "bg(0,POS,-3,5)"});
    EXPECT_EQ(8, At(0)->width);
    EXPECT_EQ(-3, At(0)->x);
    EXPECT_EQ(5, At(0)->y);
}

// Hiding empties the name but keeps the record, so a display mode set by SYS still applies when
// chon loads a picture again.
TEST_F(SpriteCommands, ChoffAllKeepsSpritesOfOtherDisplayModes)
{
    Picture("c300.bmp", 300, 10);
    Run({"spr(3)", "chon(1,\"c300\",0,0,0,0)", "chon(2,\"c300\",0,0,0,0)", "ch(2,SYS,1,0)",
         "choff(ALL)"});
    EXPECT_EQ('\0', At(1)->name[0]);
    EXPECT_STREQ("c300", At(2)->name);
    // A sprite of display mode 3 is hidden by chon itself.
    Run({"ch(2,SYS,3,0)", "chon(2,\"c300\",0,0,0,0)"});
    EXPECT_EQ('\0', At(2)->name[0]);
}

// The records exist, so it is the number in place of a picture name that is refused, not the
// index.
TEST_F(SpriteCommands, BadArgumentsAreReported)
{
    Run({"spr(2)"});
    EXPECT_EQ((Boxes{"デバッグ: bgonコマンドに不正な引数が渡されました。",
                     "デバッグ: chonコマンドに不正な引数が渡されました。"}),
              Run({"bgon(5,0,0)", "chon(1,5,0,0,0,0)"}));
    EXPECT_EQ(Boxes{"デバッグ: cgonコマンドに不正な引数が渡されました。"}, Run({"cgon(1,0,0)"}));
}

TEST_F(SpriteCommands, FillTakesBlueGreenRedAndHidesTheBackground)
{
    Picture("bg.bmp", 800, 600);
    Run({"spr(1)", "bgon(\"bg\",0,0)"});
    EXPECT_STREQ("bg", At(0)->name);
    Run({"fill(255,0,0)"});
    EXPECT_EQ('\0', At(0)->name[0]);
    EXPECT_EQ(static_cast<DWORD>(RGB(0, 0, 255)), g_fillColour);
    // Each part keeps its low byte: 0x1FF becomes 255 and 0x103 becomes 3.
    Run({"fill(0x1FF,2,0x103)"});
    EXPECT_EQ(static_cast<DWORD>(RGB(3, 2, 255)), g_fillColour);
    // A new background takes the fill colour away.
    Run({"bgon(\"bg\",0,0)"});
    EXPECT_EQ(0u, g_fillColour);
}

TEST_F(SpriteCommands, CgonMarksThePictureSeenOnce)
{
    Picture("ev01.bmp", 800, 600);
    EXPECT_EQ(Boxes{}, Run({"spr(1)", "cgon(\"ev01\",0,0)", "cgoff()", "cgon(\"ev01\",0,0)"}));
    int found = 0;
    // Walks the whole list instead of looking the name up, because a lookup would not reveal a
    // second entry.
    for (ScriptNode* n = g_globalVars; n; n = n->next) {
        if (std::string(n->name) == "ev01") {
            ++found;
            EXPECT_EQ(SIGIL_INT, n->sigil);
            EXPECT_EQ(1, *static_cast<int*>(n->value));
        }
    }
    EXPECT_EQ(1, found);
    std::string stored;
    // No save command has run: cgon itself brings the file up to date.
    EXPECT_TRUE(ReadFileBytes(SaveFile("global.dat"), &stored));
    EXPECT_NE(std::string::npos, stored.find("ev01"));
}

TEST_F(SpriteCommands, AnmnumSwitchesToTheLastSequenceAtMost)
{
    Run({"spr(2)"});
    Graphic* g = At(1);
    std::strcpy(g->name, "a");
    g->kind = 3;
    // Without sequences there is nothing to switch.
    Run({"anmnum(1,1)"});
    EXPECT_EQ(0, g->sequence);
    EXPECT_EQ(0, m_pump.pumps);

    g->sequenceCount = 3;
    // A switch resets the step to 0, so a 5 that survives shows that none took place.
    g->step = 5;
    // The current sequence: nothing happens.
    Run({"anmnum(1,0)"});
    EXPECT_EQ(5, g->step);
    // Skipping switches at once.
    g_advanceMode = ADV_SKIP_HOLD;
    // Three sequences end at index 2, so 9 is brought down to 2.
    Run({"anmnum(1,9)"});
    EXPECT_EQ(2, g->sequence);
    EXPECT_EQ(0, g->step);
    EXPECT_EQ(0, m_pump.pumps);
    g_advanceMode = ADV_NORMAL;
    // Otherwise it waits (here the frames match at the first look) and then switches.
    Run({"anmnum(1,1)"});
    EXPECT_EQ(1, g->sequence);
    // Even when the frames match at once, the wait pumps at least one time before it switches.
    EXPECT_GT(m_pump.pumps, 0);
}

TEST_F(SpriteCommands, AnmnumStopsWaitingWhenTheSpritesGoAway)
{
    Run({"spr(2)"});
    std::strcpy(At(1)->name, "a");
    At(1)->sequenceCount = 2;
    // A false from Pump stands for sprites that may be gone, so the command has to leave without
    // writing to the record.
    m_pump.result = false;
    Run({"anmnum(1,1)"});
    EXPECT_EQ(0, At(1)->sequence);
    EXPECT_EQ(1, m_pump.pumps);
}

} // namespace
