/*
 * Builds the registry paths of a game's two keys, writes both under HKEY_LOCAL_MACHINE and reads
 * the install folder back. The writers open their key through CreateKey and chain the values, so
 * the first failure stops the later ones and the key is closed either way. Reading goes through a
 * bounded buffer that is ended here, whether or not the stored string brought its NUL.
 */
#include "setup/common/InstallKey.h"

#include <vector>

const char kInstallKeyBase[] = "Software\\Tarvo\\";
const char kUninstallKeyBase[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\UnInstall\\";

std::string InstallKeyPath(const std::string& subKey)
{
    return kInstallKeyBase + subKey;
}

std::string UninstallKeyPath(const std::string& subKey)
{
    return kUninstallKeyBase + subKey;
}

bool ReadRegistryText(HKEY key, const char* name, std::string* text, DWORD maxBytes)
{
    // One byte more than the query may fill, so the NUL set below stays inside even for a full
    // read: with 1024 the buffer has 1025 bytes and the last index is 1024.
    std::vector<char> buffer(maxBytes + 1, '\0');
    DWORD type = 0;
    DWORD size = maxBytes;
    // A value larger than maxBytes makes the query fail, so it is reported as false and never cut
    // short.
    if (RegQueryValueExA(key, name, NULL, &type, reinterpret_cast<BYTE*>(buffer.data()), &size) !=
        ERROR_SUCCESS)
        return false;
    if (type != REG_SZ && type != REG_EXPAND_SZ)
        return false;
    if (size > maxBytes)
        size = maxBytes;
    // A value stored without its NUL ends at its size.
    buffer[size] = '\0';
    // Copies up to the first NUL, so a stored terminator does not become part of the text.
    // References in a REG_EXPAND_SZ value stay unexpanded.
    text->assign(buffer.data());
    return true;
}

bool WriteRegistryText(HKEY key, const char* name, const std::string& text)
{
    return RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                          static_cast<DWORD>(text.size() + 1)) == ERROR_SUCCESS;
}

bool ReadInstallPath(const std::string& subKey, std::string* path)
{
    HKEY key = NULL;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, InstallKeyPath(subKey).c_str(), 0, KEY_READ, &key) !=
        ERROR_SUCCESS)
        return false;
    bool ok = ReadRegistryText(key, "Path", path);
    RegCloseKey(key);
    return ok;
}

static HKEY CreateKey(const std::string& path)
{
    HKEY key = NULL;
    DWORD disposition = 0;
    // An existing key is opened with its other values kept.
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, NULL, REG_OPTION_NON_VOLATILE,
                        KEY_ALL_ACCESS, NULL, &key, &disposition) != ERROR_SUCCESS)
        return NULL;
    return key;
}

bool WriteInstallKey(const std::string& subKey, const std::string& path, DWORD type,
                     const std::string& exe)
{
    HKEY key = CreateKey(InstallKeyPath(subKey));
    if (!key)
        return false;
    // A false result does not undo values already written: when InstType fails, the new Path stays
    // and Exe is not touched.
    bool ok = WriteRegistryText(key, "Path", path);
    ok = ok && RegSetValueExA(key, "InstType", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&type),
                              sizeof(type)) == ERROR_SUCCESS;
    ok = ok && WriteRegistryText(key, "Exe", exe);
    RegCloseKey(key);
    return ok;
}

bool WriteUninstallEntry(const std::string& subKey, const std::string& displayName,
                         const std::string& uninstallString)
{
    HKEY key = CreateKey(UninstallKeyPath(subKey));
    if (!key)
        return false;
    bool ok = WriteRegistryText(key, "DisplayName", displayName);
    ok = ok && WriteRegistryText(key, "UninstallString", uninstallString);
    RegCloseKey(key);
    return ok;
}
