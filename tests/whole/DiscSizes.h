#pragma once
#include <string>

// Writes folder\setup.ini from the setup.ini text templateText with the install sizes filled in
// as tools/make-sample-disc fills them (tools/disc-sizes, run on the folder as it now is); written
// receives the text. false when the tool did not write it.
bool WriteSetupIniWithDiscSizes(const std::string& folder, const std::string& templateText,
                                std::string* written);
