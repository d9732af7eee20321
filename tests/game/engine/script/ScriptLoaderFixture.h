#pragma once
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "ScriptPacker.h"
#include "game/core/NodeList.h"
#include "game/engine/script/ScriptContext.h"
#include "game/engine/script/ScriptGlobals.h"
#include "game/engine/script/ScriptLoader.h"
#include "game/graphics/Vpk.h"
#include "support/TestFiles.h"

// The loader's buffers for a suite, and for each test a game folder with txt and SCR folders as
// the program folder; the lists, the root context and the script archive freed afterwards.
class CScriptLoaderFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_text.assign(kScriptBufferSize, '\0');
        s_file.assign(kScriptBufferSize, 0);
    }
    static void TearDownTestSuite()
    {
        std::vector<char>().swap(s_text);
        std::vector<unsigned char>().swap(s_file);
    }

    void SetUp() override
    {
        g_scriptText = s_text.data();
        g_pFileBuffer = s_file.data();
        g_textMode = 0;
        g_scriptTextMode = -1;
        m_strGame = m_dir.File("game");
        CreateDirectoryA(m_strGame.c_str(), NULL);
        CreateDirectoryA((m_strGame + "\\txt").c_str(), NULL);
        CreateDirectoryA((m_strGame + "\\SCR").c_str(), NULL);
        std::strncpy(g_programFolder, m_strGame.c_str(), kProgramFolderSize - 1);
    }

    void TearDown() override
    {
        if (g_pScrArchive)
            VpkClose(g_pScrArchive);
        g_pScrArchive = nullptr;
        VpkFreeDirectories();
        // The loader placed the root context on a line that is freed here.
        PositionRootContext(0, nullptr);
        NodeFreeList(&g_scriptLines);
        NodeFreeList(&g_sectionLabels);
        NodeFreeList(&g_localLabels);
        NodeFreeList(&g_macros);
        NodeFreeList(&g_scriptVars);
        g_scriptText = nullptr;
        g_pFileBuffer = nullptr;
    }

    // An archive holding one entry; opened as the script archive (its directory cached when
    // cache is set).
    void WriteArchive(const std::string& entry, const std::string& bytes, bool cache = true)
    {
        std::string dir(64, '\0');
        std::memcpy(&dir[0], entry.data(), entry.size());
        std::string off = Le32Text(32), size = Le32Text(static_cast<unsigned>(bytes.size()));
        std::memcpy(&dir[16], off.data(), 4);
        std::memcpy(&dir[20], size.data(), 4);
        OpenArchive(dir + bytes, cache);
    }
    void OpenArchive(const std::string& archive, bool cache = true)
    {
        if (g_pScrArchive)
            VpkClose(g_pScrArchive);
        VpkFreeDirectories();
        std::string path = m_strGame + "\\SCR.VPK";
        ASSERT_TRUE(WriteFileBytes(path, archive));
        if (cache)
            VpkCacheDirectory(path.c_str());
        g_pScrArchive = VpkOpen(path.c_str());
    }

    static inline std::vector<char> s_text;
    static inline std::vector<unsigned char> s_file;
    CTempDir m_dir;
    std::string m_strGame;
};
