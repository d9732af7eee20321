/*
 * Counts the bytes of a text, joins the two lightest nodes until one tree is left, then writes a
 * little-endian length, the tree in preorder and each character's code. Tree and codes run on
 * through one CBitWriter with no padding between them. The length is needed because the last byte
 * may end in unused bits.
 */
#pragma once
// Test-side packer of scripts: a Huffman code of the text, written as the engine reads it.
#include <map>
#include <memory>
#include <string>
#include <vector>

class CBitWriter {
public:
    void Bit(int b)
    {
        // The first bit goes to the high end: 1, 0, 1 gives 0xA0. Unused low bits stay 0.
        if (m_nBits % 8 == 0)
            m_bytes.push_back('\0');
        if (b)
            m_bytes.back() = static_cast<char>(m_bytes.back() | (0x80 >> (m_nBits % 8)));
        ++m_nBits;
    }
    void Byte(unsigned char v)
    {
        for (int i = 7; i >= 0; --i)
            Bit((v >> i) & 1);
    }
    void Bits(const std::string& bits)
    {
        for (char c : bits)
            Bit(c == '1');
    }
    const std::string& Bytes() const { return m_bytes; }

private:
    std::string m_bytes;
    size_t m_nBits = 0;
};

inline std::string Le32Text(unsigned n)
{
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i)
        s[i] = static_cast<char>((n >> (8 * i)) & 0xFF);
    return s;
}

inline std::string PackScript(const std::string& text)
{
    struct Node {
        int value = -1;
        std::shared_ptr<Node> zero, one;
    };
    std::map<unsigned char, size_t> counts;
    for (char c : text)
        ++counts[static_cast<unsigned char>(c)];
    std::multimap<size_t, std::shared_ptr<Node>> queue;
    for (auto& kv : counts) {
        auto n = std::make_shared<Node>();
        n->value = kv.first;
        queue.emplace(kv.second, n);
    }
    // Empty text still needs a root, here one leaf: six bytes in all, four of length and two for
    // nine bits.
    if (queue.empty()) {
        auto n = std::make_shared<Node>();
        n->value = 0;
        queue.emplace(0, n);
    }
    while (queue.size() > 1) {
        auto a = queue.begin();
        auto wa = a->first;
        auto na = a->second;
        queue.erase(a);
        auto b = queue.begin();
        auto wb = b->first;
        auto nb = b->second;
        queue.erase(b);
        auto n = std::make_shared<Node>();
        n->zero = na;
        n->one = nb;
        queue.emplace(wa + wb, n);
    }
    auto root = queue.begin()->second;
    std::map<unsigned char, std::string> codes;
    CBitWriter w;
    struct Walk {
        static void Go(const std::shared_ptr<Node>& n, const std::string& path, CBitWriter& w,
                       std::map<unsigned char, std::string>& codes)
        {
            if (n->value >= 0) {
                w.Bit(0);
                w.Byte(static_cast<unsigned char>(n->value));
                // With one distinct byte the root is this leaf and its path is empty, so "aaaa"
                // adds no bits after the tree.
                codes[static_cast<unsigned char>(n->value)] = path;
                return;
            }
            w.Bit(1);
            Go(n->zero, path + "0", w, codes);
            Go(n->one, path + "1", w, codes);
        }
    };
    Walk::Go(root, "", w, codes);
    // For "aab", b (1) becomes zero and a (2) one: 19 bits of tree, then 110.
    for (char c : text)
        w.Bits(codes[static_cast<unsigned char>(c)]);
    return Le32Text(static_cast<unsigned>(text.size())) + w.Bytes();
}
