#include "kit/kit.h"
#include "main/game.h"
#include "main/options.h"

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Started with a standard stream closed, the next file the game opens (the display connection,
// Log.txt) would take its number, and whatever a library writes to "stderr" would land in it.
void OpenClosedStandardStreams() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // The lowest free number is fd itself: the ones below it are open by now.
        if (open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY) < 0) return;
    }
}

} // namespace

int main(int argc, char** argv) {
    OpenClosedStandardStreams();
    // Output nobody reads (a pipe whose reader is gone) or a file-size limit must not end the game.
    IgnoreWriteSignals();
    GameOptions options;
    const int exitCode = HandleCommandLine(argc, argv, &options, stdout, stderr);
    if (exitCode != StartGame) return exitCode;
    if (!options.replayFile.empty()) return PlayReplayFile(options);
    const int status = RunGame(options);
    if (status == -1) std::fprintf(stderr, "barnstorm: cannot start: %s\n", KitStartFailure());
    return status;
}
