#include <gtest/gtest.h>

#include <string>

#include "ScriptTestState.h"
#include "game/engine/events/EventMode.h"
#include "game/engine/GameSystem.h"
#include "game/engine/ScriptConstants.h"
#include "game/graphics/WindowRecords.h"
#include "game/engine/script/CommandsSystem.h"
#include "game/graphics/Graphic.h"
#include "game/graphics/SceneGlobals.h"
#include "game/graphics/SpriteRecords.h"
#include "game/graphics/WindowRecords.h"
#include "game/screens/GlobalVars.h"
#include "game/sound/SoundByKind.h"
#include "support/MessageBoxRecorder.h"
#include "support/TestFiles.h"

namespace {
class CGameFolderSoundHost : public CSoundHost {
public:
    const char* GameFolder() override { return g_programFolder; }
};

std::string SampleFolder()
{
    std::string here = __FILE__;
    here = here.substr(0, here.find_last_of("/\\"));
    return HostPath(here + "/../../../../sample/txt");
}
}

// The sample game's scripts run from START to their end and compute what they promise.
TEST(SampleScripts, StartRunsToItsEnd)
{
    CScriptState state;
    for (const char* name : {"START", "MACRO", "SUB", "EFFECT", "WINDOW", "SOUND", "SCENE",
                             "SCREENS", "SAVE", "MOVIE"}) {
        std::string text;
        ASSERT_TRUE(ReadFileBytes(SampleFolder() + "\\" + name + ".TXT", &text)) << name;
        ASSERT_TRUE(WriteFileBytes(std::string(g_programFolder) + "\\txt\\" + name + ".TXT", text));
    }
    // The pictures that the effect script and the message window show.
    CreateDirectoryA((std::string(g_programFolder) + "\\grp").c_str(), NULL);
    for (const char* name : {"bg00.bmp", "bg01.bmp", "ch01.pxl", "anm01.pxl", "wframe.pxl", "wbtn.bmp",
                             "wclick.bmp", "wpage.bmp"}) {
        std::string bytes;
        ASSERT_TRUE(ReadFileBytes(SampleFolder() + "\\..\\grp\\" + name, &bytes)) << name;
        ASSERT_TRUE(WriteFileBytes(std::string(g_programFolder) + "\\grp\\" + name, bytes));
    }
    // The sounds it names are found in the game folder (nothing plays without a device).
    for (const char* sound : {"bgm\\theme.ogg", "se\\wind.ogg", "se\\chime.wav", "cv\\aa0001.ogg"}) {
        std::string bytes;
        ASSERT_TRUE(ReadFileBytes(SampleFolder() + "\\..\\" + sound, &bytes)) << sound;
        std::string target = std::string(g_programFolder) + "\\" + sound;
        CreateDirectoryA(target.substr(0, target.find_last_of('\\')).c_str(), nullptr);
        ASSERT_TRUE(WriteFileBytes(target, bytes)) << sound;
    }
    CGameFolderSoundHost host;
    SetSoundHost(&host);
    state.Str("reg", "");
    // The named constants, as the game-system start-up makes them.
    ASSERT_TRUE(AppendScriptConstants(&g_namedConsts));
    CMessageBoxRecorder boxes;
    ASSERT_EQ(1, EnterScript("START", "START"));
    // A transition or a text line ends the batch; with no tick to end the effects and no
    // player, each batch is run on here and the scene's choice is answered with its second.
    for (int batch = 0; batch < 200; ++batch) {
        CScriptState::Run(10000);
        if (g_pending == PND_SLCT)
            SetScriptResult(1);
        g_pending = PND_NONE;
    }
    for (const auto& box : boxes.Boxes())
        ADD_FAILURE() << box.caption << ": " << box.text;
    EXPECT_EQ(120, CScriptState::IntOf("fact"));
    EXPECT_EQ(30, CScriptState::IntOf("sum"));
    EXPECT_EQ("fact-sum-sub", CScriptState::StrOf("result"));
    EXPECT_STREQ("START", g_rootContext.file);
    EXPECT_STREQ("rest", g_curLabel);
    EXPECT_EQ(std::vector<std::string>{"top"}, CScriptState::CallStackNames());
    EXPECT_NE(nullptr, NodeFind("TWICE", g_macros));
    // Its message window with its frame and button, and a gauge at 70 of 100.
    ASSERT_EQ(1, WindowCount());
    EXPECT_EQ(600, WindowAt(0)->frame.width);
    ASSERT_NE(nullptr, WindowAt(0)->buttons);
    EXPECT_STREQ("calllog", WindowAt(0)->buttons->keyword);
    ASSERT_EQ(1, GaugeCount());
    EXPECT_EQ(70, GaugeAt(0)->value);
    FreeWindows();
    FreeGauges();
    // Its title and results in the caption, the run counted in the global variables.
    EXPECT_STREQ("Velmoraの見本", g_windowTitle);
    EXPECT_STREQ("fact-sum-sub", g_memo);
    EXPECT_EQ(1, CScriptState::IntOf("runs"));
    ScriptNode* runs = NodeFind("runs", g_globalVars);
    ASSERT_NE(nullptr, runs);
    EXPECT_EQ(1, *static_cast<int*>(runs->value));
    std::string stored;
    EXPECT_TRUE(ReadFileBytes(std::string(g_programFolder) + "\\save\\global.dat", &stored));
    NodeFreeList(&g_globalVars);
    // The effect script's pictures: the background and the character standing by its centre.
    ASSERT_NE(nullptr, g_ppSprites);
    EXPECT_STREQ("bg01", g_ppSprites[0]->name);
    EXPECT_STREQ("ch01", g_ppSprites[1]->name);
    EXPECT_EQ(300, g_ppSprites[1]->x);
    EXPECT_EQ(200, g_ppSprites[1]->y);
    EXPECT_EQ(0u, g_fillColour);
    FreeSpriteRecords();
    FreeMaskRecord();
    SetSoundHost(nullptr);
}
