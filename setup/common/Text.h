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
// The text cut to at most max bytes on a whole character.
std::string CutText(const std::string& text, size_t max);
