/*
 * Builds the text of the clean-up batch and finds free names for it and its signal file. The
 * caller fills in the paths, sets the keep flags with KeepLinks and takes the names from
 * ChooseBatchFiles before BuildSelfDeleteBatch turns them into lines. The waits are bounded retry
 * loops, since the uninstaller's program can be deleted only after its process has ended.
 */
#include "uninst/SelfDeleteBatch.h"

#include <cstdio>
#include <vector>

#include "uninst/UninstPaths.h"

const int kBatchRetryDigits = 4;
const int kBatchNameTries = 100;

namespace {

const char kCrLf[] = "\r\n";

void Line(std::string* out, const std::string& text)
{
    *out += text;
    *out += kCrLf;
}

std::string Counter(int digit)
{
    char name[16];
    std::snprintf(name, sizeof(name), "_vd%d", digit);
    return name;
}

// A loop that runs body until one of its lines jumps to exitLabel, at most 10 ^ digits times.
// The counters are strings of x (the 9x command processor has no arithmetic), cleared first,
// since the batch inherits the uninstaller's environment.
void RetryLoop(std::string* out, int digits, const char* label, const char* exitLabel,
               const std::vector<std::string>& body)
{
    for (int d = 0; d < digits; ++d)
        Line(out, "set " + Counter(d) + "=");
    Line(out, std::string(":") + label);
    for (const std::string& line : body)
        Line(out, line);
    // Works like an odometer: each pass adds an x to the first counter, and ten of them clear it
    // and carry one x to the next. Two counters thus give 100 passes, four give 10000; then
    // control falls through to exitLabel.
    for (int d = 0; d < digits; ++d) {
        std::string var = Counter(d);
        Line(out, "set " + var + "=%" + var + "%x");
        Line(out, "if not \"%" + var + "%\"==\"xxxxxxxxxx\" goto " + label);
        Line(out, "set " + var + "=");
    }
    Line(out, std::string(":") + exitLabel);
}

}

std::string QuoteBatchPath(const std::string& path)
{
    std::string out = "\"";
    for (char c : path) {
        if (c == '%')
            out += '%';
        out += c;
    }
    out += '"';
    return out;
}

std::string BuildSelfDeleteBatch(const SelfDeleteBatchPaths& paths, int retryDigits)
{
    if (retryDigits < 1)
        retryDigits = 1;
    const std::string target = QuoteBatchPath(paths.target);
    const std::string signal = QuoteBatchPath(paths.signal);
    std::string out;
    if (!paths.keepTarget)
        RetryLoop(&out, retryDigits, "Repeat", "Deleted",
                  {"del " + target, "if not exist " + target + " goto Deleted"});
    if (!paths.keepSetupIni)
        Line(&out, "del " + QuoteBatchPath(paths.folder + "setup.ini"));
    // Plain rmdir removes only an empty folder, so it comes after both deletions and leaves a
    // folder that still holds something.
    Line(&out, "rmdir " + QuoteBatchPath(FolderForRemoval(paths.folder)));
    RetryLoop(&out, retryDigits, "Repeat2", "Signaled", {"if exist " + signal + " goto Signaled"});
    RetryLoop(&out, retryDigits, "Repeat3", "Cleared",
              {"del " + signal, "if not exist " + signal + " goto Cleared"});
    // Must stay last: the command processor reads the batch from disk line by line.
    Line(&out, "del " + QuoteBatchPath(paths.batch));
    return out;
}

void KeepLinks(SelfDeleteBatchPaths* paths, IUninstFileSystem& fs)
{
    paths->keepTarget = fs.IsLink(paths->target);
    paths->keepSetupIni = fs.IsLink(paths->folder + "setup.ini");
}

bool ChooseBatchFiles(const std::string& drive, IUninstFileSystem& fs, std::string* batch,
                      std::string* signal, int firstNumber, int* chosen)
{
    for (int n = firstNumber; n < kBatchNameTries; ++n) {
        char base[32];
        if (n == 0)
            std::snprintf(base, sizeof(base), "\\Delete");
        else
            std::snprintf(base, sizeof(base), "\\Delete%d", n);
        std::string bat = drive + base + ".bat";
        std::string pif = drive + base + ".pif";
        // Both names must be free, as they share one number: an existing Delete.pif alone leads to
        // the Delete1 pair.
        if (fs.FileExists(bat) || fs.FolderExists(bat) || fs.FileExists(pif) ||
            fs.FolderExists(pif))
            continue;
        *batch = bat;
        *signal = pif;
        if (chosen)
            *chosen = n;
        return true;
    }
    return false;
}

int SignalWaitTries(bool windowsNT)
{
    // At 100 ms a try, about one second on NT and 30 seconds on 9x.
    return windowsNT ? 10 : 300;
}
