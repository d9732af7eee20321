#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "FakeFileSystem.h"
#include "support/TestFiles.h"
#include "uninst/SelfDeleteBatch.h"

namespace {

// An install folder "Game" in temp holding the uninstaller, and the batch's signal file beside it.
SelfDeleteBatchPaths InstallIn(const CTempDir& temp)
{
    SelfDeleteBatchPaths paths;
    paths.folder = temp.File("Game") + "\\";
    paths.target = paths.folder + "Uninst.exe";
    paths.batch = temp.File("Delete.bat");
    paths.signal = temp.File("Delete.pif");
    if (CreateDirectoryA(paths.folder.c_str(), NULL) && WriteFileBytes(paths.signal, "x"))
        WriteFileBytes(paths.target, "MZ");
    return paths;
}

std::string JoinCrLf(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

// The counter lines that bound one wait of the batch to 10 000 tries.
std::vector<std::string> BoundedRetry(const std::string& label)
{
    std::vector<std::string> lines;
    for (int d = 0; d < 4; ++d) {
        std::string var = "_vd" + std::to_string(d);
        lines.push_back("set " + var + "=%" + var + "%x");
        lines.push_back("if not \"%" + var + "%\"==\"xxxxxxxxxx\" goto " + label);
        lines.push_back("set " + var + "=");
    }
    return lines;
}

const std::vector<std::string> kClearCounters = {"set _vd0=", "set _vd1=", "set _vd2=",
                                                 "set _vd3="};

void Append(std::vector<std::string>* lines, const std::vector<std::string>& more)
{
    lines->insert(lines->end(), more.begin(), more.end());
}

// A folder with blanks, a percent sign and 表 (95 5C, its trail byte a backslash).
TEST(SelfDeleteBatch, GoldenText)
{
    SelfDeleteBatchPaths paths;
    paths.folder = "C:\\My Games\\100% 表示\\";
    paths.target = paths.folder + "Uninst.exe";
    paths.batch = "C:\\Delete.bat";
    paths.signal = "C:\\Delete.pif";

    const std::string target = "\"C:\\My Games\\100%% 表示\\Uninst.exe\"";
    const std::string pif = "\"C:\\Delete.pif\"";
    std::vector<std::string> lines = kClearCounters;
    Append(&lines, {":Repeat", "del " + target, "if not exist " + target + " goto Deleted"});
    Append(&lines, BoundedRetry("Repeat"));
    Append(&lines, {":Deleted", "del \"C:\\My Games\\100%% 表示\\setup.ini\"",
                    "rmdir \"C:\\My Games\\100%% 表示\""});
    Append(&lines, kClearCounters);
    Append(&lines, {":Repeat2", "if exist " + pif + " goto Signaled"});
    Append(&lines, BoundedRetry("Repeat2"));
    Append(&lines, {":Signaled"});
    Append(&lines, kClearCounters);
    Append(&lines, {":Repeat3", "del " + pif, "if not exist " + pif + " goto Cleared"});
    Append(&lines, BoundedRetry("Repeat3"));
    Append(&lines, {":Cleared", "del \"C:\\Delete.bat\""});

    std::string text = BuildSelfDeleteBatch(paths);
    EXPECT_EQ(JoinCrLf(lines), text);
    // Every line feed ends a CR LF pair; the 95 5C of 表 is kept as it is.
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') {
            EXPECT_EQ('\r', text[i - 1]) << i;
        }
    }
    EXPECT_NE(std::string::npos, text.find("\x95\x5C\x8E\xA6\\setup.ini"));
    // One digit: one counter per wait.
    std::string oneDigit = BuildSelfDeleteBatch(paths, 1);
    EXPECT_NE(std::string::npos, oneDigit.find("_vd0"));
    EXPECT_EQ(std::string::npos, oneDigit.find("_vd1"));
}

