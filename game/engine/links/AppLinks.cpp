/*
 * Keeps the current links object; until one is set, or after null, the default serves.
 */
#include "game/engine/links/AppLinks.h"

namespace {
CAppLinks s_defaultLinks;
CAppLinks* s_pLinks = nullptr;
}

void SetAppLinks(CAppLinks* links)
{
    s_pLinks = links;
}

CAppLinks* GetAppLinks()
{
    return s_pLinks ? s_pLinks : &s_defaultLinks;
}

CKVT* GetCore()
{
    return GetAppLinks()->Core();
}
