/*
 * Changes the picture records from which the scene is later composed: loads a picture into one,
 * sets its position and modes, resizes its buffers, or hides it by emptying its name while the
 * buffers stay. Before a picture is hidden or replaced while an animated one is shown, the scene
 * is copied to the backup screen. Single records are mostly reached through SpriteAt, which turns
 * a bad index into null. CmdAnmNum differs from the rest in that it runs event ticks itself until
 * an animation can change sequence.
 */
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "game/engine/links/AppLinks.h"
#include "game/engine/events/EventMode.h"
#include "game/engine/KVT.h"
#include "game/engine/script/CommandValues.h"
#include "game/engine/script/Commands.h"
#include "game/engine/script/ScriptContext.h"
#include "game/graphics/DrawGraphic.h"
#include "game/graphics/Graphic.h"
#include "game/graphics/SceneGlobals.h"
#include "game/graphics/SpriteRecords.h"
#include "game/graphics/Surface.h"
#include "game/graphics/VirtualScreen.h"
#include "game/screens/GlobalVars.h"

// Sprite and picture commands: the records of g_ppSprites (entry 0 the background, 1 and up the
// characters). None of them draws; the next ud or ef shows the change.

namespace {

// Position codes that CmdChOn turns into 200, 400 and 599. As ints they are 65520 to 65522, so a
// plain -16 is not taken for one.
const int POS_LEFT = 0xFFF0;
const int POS_CENTER = 0xFFF1;
const int POS_RIGHT = 0xFFF2;
// The anmnum wait: ticks at most this often, and gives up after this many.
const DWORD ANIM_TICK_MS = 64;
// At 64 ms apart, 151 ticks come to nearly ten seconds at the fastest.
const int ANIM_WAIT_TICKS = 151;
// Sizes that ch and bg may give a picture buffer.
const long long BUFFER_MAX_SIDE = 0x7FFF;

Graphic* SpriteAt(int index)
{
    return index >= 0 && index < SpriteListCount() ? g_ppSprites[index] : nullptr;
}

// New zero-filled buffers for a picture of a × b pixels (alpha plane too when withAlpha). The
// record keeps the size of its buffers so that nothing draws or filters past them. False, with
// the record as it was, for a size that is no picture size or when memory runs out.
bool ResizeBuffers(Graphic* g, int a, int b, bool withAlpha)
{
    if (a < 1 || b < 1 || a > BUFFER_MAX_SIDE || b > BUFFER_MAX_SIDE)
        return false;
    // The largest sides give 4294705156 bytes, past a signed int, hence the 64-bit product. It is
    // checked against the limit before it is narrowed to size_t.
    uint64_t pixelsBytes = static_cast<uint64_t>(a) * static_cast<uint64_t>(b) * 4;
    if (pixelsBytes > SURFACE_MAX_BYTES)
        return false;
    BYTE* pixels = static_cast<BYTE*>(std::calloc(static_cast<size_t>(pixelsBytes), 1));
    RGBQUAD* palette = static_cast<RGBQUAD*>(std::calloc(256, sizeof(RGBQUAD)));
    BYTE* alpha = withAlpha ? static_cast<BYTE*>(std::calloc(static_cast<size_t>(a) * b, 1)) : nullptr;
    // All the new buffers must exist before an old one is freed; that is what keeps the record
    // whole on failure. free accepts the null ones.
    if (!pixels || !palette || (withAlpha && !alpha)) {
        std::free(pixels);
        std::free(palette);
        std::free(alpha);
        return false;
    }
    std::free(g->pixels);
    std::free(g->palette);
    g->pixels = pixels;
    g->palette = palette;
    if (withAlpha) {
        std::free(g->alpha);
        g->alpha = alpha;
    }
    g->width = static_cast<short>(a);
    g->height = static_cast<short>(b);
    // The frames and parts of an animated picture lay in the old buffer: nothing of it is left
    // to show.
    if (g->kind == PIC_ANIM_OVERLAY || g->kind == PIC_PARTS || g->kind == PIC_ANIM_FRAMES)
        g->name[0] = '\0';
    return true;
}

// m picks the property, and an unknown m does nothing. Modes out of range are stored as 0, so m 4
// with a 7 gives displayMode 0. A size that ResizeBuffers refuses leaves the record unchanged
// without a message.
void SetCharacter(Graphic* g, int m, int a, int b)
{
    switch (m) {
    case 1:
        ResizeBuffers(g, a, b, true);
        break;
    case 2:
        g->x = static_cast<short>(a);
        g->y = static_cast<short>(b);
        break;
    case 4:
        g->displayMode = static_cast<BYTE>(a >= 0 && a <= 3 ? a : 0);
        break;
    case 5:
        g->blend = static_cast<BYTE>(a >= 0 && a <= 3 ? a : 0);
        break;
    case 6:
        g->anchor = static_cast<BYTE>(a == 1 || a == 2 ? a : 0);
        break;
    default:
        break;
    }
}

// Callers do this before they change the record, so that the test still deals with the old
// picture.
void BackUpSceneIf(bool animated)
{
    if (animated && g_pVsScene && g_pVsBackup)
        VsCopyRect(0, SCREEN_WIDTH - 1, 0, SCREEN_HEIGHT - 1, 0, 0, g_pVsScene, g_pVsBackup);
}

bool AnyAnimOverlayOrFrames()
{
    return IsAnimatedSpriteShown(-3) || IsAnimatedSpriteShown(-4);
}

void HideBackground()
{
    BackUpSceneIf(AnyAnimOverlayOrFrames());
    if (Graphic* bg = SpriteAt(0))
        bg->name[0] = '\0';
}

// bgon and cgon: false when the first argument is no text (after the message).
bool ShowBackground(const char* message)
{
    if (!ArgIsText(0)) {
        ShowScriptMessage(message, "デバッグ");
        return false;
    }
    Graphic* bg = SpriteAt(0);
    // A missing record still counts as success, so CmdCgOn goes on to mark the file.
    if (!bg)
        return true;
    BackUpSceneIf(IsAnimatedSpriteShown(0));
    LoadGraphic(bg, ArgText(0), 0, g_pGrpArchive, 1);
    // This follows the load because stripsMinus1 is read from the record as the load left it. The
    // WORD cast keeps the low 16 bits, so -10 travels as 65526.
    SetGraphicPos(bg, static_cast<WORD>(ArgInt(1)), static_cast<WORD>(ArgInt(2)),
                  static_cast<BYTE>(bg->stripsMinus1));
    // A colour set by an earlier fill does not outlast the new background.
    g_fillColour = 0;
    return true;
}

void HideCharacter(int n)
{
    // -1 starts at record 1 to leave the background alone, and spares characters whose displayMode
    // is not 0. A single index is hidden whatever its mode.
    if (n == -1) {
        BackUpSceneIf(AnyAnimOverlayOrFrames());
        int count = SpriteListCount();
        for (int i = 1; i < count; ++i) {
            Graphic* g = g_ppSprites[i];
            if (g->displayMode == 0)
                g->name[0] = '\0';
        }
        return;
    }
    Graphic* g = SpriteAt(n);
    if (!g)
        return;
    BackUpSceneIf(AnyAnimOverlayOrFrames());
    g->name[0] = '\0';
}

bool SkipMode()
{
    return g_advanceMode == ADV_SKIP_HOLD || g_advanceMode == ADV_SKIP_CHOICE;
}

bool StopRequested()
{
    CKVT* core = GetCore();
    return core && (core->m_bStopBatch || core->m_bQuit);
}

} // namespace

