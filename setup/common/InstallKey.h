#pragma once
#include <windows.h>

#include <string>

// The install key that setup writes and game, setup and uninst read, under HKEY_LOCAL_MACHINE:
// "Software\Tarvo\" + SubKey with Path (the install folder with a trailing backslash), InstType
// (0 full, 1 minimal) and Exe (the game program's name); and the Windows uninstall entry
// "SOFTWARE\Microsoft\Windows\CurrentVersion\UnInstall\" + SubKey with DisplayName and
// UninstallString. Strings are stored with their terminating NUL; readers accept them without.
extern const char kInstallKeyBase[];
extern const char kUninstallKeyBase[];

enum InstallType {
    INSTALL_FULL = 0,
    INSTALL_MINIMAL = 1,
};

std::string InstallKeyPath(const std::string& subKey);
std::string UninstallKeyPath(const std::string& subKey);

// A string value of an open key, read into at most maxBytes; false when it is missing or no
// string.
bool ReadRegistryText(HKEY key, const char* name, std::string* text, DWORD maxBytes = 1024);
// Writes a string value with its NUL; false when the write failed.
bool WriteRegistryText(HKEY key, const char* name, const std::string& text);

// The Path value of the install key (opened for reading only); false when the key or the value
// is missing.
bool ReadInstallPath(const std::string& subKey, std::string* path);

// Creates or opens both keys and writes their values; false when
// a key could not be made or a value not written.
bool WriteInstallKey(const std::string& subKey, const std::string& path, DWORD type,
                     const std::string& exe);
bool WriteUninstallEntry(const std::string& subKey, const std::string& displayName,
                         const std::string& uninstallString);
