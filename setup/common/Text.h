#pragma once
#include <string>

// Shift-JIS aware text helpers of the installer programs.

// Equal without regard to ASCII case; the bytes of two-byte characters compare exactly.
bool TextEqualNoCase(const char* a, const char* b);
// The first n bytes of text equal prefix's without regard to case (n = prefix's length).
bool TextStartsWithNoCase(const char* text, const char* prefix);
// The last character is a backslash (a trail byte 0x5C is not one).
bool EndsWithBackslash(const std::string& text);
// Adds a backslash at the end when the last character is none.
void AddBackslash(std::string* text);
// Drops one trailing backslash.
void DropBackslash(std::string* text);
// A message of format with text for its one %s.
std::string FormatText(const char* format, const std::string& text);
// The text cut to at most max bytes on a whole character.
std::string CutText(const std::string& text, size_t max);

// A relative name that cannot leave the folder it is joined to: not empty, at most 260 bytes, no
// drive or colon, not rooted, no empty, "." or ".." part (nor any part of dots and blanks only,
// which the file functions shorten to one of those), no control characters or " < > |.
// Backslashes and slashes both separate.
bool IsConfinedName(const std::string& name);
// Index of the last backslash or slash that is a whole character; npos when there is none.
size_t LastSeparator(const std::string& text);
// The directory part of a name with its trailing separator ("" when there is none).
std::string DirectoryPart(const std::string& name);
// The part behind the last backslash or slash.
std::string FileNamePart(const std::string& path);
