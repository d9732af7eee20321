#pragma once

struct Graphic;

// The mask of mask wipes: one Graphic (800 × 600 bytes of pixels once loaded), ended by −1.
extern Graphic** g_ppMaskPicture;

// Replaces g_ppSprites by count zero-filled records, each with a one-byte pixel block, a
// 1,024-byte palette and a one-byte alpha block; false, with the old array kept, when count is
// below 1 or memory runs out.
bool MakeSpriteRecords(int count);
// Frees g_ppSprites with every record and its pictures.
void FreeSpriteRecords();
bool MakeMaskRecord();
void FreeMaskRecord();
