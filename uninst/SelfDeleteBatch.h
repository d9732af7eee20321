#pragma once
#include <string>

#include "uninst/UninstFileSystem.h"

// The batch that removes what a running uninstaller cannot: its own program, setup.ini and the
// emptied install folder, then the signal file and itself.
struct SelfDeleteBatchPaths {
    std::string target; // the uninstaller's program in the install folder
    std::string folder; // the install folder, "X:\dir\"
    std::string batch;  // the batch itself, at the root of the install drive
    std::string signal; // its signal file, beside it
    // A link in the place of the program or of setup.ini stays: deleting it would delete what
    // it leads to.
    bool keepTarget = false;
    bool keepSetupIni = false;
};

// Sets the keep flags of paths for each of the two files that is a link.
void KeepLinks(SelfDeleteBatchPaths* paths, IUninstFileSystem& fs);

// Each wait of the batch ends after this many tries, so a file that never goes cannot keep
// it running for ever.
extern const int kBatchRetryDigits; // tries = 10 ^ digits

// A path as one batch argument: in double quotes, "%" doubled (the batch would expand it).
std::string QuoteBatchPath(const std::string& path);

// The whole batch text, lines ended by CR LF; each wait ends after 10 ^ retryDigits tries.
std::string BuildSelfDeleteBatch(const SelfDeleteBatchPaths& paths,
                                 int retryDigits = kBatchRetryDigits);

// The batch and signal file names at the root of drive ("X:"): "Delete.bat" and "Delete.pif",
// or "Delete1.bat" and "Delete1.pif" and so on when a file of either name is there already,
// for a file there is not ours to overwrite or delete; numbers below firstNumber are not
// tried, chosen (when given) receives the number taken. false when no free pair was found.
bool ChooseBatchFiles(const std::string& drive, IUninstFileSystem& fs, std::string* batch,
                      std::string* signal, int firstNumber = 0, int* chosen = nullptr);
extern const int kBatchNameTries;

// How often (every 100 ms) the uninstaller tries to open the signal file before it ends. On NT
// it wrote the file itself, so the file is there or the batch has already taken it; on the
// 9x platform the system makes it when the batch starts.
int SignalWaitTries(bool windowsNT);
