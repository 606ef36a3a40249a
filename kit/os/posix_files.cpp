// The kit's OS services that the Unix systems and the browser share, emscripten's file system being
// a POSIX one: the game's files opened without blocking, Log.txt, folders and whole-file writes, and
// the absence of a system locale. The rest of each family is in kit/os/posix.cpp and kit/os/web.cpp.
#include "kit/os/os.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* KindOfFile(mode_t mode) {
    if (S_ISLNK(mode)) return "a symbolic link";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    return "not a regular file";
}

// Takes over fd, opened with O_NONBLOCK so that opening a FIFO or a device could not block: a stream
// on it (blocking again) when it is a regular file. Otherwise null, fd closed, and *mode what the file
// is, or 0 when it could not be examined or streamed (errno then says why).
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

bool WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t wrote = write(fd, text.data() + done, text.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) return false;
        done += static_cast<size_t>(wrote);
    }
    return true;
}

} // namespace

bool OsMakeFolder(const std::string& path, std::string* why) {
    // As XDG asks, only the owner may enter the folders made here.
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            *why = part + ": " + std::strerror(errno);
            return false;
        }
        if (slash == std::string::npos) break;
    }
    struct stat info;
    const bool examined = stat(path.c_str(), &info) == 0; // if not, errno says why
    if (examined && S_ISDIR(info.st_mode)) return true;
    *why = path + ": " + std::strerror(examined ? ENOTDIR : errno);
    return false;
}

bool OsReplaceFile(const std::string& path, const std::string& text, std::string* why) {
    // The text goes to a temporary file beside the old one, flushed to the disk, then renamed over it.
    std::string temporary = path + ".XXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0) {
        *why = path + ": " + std::strerror(errno);
        return false;
    }
    const bool written = WriteAll(fd, text) && fsync(fd) == 0;
    const int writeError = errno;
    if (close(fd) != 0 || !written || rename(temporary.c_str(), path.c_str()) != 0) {
        *why = path + ": " + std::strerror(written ? errno : writeError);
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

std::FILE* OsOpenRegularFile(const char* path, std::string* why) {
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *why = std::strerror(errno);
        return nullptr;
    }
    mode_t mode = 0;
    std::FILE* file = StreamOnRegularFile(fd, "rb", &mode);
    if (!file)
        *why = mode == 0       ? std::strerror(errno)
               : S_ISDIR(mode) ? "it is a directory"
                               : "it is not a regular file";
    return file;
}

std::FILE* OsOpenLog(const char* path, const char* previous, std::string* why) {
    struct stat status;
    if (lstat(path, &status) == 0) {
        if (!S_ISREG(status.st_mode)) {
            *why = std::string("it is ") + KindOfFile(status.st_mode);
            return nullptr;
        }
        std::rename(path, previous); // where that fails, the new log follows the old one
    }
    constexpr int Flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    int fd = open(path, Flags | O_EXCL, 0644);
    if (fd < 0 && errno == EEXIST) fd = open(path, Flags | O_APPEND, 0644);
    if (fd < 0) {
        *why = errno == ELOOP ? "it is a symbolic link" : std::strerror(errno);
        return nullptr;
    }
    // Held while this copy runs, so that a copy started later never throws it away.
    flock(fd, LOCK_EX | LOCK_NB);
    mode_t mode = 0;
    std::FILE* file = StreamOnRegularFile(fd, "a", &mode);
    if (!file) *why = mode == 0 ? std::strerror(errno) : std::string("it is ") + KindOfFile(mode);
    return file;
}

std::FILE* OsCreateNewFile(const char* path, bool* taken, std::string* why) {
    *taken = false;
    const int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        *taken = errno == EEXIST;
        *why = std::strerror(errno);
        return nullptr;
    }
    // Held while open: the lock goes with the last descriptor, whenever and however the program ends.
    flock(fd, LOCK_EX | LOCK_NB);
    std::FILE* file = fdopen(fd, "w");
    if (!file) {
        *why = std::strerror(errno);
        close(fd);
    }
    return file;
}

bool OsFileHeldOpen(const char* path) {
    const int fd = open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    const bool held = flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    close(fd);
    return held;
}

// Beyond the environment, a Unix system (and the browser, whose language kit/os/web.js sets as LANG)
// has no locale of its own.
std::string OsSystemLocale(std::string*) {
    return "";
}
