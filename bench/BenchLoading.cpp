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
#include "bench/BenchPictures.h"
#include "bench/BenchRun.h"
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

// The median of a few timed calls, in milliseconds (one call in the short form).
double Time(const std::function<void()>& f)
{
    // The load runs once or five times on the same input, so f has to be repeatable. Sorted, the
    // value at index 2 of five is the median.
    std::vector<double> v;
    for (int i = 0; i < (g_benchShort ? 1 : 5); ++i) {
        double start = BenchNow();
        f();
        v.push_back((BenchNow() - start) * 1000.0);
    }
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Hides the Windows function of the same name within the namespace, so the call below needs its
// leading ::. A short write counts as a failure.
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

// "::START", count body lines, "::END".
std::string Script(const char* line, int count)
{
    // The two marker lines take 9 and 7 bytes. With 131,064 empty lines of 2 bytes, or 87,376 "a"
    // lines of 3, the body is 262,128 bytes and the file exactly 262,144.
    std::string text = "::START\r\n";
    for (int i = 0; i < count; ++i) {
        text += line;
        text += "\r\n";
    }
    return text + "::END\r\n";
}

std::string GlobalsFile(int count)
{
    // Each record is a name, a '%' and a value. The running number keeps the names distinct, so no
    // record repeats an earlier one.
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
    // The same record shape as in GlobalsFile, but the list ends with 0 instead of
    // GLOBALS_END_MARK.
    CRecordWriter out;
    for (int i = 0; i < count; ++i) {
        out.PutPaddedString(("START,START,l" + std::to_string(i)).c_str());
        out.PutUInt('%');
        out.PutInt(i);
    }
    out.PutUInt(0);
    return std::string(out.Bytes().begin(), out.Bytes().end());
}

// prepare leaves its input in a file or in the shared picture string, and load picks it up from
// there. Keeping them apart leaves the making of the input out of the timing.
struct Case {
    const char* name;
    int full;
    std::function<bool(int)> prepare; // writes the input of that size
    std::function<void()> load;
};

} // namespace

int main(int argc, char** argv)
{
    // "--short" loads a sixteenth of each size once.
    BenchStart(&argc, argv);
    char temp[MAX_PATH];
    GetTempPathA(sizeof(temp), temp);
    // The process id keeps runs at the same time out of each other's folders.
    std::string folder = std::string(temp) + "bench_loading_" + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(folder.c_str(), NULL);
    CreateDirectoryA((folder + "\\txt").c_str(), NULL);
    CreateDirectoryA((folder + "\\save").c_str(), NULL);
    // Set before any load, so that the program folder is the one the inputs are written to.
    lstrcpynA(g_programFolder, folder.c_str(), kProgramFolderSize);
    // The globals point into these two vectors, which therefore have to live until the last load
    // is done.
    std::vector<char> text(kScriptBufferSize, '\0');
    std::vector<unsigned char> fileBuffer(kScriptBufferSize, 0);
    g_scriptText = text.data();
    g_pFileBuffer = fileBuffer.data();

    std::string picture;
    int failed = 0;
    // Decodes whatever prepare last put into picture. The record is freed even after a refusal,
    // and the refusal makes the run end with 1.
    auto loadPicture = [&] {
        Graphic g = {};
        if (!DecodeGraphic(&g, reinterpret_cast<const BYTE*>(picture.data()), picture.size(), 0)) {
            std::printf("the picture was refused\n");
            ++failed;
        }
        FreeGraphic(&g);
    };
    // Resets the root context and empties the three lists after each load, so every repeat starts
    // from the same state; this freeing is part of the measured time.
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
             // Cleared first, so no mark cached by an earlier repeat is carried into this load.
             g_rootContext.readMarkCache = nullptr;
             LoadReadMarks();
         }},
        {"kind-2 picture groups", 65535,
         [&](int n) {
             picture = bench::ManyGroups(n);
             return true;
         },
         loadPicture},
        {"kind-3 picture sequences", 65535,
         [&](int n) {
             picture = bench::ManySequences(n);
             return true;
         },
         loadPicture},
    };

    std::printf("%-26s %9s %11s %11s %7s\n", "load", "records", "half ms", "full ms", "ratio");
    for (const Case& c : cases) {
        // Without arguments every case runs; otherwise a case runs when its name contains any one
        // of them.
        bool chosen = argc < 2;
        for (int k = 1; k < argc; ++k)
            chosen = chosen || std::strstr(c.name, argv[k]) != nullptr;
        if (!chosen)
            continue;
        // In the short form 100,000 records become 6,250, and the half size 3,125.
        const int size = g_benchShort ? c.full / 16 : c.full;
        double half = 0, full = 0;
        bool written = c.prepare(size / 2);
        if (written)
            half = Time(c.load);
        // Replaces the half-size input, so the half has to be timed before this point.
        written = written && c.prepare(size);
        if (!written) {
            std::printf("%-26s cannot write its input\n", c.name);
            ++failed;
            continue;
        }
        full = Time(c.load);
        std::printf("%-26s %9d %11.2f %11.2f %7.2f\n", c.name, size, half, full,
                    half > 0 ? full / half : 0.0);
    }
    // The timed loads of these two lists do not free them, so the last contents are released here.
    NodeFreeList(&g_globalVars);
    NodeFreeList(&g_readMarks);
    // RemoveDirectoryA takes only empty folders: files go first, then the subfolders, then their
    // parent.
    for (const char* name : {"\\txt\\BIG.TXT", "\\save\\global.dat", "\\save\\readal.dat"})
        DeleteFileA((folder + name).c_str());
    RemoveDirectoryA((folder + "\\txt").c_str());
    RemoveDirectoryA((folder + "\\save").c_str());
    RemoveDirectoryA(folder.c_str());
    return failed ? 1 : 0;
}
