// Where the game's own files are found. The game names them relative to the working directory
// ("data/title.bmp"), as it always has; an installed game started from anywhere else finds them in
// the folder its OS installs them in (kit/os).
#include "kit/core/files.h"
#include "kit/core/platform.h"
#include "kit/os/os.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

std::string installedRoot; // with a separator at its end, or empty when not known

// Looked up, never opened: opening a FIFO would wait for a writer. The path is UTF-8 on every OS (a
// char8_t path says so; u8path, which says the same, is deprecated in C++20).
bool Exists(const char* path) {
    std::error_code error;
    return std::filesystem::exists(std::filesystem::path(reinterpret_cast<const char8_t*>(path)), error);
}

bool IsAbsolute(const char* path) {
    return path[0] == '/' || path[0] == '\\' || (path[0] != '\0' && path[1] == ':');
}

} // namespace

void PathsInit() {
    installedRoot = OsInstalledFolder(InstalledFolder::Data);
}

const char* ResolveGamePath(const char* path, char* buffer, size_t size) {
    if (!path || Exists(path) || IsAbsolute(path) || installedRoot.empty()) return path;
    const int written = std::snprintf(buffer, size, "%s%s", installedRoot.c_str(), path);
    if (written <= 0 || static_cast<size_t>(written) >= size || !Exists(buffer)) return path;
    return buffer;
}

std::FILE* OpenGuardedFile(const char* path, long maxBytes, std::string* why, bool* tooLarge) {
    PlatformNoteFileGuarded(path);
    return OpenCappedFile(path, maxBytes, why, tooLarge);
}

std::FILE* OpenCappedFile(const char* path, long maxBytes, std::string* why, bool* tooLarge) {
    std::FILE* file = OsOpenRegularFile(path, why);
    if (!file) return nullptr;
    // A regular file's size, where a larger one than a long holds (2 GB on Windows) is far too large.
    long size = -1;
    if (std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
    if (size >= 0 && size <= maxBytes && std::fseek(file, 0, SEEK_SET) == 0) return file;
    std::fclose(file);
    *why = "it is larger than " + std::to_string(maxBytes) + " bytes";
    if (tooLarge) *tooLarge = true;
    return nullptr;
}

std::FILE* OpenGameFile(const char* path, long maxBytes, std::string* why) {
    char resolved[MaxPathLength];
    return OpenGuardedFile(ResolveGamePath(path, resolved, sizeof resolved), maxBytes, why);
}

bool GameFileExists(const char* path) {
    char buffer[MaxPathLength];
    return path && Exists(ResolveGamePath(path, buffer, sizeof buffer));
}
