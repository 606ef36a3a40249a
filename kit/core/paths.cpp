// Where the game's own files are found. The game names them relative to the working directory
// ("data/title.bmp"), as it always has; an installed game started from anywhere else finds them in
// its data directory, placed as Debian's games policy asks: the game in <prefix>/games, its data in
// <prefix>/share/games/barnstorm (cmake/Packaging.cmake installs them so).
#include "kit/core/kit_internal.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* DataFromExecutable = "../share/games/barnstorm/";

std::string installedRoot; // "<prefix>/share/games/barnstorm/", or empty when not known

// Looked up, never opened: opening a FIFO would wait for a writer.
bool Exists(const char* path) {
    struct stat status;
    return stat(path, &status) == 0;
}

bool IsAbsolute(const char* path) {
    return path[0] == '/' || path[0] == '\\' || (path[0] != '\0' && path[1] == ':');
}

} // namespace

void PathsInit() {
    installedRoot.clear();
    if (char* base = SDL_GetBasePath()) {
        installedRoot = std::string(base) + DataFromExecutable;
        SDL_free(base);
    }
}

const char* ResolveGamePath(const char* path, char* buffer, size_t size) {
    if (!path || Exists(path) || IsAbsolute(path) || installedRoot.empty()) return path;
    const int written = std::snprintf(buffer, size, "%s%s", installedRoot.c_str(), path);
    if (written <= 0 || static_cast<size_t>(written) >= size || !Exists(buffer)) return path;
    return buffer;
}

std::FILE* OpenGameFile(const char* path, const char** reason) {
    char resolved[MaxPathLength];
    const char* where = ResolveGamePath(path, resolved, sizeof resolved);
    const int fd = open(where, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *reason = std::strerror(errno);
        return nullptr;
    }
    mode_t mode = 0;
    std::FILE* file = StreamOnRegularFile(fd, "rb", &mode);
    if (!file)
        *reason = mode == 0       ? std::strerror(errno)
                  : S_ISDIR(mode) ? "it is a directory"
                                  : "it is not a regular file";
    return file;
}

std::FILE* StreamOnRegularFile(int fd, const char* how, mode_t* mode) {
    *mode = 0;
    struct stat status;
    std::FILE* file = nullptr;
    const bool examined = fstat(fd, &status) == 0; // if not, errno says why
    if (examined && !S_ISREG(status.st_mode)) {
        *mode = status.st_mode;
    } else if (examined) {
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        file = fdopen(fd, how);
    }
    if (!file) {
        const int error = errno;
        close(fd);
        errno = error;
    }
    return file;
}

bool GameFileExists(const char* path) {
    char buffer[MaxPathLength];
    return path && Exists(ResolveGamePath(path, buffer, sizeof buffer));
}

namespace {

constexpr const char* XdgDirectories[] = {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME",
                                          "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"};
constexpr const char* XdgDirectoryLists[] = {"XDG_CONFIG_DIRS", "XDG_DATA_DIRS"};
// Library messages kept in Log.txt, and how much of each line.
constexpr int LibraryLinesLogged = 3;
constexpr size_t LibraryLineLength = 160;

int savedStderr = -1;
std::FILE* libraryMessages = nullptr;

} // namespace

void IgnoreRelativeXdgDirectories() {
    for (const char* name : XdgDirectories) {
        const char* value = std::getenv(name);
        if (!value || value[0] == '/') continue;
        LogLine("%s=%s is not an absolute path: ignored, as the XDG base directory rules say", name,
                QuotedText(value).c_str());
        unsetenv(name);
    }
    for (const char* name : XdgDirectoryLists) {
        const char* value = std::getenv(name);
        if (!value) continue;
        std::string kept, dropped;
        for (size_t at = 0; at <= std::strlen(value);) {
            const char* end = std::strchr(value + at, ':');
            const size_t length = end ? static_cast<size_t>(end - (value + at)) : std::strlen(value + at);
            const std::string entry(value + at, length);
            std::string& into = !entry.empty() && entry[0] == '/' ? kept : dropped;
            if (!entry.empty()) into += (into.empty() ? "" : ":") + entry;
            at += length + 1;
        }
        if (dropped.empty()) continue;
        LogLine("%s: %s %s not absolute: ignored, as the XDG base directory rules say", name,
                QuotedText(dropped).c_str(), dropped.find(':') == std::string::npos ? "is" : "are");
        if (kept.empty())
            unsetenv(name);
        else
            setenv(name, kept.c_str(), 1);
    }
}

void BeginLibraryMessages() {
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

void EndLibraryMessages(const char* libraries) {
    if (savedStderr < 0) return;
    std::fflush(stderr);
    dup2(savedStderr, STDERR_FILENO);
    close(savedStderr);
    savedStderr = -1;
    if (!libraryMessages) return;
    std::rewind(libraryMessages);
    int lines = 0;
    std::string line;
    for (int c = 0; c != EOF;) {
        c = std::fgetc(libraryMessages);
        if (c != EOF && c != '\n') {
            if (line.size() < LibraryLineLength)
                line += static_cast<unsigned char>(c) < 0x20 ? '?' : static_cast<char>(c);
            continue;
        }
        if (line.empty()) continue;
        if (++lines <= LibraryLinesLogged) LogLine("%s said: %s", libraries, line.c_str());
        line.clear();
    }
    if (lines > LibraryLinesLogged)
        LogLine("%s said %d more lines like these", libraries, lines - LibraryLinesLogged);
    std::fclose(libraryMessages);
    libraryMessages = nullptr;
}
