// The kit's OS services on Linux and the other Unix systems: the XDG base directories, fontconfig,
// POSIX files and signals, and /proc where there is one.
#include "kit/os/os.h"

#include <SDL.h>
#include <fontconfig/fontconfig.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* GameFolder = "/barnstorm";
// Logs of running copies moved aside (Log.old.2.txt, ...) when a third copy starts beside two.
constexpr int MaxAsideLogs = 100;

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

// SDL's folder of the executable, with a separator at its end; "" when unknown.
std::string ExecutableFolder() {
    std::string folder;
    if (char* base = SDL_GetBasePath()) {
        folder = base;
        SDL_free(base);
    }
    return folder;
}

constexpr const char* XdgFolders[] = {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME",
                                      "XDG_RUNTIME_DIR"};
constexpr const char* XdgFolderLists[] = {"XDG_CONFIG_DIRS", "XDG_DATA_DIRS"};
// What a library says while its messages are caught: the lines kept, and how much of each.
constexpr size_t LibraryLinesKept = 64;
constexpr size_t LibraryLineLength = 160;

int savedStderr = -1;
std::FILE* libraryMessages = nullptr;

template <typename T> const FcChar8* FcText(T text) {
    return reinterpret_cast<const FcChar8*>(text);
}

bool HasAll(FcCharSet* charset, const char32_t* glyphs, int count) {
    for (int i = 0; i < count; ++i)
        if (!FcCharSetHasChar(charset, glyphs[i])) return false;
    return true;
}

FontFit FitOf(FcPattern* face, const FontWanted& wanted) {
    FcCharSet* charset = nullptr;
    FcBool scalable = FcFalse;
    int spacing = FC_PROPORTIONAL;
    if (FcPatternGetCharSet(face, FC_CHARSET, 0, &charset) != FcResultMatch) return FontFit::None;
    FcPatternGetInteger(face, FC_SPACING, 0, &spacing);
    const bool fixedPitch = spacing >= FC_DUAL; // mono, or dual-width as CJK faces are
    if (fixedPitch && HasAll(charset, wanted.required, wanted.requiredCount)) return FontFit::Face;
    if (FcPatternGetBool(face, FC_SCALABLE, 0, &scalable) != FcResultMatch || !scalable) return FontFit::None;
    if (!HasAll(charset, wanted.readable, wanted.readableCount)) return FontFit::Scalable;
    return fixedPitch ? FontFit::FixedPitchReadable : FontFit::Readable;
}

} // namespace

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

std::string OsInstalledFolder(InstalledFolder folder) {
    // Debian's games policy: the game in <prefix>/games, its data in <prefix>/share/games/barnstorm,
    // its catalogues in <prefix>/share/locale (cmake/Packaging.cmake installs them so).
    const std::string executable = ExecutableFolder();
    if (executable.empty()) return "";
    return executable + (folder == InstalledFolder::Data ? "../share/games/barnstorm/" : "../share/locale/");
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
        // A previous log still held open is a running copy's (the first of three started here): it
        // stays, and this log's predecessor moves aside to a name of its own instead.
        if (OsFileHeldOpen(previous)) {
            const char* dot = std::strrchr(previous, '.');
            const std::string stem = dot ? std::string(previous, dot) : std::string(previous);
            const std::string extension = dot ? dot : "";
            for (int n = 2; n < MaxAsideLogs; ++n) {
                const std::string aside = stem + "." + std::to_string(n) + extension;
                if (link(path, aside.c_str()) == 0) {
                    unlink(path);
                    break;
                }
                if (errno != EEXIST) break;
            }
        } else {
            std::rename(path, previous); // where that fails, the new log follows the old one
        }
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

std::string OsMessagesLocale(std::string* source) {
    // In the order setlocale reads the environment for LC_MESSAGES.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value) {
            *source = name;
            return value;
        }
    }
    *source = "unset";
    return "C";
}

bool OsFindFont(const FontWanted& wanted, FontFound* found) {
    if (!FcInit()) return false;
    FcPattern* pattern = FcPatternCreate();
    for (int i = 0; i < wanted.familyCount; ++i)
        FcPatternAddString(pattern, FC_FAMILY, FcText(wanted.families[i]));
    FcPatternAddString(pattern, FC_LANG, FcText(wanted.language));
    FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(wanted.weight));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcFontSet* candidates = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
    FcPattern* best = nullptr;
    FontFit bestFit = FontFit::None;
    for (int i = 0; candidates && i < candidates->nfont && bestFit != FontFit::Face; ++i) {
        FcPattern* face = candidates->fonts[i];
        FcChar8* file = nullptr;
        if (FcPatternGetString(face, FC_FILE, 0, &file) != FcResultMatch) continue;
        const FontFit fit = FitOf(face, wanted);
        if (fit > bestFit) {
            best = face;
            bestFit = fit;
        }
    }
    if (best) {
        FcChar8* file = nullptr;
        FcChar8* family = nullptr;
        int weight = FC_WEIGHT_REGULAR, index = 0;
        FcPatternGetString(best, FC_FILE, 0, &file);
        FcPatternGetString(best, FC_FAMILY, 0, &family);
        FcPatternGetInteger(best, FC_WEIGHT, 0, &weight);
        FcPatternGetInteger(best, FC_INDEX, 0, &index);
        found->path = reinterpret_cast<const char*>(file);
        found->index = index;
        found->family = family ? reinterpret_cast<const char*>(family) : "?";
        found->weight = FcWeightToOpenType(weight);
        found->fit = bestFit;
    }
    if (candidates) FcFontSetDestroy(candidates);
    FcPatternDestroy(pattern);
    return best != nullptr;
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
            if (line.size() < LibraryLineLength) line += c < 0x20 || c == 0x7f ? '?' : static_cast<char>(c);
            continue;
        }
        if (!line.empty()) lines.push_back(line);
        line.clear();
    }
    std::fclose(libraryMessages);
    libraryMessages = nullptr;
    return lines;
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
