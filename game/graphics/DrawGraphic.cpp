#include "game/graphics/DrawGraphic.h"

#include <emmintrin.h>

#include <cstring>

#include "framework/AppServices.h"
#include "game/core/Settings.h"
#include "game/graphics/Clip.h"
#include "game/graphics/Graphic.h"
#include "game/graphics/SceneGlobals.h"
#include "game/graphics/Surface.h"
#include "game/graphics/VirtualScreen.h"

namespace {

const COLORREF kWhite = RGB(255, 255, 255);

// Views with the application's MMX flag, so the blends take their packed path where it has one.
struct CPixelView : CSurface {
    CPixelView(BYTE* pixels, int width, int height)
    {
        AttachBits(width, height, 32, pixels);
        SetMMXFlag(AppMMXFlag());
    }
};

struct CScreenView : CPixelView {
    explicit CScreenView(BYTE* bits) : CPixelView(bits, SCREEN_WIDTH, SCREEN_HEIGHT) {}
};

unsigned s_randomSeed = 0;

// One draw of a picture of w × h pixels by blend mode (the blends of the part pictures and,
// but for the silhouette colour, of the kind-32 pictures).
void BlendByMode(CSurface* dst, int dx, int dy, int w, int h, const CSurface* src, int sx, int sy, int blend)
{
    switch (blend) {
    case BLEND_ADD:
        dst->AddSaturate(dx, dy, w, h, src, sx, sy);
        break;
    case BLEND_BLACK:
        dst->BlendSilhouette(dx, dy, w, h, src, sx, sy, 0, 0, 0);
        break;
    case BLEND_WHITE:
        dst->BlendSilhouetteRgb(dx, dy, w, h, src, sx, sy, kWhite);
        break;
    default:
        dst->BlendAlpha(dx, dy, w, h, src, sx, sy);
        break;
    }
}

// The pixels of a screen the drawing can address: the routines here walk SCREEN_WIDTH ×
// SCREEN_HEIGHT pixels of four bytes, so a screen of another depth or size gives none.
BYTE* TargetBits(VirtualScreen* vs)
{
    if (!vs || vs->m_Header.biBitCount != 32 || vs->m_Header.biWidth != SCREEN_WIDTH ||
        (vs->m_Header.biHeight != SCREEN_HEIGHT && vs->m_Header.biHeight != -SCREEN_HEIGHT))
        return nullptr;
    return VsGetBits(vs);
}

// The frame at a step of the sequence a cursor is on, kept inside the picture's frames.
int CursorFrame(const CSequenceCursor& cursor, int step, int limit)
{
    int f = cursor.Frame(static_cast<WORD>(step));
    return f >= 0 && f < limit ? f : 0;
}

int SequenceFrame(const Graphic* g, int sequence, int step, int limit)
{
    CSequenceCursor cursor(g);
    cursor.Seek(sequence);
    return CursorFrame(cursor, step, limit);
}

WORD NextStep(WORD step, WORD length)
{
    return length == 0 || step + 1 >= length ? 0 : static_cast<WORD>(step + 1);
}

bool IsBackground(const Graphic* g)
{
    return g_ppSprites && g_ppSprites[0] != GRAPHIC_LIST_END(Graphic*) && g_ppSprites[0] == g;
}

// The last shown sprite of display mode 0: drawing it finishes the layer.
Graphic* TopLayerSprite()
{
    Graphic* top = nullptr;
    if (!g_ppSprites)
        return nullptr;
    for (size_t i = 0; g_ppSprites[i] != GRAPHIC_LIST_END(Graphic*); ++i) {
        Graphic* s = g_ppSprites[i];
        if (s && s->name[0] && s->displayMode == 0)
            top = s;
    }
    return top;
}

// Every picture (sides up to 32767) at a place beyond this lies wholly off the screen; keeping
// places inside it leaves room for the sums with part positions and sizes.
const int kFarPlace = 1 << 24;

int KeepNear(int v)
{
    return v < -kFarPlace ? -kFarPlace : (v > kFarPlace ? kFarPlace : v);
}

bool PositionCovers(int x, int y, int width, int frameHeight)
{
    return x <= 0 && y <= 0 && static_cast<long long>(x) + width >= SCREEN_WIDTH &&
           static_cast<long long>(y) + frameHeight >= SCREEN_HEIGHT;
}

} // namespace

int StripFrameHeight(int height, int stripsMinus1)
{
    int strips = stripsMinus1 < 0 ? 1 : stripsMinus1 + 1;
    return height / strips;
}

