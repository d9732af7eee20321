#pragma once
#include <windows.h>

#include <cstddef>

// The memo text that the caption and saved games carry; the caption is the title alone, or
// "title － memo" when the memo is not empty.
extern char g_memo[64];

// The message text's colour, and its shadow: low 24 bits the shadow colour, top byte the shadow
// offset in pixels (0: none). Both 0 until the fnt command sets them.
extern COLORREF g_textColor;
extern unsigned g_textShadow;

const size_t kCaptionSize = 160;
// The caption text of g_windowTitle and g_memo into out (kCaptionSize bytes).
char* BuildWindowCaption(char* out);
// Sets the main window's caption from g_windowTitle and g_memo.
void UpdateWindowCaption();

// The reg value of rand for the calendar time `seconds`: one step of the generator seeded with
// it, held to 0 ... n (n at least 0).
int RandomFromTime(unsigned seconds, int n);

// How float 11 opens a file (ShellOpen); tests put their own in.
typedef HINSTANCE (*ShellOpener)(const char* file, const char* parameters, const char* folder,
                                 int show);
ShellOpener SetShellOpener(ShellOpener opener);
