#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "game/core/SaveFile.h"
#include "game/core/SaveFolderFixture.h"
#include "game/core/Settings.h"
#include "game/engine/saves/CurrentReadMark.h"
#include "game/engine/script/ScriptContext.h"
#include "game/screens/GlobalVars.h"
#include "game/screens/ReadMarks.h"

namespace {

// Every store of the save folder is written as a new file moved over the old one: the name
// passes from the old file to the new one whole, and no file is cut short or rewritten where it
// lies.
class StoreReplaceTest : public SaveListsTest {
protected:
    void SetUp() override
    {
        SaveListsTest::SetUp();
        std::memset(&g_settings, 0, sizeof(g_settings));
        std::strcpy(g_rootContext.file, "START");
        std::strcpy(g_curSection, "START");
        g_curLabel[0] = '\0';
        g_rootContext.line = 1;
        // Loads that succeed leave no store marked as unread from an earlier test.
        LoadSystemSettings();
        LoadGlobalVariables();
        LoadReadMarks();
        // Every store holds something to be replaced.
        SaveReadMarks();
        m_boxes.Reset();
    }
    struct Store {
        const char* what;
        const char* file;
        std::function<void()> change; // a change of the live state that the writer stores
        std::function<bool()> write;  // true when the writer reported success
        const char* failure;          // its message when the file cannot be replaced ("" none)
    };

    static std::vector<Store> Stores()
    {
        return {
            {"settings at shut-down", "system.dat", [] { g_settings.musicLevel = 77; },
             [] {
                 SaveSystemSettings();
                 return true;
             },
             "システム情報のセーブに失敗しました。"},
            {"window mode", "system.dat", [] { g_settings.windowed = 0; },
             [] { return SaveWindowModeSetting() > 0; }, ""},
            {"global variables", "global.dat",
             [] {
                 for (int i = 0; i < 50; ++i)
                     NodeAppend(&g_globalVars, ("g" + std::to_string(i)).c_str(), SIGIL_STRING,
                                "a value long enough to change the file's size");
             },
             [] { return SaveGlobalVariables(); }, "グローバル変数のセーブに失敗しました。"},
            {"read marks", "readal.dat",
             [] {
                 for (int i = 0; i < 50; ++i)
                     MarkLineRead("START", "START", ("l" + std::to_string(i)).c_str(), i + 1,
                                  &g_rootContext.readMarkCache);
             },
             [] { return SaveReadMarks(); }, "既読情報のセーブに失敗しました。"},
        };
    }

    bool Exists(const std::string& name) const
    {
        return GetFileAttributesA(SavePath(name.c_str()).c_str()) != INVALID_FILE_ATTRIBUTES;
    }

