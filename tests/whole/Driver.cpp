/*
 * Controls another process through its handle, its id and window messages. Start and
 * AttachToWindowOf set the handle and the id; window searches filter by the id, while waiting and
 * killing use the handle. Taking on a new process first kills and releases the one held before.
 * The path functions at the end turn build, session and source locations into Windows paths, and
 * ProcessImagePath lets an attach tell which program owns a window.
 */
#include "whole/Driver.h"

#include <psapi.h>

#include <cstdlib>
#include <cstring>

#include "support/TestFiles.h"

namespace {

// Makes short and long spellings comparable, so that C:\PROGRA~1 can match C:\Program Files.
// Neither step fails outright: without a full path the input comes back, and without a long form
// (the file may not exist) the full path does.
std::string LongForm(const std::string& path)
{
    char full[1024];
    DWORD n = GetFullPathNameA(path.c_str(), sizeof(full), full, nullptr);
    // When the buffer is too small the call returns the size it needs, so a result of 1024 or more
    // means that full holds no usable path.
    if (n == 0 || n >= sizeof(full))
        return path;
    char longer[1024];
    n = GetLongPathNameA(full, longer, sizeof(longer));
    return (n == 0 || n >= sizeof(longer)) ? std::string(full) : std::string(longer);
}

bool SamePath(const std::string& a, const std::string& b)
{
    return lstrcmpiA(LongForm(a).c_str(), LongForm(b).c_str()) == 0;
}

std::string ClassOf(HWND hwnd)
{
    char name[256] = {};
    GetClassNameA(hwnd, name, sizeof(name));
    return name;
}

// State handed to CollectWindow through its LPARAM. A processId of 0 matches windows of any
// process; className is only borrowed and must outlive the search.
struct WindowSearch {
    DWORD processId;
    const char* className;
    std::vector<HWND> found;
};

BOOL CALLBACK CollectWindow(HWND hwnd, LPARAM param)
{
    WindowSearch* search = reinterpret_cast<WindowSearch*>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    if ((search->processId == 0 || pid == search->processId) && IsWindowVisible(hwnd) &&
        ClassOf(hwnd) == search->className)
        search->found.push_back(hwnd);
    return TRUE;
}

std::vector<HWND> TopLevelWindows(DWORD processId, const char* className)
{
    WindowSearch search = {processId, className, {}};
    EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

BOOL CALLBACK CollectChild(HWND hwnd, LPARAM param)
{
    reinterpret_cast<std::vector<HWND>*>(param)->push_back(hwnd);
    return TRUE;
}

// EnumChildWindows also descends into the children of children, so nested controls are in the
// list.
std::vector<HWND> Children(HWND parent)
{
    std::vector<HWND> children;
    EnumChildWindows(parent, CollectChild, reinterpret_cast<LPARAM>(&children));
    return children;
}

bool IsPushButton(HWND hwnd)
{
    if (lstrcmpiA(ClassOf(hwnd).c_str(), "Button") != 0)
        return false;
    // Check boxes, radio buttons and group boxes share the class "Button"; only the type bits of
    // the style tell them apart.
    LONG type = GetWindowLongA(hwnd, GWL_STYLE) & BS_TYPEMASK;
    return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON;
}

} // namespace

CProgramDriver::CProgramDriver() : m_hProcess(NULL), m_dwProcessId(0)
{
}

CProgramDriver::~CProgramDriver()
{
    if (IsRunning())
        Kill();
    Close();
}

// Only lets go of the process without ending it, so callers that want it ended call Kill first,
// while the handle is still there.
void CProgramDriver::Close()
{
    if (m_hProcess) {
        CloseHandle(m_hProcess);
        m_hProcess = NULL;
    }
    m_dwProcessId = 0;
}

bool CProgramDriver::Start(const std::string& exe, const std::string& arguments,
                           const std::string& folder)
{
    if (IsRunning())
        Kill();
    Close();
    // The quotes keep a program path with spaces together as the first argument.
    std::string commandLine = "\"" + exe + "\"";
    if (!arguments.empty())
        commandLine += " " + arguments;
    std::string dir = folder;
    if (dir.empty()) {
        // "Z:\build\game\game.exe" gives "Z:\build\game". A bare file name leaves dir empty, and
        // the child then inherits the current directory of the test.
        size_t cut = exe.find_last_of("\\/");
        if (cut != std::string::npos)
            dir = exe.substr(0, cut);
    }
    // CreateProcessA takes a non-const command line, hence a writable copy with its own
    // terminator.
    std::vector<char> line(commandLine.begin(), commandLine.end());
    line.push_back('\0');
    STARTUPINFOA si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessA(exe.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        dir.empty() ? nullptr : dir.c_str(), &si, &pi))
        return false;
    CloseHandle(pi.hThread);
    m_hProcess = pi.hProcess;
    m_dwProcessId = pi.dwProcessId;
    return true;
}

