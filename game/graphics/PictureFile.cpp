/*
 * Checks picture files held in memory, decodes their run-coded pixels and loads whole files onto
 * surfaces. ReadPictureHeader comes first, because the other functions calculate with the sizes
 * and offsets it has limited. Both pixel decoders share WalkRuns and accept null outputs, so a
 * stream can be tested in full before anything is written. The table functions step over records
 * of varying length and stop at the first one that is cut short. The two loaders at the end read a
 * file through CPictureData and decode it straight into the caller's surface.
 */
#include "game/graphics/PictureFile.h"

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "framework/FileHandle.h"
#include "framework/Sjis.h"
#include "game/graphics/SceneGlobals.h"
#include "game/graphics/Surface.h"
#include "game/graphics/Vpk.h"


// The offset, width, height and image size are at the places a BMP file has them, and the kind
// takes the low byte of its bit count. The caller's header is written only on success.
bool ReadPictureHeader(const BYTE* data, size_t size, PictureHeader* header)
{
    if (!data || !header || size < PIC_HEADER_SIZE)
        return false;
    PictureHeader h = {};
    h.offBits = ReadU32(data + 10);
    h.width = static_cast<int>(ReadU32(data + 18));
    h.height = static_cast<int>(ReadU32(data + 22));
    h.kind = static_cast<signed char>(data[28]);
    h.sizeImage = ReadU32(data + 34);
    if (h.width < 1 || h.width > PIC_MAX_SIDE || h.height == 0 || h.height < -PIC_MAX_SIDE ||
        h.height > PIC_MAX_SIDE)
        return false;
    // The range test above has already excluded the lowest int, so this negation cannot overflow.
    h.rows = h.height < 0 ? -h.height : h.height;
    // Multiplied in 64 bits, so the product cannot wrap. Four bytes per pixel are counted for
    // every kind, as most are expanded to 32 bits.
    if (static_cast<unsigned long long>(h.width) * h.rows * 4 + 16 > SURFACE_MAX_BYTES)
        return false;
    if (h.kind == PIC_ANIM_OVERLAY || h.kind == PIC_PARTS || h.kind == PIC_ANIM_FRAMES) {
        // Run-coded and raw frames are stored top-down.
        if (h.height < 0 || size < PIC_ANIM_HEADER_END)
            return false;
        h.sequenceCount = ReadU16(data + 56);
        h.frameCount = ReadU16(data + 58);
        h.tableSize = ReadU32(data + 62);
        // The list of 4-byte frame offsets comes before the table: with 10 frames the table starts
        // 40 bytes after PIC_ANIM_HEADER_END.
        h.tableOffset = PIC_ANIM_HEADER_END + 4 * static_cast<size_t>(h.frameCount);
        if (h.frameCount == 0)
            return false;
        // This also proves that the list of frame offsets lies inside the file, so FrameOffset can
        // read it without a test of its own.
        if (static_cast<unsigned long long>(h.tableOffset) + h.tableSize > size)
            return false;
        // The stacked frames of kinds 1 and 3 must fit a surface.
        if (h.kind != PIC_PARTS &&
            static_cast<unsigned long long>(h.width) * h.rows * h.frameCount * 4 + 16 > SURFACE_MAX_BYTES)
            return false;
    }
    *header = h;
    return true;
}

// i must be from 0 to frameCount - 1. The offset comes straight from the file, so the caller has
// to hold it against the file size.
DWORD FrameOffset(const BYTE* data, const PictureHeader& header, int i)
{
    (void)header;
    return ReadU32(data + PIC_ANIM_HEADER_END + 4 * static_cast<size_t>(i));
}

