// One of several copies of the game changing the player's files at once, for the test of many
// copies (tests/copies_test.cpp):
//   copy-writer settings|records ID COUNT
// Started beside others, it makes ready-ID in the working directory, waits there for a file named
// go, then saves COUNT settings of its own (copy.ID.N=N) through the kit's settings writer, or
// counts COUNT games of the cow through the shell's records, one change after another as fast as it
// can, as every copy does at the same moment. Its Log.txt is in copy-ID/. Exits 0 when it went
// through (a setting not saved: 1), 2 for arguments it does not take.
#include "common/game_state.h"
#include "kit/core/log.h"
#include "kit/kit.h"
#include "main/records.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {

// Started with the others, it waits for them all: the test says go once every copy is ready.
constexpr auto LongestWaitForGo = std::chrono::seconds(120);

// A copy of the game changes a file once a game, or an option, seconds apart; these copies a few
// times a millisecond, but not back to back: a copy that took the lock again the moment it let go of
// it would keep it from the others for as long as it went on (a lock is no queue).
constexpr auto BetweenChanges = std::chrono::milliseconds(2);

bool WaitForGo() {
    const auto until = std::chrono::steady_clock::now() + LongestWaitForGo;
    while (!fs::exists("go")) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// A game of the cow that ran and died on the way: each one counts as one more game.
CountedGame AGame(int n) {
    CountedGame game;
    game.animal = Cow;
    game.game = StageGameRecord{StageEnding::Died, 100 + n, 0, false, 10.0f + static_cast<float>(n)};
    return game;
}

} // namespace

int main(int argc, char** argv) {
    std::uint64_t count = 0;
    const bool settings = argc == 4 && std::strcmp(argv[1], "settings") == 0;
    const bool records = argc == 4 && std::strcmp(argv[1], "records") == 0;
    if ((!settings && !records) || ParseWholeNumber(argv[3], 1, 100000, &count) != 0) {
        std::fprintf(stderr, "usage: copy-writer settings|records ID COUNT\n");
        return 2;
    }
    const std::string id = argv[2];
    std::FILE* ready = std::fopen(("ready-" + id).c_str(), "w");
    if (!ready || std::fclose(ready) != 0 || !WaitForGo()) return 1;
    const fs::path own = "copy-" + id;
    fs::create_directories(own);
    fs::current_path(own);
    LogOpen();
    int failed = 0;
    for (int n = 0; n < static_cast<int>(count); ++n) {
        if (settings) {
            const std::string key = "copy." + id + "." + std::to_string(n);
            failed += SetSetting(key.c_str(), std::to_string(n).c_str()) != 0;
        } else {
            CountGame(AGame(n)); // a game not written is told of in Log.txt, and missed by the test
        }
        std::this_thread::sleep_for(BetweenChanges);
    }
    LogClose();
    return failed == 0 ? 0 : 1;
}
