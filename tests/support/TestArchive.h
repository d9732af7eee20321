#pragma once
#include <string>
#include <utility>
#include <vector>

// A picture or sound archive of named entries: 32-byte directory entries (name, offset from the
// entry's end, size), an empty end entry, then the entries' data.
std::string Archive(const std::vector<std::pair<std::string, std::string>>& entries);
