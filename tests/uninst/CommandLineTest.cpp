/*
 * Checks how the uninstaller takes the first argument from a raw command line and how it quotes
 * one for another program. A table pairs command lines with the expected argument, and a second
 * test reads quoted text back, so the two functions must agree.
 */
#include <gtest/gtest.h>

#include <string>

#include "uninst/CommandLine.h"

namespace {

// An empty first stands both for no argument and for an empty quoted one.
struct ArgumentCase {
    const char* commandLine;
    const char* first;
};

// Three backslashes and a quote read as one backslash and a literal quote; two before a closing
// quote read as one. A quote left open runs to the end.
const ArgumentCase kArgumentCases[] = {
    {"Uninst.exe", ""},
    {"\"C:\\Tarvo\\Game\\Uninst.exe\"", ""},
    {"\"C:\\Tarvo\\Game\\Uninst.exe\"   ", ""},
    {"Uninst.exe R:\\setup.exe", "R:\\setup.exe"},
    {"Uninst.exe R:\\setup.exe later ignored", "R:\\setup.exe"},
    {"\"C:\\My Games\\Uninst.exe\" \"R:\\My Disc\\setup.exe\"", "R:\\My Disc\\setup.exe"},
    {"\"C:\\My Games\\Uninst.exe\"\t\"R:\\My Disc\\setup.exe\" x", "R:\\My Disc\\setup.exe"},
    {"Uninst.exe \"C:\\100% 表示\\setup.exe\"", "C:\\100% 表示\\setup.exe"},
    {"Uninst.exe C:\\表\\setup.exe", "C:\\表\\setup.exe"},
    {"Uninst.exe \"\"", ""},
    {"Uninst.exe \"C:\\dir\\\\\"", "C:\\dir\\"},
    {"Uninst.exe a\\\\\\\"b", "a\\\"b"},
    {"Uninst.exe \"unterminated path", "unterminated path"},
    {"", ""},
};

TEST(UninstCommandLine, FirstArgument)
{
    for (const ArgumentCase& c : kArgumentCases)
        EXPECT_EQ(c.first, FirstArgument(c.commandLine)) << c.commandLine;
    EXPECT_EQ("", FirstArgument(nullptr));
}

TEST(UninstCommandLine, QuotedArgumentsReadBackUnchanged)
{
    const char* const arguments[] = {
        "R:\\setup.ini",
        "C:\\Program Files\\Tarvo\\Uninst.exe",
        "C:\\100% 表示\\setup.exe",
        "C:\\表",
        "C:\\dir\\",
        "a\"b",
        "a\\\\\"b",
        "",
    };
    for (const char* argument : arguments) {
        std::string quoted = QuoteArgument(argument);
        EXPECT_EQ('"', quoted.front()) << argument;
        // FirstArgument skips the program name, so one is put in front.
        EXPECT_EQ(argument, FirstArgument(("setup.exe " + quoted).c_str())) << quoted;
    }
    EXPECT_EQ("\"C:\\My Games\\setup.ini\"", QuoteArgument("C:\\My Games\\setup.ini"));
    // The 5C trail byte of 表 before the closing quote is not doubled.
    EXPECT_EQ("\"C:\\表\"", QuoteArgument("C:\\表"));
}

}
