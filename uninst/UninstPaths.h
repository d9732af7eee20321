#pragma once
#include <string>

#include "setup/common/Text.h"

// Path rules of the uninstaller. Everything it deletes is named by setup.ini or the registry,
// which are outside input: a name is only used when it stays inside the folder it is joined to.
// All scans are Shift-JIS aware (a trail byte 0x5C is no separator).

// The folder as the file functions take it: without its trailing backslash, except for a drive
// root, which keeps it ("X:" alone would name the drive's current folder).
std::string FolderForRemoval(const std::string& folder);

// Compares without regard to the case of ASCII letters; the bytes of two-byte characters are
// compared as they are.
bool EqualsNoCase(const std::string& a, const std::string& b);

// A registry sub-key from setup.ini that names one key below its parent: not empty, at most 255
// characters, no control characters and no empty part (no leading, trailing or doubled
// backslash, which would name the parent, or a key beside it, instead).
bool IsConfinedSubKey(const std::string& subKey);
