"""The picture encoders of the game's file family: BMP headers, the byte-run stream of the
alpha pictures (kind 32) and the animation container (kind 3). The sample's picture tools and
tools/make-pxl write their files with these."""
import struct


def bmp_headers(width, height, kind, off_bits, file_size):
    """File header and BITMAPINFOHEADER; the low byte of the bit count is the kind."""
    bit_count = kind & 0xFF
    file_header = b"BM" + struct.pack("<IHHI", file_size, 0, 0, off_bits)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bit_count, 0, 0, 2835, 2835, 0, 0)
    return file_header + info


def byte_runs(pixels):
    """Byte-run stream of (b, g, r, a) pixels: the pair that completes a pixel gives its alpha."""
    out = bytearray()
    literal = bytearray()

    def flush():
        while literal:
            chunk = literal[:255]
            del literal[:255]
            out.extend((0xFF, len(chunk)))
            out.extend(chunk)

    zeros = 0

    def flush_zeros():
        nonlocal zeros
        while zeros:
            # 255 is a whole number of pixels, so every run ends on a pixel.
            n = min(zeros, 255)
            out.extend((0x00, n))
            zeros -= n

    for b, g, r, a in pixels:
        if a == 0:
            flush()
            zeros += 3
        elif a == 255:
            flush_zeros()
            literal.extend((b, g, r))
        else:
            flush()
            flush_zeros()
            out.extend((a, b, a, g, a, r))
    flush()
    flush_zeros()
    return bytes(out)


def pxl32(width, height, pixels):
    """Kind 32 from width × height (b, g, r, a) pixels, top row first."""
    stream = byte_runs(pixels)
    return bmp_headers(width, height, 32, 54, 54 + len(stream)) + stream


def bmp24(width, height, pixel):
    """24-bit BMP, rows bottom-up at a 4-byte pitch; pixel(x, y) gives (b, g, r), y = 0 on top."""
    pitch = (width * 3 + 3) & ~3
    rows = []
    for y in range(height - 1, -1, -1):
        row = bytearray()
        for x in range(width):
            b, g, r = pixel(x, y)
            row.extend((b, g, r))
        row.extend(b"\0" * (pitch - width * 3))
        rows.append(bytes(row))
    data = b"".join(rows)
    head = b"BM" + struct.pack("<IHHI", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    return head + info + data


def bmp8_grey(width, height, level):
    """8-bit BMP with a grey palette (index i is grey i), rows bottom-up at a 4-byte pitch;
    level(x, y) gives the index, y = 0 on top. The form of the masks of mask wipes."""
    pitch = (width + 3) & ~3
    rows = []
    for y in range(height - 1, -1, -1):
        rows.append(bytes(level(x, y) for x in range(width)) + b"\0" * (pitch - width))
    pixels = b"".join(rows)
    off_bits = 14 + 40 + 1024
    file_header = b"BM" + struct.pack("<IHHI", off_bits + len(pixels), 0, 0, off_bits)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, 0, len(pixels), 2835, 2835, 256, 0)
    pal = b"".join(struct.pack("<BBBB", i, i, i, 0) for i in range(256))
    return file_header + info + pal + pixels


def anim_frames(width, height, frames, sequences):
    """Kind 3: frames is a list of frames, each width × height (b, g, r, a) pixels top row first;
    sequences a list of (type, [frame index, ...]); sequence 0 is the one the game plays."""
    streams = [byte_runs(f) for f in frames]
    table = b"".join(struct.pack("<BBH", 0, kind, len(steps)) +
                     b"".join(struct.pack("<H", i) for i in steps) for kind, steps in sequences)
    count = len(streams)
    anim_header = struct.pack("<HHHHI", 0, len(sequences), count, 0, len(table))
    head_size = 54 + len(anim_header) + 4 * count + len(table)
    offsets = []
    pos = head_size
    for s in streams:
        offsets.append(pos)
        pos += len(s)
    body = anim_header + b"".join(struct.pack("<I", o) for o in offsets) + table + b"".join(streams)
    return bmp_headers(width, height, 3, 0, pos) + body
