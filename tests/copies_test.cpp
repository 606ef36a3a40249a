// Several copies of the game changing the player's files at the same moment, as separate processes
// (copy-writer, tests/copies/copy_writer.cpp): each saves settings of its own, or counts games, many
// times as fast as it can while the others do the same, and every change of every copy is in the
// file in the end. Each change reads the file, changes it and replaces it whole: two copies that
// read the same old file would each write their own change over it, and the second would drop the
// first's, but for the lock they take in turn.
#include "common/game_state.h"
#include "main/records.h"
#include "scratch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Four copies of a hundred changes each, all at once: without the lock a quarter to a half of them
// are lost in every run.
constexpr int Copies = 4;
constexpr int Changes = 100;
// How long the copies have to start: a Windows program under Wine takes a second or two.
constexpr auto LongestStart = std::chrono::seconds(60);

class ManyCopies : public GameInScratchDirectory {
  protected:
    // Starts the copies, lets them go once every one is ready (so that they run at the same time,
    // however long each took to start) and waits for them all to end.
    void RunCopies(const char* what) {
        std::vector<StartedProgram> copies;
        for (int id = 0; id < Copies; ++id) {
            copies.push_back(
                StartProgramBesideTests("copy-writer", {what, std::to_string(id), std::to_string(Changes)}));
            ASSERT_NE(copies.back(), -1) << "copy-writer could not be started";
        }
        const auto until = std::chrono::steady_clock::now() + LongestStart;
        for (int id = 0; id < Copies; ++id)
            while (!fs::exists(directory / ("ready-" + std::to_string(id))) &&
                   std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        WriteFile((directory / "go").string(), "");
        for (StartedProgram copy : copies)
            EXPECT_EQ(WaitForProgram(copy), 0);
    }

    // What the copies' logs said of the locks, for a failure's message.
    std::string LockLines() const {
        std::string lines;
        for (int id = 0; id < Copies; ++id) {
            const std::string log =
                ReadWholeFile((directory / ("copy-" + std::to_string(id)) / "Log.txt").string());
            for (const FileLine& line : SplitFileLines(log))
                if (line.text.find(".lock") != std::string::npos) lines += line.text + "\n";
        }
        return lines;
    }
};

TEST_F(ManyCopies, EverySettingEachCopySavesAtOnceIsKept) {
    RunCopies("settings");
    const std::string file = ReadWholeFile((directory / "config" / "barnstorm" / "settings.conf").string());
    std::map<std::string, std::string> saved;
    for (const FileLine& line : SplitFileLines(file)) {
        std::string value;
        const std::string key = KeyOfLine(line.text, &value);
        if (!key.empty()) saved[key] = value;
    }
    int lost = 0;
    for (int id = 0; id < Copies; ++id)
        for (int n = 0; n < Changes; ++n) {
            const auto found = saved.find("copy." + std::to_string(id) + "." + std::to_string(n));
            lost += found == saved.end() || found->second != std::to_string(n);
        }
    EXPECT_EQ(lost, 0) << lost << " of the " << Copies * Changes << " settings saved were lost\n"
                       << LockLines();
}

TEST_F(ManyCopies, EveryGameEachCopyCountsAtOnceIsKept) {
    RunCopies("records");
    const int games = ReadRecords()[Cow].games;
    EXPECT_EQ(games, Copies * Changes)
        << Copies * Changes - games << " of the " << Copies * Changes << " games counted were lost\n"
        << LockLines();
}

} // namespace