bool CoversScreen(int x, int y, int width, int frameHeight, int blend)
{
    return PositionCovers(x, y, width, frameHeight) && blend != BLEND_ADD;
}

int DisplayOpacity(int displayMode)
{
    if (displayMode != 2)
        return 255;
    int level = g_settings.filterLevel;
    level = level < 0 ? 0 : level > 100 ? 100 : level;
    return level * 255 / 100;
}

namespace {
VoiceRestSource s_voiceRest = nullptr;
}

void SetVoiceRestSource(VoiceRestSource source)
{
    s_voiceRest = source;
}

bool VoiceSequenceAtRest(const BYTE* data, size_t size, DWORD elapsed)
{
    if (!data)
        return false;
    DWORD previousEnd = 0;
    for (int pair = 0; pair < 16; ++pair) {
        size_t at = 20 + 8 * static_cast<size_t>(pair);
        if (size < at + 8)
            break;
        DWORD start = ReadU32(data + at);
        DWORD end = ReadU32(data + at + 4);
        if (start == 0xFFFFFFFF && end == 0xFFFFFFFF)
            break;
        if (elapsed > start && elapsed < end)
            return true;
        previousEnd = end;
    }
    return elapsed > previousEnd;
}

void SeedSpriteRandom(unsigned seed)
{
    s_randomSeed = seed;
}

int NextSpriteRandom()
{
    s_randomSeed = s_randomSeed * 214013u + 2531011u;
    return static_cast<int>((s_randomSeed >> 16) & 0x7FFF);
}

void DrawGraphic32(Graphic* g, int sx, int sy, int w, int h, int dx, int dy, BYTE* dstBits)
{
    if (!g || !g->pixels || !dstBits || g->width < 1 || g->height < 1)
        return;
    CScreenView dst(dstBits);
    CPixelView src(g->pixels, g->width, g->height);
    if (g->blend == BLEND_ALPHA && g->displayMode == 2)
        dst.BlendAlphaOpacity(dx, dy, w, h, &src, sx, sy, DisplayOpacity(2));
    else
        BlendByMode(&dst, dx, dy, w, h, &src, sx, sy, g->blend);
}

