/*
 * Drives the start-up and shut-down of the game system through fake links that log their steps,
 * map the live memory blocks and can make a chosen allocation fail. Several steps are only logged
 * unless a test sets the matching real flag, which passes the call on to the base class. The
 * fixture installs the fake before a test and shuts the system down while it is still in place, so
 * blocks return to the map that recorded them. Results are judged by the log's order, the engine
 * globals and the blocks left over. A few plain tests cover the script constants, the alpha table
 * and the program folder.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "framework/Sjis.h"
#include "game/core/NodeList.h"
#include "game/core/Settings.h"
#include "game/engine/message/Backlog.h"
#include "game/engine/events/EventMode.h"
#include "game/engine/GameSystem.h"
#include "game/engine/message/MessageWindow.h"
#include "game/engine/ScriptConstants.h"
#include "game/engine/ScriptStorage.h"
#include "game/engine/script/ScriptContext.h"
#include "game/graphics/AntiFont.h"
#include "game/graphics/Graphic.h"
#include "game/graphics/SceneGlobals.h"
#include "game/graphics/VirtualScreen.h"
#include "game/graphics/Vpk.h"
#include "helpers/SettingsImage.h"
#include "support/MessageBoxRecorder.h"
#include "support/TestFiles.h"

namespace {
// Records every step and keeps count of the start-up's own memory blocks.
class CFakeSystemLinks : public CGameSystemLinks {
public:
    std::string modulePath = "C:\\Games\\Velmora\\game.exe";
    int bitsPerPixel = 32;
    size_t failSize = 0;       // an allocation of this size fails
    int failAfter = 0;         // ... the failAfter-th time it is asked for (0 = first)
    // What CreateRecordTables reports while realRecordTables is off.
    bool recordTablesMade = true;
    // Must not change between an allocation and its free: a block made with tracking off is
    // missing from the map and would fail the check in Free.
    bool track = true;
    // Each real flag must stay the same from start-up to shut-down, so that what was really made
    // is also really released.
    bool realScreens = false;
    bool realArchives = false;
    bool realRecordTables = false;
    bool realBacklog = false;
    bool realSettings = false;
    std::map<void*, size_t> live;
    std::vector<std::string> log;
    // The graphics, script and voice paths of the latest OpenArchives call, kept whether or not
    // the archives are really opened.
    std::vector<std::string> archivePaths;

    void* Allocate(size_t size) override
    {
        // The counter moves only when the size matches. With failAfter 1 the first such request
        // sees 1 and passes, the second sees 0 and fails, and the counter then stands at -1, so
        // later ones pass again.
        if (size == failSize && failAfter-- == 0)
            return nullptr;
        void* block = CGameSystemLinks::Allocate(size);
        if (block && track)
            live[block] = size;
        return block;
    }
    void Free(void* block) override
    {
        if (track) {
            // Null gets no exception here: it is not in the map, so erase gives 0. With tracking
            // on, the engine may therefore free only blocks it really got.
            EXPECT_EQ(1u, live.erase(block)) << "freed a block that was not allocated";
        }
        CGameSystemLinks::Free(block);
    }
    DWORD ModulePath(char* buffer, DWORD size) override
    {
        DWORD n = static_cast<DWORD>(modulePath.size());
        // A path that does not fit is cut and the full buffer size returned. No terminator is
        // written in either case, so the caller must end the string by the count.
        if (n >= size)
            n = size;
        std::memcpy(buffer, modulePath.data(), n);
        return n;
    }
    int Metric(int index) override
    {
        // Fixed values instead of the machine's own, so the window sizes worked out from them can
        // be checked exactly.
        switch (index) {
        case SM_CXSCREEN: return 1024;
        case SM_CYSCREEN: return 768;
        case SM_CXFIXEDFRAME: return 3;
        case SM_CYFIXEDFRAME: return 3;
        case SM_CYCAPTION: return 19;
        case SM_CYMENU: return 20;
        default: return 0;
        }
    }
    int DesktopBitsPerPixel() override { return bitsPerPixel; }
    void LoadSettings() override
    {
        log.push_back("LoadSettings");
        if (realSettings)
            CGameSystemLinks::LoadSettings();
    }
    void LoadGlobalVariables() override { log.push_back("LoadGlobalVariables"); }
    void LoadReadMarks() override { log.push_back("LoadReadMarks"); }
    void SetupMainMenu(HWND, HINSTANCE) override { log.push_back("SetupMainMenu"); }
    void CreateLocks() override { log.push_back("CreateLocks"); }
    void DeleteLocks() override { log.push_back("DeleteLocks"); }
    void OpenArchives(const char* grp, const char* scr, const char* voice) override
    {
        archivePaths = {grp, scr, voice};
        log.push_back("OpenArchives");
        if (realArchives)
            CGameSystemLinks::OpenArchives(grp, scr, voice);
    }
    void CloseArchives() override
    {
        log.push_back("CloseArchives");
        if (realArchives)
            CGameSystemLinks::CloseArchives();
    }
    int StartSound(HWND) override
    {
        log.push_back("StartSound");
        return 0;
    }
    void ReleaseSound() override { log.push_back("ReleaseSound"); }
    void StopAvi() override { log.push_back("StopAvi"); }
    void CreateScreens(HWND hwnd, HDC dc) override
    {
        log.push_back("CreateScreens");
        if (realScreens)
            CGameSystemLinks::CreateScreens(hwnd, dc);
    }
    void ReleaseScreens() override
    {
        log.push_back("ReleaseScreens");
        if (realScreens)
            CGameSystemLinks::ReleaseScreens();
    }
    void FillDisplayBlack() override
    {
        log.push_back("FillDisplayBlack");
        if (realScreens)
            CGameSystemLinks::FillDisplayBlack();
    }
    void EnterFullScreen(HWND) override { log.push_back("EnterFullScreen"); }
    void LeaveFullScreen() override { log.push_back("LeaveFullScreen"); }
    void HideMainWindow(HWND) override { log.push_back("HideMainWindow"); }
    bool CreateRecordTables() override
    {
        log.push_back("CreateRecordTables");
        if (realRecordTables)
            return CGameSystemLinks::CreateRecordTables();
        return recordTablesMade;
    }
    void FreeRecordTables() override
    {
        log.push_back("FreeRecordTables");
        if (realRecordTables)
            CGameSystemLinks::FreeRecordTables();
    }
    void FreePictureRecords() override
    {
        log.push_back("FreePictureRecords");
        if (realRecordTables)
            CGameSystemLinks::FreePictureRecords();
    }
    void FreeBacklog() override
    {
        log.push_back("FreeBacklog");
        if (realBacklog)
            CGameSystemLinks::FreeBacklog();
    }
    void FreeReadMarks() override { log.push_back("FreeReadMarks"); }
    void FreeGlobalVariables() override { log.push_back("FreeGlobalVariables"); }
    void FreeFontNames() override { log.push_back("FreeFontNames"); }
    void DisableSaveLoadMenus() override { log.push_back("DisableSaveLoadMenus"); }
    void SetRootMessageBuffer(char* buffer) override
    {
        // Logs only whether a buffer was set or taken away, as its address differs from run to
        // run.
        log.push_back(buffer ? "RootBuffer" : "RootBufferNone");
    }
    void SetRootFileName(const char* name) override { log.push_back(std::string("Root ") + name); }
    void LoadScript(const char* file, const char* section) override
    {
        log.push_back(std::string("LoadScript ") + file + " " + section);
    }
    void MarkCurrentLineRead() override { log.push_back("MarkCurrentLineRead"); }
    void SaveReadMarks() override { log.push_back("SaveReadMarks"); }
    void SaveSettings() override
    {
        log.push_back("SaveSettings");
        if (realSettings)
            CGameSystemLinks::SaveSettings();
    }
    void PostQuit() override { log.push_back("PostQuit"); }

    bool Logged(const std::string& entry) const
    {
        for (const std::string& e : log)
            if (e == entry)
                return true;
        return false;
    }
    // The entries of the log that appear in names, in log order.
    std::vector<std::string> Only(const std::vector<std::string>& names) const
    {
        std::vector<std::string> out;
        // The log is the outer loop, so the result keeps the log's order and repeats. Comparing it
        // with an expected list therefore catches a step that is missing, out of place or done
        // twice, while steps not named may fall in between.
        for (const std::string& e : log)
            for (const std::string& n : names)
                if (e == n)
                    out.push_back(e);
        return out;
    }
};

std::vector<std::string> NodeNames(ScriptNode* head)
{
    std::vector<std::string> names;
    for (ScriptNode* n = head; n; n = n->next)
        names.push_back(n->name);
    return names;
}

int IntOf(ScriptNode* node)
{
    // 12345 stands for a missing node or one that is no integer. No test expects it, so such a
    // node fails a comparison instead of being read through a null pointer.
    return node && node->sigil == SIGIL_INT ? *static_cast<int*>(node->value) : 12345;
}

class GameSystemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_pPrevious = SetGameSystemLinks(&m_links);
        m_savedSettings = g_settings;
        // Windowed by default; the full-screen tests change this themselves.
        g_settings.windowed = 1;
        // The slots already point at buffers before start-up, which swaps in its own; these
        // pointers show whether the old ones come back.
        std::memcpy(m_argsBefore, g_argValues, sizeof(m_argsBefore));
    }
    void TearDown() override
    {
        // Must run before the fake is taken out, so each block returns to the links that made it.
        // After a test that has already shut down, this call does nothing.
        ShutdownGameSystem();
        SetGameSystemLinks(m_pPrevious);
        g_settings = m_savedSettings;
        // RunStartupChecks and some tests overwrite the folder, and the fixture does not save it.
        std::strcpy(g_programFolder, ".");
    }

    // Holds after a shut-down and after a failed start alike: no tracked block is live and the
    // globals that pointed at start-up's memory are null again.
    void ExpectNothingLeft()
    {
        EXPECT_TRUE(m_links.live.empty()) << m_links.live.size() << " blocks left";
        EXPECT_EQ(nullptr, g_pFileBuffer);
        EXPECT_EQ(nullptr, g_scriptText);
        EXPECT_EQ(nullptr, g_msgBuffer);
        EXPECT_EQ(nullptr, g_pageText);
        // The argument slots hold their own buffers again, never one of start-up's.
        for (int i = 0; i < kArgumentSlots; ++i) {
            EXPECT_NE(nullptr, g_argValues[i]) << i;
            EXPECT_EQ(m_argsBefore[i], g_argValues[i]) << i;
        }
        EXPECT_EQ(nullptr, g_scriptVars);
        EXPECT_EQ(nullptr, g_namedConsts);
        EXPECT_EQ(nullptr, g_callStack);
        EXPECT_EQ(nullptr, g_alphaTable);
        EXPECT_EQ(nullptr, g_hWindowDC);
        EXPECT_EQ(nullptr, g_modeFunction);
    }

    CFakeSystemLinks m_links;
    CGameSystemLinks* m_pPrevious = nullptr;
    SystemSettings m_savedSettings = {};
    // Copies of the pointers, not of the text they point at.
    char* m_argsBefore[kArgumentSlots] = {};
};

TEST(ScriptConstantsTest, TableInItsOrder)
{
    const char* names[] = {
        "ALL", "NUM", "SIZE", "POS", "TRANS", "MEMBER", "SYS", "TXT", "MAX", "ADD", "CEL", "DIR",
        "PNT", "FRM", "COLOR", "FP", "VALUE", "PP", "PER", "BTN", "MOD", "BL_BCK", "BL_FWD",
        "BL_TOP", "BL_BTM", "BL_EXT", "OL_CUTIN", "OL_RGB", "OL_MASK", "OL_BL", "OL_BR", "OL_BT",
        "OL_BB", "OL_WL", "OL_WR", "OL_WT", "OL_WB", "EF_L2R", "EF_R2L", "EF_T2B", "EF_B2T",
        "EF_SLR", "EF_STB", "EF_RLR", "EF_RRL", "LEFT", "CENTER", "RIGHT"};
    // Values repeat across names, such as 3 for both TRANS and MEMBER, so a lookup must go by name
    // and never by value.
    const int values[] = {-1, 0, 1, 2, 3, 3, 4, 4, 4, 5, 5, 5, 6, 6, 6, 7, 7, 8, 8, 9, 10, 0,
                          1, 2, 3, 4, 0, 1, 2, 10, 11, 12, 13, 15, 16, 17, 18, 1, 2, 3, 4, 11,
                          12, 16, 17, 65520, 65521, 65522};
    static_assert(sizeof(names) / sizeof(names[0]) == SCRIPT_CONSTANT_COUNT, "48 names");
    static_assert(sizeof(values) / sizeof(values[0]) == SCRIPT_CONSTANT_COUNT, "48 values");

    ScriptNode* head = nullptr;
    ASSERT_TRUE(AppendScriptConstants(&head));
    ScriptNode* node = head;
    // Index and node advance together. The assertion ends the test before a list that is too short
    // is read through null.
    for (size_t i = 0; i < SCRIPT_CONSTANT_COUNT; ++i, node = node->next) {
        ASSERT_NE(nullptr, node);
        EXPECT_STREQ(names[i], node->name) << i;
        EXPECT_EQ(SIGIL_INT, node->sigil) << names[i];
        EXPECT_EQ(values[i], IntOf(node)) << names[i];
    }
    // Exactly 48 nodes: after the last one the list must end.
    EXPECT_EQ(nullptr, node);

    EXPECT_EQ(3, IntOf(NodeFind("MEMBER", head)));
    EXPECT_EQ(3, IntOf(NodeFind("TRANS", head)));
    EXPECT_EQ(65522, IntOf(NodeFind("RIGHT", head)));
    EXPECT_EQ(-1, IntOf(NodeFind("ALL", head)));
    EXPECT_EQ(nullptr, NodeFind("right", head)) << "names are case-sensitive";
    NodeFreeList(&head);
}

TEST(AlphaTableTest, ProductOver255RoundedDown)
{
    // 0xEE is 238, which none of the checks below expects, so a cell left unwritten shows up.
    std::vector<unsigned char> cells(256 * 256, 0xEE);
    // Row pointers into one flat block of 65536 cells, 256 to a row; the builder gets only the
    // rows.
    unsigned char* rows[256];
    for (int a = 0; a < 256; ++a)
        rows[a] = &cells[a * 256];
    BuildAlphaTable(rows);
    EXPECT_EQ(255, rows[255][255]);
    EXPECT_EQ(0, rows[200][0]);
    EXPECT_EQ(0, rows[0][200]);
    EXPECT_EQ(128, rows[128][255]);
    EXPECT_EQ(78, rows[100][200]); // 20000 / 255 = 78.4
    // 1 * 254 / 255 is just under 1 and rounds down to 0, while 255 / 255 below gives exactly 1.
    EXPECT_EQ(0, rows[1][254]);
    EXPECT_EQ(1, rows[1][255]);
}

TEST(ProgramFolderTest, CutBeforeTheLastBackslash)
{
    char folder[64];
    ProgramFolderOf("C:\\Games\\Velmora\\game.exe", folder, sizeof(folder));
    EXPECT_STREQ("C:\\Games\\Velmora", folder);
    ProgramFolderOf("game.exe", folder, sizeof(folder));
    // Without a backslash there is nothing to cut, and the whole name stays.
    EXPECT_STREQ("game.exe", folder);
    // The trail byte 0x5C of a double-byte character is no separator.
    ProgramFolderOf("C:\\\x95\x5C", folder, sizeof(folder));
    // The cut falls at the backslash after the colon. A search byte by byte would take the trail
    // byte for the last separator and leave half a character behind.
    EXPECT_STREQ("C:", folder);
    ProgramFolderOf("C:\\\x95\x5C\\game.exe", folder, sizeof(folder));
    EXPECT_STREQ("C:\\\x95\x5C", folder);
}

TEST_F(GameSystemTest, EightBitDisplayIsRefusedBeforeAnythingLoads)
{
    CMessageBoxRecorder boxes;
    m_links.bitsPerPixel = 8;
    EXPECT_EQ(0, RunStartupChecks(NULL, NULL));
    ASSERT_EQ(1u, boxes.Boxes().size());
    EXPECT_EQ("65536色以上のカラーモードでお楽しみ下さい。", boxes.Boxes()[0].text);
    EXPECT_EQ("中止", boxes.Boxes()[0].caption);
    EXPECT_EQ(static_cast<HWND>(NULL), boxes.Boxes()[0].owner);
    // The low four bits hold the choice of buttons; masking drops the icon and other flags.
    EXPECT_EQ(static_cast<UINT>(MB_OK), boxes.Boxes()[0].flags & 0xF);
    EXPECT_TRUE(m_links.log.empty()) << "nothing loaded";
}

TEST(GameSystemLinksTest, DesktopDepthIsReadFromTheScreen)
{
    CGameSystemLinks links;
    // This asks the real screen, so the test accepts the usual depths rather than a fixed one.
    int bits = links.DesktopBitsPerPixel();
    EXPECT_TRUE(bits == 8 || bits == 15 || bits == 16 || bits == 24 || bits == 32) << bits;
}

TEST_F(GameSystemTest, OtherDepthsStartAndLoadTheSettings)
{
    for (int bits : {15, 16, 24, 32}) {
        CMessageBoxRecorder boxes;
        // Cleared each round, so the four load steps are compared for this depth alone.
        m_links.log.clear();
        m_links.bitsPerPixel = bits;
        // Set to 1 so that the 0 checked below must come from RunStartupChecks.
        g_frameGate = 1;
        EXPECT_EQ(1, RunStartupChecks(NULL, NULL)) << bits;
        EXPECT_TRUE(boxes.Boxes().empty());
        EXPECT_EQ((std::vector<std::string>{"LoadSettings", "LoadGlobalVariables", "LoadReadMarks",
                                            "SetupMainMenu"}),
                  m_links.log);
        EXPECT_EQ(0, g_frameGate);
    }
    EXPECT_STREQ("C:\\Games\\Velmora", g_programFolder);
    EXPECT_EQ(1024, g_desktopWidth);
    EXPECT_EQ(768, g_desktopHeight);
    // 800 + 2 * 3 for the frame is 806. The height is 600 + 2 * 3 + 19 for the caption, 625; the
    // menu's 20 is kept apart in g_menuBarHeight.
    EXPECT_EQ(806, g_windowOuterWidth);
    EXPECT_EQ(625, g_windowOuterHeight);
    EXPECT_EQ(20, g_menuBarHeight);
    EXPECT_STREQ("Velmora", g_windowTitle);
}

TEST_F(GameSystemTest, OverlongProgramPathIsCutSafely)
{
    m_links.modulePath = std::string(1500, 'a');
    EXPECT_EQ(1, RunStartupChecks(NULL, NULL));
    // 1500 letters without a backslash, so nothing is cut as a file name; what remains is 1023
    // characters and the terminator.
    EXPECT_EQ(1023u, std::strlen(g_programFolder));
}

TEST_F(GameSystemTest, StartUpBuildsTheSystemAndShutDownUndoesIt)
{
    // The backlog is freed by its own code, on records the start-up made.
    m_links.realRecordTables = true;
    m_links.realBacklog = true;
    // Comes first because it sets g_programFolder, from which InitGameSystem builds the graphics
    // and script paths. The voice path is handed in and used as it is.
    EXPECT_EQ(1, RunStartupChecks(NULL, NULL));
    ASSERT_EQ(1, InitGameSystem(NULL, "D:\\CV.VPK"));

    EXPECT_EQ((std::vector<std::string>{"C:\\Games\\Velmora\\GRP.VPK", "C:\\Games\\Velmora\\SCR.VPK",
                                        "D:\\CV.VPK"}),
              m_links.archivePaths);
    EXPECT_EQ((std::vector<std::string>{"reg", "dbg", "bgm"}), NodeNames(g_scriptVars));
    EXPECT_EQ(SIGIL_STRING, g_scriptVars->sigil);
    EXPECT_STREQ("", static_cast<char*>(g_scriptVars->value));
    // The second variable, dbg, starts as the integer 0, while reg before it is an empty string.
    EXPECT_EQ(0, IntOf(g_scriptVars->next));
    EXPECT_EQ((std::vector<std::string>{"top"}), NodeNames(g_callStack));
    EXPECT_EQ(SCRIPT_CONSTANT_COUNT, NodeNames(g_namedConsts).size());
    EXPECT_EQ(3, IntOf(NodeFind("MEMBER", g_namedConsts)));
    ASSERT_NE(nullptr, g_alphaTable);
    // 255 * 128 / 255 = 128, so the table is filled and not just allocated.
    EXPECT_EQ(128, g_alphaTable[255][128]);
    ASSERT_NE(nullptr, g_pFileBuffer);
    ASSERT_NE(nullptr, g_scriptText);
    // Reading the last byte of each large buffer shows that it has its full size and starts
    // zeroed.
    EXPECT_EQ(0, g_pFileBuffer[FILE_BUFFER_SIZE - 1]);
    EXPECT_EQ(0, g_scriptText[SCRIPT_TEXT_SIZE - 1]);
    for (char* buffer : g_argValues)
        EXPECT_NE(nullptr, buffer);
    EXPECT_NE(nullptr, g_msgBuffer);
    EXPECT_NE(nullptr, g_pageText);
    EXPECT_STREQ("START", g_curSection);
    EXPECT_STREQ("", g_curLabel);
    // Start-up does not enter the event mode itself; it leaves InitEventMode as the next mode
    // function.
    EXPECT_EQ(&InitEventMode, g_modeFunction);
    EXPECT_EQ(0, g_textMode);
    EXPECT_FALSE(m_links.Logged("EnterFullScreen"));

    const std::vector<std::string> startOrder = {
        "CreateLocks", "OpenArchives", "StartSound", "CreateScreens", "FillDisplayBlack",
        "HideMainWindow", "RootBuffer", "CreateRecordTables", "DisableSaveLoadMenus",
        "LoadScript START START", "Root START", "MarkCurrentLineRead"};
    EXPECT_EQ(startOrder, m_links.Only(startOrder));

    AddBacklogEntry("\x82\xA0\x82\xA2");
    AddBacklogEntry("\x82\xA4\x82\xA6");
    ASSERT_NE(nullptr, g_backlog);
    ASSERT_NE(nullptr, g_backlog->next);
    // Two entries, so shut-down has a linked chain to free and counters to reset.
    EXPECT_EQ(2, g_backlogCount);
    EXPECT_GT(g_backlogPageLines, 0);

    // Without this the last-entry check and the stop order could be met by entries from start-up.
    m_links.log.clear();
    ShutdownGameSystem();
    EXPECT_EQ(nullptr, g_backlog);
    EXPECT_EQ(nullptr, g_backlogCursor);
    EXPECT_EQ(0, g_backlogCount);
    EXPECT_EQ(0, g_backlogPageLines);
    // The read marks are saved before they are freed, and the settings before any of the records
    // go; turned round, SaveReadMarks would find its data gone.
    const std::vector<std::string> stopOrder = {
        "StopAvi", "ReleaseSound", "SaveReadMarks", "SaveSettings", "FreePictureRecords",
        "FreeRecordTables", "FreeBacklog", "FreeReadMarks", "FreeGlobalVariables", "FreeFontNames", "ReleaseScreens",
        "CloseArchives", "DeleteLocks", "PostQuit"};
    EXPECT_EQ(stopOrder, m_links.Only(stopOrder));
    EXPECT_EQ("PostQuit", m_links.log.back());
    ExpectNothingLeft();

    m_links.log.clear();
    ShutdownGameSystem();
    EXPECT_TRUE(m_links.log.empty()) << "a second shut-down does nothing";
}

TEST_F(GameSystemTest, FullScreenSettingSwitchesTheDisplayAndBack)
{
    g_settings.windowed = 0;
    ASSERT_EQ(1, InitGameSystem(NULL, ""));
    // The display switches after the screens exist and before they are filled with black.
    EXPECT_EQ((std::vector<std::string>{"CreateScreens", "EnterFullScreen", "FillDisplayBlack"}),
              m_links.Only({"CreateScreens", "EnterFullScreen", "FillDisplayBlack"}));
    m_links.log.clear();
    ShutdownGameSystem();
    // The display is switched back after the archives close and before the locks are deleted.
    EXPECT_EQ((std::vector<std::string>{"CloseArchives", "LeaveFullScreen", "DeleteLocks"}),
              m_links.Only({"CloseArchives", "LeaveFullScreen", "DeleteLocks"}));
}

TEST_F(GameSystemTest, AStoredWindowModeOtherThanOneStartsFullScreen)
{
    struct Case {
        unsigned stored;
        bool fullScreen;
    };
    // Only exactly 1 means windowed. 2, 0x100 and 0xFFFFFFFF are not zero, so a plain truth test
    // would wrongly start them in a window.
    const Case cases[] = {{0u, true}, {1u, false}, {2u, true}, {0xFFFFFFFFu, true}, {0x100u, true}};
    m_links.realSettings = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "stored " << c.stored);
        CTempDir dir;
        ASSERT_TRUE(CreateDirectoryA(dir.File("save").c_str(), NULL));
        // The window mode is the first value and takes the first four bytes, the ones replaced in
        // the expected record below.
        const std::string record =
            SettingsImage({c.stored, 1u, 1u, 1u, 0u, 77u, 0u, 20u, 3u, 1u, 0u},
                          {20u, 1u, 3u, 0u, 50u, 1u, 0u, 0u, 44u, 0u});
        const std::string file = dir.File("save") + "\\system.dat";
        ASSERT_TRUE(WriteFileBytes(file, record));
        // The program folder is cut from this path, so the settings are looked for under the
        // temporary folder.
        m_links.modulePath = dir.File("game.exe");
        m_links.log.clear();
        CMessageBoxRecorder boxes;

        // Really loads the settings here, which replaces the windowed flag set by the fixture.
        ASSERT_EQ(1, RunStartupChecks(NULL, NULL));
        ASSERT_EQ(1, InitGameSystem(NULL, ""));
        EXPECT_EQ(c.fullScreen, m_links.Logged("EnterFullScreen"));
        // Writes system.dat back, so the file may be read only after this call.
        ShutdownGameSystem();
        EXPECT_EQ(c.fullScreen, m_links.Logged("LeaveFullScreen"));
        EXPECT_TRUE(boxes.Boxes().empty());

        std::string stored;
        ASSERT_TRUE(ReadFileBytes(file, &stored));
        std::string expected = record;
        // The length 4 is needed because a string built from the literal alone would stop at its
        // first zero byte. A stored 2 starts full screen and goes back as four zero bytes, a
        // stored 1 as 1, 0, 0, 0.
        expected.replace(0, 4, std::string(c.fullScreen ? "\0\0\0\0" : "\1\0\0\0", 4));
        EXPECT_EQ(expected, stored) << "the flag goes back as 0 or 1, the rest as it was";
    }
}

TEST_F(GameSystemTest, StartsWithoutArchives)
{
    CTempDir dir;
    // Set by hand since RunStartupChecks is not called; the new folder holds no archives.
    SjisCopy(g_programFolder, sizeof(g_programFolder), dir.Path().c_str());
    m_links.realArchives = true;
    ASSERT_EQ(1, InitGameSystem(NULL, nullptr));
    EXPECT_EQ(nullptr, g_pGrpArchive);
    EXPECT_EQ(nullptr, g_pScrArchive);
    // A null voice path must reach the links as an empty string, since the fake builds a
    // std::string from it.
    EXPECT_EQ("", m_links.archivePaths[2]);
    EXPECT_TRUE(m_links.Logged("LoadScript START START")) << "scripts come from loose files";
    EXPECT_EQ(&InitEventMode, g_modeFunction);
    ShutdownGameSystem();
    ExpectNothingLeft();
}

TEST_F(GameSystemTest, OpensTheArchivesThatExistAndClosesThem)
{
    CTempDir dir;
    // An archive whose directory holds only its end entry.
    ASSERT_TRUE(WriteFileBytes(dir.File("GRP.VPK"), std::string(32, '\0')));
    SjisCopy(g_programFolder, sizeof(g_programFolder), dir.Path().c_str());
    m_links.realArchives = true;
    ASSERT_EQ(1, InitGameSystem(NULL, (dir.Path() + "\\CV.VPK").c_str()));
    EXPECT_NE(nullptr, g_pGrpArchive);
    // SCR.VPK is absent while GRP.VPK opens, so one missing archive does not hold back another.
    EXPECT_EQ(nullptr, g_pScrArchive);
    EXPECT_EQ(dir.Path() + "\\GRP.VPK", m_links.archivePaths[0]);
    ShutdownGameSystem();
    EXPECT_EQ(nullptr, g_pGrpArchive);
    for (const VpkDirSlot& slot : g_vpkDirCache)
        EXPECT_FALSE(slot.m_bUsed) << "directories freed";
}

TEST_F(GameSystemTest, MemoryThatRunsOutStopsStartUpCleanly)
{
    // The size names the buffer and the count says how many requests of that size pass first: with
    // 6, the seventh of ARG_VALUE_SIZE fails. The last row fails no allocation but lets
    // CreateRecordTables report false.
    const struct {
        const char* what;
        size_t size;
        int after;
        bool tables;
    } cases[] = {
        {"file buffer", FILE_BUFFER_SIZE, 0, true},
        {"script text", SCRIPT_TEXT_SIZE, 1, true},
        {"message buffer", MESSAGE_BUFFER_SIZE, 0, true},
        {"an argument buffer", ARG_VALUE_SIZE, 6, true},
        {"page text", PAGE_TEXT_SIZE, 1, true},
        {"alpha rows", 256 * 256, 0, true},
        {"record tables", 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CMessageBoxRecorder boxes;
        m_links.log.clear();
        // Set afresh each round, as the counter was used up by the failure before.
        m_links.failSize = c.size;
        m_links.failAfter = c.after;
        m_links.recordTablesMade = c.tables;

        // A failed start must undo its own work, since the checks that follow run before any
        // shut-down.
        EXPECT_EQ(0, InitGameSystem(NULL, ""));
        ASSERT_EQ(1u, boxes.Boxes().size());
        EXPECT_EQ("中止", boxes.Boxes()[0].caption);
        EXPECT_FALSE(m_links.Logged("LoadScript START START"));
        EXPECT_FALSE(m_links.Logged("SaveSettings")) << "a failed start writes nothing";
        EXPECT_FALSE(m_links.Logged("PostQuit"));
        // The locks and the sound were set up before the failure, so they must be taken down even
        // though nothing is saved.
        EXPECT_TRUE(m_links.Logged("DeleteLocks"));
        EXPECT_TRUE(m_links.Logged("ReleaseSound"));
        ExpectNothingLeft();

        m_links.log.clear();
        ShutdownGameSystem();
        // After a failed start the system does not count as running, so the shut-down has nothing
        // to do.
        EXPECT_TRUE(m_links.log.empty());
    }
}

TEST_F(GameSystemTest, RepeatedStartsLeakNoLargeBuffers)
{
    // Thirty megabytes leaked a round would run the 32-bit address space out long before the end.
    m_links.track = false;
    // 150 rounds of thirty megabytes come to about 4500, more than the 4096 a 32-bit address space
    // holds, so a leak ends in a failed start.
    for (int round = 0; round < 150; ++round) {
        ASSERT_EQ(1, InitGameSystem(NULL, "")) << round;
        ShutdownGameSystem();
    }
}
}

namespace {
TEST_F(GameSystemTest, TheMaskPictureAndNoCurrentWindowComeWithTheSystem)
{
    m_links.realRecordTables = true;
    // A stale window and colour, so the values checked below must come from start-up.
    g_curWindow = 3;
    g_fillColour = RGB(1, 2, 3);
    ASSERT_EQ(1, InitGameSystem(NULL, ""));
    EXPECT_EQ(-1, g_curWindow);
    EXPECT_EQ(0u, g_fillColour);
    ASSERT_NE(nullptr, g_ppMaskPicture);
    ASSERT_NE(nullptr, g_ppMaskPicture[0]);
    EXPECT_NE(nullptr, g_ppMaskPicture[0]->pixels);
    EXPECT_EQ(GRAPHIC_LIST_END(Graphic*), g_ppMaskPicture[1]);
    ShutdownGameSystem();
    EXPECT_EQ(nullptr, g_ppMaskPicture);
    ExpectNothingLeft();
}

// Before any fnt the display screen and the glyph renderer hold the settings' message font, so
// text and the screens' Japanese labels draw from the first line on.
TEST_F(GameSystemTest, TheMessageFontOfTheSettingsComesWithTheScreens)
{
    m_links.realScreens = true;
    SjisCopy(g_settings.fontFace, sizeof(g_settings.fontFace), "ＭＳ ゴシック");
    g_settings.fontSize = 24;
    // Zeroed so that a width left by an earlier test cannot pass the check below.
    g_charWidth = 0;
    ASSERT_EQ(1, InitGameSystem(NULL, ""));
    ASSERT_NE(nullptr, g_pVsDisplay);
    EXPECT_NE(static_cast<HFONT>(NULL), g_pVsDisplay->m_hFont);
    EXPECT_EQ(24, g_pVsDisplay->m_LogFont.lfHeight);
    EXPECT_EQ(SHIFTJIS_CHARSET, g_pVsDisplay->m_LogFont.lfCharSet);
    EXPECT_STREQ("ＭＳ ゴシック", g_pVsDisplay->m_LogFont.lfFaceName);
    // The renderer keeps four times the height; the screens copy its Shift-JIS character set.
    const LOGFONTA& rendered = g_antiFont.GetLogFont();
    EXPECT_EQ(96, rendered.lfHeight);
    EXPECT_EQ(SHIFTJIS_CHARSET, rendered.lfCharSet);
    EXPECT_STREQ("ＭＳ ゴシック", rendered.lfFaceName);
    EXPECT_GT(VsGetCharWidth(), 0);
    EXPECT_EQ(VsGetCharWidth(), g_charWidth);

    // A character drawn in the text colour reaches the display's pixels.
    VsFill(g_pVsDisplay, RGB(0, 0, 0));
    VsSetTextColor(g_pVsDisplay, RGB(255, 255, 255));
    VsDrawGlyphText(g_pVsDisplay, 100, 100, "情", 2);
    int lit = 0;
    // Scans a cell 24 rows high, the font's size, and one character wide. The + 1 picks the green
    // byte of each 4-byte pixel, which is as good as any for white on black.
    for (int y = 100; y < 124; ++y)
        for (int x = 100; x < 100 + g_charWidth; ++x)
            lit += g_pDisplayBits[(y * 800 + x) * 4 + 1] > 128 ? 1 : 0;
    // Asks for a good part of the strokes, so a few stray pixels do not pass for a character.
    EXPECT_GT(lit, 40);

    ShutdownGameSystem();
    EXPECT_EQ(nullptr, g_pVsDisplay);
    ExpectNothingLeft();
}

TEST_F(GameSystemTest, ScreensAreMadeAndReleasedWithTheSystem)
{
    m_links.realScreens = true;
    ASSERT_EQ(1, InitGameSystem(NULL, ""));
    ASSERT_NE(nullptr, g_pVsDisplay);
    ASSERT_NE(nullptr, g_pVsBackup);
    ASSERT_NE(nullptr, g_pVsScene);
    ASSERT_NE(nullptr, g_pVsLayer);
    EXPECT_EQ(g_pVsDisplay, VsGetCurrent());
    // The global bit pointers must lead straight into the screens' own memory, as the checks below
    // read pixels through them.
    EXPECT_EQ(VsGetBits(g_pVsDisplay), g_pDisplayBits);
    EXPECT_EQ(VsGetBits(g_pVsLayer), g_pLayerBits);
    EXPECT_NE(static_cast<HDC>(NULL), g_hWindowDC);

    // The event mode's redraw copies the scene to the other screens.
    VsFill(g_pVsScene, RGB(10, 20, 30));
    // The default links serve the redraw, and the previous ones go back at once so that no other
    // test sees the change.
    CEventModeLinks* previous = SetEventModeLinks(nullptr);
    RedrawWindowsAndLayers(1);
    SetEventModeLinks(previous);
    // The last pixel of the screen, at byte 479999 * 4 = 1919996, so a copy that stops short is
    // noticed.
    const BYTE* pixel = g_pDisplayBits + (599 * 800 + 799) * 4;
    // Blue lies first in memory, so RGB(10, 20, 30) reads back as 30, 20, 10.
    EXPECT_EQ(30, pixel[0]);
    EXPECT_EQ(20, pixel[1]);
    EXPECT_EQ(10, pixel[2]);

    ShutdownGameSystem();
    EXPECT_EQ(nullptr, g_pVsDisplay);
    EXPECT_EQ(nullptr, g_pVsLayer);
    // The bit pointers must go with the screens, or they would lead into released memory.
    EXPECT_EQ(nullptr, g_pDisplayBits);
    EXPECT_EQ(nullptr, VsGetCurrent());
    EXPECT_EQ(static_cast<HDC>(NULL), VsGetWindowDC());
    ExpectNothingLeft();
}
}
