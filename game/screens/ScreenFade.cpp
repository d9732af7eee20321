/*
 * Fades a 32-bit display to or from black, or into another picture, by looking bytes up in tables
 * instead of multiplying per pixel. A FadeVariant fixes levels, step count and timing; the fade
 * methods hand it to RunFade, which for each step pumps messages, draws through FadeStep,
 * presents, waits and polls the keys. FadeEndState then sets the exact final picture, because the
 * levels of the variants stop short of it. Fades to and from black need m_FadeTable filled
 * beforehand, cross-fades a built CCrossFadeTable.
 */
#include <cstring>
#include <new>

#include "game/core/Settings.h"
#include "game/graphics/Surface.h"
#include "game/screens/Screen.h"
#include "game/screens/ScreenLinks.h"

// The numbers are first level, change per step, step count and least milliseconds per step: here
// 32, 64 and so on up to 224 in 7 steps. The two flags say whether the effects-off setting applies
// and whether the music fades along.
const FadeVariant FADE_IN_32 = {FADE_IN, 32, 32, 7, 15, true, false};
const FadeVariant FADE_OUT_32 = {FADE_OUT, 224, -32, 7, 15, true, false};
const FadeVariant FADE_OUT_MUSIC_32 = {FADE_OUT, 224, -32, 7, 15, true, true};
const FadeVariant CROSS_FADE_32 = {FADE_CROSS, 32, 32, 7, 0, true, false};
const FadeVariant LOGO_FADE_IN_8 = {FADE_IN, 8, 8, 31, 15, false, false};
const FadeVariant LOGO_FADE_OUT_16 = {FADE_OUT, 240, -16, 15, 15, false, false};
const FadeVariant STAFF_CROSS_FADE_IN_8 = {FADE_CROSS, 8, 8, 31, 15, false, false};
const FadeVariant STAFF_CROSS_FADE_OUT_16 = {FADE_CROSS, 240, -16, 15, 15, false, false};
// Levels 252 down to 4 in 63 steps of at least 30 ms, so the whole fade lasts 1.89 seconds or
// longer.
const FadeVariant STAFF_FADE_OUT_MUSIC_4 = {FADE_OUT, 252, -4, 63, 30, false, true};

namespace {
const size_t kPlaneBytes = 256 * 256;
const size_t kCrossTableBytes = 256 * kPlaneBytes;

int ClampLevel(int level)
{
    return level < 0 ? 0 : (level > 255 ? 255 : level);
}
} // namespace

// Row a scales a byte b by (a + 1) / 256: row 255 returns b unchanged, row 0 gives 0 for every b,
// and row 127 turns 200 into 100. The table must have room for 65536 bytes.
void BuildFadeTable(BYTE* table)
{
    for (int a = 0; a < 256; ++a)
        for (int b = 0; b < 256; ++b)
            table[a * 256 + b] = static_cast<BYTE>(b * (a + 1) / 256);
}

CCrossFadeTable::CCrossFadeTable() : m_pTable(nullptr) {}

CCrossFadeTable::~CCrossFadeTable()
{
    Release();
}

// Plane k maps a pair of bytes to a at level k plus b at level 255 - k, both taken from the fade
// table t. With the rows of BuildFadeTable, plane 127 turns a = 200 and b = 100 into 100 + 50 =
// 150. False means there was no t or no memory.
bool CCrossFadeTable::Build(const BYTE* t)
{
    if (!t)
        return false;
    // A repeated Build refills the 16 MB block already held instead of allocating another.
    if (!m_pTable)
        m_pTable = new (std::nothrow) BYTE[kCrossTableBytes];
    if (!m_pTable)
        return false;
    for (int k = 0; k < 256; ++k) {
        BYTE* plane = m_pTable + k * kPlaneBytes;
        const BYTE* in = t + k * 256;
        const BYTE* out = t + (255 - k) * 256;
        for (int a = 0; a < 256; ++a) {
            BYTE* row = plane + a * 256;
            int ia = in[a];
            for (int b = 0; b < 256; ++b) {
                int v = ia + out[b];
                // Rows from BuildFadeTable add up to 255 at most; the clamp keeps the cast from
                // wrapping with any other table.
                row[b] = static_cast<BYTE>(v > 255 ? 255 : v);
            }
        }
    }
    return true;
}

