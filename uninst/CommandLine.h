#pragma once
#include <string>

// The first argument behind the program name of a command line (as GetCommandLineA gives it),
// by the rules of the C runtime: blanks and tabs separate, double quotes group, 2n backslashes
// before a quote give n and the quote groups, 2n+1 give n and a literal quote. Two-byte
// characters are taken whole. "" when there is none.
std::string FirstArgument(const char* commandLine);

// One argument quoted so that FirstArgument (and the C runtime) reads it back unchanged.
std::string QuoteArgument(const std::string& argument);
