// Times the pixel routines on 800 × 600 pictures, each on the plain and the packed path, against
// a memcpy of the same 1,920,000 bytes measured in the same run.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "bench/BenchClock.h"
#include "bench/BenchPictures.h"
#include "bench/BenchRun.h"
#include "framework/AppServices.h"
#include "game/core/Settings.h"
#include "game/engine/effects/Effects.h"
#include "game/engine/events/EventMode.h"
#include "game/engine/GameSystem.h"
#include "game/engine/message/MessagePrinter.h"
#include "game/engine/ScriptStorage.h"
#include "game/graphics/AntiFont.h"
#include "game/graphics/CpuFeatures.h"
#include "game/graphics/DrawGraphic.h"
#include "game/graphics/Graphic.h"
#include "game/graphics/PictureFile.h"
#include "game/graphics/SceneGlobals.h"
#include "game/graphics/SpriteRecords.h"
#include "game/graphics/Surface.h"
#include "game/graphics/Transitions.h"
#include "game/graphics/VirtualScreen.h"
#include "game/graphics/WindowDraw.h"
#include "game/graphics/WindowPart.h"
#include "game/graphics/WindowRecords.h"

namespace {

const int W = 800;
const int H = 600;

// Mean time of one call over a slice of at least 5 ms, in milliseconds (one call in the short
// form).
double Slice(const std::function<void()>& f)
{
    int n = 0;
    double start = BenchNow();
    double elapsed = 0;
    do {
        f();
        ++n;
        elapsed = BenchNow() - start;
    } while (!g_benchShort && elapsed < 0.005);
    return elapsed / n * 1000.0;
}

int Rounds()
{
    return g_benchShort ? 2 : 61;
}

// Rows that could not run as they should; the run then ends with 1.
int s_nFailures = 0;

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Timing {
    double ms;    // median time of one call
    double ratio; // median of the per-round ratios to the baseline
};

// The routine between two runs of the baseline, round by round, so that both see the same load
// of the machine; the median of the per-round ratios does not swing with it.
Timing Time(const std::function<void()>& f, const std::function<void()>& baseline)
{
    f();
    baseline();
    std::vector<double> times, ratios;
    for (int round = 0; round < Rounds(); ++round) {
        double before = Slice(baseline);
        double t = Slice(f);
        double after = Slice(baseline);
        times.push_back(t);
        ratios.push_back(t / ((before + after) / 2));
    }
    return {Median(times), Median(ratios)};
}

bool Make(CSurface& s, int* flag)
{
    if (s.Create(nullptr, W, H, 32, SURFACE_HEAP, flag, 0) != SURFACE_OK) {
        std::printf("cannot create an 800x600 surface\n");
        return false;
    }
    return true;
}

void Pattern(CSurface& s, unsigned seed)
{
    DWORD* p = reinterpret_cast<DWORD*>(s.GetPixels());
    for (int i = 0; i < W * H; ++i) {
        seed = seed * 1664525u + 1013904223u;
        p[i] = seed;
    }
}

// The effect engine's clock, held at one point of every transition.
class CBenchClock : public CEffectLinks {
public:
    DWORD now = 0;
    DWORD Now() override { return now; }
    // No message in the printer: the animation tick puts back only the page.
    const char* TypedMessage(size_t* length) override
    {
        *length = 0;
        return "";
    }
    const char* MessageRest() override { return ""; }
};

// A shown 32-bit picture record over pixels owned elsewhere.
Graphic PictureRecord(int w, int h, BYTE kind, BYTE* pixels, const char* name)
{
    Graphic g = {};
    g.kind = kind;
    g.width = static_cast<short>(w);
    g.height = static_cast<short>(h);
    g.pixels = pixels;
    std::strncpy(g.name, name, sizeof(g.name) - 1);
    return g;
}

VirtualScreen* MakeScreen(BYTE** bits, const CSurface& picture)
{
    VirtualScreen* s = VsCreate(W, H);
    if (!s)
        return nullptr;
    *bits = VsGetBits(s);
    std::memcpy(*bits, picture.GetPixels(), static_cast<size_t>(W) * H * 4);
    return s;
}

// One tick of the effect engine for the heaviest transitions, 400 ms into a 1,000 ms effect, on
// the game's own screens: new picture in the scene, old one in the backup screen.
void TimeEffectTicks(const CSurface& newPicture, const CSurface& oldPicture, std::vector<BYTE>& mask,
                     const std::function<void()>& baseline)
{
    VsSetWindowDC(NULL);
    VsSetDepth(32);
    g_pVsLayer = MakeScreen(&g_pLayerBits, newPicture);
    g_pVsScene = MakeScreen(&g_pSceneBits, newPicture);
    g_pVsBackup = MakeScreen(&g_pBackupBits, oldPicture);
    g_pVsDisplay = MakeScreen(&g_pDisplayBits, oldPicture);
    if (!g_pVsLayer || !g_pVsScene || !g_pVsBackup || !g_pVsDisplay) {
        std::printf("cannot create the virtual screens\n");
        return;
    }
    Graphic maskRecord = {};
    maskRecord.width = W;
    maskRecord.height = H;
    maskRecord.pixels = mask.data();
    Graphic* maskTable[2] = {&maskRecord, reinterpret_cast<Graphic*>(static_cast<INT_PTR>(-1))};
    g_ppMaskPicture = maskTable;
    CBenchClock clock;
    CEffectLinks* previous = SetEffectLinks(&clock);

    struct Tick {
        const char* name;
        DWORD type;
        DWORD at = 400; // ms into the effect
    };
    const Tick ticks[] = {
        {"ud 1 cross-fade", EFFECT_UD_RGB},     {"ud 2 mask wipe", EFFECT_UD_MASK},
        {"ud 25 iris in", EFFECT_UD_IRIS_IN},   {"ud 26 iris out", EFFECT_UD_IRIS_OUT},
        {"ud 31 mosaic", EFFECT_UD_MOSAIC},     {"ud 32 blur", EFFECT_UD_BLUR},
        // The blur's radius peaks a quarter of the way through (320 pixels), its dearest tick.
        {"ud 32 blur at 100 ms", EFFECT_UD_BLUR, 100}, {"ud 32 blur at 250 ms", EFFECT_UD_BLUR, 250},
        {"ud 33 dither", EFFECT_UD_DITHER},     {"ud 24 spin out", EFFECT_UD_SPIN_OUT},
        {"ud 27 fan", EFFECT_UD_FAN},           {"ud 35 collapse", EFFECT_UD_COLLAPSE_V},
        {"bout", EFFECT_BOUT},                  {"mosout (16-pixel step)", EFFECT_MOSOUT},
    };
    const double frameMs = 33.0;
    // The screens' views take the application's MMX flag: both paths, as on the routines.
    int* appFlag = VsMMXFlag();
    int savedFlag = *appFlag;
    std::printf("\n%-26s %10s %8s %10s %8s %10s\n", "effect tick", "plain ms", "ratio", "packed ms",
                "ratio", "% of 33ms");
    for (const Tick& t : ticks) {
        auto step = [&] {
            if (t.type == EFFECT_BOUT) {
                StartEffect(t.type, 1000, 0);
            } else {
                StartEffect(t.type, 0, 0, W, H, 1000, 0);
                g_mosaicOutBlock = 16;
            }
            clock.now = t.at;
            UpdateEffects();
        };
        *appFlag = 0;
        Timing plain = Time(step, baseline);
        *appFlag = 1;
        Timing packed = Time(step, baseline);
        double worst = plain.ms > packed.ms ? plain.ms : packed.ms;
        std::printf("%-26s %10.3f %8.2f %10.3f %8.2f %9.1f%%\n", t.name, plain.ms, plain.ratio, packed.ms,
                    packed.ratio, worst * 100.0 / frameMs);
    }
    *appFlag = savedFlag;

    // One animation tick: the background and a small animated sprite drawn again, the scene
    // presented, the page put back.
    {
        std::vector<DWORD> spritePixels(64 * 64, 0xFF336699u);
        std::vector<BYTE> background(newPicture.GetPixels(), newPicture.GetPixels() + static_cast<size_t>(W) * H * 4);
        Graphic bg = PictureRecord(W, H, 24, background.data(), "bg");
        Graphic anim = PictureRecord(64, 64, 1, reinterpret_cast<BYTE*>(spritePixels.data()), "anim");
        Graphic* sprites[3] = {&bg, &anim, reinterpret_cast<Graphic*>(static_cast<INT_PTR>(-1))};
        Graphic** savedSprites = g_ppSprites;
        g_ppSprites = sprites;
        static std::vector<char> page(kMsgBufferSize);
        char* savedPage = g_pageText;
        g_pageText = page.data();
        std::strcpy(g_pageText, "[Name]page text");
        int savedWindow = g_curWindow;
        g_curWindow = -1;
        Timing tick = Time([] { UpdateSpriteAnimations(); }, baseline);
        std::printf("%-26s %10.3f %8.2f %10s %8s %9.1f%%\n", "UpdateSpriteAnimations", tick.ms, tick.ratio, "", "",
                    tick.ms * 100.0 / frameMs);
        g_curWindow = savedWindow;
        g_pageText = savedPage;
        g_ppSprites = savedSprites;
    }

    ClearEffects();
    SetEffectLinks(previous);
    g_ppMaskPicture = nullptr;
    for (VirtualScreen** s : {&g_pVsLayer, &g_pVsScene, &g_pVsBackup, &g_pVsDisplay}) {
        VsRelease(*s);
        *s = nullptr;
    }
    g_pLayerBits = g_pSceneBits = g_pBackupBits = g_pDisplayBits = nullptr;
}

// One draw of a kind-2 picture of N and of 2N parts, each between two runs of the baseline: a
// draw that costs one step per part takes about twice as long for twice the parts.
void TimePartsDraw(const std::function<void()>& baseline)
{
    const int kParts = 4096;
    VsSetDepth(32);
    VirtualScreen* screen = VsCreate(W, H);
    if (!screen) {
        std::printf("cannot create a virtual screen\n");
        ++s_nFailures;
        return;
    }
    Timing timings[2] = {};
    bool drawn = true;
    for (int k = 0; k < 2 && drawn; ++k) {
        int parts = kParts << k;
        std::string file = bench::ManyGroups(parts);
        Graphic g = {};
        drawn = DecodeGraphic(&g, reinterpret_cast<const BYTE*>(file.data()), file.size(), 0);
        if (drawn) {
            timings[k] = Time([&] { DrawGraphicParts(&g, screen, 100, 100); }, baseline);
            std::printf("%-26s %10.3f %8.2f\n", ("kind-2 draw " + std::to_string(parts) + " parts").c_str(),
                        timings[k].ms, timings[k].ratio);
        } else {
            std::printf("the kind-2 picture of %d parts was refused\n", parts);
            ++s_nFailures;
        }
        FreeGraphic(&g);
    }
    if (drawn)
        std::printf("%-26s %10s %8.2f\n", "kind-2 draw 2N / N parts", "",
                    timings[0].ratio > 0 ? timings[1].ratio / timings[0].ratio : 0.0);
    VsRelease(screen);
}

} // namespace

