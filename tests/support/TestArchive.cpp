/*
 * Builds an archive in memory, growing directory and data side by side.
 */
#include "support/TestArchive.h"

#include <cstring>

std::string Archive(const std::vector<std::pair<std::string, std::string>>& entries)
{
    std::string dir;
    std::string data;
    size_t dirSize = 32 * (entries.size() + 1);
    for (size_t i = 0; i < entries.size(); ++i) {
        std::string e(32, '\0');
        std::memcpy(&e[0], entries[i].first.data(), entries[i].first.size());
        // With two entries, the first of 5 bytes, dirSize is 96: the offsets are 96 - 32 = 64 and
        // 96 + 5 - 64 = 37.
        unsigned offset = static_cast<unsigned>(dirSize + data.size() - 32 * (i + 1));
        unsigned size = static_cast<unsigned>(entries[i].second.size());
        for (int k = 0; k < 4; ++k) {
            e[16 + k] = static_cast<char>((offset >> (8 * k)) & 0xFF);
            e[20 + k] = static_cast<char>((size >> (8 * k)) & 0xFF);
        }
        dir += e;
        data += entries[i].second;
    }
    return dir + std::string(32, '\0') + data;
}
