#include "game/screens/SaveLoadScreen.h"

namespace {
const int kCommentX = 282;
const int kCommentY = 292;
const int kCommentWidth = 236;
const int kCommentHeight = 20;
const int kCommentId = 100;
} // namespace

int CSaveLoadScreen::CreateCommentEdit(HWND hwnd)
{
    // Without the box the screen still works, so a failure is no failure of the start-up.
    m_CommentEdit.CreateEdit(hwnd, kCommentX, kCommentY, kCommentWidth, kCommentHeight, kCommentId);
    m_CommentEdit.Show(SW_HIDE);
    return 1;
}

void CSaveLoadScreen::RepositionCommentEdit(int menuShown)
{
    if (!m_CommentEdit.GetHwnd())
        return;
    POINT pt;
    SIZE size;
    m_CommentEdit.GetCreatePosition(&pt);
    m_CommentEdit.GetCreateSize(&size);
    int y = menuShown == 1 ? pt.y - GetSystemMetrics(SM_CYMENU) : pt.y;
    m_CommentEdit.Move(pt.x, y, size.cx, size.cy, TRUE);
}
