#include <windows.h>

#include <gtest/gtest.h>

#include "support/MessageBoxRecorder.h"
#include "support/TimedShards.h"

int main(int argc, char** argv)
{
    // No modal box may wait for a person during a run; tests that look at boxes make their own.
    CMessageBoxRecorder recorder;
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    testing::InitGoogleTest(&argc, argv);
    if (!SelectTimedShard())
        return 1;
    return RUN_ALL_TESTS();
}
