/*
 * Turns a whole picture file in memory into drawable pixels. Load checks the data first, then
 * branches on the header's kind: single pictures and stacked animation frames are decoded into
 * m_Surface, part pictures into separate heap blocks with a rectangle per group. The animation
 * table is copied out of the file, so the sequence queries still work after the file image is
 * freed.
 */
#include "game/graphics/PxlImage.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "game/graphics/Graphic.h"
#include "game/graphics/PictureFile.h"
#include "framework/AppServices.h"

namespace {

// Lends CSurface's clipped copy and clear to a plain block of width × height × 4 bytes. The view
// does not own the block, and CSurface's destructor frees nothing, so the block outlives it.
struct CBlockView : CSurface {
    CBlockView(BYTE* pixels, int width, int height) { AttachBits(width, height, 32, pixels); }
};

} // namespace

CPxlImage::CPxlImage()
    : m_hWnd(nullptr), m_nKind(0), m_ppFrameBlocks(nullptr), m_pFrameRects(nullptr), m_pAnimTable(nullptr),
      m_nFrameCount(0), m_nSequenceCount(0), m_nAnimTableSize(0)
{
}

CPxlImage::~CPxlImage()
{
    // Needed here because CSurface's own destructor frees no pixels.
    Release();
}

void CPxlImage::FreeFrames()
{
    if (m_ppFrameBlocks) {
        // The list has no stored length; the end marker alone stops the walk. A null entry does
        // not end it, and free accepts null.
        for (size_t i = 0; m_ppFrameBlocks[i] != GRAPHIC_LIST_END(BYTE*); ++i)
            std::free(m_ppFrameBlocks[i]);
        std::free(m_ppFrameBlocks);
        m_ppFrameBlocks = nullptr;
    }
    std::free(m_pFrameRects);
    m_pFrameRects = nullptr;
}

void CPxlImage::Release()
{
    m_Surface.Release();
    FreeFrames();
    std::free(m_pAnimTable);
    m_pAnimTable = nullptr;
    m_nAnimTableSize = 0;
}

int CPxlImage::MakeSurface(int width, int height)
{
    // A surface of the right size is used again with its old pixels still in it; a new one starts
    // zeroed.
    if (m_Surface.HasPixels() && m_Surface.GetWidth() == width && m_Surface.GetHeight() == height)
        return 1;
    m_Surface.Release();
    return m_Surface.Create(m_hWnd, width, height, 32, SURFACE_HEAP, AppMMXFlag(), 0) == SURFACE_OK;
}

WORD CPxlImage::GetSequenceFrame(int seq, int step) const
{
    AnimRecord record;
    if (!m_pAnimTable || !FindAnimRecord(m_pAnimTable, m_nAnimTableSize, seq, &record) || step < 0 ||
        step >= record.count)
        return 0;
    return ReadU16(record.frames + 2 * step);
}

WORD CPxlImage::GetSequenceLength(int seq) const
{
    if (!m_pAnimTable)
        return 1;
    AnimRecord record;
    return FindAnimRecord(m_pAnimTable, m_nAnimTableSize, seq, &record) ? record.count : 0;
}

