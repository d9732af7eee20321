#pragma once
#include <windows.h>

#include <string>
#include <vector>

// Drives one program of the build from outside, as a player would: start it (or attach to one
// that another program started), wait for its windows, read and answer its message boxes and
// dialogs, post it messages, and wait for it to end. Every wait has a time-out; a program still
// running when the driver is destroyed is killed, so no test run hangs.
//
//   CProgramDriver game;
//   ASSERT_TRUE(game.Start(GameExe(), "", GameFolder()));
//   HWND main = game.WaitForWindow("KVT");
//   game.Post(main, WM_CLOSE);
//   HWND box = game.WaitForDialog();
//   EXPECT_EQ("終了してもよろしいですか？", CProgramDriver::DialogText(box));
//   CProgramDriver::PressButton(box, IDOK);
//   EXPECT_TRUE(game.WaitForExit());
//
// Paths are Windows paths as the test sees them (HostPath turns build paths into them); texts
// are Shift-JIS, as the programs show them.
class CProgramDriver {
public:
    static const DWORD kDefaultTimeoutMs = 15000;

    CProgramDriver();
    ~CProgramDriver();

    // Starts exe with the given argument text (may be empty) in folder (empty: exe's folder).
    bool Start(const std::string& exe, const std::string& arguments = "",
               const std::string& folder = "");
    // Drives the process that owns a top-level window of className whose program file is exe
    // (compared without regard to case), waiting for such a window up to timeoutMs.
    bool AttachToWindowOf(const std::string& exe, const char* className,
                          DWORD timeoutMs = kDefaultTimeoutMs);

    bool IsRunning() const;
    DWORD GetProcessId() const { return m_dwProcessId; }

    // The first visible top-level window of the process with that class; NULL after timeoutMs or
    // as soon as the process has ended.
    HWND WaitForWindow(const char* className = "KVT", DWORD timeoutMs = kDefaultTimeoutMs);
    // Without waiting: the visible top-level windows of the process with that class.
    std::vector<HWND> FindWindows(const char* className) const;
    // The first visible dialog (class "#32770", message boxes included) of the process.
    HWND WaitForDialog(DWORD timeoutMs = kDefaultTimeoutMs);
    std::vector<HWND> FindDialogs() const { return FindWindows("#32770"); }

    // The caption of a window.
    static std::string WindowText(HWND hwnd);
    // The texts of a dialog's static controls, joined by "\n" (a message box: its message).
    static std::string DialogText(HWND dialog);
    // The texts of a dialog's buttons, in child order.
    static std::vector<std::string> ButtonTexts(HWND dialog);
    // Presses the dialog's button with that id (IDOK, IDCANCEL, IDYES, ...).
    static bool PressButton(HWND dialog, int id);

    static bool Post(HWND hwnd, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);

    // Waits for the process to end; true when it did. On a time-out the process is killed and
    // the result is false. exitCode receives the exit code when it ended by itself.
    bool WaitForExit(DWORD timeoutMs = kDefaultTimeoutMs, DWORD* exitCode = nullptr);
    void Kill();

    // Sleeps in small steps until check() holds or timeoutMs has passed; returns check().
    template <typename Check>
    static bool WaitUntil(Check check, DWORD timeoutMs = kDefaultTimeoutMs)
    {
        DWORD start = GetTickCount();
        while (!check()) {
            if (GetTickCount() - start >= timeoutMs)
                return check();
            Sleep(20);
        }
        return true;
    }

private:
    CProgramDriver(const CProgramDriver&) = delete;
    CProgramDriver& operator=(const CProgramDriver&) = delete;

    void Close();

    HANDLE m_hProcess;
    DWORD m_dwProcessId;
};

// The build's programs and folders as Windows paths; the tests only read them.
std::string BuildPath(const std::string& relative);
// A path in the test session's own folder, where a test writes what it lays out (discs,
// captures): tests running side by side in sessions of their own never share it. The folder is
// the build tree's when the program runs in the build tree's session.
std::string SessionPath(const std::string& relative);
// The same as a Unix path, for what a Unix program that a test starts reads or writes.
std::string SessionUnixPath(const std::string& relative);
std::string SourcePath(const std::string& relative);
std::string GameExe();
std::string GameFolder();
// The program file of a running process, or "" when it cannot be read.
std::string ProcessImagePath(DWORD processId);
