#pragma once
#include <string>

// The first non-empty argument of the arguments after the program name (WinMain's command
// line), split as the C runtime splits them: blanks separate, double quotes group, a doubled
// quote inside quotes is one quote. Empty when there is none.
std::string FirstNonEmptyArgument(const char* arguments);