int CPxlImage::Load(BYTE* image, DWORD size)
{
    PictureHeader h;
    std::vector<PartLayout> parts;
    bool valid = image && ReadPictureHeader(image, size, &h) && CheckPictureData(image, size, h, &parts);
    // This kind reads a palette directly behind the header, so the file must reach to the
    // palette's end.
    if (valid && h.kind == static_cast<signed char>(PIC_INDEXED_ALPHA))
        valid = size >= PIC_HEADER_SIZE + PIC_PALETTE_SIZE;
    if (!valid) {
        delete[] image;
        return 0;
    }
    int result = 1;
    const int width = h.width;
    const int rows = h.rows;
    // Every case leaves by break, failures included, so the image is freed once at the end.
    switch (h.kind) {
    case static_cast<signed char>(PIC_INDEXED_ALPHA): {
        size_t count = static_cast<size_t>(width) * rows;
        std::vector<BYTE> index, alpha;
        try {
            index.resize(count);
            alpha.resize(count);
        } catch (const std::bad_alloc&) {
            result = 0;
            break;
        }
        if (!MakeSurface(width, rows)) {
            result = 0;
            break;
        }
        m_nKind = h.kind;
        // Colour indexes and alpha values come out as two separate planes of width × rows bytes,
        // which are then joined row by row through the palette.
        DecodePixelRuns(image, size, h.offBits, index.data(), alpha.data(), count);
        for (int y = 0; y < rows; ++y)
            ExpandIndexedAlpha(image + PIC_HEADER_SIZE, &index[static_cast<size_t>(y) * width],
                               &alpha[static_cast<size_t>(y) * width], width, m_Surface.PixelAt(0, y));
        break;
    }
    case PIC_RGB: {
        m_nFrameCount = 1;
        m_nSequenceCount = 1;
        if (h.height < 1)
            break;
        if (!MakeSurface(width, rows)) {
            result = 0;
            break;
        }
        m_nKind = h.kind;
        size_t srcPitch = BmpRowPitch(size, h.offBits, width, rows, 3, h.sizeImage);
        for (int y = 0; y < rows; ++y) {
            // The file stores its rows bottom-up: with 600 rows, surface row 0 is read from stored
            // row 599.
            const BYTE* s = image + h.offBits + static_cast<size_t>(rows - 1 - y) * srcPitch;
            OpaqueRowFrom24(m_Surface.PixelAt(0, y), s, width);
        }
        break;
    }
    case PIC_RGBA:
        if (!MakeSurface(width, rows)) {
            result = 0;
            break;
        }
        m_nKind = h.kind;
        DecodeByteRuns(image, size, h.offBits, m_Surface.GetPixels(), width, rows, m_Surface.GetPitch());
        break;
    case PIC_ANIM_OVERLAY:
    case PIC_ANIM_FRAMES: {
        BYTE* table = nullptr;
        if (h.tableSize) {
            table = static_cast<BYTE*>(std::malloc(h.tableSize));
            if (!table) {
                result = 0;
                break;
            }
            std::memcpy(table, image + h.tableOffset, h.tableSize);
        }
        // Frames are stacked downwards in one surface: with 100 rows per frame, frame 2 starts at
        // row 200.
        if (!MakeSurface(width, rows * h.frameCount)) {
            std::free(table);
            result = 0;
            break;
        }
        m_nKind = h.kind;
        m_nFrameCount = h.frameCount;
        m_nSequenceCount = h.sequenceCount;
        for (int i = 0; i < h.frameCount; ++i) {
            DWORD offset = FrameOffset(image, h, i);
            // The overlay kind's frame 0 is plain 3-byte pixels, rows top-down without padding;
            // the other frames are byte runs.
            if (h.kind == PIC_ANIM_OVERLAY && i == 0) {
                for (int y = 0; y < rows; ++y)
                    OpaqueRowFrom24(m_Surface.PixelAt(0, y), image + offset + static_cast<size_t>(y) * width * 3,
                                    width);
            } else {
                DecodeByteRuns(image, size, offset, m_Surface.PixelAt(0, i * rows), width, rows, m_Surface.GetPitch());
            }
        }
        std::free(m_pAnimTable);
        m_pAnimTable = table;
        m_nAnimTableSize = h.tableSize;
        break;
    }
    case PIC_PARTS: {
        const int groups = h.sequenceCount;
        // One block per part picture plus one for each group except group 0: 5 frames and 3 groups
        // give 7 blocks, 0 to 4 for the parts, 5 and 6 for the saved base pixels.
        const size_t count = static_cast<size_t>(h.frameCount) + groups - 1;
        BYTE** blocks = static_cast<BYTE**>(std::calloc(count + 2, sizeof(BYTE*)));
        PxlFrameRect* rects = static_cast<PxlFrameRect*>(std::calloc(groups, sizeof(PxlFrameRect)));
        BYTE* table = h.tableSize ? static_cast<BYTE*>(std::malloc(h.tableSize)) : nullptr;
        bool ok = blocks && rects && (table || !h.tableSize);
        if (blocks)
            blocks[count] = GRAPHIC_LIST_END(BYTE*);
        for (size_t i = 0; ok && i < parts.size(); ++i) {
            const PartLayout& p = parts[i];
            blocks[i] = static_cast<BYTE*>(std::calloc(static_cast<size_t>(p.w) * p.h, 4));
            ok = blocks[i] != nullptr;
            if (ok) {
                // Parts of one group share this entry, so the last of them decides the rectangle.
                rects[p.group] = {p.x, p.y, p.w, p.h};
                DecodeByteRuns(image, size, p.stream, blocks[i], p.w, p.h, static_cast<size_t>(p.w) * 4);
            }
        }
        // The base's pixels under each group, before the base is cut.
        for (int g = 1; ok && g < groups; ++g) {
            size_t k = h.frameCount + g - 1;
            const PxlFrameRect& r = rects[g];
            blocks[k] = static_cast<BYTE*>(std::calloc(static_cast<size_t>(r.w) * r.h, 4));
            ok = blocks[k] != nullptr;
            if (ok) {
                // Copy clips to the base, so the part of a rectangle that lies outside it stays
                // zero from calloc.
                CBlockView base(blocks[0], parts[0].w, parts[0].h);
                CBlockView restore(blocks[k], r.w, r.h);
                restore.Copy(0, 0, r.w, r.h, &base, r.x, r.y);
            }
        }
        // Up to here only locals were filled, so a failure frees them and the members stay
        // untouched.
        if (!ok) {
            if (blocks) {
                for (size_t i = 0; i < count; ++i)
                    std::free(blocks[i]);
                std::free(blocks);
            }
            std::free(rects);
            std::free(table);
            result = 0;
            break;
        }
        if (table)
            std::memcpy(table, image + h.tableOffset, h.tableSize);
        // Transparent holes in the base frames where the groups are drawn; group 3 stays.
        AnimRecord baseFrames = {};
        WORD frameZero = 0;
        // Without a record for sequence 0 the base is taken to be the one frame 0, read from
        // frameZero as if it were a table entry.
        if (!table || !FindAnimRecord(table, h.tableSize, 0, &baseFrames)) {
            baseFrames.count = 1;
            baseFrames.frames = reinterpret_cast<const BYTE*>(&frameZero);
        }
        for (int i = 0; i < baseFrames.count; ++i) {
            WORD b = ReadU16(baseFrames.frames + 2 * i);
            CBlockView frame(blocks[b], parts[b].w, parts[b].h);
            for (int g = 1; g < groups; ++g)
                if (g != 3)
                    frame.ClearRect(rects[g].x, rects[g].y, rects[g].w, rects[g].h);
        }
        // The old data is dropped only when the new is complete. The surface goes too, since this
        // kind keeps its pixels in blocks.
        m_Surface.Release();
        FreeFrames();
        std::free(m_pAnimTable);
        m_nKind = h.kind;
        m_nFrameCount = h.frameCount;
        m_nSequenceCount = h.sequenceCount;
        m_ppFrameBlocks = blocks;
        m_pFrameRects = rects;
        m_pAnimTable = table;
        m_nAnimTableSize = h.tableSize;
        break;
    }
    default:
        break;
    }
    delete[] image;
    return result;
}
