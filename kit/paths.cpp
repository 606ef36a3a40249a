// Where the game's own files are found. The game names them relative to the working directory
// ("data/title.bmp"), as it always has; an installed game started from anywhere else finds them in
// its data directory, placed as Debian's games policy asks: the game in <prefix>/games, its data in
// <prefix>/share/games/barnstorm (cmake/Packaging.cmake installs them so).
#include "kit/kit_internal.h"

#include <cstdio>
#include <string>

namespace {

constexpr const char* DataFromExecutable = "../share/games/barnstorm/";

std::string installedRoot; // "<prefix>/share/games/barnstorm/", or empty when not known

bool Exists(const char* path) {
    std::FILE* file = std::fopen(path, "rb");
    if (!file) return false;
    std::fclose(file);
    return true;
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

bool GameFileExists(const char* path) {
    char buffer[MaxPathLength];
    return path && Exists(ResolveGamePath(path, buffer, sizeof buffer));
}
