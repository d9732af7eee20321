// Draws every screen transition of the game as a strip of frames: the real commands (ud, bout,
// bin, wout, win, mosout, mosin) on the game's own screens and effect engine, with a clock that
// moves 33 ms per tick as the game's does. The game folder given holds grp\old and grp\new (the
// picture left and the one led to) and grp\wipe.msk (the mask of ud 2); bout, wout and mosout
// work on the old picture, bin, win and mosin lead to the new one. Each strip is a 24-bit
// BMP of six frames, each the screen shrunk to a fifth: the start, four steps and the end.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "framework/ProgramFolder.h"
#include "game/core/Settings.h"
#include "game/engine/effects/Effects.h"
#include "game/engine/events/EventMode.h"
#include "game/engine/KVT.h"
#include "game/engine/script/CommandTable.h"
#include "game/engine/script/Commands.h"
#include "game/graphics/DrawGraphic.h"
#include "game/graphics/Graphic.h"
#include "game/graphics/SceneGlobals.h"
#include "game/graphics/Scene.h"
#include "game/graphics/SpriteRecords.h"
#include "game/graphics/VirtualScreen.h"
#include "game/graphics/WindowRecords.h"
#include "game/shell/GameApp.h"

namespace {

const int W = 800;
const int H = 600;
const int SHRINK = 5;
const int FRAMES = 6;
const DWORD TICK_MS = 33;

class CStripClock : public CEffectLinks {
public:
    DWORD now = 100000;
    DWORD Now() override { return now; }
};

CStripClock g_clock;
char g_argBuffers[3][kArgumentSize];

void SetArgs(int count, const int* ints, const char* text)
{
    for (int i = 0; i < kArgumentSlots; ++i) {
        g_argValues[i] = nullptr;
        g_argTypes[i] = ARG_NONE;
    }
    for (int i = 0; i < count && i < 3; ++i) {
        std::memset(g_argBuffers[i], 0, kArgumentSize);
        g_argValues[i] = g_argBuffers[i];
        if (i == 1 && text) {
            std::strncpy(g_argBuffers[i], text, kArgumentSize - 1);
            g_argTypes[i] = ARG_STRING;
        } else {
            std::memcpy(g_argBuffers[i], &ints[i], 4);
            g_argTypes[i] = ARG_INT;
        }
    }
}

struct Transition {
    const char* file;     // the strip's name
    void (*command)();
    int args[3];
    int argCount;
    const char* text;     // the second argument as a text (the mask of ud 2)
    void (*fadeOut)();    // bin and win start from the screen that bout and wout leave
    bool sameScene;       // bout, wout and mosout work on the scene as it stands
};

VirtualScreen* MakeScreen(BYTE** bits)
{
    VirtualScreen* s = VsCreate(W, H);
    if (s)
        *bits = VsGetBits(s);
    return s;
}

void Shrink(const BYTE* screen, std::vector<BYTE>& strip, int frame, int stripWidth)
{
    const int fw = W / SHRINK;
    const int fh = H / SHRINK;
    for (int y = 0; y < fh; ++y) {
        for (int x = 0; x < fw; ++x) {
            unsigned sum[3] = {0, 0, 0};
            for (int dy = 0; dy < SHRINK; ++dy)
                for (int dx = 0; dx < SHRINK; ++dx) {
                    const BYTE* p = screen + ((static_cast<size_t>(y) * SHRINK + dy) * W + x * SHRINK + dx) * 4;
                    for (int c = 0; c < 3; ++c)
                        sum[c] += p[c];
                }
            BYTE* d = &strip[(static_cast<size_t>(y) * stripWidth + frame * fw + x) * 3];
            for (int c = 0; c < 3; ++c)
                d[c] = static_cast<BYTE>(sum[c] / (SHRINK * SHRINK));
        }
    }
}

bool WriteBmp24(const std::string& path, int width, int height, const std::vector<BYTE>& topDown)
{
    const int pitch = (width * 3 + 3) & ~3;
    std::vector<BYTE> data(static_cast<size_t>(pitch) * height, 0);
    for (int y = 0; y < height; ++y)
        std::memcpy(&data[static_cast<size_t>(height - 1 - y) * pitch], &topDown[static_cast<size_t>(y) * width * 3],
                    static_cast<size_t>(width) * 3);
    BITMAPFILEHEADER fh = {};
    BITMAPINFOHEADER ih = {};
    fh.bfType = 0x4D42;
    fh.bfOffBits = sizeof(fh) + sizeof(ih);
    fh.bfSize = fh.bfOffBits + static_cast<DWORD>(data.size());
    ih.biSize = sizeof(ih);
    ih.biWidth = width;
    ih.biHeight = height;
    ih.biPlanes = 1;
    ih.biBitCount = 24;
    ih.biSizeImage = static_cast<DWORD>(data.size());
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(&fh, sizeof(fh), 1, f) == 1 && std::fwrite(&ih, sizeof(ih), 1, f) == 1 &&
              std::fwrite(data.data(), 1, data.size(), f) == data.size();
    return std::fclose(f) == 0 && ok;
}

class CStrips {
public:
    bool Init()
    {
        VsSetWindowDC(NULL);
        VsSetDepth(32);
        g_pVsLayer = MakeScreen(&g_pLayerBits);
        g_pVsScene = MakeScreen(&g_pSceneBits);
        g_pVsBackup = MakeScreen(&g_pBackupBits);
        g_pVsDisplay = MakeScreen(&g_pDisplayBits);
        if (!g_pVsLayer || !g_pVsScene || !g_pVsBackup || !g_pVsDisplay)
            return false;
        std::memset(&m_old, 0, sizeof(m_old));
        std::memset(&m_new, 0, sizeof(m_new));
        LoadGraphic(&m_old, "old", 0, nullptr, 0);
        LoadGraphic(&m_new, "new", 0, nullptr, 0);
        if (!m_old.name[0] || !m_new.name[0])
            return false;
        SetEffectLinks(&g_clock);
        GetApp()->m_pCore = &m_core;
        g_settings.effectsOff = 0;
        g_advanceMode = ADV_NORMAL;
        g_curWindow = -1;
        return true;
    }

