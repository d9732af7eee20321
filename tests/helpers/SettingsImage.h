#pragma once
#include <initializer_list>
#include <string>

// A stored settings record (system.dat, 1280 bytes) built without the encoder: the words before
// the font face, the face "ＭＳ ゴシック", the words after it, every character voice's two
// switches (128 words of 0, then 128 of 1), and zeros to the end.
inline std::string SettingsImage(std::initializer_list<unsigned> beforeFace,
                                 std::initializer_list<unsigned> afterFace)
{
    std::string s;
    auto put = [&s](unsigned v) {
        for (int i = 0; i < 4; ++i)
            s += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    for (unsigned v : beforeFace)
        put(v);
    s += std::string("\x82\x6C\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4E\0\0\0", 16);
    for (unsigned v : afterFace)
        put(v);
    for (int i = 0; i < 128; ++i)
        put(0);
    for (int i = 0; i < 128; ++i)
        put(1);
    s.resize(1280, '\0');
    return s;
}
