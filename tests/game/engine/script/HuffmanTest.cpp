#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/engine/script/Huffman.h"
#include "ScriptPacker.h"

namespace {
const unsigned char* Bytes(const std::string& s)
{
    return reinterpret_cast<const unsigned char*>(s.data());
}

// Decodes into a buffer of room bytes followed by a guard; checks that the guard stays.
int Decode(const std::string& packed, size_t room, std::string* out)
{
    std::vector<unsigned char> buffer(room + 16, 0xEE);
    int n = HuffmanDecode(buffer.data(), room, Bytes(packed), packed.size());
    for (size_t i = room; i < buffer.size(); ++i)
        EXPECT_EQ(0xEE, buffer[i]) << "written past the destination";
    out->assign(reinterpret_cast<const char*>(buffer.data()), n > 0 ? n : 0);
    return n;
}
}

TEST(Huffman, OneLeafTreeReadsNoCodeBits)
{
    CBitWriter w;
    w.Bit(0);
    w.Byte(0x41);
    std::string packed = Le32Text(3) + w.Bytes(); // no code bits at all
    std::string out;
    EXPECT_EQ(3, Decode(packed, 3, &out));
    EXPECT_EQ("AAA", out);
}

TEST(Huffman, ZeroLengthDecodesNothing)
{
    std::string out;
    EXPECT_EQ(0, Decode(Le32Text(0), 0, &out));
    CBitWriter w;
    w.Bit(0);
    w.Byte('x');
    EXPECT_EQ(0, Decode(Le32Text(0) + w.Bytes(), 4, &out));
}

TEST(Huffman, SmallTreeAcrossByteBoundaries)
{
    // a = 0, b = 10, c = 11
    CBitWriter w;
    w.Bits("1");
    w.Bit(0);
    w.Byte('a');
    w.Bits("1");
    w.Bit(0);
    w.Byte('b');
    w.Bit(0);
    w.Byte('c');
    w.Bits("0" "10" "11" "0" "11" "10" "0");
    std::string out;
    EXPECT_EQ(7, Decode(Le32Text(7) + w.Bytes(), 7, &out));
    EXPECT_EQ("abcacba", out);

    std::string text = "::START\r\n\x82\xA0\x82\xA2\r\n^ret\r\n::END\r\n";
    EXPECT_EQ(static_cast<int>(text.size()), Decode(PackScript(text), text.size(), &out));
    EXPECT_EQ(text, out);
}

TEST(Huffman, The256thInternalNodeIsALeafOfZero)
{
    // 255 internal nodes down the 1-branches, each with leaf k on its 0-branch; the 1-branch of
    // the last would be a 256th internal node: it becomes leaf 0 and its subtrees are not read.
    CBitWriter w;
    for (int k = 0; k < 255; ++k) {
        w.Bit(1);
        w.Bit(0);
        w.Byte(static_cast<unsigned char>(k + 1));
    }
    w.Bit(1);
    // Codes: leaf 6 is five 1s and a 0; the cut node is 255 1s.
    w.Bits("111110");
    w.Bits(std::string(255, '1'));
    w.Bits("0");
    std::string out;
    EXPECT_EQ(3, Decode(Le32Text(3) + w.Bytes(), 3, &out));
    EXPECT_EQ(std::string("\x06\x00\x01", 3), out);
}

TEST(Huffman, BrokenStreams)
{
    std::string text = "::START\r\nabcdefg hij\r\n::END\r\n";
    std::string packed = PackScript(text);
    std::string out;
    for (size_t len = 0; len < packed.size(); ++len) {
        SCOPED_TRACE(len);
        EXPECT_EQ(-1, Decode(packed.substr(0, len), text.size(), &out));
    }
    // A length larger than the destination.
    EXPECT_EQ(-1, Decode(packed, text.size() - 1, &out));
    // Flipped bytes never write past the destination.
    for (size_t at = 0; at < packed.size(); ++at) {
        for (unsigned char flip : {0x01, 0x10, 0x80, 0xFF}) {
            std::string bad = packed;
            bad[at] = static_cast<char>(bad[at] ^ flip);
            Decode(bad, 4096, &out);
        }
    }
}