namespace {

// Walks the run stream at offset until total values are out: (0x00, n) stands for n zero values,
// (0xFF, n) for the n bytes that follow, any other (a, v) for the one value v with alpha a. The
// runs go to zeros(n), literal(bytes, n) and single(v, a). A run longer than what remains is cut
// to it (the stream ends there); false when the stream ends early.
template <class Zeros, class Literal, class Single>
bool WalkRuns(const BYTE* data, size_t size, size_t offset, unsigned long long total, Zeros zeros,
              Literal literal, Single single)
{
    size_t pos = offset;
    unsigned long long done = 0;
    // A run with n = 0 adds nothing to done but still moves pos on by 2, so the loop cannot stall.
    while (done < total) {
        // offset may lie beyond the data, and testing pos > size first keeps the subtraction from
        // wrapping.
        if (pos > size || size - pos < 2)
            return false;
        BYTE a = data[pos];
        BYTE n = data[pos + 1];
        pos += 2;
        // The cut keeps the writes inside the output: with 8 of 10 values done, a run of 5 becomes
        // 2. For other values of a, n is itself the value and must stay whole.
        if ((a == 0x00 || a == 0xFF) && n > total - done)
            n = static_cast<BYTE>(total - done);
        if (a == 0x00) {
            zeros(n);
            done += n;
        } else if (a == 0xFF) {
            // The runs before this one have already been delivered, so a false result can leave
            // partly filled output. Callers that must avoid this test the stream without output
            // first.
            if (size - pos < n)
                return false;
            literal(data + pos, n);
            pos += n;
            done += n;
        } else {
            single(n, a);
            ++done;
        }
    }
    return true;
}

} // namespace

// Fills an index plane and an alpha plane of count bytes each; either may be null. For count 4,
// the bytes 00 02, FF 01 07, 80 09 give indices 0, 0, 7, 9 with alphas 0, 0, 255, 128.
bool DecodePixelRuns(const BYTE* data, size_t size, size_t offset, BYTE* index, BYTE* alpha, size_t count)
{
    size_t done = 0;
    return WalkRuns(
        data, size, offset, count,
        [&](BYTE n) {
            if (index)
                std::memset(index + done, 0, n);
            if (alpha)
                std::memset(alpha + done, 0, n);
            done += n;
        },
        [&](const BYTE* bytes, BYTE n) {
            if (index)
                std::memcpy(index + done, bytes, n);
            if (alpha)
                std::memset(alpha + done, 0xFF, n);
            done += n;
        },
        [&](BYTE value, BYTE a) {
            if (index)
                index[done] = value;
            if (alpha)
                alpha[done] = a;
            ++done;
        });
}

// Here the runs count colour bytes, three to a pixel, so one run may end inside a pixel or pass
// over a row's end. put keeps the place across runs. With a null dst the stream is only tested and
// pitch has no effect.
bool DecodeByteRuns(const BYTE* data, size_t size, size_t offset, BYTE* dst, int width, int height,
                    size_t pitch)
{
    if (width < 1 || height < 1)
        return false;
    const size_t rowBytes = static_cast<size_t>(width) * 3;
    const unsigned long long total = static_cast<unsigned long long>(rowBytes) * static_cast<unsigned>(height);
    size_t row = 0, column = 0; // column counts colour bytes within the row
    BYTE* out = dst;
    auto put = [&](BYTE value, BYTE pixelAlpha) {
        if (dst) {
            size_t pixel = column / 3;
            out[pixel * 4 + column % 3] = value;
            // Each colour byte arrives with an alpha, and that of the pixel's third byte is the
            // one kept.
            if (column % 3 == 2)
                out[pixel * 4 + 3] = pixelAlpha;
        }
        if (++column == rowBytes) {
            column = 0;
            ++row;
            // After the last row this points past the picture, but total has been reached by then
            // and put is not called again.
            if (dst)
                out = dst + row * pitch;
        }
    };
    return WalkRuns(
        data, size, offset, total,
        [&](BYTE n) {
            for (int i = 0; i < n; ++i)
                put(0, 0);
        },
        [&](const BYTE* bytes, BYTE n) {
            for (int i = 0; i < n; ++i)
                put(bytes[i], 0xFF);
        },
        put);
}

// Testing the offset first keeps size - offset from wrapping. The product is built in 64 bits for
// the same reason.
bool RawRowsFit(size_t size, size_t offset, int width, int rows, int bytesPerPixel)
{
    if (width < 1 || rows < 1 || offset > size)
        return false;
    unsigned long long bytes = static_cast<unsigned long long>(width) * bytesPerPixel * static_cast<unsigned>(rows);
    return bytes <= size - offset;
}

