/*
 * Script handlers that start, stop or fade music, ambience, effects and voices, and launch movies.
 * Those that need a text argument report a bad one under the command's name and return before they
 * change anything. Music is tracked twice, by the script variable bgm and by g_soundState, and
 * stopping it clears the variable even where the sound itself goes on. A fade or an AVI sets
 * g_pending and the handler returns, so the waiting is done outside it.
 */
#include "game/engine/script/Commands.h"

#include <cstdio>
#include <cstring>

#include "framework/Path.h"
#include "framework/Sjis.h"
#include "game/core/NodeList.h"
#include "game/core/Settings.h"
#include "game/engine/message/Backlog.h"
#include "game/engine/events/EventMode.h"
#include "game/engine/script/CommandHooks.h"
#include "game/engine/script/CommandValues.h"
#include "game/engine/script/ScriptGlobals.h"
#include "game/sound/Avi.h"
#include "game/sound/SoundByKind.h"
#include "game/sound/SoundChannels.h"

// Sound and movie commands.

namespace {
const DWORD DEFAULT_FADE_MS = 1200;

bool Skipping()
{
    return g_advanceMode == ADV_SKIP_HOLD || g_advanceMode == ADV_SKIP_CHOICE;
}

// Appends the variable as an empty text when it is missing, so that callers have a node to set.
ScriptNode* BgmVariable()
{
    ScriptNode* node = NodeFind("bgm", g_scriptVars);
    if (!node)
        node = NodeAppend(&g_scriptVars, "bgm", SIGIL_STRING, "");
    return node;
}

// Whether a fade-out replaces the stop: music on, fading wanted, no "now", no skipping.
bool FadesOut(int now)
{
    return g_settings.musicOn == 1 && g_settings.bgmFadeOut == 1 && now == 0 && !Skipping();
}

// 0 and -5 both give 1200, 300 stays 300. The sign is tested before the cast, as a negative value
// would turn into a huge DWORD.
DWORD FadeDuration(int ms)
{
    return ms > 0 ? static_cast<DWORD>(ms) : DEFAULT_FADE_MS;
}

DWORD Now()
{
    return GetEventModeLinks()->Now();
}
}

void CmdCv()
{
    if (!ArgIsText(0)) {
        ShowBadArgument("cv");
        return;
    }
    ScriptNode* node = NodeFind("cv", g_scriptVars);
    if (!node) {
        NodeAppend(&g_scriptVars, "cv", SIGIL_STRING, ArgText(0));
        return;
    }
    // The prefix becomes a text whatever the variable held: kept under a number's or a
    // container's type, the voices would not see it and a saved game would not keep it.
    SetNodeValue(node, SIGIL_STRING, ArgText(0));
}

void CmdBgmOn()
{
    // A number is only stored in the variable; the music that plays is not touched.
    if (ArgIsInt(0)) {
        int n = ArgInt(0);
        SetNodeValue(BgmVariable(), SIGIL_INT, &n);
        return;
    }
    if (!ArgIsText(0)) {
        ShowBadArgument("bgmon");
        return;
    }
    const char* name = ArgText(0);
    // The music that plays, without its extension; empty when none or shorter than one.
    char current[SOUND_STATE_NAME_SIZE] = "";
    size_t length = strnlen(g_soundState.musicName, sizeof(g_soundState.musicName) - 1);
    // Four characters are cut as the extension, dot included: "abc.ogg" has length 7, so 3 are
    // copied and the script's "abc" matches.
    if (length > 4) {
        std::memcpy(current, g_soundState.musicName, length - 4);
        current[length - 4] = '\0';
    }
    // Asking for the music that already plays returns here, so it does not start over.
    if (std::strcmp(name, current) == 0)
        return;
    SetNodeValue(BgmVariable(), SIGIL_STRING, name);
    PlaySoundByKind(name, "bgm", ArgInt(1), 0, 0);
}

