#pragma once
#include <string>

// The install folder that the install key's Path names, as the uninstaller takes it. The value
// is outside input (an earlier version, or a hand, may have written it): only a plain folder of
// a drive is one the uninstaller empties. setup counts a game registered at any other folder as
// not installed, so that it can be installed again over the registration.

enum RegisteredFolderState {
    RFS_USABLE = 0,
    // No "X:\dir\": relative, drive- or root-relative, UNC, a part that steps out, too long.
    RFS_NO_FOLDER_PATH,
    // A link: what lies behind it belongs elsewhere.
    RFS_LINK,
};

// Whether the uninstaller would take path, as registered, for its install folder; folder gets
// the form "X:\dir\" (a trailing backslash added when missing) when it would (RFS_USABLE) and
// stays as it is otherwise. A drive root "X:\" is taken.
RegisteredFolderState CheckRegisteredFolder(const std::string& path, std::string* folder);
