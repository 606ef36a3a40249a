// The replay directory: where the shell's recordings go, what they are called, and how many stay.
#include "main/replay.h"

#include "common/game_state.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr const char* ReplaySuffix = ".replay";
constexpr const char* PartSuffix = ".part"; // being written; left behind only by a crash

std::string writingPath; // the file being recorded, "" when none
std::string finalStem;   // its name without the outcome
bool failureLogged = false;

// Once per run: a player with a full disk hears of it in Log.txt, not at every stage.
void LogFailure(const std::string& what, const std::string& why) {
    if (failureLogged) return;
    failureLogged = true;
    LogLine("replay: %s (%s); games are played unrecorded", what.c_str(), why.c_str());
}

void LogFailure(const std::string& what, const std::error_code& error) {
    LogFailure(what, error.message());
}

bool EndsWith(const std::string& text, const char* suffix) {
    const std::size_t length = std::strlen(suffix);
    return text.size() >= length && text.compare(text.size() - length, length, suffix) == 0;
}

} // namespace

std::string ReplayDirectory() {
    char folder[4096];
    if (GetUserFolder(UserFolderState, folder, sizeof folder) != 0) return "";
    return std::string(folder) + "/replays";
}

void PruneReplays(const std::string& directory, int keep) {
    std::error_code error;
    // Oldest first by the time each was finished; the names (dates to the second) break ties.
    std::vector<std::pair<fs::file_time_type, std::string>> replays;
    for (fs::directory_iterator it(directory, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        std::error_code statError;
        if (!EndsWith(name, ReplaySuffix) || !it->is_regular_file(statError)) continue;
        replays.emplace_back(it->last_write_time(statError), name);
    }
    if (error) {
        LogFailure("cannot list " + directory, error);
        return;
    }
    if (static_cast<int>(replays.size()) <= keep) return;
    std::sort(replays.begin(), replays.end());
    for (std::size_t i = 0; i + keep < replays.size(); ++i)
        if (!fs::remove(fs::path(directory) / replays[i].second, error) && error)
            LogFailure("cannot remove the old replay " + replays[i].second, error);
}

void BeginStageRecording(int animal) {
    if (ReplayRecording()) FinishReplayRecording(ReplayOutcome::Quit);
    writingPath.clear();
    const std::string directory = ReplayDirectory();
    std::error_code error;
    if (directory.empty()) {
        LogFailure("no home folder to keep replays in",
                   std::make_error_code(std::errc::no_such_file_or_directory));
        return;
    }
    char why[512];
    if (MakeUserFolder(directory.c_str(), why, sizeof why) != 0) {
        LogFailure("cannot create " + directory, why);
        return;
    }
    const std::time_t now = std::time(nullptr);
    std::tm local{}, utc{};
    localtime_r(&now, &local);
    gmtime_r(&now, &utc);
    char stamp[32], recorded[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d_%H-%M-%S", &local);
    std::strftime(recorded, sizeof recorded, "%Y-%m-%dT%H:%M:%SZ", &utc);
    finalStem = directory + "/" + stamp + "-" + (animal == Cow ? "cow" : "chicken");
    writingPath = finalStem + PartSuffix;
    // Binary: the same bytes on every OS (no CR LF on Windows), so a replay plays back anywhere.
    std::FILE* file = std::fopen(writingPath.c_str(), "wb");
    if (!file) {
        LogFailure("cannot write " + writingPath, std::error_code(errno, std::generic_category()));
        writingPath.clear();
        return;
    }
    StartReplayRecording(file, animal, recorded);
}

void EndStageRecording(ReplayOutcome outcome) {
    if (!ReplayRecording()) return;
    // A stage that never read a command (the window closed on the way in) was not played.
    const bool played = ReplayCommandsRecorded() > 0;
    int writeError = 0;
    const bool written = FinishReplayRecording(outcome, &writeError);
    std::error_code error;
    if (!written) {
        LogFailure("cannot write " + writingPath, std::error_code(writeError, std::generic_category()));
        fs::remove(writingPath, error);
        writingPath.clear();
        return;
    }
    if (!played) {
        fs::remove(writingPath, error);
        writingPath.clear();
        return;
    }
    // Two games in one second (a quick quit) keep both.
    std::string target = finalStem + "-" + ReplayOutcomeName(outcome) + ReplaySuffix;
    for (int n = 2; fs::exists(target, error); ++n)
        target = finalStem + "-" + ReplayOutcomeName(outcome) + "-" + std::to_string(n) + ReplaySuffix;
    fs::rename(writingPath, target, error);
    if (error) LogFailure("cannot name " + target, error);
    writingPath.clear();
    PruneReplays(fs::path(target).parent_path().string(), ReplaysKept);
}