// A link in the place of the program or of setup.ini gets no del line: del would delete what it
// leads to. The rest of the batch is as before.
TEST(SelfDeleteBatch, ALinkGetsNoDeleteLine)
{
    struct Case {
        bool targetLink;
        bool iniLink;
    } cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (const Case& c : cases) {
        CFakeFileSystem fs;
        SelfDeleteBatchPaths paths;
        paths.folder = "C:\\Game\\";
        paths.target = "C:\\Game\\Uninst.exe";
        paths.batch = "C:\\Delete.bat";
        paths.signal = "C:\\Delete.pif";
        if (c.targetLink)
            fs.AddFileLink(paths.target);
        else
            fs.AddFile(paths.target);
        if (c.iniLink)
            fs.AddFileLink("C:\\Game\\setup.ini");
        else
            fs.AddFile("C:\\Game\\setup.ini");
        KeepLinks(&paths, fs);
        EXPECT_EQ(c.targetLink, paths.keepTarget);
        EXPECT_EQ(c.iniLink, paths.keepSetupIni);
        std::string text = BuildSelfDeleteBatch(paths);
        EXPECT_EQ(!c.targetLink, text.find("del \"C:\\Game\\Uninst.exe\"") != std::string::npos);
        EXPECT_EQ(!c.targetLink, text.find(":Repeat\r\n") != std::string::npos);
        EXPECT_EQ(!c.iniLink, text.find("del \"C:\\Game\\setup.ini\"") != std::string::npos);
        EXPECT_NE(std::string::npos, text.find("rmdir \"C:\\Game\"\r\n"));
        EXPECT_NE(std::string::npos, text.find("del \"C:\\Delete.pif\""));
        EXPECT_NE(std::string::npos, text.find("del \"C:\\Delete.bat\""));
    }
}

TEST(SelfDeleteBatch, RootFolderIsNeverNamedAsABareDrive)
{
    SelfDeleteBatchPaths paths;
    paths.folder = "D:\\";
    paths.target = "D:\\Uninst.exe";
    paths.batch = "D:\\Delete.bat";
    paths.signal = "D:\\Delete.pif";
    std::string text = BuildSelfDeleteBatch(paths);
    EXPECT_NE(std::string::npos, text.find("\r\nrmdir \"D:\\\"\r\n"));
    EXPECT_NE(std::string::npos, text.find("\r\ndel \"D:\\setup.ini\"\r\n"));
}

TEST(SelfDeleteBatch, QuotesAndDoublesPercent)
{
    EXPECT_EQ("\"C:\\a b\\%%PATH%%\"", QuoteBatchPath("C:\\a b\\%PATH%"));
    EXPECT_EQ("\"C:\\x&y^z\"", QuoteBatchPath("C:\\x&y^z"));
    EXPECT_EQ("\"\"", QuoteBatchPath(""));
}

TEST(SelfDeleteBatch, NamesAtTheDriveRootNeverReplaceAnotherFile)
{
    struct Case {
        std::vector<std::string> present;
        const char* batch;
        const char* signal;
    };
    const Case cases[] = {
        {{}, "C:\\Delete.bat", "C:\\Delete.pif"},
        {{"C:\\Delete.bat"}, "C:\\Delete1.bat", "C:\\Delete1.pif"},
        {{"C:\\DELETE.PIF"}, "C:\\Delete1.bat", "C:\\Delete1.pif"},
        {{"C:\\Delete.bat", "C:\\Delete1.pif", "C:\\delete2.BAT"}, "C:\\Delete3.bat",
         "C:\\Delete3.pif"},
    };
    for (const Case& c : cases) {
        CFakeFileSystem fs;
        for (const std::string& file : c.present)
            fs.AddFile(file);
        std::string batch, signal;
        ASSERT_TRUE(ChooseBatchFiles("C:", fs, &batch, &signal));
        EXPECT_EQ(c.batch, batch);
        EXPECT_EQ(c.signal, signal);
        EXPECT_TRUE(fs.Removals().empty());
    }
    // A folder of that name counts as taken too.
    CFakeFileSystem withFolder;
    withFolder.AddFolder("C:\\Delete.bat");
    std::string batch, signal;
    ASSERT_TRUE(ChooseBatchFiles("C:", withFolder, &batch, &signal));
    EXPECT_EQ("C:\\Delete1.bat", batch);
    // Starting later (a name was taken between the look and the creation).
    ASSERT_TRUE(ChooseBatchFiles("C:", withFolder, &batch, &signal, 2));
    EXPECT_EQ("C:\\Delete2.bat", batch);
}

