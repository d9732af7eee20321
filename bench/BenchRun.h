#pragma once
#include <windows.h>

#include <cstdio>
#include <cstring>

// The short form of a bench ("--short"): every row runs once or twice, so that a run shows that
// each row still works; its times mean nothing.
inline bool g_benchShort = false;

// Takes a flag out of the arguments wherever it stands; true when it was there.
inline bool TakeBenchFlag(int* argc, char** argv, const char* flag)
{
    bool found = false;
    int kept = 1;
    for (int i = 1; i < *argc; ++i) {
        if (std::strcmp(argv[i], flag) == 0)
            found = true;
        else
            argv[kept++] = argv[i];
    }
    *argc = kept;
    return found;
}

// A fault ends the run at once with its code, instead of waiting on a debugger.
inline LONG WINAPI BenchFault(EXCEPTION_POINTERS* info)
{
    std::printf("bench: fault %08lx at %p\n", info->ExceptionRecord->ExceptionCode,
                info->ExceptionRecord->ExceptionAddress);
    std::fflush(stdout);
    return EXCEPTION_EXECUTE_HANDLER;
}

inline void BenchStart(int* argc, char** argv)
{
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    SetUnhandledExceptionFilter(BenchFault);
    g_benchShort = TakeBenchFlag(argc, argv, "--short");
}
