#include <gtest/gtest.h>

#include <string>

#include "ScriptTestState.h"
#include "game/engine/GameSystem.h"
#include "game/engine/script/CommandsSystem.h"
#include "game/screens/GlobalVars.h"
#include "support/MessageBoxRecorder.h"
#include "support/TestFiles.h"

namespace {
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
    for (const char* name : {"START", "MACRO", "SUB", "SAVE"}) {
        std::string text;
        ASSERT_TRUE(ReadFileBytes(SampleFolder() + "\\" + name + ".TXT", &text)) << name;
        ASSERT_TRUE(WriteFileBytes(std::string(g_programFolder) + "\\txt\\" + name + ".TXT", text));
    }
    state.Str("reg", "");
    CMessageBoxRecorder boxes;
    ASSERT_EQ(1, EnterScript("START", "START"));
    CScriptState::Run(10000);
    for (const auto& box : boxes.Boxes())
        ADD_FAILURE() << box.caption << ": " << box.text;
    EXPECT_EQ(120, CScriptState::IntOf("fact"));
    EXPECT_EQ(30, CScriptState::IntOf("sum"));
    EXPECT_EQ("fact-sum-sub", CScriptState::StrOf("result"));
    EXPECT_STREQ("START", g_rootContext.file);
    EXPECT_STREQ("rest", g_curLabel);
    EXPECT_EQ(std::vector<std::string>{"top"}, CScriptState::CallStackNames());
    EXPECT_NE(nullptr, NodeFind("TWICE", g_macros));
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
}