void CCrossFadeTable::Release()
{
    delete[] m_pTable;
    m_pTable = nullptr;
}

// Null until Build has succeeded. A level outside 0-255 gets the nearest end plane, so the pointer
// stays within the block.
const BYTE* CCrossFadeTable::Plane(int k) const
{
    if (!m_pTable)
        return nullptr;
    return m_pTable + ClampLevel(k) * kPlaneBytes;
}

// Moves the player's level towards 100 as k goes from 0 to 255; higher is quieter. Level 40 with k
// = 127 gives 40 + 60 * 127 / 255 = 69, and a player who chose 100 stays there throughout.
int MusicFadeVolume(int playerLevel, int k)
{
    int level = playerLevel < 0 ? 0 : (playerLevel > 100 ? 100 : playerLevel);
    int amount = ClampLevel(k);
    int v = level + (100 - level) * amount / 255;
    return v > 100 ? 100 : v;
}

// A cross-fade dereferences cross and picture unchecked, so RunFade lets it get here only with a
// built table and a picture.
void CScreen::FadeStep(FadeKind kind, int level, CSurface* display, const CSurface* picture,
                       int sx, int sy, const CCrossFadeTable* cross)
{
    if (kind == FADE_CROSS) {
        // The display is both second source and target, so each step blends the picture into the
        // result of the step before.
        display->BlendLut(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, picture, sx, sy, display, 0, 0,
                          cross->Plane(level));
        return;
    }
    // Every byte of the display from the source through one row of T; what lies outside the
    // source counts as black.
    const BYTE* row = m_FadeTable + ClampLevel(level) * 256;
    int w = display->GetWidth();
    int h = display->GetHeight();
    bool usable = picture && picture->HasPixels() && picture->GetBytesPerPixel() == 4;
    int pw = usable ? picture->GetWidth() : 0;
    int ph = usable ? picture->GetHeight() : 0;
    // Clips the source to the display columns x0 to x1. With both 800 wide, sx = -100 gives 100 to
    // 800 and sx = 100 gives 0 to 700. The 64-bit sums keep extreme offsets from overflowing.
    long long first = sx < 0 ? -static_cast<long long>(sx) : 0;
    long long last = static_cast<long long>(pw) - sx;
    int x0 = static_cast<int>(first > w ? w : first);
    int x1 = static_cast<int>(last < x0 ? x0 : (last > w ? w : last));
    for (int y = 0; y < h; ++y) {
        BYTE* d = display->PixelAt(0, y);
        long long py = static_cast<long long>(sy) + y;
        if (!usable || py < 0 || py >= ph || x1 <= x0) {
            std::memset(d, 0, static_cast<size_t>(w) * 4);
            continue;
        }
        std::memset(d, 0, static_cast<size_t>(x0) * 4);
        const BYTE* s = picture->PixelAt(sx + x0, static_cast<int>(py));
        BYTE* out = d + static_cast<size_t>(x0) * 4;
        size_t bytes = static_cast<size_t>(x1 - x0) * 4;
        for (size_t i = 0; i < bytes; ++i)
            out[i] = row[s[i]];
        std::memset(d + static_cast<size_t>(x1) * 4, 0, static_cast<size_t>(w - x1) * 4);
    }
}

// Without a picture a fade-in or cross-fade keeps what the last step drew, but it is still
// presented.
void CScreen::FadeEndState(FadeKind kind, CSurface* display, const CSurface* picture, int sx,
                           int sy)
{
    if (kind == FADE_OUT)
        display->ClearRect(0, 0, display->GetWidth(), display->GetHeight());
    else if (picture)
        display->Copy(0, 0, display->GetWidth(), display->GetHeight(), picture, sx, sy);
    PresentAll();
}