void DrawGraphicIndexedAlpha(Graphic* g, int sx, int sy, int w, int h, int dx, int dy, BYTE* dstBits)
{
    if (!g || !dstBits)
        return;
    if (g->kind == PIC_RGBA) {
        DrawGraphic32(g, sx, sy, w, h, dx, dy, dstBits);
        return;
    }
    if ((g->kind != PIC_INDEXED && g->kind != PIC_INDEXED_ALPHA) || !g->pixels || !g->palette ||
        (g->kind == PIC_INDEXED_ALPHA && !g->alpha))
        return;
    if (!ClipRect(SCREEN_WIDTH, SCREEN_HEIGHT, dx, dy, w, h, g->width, g->height, sx, sy))
        return;
    const BYTE* palette = reinterpret_cast<const BYTE*>(g->palette);
    if (g->kind == PIC_INDEXED) {
        // The palette as whole pixels with alpha 0, as the screen takes them.
        DWORD colours[256];
        for (int k = 0; k < 256; ++k)
            colours[k] = static_cast<DWORD>(palette[4 * k]) | (static_cast<DWORD>(palette[4 * k + 1]) << 8) |
                         (static_cast<DWORD>(palette[4 * k + 2]) << 16);
        for (int j = 0; j < h; ++j) {
            const BYTE* index = g->pixels + static_cast<size_t>(sy + j) * g->width + sx;
            DWORD* d = reinterpret_cast<DWORD*>(dstBits) + static_cast<size_t>(dy + j) * SCREEN_WIDTH + dx;
            for (int i = 0; i < w; ++i)
                if (index[i] != 0)
                    d[i] = colours[index[i]];
        }
        return;
    }
    // Each channel becomes (255 − a) × d / 255 + a × c / 255, both rounded down as the alpha
    // table holds them, four pixels at a time. For a byte x and n of 0..254, x × n / 255 rounded
    // down is the high half of x × (n × 257 + 1), and a × 257 is the alpha byte doubled, so each
    // term is one multiplication. Alpha 0 leaves the pixel as it is, 255 gives the colour; the
    // fourth byte becomes 0 but where the alpha is 0.
    const __m128i zero = _mm_setzero_si128();
    const __m128i ones = _mm_cmpeq_epi32(zero, zero);
    const __m128i one = _mm_set1_epi16(1);
    const __m128i colourBytes = _mm_set1_epi32(0x00FFFFFF);
    // The palette with each channel in 16 bits, as the arithmetic takes it: two loads give the
    // colours of two pixels (held as doubles for the half-register loads).
    alignas(16) double wide[256];
    for (int k = 0; k < 256; ++k) {
        unsigned long long channels = static_cast<unsigned long long>(palette[4 * k]) |
                                      (static_cast<unsigned long long>(palette[4 * k + 1]) << 16) |
                                      (static_cast<unsigned long long>(palette[4 * k + 2]) << 32);
        std::memcpy(&wide[k], &channels, sizeof channels);
    }
    auto pair = [&](const BYTE* at) {
        return _mm_castpd_si128(_mm_loadh_pd(_mm_load_sd(&wide[at[0]]), &wide[at[1]]));
    };
    // Four pixels whose alphas all lie in 1..254, each alpha in its pixel's four bytes.
    auto blend = [&](const BYTE* at, __m128i a8, BYTE* d) {
        __m128i aLow = _mm_unpacklo_epi8(a8, a8);
        __m128i aHigh = _mm_unpackhi_epi8(a8, a8);
        __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));
        // (255 − a) × 257 + 1 wraps to 0 − a × 257.
        __m128i low = _mm_add_epi16(_mm_mulhi_epu16(pair(at), _mm_add_epi16(aLow, one)),
                                    _mm_mulhi_epu16(_mm_unpacklo_epi8(old, zero), _mm_sub_epi16(zero, aLow)));
        __m128i high = _mm_add_epi16(_mm_mulhi_epu16(pair(at + 2), _mm_add_epi16(aHigh, one)),
                                     _mm_mulhi_epu16(_mm_unpackhi_epi8(old, zero), _mm_sub_epi16(zero, aHigh)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_and_si128(_mm_packus_epi16(low, high), colourBytes));
    };
    auto single = [&](int k, int a, BYTE* d) {
        if (a == 0)
            return;
        const BYTE* colour = palette + 4 * k;
        for (int n = 0; n < 3; ++n)
            d[n] = static_cast<BYTE>(AlphaTableAt(255 - a, d[n]) + AlphaTableAt(a, colour[n]));
        d[3] = 0;
    };
    for (int j = 0; j < h; ++j) {
        size_t srcRow = static_cast<size_t>(sy + j) * g->width + sx;
        const BYTE* index = g->pixels + srcRow;
        const BYTE* alpha = g->alpha + srcRow;
        BYTE* d = dstBits + (static_cast<size_t>(dy + j) * SCREEN_WIDTH + dx) * 4;
        // Four pixels from i on.
        auto group = [&](int i, BYTE* d) {
            DWORD four;
            std::memcpy(&four, alpha + i, 4);
            DWORD inverse = ~four;
            // Any alpha of 0 or 255 among the four: their multipliers leave the 16 bits.
            if (((four - 0x01010101u) & inverse & 0x80808080u) | ((inverse - 0x01010101u) & four & 0x80808080u)) {
                if (four == 0)
                    return;
                if (four == 0xFFFFFFFFu) {
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(d),
                                     _mm_packus_epi16(pair(index + i), pair(index + i + 2)));
                    return;
                }
                for (int k = 0; k < 4; ++k)
                    single(index[i + k], alpha[i + k], d + 4 * k);
                return;
            }
            __m128i a8 = _mm_cvtsi32_si128(static_cast<int>(four));
            a8 = _mm_unpacklo_epi8(a8, a8);
            blend(index + i, _mm_unpacklo_epi16(a8, a8), d);
        };
        int i = 0;
        // Sixteen pixels whose alphas all lie in 1..254, or are all 0, take one test.
        for (; i + 16 <= w; i += 16, d += 64) {
            __m128i a16 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(alpha + i));
            int clear = _mm_movemask_epi8(_mm_cmpeq_epi8(a16, zero));
            if (clear == 0xFFFF)
                continue;
            if ((clear | _mm_movemask_epi8(_mm_cmpeq_epi8(a16, ones))) != 0) {
                for (int k = 0; k < 16; k += 4)
                    group(i + k, d + 4 * k);
                continue;
            }
            __m128i low = _mm_unpacklo_epi8(a16, a16);
            __m128i high = _mm_unpackhi_epi8(a16, a16);
            blend(index + i, _mm_unpacklo_epi16(low, low), d);
            blend(index + i + 4, _mm_unpackhi_epi16(low, low), d + 16);
            blend(index + i + 8, _mm_unpacklo_epi16(high, high), d + 32);
            blend(index + i + 12, _mm_unpackhi_epi16(high, high), d + 48);
        }
        for (; i + 4 <= w; i += 4, d += 16)
            group(i, d);
        for (; i < w; ++i, d += 4)
            single(index[i], alpha[i], d);
    }
}

