// The kit's OS services on Linux and the other Unix systems: the XDG base directories, signals and
// /proc where there is one, and the retrace wait. Their files are in kit/os/posix_files.cpp (shared
// with the browser); their threads and their window of its own, with no page, in kit/os/threads.cpp
// and kit/os/desktop.cpp (shared with Windows); the font search through fontconfig in
// kit/os/posix_fonts.cpp.
#include "kit/os/os.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <pwd.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace {

constexpr const char* GameFolder = "/barnstorm";

constexpr const char* XdgFolders[] = {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME",
                                      "XDG_RUNTIME_DIR"};
constexpr const char* XdgFolderLists[] = {"XDG_CONFIG_DIRS", "XDG_DATA_DIRS"};
// What a library says while its messages are caught: the lines kept, and how much of each.
constexpr size_t LibraryLinesKept = 64;
constexpr size_t LibraryLineLength = 160;

std::atomic<int> savedStderr{-1}; // the terminal's stderr while the libraries' messages are caught
std::FILE* libraryMessages = nullptr;

// The XDG base directory rules: a relative path in an XDG variable is to be ignored.
const char* AbsoluteOrNull(const char* path) {
    return path && path[0] == '/' ? path : nullptr;
}

// HOME, else (HOME unset or relative, as under some service managers) the passwd entry's home.
const char* HomeFolder() {
    if (const char* home = AbsoluteOrNull(std::getenv("HOME"))) return home;
    const passwd* user = getpwuid(getuid());
    return AbsoluteOrNull(user ? user->pw_dir : nullptr);
}

// SDL's folder of the executable, with a separator at its end; "" when unknown.
std::string ExecutableFolder() {
    std::string folder;
    if (char* base = SDL_GetBasePath()) {
        folder = base;
        SDL_free(base);
    }
    return folder;
}

// The signals that end a process unless it says otherwise, and their names for Log.txt.
struct EndSignal {
    int number;
    const char* name;
};
constexpr EndSignal EndSignals[] = {{SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"},   {SIGHUP, "SIGHUP"},
                                    {SIGQUIT, "SIGQUIT"}, {SIGUSR1, "SIGUSR1"}, {SIGUSR2, "SIGUSR2"},
                                    {SIGALRM, "SIGALRM"}};
volatile std::sig_atomic_t endSignal = 0;

extern "C" void NoteEndSignal(int number) {
    endSignal = number;
}

} // namespace

void OsCatchEndRequests() {
    struct sigaction caught {};
    caught.sa_handler = NoteEndSignal;
    sigemptyset(&caught.sa_mask);
    caught.sa_flags = SA_RESTART;
    for (const EndSignal& end : EndSignals) {
        struct sigaction before {};
        // One the game was started with ignored (nohup) stays ignored.
        if (sigaction(end.number, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
        sigaction(end.number, &caught, nullptr);
    }
}

const char* OsEndRequested() {
    const int number = endSignal;
    for (const EndSignal& end : EndSignals)
        if (end.number == number) return end.name;
    return nullptr;
}

void OsEndServed() {}

void OsHardenProcess() {
    // Started with a standard stream closed, the next file the game opens (the display connection,
    // Log.txt) would take its number, and whatever a library writes to "stderr" would land in it.
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // The lowest free number is fd itself: the ones below it are open by now.
        if (open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY) < 0) break;
    }
    // Output nobody reads (a pipe whose reader is gone) or a file grown to the size limit (ulimit -f)
    // must not end the game: the write fails instead, as on a full disk, and is handled as one.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
}

const char* OsProgramName() {
#if defined(__GLIBC__)
    return program_invocation_short_name;
#else
    return "barnstorm";
#endif
}

bool OsDebuggerAttached() {
    std::FILE* status = std::fopen("/proc/self/status", "r"); // Linux; elsewhere no debugger is seen
    if (!status) return false;
    char line[256];
    bool attached = false;
    while (std::fgets(line, sizeof line, status)) {
        if (std::strncmp(line, "TracerPid:", 10) == 0) {
            attached = std::atoi(line + 10) != 0;
            break;
        }
    }
    std::fclose(status);
    return attached;
}

void OsBreakIntoDebugger() {
    std::raise(SIGTRAP);
}

std::string OsUserFolder(UserFolderKind kind) {
    const bool settings = kind == UserFolderKind::Settings;
    if (const char* xdg = AbsoluteOrNull(std::getenv(settings ? "XDG_CONFIG_HOME" : "XDG_STATE_HOME")))
        return std::string(xdg) + GameFolder;
    const char* home = HomeFolder();
    if (!home) return "";
    return std::string(home) + (settings ? "/.config" : "/.local/state") + GameFolder;
}

const char* OsUserFolderAsShown(UserFolderKind kind) {
    return kind == UserFolderKind::Settings ? "${XDG_CONFIG_HOME:-~/.config}/barnstorm/"
                                            : "${XDG_STATE_HOME:-~/.local/state}/barnstorm/";
}

const char* OsManualAsShown() {
    return "man 6 barnstorm";
}

// Debian's package of the face the game ships on the other systems.
const char* OsFontAdvice() {
    return "install fonts-ipafont-gothic";
}

// flock's lock: one opening's, so that two in one process keep each other out as two processes do,
// and let go of by the system however the process ends (a lock file left behind holds nothing).
struct OsLock {
    int fd;
};

OsLock* OsOpenLock(const std::string& path, std::string* why) {
    // Read-only: the lock file is never written. O_NOFOLLOW: a link in its place is refused, not
    // followed (the file is not made where it points); O_NONBLOCK: a FIFO does not hold the open.
    const int fd = open(path.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0) {
        *why = errno == ELOOP ? "it is a symbolic link" : std::strerror(errno);
        return nullptr;
    }
    struct stat status;
    const bool examined = fstat(fd, &status) == 0; // if not, errno says why
    if (!examined || !S_ISREG(status.st_mode)) {
        *why = examined ? "it is not a regular file" : std::strerror(errno);
        close(fd);
        return nullptr;
    }
    return new OsLock{fd};
}

