// Where the game's own files are found. The game names them relative to the working directory
// ("data/title.bmp"), as it always has; an installed game started from anywhere else finds them in
// the folder its OS installs them in (kit/os).
#include "kit/core/files.h"
#include "kit/os/os.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

std::string installedRoot; // with a separator at its end, or empty when not known

// Looked up, never opened: opening a FIFO would wait for a writer.
bool Exists(const char* path) {
    std::error_code error;
    return std::filesystem::exists(std::filesystem::u8path(path), error);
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

std::FILE* OpenGameFile(const char* path, std::string* reason) {
    char resolved[MaxPathLength];
    return OsOpenRegularFile(ResolveGamePath(path, resolved, sizeof resolved), reason);
}

bool GameFileExists(const char* path) {
    char buffer[MaxPathLength];
    return path && Exists(ResolveGamePath(path, buffer, sizeof buffer));
}