// Returns 0 when not even unpadded rows fit, which CheckPictureData takes as a malformed file. Ten
// 24-bit pixels take 30 bytes, or 32 padded. With 5 rows, a stated size of 150 gives 30 and one of
// 160 gives 32, provided 160 bytes are there.
size_t BmpRowPitch(size_t size, size_t offset, int width, int rows, int bytesPerPixel,
                   DWORD sizeImage)
{
    if (!RawRowsFit(size, offset, width, rows, bytesPerPixel))
        return 0;
    size_t exact = static_cast<size_t>(width) * bytesPerPixel;
    size_t padded = (exact + 3) & ~static_cast<size_t>(3);
    unsigned long long paddedBytes = static_cast<unsigned long long>(padded) * static_cast<unsigned>(rows);
    // Rows of exactly width pixels, but for a standard BMP whose pixel data is that of padded
    // rows, by its stated image size or (stating none) by where the file ends.
    unsigned long long exactBytes = static_cast<unsigned long long>(exact) * static_cast<unsigned>(rows);
    if (padded == exact || paddedBytes > size - offset || sizeImage == exactBytes)
        return exact;
    // Any other stated size, not just 0, is settled by the file's length: exactly the padded
    // amount after offset means padded rows.
    if (sizeImage == paddedBytes || size - offset == paddedBytes)
        return padded;
    return exact;
}

// A record is a byte not read here, the type, a 16-bit count and 2 bytes per step. pos moves only
// on success. The frames pointer leads into the table, which must outlive the record.
bool NextAnimRecord(const BYTE* table, size_t tableSize, size_t* pos, AnimRecord* record)
{
    size_t at = *pos;
    if (!table || at > tableSize || tableSize - at < 4)
        return false;
    WORD count = ReadU16(table + at + 2);
    size_t length = 4 + 2 * static_cast<size_t>(count);
    if (tableSize - at < length)
        return false;
    if (record) {
        record->type = table[at + 1];
        record->count = count;
        record->frames = table + at + 4;
    }
    *pos = at + length;
    return true;
}

// Walks k + 1 records from the head, as their lengths vary. A record that is absent or cut short
// gives false and leaves the caller's record as it was.
bool FindAnimRecord(const BYTE* table, size_t tableSize, int k, AnimRecord* record)
{
    if (!table || k < 0)
        return false;
    size_t pos = 0;
    AnimRecord found;
    for (int i = 0; i <= k; ++i)
        if (!NextAnimRecord(table, tableSize, &pos, &found))
            return false;
    if (record)
        *record = found;
    return true;
}

// Later users of the table index buffers with its numbers unchecked, so each number must be below
// limit, the frame count.
bool CheckAnimTable(const BYTE* table, size_t tableSize, int records, int limit)
{
    size_t pos = 0;
    for (int k = 0; k < records; ++k) {
        AnimRecord record;
        if (!NextAnimRecord(table, tableSize, &pos, &record))
            return true; // the table ends: the later sequences have no record
        for (int i = 0; i < record.count; ++i)
            if (ReadU16(record.frames + 2 * i) >= limit)
                return false;
    }
    return true;
}

// Measures only complete records and stops where NextAnimRecord would fail. Records of 3 and 0
// steps followed by 2 stray bytes give 10 + 4 = 14, with held set to 2.
size_t AnimRecordsLength(const BYTE* table, size_t tableSize, int records, int* held)
{
    size_t pos = 0;
    int n = 0;
    while (table && n < records && tableSize - pos >= 4) {
        size_t length = 4 + 2 * static_cast<size_t>(ReadU16(table + pos + 2));
        if (tableSize - pos < length)
            break;
        pos += length;
        ++n;
    }
    if (held)
        *held = n;
    return pos;
}

