#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/TestFiles.h"

namespace {

// The project's headers that the sources of a folder include.
std::vector<std::string> IncludesOf(const std::string& folder, std::vector<std::string>* files)
{
    std::vector<std::string> includes;
    WIN32_FIND_DATAA found;
    std::string dir = HostPath(std::string(VELMORA_SOURCE_DIR) + "/" + folder);
    HANDLE h = FindFirstFileA((dir + "\\*").c_str(), &found);
    if (h == INVALID_HANDLE_VALUE)
        return includes;
    do {
        std::string name = found.cFileName;
        if (name.size() < 3 || (name.substr(name.size() - 2) != ".h" && name.substr(name.size() - 4) != ".cpp"))
            continue;
        files->push_back(name);
        std::string text;
        if (!ReadFileBytes(dir + "\\" + name, &text))
            continue;
        size_t at = 0;
        while ((at = text.find("#include \"", at)) != std::string::npos) {
            at += 10;
            includes.push_back(folder + "/" + name + ": " + text.substr(at, text.find('"', at) - at));
        }
    } while (FindNextFileA(h, &found));
    FindClose(h);
    return includes;
}

// Lower floors call down: the pictures, the screens and the sound reach the main window, the
// message box, the clock and the MMX flag through the framework, never through the shell.
TEST(Layering, LowerFloorsIncludeNeitherTheShellNorTheEngineCore)
{
    struct Rule {
        const char* folder;
        std::vector<std::string> forbidden;
    } rules[] = {
        {"game/graphics", {"game/shell/", "game/engine/"}},
        {"game/sound", {"game/shell/", "game/engine/"}},
        {"game/screens", {"game/shell/", "game/engine/KVT.h", "game/engine/GameSystem.h"}},
    };
    for (const Rule& rule : rules) {
        std::vector<std::string> files;
        std::vector<std::string> includes = IncludesOf(rule.folder, &files);
        EXPECT_GT(files.size(), 2u) << rule.folder << " was not read";
        for (const std::string& line : includes)
            for (const std::string& bad : rule.forbidden)
                EXPECT_EQ(std::string::npos, line.find(": " + bad)) << line;
    }
}

} // namespace
