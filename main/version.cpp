#include "main/version.h"

// CMake defines it for this file alone; a build without CMake still links.
#ifndef BARNSTORM_VERSION
#define BARNSTORM_VERSION "unknown"
#endif

const char* const GameVersion = BARNSTORM_VERSION;
