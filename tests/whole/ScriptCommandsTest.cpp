/*
 * Drives the running game with short scripts and checks what their commands leave outside the
 * process: the window caption, message boxes and the bytes of save\global.dat. A test starts the
 * game in a temporary folder and waits for a caption or a box before it looks further. Where a
 * script ends in a title command, that caption is the signal that the commands before it have run.
 * The global file is read while the game is still up, and the game is ended afterwards.
 */
#include <gtest/gtest.h>

#include <string>

#include "support/TestFiles.h"
#include "whole/Driver.h"
#include "whole/Fixtures.h"
#include "whole/Player.h"

namespace {

// The record of an integer variable as global.dat stores it.
std::string IntegerRecord(const std::string& name, int value)
{
    // The name gets 1 to 4 zero bytes, so it is always terminated and fills whole 4-byte words:
    // "flag" takes 8 bytes, a three-letter name 4.
    std::string record = name;
    record.append(4 - name.size() % 4, '\0');
    // The explicit length keeps the three zero bytes, which a plain C string would lose.
    record += std::string("%\0\0\0", 4);
    // The value goes low byte first, so 120 becomes 78 00 00 00.
    for (int i = 0; i < 4; ++i)
        record += static_cast<char>((static_cast<unsigned>(value) >> (8 * i)) & 0xFF);
    return record;
}

std::string GlobalFile(const CTempDir& dir)
{
    std::string bytes;
    ReadFileBytes(dir.File("save\\global.dat"), &bytes);
    return bytes;
}

TEST(ScriptCommandsWhole, TitleAndMemoBecomeTheCaption)
{
    CTempDir dir;
    CProgramDriver game;
    HWND window = StartGame(&game, dir, Script({"title(\"試験の題\")", "memo(\"第一話\")"}));
    ASSERT_TRUE(window != NULL);
    EXPECT_TRUE(WaitForCaption(window, "試験の題 － 第一話"))
        << CProgramDriver::WindowText(window);
    QuitGame(&game, window);
}

TEST(ScriptCommandsWhole, DebugShowsAnIntegerVariableWhileDbgIsSet)
{
    CTempDir dir;
    CProgramDriver game;
    HWND window = StartGame(&game, dir,
                            Script({"var %x", "%x=42", "debug(%x)", "%dbg=1", "%x+=1",
                                    "debug(%x)", "title(\"answered\")"}));
    ASSERT_TRUE(window != NULL);
    HWND box = game.WaitForDialog();
    ASSERT_TRUE(box != NULL);
    EXPECT_EQ("debugコマンド実行", CProgramDriver::WindowText(box));
    // Only the second debug line shows: dbg was 0 at the first.
    EXPECT_EQ("整数変数 x の値は 43 です。", CProgramDriver::DialogText(box));
    EXPECT_EQ(1u, CProgramDriver::ButtonTexts(box).size());
    ASSERT_TRUE(CProgramDriver::PressButton(box, IDOK));
    // The script goes on once the box is answered.
    EXPECT_TRUE(WaitForCaption(window, "answered")) << CProgramDriver::WindowText(window);
    EXPECT_TRUE(game.FindDialogs().empty());
    QuitGame(&game, window);
}

TEST(ScriptCommandsWhole, GlobalWritesGlobalDatInTheSaveFolder)
{
    CTempDir dir;
    CProgramDriver game;
    HWND window = StartGame(&game, dir,
                            Script({"global(%flag,7)", "global(%flag,-1)", "title(\"saved\")"}));
    ASSERT_TRUE(window != NULL);
    ASSERT_TRUE(WaitForCaption(window, "saved"));
    std::string stored = GlobalFile(dir);
    // The later call with -1 must leave the record of 7 in the file.
    EXPECT_NE(std::string::npos, stored.find(IntegerRecord("flag", 7)));
    // The end mark "RF" closes the file.
    ASSERT_GE(stored.size(), 4u);
    EXPECT_EQ(std::string("RF\0\0", 4), stored.substr(stored.size() - 4));
    QuitGame(&game, window);
}

TEST(ScriptCommandsWhole, ExitAsksTheQuitQuestion)
{
    CTempDir dir;
    CProgramDriver game;
    HWND window = StartGame(&game, dir, Script({"exit"}));
    ASSERT_TRUE(window != NULL);
    // The script has already raised the question, so it only needs its answer here.
    AnswerQuitQuestion(&game);
}

TEST(ScriptCommandsWhole, TheSampleGameShowsItsCaptionAndCountsItsRuns)
{
    CTempDir dir;
    // The folder outlives both turns while the driver is new in each, so the second run has to
    // find the first one's global.dat and count on from 1 to 2.
    for (int run = 1; run <= 2; ++run) {
        CProgramDriver game;
        std::string exe = CopyGameTo(dir.Path());
        ASSERT_FALSE(exe.empty());
        ASSERT_TRUE(CopySampleScriptsTo(dir.Path()));
        // The sample game shows its pictures and its message window's own.
        ASSERT_TRUE(CopySampleFolderTo(dir.Path(), "grp"));
        ASSERT_TRUE(CopySampleSoundsTo(dir.Path()));
        HWND window = RunGame(&game, exe);
        ASSERT_TRUE(window != NULL);
        EXPECT_TRUE(WaitForCaption(window, "Velmoraの見本 － fact-sum-sub"))
            << CProgramDriver::WindowText(window);
        EXPECT_TRUE(game.FindDialogs().empty());
        EXPECT_NE(std::string::npos, GlobalFile(dir).find(IntegerRecord("runs", run))) << run;
        EXPECT_NE(std::string::npos, GlobalFile(dir).find(IntegerRecord("fact", 120)));
        QuitGame(&game, window);
    }
}

} // namespace
