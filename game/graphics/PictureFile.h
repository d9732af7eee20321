#pragma once
#include <windows.h>

#include <cstddef>
#include <vector>

// Picture files: Windows BMP (8-bit with palette, 24-bit) and PXL, which keeps the BMP headers and
// puts a kind number into the low byte of the bit count. Everything here decodes from a whole
// file image in memory and checks every offset, count and run against the image before use.

// The file's kind byte (signed); also the kind of a picture record.
enum GraphicKind {
    PIC_ANIM_OVERLAY = 1,
    PIC_PARTS = 2,
    PIC_ANIM_FRAMES = 3,
    PIC_INDEXED = 8,
    PIC_INDEXED_ALPHA = 0xF8,
    PIC_RGB = 24,
    PIC_RGBA = 32,
};

const size_t PIC_HEADER_SIZE = 54;       // BITMAPFILEHEADER + BITMAPINFOHEADER
const size_t PIC_PALETTE_SIZE = 1024;    // 256 RGBQUAD entries at offset 54
const size_t PIC_ANIM_HEADER_END = 66;   // the frame offsets of kinds 1, 2, 3 start here
const size_t PIC_PART_HEADER_SIZE = 17;  // x, y, w, h (u32 each) and the group byte
// Largest picture side accepted from a file; keeps every size product well inside 64 bits and
// every position inside the record's 16-bit fields.
const int PIC_MAX_SIDE = 0x7FFF;

// The headers of a picture file.
struct PictureHeader {
    DWORD offBits;       // pixel data of kinds 8, 24, 0xF8, 32
    int width;           // > 0
    int height;          // as stored: its sign gives the row order of kinds 8 and 24; never 0
    int kind;            // the low byte of the bit count as a signed byte
    int rows;            // |height|
    DWORD sizeImage;     // biSizeImage: bytes of the pixel data as the writer stated them, or 0
    // Kinds 1, 2, 3 only.
    WORD sequenceCount;  // sequences (kinds 1, 3) or groups (kind 2)
    WORD frameCount;     // frames (kinds 1, 3) or parts (kind 2)
    DWORD tableSize;     // bytes of the animation table
    size_t tableOffset;  // 66 + 4 × frameCount
};

// Reads and checks the headers: the image holds them (and, for kinds 1, 2, 3, the frame offsets
// and the whole animation table), the sides are 1 … PIC_MAX_SIDE. false for anything else.
bool ReadPictureHeader(const BYTE* data, size_t size, PictureHeader* header);

// Little-endian fields; the caller has checked offset + 2 (or 4) <= the image size.
inline WORD ReadU16(const BYTE* p)
{
    return static_cast<WORD>(p[0] | (p[1] << 8));
}
inline DWORD ReadU32(const BYTE* p)
{
    return static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) | (static_cast<DWORD>(p[2]) << 16) |
           (static_cast<DWORD>(p[3]) << 24);
}

// File offset of frame or part i of kinds 1, 2, 3 (i < frameCount).
DWORD FrameOffset(const BYTE* data, const PictureHeader& header, int i);

// Pixel-run stream (kind 0xF8) at data[offset]: count pixels, top-down. Writes the palette index
// and alpha of each pixel into index[] and alpha[] (either may be null: then the stream is only
// checked). Transparent pixels get index 0. false when the stream ends before count pixels or a
// run passes the end of the picture; nothing is guaranteed about the outputs then.
bool DecodePixelRuns(const BYTE* data, size_t size, size_t offset, BYTE* index, BYTE* alpha, size_t count);

// Byte-run stream (kinds 32, 1, 2, 3) at data[offset]: width × height pixels of 4 bytes (B, G, R
// and the alpha of the pair that completed the pixel) into dst with rows pitch bytes apart; dst
// null only checks. false as above.
bool DecodeByteRuns(const BYTE* data, size_t size, size_t offset, BYTE* dst, int width, int height,
                    size_t pitch);

// Row length of the pixel rows of a BMP kind (8 or 24) at offset: rows of exactly width ×
// bytesPerPixel bytes, or rows rounded up to 4 bytes when the file is a standard BMP of padded
// rows (its stated image size, or its pixel data up to the end of the file, is that of padded
// rows); 0 when the rows do not fit.
size_t BmpRowPitch(size_t size, size_t offset, int width, int rows, int bytesPerPixel,
                   DWORD sizeImage);

