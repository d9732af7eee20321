#pragma once
#include <string>

// Whether the key path exists under HKEY_LOCAL_MACHINE.
bool MachineKeyExists(const std::string& path);