namespace {

// One step of a picture of stacked frames (kinds 1 and 3): draw(dst, frames, sy) draws the frame
// of the current step, which starts at row sy of the frames; then the step moves on.
template <class Draw>
void DrawStackedFrame(Graphic* g, VirtualScreen* vs, Draw draw)
{
    BYTE* bits = TargetBits(vs);
    if (!g || !g->pixels || !bits || g->width < 1 || g->height < 1 || g->frameCount < 1)
        return;
    int f = SequenceFrame(g, g->sequence, g->step, g->frameCount);
    CScreenView dst(bits);
    CPixelView src(g->pixels, g->width, g->height * g->frameCount);
    draw(dst, src, f * g->height);
    g->step = NextStep(g->step, GetGraphicSequenceLength(g, g->sequence));
}

} // namespace

void DrawGraphicFrameAnim(Graphic* g, VirtualScreen* vs, int x, int y)
{
    DrawStackedFrame(g, vs, [&](CSurface& dst, const CSurface& src, int sy) {
        switch (g->blend) {
        case BLEND_ADD:
            dst.AddSaturate(x, y, g->width, g->height, &src, 0, sy);
            break;
        case BLEND_BLACK:
            dst.BlendSilhouetteRgb(x, y, g->width, g->height, &src, 0, sy, 0);
            break;
        case BLEND_WHITE:
            dst.BlendSilhouetteRgb(x, y, g->width, g->height, &src, 0, sy, kWhite);
            break;
        default:
            dst.BlendAlpha(x, y, g->width, g->height, &src, 0, sy);
            break;
        }
    });
}

void DrawGraphicOverlayAnim(Graphic* g, VirtualScreen* vs, int x, int y)
{
    // Frame 0 is the base picture the later frames are laid over.
    DrawStackedFrame(g, vs, [&](CSurface& dst, const CSurface& src, int sy) {
        switch (g->blend) {
        case BLEND_ADD:
            dst.BlendAlphaAdd(x, y, g->width, g->height, &src, 0, sy, &src, 0, 0);
            break;
        case BLEND_BLACK:
            dst.BlendSilhouetteRgb(x, y, g->width, g->height, &src, 0, 0, 0);
            break;
        case BLEND_WHITE:
            dst.BlendSilhouetteRgb(x, y, g->width, g->height, &src, 0, 0, kWhite);
            break;
        default:
            dst.BlendOver(x, y, g->width, g->height, &src, 0, sy, &src, 0, 0);
            break;
        }
    });
}

void DrawGraphicParts(Graphic* g, VirtualScreen* vs, int x, int y)
{
    BYTE* bits = TargetBits(vs);
    if (!g || !bits || !g->partStates || !g->partBuffers || g->sequenceCount < 1)
        return;
    // Every sequence has its state; a list shorter than the sequences (a record not made by the
    // loader) is drawn only as far as it goes.
    int states = 0;
    while (states < g->sequenceCount && g->partStates[states] != GRAPHIC_LIST_END(PartState*) &&
           g->partStates[states])
        ++states;
    if (states < 1)
        return;
    short oldX = g->x, oldY = g->y;
    g->x = static_cast<short>(x);
    g->y = static_cast<short>(y);
    CScreenView dst(bits);
    // The list counted and the table walked once per draw, however many parts the picture has.
    const CPartBufferList buffers(g);
    CSequenceCursor cursor(g);
    auto drawPart = [&](int entry, int px, int py, const int* rect) {
        BYTE* pixels;
        int w, h;
        if (!buffers.Get(entry, &pixels, &w, &h))
            return;
        CPixelView src(pixels, w, h);
        BlendByMode(&dst, px, py, w < rect[2] ? w : rect[2], h < rect[3] ? h : rect[3], &src, 0, 0, g->blend);
    };

    PartState* base = g->partStates[0];
    cursor.Seek(0);
    int baseFrame = base->enabled ? CursorFrame(cursor, base->step, g->frameCount) : 0;
    drawPart(baseFrame, x, y, base->rect);
    base->step = NextStep(base->step, base->stepCount);

    bool voiceResting = false;
    for (int s = 1; s < states; ++s) {
        PartState* p = g->partStates[s];
        cursor.Seek(s);
        BYTE type = cursor.Type();
        int index;
        if (type == SEQUENCE_VOICE && p->enabled == 1) {
            if (!voiceResting && s_voiceRest)
                voiceResting = s_voiceRest();
            index = voiceResting ? 0 : CursorFrame(cursor, p->step, g->frameCount);
        } else {
            index = p->enabled ? CursorFrame(cursor, p->step, g->frameCount) : 0;
        }
        int entry = index == 0 ? g->frameCount + s - 1 : index;
        drawPart(entry, x + p->rect[0], y + p->rect[1], p->rect);
        if (type == SEQUENCE_BLINK) {
            if (index == 0 && p->countdown == 0) {
                SeedSpriteRandom(AppTime() % 32767);
                p->countdown = static_cast<WORD>(NextSpriteRandom() % 127 + 1);
                continue;
            }
            if (p->countdown != 0)
                --p->countdown;
            if (p->countdown == 0)
                p->step = NextStep(p->step, p->stepCount);
        } else {
            p->step = NextStep(p->step, p->stepCount);
        }
    }
    g->x = oldX;
    g->y = oldY;
}

