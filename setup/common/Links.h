#pragma once
#include <string>

// Links inside an install: a folder or file that leads somewhere else (a symbolic link, a
// junction, or any other reparse point). The installers never write or delete through one.

// true when path exists and is a link: a reparse point, a file whose final path is not the path
// itself (a file link that the system does not mark), or a name that is taken but cannot be
// opened (a link that leads nowhere).
bool IsLink(const std::string& path);

// The first existing link on the way from folder (a path with its trailing backslash) to the
// relative name in it: the folder itself when checkFolder, each folder of name, and name's last
// part when checkLast. "" when there is none.
std::string FindLinkOnTheWay(const std::string& folder, const std::string& name, bool checkFolder,
                             bool checkLast);

// true when the file at path has more names than this one (a hard link): what is written into it
// is written into each of them.
bool HasOtherNames(const std::string& path);
