// The game's own files (paths.cpp). The game names them relative to the working directory
// ("data/title.bmp"); an installed game started from anywhere else finds them in its share directory.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <string>

struct OsLock;

constexpr size_t MaxPathLength = 4096;

// Called by KitInit before anything is loaded: finds the installed share directory.
void PathsInit();
// The working directory first, then the installed share directory. Returns path itself or buffer.
const char* ResolveGamePath(const char* path, char* buffer, size_t size);
bool GameFileExists(const char* path);

// The guards every file the kit reads passes, whoever reads it (a picture, the window icon, music,
// the catalogue, the settings, the records): it is opened only when it is a regular file, without
// waiting on the way (a FIFO or a device in its place would hold the game before its first frame),
// and only when it is no larger than maxBytes (far more than any file of its kind: a larger one is
// not one, and reading it would cost the time and memory of its size). The stream is at the file's
// start. Null, with *why saying why for Log.txt ("it is a FIFO", "it is larger than 65536 bytes"),
// when it is not to be read.
// *tooLarge, where given, tells a file refused for its size alone.
std::FILE* OpenGuardedFile(const char* path, long maxBytes, std::string* why, bool* tooLarge = nullptr);
// The same without telling the platform (whose account of the files guarded is kept on the frame
// loop's thread): for a read beside the frames, whose taker tells it.
std::FILE* OpenCappedFile(const char* path, long maxBytes, std::string* why, bool* tooLarge = nullptr);
// Opens a game file (resolved as above) through the guards.
std::FILE* OpenGameFile(const char* path, long maxBytes, std::string* why);

// A file of the player's that every copy of the game reads, changes and replaces whole (the settings,
// the records) is changed by one copy at a time, or two copies that read the same old file would
// each replace it with their own change, and the second would drop the first's. A ChangeLock is
// held from before the file is read until it has been replaced (settings.cpp, ChangeWholeFile): the
// lock file beside it (its path with ".lock" after it), which another copy holding it is waited for,
// LongestLockWait at the most. A lock not had by then, or not at all (a link in its place, a folder
// that takes no file), is told of in Log.txt and the change is made without it, as it would be
// without locks: a copy stopped while it held one (in a debugger, say) never keeps the others from
// saving.
constexpr std::chrono::milliseconds LongestLockWait{1000};
struct ChangeLock {
    explicit ChangeLock(const std::string& path);
    ~ChangeLock();
    ChangeLock(const ChangeLock&) = delete;
    ChangeLock& operator=(const ChangeLock&) = delete;
    OsLock* held = nullptr; // null when changing without it
};
