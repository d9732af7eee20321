/*
 * Unpacks a Huffman-coded byte stream whose code tree travels with the data. HuffmanDecode checks
 * the header, resets the shared bit state, has HuffmanReadTree rebuild the tree, then walks it
 * from the root once per output byte. All reads go through ReadBit, which notes an overrun in the
 * state instead of failing, so the decoder checks that flag after each stage.
 */
#include "game/engine/script/Huffman.h"

namespace {
// The bit reader and the tree live on between the three routines.
struct HuffmanState {
    const unsigned char* pInput;
    const unsigned char* pEnd;
    unsigned nByte;  // the current byte
    int nBitsLeft;   // bits of nByte not yet read
    bool bOverrun;   // a bit past the end was asked for
    int nNextNode;
    int zero[kHuffmanNodeLimit];
    int one[kHuffmanNodeLimit];
};
HuffmanState s_state;

unsigned ReadBit()
{
    HuffmanState& s = s_state;
    if (s.nBitsLeft == 0) {
        if (s.pInput >= s.pEnd) {
            s.bOverrun = true;
            return 0;
        }
        s.nByte = *s.pInput++;
        s.nBitsLeft = 8;
    }
    --s.nBitsLeft;
    return (s.nByte >> s.nBitsLeft) & 1u;
}
}

unsigned HuffmanReadBits(int n)
{
    unsigned value = 0;
    for (int i = 0; i < n; ++i)
        value = (value << 1) | ReadBit();
    return value;
}

int HuffmanReadTree()
{
    HuffmanState& s = s_state;
    if (ReadBit() == 0)
        return static_cast<int>(HuffmanReadBits(8));
    if (s.bOverrun)
        return 0;
    if (s.nNextNode >= kHuffmanNodeLimit)
        return 0;
    // The number is taken before the branches are read, so children get higher numbers than their
    // parent and a walk down the tree must end.
    int node = s.nNextNode++;
    int zero = HuffmanReadTree();
    int one = HuffmanReadTree();
    s.zero[node] = zero;
    s.one[node] = one;
    return node;
}

int HuffmanDecode(unsigned char* dst, size_t dstSize, const unsigned char* src, size_t srcSize)
{
    if (!src || srcSize < 4)
        return -1;
    unsigned n = src[0] | (src[1] << 8) | (src[2] << 16) | (static_cast<unsigned>(src[3]) << 24);
    if (n > dstSize || n > 0x7FFFFFFFu || (n > 0 && !dst))
        return -1;
    HuffmanState& s = s_state;
    s.pInput = src + 4;
    s.pEnd = src + srcSize;
    s.nByte = 0;
    s.nBitsLeft = 0;
    s.bOverrun = false;
    s.nNextNode = kHuffmanFirstNode;
    if (n == 0)
        return 0;
    int root = HuffmanReadTree();
    if (s.bOverrun)
        return -1;
    // When the root is itself a leaf, its codes take no bits and dst is filled with n copies of
    // that byte.
    for (unsigned i = 0; i < n; ++i) {
        int node = root;
        while (node >= kHuffmanFirstNode)
            node = ReadBit() ? s.one[node] : s.zero[node];
        if (s.bOverrun)
            return -1;
        dst[i] = static_cast<unsigned char>(node);
    }
    return static_cast<int>(n);
}
