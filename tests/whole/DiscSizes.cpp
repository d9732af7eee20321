/*
 * Stages the template text in the session folder, has the Python tool turn it into the folder's
 * setup.ini, and reads the result back for the caller.
 */
#include "whole/DiscSizes.h"

#include <windows.h>

#include "support/TestFiles.h"
#include "whole/Driver.h"

bool WriteSetupIniWithDiscSizes(const std::string& folder, const std::string& templateText,
                                std::string* written)
{
    const std::string ini = folder + "\\setup.ini";
    const std::string templatePath = SessionPath("setup.ini.template");
    // A setup.ini left from an earlier run could pass for the tool's output, so it has to be gone
    // before the tool starts.
    DeleteFileA(ini.c_str());
    if (FileExists(ini) || !WriteFileBytes(templatePath, templateText))
        return false;
    std::string tool = UnixPath(SourcePath("tools\\disc-sizes"));
    std::string unixFolder = UnixPath(folder);
    std::string unixTemplate = UnixPath(templatePath);
    if (tool.empty() || unixFolder.empty() || unixTemplate.empty())
        return false;
    bool ok = RunHostProgramUntilThere({"Z:\\usr\\bin\\python3", tool, unixFolder, unixTemplate},
                                       ini) &&
              ReadFileBytes(ini, written);
    DeleteFileA(templatePath.c_str());
    return ok;
}
