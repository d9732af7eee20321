/*
 * Turns picture files into Graphic records, steps through their animation tables and applies
 * colour filters to their pixels. LoadGraphic finds a loose file or an archive entry, reads it
 * whole and passes the bytes to DecodeGraphic, which checks and allocates everything in a Decoded
 * before it changes the record. The parts of a kind-2 picture live in pointer lists closed by an
 * end entry, with the buffer sizes stored behind it. Later readers rely on the checks made at
 * load: frame numbers in the copied table are not tested again. A record must be zeroed before its
 * first load, because its old pointers are reused or freed.
 */
#include "game/graphics/Graphic.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "framework/FileHandle.h"
#include "framework/MessageBox.h"
#include "framework/Sjis.h"
#include "framework/Window.h"
#include "game/graphics/SceneGlobals.h"
#include "game/graphics/Surface.h"
#include "game/graphics/Vpk.h"

namespace {

const int MASK_WIDTH = 800;
const int MASK_HEIGHT = 600;

const char* const kBadPicture = "不正なグラフィック指定：";
const char* const kOpenError = "ファイルオープンエラー";
const char* const kReadError = "ファイルリードエラー";

void Report(const std::string& what, const char* caption)
{
    ShowSystemMessageBox(g_hMainWnd, (kBadPicture + what).c_str(), caption, MB_OK);
}

// These kinds carry a frame count, a sequence count and a table in the file; their buffers are
// allocated anew on every load.
bool IsAnimated(int kind)
{
    return kind == PIC_ANIM_OVERLAY || kind == PIC_PARTS || kind == PIC_ANIM_FRAMES;
}

// The limit is tested in 64 bits before the cast to size_t, so a huge product cannot wrap into a
// small allocation. A request for 0 bytes gets 1, which leaves null to mean failure alone.
BYTE* Zeroed(unsigned long long bytes)
{
    if (bytes > SURFACE_MAX_BYTES)
        return nullptr;
    return static_cast<BYTE*>(std::calloc(static_cast<size_t>(bytes ? bytes : 1), 1));
}

// A pointer list of count entries and the end entry, with room for count (width, height) pairs
// behind the end entry.
BYTE** AllocPartBufferList(size_t count)
{
    // With 8-byte pointers and 4-byte ints, a count of 3 takes 4 × 8 bytes for the pointers and 3
    // × 8 for the sizes, 56 in all.
    size_t bytes = (count + 1) * sizeof(BYTE*) + count * 2 * sizeof(int);
    BYTE** list = static_cast<BYTE**>(std::calloc(bytes, 1));
    if (list)
        list[count] = GRAPHIC_LIST_END(BYTE*);
    return list;
}

// count must be the one the list was allocated with, since it locates the pairs: entry i has its
// width at 2 * i and its height at 2 * i + 1.
int* PartBufferSizes(BYTE** list, size_t count)
{
    return reinterpret_cast<int*>(list + count + 1);
}

// Stops at the end entry and not at null, so entries not yet filled are counted too. The list
// itself must not be null.
size_t ListLength(void* const* list)
{
    size_t n = 0;
    while (list[n] != GRAPHIC_LIST_END(void*))
        ++n;
    return n;
}

// Takes the list by reference and nulls it, so a second call does nothing. Null entries do no harm
// to free, which lets a half-filled list through.
template <typename T>
void FreePointerList(T**& list)
{
    if (list) {
        for (size_t i = 0; list[i] != GRAPHIC_LIST_END(T*); ++i)
            std::free(list[i]);
        std::free(list);
    }
    list = nullptr;
}

// A 32-bit view of a pixel block.
struct CView : CSurface {
    CView(BYTE* pixels, int width, int height) { AttachBits(width, height, 32, pixels); }
};

// Copies rows of width × bpp bytes (srcPitch apart) into a top-down buffer of pitch dstPitch, flipping
// them when the file stores them bottom-up.
void CopyRawRows(const BYTE* src, size_t srcPitch, int width, int rows, int bpp, bool bottomUp, BYTE* dst,
                 size_t dstPitch, bool addAlpha)
{
    size_t rowBytes = static_cast<size_t>(width) * bpp;
    for (int y = 0; y < rows; ++y) {
        // With 3 rows stored bottom-up, output rows 0, 1, 2 come from file rows 2, 1, 0. Stepping
        // by srcPitch skips any padding behind a row.
        const BYTE* s = src + static_cast<size_t>(bottomUp ? rows - 1 - y : y) * srcPitch;
        BYTE* d = dst + static_cast<size_t>(y) * dstPitch;
        if (addAlpha)
            OpaqueRowFrom24(d, s, width);
        else
            std::memcpy(d, s, rowBytes);
    }
}

// What a successful decode puts into the record; buffers not taken over are freed.
struct Decoded {
    int kind = 0;
    int width = 0, height = 0;
    // Set when pixels and alpha are the record's own buffers, which FreeNew must then leave alone.
    bool reused = false;
    BYTE* pixels = nullptr;
    BYTE* alpha = nullptr;
    RGBQUAD* palette = nullptr;   // newly allocated palette (the record had none)
    BYTE* animTable = nullptr;
    PartState** partStates = nullptr;
    BYTE** partBuffers = nullptr;
    WORD frameCount = 0, sequenceCount = 0;

