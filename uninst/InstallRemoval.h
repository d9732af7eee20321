#pragma once
#include <string>
#include <vector>

#include "uninst/UninstFileSystem.h"

// One key of a setup.ini section with its value.
struct IniEntry {
    std::string key;
    std::string value;
};

// What the delete dialog shows and whether it is still open.
class IDeleteProgress {
public:
    virtual ~IDeleteProgress() {}
    // false once the dialog is gone; the deleting then stops.
    virtual bool KeepGoing() = 0;
    virtual void ShowDeleting(const std::string& name) = 0;
};

// Deletes every listed file but setup.ini (which the batch deletes last), then each listed
// file's own folder when it is empty, then the install folder when it is empty. Failures are
// ignored (the running uninstaller cannot delete itself). Nothing is deleted or removed through
// a link, and no link is removed, of a folder or of a file (an install folder that is a link is
// left whole; a folder that holds a link stays). false when it stopped early because the dialog
// went.
bool DeleteInstalledFiles(const std::string& installFolder, const std::vector<std::string>& names,
                          IUninstFileSystem& fs, IDeleteProgress& progress);

// Deletes the shortcuts of the Start entries (value "target,name": programsFolder\group\name.LNK;
// the entry Group and entries without a comma are skipped), then the group folder when it is
// empty; a group folder or shortcut that is a link is left alone. false, with nothing deleted, when group
// would leave the programs folder.
bool RemoveShortcuts(const std::string& programsFolder, const std::string& group,
                     const std::vector<IniEntry>& entries, IUninstFileSystem& fs);
