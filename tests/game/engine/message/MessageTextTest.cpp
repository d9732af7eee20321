#include <gtest/gtest.h>

#include <string>

#include "game/engine/message/MessageText.h"
#include "game/engine/script/ScriptTestState.h"

namespace {

// Shift-JIS bytes of the characters used below.
const std::string A = "あ";
const std::string MARU = "。";
const std::string TEN = "、";
const std::string CLOSE = "」";
const std::string SPACE = "　";

TEST(KinsokuTest, ClosingMarksAreExactlyTheNine)
{
    const unsigned closing[] = {0x8141, 0x8142, 0x8148, 0x8149, 0x8166,
                                0x8168, 0x816A, 0x8176, 0x8178};
    for (unsigned code : closing)
        EXPECT_TRUE(IsClosingMark(code)) << std::hex << code;
    const unsigned open[] = {0x8140, 0x8175, 0x8177, 0x8169, 0x82A0, 0x8143, 0x8165};
    for (unsigned code : open)
        EXPECT_FALSE(IsClosingMark(code)) << std::hex << code;
}

TEST(KinsokuTest, WhatFollowsAFullLineDecidesTheBreak)
{
    struct Case {
        std::string next;
        bool keeps;
    } cases[] = {
        {"", true},                      // end of the message
        {"\\n" + A, true},               // the text breaks the line itself
        {"\\N", true},
        {A, false},                      // an ordinary character goes to the next line
        {MARU + A, true},                // one closing mark hangs in the margin
        {MARU + "\\n", true},
        {MARU, true},                    // ... also at the end of the message
        {MARU + CLOSE, false},           // never two: break before the first
        {MARU + SPACE, false},           // never before a full-width space
        {TEN + CLOSE + A, false},
        {"@1" + A, true},                // the at-sign escape counts as a closing mark
        {std::string("\x81"), false},    // a lead byte cut by the NUL is read no further
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.keeps, KeepsLine(c.next.c_str())) << c.next;
}

TEST(MessageCopyTest, EscapesAndCounts)
{
    CScriptState state;
    state.Str("name", "ab");
    state.Int("num", 42);
    struct Case {
        std::string line;
        std::string message;
        int count;
        int endedByEscape;
    } cases[] = {
        {A + A, A + A, 2, 0},
        {A + "\\n" + A, A + "\\n" + A, 2, 0},
        {A + "\\cv001" + A, A + "\\cv001" + A, 2, 0},
        {A + "\\f" + A, A + "\\f", 1, 1},             // the rest of the line is dropped
        {A + "\\I" + A, A + "\\I", 1, 1},
        {A + "\\1" + A, A + "\\1" + A, 3, 0},         // a digit escape counts as a character
        {A + "\\sname" + A, A + "ab" + A, 2, 0},      // inserted text is not counted
        {A + "\\snum", A + "42", 1, 0},
        {A + "\\smissing" + A, A + A, 2, 0},
        {A + "\\x" + A, A, 1, 0},                     // another letter ends the message
        {A + "\\", A, 1, 0},                          // a lone escape at the end
        {"x" + A, "", 0, 0},                          // not a text line
        {A + "\x82", A, 1, 0},                        // a lead byte without its trail byte
    };
    for (const Case& c : cases) {
        char out[256];
        char speaker[kSpeakerSize] = "keep";
        MessageCopy copy = CopyMessageLine(c.line.c_str(), out, sizeof(out), 0, speaker, 1);
        EXPECT_EQ(c.message, out) << c.line;
        EXPECT_EQ(c.message.size(), copy.length) << c.line;
        EXPECT_EQ(c.count, copy.characterCount) << c.line;
        EXPECT_EQ(c.endedByEscape, copy.endedByEscape) << c.line;
        EXPECT_STREQ("keep", speaker) << "no speaker part: " << c.line;
    }
}

TEST(MessageCopyTest, SpeakerPartFromVariableWithDoubleByteSuffix)
{
    CScriptState state;
    state.Str("hero", "Ken");
    char out[256];
    char speaker[kSpeakerSize];
    std::string line = "[\\shero" + A + "]" + A;
    MessageCopy copy = CopyMessageLine(line.c_str(), out, sizeof(out), 0, speaker, 1);
    EXPECT_EQ("Ken" + A, std::string(speaker));
    // The message's part holds the name as shown: the page drawn again reads it from there.
    EXPECT_EQ("[Ken" + A + "]" + A, std::string(out));
    EXPECT_EQ(1, copy.hadSpeaker);
    EXPECT_EQ(1, copy.characterCount);

    copy = CopyMessageLine(line.c_str(), out, sizeof(out), 0, speaker, 0);
    EXPECT_EQ(A, std::string(out)); // the copy stage keeps no speaker part in the message
}

// The message's speaker part holds the inserted text as the name took it: cut at the same whole
// character, and without a "]" that would end the part early for its readers.
TEST(MessageCopyTest, AnInsertedNameIsTheSameInTheMessageAndTheName)
{
    std::string long20;
    for (int i = 0; i < 20; ++i)
        long20 += A; // 40 bytes
    const struct {
        std::string value, speaker, part;
    } cases[] = {
        {"Ken", "Ken" + A, "Ken" + A},
        {A + A, A + A + A, A + A + A},
        {"a]b", "a]b" + A, "ab" + A},
        {long20, long20.substr(0, 30), long20.substr(0, 30) + A}, // the suffix as written
        {"", A, A},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        CScriptState state;
        state.Str("hero", c.value.c_str());
        char out[256];
        char speaker[kSpeakerSize];
        std::string line = "[\\shero" + A + "]" + A;
        CopyMessageLine(line.c_str(), out, sizeof(out), 0, speaker, 1);
        EXPECT_EQ(c.speaker, std::string(speaker));
        EXPECT_EQ("[" + c.part + "]" + A, std::string(out));
    }
}

TEST(MessageCopyTest, SpeakerNameIsCutAtAWholeCharacter)
{
    CScriptState state;
    std::string name;
    for (int i = 0; i < 20; ++i)
        name += A; // 40 bytes
    std::string line = "[" + name + "]" + A;
    char out[256];
    char speaker[kSpeakerSize + 8];
    std::memset(speaker, 'Z', sizeof(speaker));
    CopyMessageLine(line.c_str(), out, sizeof(out), 0, speaker, 1);
    EXPECT_EQ(30u, std::strlen(speaker)); // 15 whole characters; 31 would split one
    EXPECT_EQ('Z', speaker[kSpeakerSize]); // nothing written past the name's slot
    EXPECT_EQ("[" + name + "]" + A, std::string(out));

    // A speaker part that never closes ends at the NUL.
    line = "[" + A + A;
    CopyMessageLine(line.c_str(), out, sizeof(out), 0, speaker, 1);
    EXPECT_EQ(A + A, std::string(speaker));
    EXPECT_EQ("[" + A + A, std::string(out));
}

TEST(MessageCopyTest, InsertsNeverRunPastTheBuffer)
{
    CScriptState state;
    std::string big(70000, 'q');
    state.Str("big", big.c_str());
    static char out[65536 + 16];
    std::memset(out, 'Z', sizeof(out));
    std::string line = A + "\\sbig\\sbig" + A;
    MessageCopy copy = CopyMessageLine(line.c_str(), out, 65536, 2, nullptr, 1);
    EXPECT_EQ(65536u - 1 - 2, copy.length); // two bytes kept free for the caller's escape
    EXPECT_EQ('\0', out[copy.length]);
    EXPECT_EQ('Z', out[65536]);
}

TEST(MessageTextTest, VoiceNameIsCutAtSixteenBytes)
{
    struct Case {
        std::string text;
        std::string name;
        size_t consumed;
    } cases[] = {
        {"v001" + A, "v001", 4},
        {"v001\\n", "v001", 4},
        {"v001[x", "v001", 4},
        {"v001\r\nx", "v001", 4},
        {"abcdefghijklmnopqrstu" + A, "abcdefghijklmnop", 21},
        {"", "", 0},
    };
    for (const Case& c : cases) {
        char name[kLineVoiceSize];
        std::memset(name, 'Z', sizeof(name));
        const char* end = ReadVoiceName(c.text.c_str(), name);
        EXPECT_EQ(c.name, name) << c.text;
        EXPECT_EQ(c.consumed, static_cast<size_t>(end - c.text.c_str())) << c.text;
    }
}

TEST(MessageTextTest, AppendTextCutsAtAWholeCharacter)
{
    char buf[8] = "ab";
    std::string add = A + A + A; // 6 bytes; 5 fit
    EXPECT_EQ(4u, AppendText(buf, sizeof(buf), add.c_str(), add.size()));
    EXPECT_EQ("ab" + A + A, std::string(buf));
}

} // namespace