// Fills one entry of parts for each frame, so the array must have room for frameCount.
// Coordinates, group numbers and pixel streams are all tested here, and DecodeParts uses them
// without further checks.
bool ReadPartLayout(const BYTE* data, size_t size, const PictureHeader& header, PartLayout* parts)
{
    if (header.kind != PIC_PARTS || header.sequenceCount == 0)
        return false;
    int group = -1;
    // No byte equals -1, so the first part always opens group 0.
    int groupByte = -1;
    for (int i = 0; i < header.frameCount; ++i) {
        DWORD offset = FrameOffset(data, header, i);
        if (offset > size || size - offset < PIC_PART_HEADER_SIZE)
            return false;
        const BYTE* p = data + offset;
        DWORD x = ReadU32(p), y = ReadU32(p + 4), w = ReadU32(p + 8), h = ReadU32(p + 12);
        // The values are read unsigned, so a negative number in the file shows up as a huge one
        // and fails the upper limit.
        if (x > static_cast<DWORD>(PIC_MAX_SIDE) || y > static_cast<DWORD>(PIC_MAX_SIDE) || w < 1 ||
            w > static_cast<DWORD>(PIC_MAX_SIDE) || h < 1 || h > static_cast<DWORD>(PIC_MAX_SIDE))
            return false;
        // The parts of a group may differ in size: each keeps its own, the group takes the
        // rectangle of its last part.
        if (p[16] != groupByte) {
            // A group is a stretch of parts with the same byte, whatever its value: 5, 5, 9 gives
            // groups 0, 0, 1. A value that returns after another one opens a new group.
            groupByte = p[16];
            ++group;
        }
        if (group >= header.sequenceCount)
            return false;
        PartLayout& part = parts[i];
        part.x = static_cast<int>(x);
        part.y = static_cast<int>(y);
        part.w = static_cast<int>(w);
        part.h = static_cast<int>(h);
        part.group = group;
        part.stream = offset + PIC_PART_HEADER_SIZE;
        if (!DecodeByteRuns(data, size, part.stream, nullptr, part.w, part.h, 0))
            return false;
    }
    // Each sequence needs its own group. With fewer groups, DecodeParts would leave some sequence
    // without a rectangle.
    return group + 1 == header.sequenceCount;
}

// Tests the pixel data the way DecodeGraphic will later read it. parts is filled for kind 2 alone,
// and a kind without a case passes untested.
bool CheckPictureData(const BYTE* data, size_t size, const PictureHeader& h, std::vector<PartLayout>* parts)
{
    size_t pixelsCount = static_cast<size_t>(h.width) * h.rows;
    switch (h.kind) {
    case PIC_INDEXED:
        return size >= PIC_HEADER_SIZE + PIC_PALETTE_SIZE &&
               BmpRowPitch(size, h.offBits, h.width, h.rows, 1, h.sizeImage) != 0;
    // h.kind holds the file's byte as a signed value, so the constant is cast the same way to
    // match it.
    case static_cast<signed char>(PIC_INDEXED_ALPHA):
        return size >= PIC_HEADER_SIZE + PIC_PALETTE_SIZE &&
               DecodePixelRuns(data, size, h.offBits, nullptr, nullptr, pixelsCount);
    case PIC_RGB:
        return BmpRowPitch(size, h.offBits, h.width, h.rows, 3, h.sizeImage) != 0;
    case PIC_RGBA:
        return DecodeByteRuns(data, size, h.offBits, nullptr, h.width, h.rows, 0);
    case PIC_ANIM_OVERLAY:
    case PIC_ANIM_FRAMES:
        for (int i = 0; i < h.frameCount; ++i) {
            DWORD offset = FrameOffset(data, h, i);
            // DecodeGraphic picks out the raw first frame by this same condition, and the two must
            // stay in step.
            bool ok = (h.kind == PIC_ANIM_OVERLAY && i == 0)
                          ? RawRowsFit(size, offset, h.width, h.rows, 3)
                          : DecodeByteRuns(data, size, offset, nullptr, h.width, h.rows, 0);
            if (!ok)
                return false;
        }
        break;
    case PIC_PARTS:
        parts->resize(h.frameCount);
        if (!ReadPartLayout(data, size, h, parts->data()))
            return false;
        break;
    default:
        return true;
    }
    // The records of the table of kinds 1, 2, 3 list only frames the file has; a sequence whose
    // record the table lacks has none.
    return h.tableSize == 0 || CheckAnimTable(data + h.tableOffset, h.tableSize, h.sequenceCount, h.frameCount);
}

