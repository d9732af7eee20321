#pragma once
#include <windows.h>

struct MessageWindow;

const int kMaxChoices = 15;
const size_t kChoiceTextSize = 256;

// One choice of the current selection; x and y are relative to the window.
struct ChoiceRecord {
    short x, y;
    short width, height;
    DWORD reserved[2];
    char text[kChoiceTextSize];
};

extern ChoiceRecord g_choices[kMaxChoices];
extern int g_choiceCount;
extern int g_choiceHover;     // -1 none
extern int g_choiceGreyStyle; // 1: choices not highlighted are grey; 0: a blue plate marks it

// Lays the choices out in win from the first choice's position; the hovered one (or none) in
// g_textColor, the others grey in the grey style.
void LayoutChoices(MessageWindow* win);
// Inclusive screen rectangle of choice i: the common horizontal extent of choice 0, its own rows.
RECT ChoiceRect(const MessageWindow* win, int i);
// The choice whose rows hold (x, y) inside the common extent, or -1.
int ChoiceAt(const MessageWindow* win, int x, int y);
