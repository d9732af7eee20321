#pragma once
#include <windows.h>

#include <initializer_list>
#include <string>

// 24-bit BMP files (bottom-up, rows padded to 4 bytes) as the game's pictures are stored.

// w × h pixels of one colour, given as blue, green, red.
std::string SolidBmp(int w, int h, BYTE b, BYTE g, BYTE r);
// Frames of w × frameHeight stacked from the top down, each of one colour (COLORREFs).
std::string StripBmp(int w, int frameHeight, std::initializer_list<COLORREF> frames);
