#pragma once
// Writers of small picture files (BMP, PXL of every kind) and archives for the picture tests.
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/graphics/Graphic.h"
#include "game/graphics/SceneGlobals.h"
#include "support/TestArchive.h"
#include "support/TestFiles.h"

namespace pxl {

inline void Put16(std::string* s, size_t at, unsigned v)
{
    (*s)[at] = static_cast<char>(v & 0xFF);
    (*s)[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}

inline void Put32(std::string* s, size_t at, uint32_t v)
{
    for (int k = 0; k < 4; ++k)
        (*s)[at + k] = static_cast<char>((v >> (8 * k)) & 0xFF);
}

inline std::string U16(unsigned v)
{
    std::string s(2, '\0');
    Put16(&s, 0, v);
    return s;
}

inline std::string U32(uint32_t v)
{
    std::string s(4, '\0');
    Put32(&s, 0, v);
    return s;
}

inline std::string Bytes(std::initializer_list<int> list)
{
    std::string s;
    for (int b : list)
        s.push_back(static_cast<char>(b));
    return s;
}

// The 54 bytes of the BMP headers; kind is the low byte of the bit count.
inline std::string Header(int width, int height, int kind, uint32_t offBits)
{
    std::string h(54, '\0');
    h[0] = 'B';
    h[1] = 'M';
    Put32(&h, 10, offBits);
    Put32(&h, 14, 40);
    Put32(&h, 18, static_cast<uint32_t>(width));
    Put32(&h, 22, static_cast<uint32_t>(height));
    Put16(&h, 26, 1);
    Put16(&h, 28, static_cast<unsigned>(kind) & 0xFF);
    return h;
}

// Entry i: B = i, G = 255 − i, R = i / 2.
inline std::string Palette()
{
    std::string p(1024, '\0');
    for (int i = 0; i < 256; ++i) {
        p[4 * i] = static_cast<char>(i);
        p[4 * i + 1] = static_cast<char>(255 - i);
        p[4 * i + 2] = static_cast<char>(i / 2);
    }
    return p;
}

// A pixel as B, G, R, A.
struct Px {
    int b, g, r, a;
};

// A byte-run stream of the pixels: opaque pixels as literal runs, fully transparent black ones as
// zero runs, the others as three (alpha, value) pairs.
inline std::string ByteRuns(const std::vector<Px>& pixels)
{
    std::string s;
    for (const Px& p : pixels) {
        if (p.a == 255) {
            s += Bytes({0xFF, 3, p.b, p.g, p.r});
        } else if (p.a == 0) {
            s += Bytes({0x00, 3});
        } else {
            s += Bytes({p.a, p.b, p.a, p.g, p.a, p.r});
        }
    }
    return s;
}

// Kind 8: rows top-down in `rows` (width bytes each) stored bottom-up (or top-down with a
// negative height).
inline std::string Indexed8(int width, int height, const std::string& topDownRows, bool bottomUp = true)
{
    std::string pixels;
    for (int y = 0; y < height; ++y)
        pixels += topDownRows.substr(static_cast<size_t>(bottomUp ? height - 1 - y : y) * width, width);
    return Header(width, bottomUp ? height : -height, 8, 54 + 1024) + Palette() + pixels;
}

// Kind 24 from top-down B, G, R rows of exactly 3 × width bytes.
inline std::string Rgb24(int width, int height, const std::string& topDownRows, bool bottomUp = true)
{
    std::string pixels;
    size_t row = static_cast<size_t>(width) * 3;
    for (int y = 0; y < height; ++y)
        pixels += topDownRows.substr(static_cast<size_t>(bottomUp ? height - 1 - y : y) * row, row);
    return Header(width, bottomUp ? height : -height, 24, 54) + pixels;
}

inline std::string Rgba32(int width, int height, const std::string& stream)
{
    return Header(width, height, 32, 54) + stream;
}

inline std::string IndexedAlpha(int width, int height, const std::string& stream)
{
    return Header(width, height, 0xF8, 54 + 1024) + Palette() + stream;
}

// Kinds 1 and 3: frames (frame 0 raw for kind 1) and the animation table.
inline std::string Animated(int kind, int width, int height, int sequences, const std::vector<std::string>& frames,
                            const std::string& table)
{
    std::string anim(12, '\0');
    Put16(&anim, 2, static_cast<unsigned>(sequences));
    Put16(&anim, 4, static_cast<unsigned>(frames.size()));
    Put32(&anim, 8, static_cast<uint32_t>(table.size()));
    std::string file = Header(width, height, kind, 0) + anim;
    size_t offset = file.size() + 4 * frames.size() + table.size();
    for (const std::string& f : frames) {
        file += U32(static_cast<uint32_t>(offset));
        offset += f.size();
    }
    file += table;
    for (const std::string& f : frames)
        file += f;
    return file;
}

struct Part {
    int x, y, w, h, group;
    std::string stream;
};

inline std::string Parts(int width, int height, int groups, const std::vector<Part>& parts, const std::string& table)
{
    std::vector<std::string> records;
    for (const Part& p : parts)
        records.push_back(U32(p.x) + U32(p.y) + U32(p.w) + U32(p.h) + Bytes({p.group}) + p.stream);
    return Animated(2, width, height, groups, records, table);
}

// One table record.
inline std::string Sequence(int type, std::initializer_list<int> frames)
{
    std::string s = Bytes({0, type}) + U16(static_cast<unsigned>(frames.size()));
    for (int f : frames)
        s += U16(static_cast<unsigned>(f));
    return s;
}

inline std::vector<Px> Solid(int count, Px p)
{
    return std::vector<Px>(static_cast<size_t>(count), p);
}

// A program folder with a grp folder of its own, set as g_programFolder while it lives.
class CPictureFolder {
public:
    CPictureFolder()
    {
        lstrcpynA(m_szSaved, g_programFolder, sizeof(m_szSaved));
        lstrcpynA(g_programFolder, m_dir.Path().c_str(), sizeof(g_programFolder));
        CreateDirectoryA(m_dir.File("grp").c_str(), nullptr);
    }
    ~CPictureFolder() { lstrcpynA(g_programFolder, m_szSaved, sizeof(g_programFolder)); }
    bool Put(const std::string& name, const std::string& bytes) const
    {
        return WriteFileBytes(m_dir.File("grp\\" + name), bytes);
    }
    std::string File(const std::string& name) const { return m_dir.File(name); }

private:
    CTempDir m_dir;
    char m_szSaved[1024];
};

// Frees what the loader allocated.
using ::FreeGraphic;

inline const BYTE* B(const std::string& s)
{
    return reinterpret_cast<const BYTE*>(s.data());
}

// A record that frees what the loader gave it.
struct CGraphic : Graphic {
    CGraphic() { std::memset(static_cast<Graphic*>(this), 0, sizeof(Graphic)); }
    ~CGraphic() { FreeGraphic(this); }
    CGraphic(const CGraphic&) = delete;
    CGraphic& operator=(const CGraphic&) = delete;
    CGraphic& Load(const std::string& file, const char* shownName = "pic")
    {
        EXPECT_TRUE(DecodeGraphic(this, B(file), file.size(), 0));
        std::strcpy(name, shownName);
        return *this;
    }
};

inline const BYTE* PixelOf(const BYTE* pixels, int width, int x, int y)
{
    return pixels + (static_cast<size_t>(y) * width + x) * 4;
}

} // namespace pxl