LockTry OsTryLock(OsLock* lock, std::string* why) {
    while (flock(lock->fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) return LockTry::Busy;
        if (errno == EINTR) continue;
        *why = std::strerror(errno);
        return LockTry::Failed;
    }
    return LockTry::Held;
}

void OsCloseLock(OsLock* lock) {
    if (!lock) return;
    close(lock->fd); // lets go of the lock with it
    delete lock;
}

std::string OsInstalledFolder(InstalledFolder folder) {
    // Debian's games policy: the game in <prefix>/games, its data in <prefix>/share/games/barnstorm,
    // its catalogues in <prefix>/share/locale (cmake/Packaging.cmake installs them so).
    const std::string executable = ExecutableFolder();
    if (executable.empty()) return "";
    return executable + (folder == InstalledFolder::Data ? "../share/games/barnstorm/" : "../share/locale/");
}

std::vector<std::pair<std::string, std::string>> OsIgnoreRelativeUserFolders() {
    std::vector<std::pair<std::string, std::string>> ignored;
    for (const char* name : XdgFolders) {
        const char* value = std::getenv(name);
        if (!value || value[0] == '/') continue;
        ignored.emplace_back(name, value);
        unsetenv(name);
    }
    for (const char* name : XdgFolderLists) {
        const char* value = std::getenv(name);
        if (!value) continue;
        std::string kept, dropped;
        const std::string list = value;
        for (size_t at = 0; at <= list.size();) {
            size_t end = list.find(':', at);
            if (end == std::string::npos) end = list.size();
            const std::string entry = list.substr(at, end - at);
            std::string& into = !entry.empty() && entry[0] == '/' ? kept : dropped;
            if (!entry.empty()) into += (into.empty() ? "" : ":") + entry;
            at = end + 1;
        }
        if (dropped.empty()) continue;
        ignored.emplace_back(name, dropped);
        if (kept.empty())
            unsetenv(name);
        else
            setenv(name, kept.c_str(), 1);
    }
    return ignored;
}

void OsCatchLibraryMessages() {
    if (savedStderr >= 0) return;
    std::fflush(stderr);
    libraryMessages = std::tmpfile();
    // Where no temporary file can be made, the messages go nowhere rather than to the terminal.
    const int into = libraryMessages ? fileno(libraryMessages) : open("/dev/null", O_WRONLY | O_CLOEXEC);
    savedStderr = into < 0 ? -1 : fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    if (savedStderr >= 0 && dup2(into, STDERR_FILENO) < 0) {
        close(savedStderr);
        savedStderr = -1;
    }
    if (!libraryMessages && into >= 0) close(into);
}

std::vector<std::string> OsReleaseLibraryMessages() {
    std::vector<std::string> lines;
    if (savedStderr < 0) return lines;
    std::fflush(stderr);
    dup2(savedStderr, STDERR_FILENO);
    close(savedStderr);
    savedStderr = -1;
    if (!libraryMessages) return lines;
    std::rewind(libraryMessages);
    std::string line;
    for (int c = 0; c != EOF && lines.size() < LibraryLinesKept;) {
        c = std::fgetc(libraryMessages);
        if (c != EOF && c != '\n') {
            if (line.size() < LibraryLineLength) line += static_cast<char>(c); // the log escapes it
            continue;
        }
        if (!line.empty()) lines.push_back(line);
        line.clear();
    }
    std::fclose(libraryMessages);
    libraryMessages = nullptr;
    return lines;
}

void OsSayOnTerminal(const std::string& line) {
    std::fflush(stderr);
    const int caught = savedStderr.load();
    const int fd = caught >= 0 ? caught : STDERR_FILENO;
    for (size_t done = 0; done < line.size();) {
        const ssize_t wrote = write(fd, line.data() + done, line.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) return;
        done += static_cast<size_t>(wrote);
    }
}

// One sleep to the retrace's own time, an absolute deadline: however late the thread gets to sleep
// (a preemption between reading the clock and sleeping), it wakes when the retrace is due, and it
// never wakes before. steady_clock reads CLOCK_MONOTONIC, so its time is the deadline as it stands.
void OsWaitUntil(std::chrono::steady_clock::time_point due, void (*pump)()) {
    pump();
    const auto since = std::chrono::duration_cast<std::chrono::nanoseconds>(due.time_since_epoch()).count();
    if (since <= 0) return;
    timespec at{};
    at.tv_sec = static_cast<time_t>(since / 1'000'000'000);
    at.tv_nsec = static_cast<long>(since % 1'000'000'000);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
    }
    // A library standing in for the clock's calls (libfaketime, which pins the wall clock for a test)
    // can let an absolute sleep end at once: the rest is then slept by its length.
    for (auto left = due - std::chrono::steady_clock::now(); left > left.zero();
         left = due - std::chrono::steady_clock::now())
        std::this_thread::sleep_for(left);
}

// The lowest real-time priority is enough to be woken before every thread of normal priority; a
// thread started from it (the music's decode, the sound device's) starts as a normal one.
bool OsFrameThreadRealTime(bool realTime) {
#if defined(SCHED_RESET_ON_FORK)
    sched_param priority{};
    priority.sched_priority = realTime ? sched_get_priority_min(SCHED_FIFO) : 0;
    return sched_setscheduler(0, (realTime ? SCHED_FIFO : SCHED_OTHER) | SCHED_RESET_ON_FORK, &priority) == 0;
#else
    (void)realTime;
    return false;
#endif
}
