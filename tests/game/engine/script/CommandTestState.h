#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScriptTestState.h"
#include "game/engine/script/CommandValues.h"
#include "game/engine/script/Interpreter.h"
#include "game/engine/script/ScriptHost.h"
#include "game/screens/GlobalVars.h"
#include "support/MessageBoxRecorder.h"
#include "support/TestBitmaps.h"
#include "support/TestFiles.h"

// Interpreter state for the command handlers: `reg` and `dbg` first, as the game makes them,
// and a script T of the given lines run to its end.
class CommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetScriptHost({&m_nRerun, &m_nScene, &m_nFaded});
        m_state.Str("reg", "");
        m_pDbg = m_state.Int("dbg", 0);
    }
    void TearDown() override
    {
        SetScriptHost({nullptr, nullptr, nullptr});
        NodeFreeList(&g_globalVars);
    }

    // Runs the lines as the section START of script T; the boxes they showed as
    // "caption: text".
    std::vector<std::string> Run(const std::vector<std::string>& body)
    {
        std::vector<std::string> lines = {"::START"};
        lines.insert(lines.end(), body.begin(), body.end());
        lines.push_back("::END");
        m_state.WriteScript("T", lines);
        CMessageBoxRecorder boxes;
        EXPECT_EQ(1, EnterScript("T", "START"));
        CScriptState::Run();
        std::vector<std::string> shown;
        for (const auto& box : boxes.Boxes())
            shown.push_back(box.caption + ": " + box.text);
        return shown;
    }

    // A grey picture in the program folder's GRP folder.
    static void Picture(const char* name, int w, int h)
    {
        ASSERT_TRUE(WriteFileBytes(std::string(g_programFolder) + "\\GRP\\" + name,
                                   SolidBmp(w, h, 0x40, 0x40, 0x40)));
    }
    static ScriptNode* Var(const char* name) { return NodeFind(name, g_scriptVars); }
    static ScriptNode* Reg() { return Var("reg"); }
    static int IntValue(const ScriptNode* node)
    {
        return node && node->sigil == SIGIL_INT ? *static_cast<int*>(node->value) : -12345;
    }
    static float FloatValue(const ScriptNode* node)
    {
        return node && node->sigil == SIGIL_FLOAT ? *static_cast<float*>(node->value) : -12345.0f;
    }
    static std::string TextValue(const ScriptNode* node)
    {
        return node && node->sigil == SIGIL_STRING ? static_cast<const char*>(node->value)
                                                   : "<none>";
    }
    // The names of a container's elements and their values as text.
    static std::vector<std::string> Elements(const char* container)
    {
        std::vector<std::string> out;
        ScriptNode* node = Var(container);
        if (!node || node->sigil != SIGIL_LIST)
            return {"<none>"};
        for (ScriptNode* e = static_cast<ScriptNode*>(node->value); e; e = e->next) {
            if (e->sigil == SIGIL_INT)
                out.push_back(std::string(e->name) + "%" + std::to_string(IntValue(e)));
            else if (e->sigil == SIGIL_STRING)
                out.push_back(std::string(e->name) + "$" + TextValue(e));
            else
                out.push_back(std::string(e->name) + static_cast<char>(e->sigil));
        }
        return out;
    }

    std::string SaveFile(const char* name) const
    {
        return std::string(g_programFolder) + "\\save\\" + name;
    }

    int m_nRerun = 0;
    int m_nScene = 0;
    int m_nFaded = 0;
    CScriptState m_state;
    ScriptNode* m_pDbg = nullptr;
};
