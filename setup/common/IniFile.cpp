/*
 * Reads setup.ini with its own parser and answers disk space queries. Each request opens the file,
 * loads it whole and lets LookUp walk it line by line, so nothing is cached between calls. Blanks
 * are dropped from all lines, which means that names and values lose their inner spaces too. A
 * null key makes LookUp return the section's key names, which GetKeyNames splits into a vector.
 */
#include "setup/common/IniFile.h"

#include <new>

#include "framework/MessageBox.h"
#include "framework/Sjis.h"
#include "setup/common/FileHandle.h"
#include "setup/common/InstallerMessage.h"
#include "setup/common/Text.h"

// Returns the bytes consumed, not the length of the line: "a b = c\r\n" gives "ab=c" and 9. The
// rest of an overlong line is consumed but not stored, so the next call starts on a new line.
size_t CIniFile::ReadLine(const char* text, size_t size, std::string* line)
{
    line->clear();
    size_t i = 0;
    while (i < size && text[i] != '\n' && text[i] != '\0') {
        char c = text[i++];
        if (c == ' ' || c == '\t')
            continue;
        // One byte past the limit shows whether a two-byte character was cut there.
        if (line->size() <= kMaxLine)
            line->push_back(c);
    }
    if (line->size() > kMaxLine)
        line->resize(SjisCutLength(line->data(), line->size(), kMaxLine));
    // A NUL is not consumed; LookUp sees it at the new position and stops there.
    if (i < size && text[i] == '\n')
        ++i;
    if (!line->empty() && line->back() == '\r')
        line->erase(line->size() - 1);
    return i;
}

static void AppendNoBlanks(std::string* out, const std::string& line, size_t from, size_t to)
{
    for (size_t i = from; i < to; ++i)
        if (line[i] != ' ' && line[i] != '\t')
            out->push_back(line[i]);
}

// Position of the first c at or after from, stepping over two-byte characters whole.
static size_t FindChar(const std::string& line, size_t from, char c)
{
    for (size_t i = from; i < line.size(); ++i) {
        unsigned char b = static_cast<unsigned char>(line[i]);
        // The second byte of a Shift-JIS character can equal ']': the bytes 0x83 0x5D are one
        // character. Without the step over it, a section name could end in the middle of a
        // character.
        if (IsSjisLeadByte(b) && i + 1 < line.size()) {
            ++i;
            continue;
        }
        if (line[i] == c)
            return i;
    }
    return std::string::npos;
}

// Returns the position of the closing bracket, or 0 when the line is no heading: "[Item]" gives
// "Item" and 5. If the bracket is missing, the rest of the line is the name.
size_t CIniFile::ParseSectionName(const std::string& line, std::string* name)
{
    name->clear();
    if (line.empty() || line[0] != '[')
        return 0;
    size_t end = FindChar(line, 1, ']');
    if (end == std::string::npos)
        end = line.size();
    AppendNoBlanks(name, line, 1, end);
    return end;
}

// Without '=' the whole line is the name. A heading therefore comes back with its '[' in front,
// which is how LookUp finds the end of a key list.
size_t CIniFile::ParseKeyName(const std::string& line, std::string* name)
{
    name->clear();
    size_t eq = FindChar(line, 0, '=');
    size_t end = (eq == std::string::npos) ? line.size() : eq;
    AppendNoBlanks(name, line, 0, end);
    return (eq == std::string::npos) ? line.size() : eq;
}

// Returns 0 when the key does not match, otherwise a nonzero position. The value ends at a second
// '=': "a=b=c" with key "a" gives "b" and 2.
size_t CIniFile::ParseKeyValue(const std::string& line, std::string* value, const char* key)
{
    value->clear();
    std::string name;
    size_t eq = FindChar(line, 0, '=');
    AppendNoBlanks(&name, line, 0, (eq == std::string::npos) ? line.size() : eq);
    if (!TextEqualNoCase(name.c_str(), key ? key : ""))
        return 0;
    // A key without '=' matches with an empty value. The 1 covers an empty line matched by an
    // empty key, which must not look like a miss.
    if (eq == std::string::npos)
        return line.size() ? line.size() : 1;
    size_t end = FindChar(line, eq + 1, '=');
    if (end == std::string::npos)
        end = line.size();
    AppendNoBlanks(value, line, eq + 1, end);
    if (!value->empty() && value->back() == '\r')
        value->erase(value->size() - 1);
    return eq + 1;
}

std::string CIniFile::LookUp(const char* data, size_t size, const char* section, const char* key,
                             const char* def)
{
    // The section is sought first; after that the key decides whether names are collected or one
    // value is sought.
    enum { SEEK_SECTION, LIST_KEYS, SEEK_KEY } state = SEEK_SECTION;
    std::string result;
    bool listed = false;
    std::string line, name;
    size_t pos = 0;
    while (data && pos < size && data[pos] != '\0') {
        size_t used = ReadLine(data + pos, size - pos, &line);
        if (used == 0)
            break;
        pos += used;
        if (state == SEEK_SECTION) {
            if (ParseSectionName(line, &name) && TextEqualNoCase(name.c_str(), section))
                state = key ? SEEK_KEY : LIST_KEYS;
        } else if (state == LIST_KEYS) {
            ParseKeyName(line, &name);
            if (!name.empty() && name[0] == '[')
                break;
            // The names with their NULs and the final empty name stay within the result.
            if (!name.empty() && result.size() + name.size() + 2 <= kMaxResult) {
                result += name;
                result.push_back('\0');
                listed = true;
            }
        } else {
            std::string value;
            if (ParseKeyValue(line, &value, key)) {
                result = CutText(value, kMaxResult);
                break;
            }
        }
    }
    if (listed) {
        // The second NUL ends the list: the keys "1:1" and "1:2" give 3 + 1 + 3 + 1 + 1 = 9 bytes.
        result.push_back('\0');
        return result;
    }
    // A key with an empty value gets the default as well, so callers cannot tell it from a missing
    // key.
    if (result.empty())
        result = def ? def : "";
    return result;
}

