#include <gtest/gtest.h>

#include "game/core/KeyManager.h"
#include "game/engine/KVT.h"
#include "game/graphics/Surface.h"
#include "game/shell/GameApp.h"
#include "support/MessageBoxRecorder.h"

namespace {

// The whole start-up of the program in this process (its folder has no game data: the missing
// first script is reported and answered).
TEST(StartUp, TheWindowsListenersAreTheApplicationTheCoreAndTheKeyManagerInThatOrder)
{
    CMessageBoxRecorder boxes;
    ASSERT_EQ(1, g_app.Init(GetModuleHandleA(NULL), "test")) << "another program holds the mutex?";
    ASSERT_NE(nullptr, g_app.m_pWindow);
    CMessageListenerList& listeners = g_app.m_pWindow->m_Listeners;
    EXPECT_EQ(3u, listeners.GetCount());
    EXPECT_EQ(static_cast<IMessageListener*>(&g_app), listeners.GetAt(0));
    EXPECT_EQ(static_cast<IMessageListener*>(g_app.m_pCore), listeners.GetAt(1));
    EXPECT_EQ(static_cast<IMessageListener*>(g_app.m_pKeyManager), listeners.GetAt(2));
    EXPECT_EQ(nullptr, listeners.GetAt(3));
    // The core's own picture exists once start-up is done.
    ASSERT_NE(nullptr, g_app.m_pCore);
    ASSERT_NE(nullptr, g_app.m_pCore->m_pVirtualScreen);
    EXPECT_EQ(800, g_app.m_pCore->m_pVirtualScreen->GetWidth());
    EXPECT_EQ(600, g_app.m_pCore->m_pVirtualScreen->GetHeight());
    EXPECT_NE(nullptr, g_app.m_pCore->m_pVirtualScreen->GetPixels());

    g_app.m_pCore->Teardown();
    EXPECT_EQ(nullptr, g_app.m_pCore->m_pVirtualScreen);
    g_app.Exit();
    g_app.SetState(APP_ACTIVE);
    MSG msg;
    while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) {
    }
}

} // namespace
