#pragma once
#include <windows.h>

#include <functional>
#include <initializer_list>
#include <string>

// 24-bit BMP files (bottom-up, rows padded to 4 bytes) as the game's pictures are stored.

// w × h pixels of one colour, given as blue, green, red.
std::string SolidBmp(int w, int h, BYTE b, BYTE g, BYTE r);
// Frames of w × frameHeight stacked from the top down, each of one colour (COLORREFs).
std::string StripBmp(int w, int frameHeight, std::initializer_list<COLORREF> frames);
// w × h pixels of vertical stripes stripeWidth wide, a and b in turn from the left (COLORREFs).
std::string StripesBmp(int w, int h, int stripeWidth, COLORREF a, COLORREF b);
// w × h pixels, each of the colour colourAt gives for it (y counted from the top; COLORREFs).
std::string PixelBmp(int w, int h, const std::function<COLORREF(int x, int y)>& colourAt);
// An 8-bit BMP of w × h pixels with a grey palette (index i is grey i), each pixel the index
// levelAt gives for it: the form of the masks of mask wipes.
std::string GreyBmp(int w, int h, const std::function<BYTE(int x, int y)>& levelAt);
