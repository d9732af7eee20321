/*
 * Drives the engine's sound host and the event mode's links through the globals they work on:
 * g_pending, g_advanceMode and the voice channel's name. Each test sets a global, calls the link
 * and compares, then restores a neutral value, because these globals outlive the test.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "game/engine/events/EventMode.h"
#include "game/engine/links/SoundLinks.h"
#include "game/engine/script/ScriptGlobals.h"
#include "game/sound/SoundByKind.h"
#include "game/sound/SoundChannels.h"

namespace {

TEST(SoundLinks, TheEndOfAnEffectWaitKeepsTheBacklogAndTheHeldEffect)
{
    struct Case {
        PendingState before;
        PendingState after;
    };
    const Case cases[] = {
        {PND_EFFECT, PND_NONE},
        {PND_BACKLOG, PND_BACKLOG},
        {PND_HOLD_EFFECT, PND_HOLD_EFFECT},
        {PND_PPROMPT, PND_NONE},
    };
    CSoundHost* host = GetEngineSoundHost();
    for (const Case& c : cases) {
        g_pending = c.before;
        host->EndEffectWait();
        EXPECT_EQ(c.after, g_pending) << c.before;
    }
    // The last case left PND_NONE, so PND_EFFECT can only come from this call.
    host->BeginEffectWait();
    EXPECT_EQ(PND_EFFECT, g_pending);
    g_pending = PND_NONE;
}

TEST(SoundLinks, SkippingIsHoldOrChoiceAndTheFolderIsTheProgramsOwn)
{
    CSoundHost* host = GetEngineSoundHost();
    struct Case {
        AdvanceMode mode;
        bool skipping;
    };
    const Case cases[] = {{ADV_NOSKIP, false}, {ADV_NORMAL, false}, {ADV_FLUSH, false},
                          {ADV_SKIP_HOLD, true}, {ADV_SKIP_CHOICE, true}};
    for (const Case& c : cases) {
        g_advanceMode = c.mode;
        EXPECT_EQ(c.skipping, host->Skipping()) << c.mode;
    }
    g_advanceMode = ADV_NORMAL;
    EXPECT_EQ(g_programFolder, host->GameFolder());
}

TEST(SoundLinks, TheEventModeSeesTheVoiceChannel)
{
    CEventModeLinks links;
    std::strcpy(g_sound.channels[SND_CV].szName, "zz01.ogg");
    EXPECT_TRUE(links.VoicePlaying());
    // Only the name's first character changes and the answer flips, so an empty name is what means
    // that no voice plays; no sound is ever started here.
    g_sound.channels[SND_CV].szName[0] = '\0';
    EXPECT_FALSE(links.VoicePlaying());
    EXPECT_FALSE(links.RunFadeStep()) << "nothing fades";
}

} // namespace
