/*
 * Runs the menu code against the program's own menu resource and the global settings. The fixture
 * copies the globals it guards, loads a fresh menu into g_hMenu for each of its tests and puts the
 * old values back afterwards, because the code under test works on those globals directly. A test
 * sets the globals, calls one function or sends a command through CKVT::OnCommand, and then
 * compares the globals with the marks and grey states read back from the menu. The skip tests swap
 * in a recording links object, so drawing becomes a list of strings that can be compared in order.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "game/core/NodeList.h"
#include "game/core/Settings.h"
#include "game/engine/events/EventMode.h"
#include "game/engine/GameSystem.h"
#include "game/engine/KVT.h"
#include "game/engine/events/MenuCommands.h"
#include "game/engine/events/MenuDispatch.h"
#include "game/engine/script/ScriptGlobals.h"
#include "game/screens/GlobalVars.h"
#include "game/screens/MainMenu.h"
#include "support/MessageBoxRecorder.h"
#include "support/TestFiles.h"

namespace {

// MF_BYCOMMAND also searches the submenus, so the top menu handle is enough. For an id the menu
// does not hold GetMenuState returns all bits set, so such an id reads as checked, and as greyed
// in Greyed below.
bool Checked(HMENU menu, UINT id)
{
    return (GetMenuState(menu, id, MF_BYCOMMAND) & MF_CHECKED) != 0;
}

bool Greyed(HMENU menu, UINT id)
{
    return (GetMenuState(menu, id, MF_BYCOMMAND) & MF_GRAYED) != 0;
}

// Keeps the settings, the menu globals and the event mode's state, and gives the test the
// game's own menu.
class MenuTest : public testing::Test {
protected:
    // The copies are taken before anything is changed. When the last assertion fails the test body
    // is skipped, but TearDown still runs and needs the copies to be complete.
    void SetUp() override
    {
        m_settings = g_settings;
        m_menu = g_hMenu;
        m_desktop = g_desktopWidth;
        m_pending = g_pending;
        m_advance = g_advanceMode;
        // A NULL module name means the running executable, so menu 104 has to be linked into the
        // test program itself.
        g_hMenu = LoadMenuA(GetModuleHandleA(NULL), MAKEINTRESOURCEA(104));
        ASSERT_NE(nullptr, g_hMenu);
    }
    void TearDown() override
    {
        // This menu is attached to no window, so no window's destruction frees it. The handle is
        // null when loading it failed.
        if (g_hMenu)
            DestroyMenu(g_hMenu);
        FreeFontNames();
        g_hMenu = m_menu;
        g_settings = m_settings;
        g_desktopWidth = m_desktop;
        g_pending = m_pending;
        g_advanceMode = m_advance;
    }
    // Replaces the font list with the given faces. Neither length nor number is checked: each face
    // must fit FONT_NAME_SIZE with its terminator, and there may be at most FONT_NAME_MAX of them.
    void SetFonts(const std::vector<std::string>& faces)
    {
        FreeFontNames();
        // The array now belongs to g_fontFaceNames and is released by FreeFontNames. The faces are
        // stored from the current count on, so this relies on FreeFontNames having set the count
        // back to zero.
        g_fontFaceNames.names = new char[FONT_NAME_MAX][FONT_NAME_SIZE]();
        for (const std::string& face : faces)
            std::strcpy(g_fontFaceNames.names[g_fontFaceNames.count++], face.c_str());
    }

    // Values from before the test. g_inCommand and g_programFolder are not among them, so the test
    // that changes those puts them back itself.
    SystemSettings m_settings;
    HMENU m_menu = NULL;
    int m_desktop = 0;
    PendingState m_pending = PND_NONE;
    AdvanceMode m_advance = ADV_NORMAL;
};

TEST_F(MenuTest, ResourceStatesAsLoaded)
{
    EXPECT_TRUE(Checked(g_hMenu, MENU_FULLSCREEN));
    EXPECT_TRUE(Checked(g_hMenu, MENU_TEXT_SLOW + 1));
    EXPECT_TRUE(Greyed(g_hMenu, MENU_TEXT_PAGE));
    char text[64] = {};
    // The labels count from one with two digits. Item 32785 is save slot 4 and reads 05; item
    // 32980 is load slot 99, the hundredth, and reads 00.
    GetMenuStringA(g_hMenu, 32785, text, sizeof(text), MF_BYCOMMAND);
    EXPECT_STREQ("ファイル05 未使用", text);
    GetMenuStringA(g_hMenu, 32980, text, sizeof(text), MF_BYCOMMAND);
    EXPECT_STREQ("ファイル00 未使用", text);
    HMENU fonts = FontPopupOf(g_hMenu);
    ASSERT_NE(nullptr, fonts);
    GetMenuStringA(fonts, 0, text, sizeof(text), MF_BYPOSITION);
    EXPECT_STREQ("アンチエイリアスあり", text);
    // Before any font is appended the popup holds two items of its own. The setup test below adds
    // this 2 to the number of listed faces.
    EXPECT_EQ(2, GetMenuItemCount(fonts));
}

TEST_F(MenuTest, CheckMarksFollowTheSettings)
{
    // Settings may hold values other than 0 and 1. Only exactly 1 counts as windowed, so 0 and 2
    // both mark full screen, while the other switches are marked only at exactly 1. Speed 9
    // matches none of the five items and leaves them all unmarked.
    struct Case {
        int windowed, effectsOff, autoText, speed, antialias, skipReadOnly;
    };
    const Case cases[] = {
        {1, 0, 0, 0, 0, 1}, {0, 1, 1, 3, 1, 0}, {2, 2, 2, 4, 2, 2},
        {1, 1, 0, 2, 1, 1}, {1, 0, 1, 9, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.windowed << c.effectsOff << c.autoText << c.speed
                                        << c.antialias << c.skipReadOnly);
        g_settings.windowed = c.windowed;
        g_settings.effectsOff = c.effectsOff;
        g_settings.autoText = c.autoText;
        g_settings.textSpeed = c.speed;
        g_settings.textAntialias = c.antialias;
        g_settings.skipReadOnly = c.skipReadOnly;
        // All rows use the same menu, so the call must also clear what the row before it marked:
        // going from the first row to the second moves the speed mark from item 0 to item 3.
        ApplyMenuChecks(g_hMenu);
        EXPECT_EQ(c.windowed != 1, Checked(g_hMenu, MENU_FULLSCREEN));
        EXPECT_EQ(c.effectsOff == 1, Checked(g_hMenu, MENU_EFFECTS_OFF));
        EXPECT_EQ(c.autoText == 1, Checked(g_hMenu, MENU_AUTO_TEXT));
        for (int i = 0; i <= 4; ++i)
            EXPECT_EQ(i == c.speed, Checked(g_hMenu, MENU_TEXT_SLOW + i)) << i;
        EXPECT_EQ(c.antialias == 1, Checked(g_hMenu, MENU_ANTIALIAS));
        EXPECT_EQ(c.skipReadOnly == 1, Checked(g_hMenu, MENU_SKIP_READ));
        // The two skip items work as a pair with exactly one marked, so a setting of 2 marks this
        // one.
        EXPECT_EQ(c.skipReadOnly != 1, Checked(g_hMenu, MENU_SKIP_UNREAD));
    }
}

TEST_F(MenuTest, SetupChoosesTheWindowModeAndListsTheFonts)
{
    struct Case {
        int windowed, desktop, expect;
    };
    // Windowed mode survives only when it was asked for with exactly 1 and the desktop is wide
    // enough: 1 on 1024 stays 1, 1 on 800 falls back to 0, and a stored 3 becomes 0 even on 1024.
    const Case cases[] = {{1, 1024, 1}, {1, 800, 0}, {0, 1024, 0}, {3, 1024, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.windowed << " on " << c.desktop);
        g_settings.windowed = c.windowed;
        g_desktopWidth = c.desktop;
        EXPECT_EQ(1, SetupMainMenu(NULL, GetModuleHandleA(NULL)));
        ASSERT_NE(nullptr, g_hMenu);
        EXPECT_EQ(c.expect, g_settings.windowed);
        EXPECT_EQ(c.expect != 1, Checked(g_hMenu, MENU_FULLSCREEN));
        HMENU fonts = FontPopupOf(g_hMenu);
        ASSERT_NE(nullptr, fonts);
        // Setup runs four times in this test, and the popup must still hold its own two items plus
        // one for each face. Fonts left over from an earlier run would make the count too high.
        ASSERT_EQ(2 + g_fontFaceNames.count, GetMenuItemCount(fonts));
        // The installed fonts differ between machines, so the menu is compared with the list and
        // not with fixed names. Item MENU_FONT_FIRST + i must carry face i, since the id is what
        // leads back to the face when it is chosen.
        for (int i = 0; i < g_fontFaceNames.count; ++i) {
            char text[FONT_NAME_SIZE] = {};
            GetMenuStringA(fonts, MENU_FONT_FIRST + i, text, sizeof(text), MF_BYCOMMAND);
            EXPECT_STREQ(g_fontFaceNames.names[i], text);
            // Windows puts '@' before the name of a face's vertical writing variant; the filter
            // drops those.
            EXPECT_NE('@', text[0]);
        }
    }
}

TEST(MenuFonts, FilterKeepsFixedPitchShiftJisTrueTypeFaces)
{
    struct Case {
        const char* face;
        BYTE charSet;
        BYTE pitch;
        DWORD type;
        bool listed;
    };
    // The refused rows cover the pitch bit, the '@' prefix, another character set, a raster font
    // and an empty name. Comparing Mono with Mono2 and Prop with Prop2 shows that TMPF_TRUETYPE in
    // the pitch byte changes nothing; the font type argument decides.
    const Case cases[] = {
        {"Mono", SHIFTJIS_CHARSET, FF_MODERN, TRUETYPE_FONTTYPE, true},
        // Set, the bit means variable pitch.
        {"Prop", SHIFTJIS_CHARSET, TMPF_FIXED_PITCH, TRUETYPE_FONTTYPE, false},
        {"Prop2", SHIFTJIS_CHARSET, TMPF_FIXED_PITCH | TMPF_TRUETYPE, TRUETYPE_FONTTYPE, false},
        {"Mono2", SHIFTJIS_CHARSET, TMPF_TRUETYPE | FF_MODERN, TRUETYPE_FONTTYPE, true},
        {"@Mono", SHIFTJIS_CHARSET, FF_MODERN, TRUETYPE_FONTTYPE, false},
        {"Latin", ANSI_CHARSET, FF_MODERN, TRUETYPE_FONTTYPE, false},
        {"Raster", SHIFTJIS_CHARSET, FF_MODERN, RASTER_FONTTYPE, false},
        {"", SHIFTJIS_CHARSET, FF_MODERN, TRUETYPE_FONTTYPE, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.listed, IsListedFontFace(c.face, c.charSet, c.pitch, c.type)) << c.face;
}

TEST(MenuFonts, EnumerationStopsListingAtItsLimit)
{
    // There is no fixture here, so the test clears the list before and after itself.
    FreeFontNames();
    g_fontFaceNames.names = new char[FONT_NAME_MAX][FONT_NAME_SIZE]();
    LOGFONTA font = {};
    font.lfCharSet = SHIFTJIS_CHARSET;
    TEXTMETRICA metric = {};
    // The TMPF_FIXED_PITCH bit stays clear, so every face made below passes the filter and only
    // the limit can stop it.
    metric.tmPitchAndFamily = FF_MODERN | TMPF_TRUETYPE;
    for (int i = 0; i < FONT_NAME_MAX + 10; ++i) {
        std::snprintf(font.lfFaceName, sizeof(font.lfFaceName), "Face%d", i);
        // Returning 0 would end the Windows enumeration. The callback answers 1 even for Face256
        // to Face265, which come when the list is full and are dropped.
        EXPECT_EQ(1, FixedFontEnumProc(&font, &metric, TRUETYPE_FONTTYPE, 0));
    }
    EXPECT_EQ(FONT_NAME_MAX, g_fontFaceNames.count);
    EXPECT_STREQ("Face255", g_fontFaceNames.names[FONT_NAME_MAX - 1]);
    FreeFontNames();
}

TEST(MenuSlots, ItemsMapToSlots)
{
    struct Case {
        UINT id;
        UINT first;
        int slot;
    };
    // A slot is the id minus the first id, valid from 0 to 99. The load items follow the save
    // items directly, so 32881 is -1 counted from the save items and 0 counted from the load
    // items. 32780 lies below the first id, where an unsigned difference would wrap round, and
    // must still give -1.
    const Case cases[] = {
        {32781, MENU_SAVE_FIRST, 0},  {32785, MENU_SAVE_FIRST, 4},  {32880, MENU_SAVE_FIRST, 99},
        {32881, MENU_SAVE_FIRST, -1}, {32780, MENU_SAVE_FIRST, -1}, {32881, MENU_LOAD_FIRST, 0},
        {32980, MENU_LOAD_FIRST, 99}, {32981, MENU_LOAD_FIRST, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.slot, MenuIdToSlot(c.id, c.first)) << c.id;
}

// Answers the window questions from plain fields and logs the drawing calls in the order they
// come, so a table row can state the whole expected sequence.
class CSkipLinks : public CEventModeLinks {
public:
    PromptWindow window = {};
    std::vector<int> states;
    std::vector<std::string> log;
    PromptWindow CurrentWindow() override { return window; }
    int WindowCount() override { return static_cast<int>(states.size()); }
    int WindowState(int i) override { return states[i]; }
    void StartEffect(int type) override { log.push_back("effect" + std::to_string(type)); }
    void DrawPlate(const RECT& r, EventScreen, const PlateOffsets&) override
    {
        // Only the height goes into the log, because it shows how the icon was divided into
        // strips; the place and the screen are not compared.
        log.push_back("plate" + std::to_string(r.bottom - r.top));
    }
    void DrawFramePart(const RECT&) override { log.push_back("frame"); }
    // Not logged, so the expected sequences start with the plate and not with this call.
    void BeginDirty() override {}
    void AddDirty(const RECT&) override { log.push_back("dirty"); }
    void FlushDirty() override { log.push_back("flush"); }
    bool AnimatedSpriteShown() override { return false; }
    bool RasterRunning() override { return false; }
};

TEST_F(MenuTest, SkipToNextChoiceByStateModeAndWindow)
{
    struct Case {
        const char* what;
        AdvanceMode mode;
        PendingState pending;
        int windowState;   // of the current window; -1: no current window
        // Does two jobs: it is the state of the second window, and it selects the strip count of
        // the click icon further down.
        int otherState;    // of a second window
        AdvanceMode mode2; // afterwards
        PendingState pending2;
        bool checked;
        std::vector<std::string> log;
    };
    // What is pending gets finished before the mode changes. A click prompt is wiped with a plate,
    // a page prompt starts effect 1 and waits as PND_EFFECT, and printing text goes on as it was.
    // If the current window is hidden, a pause is cleared but no skip starts. If the second window
    // is hidden, a click prompt stays and nothing changes.
    const Case cases[] = {
        {"refused", ADV_NOSKIP, PND_PAUSE, 1, 1, ADV_NOSKIP, PND_PAUSE, false, {}},
        {"second time ends it", ADV_SKIP_CHOICE, PND_PAUSE, 1, 1, ADV_NORMAL, PND_PAUSE, false, {}},
        {"during a choice", ADV_NORMAL, PND_SLCT, 1, 1, ADV_NORMAL, PND_SLCT, false, {}},
        {"in the backlog", ADV_NORMAL, PND_BACKLOG, 1, 1, ADV_NORMAL, PND_BACKLOG, false, {}},
        {"prompt with a hidden window", ADV_NORMAL, PND_PPROMPT, 1, 0, ADV_NORMAL, PND_PPROMPT,
         false, {}},
        {"pause", ADV_NORMAL, PND_PAUSE, 1, 1, ADV_SKIP_CHOICE, PND_NONE, true, {}},
        {"pause, hidden window", ADV_NORMAL, PND_PAUSE, 0, 1, ADV_NORMAL, PND_NONE, false, {}},
        {"click prompt", ADV_NORMAL, PND_PPROMPT, 1, 1, ADV_SKIP_CHOICE, PND_NONE, true,
         {"plate10", "dirty", "flush"}},
        {"click prompt, no usable strip count", ADV_NORMAL, PND_PPROMPT, 1, 2, ADV_SKIP_CHOICE,
         PND_NONE, true, {"plate40", "dirty", "flush"}},
        {"page prompt", ADV_NORMAL, PND_FPROMPT, 1, 2, ADV_SKIP_CHOICE, PND_EFFECT, true,
         {"effect1"}},
        {"text printing", ADV_NORMAL, PND_PRINT, 1, 1, ADV_SKIP_CHOICE, PND_PRINT, true, {}},
        {"no current window", ADV_NORMAL, PND_PPROMPT, -1, 1, ADV_SKIP_CHOICE, PND_NONE, true, {}},
        {"nothing pending", ADV_FLUSH, PND_NONE, 0, 0, ADV_SKIP_CHOICE, PND_NONE, true, {}},
    };
    CSkipLinks links;
    // The links object is local to this test, so the previous one has to be set again before the
    // test returns, or the event mode would keep a dangling pointer.
    CEventModeLinks* previous = SetEventModeLinks(&links);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        links.log.clear();
        links.window = PromptWindow();
        links.window.exists = c.windowState >= 0 ? 1 : 0;
        links.window.state = c.windowState >= 0 ? c.windowState : 0;
        links.window.clickIcon.present = 1;
        links.window.clickIcon.width = 16;
        links.window.clickIcon.height = 40;
        // More frames than rows: the divisor is guarded.
        links.window.clickIcon.stripsMinus1 = c.otherState == 1 ? 3 : -1;
        // When there is no current window the first entry is 1, so that the row does not count as
        // one with a hidden window.
        links.states = {c.windowState >= 0 ? c.windowState : 1, c.otherState};
        g_advanceMode = c.mode;
        g_pending = c.pending;
        // The mark is set to match the starting mode. In the row that ends the skip it is
        // therefore present beforehand, and the test sees it being removed.
        CheckMenuItem(g_hMenu, MENU_SKIP_TO_CHOICE,
                      MF_BYCOMMAND | (c.mode == ADV_SKIP_CHOICE ? MF_CHECKED : MF_UNCHECKED));
        SkipToNextChoice(NULL);
        EXPECT_EQ(c.mode2, g_advanceMode);
        EXPECT_EQ(c.pending2, g_pending);
        EXPECT_EQ(c.checked, Checked(g_hMenu, MENU_SKIP_TO_CHOICE));
        if (c.windowState >= 0)
            EXPECT_EQ(c.log, links.log);
        else
            EXPECT_TRUE(links.log.empty());
    }
    // The same twice in a row turns it on and off again.
    g_advanceMode = ADV_NORMAL;
    g_pending = PND_NONE;
    // links.states still holds the two zeros of the last row. They do not matter here, since
    // hidden windows do not hold up a skip when nothing is pending.
    links.window.state = 1;
    SkipToNextChoice(NULL);
    EXPECT_TRUE(Checked(g_hMenu, MENU_SKIP_TO_CHOICE));
    SkipToNextChoice(NULL);
    EXPECT_FALSE(Checked(g_hMenu, MENU_SKIP_TO_CHOICE));
    EXPECT_EQ(ADV_NORMAL, g_advanceMode);
    SetEventModeLinks(previous);
}

TEST_F(MenuTest, CommandsReachTheirHandlers)
{
    CKVT core;
    // Each starting value differs from the one its command must produce, so a command that reaches
    // no handler shows up as an unchanged setting.
    g_settings.effectsOff = 0;
    g_settings.autoText = 1;
    g_settings.textAntialias = 5;
    g_settings.textSpeed = 1;
    g_settings.skipReadOnly = 1;
    core.OnCommand(NULL, MENU_EFFECTS_OFF, 0, 0);
    core.OnCommand(NULL, MENU_AUTO_TEXT, 0, 0);
    core.OnCommand(NULL, MENU_ANTIALIAS, 0, 0);
    core.OnCommand(NULL, MENU_TEXT_SLOW + 3, 0, 0);
    // Skipping unread text is stored as skipReadOnly 0, and the mark moves from one item of the
    // pair to the other.
    core.OnCommand(NULL, MENU_SKIP_UNREAD, 0, 0);
    EXPECT_EQ(1, g_settings.effectsOff);
    EXPECT_TRUE(Checked(g_hMenu, MENU_EFFECTS_OFF));
    EXPECT_EQ(0, g_settings.autoText);
    EXPECT_FALSE(Checked(g_hMenu, MENU_AUTO_TEXT));
    EXPECT_EQ(1, g_settings.textAntialias); // any value but 1 counts as off
    EXPECT_TRUE(Checked(g_hMenu, MENU_ANTIALIAS));
    EXPECT_EQ(3, g_settings.textSpeed);
    for (int i = 0; i <= 4; ++i)
        EXPECT_EQ(i == 3, Checked(g_hMenu, MENU_TEXT_SLOW + i)) << i;
    EXPECT_EQ(0, g_settings.skipReadOnly);
    EXPECT_TRUE(Checked(g_hMenu, MENU_SKIP_UNREAD));
    EXPECT_FALSE(Checked(g_hMenu, MENU_SKIP_READ));
    core.OnCommand(NULL, MENU_SKIP_READ, 0, 0);
    EXPECT_EQ(1, g_settings.skipReadOnly);
    // The guard has to be lowered at the end of every command; if it stayed up, the next command
    // would be ignored as in the part below.
    EXPECT_EQ(0, g_inCommand);

    // A command that arrives while another one runs is ignored.
    g_inCommand = 1;
    core.OnCommand(NULL, MENU_EFFECTS_OFF, 0, 0);
    // Had the command run, it would have toggled the setting from 1 back to 0.
    EXPECT_EQ(1, g_settings.effectsOff);
    g_inCommand = 0;

    // Battle-easy: the flag, the setting, the check mark and the global script variable agree
    // after each toggle (the variable is kept in a save folder of the test's own).
    CTempDir dir;
    char folder[sizeof(g_programFolder)];
    std::memcpy(folder, g_programFolder, sizeof(folder));
    // The path must be shorter than the buffer, not equal to it, to leave room for the terminator
    // that strcpy writes.
    ASSERT_LT(dir.Path().size(), sizeof(g_programFolder));
    std::strcpy(g_programFolder, dir.Path().c_str());
    ASSERT_TRUE(CreateDirectoryA(dir.File("save").c_str(), NULL));
    CMessageBoxRecorder boxes;
    for (int expect : {1, 0, 1}) {
        core.OnCommand(NULL, MENU_BATTLE_EASY, 0, 0);
        EXPECT_EQ(expect, core.m_bBattleEasy);
        EXPECT_EQ(expect, g_settings.battleEasy);
        EXPECT_EQ(expect == 1, Checked(g_hMenu, MENU_BATTLE_EASY));
        // -1 is neither of the expected values, so a look-up that finds nothing cannot pass.
        int value = -1;
        FindScriptVariable("btl_easy_g", 1, &value);
        EXPECT_EQ(expect, value);
    }
    EXPECT_TRUE(boxes.Boxes().empty());
    // Empties the list of global variables, so that btl_easy_g does not stay behind for later
    // tests.
    NodeFreeList(&g_globalVars);
    std::memcpy(g_programFolder, folder, sizeof(folder));
}

TEST_F(MenuTest, MenuGreyedWhileAScreenRunsAndEnabledAfter)
{
    CKVT core;
    SetFonts({"A", "B"});
    // The font items must be in the menu before it is greyed, since their ids are checked along
    // with the fixed ones.
    AppendFontItems(g_hMenu);
    const UINT items[] = {MENU_SKIP_TO_CHOICE, MENU_RETURN_TO_TITLE, MENU_BACKLOG, MENU_FILTER,
                          MENU_FONT_FIRST, MENU_FONT_FIRST + 1};
    core.SetMenuEnabled(0);
    EXPECT_EQ(1, core.m_bMenuGreyed);
    for (UINT id : items)
        EXPECT_TRUE(Greyed(g_hMenu, id)) << id;
    EXPECT_FALSE(Greyed(g_hMenu, MENU_EFFECTS_OFF));
    // Screens that do not exist yet fail to start; the menu comes back all the same.
    core.RunCgAlbum();
    core.RunMusicRoom();
    core.RunSceneReplay();
    core.RunEndingList();
    EXPECT_EQ(0, core.m_bMenuGreyed);
    for (UINT id : items)
        EXPECT_FALSE(Greyed(g_hMenu, id)) << id;
    // Saving and loading not allowed: the screens do not open and the menu stays as it is.
    core.m_bSaveAllowed = 0;
    core.m_bLoadAllowed = 0;
    // The value 2 greys the menu just as 0 does. The four screens above ended with the menu
    // enabled, so a menu that is still greyed after the next two calls shows that neither of them
    // got that far.
    core.SetMenuEnabled(2);
    core.RunSaveScreen();
    core.RunLoadScreen();
    EXPECT_EQ(1, core.m_bMenuGreyed);
    EXPECT_TRUE(Greyed(g_hMenu, MENU_BACKLOG));
}

TEST_F(MenuTest, FontChoiceCopiesTheFaceAtAWholeCharacter)
{
    // The setting holds 32 bytes including the terminator, so 31 bytes of a name fit. This face is
    // made of two-byte characters, and the cut falls at 30, because byte 31 would be the first
    // half of the sixteenth character.
    std::string longFace;
    for (int i = 0; i < 20; ++i)
        longFace += "\x82\xa0"; // 40 bytes
    SetFonts({"First", longFace, std::string(31, 'x') + "\x82\xa0"});
    AppendFontItems(g_hMenu);
    std::strcpy(g_settings.fontFace, "First");
    int pending = g_pending;
    g_pending = PND_NONE;
    // Three faces are listed, so the valid ids are MENU_FONT_FIRST to MENU_FONT_FIRST + 2. The
    // first two ids here lie just outside that range on either side.
    const UINT ignored[] = {MENU_FONT_FIRST - 1, MENU_FONT_FIRST + 3, 100, 40000};
    for (UINT id : ignored) {
        SelectFontFromMenu(NULL, id);
        EXPECT_STREQ("First", g_settings.fontFace) << id;
    }
    SelectFontFromMenu(NULL, MENU_FONT_FIRST + 1);
    EXPECT_EQ(longFace.substr(0, 30), std::string(g_settings.fontFace));
    EXPECT_TRUE(Checked(g_hMenu, MENU_FONT_FIRST + 1));
    EXPECT_FALSE(Checked(g_hMenu, MENU_FONT_FIRST));
    SelectFontFromMenu(NULL, MENU_FONT_FIRST + 2);
    // Here the single-byte letters fill all 31 bytes, and the two-byte character behind them is
    // dropped whole.
    EXPECT_EQ(std::string(31, 'x'), std::string(g_settings.fontFace));
    EXPECT_EQ('\0', g_settings.fontFace[31]);
    g_pending = static_cast<PendingState>(pending);
}

// Takes the place of the pause made on a style change, so any call is a failure. ADD_FAILURE does
// not end the test, and the hook is still put back.
void NoPause(DWORD ms)
{
    ADD_FAILURE() << "paused " << ms << " ms for a style that did not change";
}

TEST(MenuWindowStyle, AStyleThatChangesNothingDoesNothing)
{
    HWND hwnd = CreateWindowExA(0, "STATIC", "", WS_POPUP, 5, 7, 50, 40, NULL, NULL, NULL, NULL);
    ASSERT_NE(nullptr, hwnd);
    StyleChangePause previous = SetStyleChangePause(NoPause);
    // The window already has WS_POPUP and has no WS_CAPTION, so removing the one and adding the
    // other leaves the style equal. The result is then 0, and the odd position 5, 7 would show it
    // if the window had been moved.
    EXPECT_EQ(0, SetMainWindowStyle(hwnd, GWL_STYLE, WS_CAPTION, WS_POPUP, 0));
    RECT rc;
    GetWindowRect(hwnd, &rc);
    EXPECT_EQ(5, rc.left);
    EXPECT_EQ(7, rc.top);
    EXPECT_EQ(0, SetMainWindowStyle(NULL, GWL_STYLE, 0, WS_POPUP, 0));
    SetStyleChangePause(previous);
    DestroyWindow(hwnd);
}

} // namespace
