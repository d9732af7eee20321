#pragma once
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "game/engine/script/ScriptContext.h"
#include "game/engine/script/ScriptGlobals.h"
#include "game/screens/GlobalVars.h"
#include "game/screens/ReadMarks.h"
#include "support/MessageBoxRecorder.h"
#include "support/TestFiles.h"

// A program folder of its own with an empty save folder, and a recorder for the boxes shown.
class SaveFolderTest : public testing::Test {
protected:
    void SetUp() override
    {
        std::memcpy(m_oldFolder, g_programFolder, sizeof(m_oldFolder));
        ASSERT_LT(m_dir.Path().size(), sizeof(g_programFolder));
        std::strcpy(g_programFolder, m_dir.Path().c_str());
        ASSERT_TRUE(CreateDirectoryA(m_dir.File("save").c_str(), NULL));
    }
    void TearDown() override { std::memcpy(g_programFolder, m_oldFolder, sizeof(m_oldFolder)); }

    std::string SavePath(const char* name) const { return m_dir.File("save") + "\\" + name; }

    // The bytes of a file in the save folder ("" and a failure when it cannot be read).
    std::string ReadSaveBytes(const char* name) const
    {
        std::string bytes;
        EXPECT_TRUE(ReadFileBytes(SavePath(name), &bytes)) << name;
        return bytes;
    }

    // A file of size bytes of which none is written (sparse where the file system allows).
    bool MakeLargeFile(const char* name, DWORD size) const
    {
        HANDLE h = CreateFileA(SavePath(name).c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, NULL);
        if (h == INVALID_HANDLE_VALUE)
            return false;
        LONG high = 0;
        bool ok = SetFilePointer(h, static_cast<LONG>(size), &high, FILE_BEGIN) == size &&
                  SetEndOfFile(h);
        CloseHandle(h);
        return ok;
    }

    // Another program holding the file open without sharing.
    HANDLE HoldExclusively(const char* name) const
    {
        return CreateFileA(SavePath(name).c_str(), GENERIC_READ | GENERIC_WRITE, 0, NULL,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    }

    static std::string Le32(unsigned v)
    {
        std::string s(4, '\0');
        for (int i = 0; i < 4; ++i)
            s[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
        return s;
    }

    CTempDir m_dir;
    CMessageBoxRecorder m_boxes;
    char m_oldFolder[1024] = {};
};

// The save folder with the global variables' and read marks' lists and the root context
// emptied before and after each test.
class SaveListsTest : public SaveFolderTest {
protected:
    void SetUp() override
    {
        SaveFolderTest::SetUp();
        ClearLists();
    }
    void TearDown() override
    {
        ClearLists();
        SaveFolderTest::TearDown();
    }
    static void ClearLists()
    {
        NodeFreeList(&g_globalVars);
        NodeFreeList(&g_readMarks);
        std::memset(&g_rootContext, 0, sizeof(g_rootContext));
    }
};
