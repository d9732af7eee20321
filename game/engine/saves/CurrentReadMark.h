#pragma once

// The read marks at the root script's position (file, section, label and line).

// Records the root script's current line under the current key.
void MarkCurrentLineRead();
// The highest line marked under the root script's current key; 0 when none is.
int CurrentLineReadMark();
// Marks the current line, then writes readal.dat; false when readal.dat was not written.
bool SaveReadMarks();