// FADE_LEFT means the display was unusable or the message pump ended the run; both return at once,
// without end state or music stop. A skipped or cancelled fade still gets both if the flags ask
// for them.
FadeResult CScreen::RunFade(const FadeVariant& variant, unsigned flags, CSurface* display,
                            const CSurface* picture, int sx, int sy, const CCrossFadeTable* cross)
{
    if (!display || !display->HasPixels() || display->GetBytesPerPixel() != 4)
        return FADE_LEFT;
    CScreenLinks* links = GetScreenLinks();
    FadeResult result = FADE_DONE;
    bool effectsOff = variant.effectsOffApplies && g_settings.effectsOff == 1;
    // Without its table (no memory for it) a cross-fade shows its end state at once.
    bool canStep = variant.kind != FADE_CROSS || (cross && cross->IsBuilt() && picture);
    DWORD stepMs = (flags & FADE_NO_STEP_TIME) ? 0 : variant.stepMs;
    if (!effectsOff && canStep) {
        int level = variant.firstLevel;
        for (int i = 0; i < variant.steps; ++i, level += variant.levelStep) {
            if (!PumpMessages())
                return FADE_LEFT;
            // Taken before drawing, so the time spent on drawing and presenting counts towards the
            // step.
            DWORD t0 = links->Now();
            FadeStep(variant.kind, level, display, picture, sx, sy, cross);
            PresentAll();
            if (variant.musicFade) {
                // The music uses the opposite of the picture level: at level 4, k is 251, and a
                // player level of 0 becomes 98, sent squared as 9604.
                int v = MusicFadeVolume(g_settings.musicLevel, 255 - level);
                links->SetChannelVolumeRaw(SCREEN_CHANNEL_MUSIC, v * v);
            }
            // The unsigned difference stays right when the millisecond clock wraps to 0 in the
            // middle of a step.
            while (links->Now() - t0 < stepMs) {
                if (!PumpMessages())
                    return FADE_LEFT;
            }
            IsKeyDown(KEY_OK);
            // Ctrl is tested before cancel, so with both held the fade counts as skipped and the
            // screen keeps running.
            if (IsKeyDown(KEY_CTRL)) {
                result = FADE_SKIPPED;
                break;
            }
            if ((flags & FADE_POLL_CANCEL) && IsKeyDown(KEY_CANCEL)) {
                m_bRunning = 0;
                result = FADE_CANCELLED;
                break;
            }
        }
    }
    if (!(flags & FADE_NO_END_STATE))
        FadeEndState(variant.kind, display, picture, sx, sy);
    if (variant.kind == FADE_OUT && (flags & FADE_STOP_MUSIC))
        links->StopSoundChannel(SCREEN_CHANNEL_MUSIC);
    return result;
}

FadeResult CScreen::FadeInFromBlack(CSurface* display, const CSurface* source,
                                    const FadeVariant& variant, unsigned flags)
{
    return RunFade(variant, flags, display, source, 0, 0, nullptr);
}

FadeResult CScreen::FadeOutToBlack(CSurface* display, const CSurface* source,
                                   const FadeVariant& variant, unsigned flags)
{
    return RunFade(variant, flags, display, source, 0, 0, nullptr);
}

// The variant decides what happens, not the method: the volume changes only if its musicFade is
// set. The same holds for the direction in the two methods above.
FadeResult CScreen::FadeOutWithMusic(CSurface* display, const CSurface* source,
                                     const FadeVariant& variant, unsigned flags)
{
    return RunFade(variant, flags, display, source, 0, 0, nullptr);
}

FadeResult CScreen::CrossFade(CSurface* display, const CSurface* picture, int sx, int sy,
                              const CCrossFadeTable* cross, const FadeVariant& variant,
                              unsigned flags)
{
    return RunFade(variant, flags, display, picture, sx, sy, cross);
}
