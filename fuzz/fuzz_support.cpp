/*
 * Moves the process into a fresh temporary directory before starting the kit, so relative input
 * names land there. Any set-up or write failure aborts.
 */
#include "fuzz_support.h"

#include "kit/kit.h"
#include "kit/platform/headless/headless.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {
// Backs the pointer WriteInput returns, which is good only until the next call.
std::string inputPath;
std::string directory;
} // namespace

void StartFuzzKit() {
    char pattern[] = "/tmp/barnstorm-fuzz-XXXXXX";
    const char* dir = mkdtemp(pattern);
    if (!dir || chdir(dir) != 0 || symlink("/dev/null", "Log.txt") != 0) {
        std::perror("fuzz: set-up");
        std::abort();
    }
    directory = dir;
    if (KitInit() != 0) {
        std::fputs("fuzz: the headless kit did not start\n", stderr);
        std::abort();
    }
}

const char* WriteInput(const std::uint8_t* data, std::size_t size, const char* name) {
    inputPath = name;
    std::FILE* file = std::fopen(name, "wb");
    if (!file) std::abort();
    // An empty input skips fwrite and leaves an empty file.
    if (size && std::fwrite(data, 1, size, file) != size) std::abort();
    std::fclose(file);
    return inputPath.c_str();
}

const char* FuzzDirectory() {
    return directory.c_str();
}