void CmdBgmOff()
{
    ScriptNode* bgm = BgmVariable();
    // A number is cleared to 0 and keeps its type; anything else becomes an empty text. This comes
    // before the musicKeep test, so kept music loses its variable too.
    if (bgm && bgm->sigil == SIGIL_INT) {
        int zero = 0;
        SetNodeValue(bgm, SIGIL_INT, &zero);
    } else if (bgm) {
        SetNodeValue(bgm, SIGIL_STRING, "");
    }
    if (g_soundState.musicKeep != 0 || !g_soundState.musicName[0])
        return;
    if (FadesOut(ArgInt(0))) {
        // The level is passed as its distance from 100: a musicLevel of 70 gives 30.
        StartSoundFade(SND_BGM, 100 - g_settings.musicLevel, FadeDuration(ArgInt(1)), Now());
        g_pending = PND_FADE;
        return;
    }
    g_soundState.musicMode = 0;
    // With the name emptied, a later bgmon of the same music plays it again instead of taking it
    // for the current one.
    g_soundState.musicName[0] = '\0';
    StopSoundChannel(SND_BGM);
}

void CmdEnvOn()
{
    if (!ArgIsText(0)) {
        ShowBadArgument("envon");
        return;
    }
    PlaySoundByKind(ArgText(0), "env", ArgInt(1), 0, 0);
}

void CmdEnvOff()
{
    if (!g_soundState.envName[0])
        return;
    // FadesOut reads musicOn and bgmFadeOut here as well, so the music settings also decide
    // whether ambience fades.
    if (FadesOut(ArgInt(0))) {
        StartSoundFade(SND_ENV, 100 - g_settings.seLevel, FadeDuration(ArgInt(1)), Now());
        g_pending = PND_FADE;
        return;
    }
    g_soundState.envMode = 0;
    g_soundState.envName[0] = '\0';
    StopSoundChannel(SND_ENV);
}

void CmdSeOn()
{
    if (!ArgIsText(0)) {
        ShowBadArgument("seon");
        return;
    }
    PlaySoundByKind(ArgText(0), "se", ArgInt(1), 0, ArgInt(2));
}

void CmdSeOff()
{
    int slot = ArgInt(0);
    if (slot == -1) {
        StopAllSe();
        return;
    }
    if (slot < 0 || slot > 15) {
        ShowBadArgument("seoff");
        return;
    }
    StopSoundChannel(SND_SE0 + slot);
}

void CmdCvOn()
{
    if (!ArgIsText(0)) {
        ShowBadArgument("cvon");
        return;
    }
    char voice[kLineVoiceSize];
    SjisCopy(voice, sizeof(voice), ArgText(0));
    // The line gets its voice before the playback test, so it has one even when skipping or a
    // textSpeed of 4 or more keeps it silent.
    SetLineVoice(voice);
    if ((g_advanceMode == ADV_NORMAL || g_advanceMode == ADV_FLUSH) && g_settings.textSpeed < 4)
        PlaySoundByKind(voice, "cv", 1, 0, 0);
}

void CmdCvOff()
{
    StopSoundChannel(SND_CV);
}

void CmdAvi()
{
    if (!ArgIsText(0)) {
        ShowBadArgument("avi");
        return;
    }
    char path[AVI_PATH_MAX + 1];
    int n = std::snprintf(path, sizeof(path), "%s\\%s.avi", g_programFolder, ArgText(0));
    // snprintf returns the length it needed, so a result equal to the buffer size already means a
    // cut path.
    if (n < 0 || static_cast<size_t>(n) >= sizeof(path)) {
        ShowBadArgument("avi");
        return;
    }
    g_pending = PND_MOVIE;
    PlayAvi(path);
}

// Builds the path under the movie folder and adds mpg only to a name without extension: "op"
// becomes op.mpg, "op.avi" stays. On false, out is left unwritten.
bool MoviePath(const char* name, char* out, size_t size)
{
    if (!name || !out || size == 0)
        return false;
    char text[CPath::kMaxPath + 2];
    int n = std::snprintf(text, sizeof(text), "%s\\movie\\%s", g_programFolder, name);
    CPath path;
    if (n < 0 || static_cast<size_t>(n) > CPath::kMaxPath || !path.Assign(text))
        return false;
    path.Split();
    if (path.GetExt().empty()) {
        path.SetExtension("mpg");
        if (!path.Make())
            return false;
    }
    // A length equal to size is refused too, since strcpy also writes the terminator.
    if (std::strlen(path.GetPath()) >= size)
        return false;
    std::strcpy(out, path.GetPath());
    return true;
}

void CmdMovie()
{
    char path[CPath::kMaxPath + 1];
    if (!ArgIsText(0) || !MoviePath(ArgText(0), path, sizeof(path))) {
        ShowBadArgument("movie");
        return;
    }
    RunMovieScreen(path, ArgInt(1), ArgInt(2));
}