void DrawGraphic(Graphic* g, int x, int y, VirtualScreen* vs, int frame, int stripsMinus1, int compose)
{
    if (!g || !vs)
        return;
    x = KeepNear(x);
    y = KeepNear(y);
    VirtualScreen* previous = VsGetCurrent();
    if (previous != vs)
        VsSetCurrent(vs);
    VirtualScreen* target = vs == g_pVsScene && compose == 1 && g->displayMode == 0 && g_pVsLayer ? g_pVsLayer : vs;
    BYTE* bits = TargetBits(target);
    int opacity = DisplayOpacity(g->displayMode);
    int fh = StripFrameHeight(g->height, stripsMinus1);
    int strips = stripsMinus1 < 0 ? 1 : stripsMinus1 + 1;
    bool stillFrame = frame >= 0 && frame < strips && fh > 0;
    int firstRow = stillFrame ? frame * fh : 0;
    switch (g->kind) {
    case PIC_INDEXED_ALPHA:
        if (stillFrame)
            DrawGraphicIndexedAlpha(g, 0, firstRow, g->width, fh, x, y, bits);
        break;
    case PIC_ANIM_OVERLAY:
        if (IsBackground(g) && !CoversScreen(x, y, g->width, fh, g->blend))
            VsFill(target, 0);
        DrawGraphicOverlayAnim(g, target, x, y);
        break;
    case PIC_PARTS:
        DrawGraphicParts(g, target, x, y);
        break;
    case PIC_ANIM_FRAMES:
        DrawGraphicFrameAnim(g, target, x, y);
        break;
    case PIC_INDEXED:
        if (stillFrame && g->pixels && g->width > 0)
            VsDrawIndexed(target, g->palette, g->pixels + static_cast<size_t>(firstRow) * g->width, x, y,
                          g->width, fh);
        break;
    case PIC_RGB: {
        if (!stillFrame || !g->pixels || g->width < 1)
            break;
        int additive = 0;
        if (IsBackground(g)) {
            bool covers = PositionCovers(x, y, g->width, fh);
            if (!covers || g->blend == BLEND_ADD)
                VsFill(target, 0);
            additive = covers && g->blend == BLEND_ADD ? 1 : 0;
        }
        VsDrawImage(target, g->pixels + static_cast<size_t>(firstRow) * g->width * 4, x, y, g->width, fh,
                    additive, opacity);
        break;
    }
    case PIC_RGBA:
        if (stillFrame)
            DrawGraphic32(g, 0, firstRow, g->width, fh, x, y, bits);
        break;
    default:
        break;
    }
    if (vs == g_pVsScene && g == TopLayerSprite()) {
        if (g_rasterState == 0) {
            BYTE* sceneBits = TargetBits(g_pVsScene);
            if (bits && sceneBits && bits != sceneBits) {
                CScreenView scene(sceneBits);
                CScreenView layer(bits);
                scene.Copy(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, &layer, 0, 0);
            }
        } else if (g_pVsLayer) {
            if (CoreRasterVariant() == 0)
                VsRasterWave(0, g_pVsLayer);
            else
                VsRasterRipple(0, g_pVsLayer);
        }
    }
    if (previous != vs) {
        if (previous)
            VsSetCurrent(previous);
        else
            VsClearCurrent();
    }
}