    // Undoes a failed decode. The palette is freed even when the pixel buffers are reused, because
    // that field holds only a newly allocated one.
    void FreeNew()
    {
        if (!reused) {
            std::free(pixels);
            std::free(alpha);
        }
        std::free(palette);
        std::free(animTable);
        FreePointerList(partStates);
        FreePointerList(partBuffers);
    }
};

// Builds the part pictures, the restore buffers and the sequence states of a kind-2 picture. It
// needs the layout from ReadPartLayout, whose groups are numbered from 0 without gaps. On failure
// the partial lists stay in out, where FreeNew finds them.
bool DecodeParts(const BYTE* data, size_t size, const PictureHeader& h, const std::vector<PartLayout>& parts,
                 Decoded* out)
{
    const int groups = h.sequenceCount;
    // One buffer per part and one restore buffer per group except group 0. Ten parts in 4 groups
    // give 13 entries: parts at 0 to 9, restore buffers at 10 to 12.
    const size_t count = static_cast<size_t>(h.frameCount) + groups - 1;
    out->partBuffers = AllocPartBufferList(count);
    out->partStates = static_cast<PartState**>(std::calloc(groups + 1, sizeof(PartState*)));
    if (!out->partBuffers || !out->partStates)
        return false;
    out->partStates[groups] = GRAPHIC_LIST_END(PartState*);
    for (int s = 0; s < groups; ++s) {
        out->partStates[s] = static_cast<PartState*>(std::calloc(1, sizeof(PartState)));
        if (!out->partStates[s])
            return false;
    }
    // The lists are zeroed up to their end entries, so a partial list frees cleanly.
    int* sizes = PartBufferSizes(out->partBuffers, count);
    for (size_t i = 0; i < parts.size(); ++i) {
        const PartLayout& p = parts[i];
        out->partBuffers[i] = Zeroed(static_cast<unsigned long long>(p.w) * p.h * 4);
        if (!out->partBuffers[i])
            return false;
        sizes[2 * i] = p.w;
        sizes[2 * i + 1] = p.h;
        // Each part of a group overwrites this rectangle, so the group ends up with that of its
        // last part.
        int* rect = out->partStates[p.group]->rect;
        rect[0] = p.x;
        rect[1] = p.y;
        rect[2] = p.w;
        rect[3] = p.h;
        // ReadPartLayout has already run this stream without output and refused a short one, so
        // the result is not looked at here.
        DecodeByteRuns(data, size, p.stream, out->partBuffers[i], p.w, p.h, static_cast<size_t>(p.w) * 4);
    }
    // Restore buffers: the base's pixels under each group, taken before the cut.
    CView base(out->partBuffers[0], sizes[0], sizes[1]);
    // Group 0 is the base picture and has nothing beneath it to restore, so the buffers start with
    // group 1.
    for (int s = 1; s < groups; ++s) {
        const int* rect = out->partStates[s]->rect;
        size_t k = h.frameCount + s - 1;
        out->partBuffers[k] = Zeroed(static_cast<unsigned long long>(rect[2]) * rect[3] * 4);
        if (!out->partBuffers[k])
            return false;
        sizes[2 * k] = rect[2];
        sizes[2 * k + 1] = rect[3];
        CView restore(out->partBuffers[k], rect[2], rect[3]);
        restore.Copy(0, 0, rect[2], rect[3], &base, rect[0], rect[1]);
    }
    const BYTE* table = h.tableSize ? data + h.tableOffset : nullptr;
    // Holes in the base frames where the groups' parts are drawn; group 3 is not cut out.
    AnimRecord baseFrames = {};
    WORD onlyFrameZero = 0;
    // Without a record for sequence 0, a made-up one with the single frame 0 is used, so the base
    // part still gets its holes. A record that exists but has no steps cuts nothing.
    if (!table || !FindAnimRecord(table, h.tableSize, 0, &baseFrames)) {
        baseFrames.count = 1;
        baseFrames.frames = reinterpret_cast<const BYTE*>(&onlyFrameZero);
    }
    for (int i = 0; i < baseFrames.count; ++i) {
        // CheckAnimTable has kept each listed number below frameCount, so b is a part and cannot
        // reach a restore buffer.
        WORD b = ReadU16(baseFrames.frames + 2 * i);
        CView frame(out->partBuffers[b], sizes[2 * b], sizes[2 * b + 1]);
        for (int s = 1; s < groups; ++s) {
            if (s == 3)
                continue;
            const int* rect = out->partStates[s]->rect;
            frame.ClearRect(rect[0], rect[1], rect[2], rect[3]);
        }
    }
    size_t pos = 0;
    bool has = true;
    for (int s = 0; s < groups; ++s) {
        AnimRecord record = {};
        // Once one record is missing, has stays false, so that sequence and all later ones get a
        // step count of 0.
        has = has && NextAnimRecord(table, h.tableSize, &pos, &record);
        PartState* state = out->partStates[s];
        state->stepCount = has ? record.count : 0;
        state->step = 0;
        // A voice sequence starts on its rest frame. Other types start enabled, and so does a
        // sequence without a record.
        state->enabled = has && record.type == SEQUENCE_VOICE ? 0 : 1;
    }
    return true;
}

} // namespace

