// The install from the sample disc with the real setup.exe, timed from the last question's answer
// to the end message, once with the install sizes of the disc and once with a setup.ini that
// understates them, against Wine's own xcopy of the same disc in the same run. Needs a Wine
// session whose CD-ROM drive shows the session's folder setuptest (tools/wine-session maps it;
// tools/bench install starts one). "--once": one round instead of three.
#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "BenchClock.h"
#include "BenchRun.h"
#include "support/TestFiles.h"
#include "whole/DiscSizes.h"
#include "whole/Driver.h"
#include "whole/Fixtures.h"

namespace {

const char kInstallRoot[] = "C:\\VelmoraBenchInstall";
const char kInstallFolder[] = "C:\\VelmoraBenchInstall\\VelmoraSample\\";
const char kXcopyFolder[] = "C:\\VelmoraBenchXcopy";
const char kSubKey[] = "VelmoraSample";
const char kLauncherCaption[] = "Velmora ver1.0";

std::string ProgramsFolder()
{
    char programs[MAX_PATH] = {};
    SHGetSpecialFolderPathA(NULL, programs, CSIDL_PROGRAMS, FALSE);
    return programs;
}

// Runs before each install and once after the last round. TimeInstall depends on it: the question
// whether to create the folder, whose answer starts the clock, is expected only while the install
// folder does not exist.
void CleanInstall()
{
    // The results are ignored, since neither key need exist before the first install.
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, (std::string("Software\\Tarvo\\") + kSubKey).c_str());
    RegDeleteKeyA(HKEY_LOCAL_MACHINE,
                  (std::string("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\UnInstall\\") +
                   kSubKey)
                      .c_str());
    RemoveTree(kInstallRoot);
    RemoveTree(ProgramsFolder() + "\\Velmora");
}

// The sample disc in the session's folder setuptest, as tools/make-sample-disc lays it out (the
// short form: the scripts and a few pictures); its bytes and the drive that shows it.
struct Disc {
    std::string folder;
    // The setup.ini text with the real sizes filled in; it also serves to recognise the drive and
    // is written back at the end.
    std::string trueIni;
    // The sample's setup.ini as read, before any size is filled in; Understated starts from it.
    std::string template_;
    // Stays 0 until a CD-ROM drive is found that shows the folder.
    char letter = 0;
    unsigned long long bytes = 0;
};