void CmdSpr()
{
    MakeSpriteRecords(ArgInt(0));
}

void CmdCh()
{
    int n = ArgInt(0);
    int m = ArgInt(1);
    int a = ArgInt(2);
    int b = ArgInt(3);
    int count = SpriteListCount();
    if (n == -1) {
        for (int i = 1; i < count; ++i)
            SetCharacter(g_ppSprites[i], m, a, b);
        return;
    }
    // Record 0 is refused because the background has its own command, CmdBg, which knows only m 1
    // and 2.
    if (count < 2 || n < 1 || n >= count) {
        ShowScriptMessage("ch コマンドのスプライト指定が間違っています。", "デバッグ");
        return;
    }
    SetCharacter(g_ppSprites[n], m, a, b);
}

void CmdBg()
{
    Graphic* bg = SpriteAt(0);
    if (!bg)
        return;
    int m = ArgInt(1);
    if (m == 1) {
        ResizeBuffers(bg, ArgInt(2), ArgInt(3), false);
    } else if (m == 2) {
        bg->x = static_cast<short>(ArgInt(2));
        bg->y = static_cast<short>(ArgInt(3));
    }
}

void CmdFill()
{
    HideBackground();
    // Each part is cut to its low byte so that it cannot spill into the next: 255, 128, 0 give
    // 16744448, and 256 counts as 0.
    DWORD a = static_cast<BYTE>(ArgInt(0));
    DWORD b = static_cast<BYTE>(ArgInt(1));
    DWORD c = static_cast<BYTE>(ArgInt(2));
    g_fillColour = a * 65536 + b * 256 + c;
}

