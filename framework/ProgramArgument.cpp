/*
 * Scans a command line for its first argument that is not empty, so that for "" "a b" the result
 * is a b.
 */
#include "framework/ProgramArgument.h"

std::string FirstNonEmptyArgument(const char* arguments)
{
    const char* p = arguments ? arguments : "";
    while (*p) {
        while (*p == ' ' || *p == '\t')
            ++p;
        if (!*p)
            break;
        std::string arg;
        bool quoted = false;
        for (; *p && (quoted || (*p != ' ' && *p != '\t')); ++p) {
            if (*p == '"') {
                // Inside quotes, "a ""b""" gives a "b"; the extra step skips the second quote of
                // each pair.
                if (quoted && p[1] == '"') {
                    arg += '"';
                    ++p;
                } else {
                    quoted = !quoted;
                }
            } else {
                arg += *p;
            }
        }
        if (!arg.empty())
            return arg;
    }
    return std::string();
}
