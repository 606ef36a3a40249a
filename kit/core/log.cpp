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
#include <vector>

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
        OsSayOnTerminal(EscapedLine(std::string(OsProgramName()) + ": no Log.txt this time (" + why +
                                    "); playing on without a log") +
                        "\n");
    const std::lock_guard<std::mutex> lock(failedFilesLock);
    failedFiles.clear();
}

void LogClose() {
    const std::lock_guard<std::mutex> lines(lineLock);
    if (logFile) std::fclose(logFile);
    logFile = nullptr;
}

namespace {
// The line as printf makes it, whatever its length.
std::string Formatted(const char* format, va_list args) {
    va_list again;
    va_copy(again, args);
    char text[512];
    const int length = std::vsnprintf(text, sizeof text, format, args);
    std::string line;
    if (length >= 0 && static_cast<size_t>(length) < sizeof text) {
        line = text;
    } else if (length > 0) {
        line.resize(static_cast<size_t>(length) + 1);
        std::vsnprintf(line.data(), line.size(), format, again);
        line.pop_back();
    }
    va_end(again);
    return line;
}

// Every byte of the line is escaped the one way (EscapedLine) on its way in: the callers quote what
// came from outside, and what they did not (SDL's texts, a device's name) is escaped here.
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
    std::fputs(EscapedLine(Formatted(format, args)).c_str(), logFile);
    std::fputc('\n', logFile);
    std::fflush(logFile); // a crash must not take the last lines with it
    // A full disk or a file-size limit: said once, where the player can see it, and the game plays on.
    // Later lines are not tried, so that the log never holds a line cut in two with more after it.
    if (std::ferror(logFile)) {
        const int error = errno;
        OsSayOnTerminal(std::string(OsProgramName()) + ": Log.txt could not be written (" +
                        std::strerror(error) + "); playing on without the rest of the log\n");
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

void LogLibraryMessages(const char* libraries) {
    // The first lines tell; a start without a sound card makes two dozen "ALSA lib ..." lines.
    constexpr size_t LinesLogged = 3;
    const std::vector<std::string> lines = OsReleaseLibraryMessages();
    for (size_t i = 0; i < lines.size() && i < LinesLogged; ++i)
        LogLine("the %s libraries said: %s", libraries, lines[i].c_str());
    if (lines.size() > LinesLogged)
        LogLine("the %s libraries said %zu more lines like these", libraries, lines.size() - LinesLogged);
}
