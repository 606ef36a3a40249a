// Log.txt in the working directory: one line per event, stamped to the millisecond, flushed at once.
#include "kit/core/log.h"
#include "kit/kit.h"
#include "kit/os/os.h"

#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <set>
#include <string>

namespace {

std::FILE* logFile = nullptr; // once a write to it fails, its error flag stays: the rest goes unlogged
// Files whose failure Log.txt already tells of. Music is decoded on a worker thread, hence the lock.
std::mutex failedFilesLock;
std::set<std::string> failedFiles;

// Only ever a regular file: a Log.txt that is a symbolic link would have the log overwrite whatever
// it points at, and a FIFO would hold the start until someone read it. The previous run's log is kept
// as Log.old.txt, so a second copy of the game started here leaves the first one's log whole (the
// first copy goes on writing into it under its new name).
constexpr const char* LogName = "Log.txt";
constexpr const char* OldLogName = "Log.old.txt";
// The music worker logs too: a line goes out whole.
std::mutex lineLock;

// Logs of running copies kept aside (Log.old.2.txt, ...) when a third copy starts beside two.
constexpr int MaxAsideLogs = 100;

// Where the log already here moves: Log.old.txt, unless that is a running copy's log (held open),
// which stays; then the first Log.old.N.txt that no running copy holds.
std::string PreviousLogName() {
    if (!FileHeldOpen(OldLogName)) return OldLogName;
    for (int n = 2; n < MaxAsideLogs; ++n) {
        const std::string aside = "Log.old." + std::to_string(n) + ".txt";
        if (!FileHeldOpen(aside.c_str())) return aside;
    }
    return OldLogName; // a hundred copies running: the new log follows the old one
}

} // namespace

void LogOpen() {
    const std::lock_guard<std::mutex> lines(lineLock);
    if (logFile) std::fclose(logFile);
    std::string why;
    logFile = OsOpenLog(LogName, PreviousLogName().c_str(), &why);
    if (!logFile)
        std::fprintf(stderr, "%s: no Log.txt this time (%s); playing on without a log\n", OsProgramName(),
                     why.c_str());
    const std::lock_guard<std::mutex> lock(failedFilesLock);
    failedFiles.clear();
}

void LogClose() {
    const std::lock_guard<std::mutex> lines(lineLock);
    if (logFile) std::fclose(logFile);
    logFile = nullptr;
}

namespace {
void WriteLogLine(const char* format, va_list args) {
    const std::lock_guard<std::mutex> lock(lineLock);
    if (!logFile || std::ferror(logFile)) return;
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%H:%M:%S", std::localtime(&seconds));
    std::fprintf(logFile, "%s.%03d ", stamp, static_cast<int>(millis));
    std::vfprintf(logFile, format, args);
    std::fputc('\n', logFile);
    std::fflush(logFile); // a crash must not take the last lines with it
    // A full disk or a file-size limit: said once, where the player can see it, and the game plays on.
    // Later lines are not tried, so that the log never holds a line cut in two with more after it.
    if (std::ferror(logFile)) {
        const int error = errno;
        std::fprintf(stderr,
                     "%s: Log.txt could not be written (%s); playing on without the rest of the log\n",
                     OsProgramName(), std::strerror(error));
    }
}
} // namespace

void LogLine(const char* format, ...) {
    va_list args;
    va_start(args, format);
    WriteLogLine(format, args);
    va_end(args);
}

void LogFileFailure(const char* path, const char* format, ...) {
    {
        const std::lock_guard<std::mutex> lock(failedFilesLock);
        if (!failedFiles.insert(path ? path : "").second) return;
    }
    va_list args;
    va_start(args, format);
    WriteLogLine(format, args);
    va_end(args);
}
