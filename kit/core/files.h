// The game's own files (paths.cpp). The game names them relative to the working directory
// ("data/title.bmp"); an installed game started from anywhere else finds them in its share directory.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

constexpr size_t MaxPathLength = 4096;

// Called by KitInit before anything is loaded: finds the installed share directory.
void PathsInit();
// The working directory first, then the installed share directory. Returns path itself or buffer.
const char* ResolveGamePath(const char* path, char* buffer, size_t size);
bool GameFileExists(const char* path);
// Opens a game file (resolved as above) for reading, without blocking and only when it is a regular
// file: a FIFO or a device in data/ would otherwise hold the game before its first frame. Null, with
// *reason saying why for Log.txt, when it cannot be read.
std::FILE* OpenGameFile(const char* path, std::string* reason);
