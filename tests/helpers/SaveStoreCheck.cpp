// The kill test's helper, run in the game's Wine session between two kills.
//   SaveStoreCheck settings <save folder>   writes a system.dat whose text advances by itself
//   SaveStoreCheck check <save folder> <n>  reads global.dat and readal.dat strictly and prints
//                                           "globals=K marks=M"; exit code 1 when either is not
//                                           whole
// A whole global.dat holds the records of v1..vK (K <= n) in that order, each a string of only
// 'x' bytes, integer records beside them, and ends with the end mark exactly at its end; a whole readal.dat holds marks of
// type '%' and ends with one zero word exactly at its end, or is empty.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "SettingsImage.h"

namespace {

bool ReadWhole(const std::string& path, std::string* bytes)
{
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, NULL);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    bytes->clear();
    char buffer[65536];
    DWORD got = 0;
    bool ok = true;
    while ((ok = ReadFile(h, buffer, sizeof(buffer), &got, NULL) != 0) && got)
        bytes->append(buffer, got);
    CloseHandle(h);
    return ok;
}

bool WriteWhole(const std::string& path, const std::string& bytes)
{
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, NULL);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    DWORD put = 0;
    bool ok = WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &put, NULL) &&
              put == bytes.size();
    CloseHandle(h);
    return ok;
}

unsigned Word(const std::string& b, size_t at)
{
    return static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8 |
           static_cast<unsigned char>(b[at + 2]) << 16 |
           static_cast<unsigned>(static_cast<unsigned char>(b[at + 3])) << 24;
}

// A padded string at *at: its NUL inside the data and its padding whole.
bool TakeString(const std::string& b, size_t* at, std::string* text)
{
    size_t nul = b.find('\0', *at);
    if (nul == std::string::npos)
        return false;
    text->assign(b, *at, nul - *at);
    size_t padded = ((text->size() + 4) / 4) * 4;
    if (b.size() - *at < padded)
        return false;
    for (size_t i = *at + text->size(); i < *at + padded; ++i)
        if (b[i] != '\0')
            return false;
    *at += padded;
    return true;
}

bool CheckGlobals(const std::string& b, int limit, int* count, std::string* why)
{
    size_t at = 0;
    *count = 0;
    for (;;) {
        if (b.size() - at < 4) {
            *why = "global.dat ends without its end mark";
            return false;
        }
        if (Word(b, at) == 0x00004652u) {
            if (at + 4 != b.size()) {
                *why = "bytes behind the end mark of global.dat";
                return false;
            }
            return true;
        }
        std::string name, value;
        if (!TakeString(b, &at, &name) || b.size() - at < 4) {
            *why = "a record of global.dat is cut short";
            return false;
        }
        unsigned type = Word(b, at);
        at += 4;
        if (type == '%') {
            // The game's own integer globals (the battle mode) stand beside the script's.
            if (b.size() - at < 4) {
                *why = "an integer record of global.dat is cut short";
                return false;
            }
            at += 4;
            continue;
        }
        if (type != '$' || !TakeString(b, &at, &value)) {
            *why = "a record of global.dat is not a whole string record";
            return false;
        }
        ++*count;
        if (*count > limit || name != "v" + std::to_string(*count)) {
            *why = "global.dat holds " + name + " as record " + std::to_string(*count);
            return false;
        }
        if (value.find_first_not_of('x') != std::string::npos) {
            *why = "the value of " + name + " is damaged";
            return false;
        }
    }
}

bool CheckMarks(const std::string& b, int* count, std::string* why)
{
    *count = 0;
    if (b.empty())
        return true;
    size_t at = 0;
    for (;;) {
        if (b.size() - at < 4) {
            *why = "readal.dat ends without its zero word";
            return false;
        }
        if (Word(b, at) == 0) {
            if (at + 4 != b.size()) {
                *why = "bytes behind the zero word of readal.dat";
                return false;
            }
            return true;
        }
        std::string key;
        if (!TakeString(b, &at, &key) || b.size() - at < 8 || Word(b, at) != '%' ||
            static_cast<int>(Word(b, at + 4)) < 0) {
            *why = "a mark of readal.dat is cut short or damaged";
            return false;
        }
        at += 8;
        ++*count;
    }
}

// The stored settings with text that advances at once and without screen transitions.
std::string AutoTextSettings()
{
    return SettingsImage({1u, 1u, 1u, 1u, 1u, 55u, 0u, 20u, 3u, 1u, 0u},
                         {20u, 1u, 3u, 1u, 0u, 0u, 0u, 1u, 44u, 0u});
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "settings") == 0) {
        CreateDirectoryA(argv[2], NULL);
        return WriteWhole(std::string(argv[2]) + "\\system.dat", AutoTextSettings()) ? 0 : 1;
    }
    if (argc != 4 || std::strcmp(argv[1], "check") != 0) {
        std::fprintf(stderr, "usage: SaveStoreCheck settings|check <save folder> [n]\n");
        return 2;
    }
    std::string folder = argv[2];
    std::string globals, marks, why;
    int globalCount = 0, markCount = 0;
    if (!ReadWhole(folder + "\\global.dat", &globals))
        why = "global.dat cannot be read";
    else if (!ReadWhole(folder + "\\readal.dat", &marks))
        why = "readal.dat cannot be read";
    bool whole = why.empty() && CheckGlobals(globals, std::atoi(argv[3]), &globalCount, &why) &&
                 CheckMarks(marks, &markCount, &why);
    if (!whole) {
        std::printf("not whole: %s (global.dat %u bytes, readal.dat %u bytes)\n", why.c_str(),
                    static_cast<unsigned>(globals.size()), static_cast<unsigned>(marks.size()));
        return 1;
    }
    std::printf("globals=%d marks=%d\n", globalCount, markCount);
    return 0;
}