std::string CIniFile::GetProfileString(const char* section, const char* key,
                                       const char* def) const
{
    CFileHandle file;
    // Every failure in this method goes through LookUp without data, which returns the default.
    if (m_strPath.empty() || !file.Open(m_strPath.c_str(), FILE_MODE_READ))
        return LookUp(nullptr, 0, section, key, def);
    unsigned long long size = 0;
    // The limit keeps the size plus one within a 32-bit size_t and the read count within a DWORD.
    if (!file.GetSize64(&size) || size > 0x7FFFFFFFull)
        return LookUp(nullptr, 0, section, key, def);
    // One byte more than the file: the text always ends in a NUL.
    char* buffer = new (std::nothrow) char[static_cast<size_t>(size) + 1];
    if (!buffer) {
        InstallerMessageBox(m_hOwner, "メモリ確保に失敗しました。\nGetProfileString()",
                            "メモリエラー", MB_ICONINFORMATION);
        return LookUp(nullptr, 0, section, key, def);
    }
    size_t got = 0;
    // A read may deliver less than was asked for. If reading stops early, the part that arrived is
    // still searched.
    while (got < size) {
        DWORD want = static_cast<DWORD>(size - got);
        DWORD n = file.Read(buffer + got, want);
        if (n == 0)
            break;
        got += n;
    }
    buffer[got] = '\0';
    std::string result = LookUp(buffer, got, section, key, def);
    delete[] buffer;
    return result;
}

std::vector<std::string> CIniFile::GetKeyNames(const char* section) const
{
    std::vector<std::string> names;
    // The null key asks for the list of names. A missing file or section gives an empty text, and
    // so an empty vector.
    std::string list = GetProfileString(section, nullptr, "");
    size_t pos = 0;
    while (pos < list.size()) {
        size_t end = list.find('\0', pos);
        if (end == std::string::npos)
            end = list.size();
        // An empty name marks the end of the list.
        if (end == pos)
            break;
        names.push_back(list.substr(pos, end - pos));
        pos = end + 1;
    }
    return names;
}

unsigned long long CIniFile::GetDiskFreeBytes(char drive)
{
    char root[4] = {drive, ':', '\\', '\0'};
    typedef BOOL(WINAPI * FreeSpaceEx)(LPCSTR, PULARGE_INTEGER, PULARGE_INTEGER,
                                       PULARGE_INTEGER);
    // Looked up at run time, because the oldest Windows versions lack GetDiskFreeSpaceExA and a
    // direct import would keep the program from starting there.
    HMODULE kernel = GetModuleHandleA("kernel32.dll");
    FreeSpaceEx ex = kernel ? reinterpret_cast<FreeSpaceEx>(reinterpret_cast<void*>(
                                  GetProcAddress(kernel, "GetDiskFreeSpaceExA")))
                            : nullptr;
    if (ex) {
        ULARGE_INTEGER avail, total, free;
        if (!ex(root, &avail, &total, &free))
            return 0;
        // The space available to the calling user, which a quota can make smaller than the free
        // space of the disk.
        return avail.QuadPart;
    }
    DWORD spc = 0, bps = 0, freeClusters = 0, clusters = 0;
    if (!GetDiskFreeSpaceA(root, &spc, &bps, &freeClusters, &clusters))
        return 0;
    // Widened before multiplying: 64 sectors of 512 bytes and 200000 free clusters make
    // 6553600000, more than 32 bits hold.
    return static_cast<unsigned long long>(spc) * bps * freeClusters;
}

DWORD CIniFile::GetBytesPerSector(char drive) const
{
    char root[4] = {drive, ':', '\\', '\0'};
    DWORD spc = 0, bps = 0, freeClusters = 0, clusters = 0;
    if (!GetDiskFreeSpaceA(root, &spc, &bps, &freeClusters, &clusters) || spc == 0xFFFF) {
        ShowSystemMessageBox(m_hOwner, "Error in GetDiskFreeSpace() call", "Error", MB_ICONERROR);
        return 0;
    }
    return bps;
}

// Reads the leading digits only: "12MB" gives 12, and an empty text or one without a leading digit
// gives 0.
unsigned long long ParseIniNumber(const std::string& text)
{
    unsigned long long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            break;
        unsigned digit = static_cast<unsigned>(c - '0');
        // Tested before multiplying, so the value cannot wrap; a number too large returns the
        // highest value instead. 18446744073709551615 still fits, one more does not.
        if (value > (~0ull - digit) / 10)
            return ~0ull;
        value = value * 10 + digit;
    }
    return value;
}
