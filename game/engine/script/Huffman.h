#pragma once
#include <cstddef>

// Decoder of packed scripts: a u32 little-endian length N, then a bit stream (most significant bit
// first) holding the code tree in pre-order (1: internal node, then its 0- and 1-branch; 0: leaf,
// then its byte in 8 bits) and N codes. Internal nodes are numbered from 256; a 256th internal
// node is read as a leaf of value 0.

const int kHuffmanFirstNode = 256;
const int kHuffmanNodeLimit = 511;

// Decodes the stream of srcSize bytes into dst (dstSize bytes). N, or -1 when the stream is
// broken: shorter than its header, N larger than dstSize, or the input ends before the tree and
// all N codes were read (the bytes decoded until then are in dst). Nothing is written past N.
int HuffmanDecode(unsigned char* dst, size_t dstSize, const unsigned char* src, size_t srcSize);

// Steps of HuffmanDecode on the bit state that it sets up.
int HuffmanReadTree();
// The next n bits (n <= 8) as a number; bits past the end of the input read as 0 and mark the
// stream as broken.
unsigned HuffmanReadBits(int n);