bool CProgramDriver::AttachToWindowOf(const std::string& exe, const char* className,
                                      DWORD timeoutMs)
{
    if (IsRunning())
        Kill();
    Close();
    DWORD found = 0;
    WaitUntil(
        [&]() {
            for (HWND hwnd : TopLevelWindows(0, className)) {
                DWORD pid = 0;
                GetWindowThreadProcessId(hwnd, &pid);
                // An unreadable process yields "", which matches no real program path, so its
                // window is passed over.
                if (SamePath(ProcessImagePath(pid), exe)) {
                    found = pid;
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
    if (!found)
        return false;
    // SYNCHRONIZE serves the waits, PROCESS_TERMINATE serves Kill, and PROCESS_QUERY_INFORMATION
    // serves GetExitCodeProcess.
    m_hProcess = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE | PROCESS_QUERY_INFORMATION, FALSE,
                             found);
    if (!m_hProcess)
        return false;
    m_dwProcessId = found;
    return true;
}

bool CProgramDriver::IsRunning() const
{
    return m_hProcess && WaitForSingleObject(m_hProcess, 0) == WAIT_TIMEOUT;
}

std::vector<HWND> CProgramDriver::FindWindows(const char* className) const
{
    // Without this check an id of 0 would reach TopLevelWindows, where it means every process.
    if (!m_dwProcessId)
        return {};
    return TopLevelWindows(m_dwProcessId, className);
}

HWND CProgramDriver::WaitForWindow(const char* className, DWORD timeoutMs)
{
    HWND found = NULL;
    // The check also holds once the process has ended, so the answer is found and not the result
    // of WaitUntil.
    WaitUntil(
        [&]() {
            std::vector<HWND> windows = FindWindows(className);
            if (!windows.empty())
                found = windows.front();
            return found != NULL || !IsRunning();
        },
        timeoutMs);
    return found;
}

HWND CProgramDriver::WaitForDialog(DWORD timeoutMs)
{
    return WaitForWindow("#32770", timeoutMs);
}

// The buffer starts zeroed, so a window that does not answer within five seconds gives "". Longer
// texts are cut to 4095 bytes.
std::string CProgramDriver::WindowText(HWND hwnd)
{
    char text[4096] = {};
    // WM_GETTEXT is carried across processes, unlike a plain read of another's memory.
    SendMessageTimeoutA(hwnd, WM_GETTEXT, sizeof(text), reinterpret_cast<LPARAM>(text),
                        SMTO_ABORTIFHUNG, 5000, nullptr);
    text[sizeof(text) - 1] = '\0';
    return text;
}

std::string CProgramDriver::DialogText(HWND dialog)
{
    std::string joined;
    for (HWND child : Children(dialog)) {
        if (lstrcmpiA(ClassOf(child).c_str(), "Static") != 0)
            continue;
        // Static controls without text, such as one showing an icon, would otherwise add blank
        // lines.
        std::string text = WindowText(child);
        if (text.empty())
            continue;
        if (!joined.empty())
            joined += "\n";
        joined += text;
    }
    return joined;
}

std::vector<std::string> CProgramDriver::ButtonTexts(HWND dialog)
{
    std::vector<std::string> texts;
    for (HWND child : Children(dialog))
        if (IsPushButton(child))
            texts.push_back(WindowText(child));
    return texts;
}

bool CProgramDriver::PressButton(HWND dialog, int id)
{
    HWND button = GetDlgItem(dialog, id);
    if (!button)
        return false;
    // Posted rather than sent: the handler may open another dialog and not return until that is
    // answered. True means the message was queued, not that the press has been handled.
    return PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                        reinterpret_cast<LPARAM>(button)) != 0;
}

bool CProgramDriver::Post(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return PostMessageA(hwnd, msg, wParam, lParam) != 0;
}

bool CProgramDriver::WaitForExit(DWORD timeoutMs, DWORD* exitCode)
{
    // With no process held there is nothing to wait for: the result is true and exitCode stays
    // untouched.
    if (!m_hProcess)
        return true;
    if (WaitForSingleObject(m_hProcess, timeoutMs) != WAIT_OBJECT_0) {
        Kill();
        return false;
    }
    if (exitCode)
        GetExitCodeProcess(m_hProcess, exitCode);
    return true;
}

// TerminateProcess returns before the process is gone, so up to five seconds are spent waiting for
// its end. The handle stays open for Close to release.
void CProgramDriver::Kill()
{
    if (!m_hProcess)
        return;
    TerminateProcess(m_hProcess, 0xDEAD);
    WaitForSingleObject(m_hProcess, 5000);
}

std::string BuildPath(const std::string& relative)
{
    return HostPath(std::string(VELMORA_BUILD_DIR) + "/" + relative);
}

std::string SessionUnixPath(const std::string& relative)
{
    // Set by the tools for the session the test program runs in.
    const char* session = std::getenv("VELMORA_SESSION_DIR");
    // An unset or empty variable falls back to the build folder.
    return std::string(session && *session ? session : VELMORA_BUILD_DIR) + "/" + relative;
}

std::string SessionPath(const std::string& relative)
{
    return HostPath(SessionUnixPath(relative));
}

std::string SourcePath(const std::string& relative)
{
    return HostPath(std::string(VELMORA_SOURCE_DIR) + "/" + relative);
}

std::string GameExe()
{
    return BuildPath("game/game.exe");
}

std::string GameFolder()
{
    return BuildPath("game");
}

std::string ProcessImagePath(DWORD processId)
{
    HANDLE process =
        OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, processId);
    if (!process)
        return "";
    char path[1024] = {};
    DWORD n = GetModuleFileNameExA(process, NULL, path, sizeof(path));
    CloseHandle(process);
    return n ? std::string(path, n) : std::string();
}