// Sums the file sizes below a folder by recursion. A folder that cannot be listed counts as 0, so
// TimeXcopy can compare totals even when nothing was copied.
unsigned long long TreeBytes(const std::string& folder)
{
    unsigned long long total = 0;
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return 0;
    do {
        std::string name = data.cFileName;
        if (name == "." || name == "..")
            continue;
        // A size comes in two 32-bit halves: high 1 and low 5 make 4,294,967,301 bytes.
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            total += TreeBytes(folder + "\\" + name);
        else
            total += (static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    } while (FindNextFileA(find, &data));
    FindClose(find);
    return total;
}

// Rebuilds the folder from nothing, then looks for the drive that shows it. False means either
// that a copy failed or that no drive matched.
bool LayOutDisc(Disc* disc)
{
    disc->folder = SessionPath("setuptest");
    RemoveTree(disc->folder);
    if (!CreateDirectoryA(disc->folder.c_str(), NULL))
        return false;
    const std::string& f = disc->folder;
    bool ok = CopyFileA(BuildPath("setup/setup.exe").c_str(), (f + "\\setup.exe").c_str(), FALSE) &&
              CopyFileA(GameExe().c_str(), (f + "\\game.exe").c_str(), FALSE) &&
              CopyFileA(BuildPath("uninst/uninst.exe").c_str(), (f + "\\Uninst.exe").c_str(),
                        FALSE) &&
              CopySampleScriptsTo(f) && CopySampleListsTo(f) &&
              CopyFileA(SourcePath("sample/disc/disk_id.ini").c_str(),
                        (f + "\\disk_id.ini").c_str(), FALSE);
    if (g_benchShort) {
        CreateDirectoryA((f + "\\grp").c_str(), NULL);
        for (const char* picture : {"bg01.bmp", "ch01.pxl", "wframe.pxl"})
            ok = ok && CopyFileA(SourcePath(std::string("sample/grp/") + picture).c_str(),
                                 (f + "\\grp\\" + picture).c_str(), FALSE);
        ok = ok && CopyFileA(SourcePath("sample/clip.avi").c_str(), (f + "\\clip.avi").c_str(),
                             FALSE);
    } else {
        ok = ok && CopySampleFolderTo(f, "grp") && CopySampleSoundsTo(f);
    }
    // The template has to be read before the sizes can be filled into it, and the files must
    // already be in place for their sizes to count.
    ok = ok && ReadFileBytes(SourcePath("sample/disc/setup.ini"), &disc->template_) &&
         WriteSetupIniWithDiscSizes(f, disc->template_, &disc->trueIni);
    if (!ok)
        return false;
    disc->bytes = TreeBytes(f);
    // The drive is known by its content: its setup.ini must equal the text just written to the
    // folder. The type is tested first, so other kinds of drive are not read, and the first match
    // ends the search.
    for (char letter = 'A'; letter <= 'Z' && !disc->letter; ++letter) {
        char root[4] = {letter, ':', '\\', '\0'};
        std::string seen;
        if (GetDriveTypeA(root) == DRIVE_CDROM &&
            ReadFileBytes(std::string(root) + "setup.ini", &seen) && seen == disc->trueIni)
            disc->letter = letter;
    }
    return disc->letter != 0;
}

// setup.ini saying far less than the disc holds.
std::string Understated(const Disc& disc)
{
    std::string ini = disc.template_;
    // An eighth of the disc, capped at 1,000,000: a disc of 4,000,000 bytes claims 500,000, one of
    // 80,000,000 claims 1,000,000.
    unsigned long long said = std::min<unsigned long long>(1000000, disc.bytes / 8);
    // The key's final 0 is dropped and the number put in its place, so "FullSize=0" becomes
    // "FullSize=500000". A key the template lacks is passed over.
    for (const char* key : {"FullSize=0", "MiniSize=0"}) {
        size_t at = ini.find(key);
        if (at != std::string::npos)
            ini.replace(at, std::string(key).size(),
                        std::string(key, std::string(key).size() - 1) + std::to_string(said));
    }
    return ini;
}

// The first dialog of the program whose caption or text holds what; NULL after timeoutMs.
HWND WaitForBox(CProgramDriver& program, const std::string& what, DWORD timeoutMs)
{
    // Polls every 2 ms, which keeps the delay in noticing the end message small beside an install
    // time. It gives up early once the program has ended, and the unsigned tick difference stays
    // right when the counter wraps.
    HWND found = NULL;
    DWORD start = GetTickCount();
    while (!found && GetTickCount() - start < timeoutMs && program.IsRunning()) {
        for (HWND dialog : program.FindDialogs())
            if (CProgramDriver::WindowText(dialog).find(what) != std::string::npos ||
                CProgramDriver::DialogText(dialog).find(what) != std::string::npos)
                found = dialog;
        if (!found)
            Sleep(2);
    }
    return found;
}

bool Press(CProgramDriver& program, const std::string& what, int id, DWORD timeoutMs = 30000)
{
    HWND box = WaitForBox(program, what, timeoutMs);
    if (!box) {
        std::printf("bench: no box \"%s\"\n", what.c_str());
        return false;
    }
    return CProgramDriver::PressButton(box, id);
}

// One install with setup.ini as given: seconds from the last question's answer to the end
// message; < 0 when the install did not run to its end.
double TimeInstall(const Disc& disc, const std::string& ini)
{
    CleanInstall();
    // Written to the session folder, which the drive shows, so the setup started from the drive
    // meets this version.
    if (!WriteFileBytes(disc.folder + "\\setup.ini", ini))
        return -1;
    CProgramDriver setup;
    std::string root = std::string(1, disc.letter) + ":\\";
    if (!setup.Start(root + "setup.exe", "H_Disk", root))
        return -1;
    HWND launcher = WaitForBox(setup, kLauncherCaption, 30000);
    if (!launcher || !CProgramDriver::PressButton(launcher, 3))
        return -1;
    HWND install = WaitForBox(setup, "インストール先の指定", 30000);
    if (!install)
        return -1;
    // SendMessageA returns only after the control has handled the text, so the folder is set
    // before OK is pressed.
    SendMessageA(GetDlgItem(install, 1001), WM_SETTEXT, 0,
                 reinterpret_cast<LPARAM>(kInstallFolder));
    if (!CProgramDriver::PressButton(install, IDOK) ||
        !Press(setup, "インストールしてよろしいですか？", IDOK))
        return -1;
    HWND create = WaitForBox(setup, "が存在しません、新規に作成しますか？", 30000);
    if (!create)
        return -1;
    // The clock starts right before the answer, so the time spent waiting for the earlier dialogs
    // is not counted.
    double start = BenchNow();
    CProgramDriver::PressButton(create, IDYES);
    HWND done = WaitForBox(setup, "インストールは終了しました", 600000);
    double seconds = BenchNow() - start;
    if (!done) {
        std::printf("bench: the install did not end\n");
        return -1;
    }
    CProgramDriver::PressButton(done, IDOK);
    // The launcher must be visible and enabled again before it is told to close; waiting for the
    // exit then keeps this setup from overlapping the next run.
    CProgramDriver::WaitUntil([&] { return IsWindowVisible(launcher) && IsWindowEnabled(launcher); });
    CProgramDriver::PressButton(launcher, IDCANCEL);
    setup.WaitForExit(30000);
    return seconds;
}

// Wine's xcopy of the whole disc into a folder of its own.
double TimeXcopy(const Disc& disc)
{
    RemoveTree(kXcopyFolder);
    // /I takes the target as a folder and /Y overwrites unasked, so no prompt can hold up the
    // copy; /E brings the subfolders along.
    std::string line = std::string("xcopy.exe /E /I /Y /Q ") + disc.letter + ":\\ " + kXcopyFolder +
                       "\\";
    // CreateProcessA wants a command line it may write to, hence the copy with its own terminator.
    std::vector<char> buffer(line.begin(), line.end());
    buffer.push_back('\0');
    STARTUPINFOA si = {};
    si.cb = sizeof(si);
    si.dwFlags = STARTF_USESTDHANDLES;
    HANDLE nul = CreateFileA("NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                             OPEN_EXISTING, 0, NULL);
    si.hStdOutput = si.hStdError = nul;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION pi = {};
    double start = BenchNow();
    BOOL started = CreateProcessA(NULL, buffer.data(), NULL, NULL, TRUE, 0, NULL, NULL, &si, &pi);
    if (nul != INVALID_HANDLE_VALUE)
        CloseHandle(nul);
    if (!started)
        return -1;
    WaitForSingleObject(pi.hProcess, 600000);
    double seconds = BenchNow() - start;
    // Starts as a failure, so a query that fails is not taken for success. A copy still running
    // after ten minutes reports STILL_ACTIVE, which is not 0 either.
    DWORD code = 1;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    // Measured before the folder is removed. The time counts only when xcopy returned 0 and the
    // byte totals agree, so a partial copy cannot pass as a fast one.
    unsigned long long copied = TreeBytes(kXcopyFolder);
    RemoveTree(kXcopyFolder);
    return code == 0 && copied == TreeBytes(disc.folder) ? seconds : -1;
}

// Takes the middle value, enough for the one or three rounds used here: 5, 3, 4 gives 4. With an
// even count it would be the upper of the two middle values.
double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    BenchStart(&argc, argv);
    bool once = TakeBenchFlag(&argc, argv, "--once");
    Disc disc;
    if (!LayOutDisc(&disc)) {
        std::printf("bench: no CD-ROM drive shows %s (tools/wine-session maps one)\n",
                    disc.folder.c_str());
        return 1;
    }
    std::printf("disc %c: %.1f MB\n", disc.letter, disc.bytes / 1048576.0);
    int rounds = g_benchShort || once ? 1 : 3;
    std::vector<double> xcopy, trueSizes, understated;
    bool failed = false;
    for (int round = 0; round < rounds && !failed; ++round) {
        // The three runs alternate within a round, so a slow spell of the machine tends to touch
        // all of them rather than one column.
        double x = TimeXcopy(disc);
        double t = TimeInstall(disc, disc.trueIni);
        double u = TimeInstall(disc, Understated(disc));
        std::printf("round %d: xcopy %.2f s, install %.2f s, install with understated sizes %.2f s\n",
                    round + 1, x, t, u);
        std::fflush(stdout);
        // Each timing reports failure as a negative number; one is enough to end the rounds and
        // skip the medians.
        failed = x < 0 || t < 0 || u < 0;
        xcopy.push_back(x);
        trueSizes.push_back(t);
        understated.push_back(u);
    }
    CleanInstall();
    // The last install left the understated setup.ini in the folder.
    WriteFileBytes(disc.folder + "\\setup.ini", disc.trueIni);
    if (failed) {
        std::printf("bench: a run did not complete\n");
        return 1;
    }
    double x = Median(xcopy), t = Median(trueSizes), u = Median(understated);
    std::printf("median: xcopy %.2f s, install %.2f s, understated %.2f s\n", x, t, u);
    std::printf("understated / true sizes: %.2f (goal 1.5 or less)\n", u / t);
    std::printf("understated / xcopy:      %.2f (goal 4 or less)\n", u / x);
    std::printf("true sizes / xcopy:       %.2f\n", t / x);
    // The short form judges no goal, since one round on a reduced disc says little about speed.
    if (g_benchShort)
        return 0;
    // Exit code 0 means both goals are met, 2 that one is missed, 1 that a run failed. With t = 10
    // and x = 4, u may be at most 15, the smaller of 15 and 16.
    return u <= 1.5 * t && u <= 4 * x ? 0 : 2;
}
