#pragma once
#include <cstddef>

const size_t kProgramFolderSize = 1024;

// The folder of the running program, without a '\' at its end; every data path is built from it.
extern char g_programFolder[kProgramFolderSize];
