#pragma once
#include <windows.h>

#include "game/graphics/PictureFile.h"

struct VpkHandle;

enum BlendMode {
    BLEND_ALPHA = 0,
    BLEND_ADD = 1,
    BLEND_BLACK = 2,
    BLEND_WHITE = 3,
};

enum ColorFilter {
    FILTER_NONE = 0,
    FILTER_MONO = 1,
    FILTER_SEPIA = 2,
    FILTER_RED = 3,
    FILTER_BLUE = 4,
    FILTER_NEGATIVE = 5,
    FILTER_WARM = 6,
    FILTER_GREEN = 7,
    FILTER_DEEP_RED = 8,
};

// LoadGraphic's mode that loads a transition mask (an 8-bit plane of 800 × 600).
const int GRAPHIC_MODE_MASK = 6;
const int GRAPHIC_NAME_SIZE = 16;
// The type of a voice-driven sequence.
const BYTE SEQUENCE_VOICE = 2;
const BYTE SEQUENCE_BLINK = 1;

// The animation state of one sequence of a kind-2 picture.
struct PartState {
    WORD stepCount;
    WORD step;
    DWORD enabled;   // 1 animates; 0 shows the rest frame
    WORD countdown;  // draws left before the next blink
    int rect[4];     // x, y, width, height of the group, relative to the picture
};

// The record of one shown picture. Buffers are from calloc (free them with free): pixels,
// palette, alpha, animTable, partStates (each entry and the array) and partBuffers (likewise).
struct Graphic {
    Graphic* next;
    short x, y;
    short width, height;
    signed char stripsMinus1;
    BYTE kind;
    BYTE blend;
    signed char frame;
    RGBQUAD* palette;
    BYTE* pixels;
    BYTE* alpha;
    char name[GRAPHIC_NAME_SIZE];
    BYTE displayMode;
    BYTE anchor;
    BYTE* animTable;
    WORD frameCount;
    WORD sequenceCount;
    WORD sequence;
    WORD step;
    PartState** partStates;
    BYTE** partBuffers;
};

// The end entry of the pointer lists.
#define GRAPHIC_LIST_END(type) reinterpret_cast<type>(static_cast<INT_PTR>(-1))

void LoadGraphic(Graphic* g, const char* name, int mode, VpkHandle* archive, int applyFilter);
// The message of a picture that cannot be loaded: "不正なグラフィック指定：" and what (a name or
// a path), under the caption of a file that is not there (found false) or cannot be read.
void ReportPictureError(const char* what, bool found);
// The same from a file image already in memory; false (g unchanged) when it is malformed or
// memory runs out. Used by LoadGraphic once the file has been read.
bool DecodeGraphic(Graphic* g, const BYTE* data, size_t size, int mode);

void SetGraphicPos(Graphic* g, WORD x, WORD y, BYTE stripsMinus1);
// The frame at that step of that sequence; 0 for a sequence or step the picture does not have.
short GetGraphicSequenceFrame(const Graphic* g, int sequence, WORD step);
// The step count of a sequence; 0 for a sequence the picture does not have.
WORD GetGraphicSequenceLength(const Graphic* g, int sequence);
// The sequence's type byte; 0 for a sequence the picture does not have.
BYTE GetGraphicSequenceType(const Graphic* g, int sequence);

void FilterGraphicFrames(Graphic* g, int filter);
void FilterGraphicParts(Graphic* g, int filter);
void FreeGraphicParts(Graphic* g);
void FreeGraphicPartBuffers(Graphic* g);
// Frees everything the loader gave the record and clears it.
void FreeGraphic(Graphic* g);

// Entry i of partBuffers and its size in pixels (the loader keeps the sizes behind the end
// entry); false for an index past the end.
bool GetPartBuffer(const Graphic* g, int i, BYTE** pixels, int* width, int* height);

// The sequences of a picture read in ascending order with one pass over its table: moving on to
// the next sequence costs one record, where the lookups above walk from the table's head. The
// readings are those of GetGraphicSequenceFrame, GetGraphicSequenceLength and
// GetGraphicSequenceType.
class CSequenceCursor {
public:
    explicit CSequenceCursor(const Graphic* g);
    // Moves to the sequence; false (readings 0) for one the picture does not have.
    bool Seek(int sequence);
    short Frame(WORD step) const;
    WORD Length() const;
    BYTE Type() const;

private:
    const Graphic* m_pGraphic;
    const BYTE* m_pRecord;
    int m_nSequence;
    bool m_bValid;
};

// The part buffers of a kind-2 picture with the list counted once, for the many lookups of a draw.
class CPartBufferList {
public:
    explicit CPartBufferList(const Graphic* g);
    // As GetPartBuffer.
    bool Get(int i, BYTE** pixels, int* width, int* height) const;

private:
    const Graphic* m_pGraphic;
    size_t m_nCount;
};

// The routine of a filter number applied in place to (x, y, w, h) of surface.
class CSurface;
void ApplyFilterRoutine(CSurface* surface, int filter, int x, int y, int w, int h);
