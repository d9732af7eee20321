/*
 * Puts the interpreter's globals into a known state for the life of one CScriptState and lets a
 * test seed variables, write script files, step the interpreter and read the results back. Because
 * that state is global, two objects must not be alive at once: the second would clear the first
 * one's lists, and either destructor takes the buffers away from both.
 */
#pragma once
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/core/NodeList.h"
#include "game/engine/script/Interpreter.h"
#include "game/engine/script/ScriptContext.h"
#include "game/engine/script/ScriptGlobals.h"
#include "game/engine/script/ScriptHost.h"
#include "game/engine/script/ScriptLoader.h"
#include "support/TestFiles.h"

// Fresh interpreter state for one test: empty lists, the root context at rest, the message
// buffers, a call stack holding "top", and a program folder whose txt folder takes scripts.
class CScriptState {
public:
    CScriptState()
    {
        // The buffers are static, so they are allocated once and outlive each state; the global
        // pointers are set again here because the destructor nulls them.
        static std::vector<char> text(kScriptBufferSize, '\0');
        static std::vector<char> message(kMsgBufferSize, '\0');
        static std::vector<char> page(kMsgBufferSize, '\0');
        g_scriptText = text.data();
        g_msgBuffer = message.data();
        g_pageText = page.data();
        g_pageText[0] = '\0';
        g_textMode = 0;
        g_scriptTextMode = -1;
        Clear();
        // This must follow Clear, which frees the call stack along with the other lists.
        NodeAppend(&g_callStack, "top", SIGIL_INT, nullptr);
        std::string folder = m_dir.File("game");
        // CreateDirectoryA makes one level at a time, so the parent comes before txt and save.
        CreateDirectoryA(folder.c_str(), NULL);
        CreateDirectoryA((folder + "\\txt").c_str(), NULL);
        CreateDirectoryA((folder + "\\save").c_str(), NULL);
        std::strncpy(g_programFolder, folder.c_str(), kProgramFolderSize - 1);
    }

    ~CScriptState()
    {
        Clear();
        g_scriptText = nullptr;
        g_msgBuffer = nullptr;
        g_pageText = nullptr;
        g_programFolder[0] = '\0';
    }

    ScriptNode* Int(const char* name, int value, ScriptNode** list = &g_scriptVars)
    {
        return NodeAppend(list, name, SIGIL_INT, &value);
    }
    ScriptNode* Float(const char* name, float value, ScriptNode** list = &g_scriptVars)
    {
        return NodeAppend(list, name, SIGIL_FLOAT, &value);
    }
    ScriptNode* Str(const char* name, const char* value, ScriptNode** list = &g_scriptVars)
    {
        return NodeAppend(list, name, SIGIL_STRING, value);
    }

    static int IntOf(const char* name)
    {
        // Only g_scriptVars is searched, so a value added to another list is not found. The sigil
        // is checked before the cast; a missing name or another type gives -12345.
        ScriptNode* node = NodeFind(name, g_scriptVars);
        return node && node->sigil == SIGIL_INT ? *static_cast<int*>(node->value) : -12345;
    }
    static std::string StrOf(const char* name)
    {
        ScriptNode* node = NodeFind(name, g_scriptVars);
        return node && node->sigil == SIGIL_STRING ? static_cast<const char*>(node->value)
                                                   : "<none>";
    }

    // Lines joined with CR LF into txt\NAME.TXT.
    void WriteScript(const char* name, const std::vector<std::string>& lines)
    {
        std::string text;
        for (const auto& line : lines)
            text += line + "\r\n";
        WriteFileBytes(m_dir.File("game") + "\\txt\\" + name + ".TXT", text);
    }

    // Steps the innermost context while the interpreter asks for more; the number of steps.
    static int Run(int maxSteps = 2000)
    {
        int steps = 0;
        // At least one step is made, even with maxSteps 0. The innermost context is looked up anew
        // on each pass, since a step may change it. The cap ends a script that keeps asking for
        // reruns.
        do {
            ScriptStep(InnermostContext());
            ++steps;
        } while (GetRerun() && steps < maxSteps);
        return steps;
    }

    static std::vector<std::string> CallStackNames()
    {
        std::vector<std::string> names;
        for (ScriptNode* node = g_callStack; node; node = node->next)
            names.push_back(node->name);
        return names;
    }

private:
    static void Clear()
    {
        // Macro contexts are ended before the lists are freed and the root context is zeroed.
        EndMacroContexts();
        NodeFreeList(&g_scriptLines);
        NodeFreeList(&g_sectionLabels);
        NodeFreeList(&g_localLabels);
        NodeFreeList(&g_macros);
        NodeFreeList(&g_scriptVars);
        NodeFreeList(&g_namedConsts);
        NodeFreeList(&g_callStack);
        std::memset(&g_rootContext, 0, sizeof(g_rootContext));
        g_curSection[0] = '\0';
        g_curLabel[0] = '\0';
        g_pRunningContext = nullptr;
        SetRerun(0);
    }

    CTempDir m_dir;
};
