/*
 * Reads script lines in Shift-JIS and turns them into bounded message text. CopyMessageLine takes
 * an optional bracketed speaker first, then the body, replacing variable escapes with their script
 * values and leaving the other accepted escapes in the message for later readers. The small
 * readers take a cursor and return it moved past what they consumed, so callers continue from the
 * returned pointer. Walking goes character by character, because the second byte of a two-byte
 * character can equal "\", "[" or "]". Writes are limited by the destination size, with room kept
 * for the NUL.
 */
#include "game/engine/message/MessageText.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "framework/Sjis.h"
#include "game/engine/script/ScriptContext.h"

// Returns 0 at the NUL, so a caller that steps by this must test for the end itself. A lead byte
// with nothing after it counts as 1, which keeps a step from passing the NUL.
size_t CharBytes(const char* text)
{
    unsigned char c = static_cast<unsigned char>(text[0]);
    if (c == 0)
        return 0;
    if (IsSjisLeadByte(c) && text[1] != '\0')
        return 2;
    return 1;
}

bool IsClosingMark(unsigned code)
{
    switch (code) {
    case 0x8141: case 0x8142: case 0x8148: case 0x8149: case 0x8166:
    case 0x8168: case 0x816A: case 0x8176: case 0x8178:
        return true;
    }
    return false;
}

// The lead byte goes in the high half: bytes 0x81 0x42 give 0x8142. Fewer than two bytes left give
// 0, which matches no closing mark.
unsigned CodeAt(const char* text)
{
    if (text[0] == '\0' || text[1] == '\0')
        return 0;
    return (static_cast<unsigned char>(text[0]) << 8) | static_cast<unsigned char>(text[1]);
}

namespace {
bool IsNewLineEscape(const char* p)
{
    return IsEscapeChar(p[0]) && (p[1] == 'n' || p[1] == 'N');
}
}

// True when the text at next is the end, a new line, or one hanging character ("@" or a closing
// mark) not followed by another closing mark or a full-width space.
bool KeepsLine(const char* next)
{
    if (next[0] == '\0')
        return true;
    if (next[0] == '\\' && (next[1] == 'n' || next[1] == 'N'))
        return true;
    unsigned n = CodeAt(next);
    if (!(IsClosingMark(n) || next[0] == '@'))
        return false;
    // What follows the hanging character; never read past the NUL.
    const char* after = next + (next[1] != '\0' ? 2 : 1);
    if (IsNewLineEscape(after) && after[0] == '\\')
        return true;
    // At the end of the text this is 0, so a single hanging character that ends the message still
    // keeps the line.
    unsigned n2 = CodeAt(after);
    return !(IsClosingMark(n2) || n2 == 0x8140);
}

// Consumes the whole identifier even when name is too small: with size 4, "abcdef" stores "abc"
// and the cursor still lands after "f". The result may be an empty name.
const char* ReadVariableName(const char* cursor, char* name, size_t size)
{
    size_t n = 0;
    while (true) {
        char c = *cursor;
        bool ident = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                     c == '_';
        if (!ident)
            break;
        if (n + 1 < size)
            name[n++] = c;
        ++cursor;
    }
    if (size)
        name[n] = '\0';
    return cursor;
}

// name must hold kVoiceNameMax + 1 bytes. Longer names are cut, but their remaining bytes are
// still consumed so that they don't turn up as message text.
const char* ReadVoiceName(const char* cursor, char* name)
{
    size_t n = 0;
    while (true) {
        unsigned char c = static_cast<unsigned char>(*cursor);
        if (c == 0 || IsSjisLeadByte(c) || c == '[' || IsEscapeChar(static_cast<char>(c)))
            break;
        // Only the pair CR LF ends the name; a CR alone is taken as part of it.
        if (c == '\r' && cursor[1] == '\n')
            break;
        if (n < kVoiceNameMax)
            name[n++] = static_cast<char>(c);
        ++cursor;
    }
    name[n] = '\0';
    return cursor;
}

void VoiceEscapePath(const char* name, char* path, size_t size)
{
    // The variable's text is put directly before the name with no separator, so "voice/" and "a01"
    // give "voice/a01". Without the variable the name is the path.
    const ScriptNode* cv = LookupScriptVar("cv");
    std::string joined = cv ? std::string(NodeText(cv)) + name : std::string(name);
    SjisCopy(path, size, joined.c_str());
}

// The result points into the variable's own text, into work, or at a constant empty string, so use
// it before work is reused or the variable changes. An unknown name or a variable without a value
// reads as empty.
const char* VariableText(const char* name, char* work, size_t size)
{
    if (!name[0] || size == 0)
        return "";
    ScriptNode* node = LookupScriptVar(name);
    if (!node || !node->value)
        return "";
    if (node->sigil == SIGIL_STRING)
        return NodeText(node);
    if (node->sigil == SIGIL_INT) {
        int v = 0;
        std::memcpy(&v, node->value, 4);
        std::snprintf(work, size, "%d", v);
        return work;
    }
    if (node->sigil == SIGIL_FLOAT) {
        float f = 0;
        std::memcpy(&f, node->value, 4);
        std::snprintf(work, size, "%g", static_cast<double>(f));
        return work;
    }
    return "";
}

size_t AppendText(char* dst, size_t size, const char* src, size_t srcLen)
{
    if (!dst || size == 0 || !src)
        return 0;
    // The bounded scan keeps have at size - 1 or less, so the subtraction below can't wrap even if
    // dst has no NUL. With size 8 and 5 bytes present, 2 more may be added.
    size_t have = strnlen(dst, size - 1);
    size_t n = SjisCutLength(src, srcLen, size - 1 - have);
    std::memcpy(dst + have, src, n);
    dst[have + n] = '\0';
    return n;
}

