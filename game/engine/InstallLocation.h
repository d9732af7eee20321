#pragma once
#include <windows.h>

#include <string>

#include "framework/Path.h"

// Size of the engine's path buffers (a path of up to 260 characters and its NUL).
const size_t kPathBufferSize = 261;

// What finding the installation reads from the machine: drives, files, setup.ini and the install
// key. The game uses CSystemInstallEnvironment; tests stand in for it.
class IInstallEnvironment {
public:
    virtual ~IInstallEnvironment() {}
    // Full path of the running program; false when it cannot be read.
    virtual bool GetProgramPath(std::string* path) = 0;
    // GetDriveTypeA of a root such as "R:\".
    virtual UINT DriveType(const char* root) = 0;
    virtual bool CanOpenForReading(const char* path) = 0;
    // An existing file, not a folder.
    virtual bool FileExists(const char* path) = 0;
    // The full, long form of a path (short names expanded where the file exists).
    virtual std::string CanonicalPath(const char* path) = 0;
    // GetPrivateProfileStringA with a buffer of size bytes.
    virtual std::string ReadIniString(const char* file, const char* section, const char* key,
                                      const char* fallback, DWORD size) = 0;
    // Opens a key under HKEY_LOCAL_MACHINE for reading; false when it does not exist.
    virtual bool OpenInstallKey(const char* keyPath) = 0;
    // RegQueryValueExA on the open key.
    virtual LONG QueryValue(const char* name, DWORD* type, BYTE* data, DWORD* size) = 0;
    virtual void CloseInstallKey() = 0;
};

class CSystemInstallEnvironment : public IInstallEnvironment {
public:
    CSystemInstallEnvironment() : m_hKey(NULL) {}
    ~CSystemInstallEnvironment() override { CloseInstallKey(); }

    bool GetProgramPath(std::string* path) override;
    UINT DriveType(const char* root) override;
    bool CanOpenForReading(const char* path) override;
    bool FileExists(const char* path) override;
    std::string CanonicalPath(const char* path) override;
    std::string ReadIniString(const char* file, const char* section, const char* key,
                              const char* fallback, DWORD size) override;
    bool OpenInstallKey(const char* keyPath) override;
    LONG QueryValue(const char* name, DWORD* type, BYTE* data, DWORD* size) override;
    void CloseInstallKey() override;

private:
    HKEY m_hKey;
};

// Where the game is installed and where its voice archive lies, from the running program's path,
// setup.ini (beside the program or on a disc) and the install key written by setup.
class CInstallLocator {
public:
    explicit CInstallLocator(IInstallEnvironment* env);

    // 1: run here. 0: the registered installation is another program, which is to be started
    // instead (m_bLaunchInstalled).
    int LocateInstall();
    // The voice archive: the install folder's for a full install, else the first disc's.
    void FindVoiceArchive();
    // 1 when a CD-ROM drive, tried from A to Z, holds "X:\name" that opens for reading; out then
    // holds that path. Otherwise 0, and out holds the path tried last (empty without any drive).
    int FindFileOnCdDrives(const char* name, char* out, size_t size);

    CPath m_RunningPath;
    CPath m_InstalledPath;
    int m_bFullInstall;
    int m_bLaunchInstalled;
    char m_szSetupIni[kPathBufferSize];
    char m_szVoiceArchive[kPathBufferSize];
    // The install key that was read ("" when none was opened).
    std::string m_strKeyPath;

private:
    void ReadInstallInfo();
    bool ReadStringValue(const char* name, char* out, size_t size);

    IInstallEnvironment* m_pEnv;
};

// Whether two paths name the same file: compared whole after canonical expansion, ASCII letters
// without regard to case.
bool IsSamePath(IInstallEnvironment* env, const char* a, const char* b);
// ASCII letters compared without regard to case, two-byte characters exactly.
bool EqualsIgnoringCase(const std::string& a, const std::string& b);
// A value usable as a program file name: not empty, no folder, drive or wildcard part.
bool IsBareFileName(const char* name);

// Makes sure folder\save exists; a message when it cannot be created. Returns 1 when it exists
// (or an entry of that name does), 0 otherwise.
int EnsureSaveFolder(const char* folder);
