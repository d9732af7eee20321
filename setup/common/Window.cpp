#include "setup/common/Window.h"

// The icon group of setup's and uninst's resources.
static const int kIconResource = 15;

bool CWindow::RegisterWindowClass(CREATESTRUCTA* cs)
{
    WNDCLASSA wc = {};
    DescribeClass(&wc, cs, kIconResource);
    return RegisterClassA(&wc) != 0;
}

int CWindow::Create(CREATESTRUCTA* cs)
{
    m_CreateStruct = *cs;
    if (!RegisterWindowClass(&m_CreateStruct))
        return 1;
    return MakeWindow();
}
