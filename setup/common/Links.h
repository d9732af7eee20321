#pragma once
#include <string>

// Links inside an install: a folder or file that leads somewhere else (a symbolic link, a
// junction, or any other reparse point). The installers never write or delete through one.

// true when path exists and is a link: a reparse point, or a file whose final path is not the
// path itself (a file link that the system does not mark).
bool IsLink(const std::string& path);

// The first existing link on the way from folder (a path with its trailing backslash) to the
// relative name in it: the folder itself when checkFolder, each folder of name, and name's last
// part when checkLast. "" when there is none.
std::string FindLinkOnTheWay(const std::string& folder, const std::string& name, bool checkFolder,
                             bool checkLast);