// Raw rows of kinds 8 and 24 and of frame 0 of kind 1: rows of exactly width × bytesPerPixel bytes
// at offset; true when all of them lie inside the image.
bool RawRowsFit(size_t size, size_t offset, int width, int rows, int bytesPerPixel);

// One record of an animation table: {u8 not read, u8 type, u16 count, u16 frame[count]}.
struct AnimRecord {
    BYTE type;
    WORD count;
    const BYTE* frames; // count little-endian u16 values
};

// The record at *pos of a table of tableSize bytes, *pos then moved behind it; false (nothing
// moved) when the table ends before the record does. Walks the table in one pass.
bool NextAnimRecord(const BYTE* table, size_t tableSize, size_t* pos, AnimRecord* record);
// Record k of a table of tableSize bytes; false when the table ends before it.
bool FindAnimRecord(const BYTE* table, size_t tableSize, int k, AnimRecord* record);
// Every one of the first records records that the table holds lies inside it and lists only
// indexes below limit; records past the end of the table are missing, not malformed.
bool CheckAnimTable(const BYTE* table, size_t tableSize, int records, int limit);
// The bytes of the first records records that the table holds whole (fewer when it ends before
// them); *held (when given) is how many there are.
size_t AnimRecordsLength(const BYTE* table, size_t tableSize, int records, int* held);
// Unchecked reads of a record of a table that CheckAnimTable accepted.
inline WORD AnimRecordCount(const BYTE* record)
{
    return ReadU16(record + 2);
}
inline WORD AnimRecordFrame(const BYTE* record, int step)
{
    return ReadU16(record + 4 + 2 * step);
}

// The groups of a kind-2 file: parts in file order, a changed group byte opens the next group.
struct PartLayout {
    int x, y, w, h;  // from the part record
    int group;       // 0 … groups − 1
    size_t stream;   // offset of the part's byte-run stream
};

// Reads the part records (frameCount of them into parts[]) and checks them: each record lies in
// the image, sides 1 … PIC_MAX_SIDE, positions 0 … PIC_MAX_SIDE, the number of groups equals the
// header's count and every stream decodes (the parts of a group may differ in size). false for
// anything else.
bool ReadPartLayout(const BYTE* data, size_t size, const PictureHeader& header, PartLayout* parts);

// Checks everything that decoding the pixel data of the header's kind reads (streams, raw rows,
// frames, parts into *parts, the animation table: a record per sequence listing only frames the
// file has), so that a file that passes decodes whole. Kinds without a decoder pass.
bool CheckPictureData(const BYTE* data, size_t size, const PictureHeader& h, std::vector<PartLayout>* parts);

// A file name that stays inside the picture folder: not empty, no drive, no leading separator and
// no ".." component (Shift-JIS aware: a trail byte 0x5C is no separator).
bool IsSafePictureName(const char* name);

// The largest picture file that is read (the size of the shared file buffer).
const DWORD PIC_MAX_FILE_SIZE = 30722048;

class CSurface;

// The whole file: the loose file grp\name beside the program, else the picture archive's entry.
// Returns a buffer of new[] (the caller deletes it) and its size, or null.
BYTE* ReadGraphicFile(const char* name, DWORD* size);
// Decodes a kind 0xF8 or 32 picture into dst (dst's size); other kinds leave dst unchanged.
// 0 when the file cannot be read or is malformed (dst unchanged), else 1.
int LoadPxlFile(const char* name, CSurface* dst);
// Copies a 24-bit BMP (rows rounded to 4 bytes, pixels at offset 54) into dst upright; dst's alpha
// bytes are kept. 0 when the file cannot be read, is not 24-bit or is truncated.
int LoadBmp24File(const char* name, CSurface* dst);

// Kind 0xF8 expanded to 32-bit pixels: transparent pixels take palette entry 0's colour and
// alpha 0, the others their entry's colour and their alpha.
void ExpandIndexedAlpha(const BYTE* palette, const BYTE* index, const BYTE* alpha, size_t count, BYTE* dst);
// One row of width 24-bit pixels as opaque 32-bit ones.
void OpaqueRowFrom24(BYTE* dst, const BYTE* src, int width);