// Keeps a name below the picture folder: no leading slash, no colon and no component that is
// exactly two dots. Subfolders are allowed, so A\B passes while A\..\B does not.
bool IsSafePictureName(const char* name)
{
    if (!name || !name[0])
        return false;
    const unsigned char* s = reinterpret_cast<const unsigned char*>(name);
    if (s[0] == '\\' || s[0] == '/')
        return false;
    size_t componentStart = 0;
    size_t i = 0;
    for (;;) {
        unsigned char c = s[i];
        // The terminator counts as a separator, so a closing pair of dots is examined too.
        bool separator = c == '\\' || c == '/' || c == 0;
        if (separator) {
            size_t length = i - componentStart;
            if (length == 2 && s[componentStart] == '.' && s[componentStart + 1] == '.')
                return false;
            if (c == 0)
                return true;
            componentStart = i + 1;
            ++i;
            continue;
        }
        if (c == ':')
            return false;
        // The second byte of a Shift_JIS character can be 0x5C, the code of the backslash, as in
        // 0x95 0x5C. Both bytes are skipped together so that it is not taken for a separator. The
        // zero test keeps i from jumping over the terminator.
        if (IsSjisLeadByte(c) && s[i + 1] != 0)
            i += 2;
        else
            ++i;
    }
}

void ExpandIndexedAlpha(const BYTE* palette, const BYTE* index, const BYTE* alpha, size_t count, BYTE* dst)
{
    for (size_t i = 0; i < count; ++i, dst += 4) {
        // A pixel with alpha 0 takes the colour of entry 0, whatever its index.
        const BYTE* entry = palette + 4 * (alpha[i] ? index[i] : 0);
        dst[0] = entry[0];
        dst[1] = entry[1];
        dst[2] = entry[2];
        dst[3] = alpha[i];
    }
}

namespace {

// A buffer of length bytes filled by read(buffer, length), which returns the bytes it delivered;
// null when the length is out of range, memory runs out or the read falls short.
template <class Read>
BYTE* ReadWhole(DWORD length, DWORD* size, Read read)
{
    if (length > PIC_MAX_FILE_SIZE)
        return nullptr;
    // An empty file still gets one byte, so null means failure. The caller must release the buffer
    // with delete[], unlike the calloc buffers of a Graphic.
    BYTE* buffer = new (std::nothrow) BYTE[length ? length : 1];
    if (!buffer)
        return nullptr;
    if (read(buffer, length) != length) {
        delete[] buffer;
        return nullptr;
    }
    if (size)
        *size = length;
    return buffer;
}

// A picture file read whole, with its header when that is sound.
struct CPictureData {
    explicit CPictureData(const char* name) : m_pData(ReadGraphicFile(name, &m_nSize)), m_Header()
    {
        // If this fails, m_Header stays zeroed, so m_bHeaderOk has to be tested before the header
        // is used.
        m_bHeaderOk = m_pData && ReadPictureHeader(m_pData, m_nSize, &m_Header);
    }
    ~CPictureData() { delete[] m_pData; }
    // A copy would share m_pData, and both destructors would delete it.
    CPictureData(const CPictureData&) = delete;
    CPictureData& operator=(const CPictureData&) = delete;

    // Must stay declared before m_pData. Members are initialised in this order, and reading the
    // file stores the size here; declared later, the 0 would overwrite it.
    DWORD m_nSize = 0;
    BYTE* m_pData;
    PictureHeader m_Header;
    bool m_bHeaderOk;
};

} // namespace

// Reads width × 3 bytes and writes width × 4, leaving the order of the colour bytes as it is.
void OpaqueRowFrom24(BYTE* dst, const BYTE* src, int width)
{
    for (int x = 0; x < width; ++x, src += 3, dst += 4) {
        dst[0] = src[0];
        dst[1] = src[1];
        dst[2] = src[2];
        dst[3] = 0xFF;
    }
}