    // The old picture as the last composed scene (in the layer screen, where ud takes it from)
    // and on the screen; the new one as the background that the command composes.
    void Prepare(void (*fadeOut)(), bool sameScene)
    {
        ClearEffects();
        ResetEffectState();
        m_sprites[0] = &m_old;
        m_sprites[1] = GRAPHIC_LIST_END(Graphic*);
        g_ppSprites = m_sprites;
        ComposeScene(0);
        for (VirtualScreen* s : {g_pVsBackup, g_pVsDisplay})
            VsCopyRect(0, W - 1, 0, H - 1, 0, 0, g_pVsScene, s);
        m_core.m_nFadedOut = 0;
        if (fadeOut) {
            SetArgs(1, m_fadeArgs, nullptr);
            fadeOut();
            Run(nullptr, 0);
        }
        if (!sameScene)
            m_sprites[0] = &m_new;
        g_pending = PND_NONE;
    }

    // Ticks the effect to its end; the number of ticks, with the display screen after the ticks
    // listed in `at` shrunk into the strip.
    int Run(std::vector<BYTE>* strip, int ticks)
    {
        int n = 0;
        int frame = 1;
        while (g_effectSlots[0].type != EFFECT_NONE && n < 5000) {
            g_clock.now += TICK_MS;
            UpdateAnimations();
            ++n;
            if (strip && frame < FRAMES - 1 && n == ticks * frame / (FRAMES - 1))
                Shrink(g_pDisplayBits, *strip, frame++, StripWidth());
        }
        ClearEffects();
        return n;
    }

    bool Make(const Transition& t, const std::string& outDir)
    {
        Prepare(t.fadeOut, t.sameScene);
        SetArgs(t.argCount, t.args, t.text);
        t.command();
        int ticks = Run(nullptr, 0);

        std::vector<BYTE> strip(static_cast<size_t>(StripWidth()) * (H / SHRINK) * 3, 0);
        Prepare(t.fadeOut, t.sameScene);
        Shrink(g_pDisplayBits, strip, 0, StripWidth());
        SetArgs(t.argCount, t.args, t.text);
        t.command();
        // A strip of fewer ticks than frames repeats its steps.
        Run(&strip, ticks < FRAMES - 1 ? FRAMES - 1 : ticks);
        Shrink(g_pDisplayBits, strip, FRAMES - 1, StripWidth());
        std::string path = outDir + "\\" + t.file + ".bmp";
        if (!WriteBmp24(path, StripWidth(), H / SHRINK, strip)) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return false;
        }
        std::printf("%s: %d ticks\n", t.file, ticks);
        return true;
    }

    void Exit()
    {
        ClearEffects();
        g_ppSprites = nullptr;
        FreeMaskRecord();
        FreeGraphic(&m_old);
        FreeGraphic(&m_new);
        for (VirtualScreen** s : {&g_pVsLayer, &g_pVsScene, &g_pVsBackup, &g_pVsDisplay}) {
            VsRelease(*s);
            *s = nullptr;
        }
        GetApp()->m_pCore = nullptr;
    }

    static int StripWidth() { return W / SHRINK * FRAMES; }

private:
    Graphic m_old, m_new;
    Graphic* m_sprites[2];
    CKVT m_core;
    int m_fadeArgs[1] = {300};
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: transition-strips GAME-FOLDER OUT-FOLDER\n");
        return 2;
    }
    lstrcpynA(g_programFolder, argv[1], kProgramFolderSize);
    static CStrips strips;
    if (!strips.Init()) {
        std::fprintf(stderr, "cannot read grp\\old and grp\\new under %s\n", argv[1]);
        return 1;
    }
    std::vector<Transition> all;
    static char names[64][16];
    int k = 0;
    for (int n = 0; n <= 36; ++n) {
        // Numbers without a transition of their own are a cut; the strip of ud 0 shows it.
        if ((n >= 3 && n <= 9) || n == 14)
            continue;
        std::snprintf(names[k], sizeof(names[k]), "ud%02d", n);
        Transition t = {names[k++], CmdUd, {n, 0, 0}, 1, nullptr, nullptr, false};
        if (n == 2) {
            t.argCount = 3;
            t.text = "wipe";
        }
        all.push_back(t);
    }
    all.push_back({"bout", CmdBout, {0, 0, 0}, 1, nullptr, nullptr, true});
    all.push_back({"bin", CmdBin, {0, 0, 0}, 1, nullptr, CmdBout, false});
    all.push_back({"wout", CmdWout, {0, 0, 0}, 1, nullptr, nullptr, true});
    all.push_back({"win", CmdWin, {0, 0, 0}, 1, nullptr, CmdWout, false});
    all.push_back({"mosout", CmdMosOut, {0, 0, 0}, 0, nullptr, nullptr, true});
    all.push_back({"mosin", CmdMosIn, {0, 0, 0}, 0, nullptr, nullptr, false});
    int failed = 0;
    for (const Transition& t : all)
        if (!strips.Make(t, argv[2]))
            ++failed;
    strips.Exit();
    return failed ? 1 : 0;
}
