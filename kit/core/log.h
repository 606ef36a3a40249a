// Log.txt (log.cpp); LogLine itself is public (kit/kit.h).
#pragma once

// Called by KitInit first (the previous run's log becomes Log.old.txt) and by KitEnd last.
void LogOpen();
void LogClose();
// A line in Log.txt about a game file that cannot be used (or only in part), written the first time
// since KitInit that the file fails and never again, however often the game asks for it. Called by
// image, music and icon loading; safe from the music worker.
void LogFileFailure(const char* path, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;
// Called after OsCatchLibraryMessages (kit/os/os.h) around a library's start: what the libraries
// said meanwhile, in Log.txt rather than on the player's terminal ("the sound libraries said: ...").
void LogLibraryMessages(const char* libraries);
