#pragma once
#include <string>

#include "setup/CopyDialog.h"
#include "setup/InstallDialog.h"
#include "setup/LaunchDialog.h"
#include "setup/SetupApp.h"
#include "setup/SetupSeams.h"

// The three dialogs of setup wired into the application object as setup wires them, without
// windows until a test opens one; the application's pointers are put back afterwards.
struct SetupDialogs {
    SetupDialogs() : launch(nullptr), install(nullptr), copy(nullptr)
    {
        g_setupApp.m_pLaunch = &launch;
        g_setupApp.m_pInstall = &install;
        g_setupApp.m_pCopy = &copy;
        g_setupApp.m_Dialogs.Add(&launch);
        g_setupApp.m_Dialogs.Add(&install);
        g_setupApp.m_Dialogs.Add(&copy);
        seams = GetSetupSeams();
    }
    ~SetupDialogs()
    {
        g_setupApp.m_Dialogs.Clear();
        g_setupApp.m_pLaunch = nullptr;
        g_setupApp.m_pInstall = nullptr;
        g_setupApp.m_pCopy = nullptr;
        GetSetupSeams() = seams;
    }
    CLaunchDialog launch;
    CInstallDialog install;
    CCopyDialog copy;
    SetupSeams seams;
};

// The folder of the build's programs and stand-ins as the tests see it.
std::string BuildFolder(const std::string& relative);
