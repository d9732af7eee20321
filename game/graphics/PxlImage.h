#pragma once
#include <windows.h>

#include "game/graphics/Surface.h"

// One frame rectangle of a kind-2 picture (one per group).
struct PxlFrameRect {
    int x, y, w, h;
};

// A decoded multi-frame picture file (the CG album's pictures): the picture or its stacked
// frames in a surface; for kind 2 the part pictures as heap blocks with a rectangle per group.
class CPxlImage {
public:
    CPxlImage();
    ~CPxlImage();

    // Decodes a whole file image (of size bytes) by its kind and frees the image (delete[]).
    // 1 when the image was decoded or is of a kind that decodes nothing; 0 when it is malformed
    // or memory runs out, and then the picture is left as it was.
    int Load(BYTE* image, DWORD size);
    void FreeFrames();
    void Release();
    // Frame step of sequence seq; 0 without a table or for a sequence or step it does not have.
    WORD GetSequenceFrame(int seq, int step) const;
    // Steps of sequence seq; 1 without a table, 0 for a sequence it does not have.
    WORD GetSequenceLength(int seq) const;

    HWND m_hWnd;
    int m_nKind;
    CSurface m_Surface;
    BYTE** m_ppFrameBlocks;     // kind 2: the blocks, ended by −1
    PxlFrameRect* m_pFrameRects; // kind 2: one per group
    BYTE* m_pAnimTable;
    WORD m_nFrameCount;
    WORD m_nSequenceCount;
    DWORD m_nAnimTableSize;

private:
    CPxlImage(const CPxlImage&) = delete;
    CPxlImage& operator=(const CPxlImage&) = delete;
    // 1 ok, 0 no memory.
    int MakeSurface(int width, int height);
};
