#pragma once
// Picture files of kinds 2 and 3 with as many parts or sequences as a bench asks for.
#include <string>
#include <vector>

namespace bench {

inline std::string U16(unsigned v)
{
    return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)};
}

inline std::string U32(unsigned v)
{
    return U16(v & 0xFFFF) + U16(v >> 16);
}

// A picture file of kind 2 or 3: headers, frame offsets, table, frames.
inline std::string Animated(int kind, int width, int height, int sequences, const std::vector<std::string>& frames,
                            const std::string& table)
{
    std::string header(54, '\0');
    header[0] = 'B';
    header[1] = 'M';
    header.replace(14, 4, U32(40));
    header.replace(18, 4, U32(static_cast<unsigned>(width)));
    header.replace(22, 4, U32(static_cast<unsigned>(height)));
    header.replace(26, 2, U16(1));
    header.replace(28, 2, U16(static_cast<unsigned>(kind)));
    std::string anim(12, '\0');
    anim.replace(2, 2, U16(static_cast<unsigned>(sequences)));
    anim.replace(4, 2, U16(static_cast<unsigned>(frames.size())));
    anim.replace(8, 4, U32(static_cast<unsigned>(table.size())));
    std::string file = header + anim;
    size_t offset = file.size() + 4 * frames.size() + table.size();
    for (const std::string& f : frames) {
        file += U32(static_cast<unsigned>(offset));
        offset += f.size();
    }
    file += table;
    for (const std::string& f : frames)
        file += f;
    return file;
}

inline std::string OpaqueRuns(int pixels)
{
    std::string s;
    for (int i = 0; i < pixels; ++i)
        s += std::string{'\xFF', '\x03', '\x0A', '\x14', '\x1E'};
    return s;
}

// Kind 2 of 4 × 4: a whole base part and one 1 × 1 part per further group, each its sequence;
// every third sequence is voice-driven.
inline std::string ManyGroups(int groups)
{
    std::vector<std::string> parts;
    std::string table;
    for (int s = 0; s < groups; ++s) {
        int side = s == 0 ? 4 : 1;
        parts.push_back(U32(static_cast<unsigned>(s % 4)) + U32(static_cast<unsigned>((s / 4) % 4)) +
                        U32(static_cast<unsigned>(side)) + U32(static_cast<unsigned>(side)) +
                        std::string(1, static_cast<char>(s & 0xFF)) + OpaqueRuns(side * side));
        table += std::string{0, static_cast<char>(s % 3 == 2 ? 2 : 0)} + U16(1) + U16(static_cast<unsigned>(s));
    }
    return Animated(2, 4, 4, groups, parts, table);
}

// Kind 3 of one 1 × 1 frame and as many sequences, each listing it once.
inline std::string ManySequences(int sequences)
{
    std::string table;
    for (int s = 0; s < sequences; ++s)
        table += std::string{0, 0} + U16(1) + U16(0);
    return Animated(3, 1, 1, sequences, {OpaqueRuns(1)}, table);
}

} // namespace bench