    // The file system's identity of the file (its index; the inode under Wine).
    unsigned long long FileId(const char* name) const
    {
        HANDLE h = CreateFileA(SavePath(name).c_str(), GENERIC_READ, FILE_SHARE_READ, NULL,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
        BY_HANDLE_FILE_INFORMATION info = {};
        bool ok = h != INVALID_HANDLE_VALUE && GetFileInformationByHandle(h, &info);
        if (h != INVALID_HANDLE_VALUE)
            CloseHandle(h);
        EXPECT_TRUE(ok) << name;
        return (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    }
};

TEST_F(StoreReplaceTest, EachStoreIsReplacedWholeNotRewrittenInPlace)
{
    for (const Store& store : Stores()) {
        SCOPED_TRACE(store.what);
        const std::string old = ReadSaveBytes(store.file);
        ASSERT_FALSE(old.empty());
        const unsigned long long before = FileId(store.file);
        store.change();
        EXPECT_TRUE(store.write());
        // Another file now has the name: the old one was never opened for writing.
        EXPECT_NE(FileId(store.file), before);
        const std::string now = ReadSaveBytes(store.file);
        EXPECT_NE(now, old);
        EXPECT_FALSE(Exists(std::string(store.file) + ".new"));
        EXPECT_TRUE(m_boxes.Boxes().empty());
    }
    // What was written reads back.
    LoadSystemSettings();
    EXPECT_EQ(g_settings.musicLevel, 77);
    EXPECT_EQ(g_settings.windowed, 0);
    NodeFreeList(&g_globalVars);
    LoadGlobalVariables();
    ScriptNode* last = NodeLast(g_globalVars);
    ASSERT_NE(last, nullptr);
    EXPECT_STREQ(last->name, "g49");
    LoadReadMarks();
    EXPECT_NE(NodeFind("START,START,l49", g_readMarks), nullptr);
}

TEST_F(StoreReplaceTest, FailedReplacementKeepsTheOldFileWhole)
{
    for (const Store& store : Stores()) {
        SCOPED_TRACE(store.what);
        const std::string old = ReadSaveBytes(store.file);
        // The new file cannot be made beside the old one.
        const std::string fresh = SavePath((std::string(store.file) + ".new").c_str());
        ASSERT_TRUE(CreateDirectoryA(fresh.c_str(), NULL));
        m_boxes.Reset();
        store.change();
        bool reported = store.write();
        RemoveDirectoryA(fresh.c_str());
        EXPECT_EQ(ReadSaveBytes(store.file), old);
        if (store.failure[0]) {
            ASSERT_EQ(m_boxes.Boxes().size(), 1u);
            EXPECT_EQ(m_boxes.Boxes()[0].text, store.failure);
            EXPECT_EQ(m_boxes.Boxes()[0].caption, "確認");
        } else {
            EXPECT_FALSE(reported);
            EXPECT_TRUE(m_boxes.Boxes().empty());
        }
    }
}

TEST_F(StoreReplaceTest, FileLeftBehindByACrashChangesNothing)
{
    // A crash between writing the new file and moving it leaves it beside the old one.
    NodeAppend(&g_globalVars, "kept", SIGIL_STRING, "old");
    ASSERT_TRUE(SaveGlobalVariables());
    const std::string stored = ReadSaveBytes("global.dat");
    ASSERT_TRUE(WriteFileBytes(SavePath("global.dat.new"), std::string("kept\0\0\0\0$\0", 10)));
    NodeFreeList(&g_globalVars);
    LoadGlobalVariables();
    ASSERT_NE(g_globalVars, nullptr);
    EXPECT_STREQ(static_cast<const char*>(g_globalVars->value), "old");
    EXPECT_EQ(ReadSaveBytes("global.dat"), stored);
    // The next write takes its place.
    ASSERT_TRUE(SaveGlobalVariables());
    EXPECT_EQ(ReadSaveBytes("global.dat"), stored);
    EXPECT_FALSE(Exists("global.dat.new"));
    EXPECT_TRUE(m_boxes.Boxes().empty());
}

TEST_F(StoreReplaceTest, MissingStoresAreCreatedWhole)
{
    struct Case {
        const char* file;
        std::function<void()> load;
        size_t size;
    };
    const Case cases[] = {
        {"system.dat", [] { LoadSystemSettings(); }, 1280},
        {"global.dat", [] { LoadGlobalVariables(); }, 4},
        {"readal.dat", [] { LoadReadMarks(); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(DeleteFileA(SavePath(c.file).c_str()));
        // A file left by a crash during an earlier creation.
        ASSERT_TRUE(WriteFileBytes(SavePath((std::string(c.file) + ".new").c_str()), "junk"));
        c.load();
        EXPECT_EQ(ReadSaveBytes(c.file).size(), c.size);
        EXPECT_FALSE(Exists(std::string(c.file) + ".new"));
    }
    EXPECT_TRUE(m_boxes.Boxes().empty());
}

TEST_F(StoreReplaceTest, CreationNeverReplacesAFileThatAppeared)
{
    const std::string path = SavePath("e.dat");
    ASSERT_TRUE(WriteFileBytes(path, "there"));
    EXPECT_EQ(CreateSaveFile(path.c_str(), "new", 3), 0);
    EXPECT_EQ(ReadSaveBytes("e.dat"), "there");
    EXPECT_FALSE(Exists("e.dat.new"));
}

} // namespace
