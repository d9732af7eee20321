#include "game/engine/script/CommandHooks.h"

#include <vector>

#include "game/engine/links/AppLinks.h"
#include "game/engine/effects/Effects.h"
#include "game/engine/message/Backlog.h"
#include "game/engine/KVT.h"
#include "game/engine/message/MessagePrinter.h"
#include "game/engine/links/MovieLinks.h"
#include "game/engine/script/ScriptContext.h"
#include "game/screens/MovieScreen.h"
#include "game/screens/ReplayScreen.h"

// The core greys the menu while its movie screen runs.
void RunMovieScreen(const char* path, int x, int y)
{
    if (CKVT* core = GetCore())
        core->RunMovie(path, x, y);
    else
        RunCoreMovieScreen(path, x, y);
}

void SetMovieVolume(int level)
{
    if (CKVT* core = GetCore())
        core->m_MovieScreen.GetPlayer()->SetVolume(level);
}

void ApplyMovieVolume()
{
    if (CKVT* core = GetCore())
        core->m_MovieScreen.GetPlayer()->ApplyVolume();
}

void RedrawBacklogPage()
{
    DrawBacklogPage(1);
}

void RedrawPrintedMessage()
{
    // The page text and what the printer has typed of the current message so far; the rest of
    // it is typed on from where the layout leaves the cursor.
    std::vector<char> page(2 * kMsgBufferSize + 1);
    const char* rest = TypedPage(page.data(), page.size());
    RedrawMessageWindow(1, 1, page.data(), rest);
}

void ResetReplayPage()
{
    if (CKVT* core = GetCore())
        core->m_ReplayScreen.ResetPage();
}