// Needs the name with its extension, as none is added. The archive is asked only when no loose
// file opens; a loose file that then fails to read gives null. No message is shown, and the caller
// owns the buffer.
BYTE* ReadGraphicFile(const char* name, DWORD* size)
{
    if (size)
        *size = 0;
    if (!IsSafePictureName(name))
        return nullptr;
    std::string path = std::string(g_programFolder) + "\\grp\\" + name;
    CFileHandle file;
    if (path.size() < MAX_PATH && file.Open(path.c_str(), FILE_MODE_READ)) {
        bool ok = false;
        DWORD length = file.GetSize(&ok);
        if (!ok)
            return nullptr;
        return ReadWhole(length, size, [&](BYTE* buffer, DWORD n) { return file.Read(buffer, n); });
    }
    if (!g_pGrpArchive)
        return nullptr;
    int length = VpkGetEntryInfo(name, VPK_INFO_SIZE, g_pGrpArchive);
    if (length <= 0)
        return nullptr;
    return ReadWhole(static_cast<DWORD>(length), size,
                     [&](BYTE* buffer, DWORD n) { return VpkReadEntry(name, buffer, n, g_pGrpArchive); });
}

// Returns 0 for a file that is absent, malformed or too large for memory. The result is 1 after a
// decode, but also when the surface or the kind is unsuitable, in which case nothing is drawn.
int LoadPxlFile(const char* name, CSurface* dst)
{
    CPictureData file(name);
    if (!file.m_bHeaderOk)
        return 0;
    const BYTE* data = file.m_pData;
    const DWORD size = file.m_nSize;
    const PictureHeader& header = file.m_Header;
    if (!dst || !dst->HasPixels() || dst->GetBytesPerPixel() != 4 ||
        (header.kind != static_cast<signed char>(PIC_INDEXED_ALPHA) && header.kind != PIC_RGBA))
        return 1;
    // The surface's size, not the header's, decides how many pixels are decoded, so the stream
    // must hold at least that many.
    int width = dst->GetWidth();
    int height = dst->GetHeight();
    size_t count = static_cast<size_t>(width) * height;
    if (header.kind == PIC_RGBA) {
        // The stream is run without output first, so a short one leaves the surface as it was.
        if (!DecodeByteRuns(data, size, header.offBits, nullptr, width, height, 0))
            return 0;
        DecodeByteRuns(data, size, header.offBits, dst->GetPixels(), width, height, dst->GetPitch());
        return 1;
    }
    std::vector<BYTE> index, alpha;
    try {
        index.resize(count);
        alpha.resize(count);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    if (size < PIC_HEADER_SIZE + PIC_PALETTE_SIZE ||
        !DecodePixelRuns(data, size, header.offBits, index.data(), alpha.data(), count))
        return 0;
    // The decoded planes are packed, while the surface's rows may lie further apart, so each row
    // is placed on its own.
    for (int y = 0; y < height; ++y)
        ExpandIndexedAlpha(data + PIC_HEADER_SIZE, index.data() + static_cast<size_t>(y) * width,
                           alpha.data() + static_cast<size_t>(y) * width, width, dst->PixelAt(0, y));
    return 1;
}

// Expects the pixels directly after the header with rows padded to 4 bytes, and consults neither
// offBits nor sizeImage. With a null dst the file is only tested.
int LoadBmp24File(const char* name, CSurface* dst)
{
    CPictureData file(name);
    const PictureHeader& header = file.m_Header;
    if (!file.m_bHeaderOk || header.kind != PIC_RGB)
        return 0;
    // Ten pixels give 30 bytes, rounded up to 32. The subtraction below cannot wrap, as a sound
    // header means the file has at least PIC_HEADER_SIZE bytes.
    unsigned long long pitch = (static_cast<unsigned long long>(header.width) * 3 + 3) & ~3ull;
    if (pitch * header.rows > file.m_nSize - PIC_HEADER_SIZE)
        return 0;
    CSurface view;
    view.AttachBits(header.width, header.rows, 24, file.m_pData + PIC_HEADER_SIZE);
    // A positive file height is a bottom-up file: a negative height copies it upright.
    if (dst)
        dst->Copy24To32(0, 0, header.width, -header.height, &view, 0, 0);
    return 1;
}
