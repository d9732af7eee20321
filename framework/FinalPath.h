#pragma once
#include <string>

// The path the system resolves path to, links followed; false where it cannot say (the file is
// not there, or the system is older than Windows Vista, which has no file links either).
bool FinalPath(const std::string& path, std::string* final);
