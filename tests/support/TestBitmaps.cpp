/*
 * Builds BMP files in memory for tests. The solid, strip and stripe makers only supply a colour
 * function to PixelBmp, which, like GreyBmp, has BmpFile lay out a zeroed file with its headers
 * and then fills in the pixels.
 */
#include "support/TestBitmaps.h"

#include <vector>

std::string SolidBmp(int w, int h, BYTE b, BYTE g, BYTE r)
{
    return StripBmp(w, h, {RGB(r, g, b)});
}

std::string StripBmp(int w, int frameHeight, std::initializer_list<COLORREF> frames)
{
    std::vector<COLORREF> colours(frames);
    // Dividing y by the frame height picks the frame: with height 10, rows 10 to 19 take
    // colours[1].
    return PixelBmp(w, frameHeight * static_cast<int>(colours.size()),
                    [&](int, int y) { return colours[y / frameHeight]; });
}

std::string StripesBmp(int w, int h, int stripeWidth, COLORREF a, COLORREF b)
{
    return PixelBmp(w, h, [&](int x, int) { return (x / stripeWidth) % 2 == 0 ? a : b; });
}

namespace {

void Put32(std::string* data, size_t at, unsigned v)
{
    // BMP header numbers are stored low byte first.
    for (int i = 0; i < 4; ++i)
        (*data)[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A bottom-up BMP of w x h with its bits at bitsAt, pitch bytes a row, all zero.
std::string BmpFile(int w, int h, int bitCount, size_t bitsAt, size_t pitch)
{
    std::string data(bitsAt + pitch * h, '\0');
    data[0] = 'B';
    data[1] = 'M';
    Put32(&data, 2, static_cast<unsigned>(data.size()));
    Put32(&data, 10, static_cast<unsigned>(bitsAt));
    // The size of the info header, which follows the 14-byte file header; together they make the
    // 54 at which 24-bit pixels start.
    Put32(&data, 14, 40);
    Put32(&data, 18, static_cast<unsigned>(w));
    Put32(&data, 22, static_cast<unsigned>(h));
    data[26] = 1;
    data[28] = static_cast<char>(bitCount);
    return data;
}

} // namespace

std::string PixelBmp(int w, int h, const std::function<COLORREF(int x, int y)>& colourAt)
{
    // Rounds a row up to a multiple of 4 bytes: a width of 5 needs 15 bytes and gets 16.
    size_t pitch = (static_cast<size_t>(w) * 3 + 3) & ~static_cast<size_t>(3);
    std::string data = BmpFile(w, h, 24, 54, pitch);
    for (int y = 0; y < h; ++y) {
        // Rows are stored from the bottom up, so y = 0 lands in the last row of the file.
        size_t row = 54 + static_cast<size_t>(h - 1 - y) * pitch;
        for (int x = 0; x < w; ++x) {
            COLORREF c = colourAt(x, y);
            data[row + x * 3] = static_cast<char>(GetBValue(c));
            data[row + x * 3 + 1] = static_cast<char>(GetGValue(c));
            data[row + x * 3 + 2] = static_cast<char>(GetRValue(c));
        }
    }
    return data;
}

std::string GreyBmp(int w, int h, const std::function<BYTE(int x, int y)>& levelAt)
{
    const size_t pitch = (static_cast<size_t>(w) + 3) & ~static_cast<size_t>(3);
    // The palette of 256 four-byte entries sits between the headers and the pixels; the fourth
    // byte of each entry stays zero.
    const size_t bits = 54 + 1024;
    std::string data = BmpFile(w, h, 8, bits, pitch);
    Put32(&data, 34, static_cast<unsigned>(pitch * h));
    Put32(&data, 46, 256);
    for (int i = 0; i < 256; ++i)
        for (int c = 0; c < 3; ++c)
            data[54 + 4 * i + c] = static_cast<char>(i);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            data[bits + static_cast<size_t>(h - 1 - y) * pitch + x] =
                static_cast<char>(levelAt(x, y));
    return data;
}