void CmdChOn()
{
    int n = ArgInt(0);
    if (!ArgIsText(1)) {
        ShowScriptMessage("chonコマンドに不正な引数が渡されました。", "デバッグ");
        return;
    }
    Graphic* g = SpriteAt(n);
    if (!g)
        return;
    // In display mode 3 a request to show hides the character instead, and the named picture is
    // not loaded.
    if (g->displayMode == 3) {
        HideCharacter(n);
        return;
    }
    BackUpSceneIf(IsAnimatedSpriteShown(n));
    LoadGraphic(g, ArgText(1), 1, g_pGrpArchive, 1);
    int x = ArgInt(2);
    if (x == POS_LEFT)
        x = 200;
    else if (x == POS_CENTER)
        x = 400;
    else if (x == POS_RIGHT)
        x = 599;
    // The anchor needs the width of the loaded picture, so it is applied after LoadGraphic. At x
    // 400 a picture 300 wide starts at 250 with anchor 1 and at 100 with anchor 2. Plain
    // coordinates are shifted in the same way.
    if (g->anchor == 1)
        x -= g->width / 2;
    else if (g->anchor == 2)
        x -= g->width;
    SetGraphicPos(g, static_cast<WORD>(x), static_cast<WORD>(ArgInt(3)),
                  static_cast<BYTE>(ArgInt(5)));
    g->frame = static_cast<signed char>(ArgInt(4));
}

void CmdChOff()
{
    HideCharacter(ArgInt(0));
}

void CmdBgOn()
{
    ShowBackground("bgonコマンドに不正な引数が渡されました。");
}

void CmdBgOff()
{
    HideBackground();
}

void CmdCgOn()
{
    if (!ShowBackground("cgonコマンドに不正な引数が渡されました。")) {
        EndRawText();
        return;
    }
    const char* file = ArgText(0);
    int one = 1;
    // The file name itself serves as the key of a global variable set to 1, saved at once so that
    // the mark does not depend on a later save.
    ScriptNode* node = NodeFind(file, g_globalVars);
    if (node)
        SetNodeValue(node, SIGIL_INT, &one);
    else
        NodeAppend(&g_globalVars, file, SIGIL_INT, &one);
    SaveGlobalVariables();
}

void CmdAnmNum()
{
    int n = ArgInt(0);
    int wanted = ArgInt(1);
    Graphic* g = SpriteAt(n);
    if (!g || g->sequenceCount == 0)
        return;
    // Clamped to the existing sequences: with 3 of them, 5 becomes 2 and -1 becomes 0.
    int target = wanted < g->sequenceCount - 1 ? wanted : g->sequenceCount - 1;
    if (target < 0)
        target = 0;
    if (target == g->sequence)
        return;
    CKVT* core = GetCore();
    // After a scene change or while skipping, the sequence switches at once without the wait
    // below.
    if ((core && core->m_bSceneChanged) || SkipMode()) {
        g->sequence = static_cast<WORD>(target);
        g->step = 0;
        return;
    }
    CEventModeLinks* links = GetEventModeLinks();
    // Kept for comparison after each pump: a different array means that g belongs to the old
    // records and must not be used.
    Graphic** sprites = g_ppSprites;
    int ticks = 0;
    // Ticks until the current frame equals the first frame of the target, so that the switch shows
    // no jump. When the ticks run out it switches anyway; a failed pump or a stop request returns
    // with the sequence unchanged.
    while (ticks < ANIM_WAIT_TICKS) {
        if (!links->Pump() || StopRequested())
            return;
        // A message handled meanwhile may have replaced or emptied the sprites.
        g = sprites == g_ppSprites ? SpriteAt(n) : nullptr;
        if (!g || g->sequenceCount == 0 || target >= g->sequenceCount)
            return;
        DWORD now = links->Now();
        DWORD last = core ? core->m_dwLastEventTick : 0;
        // Unsigned subtraction survives the clock's wrap: last 0xFFFFFFF0 and now 10 give 26.
        if (now - last < ANIM_TICK_MS)
            continue;
        if (GetGraphicSequenceFrame(g, g->sequence, g->step) == GetGraphicSequenceFrame(g, target, 0))
            break;
        // Stamped before the tick, so the time EventTick takes counts towards the next interval.
        if (core)
            core->m_dwLastEventTick = now;
        EventTick();
        ++ticks;
        // Looked up again because the loop may end after this tick, and the writes below it need a
        // record that still exists.
        g = sprites == g_ppSprites ? SpriteAt(n) : nullptr;
        if (!g)
            return;
    }
    g->sequence = static_cast<WORD>(target);
    g->step = 0;
}