TEST(SelfDeleteBatch, NoFreeNameGivesUp)
{
    CFakeFileSystem fs;
    fs.AddFile("C:\\Delete.bat");
    for (int n = 1; n < kBatchNameTries; ++n)
        fs.AddFile("C:\\Delete" + std::to_string(n) + ".pif");
    std::string batch = "none", signal = "none";
    EXPECT_FALSE(ChooseBatchFiles("C:", fs, &batch, &signal));
    EXPECT_EQ("none", batch);
    EXPECT_EQ("none", signal);
}

TEST(SelfDeleteBatch, SignalWaitIsBounded)
{
    EXPECT_GE(SignalWaitTries(true), 1);
    EXPECT_LE(SignalWaitTries(true), 50);
    EXPECT_GE(SignalWaitTries(false), SignalWaitTries(true));
    EXPECT_LE(SignalWaitTries(false), 600);
}

// Runs a batch with the system's command processor and waits for it.
bool RunBatch(const std::string& batch, DWORD timeoutMs, DWORD* exitCode)
{
    std::string commandLine = "cmd.exe /c \"" + batch + "\"";
    STARTUPINFOA si = {};
    si.cb = sizeof(si);
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION pi = {};
    std::vector<char> line(commandLine.begin(), commandLine.end());
    line.push_back('\0');
    if (!CreateProcessA(NULL, line.data(), NULL, NULL, FALSE, CREATE_NO_WINDOW, NULL, NULL, &si,
                        &pi))
        return false;
    bool ended = WaitForSingleObject(pi.hProcess, timeoutMs) == WAIT_OBJECT_0;
    if (!ended)
        TerminateProcess(pi.hProcess, 1);
    GetExitCodeProcess(pi.hProcess, exitCode);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return ended;
}

// The batch run for real, in a folder of the test's own: it removes the uninstaller, setup.ini,
// the emptied install folder, the signal file and itself, and nothing beside them.
TEST(SelfDeleteBatch, RunRemovesOnlyItsOwnFiles)
{
    CTempDir temp;
    ASSERT_FALSE(temp.Path().empty());
    const std::string root = temp.File("drive 100% 表");
    ASSERT_TRUE(CreateDirectoryA(root.c_str(), NULL));
    SelfDeleteBatchPaths paths;
    paths.folder = root + "\\My Game %PATH%\\";
    paths.target = paths.folder + "Uninst.exe";
    paths.batch = root + "\\Delete.bat";
    paths.signal = root + "\\Delete.pif";
    ASSERT_TRUE(CreateDirectoryA(paths.folder.c_str(), NULL));
    ASSERT_TRUE(WriteFileBytes(paths.target, "MZ"));
    ASSERT_TRUE(WriteFileBytes(paths.folder + "setup.ini", "[Reg]\r\n"));
    ASSERT_TRUE(WriteFileBytes(paths.signal, "アンインストーラ"));
    // The user's files: beside the install folder and in a folder of the same root.
    ASSERT_TRUE(WriteFileBytes(root + "\\user.txt", "mine"));
    ASSERT_TRUE(CreateDirectoryA((root + "\\My Game").c_str(), NULL));
    ASSERT_TRUE(WriteFileBytes(root + "\\My Game\\setup.ini", "mine too"));
    ASSERT_TRUE(WriteFileBytes(paths.batch, BuildSelfDeleteBatch(paths)));

    DWORD exitCode = 0;
    ASSERT_TRUE(RunBatch(paths.batch, 60000, &exitCode));
    EXPECT_FALSE(FileExists(paths.target));
    EXPECT_FALSE(FileExists(paths.folder + "setup.ini"));
    EXPECT_FALSE(FileExists(paths.folder));
    EXPECT_FALSE(FileExists(paths.signal));
    EXPECT_FALSE(FileExists(paths.batch));
    std::string bytes;
    EXPECT_TRUE(ReadFileBytes(root + "\\user.txt", &bytes));
    EXPECT_EQ("mine", bytes);
    EXPECT_TRUE(ReadFileBytes(root + "\\My Game\\setup.ini", &bytes));
    EXPECT_EQ("mine too", bytes);
}

