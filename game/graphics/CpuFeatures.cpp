#include "game/graphics/CpuFeatures.h"

namespace {

int DetectLevel()
{
    __builtin_cpu_init();
    // The AVX2 check also needs the system to save the wide registers (the OSXSAVE and XCR0 test
    // that the compiler's check makes).
    return __builtin_cpu_supports("avx2") ? VECTOR_AVX2 : VECTOR_SSE2;
}

int g_nVectorLimit = VECTOR_AVX2;

} // namespace

int GetVectorLevel()
{
    static const int s_nDetected = DetectLevel();
    return s_nDetected < g_nVectorLimit ? s_nDetected : g_nVectorLimit;
}

int SetVectorLevelLimit(int level)
{
    int previous = g_nVectorLimit;
    g_nVectorLimit = level < VECTOR_SSE2 ? VECTOR_SSE2 : (level > VECTOR_AVX2 ? VECTOR_AVX2 : level);
    return previous;
}