int main(int argc, char** argv)
{
    // With arguments only the routines whose names contain one of them are timed; "--sse2" runs
    // the SSE2 forms even where the processor has wider units; "--short" runs every row in two
    // rounds of one call each.
    BenchStart(&argc, argv);
    if (TakeBenchFlag(&argc, argv, "--sse2"))
        SetVectorLevelLimit(VECTOR_SSE2);
    const bool only = argc > 1;
    auto chosen = [&](const char* name) {
        for (int k = 1; k < argc; ++k)
            if (std::strstr(name, argv[k]))
                return true;
        return !only;
    };
    // The application's MMX flag, registered as the game registers its own: the routines'
    // surfaces, the screens' views and the text all take their paths from it.
    int flag = 0;
    SetAppMMXFlag(&flag);
    CSurface a, b, dst;
    if (!Make(a, &flag) || !Make(b, &flag) || !Make(dst, &flag))
        return 1;
    Pattern(a, 1);
    Pattern(b, 2);
    std::vector<BYTE> mask(W * H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            mask[y * W + x] = static_cast<BYTE>((x + y) * 255 / (W + H));
    const size_t bytes = static_cast<size_t>(W) * H * 4;

    auto copy = [&] { std::memcpy(dst.GetPixels(), a.GetPixels(), bytes); };

    // A semi-transparent 800 x 600 picture of 256 colours, drawn through the game's alpha table.
    static BYTE alphaCells[256][256];
    static BYTE* alphaRows[256];
    for (int i = 0; i < 256; ++i)
        alphaRows[i] = alphaCells[i];
    BuildAlphaTable(alphaRows);
    g_alphaTable = alphaRows;
    std::vector<RGBQUAD> palette(256);
    std::vector<BYTE> indices(W * H), alphas(W * H);
    for (int i = 0; i < 256; ++i)
        palette[i] = {static_cast<BYTE>(i), static_cast<BYTE>(255 - i), static_cast<BYTE>(i / 2), 0};
    unsigned seed = 7;
    for (int i = 0; i < W * H; ++i) {
        seed = seed * 1664525u + 1013904223u;
        indices[i] = static_cast<BYTE>(seed >> 24);
        alphas[i] = static_cast<BYTE>(1 + (seed >> 8) % 254);
    }
    Graphic picture = {};
    picture.kind = PIC_INDEXED_ALPHA;
    picture.width = W;
    picture.height = H;
    picture.palette = palette.data();
    picture.pixels = indices.data();
    picture.alpha = alphas.data();

    struct Item {
        const char* name;
        std::function<void()> run;
    };
    const Item items[] = {
        {"BlendOver", [&] { dst.BlendOver(0, 0, W, H, &a, 0, 0, &b, 0, 0); }},
        {"BlendAlpha", [&] { dst.BlendAlpha(0, 0, W, H, &a, 0, 0); }},
        {"BlendConst", [&] { dst.BlendConst(0, 0, W, H, &a, 0, 0, 100); }},
        {"TransCrossfade", [&] { TransCrossfade(&dst, &a, &b, 0.4f); }},
        {"TransRule", [&] { TransRule(&dst, &a, &b, mask.data(), 0.5f); }},
        {"BlurH r=32", [&] { BlurH(&dst, &a, 0.1f); }},
        {"BlurH r=130", [&] { BlurH(&dst, &a, 0.406f); }},
        {"Mosaic block 21", [&] { Mosaic(&dst, &a, 0.406f); }},
        {"DrawRotZoom 2.5x", [&] { dst.DrawRotZoom(400, 300, &a, 400, 300, 2.5f, 400, 300, 144.0f, nullptr); }},
        {"TransDither", [&] { TransDither(&dst, &a, &b, 4, 0.4f); }},
        {"BlurH r=320", [&] { BlurH(&dst, &a, 1.0f); }},
        {"Stretch 400x300->800x600", [&] { dst.Stretch(0, 0, W, H, &a, 200, 150, 400, 300, 0); }},
        {"Stretch alpha 800x600", [&] { dst.Stretch(0, 0, W, H, &a, 0, 0, W, H, 1); }},
        {"TransDither 4", [&] { TransDither(&dst, &a, &b, 4, 0.5f); }},
        {"Rotate 800x600 30deg", [&] { dst.Rotate(0, 0, W, H, &a, 0, 0, W, H, W / 2, H / 2, 30.0f, &b); }},
        {"IndexedAlpha semi", [&] { DrawGraphicIndexedAlpha(&picture, 0, 0, W, H, 0, 0, dst.GetPixels()); }},
        {"Fill 800x600", [&] { dst.Fill(0, 0, W, H, RGB(12, 34, 56)); }},
        {"FillRectTint percent 0",
         [&] {
             RECT r = {0, 0, W - 1, H - 1};
             FillRectTint(dst.GetPixels(), a.GetPixels(), &r, 0, 12, 34, 56);
         }},
        {"FillRectTint percent 50",
         [&] {
             RECT r = {0, 0, W - 1, H - 1};
             FillRectTint(dst.GetPixels(), a.GetPixels(), &r, 50, 12, 34, 56);
         }},
        {"MosaicScreen block 1", [&] { MosaicScreen(dst.GetPixels(), a.GetPixels(), 1); }},
        {"MosaicScreen block 2", [&] { MosaicScreen(dst.GetPixels(), a.GetPixels(), 2); }},
        {"MosaicScreen block 16", [&] { MosaicScreen(dst.GetPixels(), a.GetPixels(), 16); }},
    };

    std::printf("vector level: %s\n", GetVectorLevel() >= VECTOR_AVX2 ? "AVX2" : "SSE2");
    std::printf("baseline memcpy of %u bytes: %.3f ms\n", static_cast<unsigned>(bytes), Slice(copy));
    std::printf("ratios: median of %d rounds, each routine timed between two runs of the baseline\n", Rounds());
    std::printf("%-26s %10s %8s %10s %8s\n", "routine", "plain ms", "ratio", "packed ms", "ratio");
    for (const Item& item : items) {
        if (!chosen(item.name))
            continue;
        flag = 0;
        Timing plain = Time(item.run, copy);
        flag = 1;
        Timing packed = Time(item.run, copy);
        std::printf("%-26s %10.3f %8.2f %10.3f %8.2f\n", item.name, plain.ms, plain.ratio, packed.ms,
                    packed.ratio);
    }
    flag = 0;
    if (chosen("kind-2 draw"))
        TimePartsDraw(copy);
    if (only) {
        g_alphaTable = nullptr;
        SetAppMMXFlag(nullptr);
        return s_nFailures ? 1 : 0;
    }

    // Text and message windows, on the application's own path.
    {
        HDC dc = CreateCompatibleDC(NULL);
        LOGFONTA lf = {};
        lf.lfHeight = 20;
        lf.lfWeight = FW_BOLD;
        lf.lfCharSet = SHIFTJIS_CHARSET;
        std::strcpy(lf.lfFaceName, "IPAGothic");
        HFONT font = CreateFontIndirectA(&lf);
        HGDIOBJ old = SelectObject(dc, font);
        g_antiFont.Init(NULL, NULL);
        g_antiFont.SetFont(&lf, dc);
        // 40 different hiragana, all in the cache before the timing.
        std::string line;
        for (int i = 0; i < 40; ++i) {
            line += static_cast<char>(0x82);
            line += static_cast<char>(0x9F + i);
        }
        g_antiFont.DrawString(dst.GetPixels(), RGB(255, 255, 255), 0, 100, line.c_str(), 80);
        auto drawLine = [&] {
            g_antiFont.DrawString(dst.GetPixels(), RGB(255, 255, 255), 0, 100, line.c_str(), 80);
        };
        int* appFlag = VsMMXFlag();
        int savedFlag = *appFlag;
        *appFlag = 0;
        Timing text = Time(drawLine, copy);
        *appFlag = 1;
        Timing textPacked = Time(drawLine, copy);
        *appFlag = savedFlag;
        std::printf("%-26s %10.3f %8.2f %10.3f %8.2f\n", "DrawString 40 glyphs", text.ms, text.ratio,
                    textPacked.ms, textPacked.ratio);
        SelectObject(dc, old);
        DeleteObject(font);
        DeleteDC(dc);

        VsSetDepth(32);
        g_pVsScene = VsCreate(W, H);
        g_pVsDisplay = VsCreate(W, H);
        g_pVsBackup = VsCreate(W, H);
        g_pSceneBits = VsGetBits(g_pVsScene);
        g_pDisplayBits = VsGetBits(g_pVsDisplay);
        g_pBackupBits = VsGetBits(g_pVsBackup);
        if (g_pSceneBits && g_pDisplayBits) {
            std::memcpy(g_pSceneBits, a.GetPixels(), bytes);
            MessageWindow win = {};
            win.y = 400;
            win.width = 800;
            win.height = 200;
            win.plateWidth = 800;
            win.plateHeight = 200;
            win.plateOpacity = 44;
            Timing plate = Time([&] { DrawMessageWindow(&win, 1, 0); }, copy);
            std::printf("%-26s %10.3f %8.2f\n", "DrawMessageWindow 800x200", plate.ms, plate.ratio);

            // A full page of three lines typed at once by the printer, anti-aliased, with every
            // glyph in the cache before the timing.
            static std::vector<char> message(kMsgBufferSize), page(kMsgBufferSize);
            g_msgBuffer = message.data();
            g_pageText = page.data();
            VsCreateFont(g_pVsDisplay, "IPAGothic", 20);
            g_charWidth = 20;
            g_settings.fontSize = 20;
            g_settings.textAntialias = 1;
            g_settings.textSpeed = 3;
            g_textColor = RGB(255, 255, 255);
            g_textShadow = (2u << 24) | 0x202020;
            MakeWindows(1);
            g_curWindow = 0;
            MessageWindow* w = WindowAt(0);
            w->y = 400;
            w->width = 800;
            w->height = 200;
            w->charsPerLine = 26;
            w->lines = 3;
            w->originX = 20;
            w->originY = 20;
            w->state = WND_SHOWN;
            std::string text;
            for (int i = 0; i < 78; ++i) {
                text += static_cast<char>(0x82);
                text += static_cast<char>(0x9F + i % 80);
            }
            CDirtyRect::Presenter presenter = CDirtyRect::SetPresenter(
                [](int, int, int, int, int, int, HDC) { return 1; });
            auto typePage = [&] {
                std::memcpy(g_msgBuffer, text.c_str(), text.size() + 1);
                g_pageText[0] = '\0';
                g_rootContext.msgPos = g_msgBuffer;
                g_rootContext.msgStart = g_msgBuffer;
                w->cursorX = w->originX;
                w->cursorY = w->originY;
                w->column = 0;
                w->line = 0;
                g_pending = PND_PRINT;
                g_advanceMode = ADV_NORMAL;
                PrintMessage();
            };
            Timing typed = Time(typePage, copy);
            std::printf("%-26s %10.3f %8.2f\n", "PrintMessage 3-line page", typed.ms, typed.ratio);
            CDirtyRect::SetPresenter(presenter);
            FreeWindows();
            g_curWindow = -1;
            VsDeleteFont(g_pVsDisplay);
            g_msgBuffer = nullptr;
            g_pageText = nullptr;
        }
        VsRelease(g_pVsScene);
        VsRelease(g_pVsDisplay);
        VsRelease(g_pVsBackup);
        g_pVsScene = g_pVsDisplay = g_pVsBackup = nullptr;
        g_pSceneBits = g_pDisplayBits = g_pBackupBits = nullptr;
    }

    TimeEffectTicks(a, b, mask, copy);
    std::printf("baseline memcpy again: %.3f ms\n", Slice(copy));
    g_alphaTable = nullptr;

    a.Release();
    b.Release();
    dst.Release();
    SetAppMMXFlag(nullptr);
    return s_nFailures ? 1 : 0;
}