// An install folder that still holds a file of the user's stays, with that file.
TEST(SelfDeleteBatch, RunKeepsAFolderThatIsNotEmpty)
{
    CTempDir temp;
    ASSERT_FALSE(temp.Path().empty());
    SelfDeleteBatchPaths paths = InstallIn(temp);
    ASSERT_TRUE(FileExists(paths.target));
    ASSERT_TRUE(WriteFileBytes(paths.folder + "setup.ini", "[Reg]\r\n"));
    ASSERT_TRUE(WriteFileBytes(paths.folder + "my save.dat", "progress"));
    ASSERT_TRUE(WriteFileBytes(paths.batch, BuildSelfDeleteBatch(paths)));

    DWORD exitCode = 0;
    ASSERT_TRUE(RunBatch(paths.batch, 60000, &exitCode));
    EXPECT_FALSE(FileExists(paths.target));
    EXPECT_FALSE(FileExists(paths.folder + "setup.ini"));
    std::string bytes;
    EXPECT_TRUE(ReadFileBytes(paths.folder + "my save.dat", &bytes));
    EXPECT_EQ("progress", bytes);
    EXPECT_FALSE(FileExists(paths.batch));
}

}

namespace {

// setup.ini replaced by a link to a file of the user's: the batch run for real keeps the user's
// file and the link, and so the folder that holds it; the rest of its work is done.
TEST(SelfDeleteBatch, RunLeavesASetupIniThatIsALink)
{
    CTempDir temp;
    CTempDir user;
    ASSERT_FALSE(temp.Path().empty());
    SelfDeleteBatchPaths paths = InstallIn(temp);
    ASSERT_TRUE(FileExists(paths.target));
    ASSERT_TRUE(WriteFileBytes(user.File("setup.ini"), "[the user's own]\r\n"));
    ASSERT_TRUE(PlantLink(paths.folder + "setup.ini", user.File("setup.ini")));
    CWin32UninstFileSystem fs;
    KeepLinks(&paths, fs);
    EXPECT_FALSE(paths.keepTarget);
    EXPECT_TRUE(paths.keepSetupIni);
    ASSERT_TRUE(WriteFileBytes(paths.batch, BuildSelfDeleteBatch(paths)));

    DWORD exitCode = 0;
    ASSERT_TRUE(RunBatch(paths.batch, 60000, &exitCode));
    EXPECT_FALSE(FileExists(paths.target));
    EXPECT_FALSE(FileExists(paths.signal));
    EXPECT_FALSE(FileExists(paths.batch));
    std::string bytes;
    EXPECT_TRUE(ReadFileBytes(user.File("setup.ini"), &bytes));
    EXPECT_EQ("[the user's own]\r\n", bytes);
    EXPECT_TRUE(ReadFileBytes(paths.folder + "setup.ini", &bytes)) << "the link stays";
    EXPECT_TRUE(FileExists(paths.folder));
}

// A program that never lets go of its file: the batch gives up on it after its bounded tries and
// still cleans up after itself, leaving the folder with the file in place.
TEST(SelfDeleteBatch, RunEndsWhenTheProgramCannotBeDeleted)
{
    CTempDir temp;
    ASSERT_FALSE(temp.Path().empty());
    SelfDeleteBatchPaths paths = InstallIn(temp);
    ASSERT_TRUE(FileExists(paths.target));
    // Two digits: a hundred tries, the same loop as the product's ten thousand.
    ASSERT_TRUE(WriteFileBytes(paths.batch, BuildSelfDeleteBatch(paths, 2)));
    HANDLE held = CreateFileA(paths.target.c_str(), GENERIC_READ, FILE_SHARE_READ, NULL,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    ASSERT_NE(INVALID_HANDLE_VALUE, held);

    DWORD exitCode = 0;
    bool ended = RunBatch(paths.batch, 120000, &exitCode);
    CloseHandle(held);
    ASSERT_TRUE(ended);
    EXPECT_TRUE(FileExists(paths.target));
    EXPECT_FALSE(FileExists(paths.signal));
    EXPECT_FALSE(FileExists(paths.batch));
}

}
