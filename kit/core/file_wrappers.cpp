// The kit's file calls over the OS layer (kit/os/os.h), for the shell, the replays and the developer
// tools (stage-sim): opening only regular files, never blocking; creating a file only where none
// is, held until closed; and telling whether a program's output was written whole.
#include "kit/kit.h"
#include "kit/os/os.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

std::FILE* OpenRegularFile(const char* path, std::string* why) {
    return OsOpenRegularFile(path, why);
}

std::FILE* CreateNewFile(const char* path, bool* taken, std::string* why) {
    return OsCreateNewFile(path, taken, why);
}

bool FileHeldOpen(const char* path) {
    return OsFileHeldOpen(path);
}

bool OutputWritten(std::FILE* stream, const char* program, const char* output, std::FILE* err) {
    errno = 0;
    const bool flushed = std::fflush(stream) == 0;
    const int error = errno;
    if (flushed && !std::ferror(stream)) return true;
    if (error != EPIPE)
        std::fprintf(err, "%s: %s could not be written whole (%s)\n", program, output,
                     error != 0 ? std::strerror(error) : "a write failed");
    return false;
}
