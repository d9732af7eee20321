/*
 * Reports a machine registry key as present only when it opens for reading.
 */
#include "support/TestRegistry.h"

#include <windows.h>

bool MachineKeyExists(const std::string& path)
{
    HKEY key = NULL;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}
