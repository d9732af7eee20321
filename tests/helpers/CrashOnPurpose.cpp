// A test program whose test crashes: under the test sessions' settings the crash ends it at once
// with a backtrace that names the function (tests/helpers/CrashFailsFast.sh checks that).
#include <gtest/gtest.h>

#include <cstdio>

namespace {

int* volatile g_pNowhere = nullptr;

__attribute__((noinline)) void WriteThroughNullPointer()
{
    *g_pNowhere = 1;
}

TEST(CrashOnPurpose, WritesThroughANullPointer)
{
    std::printf("about to crash\n");
    std::fflush(stdout);
    WriteThroughNullPointer();
    // Only a crash that goes unnoticed gets here.
    std::printf("still running after the crash\n");
}

} // namespace
