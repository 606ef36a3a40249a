// The kit's file calls over the OS layer (kit/os/os.h), for the shell, the replays and the developer
// tools (stage-sim): opening only regular files, never blocking; creating a file only where none
// is, held until closed; reading a whole file no larger than a cap through the file guards (the
// settings, the catalogue, the records); changing one of the player's files one copy of the game
// at a time;
// and telling whether a program's output was written whole.
#include "kit/core/files.h"
#include "kit/kit.h"
#include "kit/os/os.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

std::FILE* OpenRegularFile(const char* path, std::string* why) {
    return OsOpenRegularFile(path, why);
}

std::FILE* CreateNewFile(const char* path, bool* taken, std::string* why) {
    return OsCreateNewFile(path, taken, why);
}

ChangeLock::ChangeLock(const std::string& path) {
    const std::string lockPath = path + ".lock";
    std::string why;
    OsLock* lock = OsOpenLock(lockPath, &why);
    const auto deadline = std::chrono::steady_clock::now() + LongestLockWait;
    LockTry state = lock ? OsTryLock(lock, &why) : LockTry::Failed;
    // Another copy holds it for as long as it takes to read, change and replace a small file, the
    // replace flushed to the disk: a few milliseconds, a few hundred on a disk busy with other
    // writes. Tried again every millisecond, so that the turn that comes is not missed.
    for (; state == LockTry::Busy && std::chrono::steady_clock::now() < deadline;
         state = OsTryLock(lock, &why))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (state == LockTry::Held) {
        held = lock;
        return;
    }
    OsCloseLock(lock);
    if (state == LockTry::Busy) why = "another copy of the game held it for over a second";
    LogLine("%s: %s; the change is made without the lock", lockPath.c_str(), why.c_str());
}

ChangeLock::~ChangeLock() {
    OsCloseLock(held);
}

bool ChangeWholeFile(const char* path, const std::function<bool(std::string* text, std::string* why)>& change,
                     std::string* why) {
    const ChangeLock lock(path);
    std::string text;
    return change(&text, why) && OsReplaceFile(path, text, why);
}

WholeFile ReadCappedFile(const char* path, std::size_t maxBytes, std::string* bytes, std::string* why) {
    bytes->clear();
    bool tooLarge = false;
    std::FILE* file = OpenGuardedFile(path, static_cast<long>(maxBytes), why, &tooLarge);
    if (!file) return tooLarge ? WholeFile::TooLarge : WholeFile::NotOpened;
    char block[4096];
    std::size_t got = 0;
    while (bytes->size() <= maxBytes && (got = std::fread(block, 1, sizeof block, file)) > 0)
        bytes->append(block, got);
    const bool failed = std::ferror(file) != 0;
    const int readError = errno;
    std::fclose(file);
    if (failed) {
        *why = std::strerror(readError);
        return WholeFile::Unreadable;
    }
    if (bytes->size() > maxBytes) {
        bytes->clear();
        return WholeFile::TooLarge;
    }
    return WholeFile::Read;
}

bool FileHeldOpen(const char* path) {
    return OsFileHeldOpen(path);
}

bool OutputWritten(std::FILE* stream, const char* program, const char* output, std::FILE* err) {
    errno = 0;
    const bool flushed = std::fflush(stream) == 0;
    const int error = errno;
    if (flushed && !std::ferror(stream)) return true;
    if (error != EPIPE)
        std::fprintf(err, "%s: %s could not be written whole (%s)\n", program, output,
                     error != 0 ? std::strerror(error) : "a write failed");
    return false;
}
