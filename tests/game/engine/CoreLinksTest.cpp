/*
 * Checks the record tables, the sprite and button lists, the screen redraw and the script variable
 * lookup on the engine's own globals. A counting subclass of the system links notes each block it
 * hands out, so an empty set after the free calls shows that nothing leaked. The sprite tests
 * build records and lists through that allocator, hang them on the globals and let the default
 * event mode links read them there. Lists end with GRAPHIC_LIST_END, not null, and the tests clear
 * or restore the globals they replace where later ones could trip over them.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>

#include "game/core/NodeList.h"
#include "game/engine/events/EventMode.h"
#include "game/engine/GameSystem.h"
#include "game/engine/KVT.h"
#include "game/engine/message/MessageWindow.h"
#include "game/engine/script/CommandTable.h"
#include "game/engine/script/ScriptGlobals.h"
#include "game/graphics/Graphic.h"
#include "game/graphics/SceneGlobals.h"
#include "game/graphics/VirtualScreen.h"
#include "game/screens/GlobalVars.h"

namespace {

// The built-in links with their blocks counted.
class CCountingLinks : public CGameSystemLinks {
public:
    std::set<void*> live;
    // A request of exactly this size fails, so a test can pick out one allocation among several.
    size_t failSize = 0;
    void* Allocate(size_t size) override
    {
        if (size == failSize)
            return nullptr;
        void* block = CGameSystemLinks::Allocate(size);
        if (block)
            live.insert(block);
        return block;
    }
    void Free(void* block) override
    {
        if (block) {
            // erase gives 1 for a known address and 0 for a foreign block or a second free, which
            // fails the test.
            EXPECT_EQ(1u, live.erase(block)) << "a block that was not allocated";
        }
        CGameSystemLinks::Free(block);
    }
};

TEST(RecordTables, TheMaskPictureIsMadeWholeAndFreedWhole)
{
    CCountingLinks links;
    // A stale window number, so the -1 below can only come from CreateRecordTables.
    g_curWindow = 5;
    ASSERT_TRUE(links.CreateRecordTables());
    EXPECT_EQ(-1, g_curWindow);
    ASSERT_NE(nullptr, g_ppMaskPicture);
    Graphic* mask = g_ppMaskPicture[0];
    ASSERT_NE(nullptr, mask);
    EXPECT_EQ(GRAPHIC_LIST_END(Graphic*), g_ppMaskPicture[1]);
    ASSERT_NE(nullptr, mask->pixels);
    ASSERT_NE(nullptr, mask->palette);
    // The whole 800 x 600 plane and the palette are there to be written.
    mask->pixels[MASK_PIXEL_BYTES - 1] = 7;
    reinterpret_cast<BYTE*>(mask->palette)[MASK_PALETTE_BYTES - 1] = 9;
    // The pointer table, the record, its pixels and its palette.
    EXPECT_EQ(4u, links.live.size());
    links.FreeRecordTables();
    EXPECT_EQ(nullptr, g_ppMaskPicture);
    EXPECT_TRUE(links.live.empty());
    links.FreeRecordTables(); // twice is harmless
}

TEST(RecordTables, MemoryThatRunsOutLeavesNothing)
{
    // Each size fails a different allocation, so each round leaves different earlier blocks to
    // undo.
    for (size_t size : {MASK_PIXEL_BYTES, MASK_PALETTE_BYTES, sizeof(Graphic)}) {
        CCountingLinks links;
        links.failSize = size;
        EXPECT_FALSE(links.CreateRecordTables()) << size;
        EXPECT_EQ(nullptr, g_ppMaskPicture) << size;
        EXPECT_TRUE(links.live.empty()) << size;
    }
}

// A sprite record as the sprite commands make it: the record from the heap, its pixels from
// the loader's allocator.
Graphic* NewSprite(CCountingLinks* links, const char* name, int kind, int w, int h, DWORD colour)
{
    // Fields not set here, such as x, y and displayMode, keep what the block came with; the redraw
    // test counts on zeros there.
    Graphic* g = static_cast<Graphic*>(links->Allocate(sizeof(Graphic)));
    if (!g)
        return nullptr;
    std::strncpy(g->name, name, GRAPHIC_NAME_SIZE - 1);
    g->kind = static_cast<BYTE>(kind);
    g->width = static_cast<short>(w);
    g->height = static_cast<short>(h);
    size_t n = static_cast<size_t>(w) * h;
    // These come from the C heap, so the live set never counts them.
    g->pixels = static_cast<BYTE*>(std::calloc(n, 4)); // both kinds keep 4 bytes a pixel
    for (size_t i = 0; i < n; ++i) {
        BYTE* p = g->pixels + i * 4;
        // Blue goes first, as At reads it back: RGB(10, 20, 30) is stored as 30, 20, 10, 255.
        p[0] = GetBValue(colour);
        p[1] = GetGValue(colour);
        p[2] = GetRValue(colour);
        p[3] = 255;
    }
    return g;
}

// The extra slot holds the end marker. A record's place in the braces is its sprite number.
Graphic** NewList(CCountingLinks* links, std::initializer_list<Graphic*> records)
{
    Graphic** list =
        static_cast<Graphic**>(links->Allocate((records.size() + 1) * sizeof(Graphic*)));
    size_t i = 0;
    for (Graphic* g : records)
        list[i++] = g;
    list[i] = GRAPHIC_LIST_END(Graphic*);
    return list;
}

TEST(RecordTables, SpritesAndButtonsAreFreedWithTheirPictures)
{
    CCountingLinks links;
    g_ppSprites = NewList(&links, {NewSprite(&links, "bg", PIC_RGBA, 4, 4, 0),
                                   NewSprite(&links, "ch", PIC_RGBA, 2, 2, 0)});
    g_ppButtons = NewList(&links, {NewSprite(&links, "b", PIC_RGBA, 2, 6, 0)});
    // Three records and two lists; the pixels are not counted.
    EXPECT_EQ(5u, links.live.size());
    links.FreePictureRecords();
    EXPECT_EQ(nullptr, g_ppSprites);
    EXPECT_EQ(nullptr, g_ppButtons);
    EXPECT_TRUE(links.live.empty());
    links.FreePictureRecords(); // nothing left: nothing happens
}

// Three 800 x 600 screens, a full-size background, an unnamed sprite, a named one and a button.
// The two small sprites cover rows 60 to 63 and 50 to 53, so a pixel in one says nothing about the
// other.
class SpriteLinks : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Null selects the default links, which read the global lists.
        m_pPrevious = SetEventModeLinks(nullptr);
        VsSetDepth(32);
        g_pVsScene = VsCreate(800, 600);
        g_pVsBackup = VsCreate(800, 600);
        g_pVsDisplay = VsCreate(800, 600);
        ASSERT_NE(nullptr, g_pVsDisplay);
        m_bg = NewSprite(&m_links, "bg", PIC_RGB, 800, 600, RGB(10, 20, 30));
        m_hidden = NewSprite(&m_links, "", PIC_RGBA, 4, 4, RGB(200, 0, 0));
        m_ch = NewSprite(&m_links, "ch", PIC_RGBA, 4, 4, RGB(0, 250, 0));
        m_ch->x = 100;
        m_ch->y = 50;
        m_hidden->x = 100;
        m_hidden->y = 60;
        g_ppSprites = NewList(&m_links, {m_bg, m_hidden, m_ch});
        m_button = NewSprite(&m_links, "btn", PIC_RGBA, 2, 6, 0);
        m_button->frame = 1;
        g_ppButtons = NewList(&m_links, {m_button});
    }
    void TearDown() override
    {
        // The lists came from m_links, so they must go back through it to pass its check.
        m_links.FreePictureRecords();
        // Walks the addresses of the globals, so each pointer is cleared as its screen goes.
        for (VirtualScreen** s : {&g_pVsScene, &g_pVsBackup, &g_pVsDisplay}) {
            VsRelease(*s);
            *s = nullptr;
        }
        VsClearCurrent();
        SetEventModeLinks(m_pPrevious);
    }
    static DWORD At(VirtualScreen* vs, int x, int y)
    {
        // Rows are 800 pixels of 4 bytes without padding: (101, 51) lies at (51 * 800 + 101) * 4 =
        // 163604.
        const BYTE* p = VsGetBits(vs) + (static_cast<size_t>(y) * 800 + x) * 4;
        return RGB(p[2], p[1], p[0]);
    }
    CCountingLinks m_links;
    CEventModeLinks* m_pPrevious = nullptr;
    // These point at records owned by the global lists and are invalid once TearDown has freed
    // them.
    Graphic* m_bg = nullptr;
    Graphic* m_hidden = nullptr;
    Graphic* m_ch = nullptr;
    Graphic* m_button = nullptr;
};

TEST_F(SpriteLinks, TheListIsReadThroughTheSpriteArray)
{
    CEventModeLinks* links = GetEventModeLinks();
    EXPECT_EQ(3, links->SpriteCount());
    EXPECT_TRUE(links->SpriteShown(0));
    // An empty name hides a sprite, yet it still counts towards the three.
    EXPECT_FALSE(links->SpriteShown(1));
    EXPECT_TRUE(links->SpriteShown(2));
    EXPECT_FALSE(links->SpriteShown(3)) << "past the end";
    EXPECT_FALSE(links->SpriteShown(-1));
    links->SetSpriteDisplayMode(2, 0x81);
    EXPECT_EQ(0x81, m_ch->displayMode);
    EXPECT_EQ(0x81, links->SpriteDisplayMode(2));
    links->SetSpriteDisplayMode(7, 1); // no such sprite: nothing happens
    EXPECT_EQ(0, links->SpriteDisplayMode(7));

    Graphic** saved = g_ppSprites;
    g_ppSprites = nullptr;
    EXPECT_EQ(0, links->SpriteCount());
    EXPECT_FALSE(links->SpriteShown(0));
    // Put back so that TearDown can free the lists.
    g_ppSprites = saved;
}

TEST_F(SpriteLinks, RedrawComposesTheBackgroundAndTheShownSprites)
{
    RedrawWindowsAndLayers(1);
    for (VirtualScreen* vs : {g_pVsScene, g_pVsBackup, g_pVsDisplay}) {
        EXPECT_EQ(RGB(10, 20, 30), At(vs, 0, 0));
        // Blended at full alpha: within a step or so of the sprite's colour.
        DWORD c = At(vs, 101, 51);
        EXPECT_TRUE(GetRValue(c) < 8 && GetGValue(c) > 240 && GetBValue(c) < 8) << std::hex << c;
        // (101, 61) lies inside the unnamed sprite's square, so its red would show if it were
        // drawn.
        EXPECT_EQ(RGB(10, 20, 30), At(vs, 101, 61)) << "the unnamed sprite is not drawn";
    }
    // A sprite drawn straight into the scene leaves with the windows and is marked.
    m_ch->displayMode = 1;
    // Changes the blue byte of the first pixel, so the second redraw must read the picture afresh:
    // 30 becomes 99.
    m_bg->pixels[0] = 99;
    RedrawWindowsAndLayers(1);
    // The mark is bit 0x80 added to the mode: 1 | 0x80 = 0x81.
    EXPECT_EQ(0x81, m_ch->displayMode);
    EXPECT_EQ(RGB(10, 20, 30), At(g_pVsDisplay, 101, 51));
    EXPECT_EQ(RGB(10, 20, 99), At(g_pVsDisplay, 0, 0));
}

TEST_F(SpriteLinks, InitEventModeEmptiesTheSpritesButtonsAndTheRunningCommand)
{
    g_commandIndex = 17;
    m_ch->stripsMinus1 = 3;
    InitEventMode();
    EXPECT_EQ(-1, g_commandIndex);
    for (Graphic* g : {m_bg, m_hidden, m_ch}) {
        EXPECT_STREQ("", g->name);
        EXPECT_EQ(0, g->x);
        EXPECT_EQ(0, g->y);
        EXPECT_EQ(0, g->stripsMinus1);
    }
    EXPECT_NE(nullptr, m_ch->pixels) << "the picture itself stays loaded";
    EXPECT_STREQ("", m_button->name);
    EXPECT_EQ(3, m_button->frame) << "the button is off";
    g_commandIndex = 4;
    ResetMessageWindow();
    EXPECT_EQ(-1, g_commandIndex);
}

TEST(FindScriptVariable, ByNameWithoutRegardToAsciiCase)
{
    ScriptNode* savedVars = g_scriptVars;
    ScriptNode* savedGlobals = g_globalVars;
    g_scriptVars = nullptr;
    g_globalVars = nullptr;
    int seven = 7;
    int nine = 9;
    float half = 0.5f;
    NodeAppend(&g_scriptVars, "Ending", SIGIL_STRING, "good");
    NodeAppend(&g_scriptVars, "cnt", SIGIL_INT, &seven);
    NodeAppend(&g_scriptVars, "f", SIGIL_FLOAT, &half);
    // 0x5C and 0x7C differ only in bit 0x20, which parts ASCII upper from lower case; a lookup
    // that ignored that bit everywhere would also find this entry as "\x95\x7C".
    NodeAppend(&g_scriptVars, "\x95\x5C", SIGIL_STRING, "sjis");
    // A trail byte in the ASCII letter range is part of its character, not a letter.
    NodeAppend(&g_scriptVars, "\x83\x41", SIGIL_STRING, "two-byte");
    NodeAppend(&g_globalVars, "cnt", SIGIL_INT, &nine);

    struct Case {
        const char* name;
        int scope;
        const char* text;
        int value;
    } cases[] = {
        {"ending", 0, "good", 0},  {"ENDING", 0, "good", 0}, {"CNT", 0, nullptr, 7},
        {"cnt", 1, nullptr, 9},    {"Ending", 1, nullptr, 0}, {"f", 0, nullptr, 0},
        {"missing", 0, nullptr, 0}, {"\x95\x5C", 0, "sjis", 0}, {"\x95\x7C", 0, nullptr, 0},
        {"\x83\x41", 0, "two-byte", 0}, {"\x83\x61", 0, nullptr, 0},
    };
    for (const Case& c : cases) {
        // A value no case expects: the lookup must write 0 for strings, floats and missing names
        // too.
        int value = 12345;
        const char* text = FindScriptVariable(c.name, c.scope, &value);
        if (c.text)
            EXPECT_STREQ(c.text, text) << c.name;
        else
            EXPECT_EQ(nullptr, text) << c.name;
        EXPECT_EQ(c.value, value) << c.name << " " << c.scope;
    }
    // Freeing must also null the head, since the lookup below walks the same list again.
    NodeFreeList(&g_scriptVars);
    NodeFreeList(&g_globalVars);
    int value = 3;
    EXPECT_EQ(nullptr, FindScriptVariable("cnt", 0, &value)) << "an empty list";
    EXPECT_EQ(0, value);
    g_scriptVars = savedVars;
    g_globalVars = savedGlobals;
}

} // namespace
