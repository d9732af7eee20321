#pragma once
#include <windows.h>

#include <string>
#include <vector>

// The installer programs' reader of setup.ini: every call reads and scans the whole file again,
// so a value changed on disk is seen at once. Blanks and tabs are dropped anywhere in a line.
class CIniFile {
public:
    // A line holds at most this many characters (the rest of a longer line is skipped).
    static constexpr size_t kMaxLine = 1023;
    // A result (a value, or a section's key names with their NULs and the final empty name)
    // holds at most this many bytes.
    static constexpr size_t kMaxResult = 4095;

    CIniFile() : m_hOwner(NULL) {}

    void SetOwner(HWND owner) { m_hOwner = owner; }
    HWND GetOwner() const { return m_hOwner; }
    void SetFile(const char* path) { m_strPath = path ? path : ""; }
    const std::string& GetFile() const { return m_strPath; }

    // The key's value; with a null key the section's key names, each ended by a NUL, the list
    // ended by an empty name. The default (null counts as "") when nothing was found or the
    // value is empty.
    std::string GetProfileString(const char* section, const char* key, const char* def) const;
    // The key names of a section, in file order.
    std::vector<std::string> GetKeyNames(const char* section) const;

    // The same lookup over a file's bytes.
    static std::string LookUp(const char* data, size_t size, const char* section, const char* key,
                              const char* def);

    // Bytes free to the caller on the drive's root folder; 0 when that cannot be learned.
    static unsigned long long GetDiskFreeBytes(char drive);
    // Bytes per sector of the drive's root folder; 0 after the message when that fails.
    DWORD GetBytesPerSector(char drive) const;

    // The next line of text[0..size) into line (blanks and tabs left out, a final carriage return
    // dropped, at most kMaxLine characters); the bytes consumed, the line feed included.
    static size_t ReadLine(const char* text, size_t size, std::string* line);
    // Non-zero when the line begins with "[": the name behind it up to "]" or the end.
    static size_t ParseSectionName(const std::string& line, std::string* name);
    // The text before the first "=" (or the whole line); the position of the "=".
    static size_t ParseKeyName(const std::string& line, std::string* name);
    // Non-zero when the text before "=" is key: the value behind it up to the next "=".
    static size_t ParseKeyValue(const std::string& line, std::string* value, const char* key);

private:
    HWND m_hOwner;
    std::string m_strPath;
};

// Parses a decimal number of a setup.ini value (64-bit, unsigned); 0 when it holds none.
unsigned long long ParseIniNumber(const std::string& text);
