#pragma once
#include <string>
#include <vector>

#include "uninst/UninstFileSystem.h"

// One key of a setup.ini section with its value.
struct IniEntry {
    std::string key;
    std::string value;
};

// The files of the install folder to delete, from the entries of section ItemFull in key order:
// a value holding "*" is expanded against the install folder (each hit named by the pattern's
// folder and the found name), any other value is one name. Names that would leave the install
// folder are left out. findCloseFailures (when given) counts the searches that did not close.
std::vector<std::string> BuildDeleteList(const std::vector<IniEntry>& entries,
                                         const std::string& installFolder,
                                         IUninstFileSystem& fs, int* findCloseFailures);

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
// ignored (the running uninstaller cannot delete itself). false when it stopped early because
// the dialog went.
bool DeleteInstalledFiles(const std::string& installFolder, const std::vector<std::string>& names,
                          IUninstFileSystem& fs, IDeleteProgress& progress);

// Deletes the shortcuts of the Start entries (value "target,name": programsFolder\group\name.LNK;
// the entry Group and entries without a comma are skipped), then the group folder when it is
// empty. false, with nothing deleted, when group would leave the programs folder.
bool RemoveShortcuts(const std::string& programsFolder, const std::string& group,
                     const std::vector<IniEntry>& entries, IUninstFileSystem& fs);
