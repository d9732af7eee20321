// Times the loads of the longest lists: scripts of as many lines as a loose file holds, stores of
// 100,000 records and pictures of as many groups or sequences as the format holds. Each load is
// timed at its full size and at half of it in the same run: a load that costs one step per
// record takes about twice as long for twice the records (ratio 2), one that walks its list per
// record four times as long.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "bench/BenchClock.h"
#include "framework/ProgramFolder.h"
#include "game/core/NodeList.h"
#include "game/core/SaveFile.h"
#include "game/engine/script/ScriptContext.h"
#include "game/engine/script/ScriptGlobals.h"
#include "game/engine/script/ScriptLoader.h"
#include "game/graphics/Graphic.h"
#include "game/screens/GlobalVars.h"
#include "game/screens/ReadMarks.h"

namespace {

// The median of a few timed calls, in milliseconds.
double Time(const std::function<void()>& f)
{
    std::vector<double> v;
    for (int i = 0; i < 5; ++i) {
        double start = BenchNow();
        f();
        v.push_back((BenchNow() - start) * 1000.0);
    }
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

bool WriteFile(const std::string& path, const std::string& bytes)
{
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, NULL);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    DWORD put = 0;
    bool ok = ::WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &put, NULL) &&
              put == bytes.size();
    CloseHandle(h);
    return ok;
}

std::string U16(unsigned v)
{
    return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)};
}

std::string U32(unsigned v)
{
    return U16(v & 0xFFFF) + U16(v >> 16);
}

// "::START", count body lines, "::END".
std::string Script(const char* line, int count)
{
    std::string text = "::START\r\n";
    for (int i = 0; i < count; ++i) {
        text += line;
        text += "\r\n";
    }
    return text + "::END\r\n";
}

std::string GlobalsFile(int count)
{
    CRecordWriter out;
    for (int i = 0; i < count; ++i) {
        out.PutPaddedString(("g" + std::to_string(i)).c_str());
        out.PutUInt('%');
        out.PutInt(i);
    }
    out.PutUInt(GLOBALS_END_MARK);
    return std::string(out.Bytes().begin(), out.Bytes().end());
}

std::string MarksFile(int count)
{
    CRecordWriter out;
    for (int i = 0; i < count; ++i) {
        out.PutPaddedString(("START,START,l" + std::to_string(i)).c_str());
        out.PutUInt('%');
        out.PutInt(i);
    }
    out.PutUInt(0);
    return std::string(out.Bytes().begin(), out.Bytes().end());
}

// A picture file of kind 2 or 3: headers, frame offsets, table, frames.
std::string Animated(int kind, int width, int height, int sequences,
                     const std::vector<std::string>& frames, const std::string& table)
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

std::string OpaqueRuns(int pixels)
{
    std::string s;
    for (int i = 0; i < pixels; ++i)
        s += std::string{'\xFF', '\x03', '\x0A', '\x14', '\x1E'};
    return s;
}

// Kind 2 of 4 × 4: a whole base part and one 1 × 1 part per further group, each its sequence.
std::string ManyGroups(int groups)
{
    std::vector<std::string> parts;
    std::string table;
    for (int s = 0; s < groups; ++s) {
        int side = s == 0 ? 4 : 1;
        parts.push_back(U32(static_cast<unsigned>(s % 4)) + U32(static_cast<unsigned>((s / 4) % 4)) +
                        U32(static_cast<unsigned>(side)) + U32(static_cast<unsigned>(side)) +
                        std::string(1, static_cast<char>(s & 0xFF)) + OpaqueRuns(side * side));
        table += std::string{0, static_cast<char>(s % 3 == 2 ? 2 : 0)} + U16(1) +
                 U16(static_cast<unsigned>(s));
    }
    return Animated(2, 4, 4, groups, parts, table);
}

