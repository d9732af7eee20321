// Stand-in for the DirectX setup library of a game disc. Both entries answer with the numbers of
// "dsetup.result" beside the library (first line: the test call, second line: the install call;
// 0 when missing) and append one line per call to "dsetup.log" beside it:
// "<A or W> <flags in hex> <root folder>".
#include <windows.h>

#include <cstdio>
#include <string>

static HMODULE s_module = NULL;

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH)
        s_module = instance;
    return TRUE;
}

static std::string Beside(const char* name)
{
    char path[MAX_PATH] = {};
    GetModuleFileNameA(s_module, path, MAX_PATH);
    std::string text = path;
    size_t cut = text.find_last_of('\\');
    return (cut == std::string::npos ? std::string() : text.substr(0, cut + 1)) + name;
}

static int Answer(char entry, DWORD flags, const std::string& root)
{
    int test = 0, install = 0;
    if (FILE* f = std::fopen(Beside("dsetup.result").c_str(), "r")) {
        if (std::fscanf(f, "%d", &test) == 1)
            std::fscanf(f, "%d", &install);
        std::fclose(f);
    }
    if (FILE* log = std::fopen(Beside("dsetup.log").c_str(), "ab")) {
        std::fprintf(log, "%c %lx %s\n", entry, static_cast<unsigned long>(flags), root.c_str());
        std::fclose(log);
    }
    return (flags & 0x20000) ? test : install;
}

extern "C" {

#ifndef DSETUP_WIDE_ONLY
__declspec(dllexport) int WINAPI DirectXSetupA(HWND, LPSTR root, DWORD flags)
{
    return Answer('A', flags, root ? root : "");
}
#endif

__declspec(dllexport) int WINAPI DirectXSetupW(HWND, LPWSTR root, DWORD flags)
{
    char narrow[MAX_PATH * 2] = {};
    if (root)
        WideCharToMultiByte(CP_ACP, 0, root, -1, narrow, sizeof(narrow), NULL, NULL);
    return Answer('W', flags, narrow);
}
}
