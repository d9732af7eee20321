/*
 * Takes the first argument out of a command line and quotes an argument so that it can be read
 * back. FirstArgument steps over the program name by simpler rules, then lets ReadArgument undo
 * the kind of quoting that QuoteArgument applies. Both directions copy two-byte characters whole,
 * because the second byte of a Shift-JIS character can have the value of a backslash.
 */
#include "uninst/CommandLine.h"

#include "framework/Sjis.h"

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Reads one argument from text[*pos] on; false when only blanks are left.
bool ReadArgument(const std::string& text, size_t* pos, std::string* out)
{
    size_t i = *pos;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    if (i >= text.size()) {
        *pos = i;
        return false;
    }
    out->clear();
    bool quoted = false;
    while (i < text.size()) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (IsSjisLeadByte(c) && i + 1 < text.size()) {
            *out += text[i];
            *out += text[i + 1];
            i += 2;
            continue;
        }
        // A run of backslashes is special only before a quote: three and a quote give one
        // backslash and a literal quote. After an even run the quote is left for the next pass,
        // which toggles the grouping.
        if (c == '\\') {
            size_t run = 0;
            while (i < text.size() && text[i] == '\\') {
                ++run;
                ++i;
            }
            if (i < text.size() && text[i] == '"') {
                out->append(run / 2, '\\');
                if (run % 2) {
                    *out += '"';
                    ++i;
                }
            } else {
                out->append(run, '\\');
            }
            continue;
        }
        if (c == '"') {
            // Inside quotes a doubled quote is a literal one.
            if (quoted && i + 1 < text.size() && text[i + 1] == '"') {
                *out += '"';
                i += 2;
                continue;
            }
            quoted = !quoted;
            ++i;
            continue;
        }
        if (!quoted && IsBlank(text[i]))
            break;
        *out += text[i];
        ++i;
    }
    *pos = i;
    return true;
}

}

std::string FirstArgument(const char* commandLine)
{
    std::string text = commandLine ? commandLine : "";
    size_t pos = 0;
    std::string program;
    // The program name: quotes group, backslashes are plain.
    while (pos < text.size() && IsBlank(text[pos]))
        ++pos;
    if (pos < text.size() && text[pos] == '"') {
        size_t end = text.find('"', pos + 1);
        pos = (end == std::string::npos) ? text.size() : end + 1;
    } else {
        while (pos < text.size() && !IsBlank(text[pos]))
            ++pos;
    }
    std::string argument;
    // An empty quoted argument and a missing one both end as "".
    if (!ReadArgument(text, &pos, &argument))
        return std::string();
    return argument;
}

std::string QuoteArgument(const std::string& argument)
{
    std::string out = "\"";
    size_t backslashes = 0;
    for (size_t i = 0; i < argument.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(argument[i]);
        if (IsSjisLeadByte(c) && i + 1 < argument.size()) {
            backslashes = 0;
            out += argument[i];
            out += argument[++i];
            continue;
        }
        if (c == '\\') {
            ++backslashes;
        } else if (c == '"') {
            // The n backslashes before the quote are already out, so n + 1 more make the 2n + 1
            // that mean a literal quote: a\"b becomes a\\\"b inside the outer quotes.
            out.append(backslashes + 1, '\\');
            backslashes = 0;
        } else {
            backslashes = 0;
        }
        out += argument[i];
    }
    out.append(backslashes, '\\');
    out += '"';
    return out;
}