// Kind 3 of one 1 × 1 frame and as many sequences, each listing it once.
std::string ManySequences(int sequences)
{
    std::string table;
    for (int s = 0; s < sequences; ++s)
        table += std::string{0, 0} + U16(1) + U16(0);
    return Animated(3, 1, 1, sequences, {OpaqueRuns(1)}, table);
}

struct Case {
    const char* name;
    int full;
    std::function<bool(int)> prepare; // writes the input of that size
    std::function<void()> load;
};

} // namespace

int main(int argc, char** argv)
{
    char temp[MAX_PATH];
    GetTempPathA(sizeof(temp), temp);
    std::string folder = std::string(temp) + "bench_loading_" + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(folder.c_str(), NULL);
    CreateDirectoryA((folder + "\\txt").c_str(), NULL);
    CreateDirectoryA((folder + "\\save").c_str(), NULL);
    lstrcpynA(g_programFolder, folder.c_str(), kProgramFolderSize);
    std::vector<char> text(kScriptBufferSize, '\0');
    std::vector<unsigned char> fileBuffer(kScriptBufferSize, 0);
    g_scriptText = text.data();
    g_pFileBuffer = fileBuffer.data();

    std::string picture;
    auto loadPicture = [&] {
        Graphic g = {};
        if (!DecodeGraphic(&g, reinterpret_cast<const BYTE*>(picture.data()), picture.size(), 0))
            std::printf("the picture was refused\n");
        FreeGraphic(&g);
    };
    auto loadScript = [] {
        LoadScript("BIG", nullptr);
        PositionRootContext(0, nullptr);
        NodeFreeList(&g_scriptLines);
        NodeFreeList(&g_sectionLabels);
        NodeFreeList(&g_localLabels);
    };
    const std::string txt = folder + "\\txt\\BIG.TXT";
    const std::string save = folder + "\\save\\";
    const Case cases[] = {
        {"script, empty lines", 131064,
         [&](int n) { return WriteFile(txt, Script("", n)); }, loadScript},
        {"script, statement lines", 87376,
         [&](int n) { return WriteFile(txt, Script("a", n)); }, loadScript},
        {"global.dat records", 100000,
         [&](int n) { return WriteFile(save + "global.dat", GlobalsFile(n)); },
         [] { LoadGlobalVariables(); }},
        {"readal.dat marks", 100000,
         [&](int n) { return WriteFile(save + "readal.dat", MarksFile(n)); },
         [] {
             g_rootContext.readMarkCache = nullptr;
             LoadReadMarks();
         }},
        {"kind-2 picture groups", 65535,
         [&](int n) {
             picture = ManyGroups(n);
             return true;
         },
         loadPicture},
        {"kind-3 picture sequences", 65535,
         [&](int n) {
             picture = ManySequences(n);
             return true;
         },
         loadPicture},
    };

    std::printf("%-26s %9s %11s %11s %7s\n", "load", "records", "half ms", "full ms", "ratio");
    int failed = 0;
    for (const Case& c : cases) {
        bool chosen = argc < 2;
        for (int k = 1; k < argc; ++k)
            chosen = chosen || std::strstr(c.name, argv[k]) != nullptr;
        if (!chosen)
            continue;
        if (!c.prepare(c.full / 2)) {
            std::printf("%-26s cannot write its input\n", c.name);
            ++failed;
            continue;
        }
        double half = Time(c.load);
        c.prepare(c.full);
        double full = Time(c.load);
        std::printf("%-26s %9d %11.2f %11.2f %7.2f\n", c.name, c.full, half, full,
                    half > 0 ? full / half : 0.0);
    }
    NodeFreeList(&g_globalVars);
    NodeFreeList(&g_readMarks);
    for (const char* name : {"\\txt\\BIG.TXT", "\\save\\global.dat", "\\save\\readal.dat"})
        DeleteFileA((folder + name).c_str());
    RemoveDirectoryA((folder + "\\txt").c_str());
    RemoveDirectoryA((folder + "\\save").c_str());
    RemoveDirectoryA(folder.c_str());
    return failed ? 1 : 0;
}
