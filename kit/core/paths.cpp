// Where the game's own files are found. The game names them relative to the working directory
// ("data/title.bmp"), as it always has; an installed game started from anywhere else finds them in
// its data directory, placed as Debian's games policy asks: the game in <prefix>/games, its data in
// <prefix>/share/games/barnstorm (cmake/Packaging.cmake installs them so).
#include "kit/core/kit_internal.h"

#include <cerrno>
#include <cstdio>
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