namespace {
// A bounded writer into the message.
struct Out {
    char* dst;
    size_t limit; // bytes that may be written before the NUL
    size_t n;
    // Writes all of len or nothing, so a two-byte character or an escape is never stored in half.
    bool Put(const char* p, size_t len)
    {
        if (n + len > limit)
            return false;
        std::memcpy(dst + n, p, len);
        n += len;
        return true;
    }
};
}

// speaker, when given, must hold kSpeakerSize bytes, and is left untouched if the line doesn't
// open with "[". speakerInMessage also keeps the bracketed name in dst.
MessageCopy CopyMessageLine(const char* line, char* dst, size_t size, size_t reserve,
                            char* speaker, int speakerInMessage)
{
    MessageCopy result = {0, 0, 0, 0};
    if (!dst || size == 0)
        return result;
    dst[0] = '\0';
    // Size 100 with reserve 10 leaves 89 bytes for text. The test prevents the unsigned
    // subtraction from wrapping when reserve takes the whole buffer; the limit is then 0.
    Out out = {dst, size - 1 > reserve ? size - 1 - reserve : 0, 0};
    const char* p = line ? line : "";
    unsigned char first = static_cast<unsigned char>(*p);
    // A line opening with any other byte is not message text and gives an empty dst and a zero
    // result.
    if (!(IsEscapeChar(*p) || *p == '[' || IsSjisLeadByte(first))) {
        return result;
    }

    if (*p == '[') {
        result.hadSpeaker = 1;
        char name[kSpeakerSize * 2];
        size_t nameLen = 0;
        auto addName = [&](const char* s, size_t len) {
            size_t room = kSpeakerSize - 1 - nameLen;
            size_t cut = SjisCutLength(s, len, room);
            std::memcpy(name + nameLen, s, cut);
            nameLen += cut;
            return cut;
        };
        if (speakerInMessage)
            out.Put("[", 1);
        ++p;
        while (*p && *p != ']') {
            // A backslash here starts a variable whatever letter follows it; the letter is skipped
            // and the name read after it.
            if (*p == '\\' && p[1] != '\0') {
                char var[256];
                char work[32];
                p = ReadVariableName(p + 2, var, sizeof(var));
                const char* text = VariableText(var, work, sizeof(work));
                size_t cut = addName(text, std::strlen(text));
                // The message keeps the inserted name too: the page drawn again and the backlog
                // read the name from it. A "]" of the text would end the part there.
                for (size_t i = 0; speakerInMessage && i < cut;) {
                    size_t len = CharBytes(text + i);
                    // CharBytes looks past the cut, so a lead byte left last in the cut part would
                    // count as 2 and copy a byte that isn't in the name.
                    if (len > cut - i)
                        break;
                    if (text[i] != ']')
                        out.Put(text + i, len);
                    i += len;
                }
                continue;
            }
            size_t len = CharBytes(p);
            if (speakerInMessage)
                out.Put(p, len);
            addName(p, len);
            p += len;
        }
        name[nameLen] = '\0';
        if (speaker)
            std::memcpy(speaker, name, nameLen + 1);
        if (*p == ']') {
            if (speakerInMessage)
                out.Put("]", 1);
            ++p;
        }
    }

    bool stop = false;
    while (*p && !stop) {
        unsigned char c = static_cast<unsigned char>(*p);
        // A lead byte cut off by the end of the line, or a character that no longer fits, ends the
        // message.
        if (IsSjisLeadByte(c)) {
            size_t len = CharBytes(p);
            if (len < 2 || !out.Put(p, 2))
                break;
            ++result.characterCount;
            p += 2;
            continue;
        }
        if (!IsEscapeChar(*p)) {
            ++p; // a stray single byte has no place in a message
            continue;
        }
        char letter = p[1];
        switch (letter) {
        // The escape's argument runs to the next two-byte character, "[" or escape, and is copied
        // with it as one unit: it is kept whole or the message ends before it.
        case 'c': case 'C': {
            const char* end = p + 2;
            while (*end && !IsSjisLeadByte(static_cast<unsigned char>(*end)) && *end != '[' &&
                   !IsEscapeChar(*end))
                ++end;
            if (!out.Put(p, static_cast<size_t>(end - p)))
                stop = true;
            p = end;
            break;
        }
        // The escape stays as the last thing in the message, and the rest of the line is not read.
        case 'f': case 'F': case 'i': case 'I':
            out.Put(p, 2);
            result.endedByEscape = 1;
            stop = true;
            break;
        case 'n': case 'N':
            if (!out.Put(p, 2))
                stop = true;
            p += 2;
            break;
        case 's': case 'S': {
            char var[256];
            char work[32];
            p = ReadVariableName(p + 2, var, sizeof(var));
            const char* text = VariableText(var, work, sizeof(work));
            // Unlike the other pieces, a value too long is cut to the room left instead of being
            // refused. Put keeps n at or below limit, so this difference can't wrap.
            size_t len = SjisCutLength(text, std::strlen(text), out.limit - out.n);
            out.Put(text, len);
            break;
        }
        default:
            // A digit escape stays as two bytes in the message but counts as one character.
            if (letter >= '0' && letter <= '9') {
                if (!out.Put(p, 2))
                    stop = true;
                ++result.characterCount;
                p += 2;
            } else {
                stop = true; // any other letter, or none, ends the message
            }
            break;
        }
    }
    dst[out.n] = '\0';
    result.length = out.n;
    return result;
}