// Works in three stages: check the header and the data, allocate what the kind needs, then decode
// and hand the buffers to the record. Each failing return lies in the first two stages. Of the
// modes, only GRAPHIC_MODE_MASK makes a difference here.
bool DecodeGraphic(Graphic* g, const BYTE* data, size_t size, int mode)
{
    PictureHeader h;
    if (!g || !ReadPictureHeader(data, size, &h))
        return false;
    const bool mask = mode == GRAPHIC_MODE_MASK;
    const bool fullSize = h.width == MASK_WIDTH && h.rows == MASK_HEIGHT;
    // A mask is an 8-bit plane made 800 × 600; other kinds load as themselves only at that size.
    if (mask && h.kind != PIC_INDEXED && !fullSize)
        return false;
    const bool maskPlane = mask && h.kind == PIC_INDEXED;
    std::vector<PartLayout> parts;
    // This runs each coded stream through its decoder without output, which is why the decode
    // calls further down ignore their results.
    if (!CheckPictureData(data, size, h, &parts))
        return false;

    Decoded d;
    // The header holds the kind as a signed char. The byte value taken here is the form g->kind
    // stores, so the two can be compared for reuse.
    d.kind = static_cast<BYTE>(h.kind);
    d.width = maskPlane ? MASK_WIDTH : h.width;
    d.height = maskPlane ? MASK_HEIGHT : h.rows;
    const bool indexed = d.kind == PIC_INDEXED || d.kind == PIC_INDEXED_ALPHA;
    const size_t plane = static_cast<size_t>(d.width) * d.height;
    if (IsAnimated(d.kind)) {
        d.frameCount = h.frameCount;
        d.sequenceCount = h.sequenceCount;
    }
    // Kinds 1 and 3 stack their frames in one buffer: 5 frames of 640 × 480 take 5 × 1,228,800 =
    // 6,144,000 bytes. Kind 2 gets one zeroed plane of picture size here, apart from its part
    // buffers.
    unsigned long long pixelBytes = indexed ? plane : static_cast<unsigned long long>(plane) * 4;
    if (d.kind == PIC_ANIM_OVERLAY || d.kind == PIC_ANIM_FRAMES)
        pixelBytes *= h.frameCount;

    // Equal size and kind mean equal buffer sizes for still pictures. An animated picture may
    // differ in its number of frames, so it does not qualify.
    d.reused = !IsAnimated(d.kind) && g->kind == d.kind && g->width == d.width && g->height == d.height &&
               g->pixels && (!indexed || g->alpha);
    bool ok = true;
    if (d.reused) {
        d.pixels = g->pixels;
        d.alpha = g->alpha;
    } else {
        d.pixels = Zeroed(pixelBytes);
        ok = d.pixels != nullptr;
        if (ok && indexed) {
            d.alpha = Zeroed(plane);
            ok = d.alpha != nullptr;
        }
    }
    // A palette has 256 entries whatever the picture's size, so one already in the record serves
    // every later load.
    if (ok && indexed && !g->palette) {
        d.palette = static_cast<RGBQUAD*>(std::calloc(256, sizeof(RGBQUAD)));
        ok = d.palette != nullptr;
    }
    if (ok && IsAnimated(d.kind) && h.tableSize) {
        // The whole records, and an empty one (no steps) for each sequence past the end of the
        // table, so that the record of every sequence is walked to inside the copy.
        int held = 0;
        size_t length = AnimRecordsLength(data + h.tableOffset, h.tableSize, h.sequenceCount, &held);
        // Four sequences with only two records of 3 steps held give 20 bytes of records plus 2 × 4
        // zero bytes, 28 in all. The zeros read as type 0 with no steps.
        size_t bytes = length + 4 * static_cast<size_t>(h.sequenceCount - held);
        d.animTable = static_cast<BYTE*>(std::calloc(bytes ? bytes : 1, 1));
        ok = d.animTable != nullptr;
        if (ok)
            std::memcpy(d.animTable, data + h.tableOffset, length);
    }
    if (ok && d.kind == PIC_PARTS)
        ok = DecodeParts(data, size, h, parts, &d);
    // A mask of another size is stretched from rows of exactly width bytes at a 4-byte pitch.
    const size_t maskPitch = (static_cast<size_t>(h.width) + 3) & ~static_cast<size_t>(3);
    std::vector<BYTE> maskRows;
    if (ok && maskPlane && !fullSize) {
        // Allocated before the record is touched, so that running out of memory is still an
        // ordinary failure. A mask 10 pixels wide uses a pitch of 12.
        try {
            maskRows.resize(maskPitch * h.rows);
        } catch (const std::bad_alloc&) {
            ok = false;
        }
    }
    if (!ok) {
        d.FreeNew();
        return false;
    }

    // Nothing can fail from here on: decode and take the buffers over. Rows are stored in either
    // order; masks too come out upright whichever order their file has.
    const bool bottomUp = h.height > 0;
    switch (d.kind) {
    case PIC_INDEXED:
        if (maskPlane && !fullSize) {
            // The pitch in the file may be the exact width or a padded one, so the rows are first
            // repacked to the pitch the source surface expects. They keep the file's order; the
            // last argument of Stretch8 passes on whether they need turning over.
            size_t srcPitch = BmpRowPitch(size, h.offBits, h.width, h.rows, 1, h.sizeImage);
            for (int y = 0; y < h.rows; ++y)
                std::memcpy(&maskRows[y * maskPitch], data + h.offBits + static_cast<size_t>(y) * srcPitch,
                            h.width);
            CSurface src, dst;
            src.AttachBits(h.width, h.rows, 8, maskRows.data());
            dst.AttachBits(MASK_WIDTH, MASK_HEIGHT, 8, d.pixels);
            dst.Stretch8(0, 0, MASK_WIDTH, MASK_HEIGHT, &src, 0, 0, h.width, h.rows, bottomUp ? 1 : 0);
        } else {
            CopyRawRows(data + h.offBits, BmpRowPitch(size, h.offBits, h.width, h.rows, 1, h.sizeImage), h.width, h.rows, 1,
                        bottomUp, d.pixels, h.width, false);
        }
        break;
    // The runs fill both planes as one unbroken series of width × height values. No row order is
    // applied, whatever the sign of the file's height.
    case PIC_INDEXED_ALPHA:
        DecodePixelRuns(data, size, h.offBits, d.pixels, d.alpha, plane);
        break;
    case PIC_RGB:
        CopyRawRows(data + h.offBits, BmpRowPitch(size, h.offBits, h.width, h.rows, 3, h.sizeImage), h.width, h.rows, 3,
                    bottomUp, d.pixels, static_cast<size_t>(h.width) * 4, true);
        break;
    case PIC_RGBA:
        DecodeByteRuns(data, size, h.offBits, d.pixels, h.width, h.rows, static_cast<size_t>(h.width) * 4);
        break;
    case PIC_ANIM_OVERLAY:
    case PIC_ANIM_FRAMES: {
        size_t pitch = static_cast<size_t>(h.width) * 4;
        size_t frameBytes = pitch * h.rows;
        for (int i = 0; i < h.frameCount; ++i) {
            DWORD offset = FrameOffset(data, h, i);
            // Frame i begins i * frameBytes into the buffer, directly under the frame before it.
            // FilterGraphicFrames depends on this layout.
            BYTE* frame = d.pixels + frameBytes * i;
            // In this kind, frame 0 is raw 24-bit data with rows of exactly width × 3 bytes, and
            // gets full alpha. The frames after it are run-coded and bring their own alpha.
            if (d.kind == PIC_ANIM_OVERLAY && i == 0)
                CopyRawRows(data + offset, static_cast<size_t>(h.width) * 3, h.width, h.rows, 3, false, frame, pitch,
                            true);
            else
                DecodeByteRuns(data, size, offset, frame, h.width, h.rows, pitch);
        }
        break;
    }
    // The parts of kind 2 are already decoded by now. A kind without a case keeps what its buffer
    // holds, zeros if it is new.
    default:
        break;
    }
    if (indexed) {
        // The colours are overwritten only at this point, so a failed load leaves the palette of
        // the picture already in the record as it was.
        RGBQUAD* palette = d.palette ? d.palette : g->palette;
        std::memcpy(palette, data + PIC_HEADER_SIZE, PIC_PALETTE_SIZE);
        g->palette = palette;
        d.palette = nullptr;
    }
    // Reused buffers already belong to the record and must not be freed. A picture without indices
    // leaves an older alpha plane in place until an indexed load replaces it or FreeGraphic runs.
    if (!d.reused) {
        std::free(g->pixels);
        g->pixels = d.pixels;
        if (indexed) {
            std::free(g->alpha);
            g->alpha = d.alpha;
        }
    }
    g->stripsMinus1 = 0;
    g->frame = 0;
    g->width = static_cast<short>(d.width);
    g->height = static_cast<short>(d.height);
    g->kind = static_cast<BYTE>(d.kind);
    // A still picture leaves the table, the counts and the part lists of an earlier animated one
    // in the record. Code that uses the part lists must therefore look at kind first, as
    // FilterGraphicParts does.
    if (IsAnimated(d.kind)) {
        g->frameCount = d.frameCount;
        g->sequenceCount = d.sequenceCount;
        std::free(g->animTable);
        // Stays null when the file has no table, and the sequence lookups then return 0.
        g->animTable = d.animTable;
        g->step = 0;
        if (d.kind == PIC_PARTS) {
            FreeGraphicParts(g);
            FreeGraphicPartBuffers(g);
            g->partStates = d.partStates;
            g->partBuffers = d.partBuffers;
        } else {
            g->sequence = 0;
        }
    }
    return true;
}

void ReportPictureError(const char* what, bool found)
{
    Report(what ? what : "", found ? kReadError : kOpenError);
}

// A loose file in the GRP folder takes precedence over an archive entry. Each failure past the
// null test shows a message box and leaves the record's pixels and name as they were.
void LoadGraphic(Graphic* g, const char* name, int mode, VpkHandle* archive, int applyFilter)
{
    if (!g)
        return;
    std::string shown = name ? name : "";
    // The record keeps the name in 16 bytes; a name must also stay inside the picture folder.
    if (!IsSafePictureName(name) || shown.size() >= GRAPHIC_NAME_SIZE) {
        // The longest name that fits is 15 bytes, as the terminator takes the sixteenth. An
        // extension added below does not count, because the record keeps the name as it was given.
        Report(shown, kOpenError);
        return;
    }
    std::string candidates[2];
    // A name without a dot, such as TITLE, is tried as TITLE.pxl and then as TITLE.bmp. A name
    // with a dot fills both places, so a miss is merely tried twice.
    if (shown.find('.') == std::string::npos) {
        candidates[0] = shown + ".pxl";
        candidates[1] = shown + ".bmp";
    } else {
        candidates[0] = candidates[1] = shown;
    }

    std::vector<BYTE> ownBuffer;
    BYTE* buffer = g_pFileBuffer;
    // Prefers the shared file buffer and falls back to a vector that lives until LoadGraphic
    // returns. Both calls come after size has been held to PIC_MAX_FILE_SIZE.
    auto bufferFor = [&](DWORD bytes) -> BYTE* {
        if (g_pFileBuffer)
            return g_pFileBuffer;
        try {
            ownBuffer.resize(bytes ? bytes : 1);
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
        return ownBuffer.data();
    };

    DWORD size = 0;
    // The text for read errors: the full path once a loose file has opened, otherwise the name as
    // given.
    std::string source = shown;
    CFileHandle file;
    bool opened = false;
    for (const std::string& candidate : candidates) {
        std::string path = std::string(g_programFolder) + "\\GRP\\" + candidate;
        if (path.size() < MAX_PATH && file.Open(path.c_str(), FILE_MODE_READ)) {
            opened = true;
            source = path;
            break;
        }
    }
    if (opened) {
        bool ok = false;
        size = file.GetSize(&ok);
        if (!ok || size > PIC_MAX_FILE_SIZE) {
            Report(source, kReadError);
            return;
        }
        buffer = bufferFor(size);
        // A short read counts as a failure, so DecodeGraphic gets only complete files.
        if (!buffer || file.Read(buffer, size) != size) {
            Report(source, kReadError);
            return;
        }
        file.Close();
    } else {
        int length = -1;
        const std::string* entry = nullptr;
        for (const std::string& candidate : candidates) {
            if (!archive)
                break;
            length = VpkGetEntryInfo(candidate.c_str(), VPK_INFO_SIZE, archive);
            // Zero and negative lengths both count as not found, so an empty entry ends in the
            // open error.
            if (length > 0) {
                entry = &candidate;
                break;
            }
        }
        if (!entry) {
            Report(shown, kOpenError);
            return;
        }
        size = static_cast<DWORD>(length);
        // An oversized entry gets no buffer and so shares the read error with a failed allocation
        // and a short read.
        buffer = size <= PIC_MAX_FILE_SIZE ? bufferFor(size) : nullptr;
        if (!buffer || VpkReadEntry(entry->c_str(), buffer, size, archive) != size) {
            Report(shown, kReadError);
            return;
        }
    }
    if (!DecodeGraphic(g, buffer, size, mode)) {
        Report(source, kReadError);
        return;
    }
    SjisCopy(g->name, sizeof(g->name), shown.c_str());
    if (applyFilter == 1 && g_colorFilter != FILTER_NONE)
        ApplyColorFilter(g, g_colorFilter);
}

// The WORD coordinates are taken as signed 16-bit values: 0xFFF6 becomes -10, a position left of
// or above the origin.
void SetGraphicPos(Graphic* g, WORD x, WORD y, BYTE stripsMinus1)
{
    if (!g)
        return;
    g->x = static_cast<short>(x);
    g->y = static_cast<short>(y);
    g->stripsMinus1 = static_cast<signed char>(stripsMinus1);
}

// The table was checked at load; its copy holds a record for each of the sequenceCount sequences,
// listing frames below frameCount.
CSequenceCursor::CSequenceCursor(const Graphic* g)
    : m_pGraphic(g), m_pRecord(g ? g->animTable : nullptr), m_nSequence(0), m_bValid(false)
{
}

bool CSequenceCursor::Seek(int sequence)
{
    const Graphic* g = m_pGraphic;
    // A refused seek leaves the record pointer and its number as they were, so the next valid one
    // carries on from there.
    m_bValid = g && g->animTable && sequence >= 0 && sequence < g->sequenceCount;
    if (!m_bValid)
        return false;
    // Records can only be walked forwards, so an earlier sequence means starting again at the
    // table's head.
    if (sequence < m_nSequence) {
        m_pRecord = g->animTable;
        m_nSequence = 0;
    }
    // A record is 4 bytes plus 2 for each step, so one with 3 steps is 10 bytes long.
    for (; m_nSequence < sequence; ++m_nSequence)
        m_pRecord += 4 + 2 * static_cast<size_t>(AnimRecordCount(m_pRecord));
    return true;
}

// The result is signed: a table index above 32,767 comes back negative.
short CSequenceCursor::Frame(WORD step) const
{
    if (!m_bValid || step >= AnimRecordCount(m_pRecord))
        return 0;
    return static_cast<short>(AnimRecordFrame(m_pRecord, step));
}

WORD CSequenceCursor::Length() const
{
    return m_bValid ? AnimRecordCount(m_pRecord) : 0;
}

BYTE CSequenceCursor::Type() const
{
    return m_bValid ? m_pRecord[1] : 0;
}

short GetGraphicSequenceFrame(const Graphic* g, int sequence, WORD step)
{
    CSequenceCursor cursor(g);
    // The result of Seek can be ignored, because the reading methods test m_bValid themselves and
    // return 0. The two lookups below do the same.
    cursor.Seek(sequence);
    return cursor.Frame(step);
}

WORD GetGraphicSequenceLength(const Graphic* g, int sequence)
{
    CSequenceCursor cursor(g);
    cursor.Seek(sequence);
    return cursor.Length();
}

BYTE GetGraphicSequenceType(const Graphic* g, int sequence)
{
    CSequenceCursor cursor(g);
    cursor.Seek(sequence);
    return cursor.Type();
}

// A number without a case of its own gets the mono filter, and that includes FILTER_NONE. A caller
// that wants no filter must not call this, as LoadGraphic takes care not to.
void ApplyFilterRoutine(CSurface* surface, int filter, int x, int y, int w, int h)
{
    switch (filter) {
    case FILTER_SEPIA:
        surface->FilterSepia(x, y, w, h);
        break;
    case FILTER_RED:
        surface->FilterRed(x, y, w, h);
        break;
    case FILTER_BLUE:
        surface->FilterBlue(x, y, w, h);
        break;
    case FILTER_NEGATIVE:
        surface->FilterNegative(x, y, w, h);
        break;
    case FILTER_WARM:
        surface->FilterWarm(x, y, w, h);
        break;
    case FILTER_GREEN:
        surface->FilterGreen(x, y, w, h);
        break;
    case FILTER_DEEP_RED:
        surface->FilterDeepRed(x, y, w, h);
        break;
    default:
        surface->FilterMono(x, y, w, h);
        break;
    }
}

void FilterGraphicFrames(Graphic* g, int filter)
{
    if (!g || !g->pixels || (g->kind != PIC_ANIM_OVERLAY && g->kind != PIC_ANIM_FRAMES) || g->width < 1 ||
        g->height < 1)
        return;
    // The stacked frames are filtered as one tall picture: 5 frames of 480 rows make a view of
    // 2,400 rows.
    int rows = g->frameCount * g->height;
    CView view(g->pixels, g->width, rows);
    ApplyFilterRoutine(&view, filter, 0, 0, g->width, rows);
}

// The count takes in the restore buffers as well as the parts. It also locates the sizes behind
// the end entry, so the object must not outlive a reload of the record.
CPartBufferList::CPartBufferList(const Graphic* g)
    : m_pGraphic(g), m_nCount(g && g->partBuffers ? ListLength(reinterpret_cast<void* const*>(g->partBuffers)) : 0)
{
}

bool CPartBufferList::Get(int i, BYTE** pixels, int* width, int* height) const
{
    // With a null record or no list the count is 0, so the range test returns before m_pGraphic is
    // used.
    if (i < 0 || static_cast<size_t>(i) >= m_nCount || !m_pGraphic->partBuffers[i])
        return false;
    const int* sizes = PartBufferSizes(m_pGraphic->partBuffers, m_nCount);
    *pixels = m_pGraphic->partBuffers[i];
    *width = sizes[2 * i];
    *height = sizes[2 * i + 1];
    return *width > 0 && *height > 0;
}

bool GetPartBuffer(const Graphic* g, int i, BYTE** pixels, int* width, int* height)
{
    return CPartBufferList(g).Get(i, pixels, width, height);
}

// Filters each buffer at most once, since a second pass would tint it twice. Parts numbered above
// the highest one in the table are left as they are.
void FilterGraphicParts(Graphic* g, int filter)
{
    if (!g || g->kind != PIC_PARTS || !g->partBuffers)
        return;
    // One walk of the list and of the table, however many groups the picture has.
    const CPartBufferList list(g);
    auto filterEntry = [&](int i) {
        BYTE* pixels;
        int w, h;
        if (list.Get(i, &pixels, &w, &h)) {
            CView view(pixels, w, h);
            ApplyFilterRoutine(&view, filter, 0, 0, w, h);
        }
    };
    const BYTE* record = g->animTable;
    // Returns the larger of m and the highest part the sequence lists, then moves record on to the
    // next one. It must therefore be called once per sequence, in ascending order.
    auto highest = [&](int sequence, int m) {
        if (!record || sequence >= g->sequenceCount)
            return m;
        WORD length = AnimRecordCount(record);
        for (WORD step = 0; step < length; ++step) {
            // The table's index, not its 16-bit signed reading: parts past 32,767 are filtered too.
            int f = AnimRecordFrame(record, step);
            if (f > m)
                m = f;
        }
        record += 4 + 2 * static_cast<size_t>(length);
        return m;
    };
    // Every part picture once: the base frames first, then per sequence its restore buffer and
    // the parts it brings in.
    int m = highest(0, 0);
    // m starts at 0, so part 0 is filtered even when the picture has no table.
    for (int i = 0; i <= m; ++i)
        filterEntry(i);
    // If the base lists parts 0 and 1 and sequence 1 lists 2 and 3, this pass filters the restore
    // buffer at frameCount, then parts 2 and 3. As m does not fall, no part comes up again.
    for (int s = 1; s < g->sequenceCount; ++s) {
        int previous = m;
        m = highest(s, m);
        filterEntry(g->frameCount + s - 1);
        for (int i = previous + 1; i <= m; ++i)
            filterEntry(i);
    }
}

void FreeGraphicParts(Graphic* g)
{
    if (g)
        FreePointerList(g->partStates);
}

void FreeGraphicPartBuffers(Graphic* g)
{
    if (g)
        FreePointerList(g->partBuffers);
}

// Releases what the record holds but not the record itself. Clearing it also wipes next, so a list
// that links through this record must read that pointer first.
void FreeGraphic(Graphic* g)
{
    if (!g)
        return;
    std::free(g->pixels);
    std::free(g->palette);
    std::free(g->alpha);
    std::free(g->animTable);
    FreeGraphicParts(g);
    FreeGraphicPartBuffers(g);
    std::memset(g, 0, sizeof(*g));
}
