// The replay directory: where the shell's recordings go, what they are called, and how many stay.
#include "main/replay.h"

#include "common/game_state.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <tuple>

namespace fs = std::filesystem;

namespace {

constexpr const char* ReplaySuffix = ".replay";
constexpr const char* PartSuffix = ".part"; // being written; left behind only by a crash
constexpr std::size_t SequenceDigits = 6;
constexpr int MaxSameNames = 1000;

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

namespace {

// The number a recording's name begins with ("000042_2026-12-16_10-20-30-cow-died.replay"): one more
// than any before it in the directory, so that the order of recording is the order of the numbers
// whatever the clock did. 0 for a name without one (a replay of an older barnstorm).
long SequenceOf(const std::string& name) {
    long number = 0;
    std::size_t digits = 0;
    for (; digits < name.size() && digits < SequenceDigits && name[digits] >= '0' && name[digits] <= '9';
         ++digits)
        number = number * 10 + (name[digits] - '0');
    return digits == SequenceDigits && name.size() > digits && name[digits] == '_' ? number : 0;
}

struct Listed {
    long sequence;
    fs::file_time_type written; // orders the replays without a number among themselves
    std::string name;
    bool operator<(const Listed& other) const {
        return std::tie(sequence, written, name) < std::tie(other.sequence, other.written, other.name);
    }
};

std::vector<Listed> ListReplays(const std::string& directory, std::error_code& error) {
    std::vector<Listed> replays;
    for (fs::directory_iterator it(directory, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        std::error_code statError;
        if (!EndsWith(name, ReplaySuffix) || !it->is_regular_file(statError)) continue;
        replays.push_back({SequenceOf(name), it->last_write_time(statError), name});
    }
    std::sort(replays.begin(), replays.end());
    return replays;
}

} // namespace

void PruneReplays(const std::string& directory, int keep, const std::string& justRecorded,
                  const std::vector<std::string>& alsoKept) {
    std::error_code error;
    std::vector<Listed> replays = ListReplays(directory, error);
    if (error) {
        LogFailure("cannot list " + directory, error);
        return;
    }
    // The ones kept whatever their age are not among the latest either: those are counted without them.
    std::erase_if(replays, [&](const Listed& replay) {
        return std::find(alsoKept.begin(), alsoKept.end(), replay.name) != alsoKept.end();
    });
    int beyond = static_cast<int>(replays.size()) - keep;
    for (std::size_t i = 0; i < replays.size() && beyond > 0; ++i) {
        if (replays[i].name == justRecorded) continue; // whatever its number, it is the latest
        --beyond;
        if (!fs::remove(fs::path(directory) / replays[i].name, error) && error)
            LogFailure("cannot remove the old replay " + replays[i].name, error);
    }
}

void CleanUpReplayDirectory() {
    const std::string directory = ReplayDirectory();
    std::error_code error;
    if (directory.empty() || !fs::is_directory(directory, error)) return;
    for (fs::directory_iterator it(directory, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (!EndsWith(name, PartSuffix) || FileHeldOpen(it->path().string().c_str())) continue;
        std::error_code removeError;
        if (fs::remove(it->path(), removeError))
            LogLine("replay: removed %s, left unfinished by a game that stopped while recording",
                    QuotedText(name).c_str());
    }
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
    finalStem = std::string(stamp) + "-" + (animal == Cow ? "cow" : "chicken");
    // Two copies of the game starting a stage in the same second each get a file of their own.
    std::FILE* file = nullptr;
    bool taken = true;
    std::string failure;
    for (int n = 1; !file && taken && n <= MaxSameNames; ++n) {
        writingPath = directory;
        writingPath.append("/").append(finalStem);
        if (n > 1) writingPath.append("-").append(std::to_string(n));
        writingPath.append(PartSuffix);
        file = CreateNewFile(writingPath.c_str(), &taken, &failure);
    }
    if (!file) {
        LogFailure("cannot write " + writingPath, failure);
        writingPath.clear();
        return;
    }
    StartReplayRecording(file, animal, recorded);
}

namespace {

// The recording at from takes the name to, made here as a new file first so that a name another
// copy holds is never replaced: file_exists then, as from a hard link.
std::error_code RenameOntoClaimedName(const std::string& from, const fs::path& to) {
    bool taken = false;
    std::string why;
    std::FILE* claim = CreateNewFile(to.string().c_str(), &taken, &why);
    if (!claim)
        return taken ? std::make_error_code(std::errc::file_exists)
                     : std::make_error_code(std::errc::operation_not_permitted);
    std::fclose(claim);
    std::error_code error;
    fs::rename(from, to, error);
    std::error_code ignored;
    if (error) fs::remove(to, ignored);
    return error;
}

} // namespace

std::string EndStageRecording(ReplayOutcome outcome, const std::vector<std::string>& alsoKept) {
    if (!ReplayRecording()) return "";
    // A stage that never read a command (the window closed on the way in) was not played.
    const bool played = ReplayCommandsRecorded() > 0;
    int writeError = 0;
    const bool written = FinishReplayRecording(outcome, &writeError);
    std::error_code error;
    if (!written) {
        LogFailure("cannot write " + writingPath, std::error_code(writeError, std::generic_category()));
        fs::remove(writingPath, error);
        writingPath.clear();
        return "";
    }
    if (!played) {
        fs::remove(writingPath, error);
        writingPath.clear();
        return "";
    }
    // Named with the next number of the directory; a name another copy took meanwhile is never
    // replaced (a hard link fails where the name is taken), the next number is tried instead. Where
    // the file system makes no links (the browser's, FAT), the name is claimed as a new file and the
    // recording renamed over the claim.
    const fs::path directory = fs::path(writingPath).parent_path();
    const std::string stem = finalStem + "-" + ReplayOutcomeName(outcome);
    const std::vector<Listed> present = ListReplays(directory.string(), error); // in the order of numbers
    long sequence = present.empty() ? 0 : present.back().sequence;
    std::string name;
    error = std::make_error_code(std::errc::file_exists);
    for (int tries = 0; error == std::errc::file_exists && tries < MaxSameNames; ++tries) {
        char number[32];
        std::snprintf(number, sizeof number, "%0*ld_", static_cast<int>(SequenceDigits), ++sequence);
        name = number + stem + ReplaySuffix;
        error.clear();
        fs::create_hard_link(writingPath, directory / name, error);
        if (error && error != std::errc::file_exists)
            error = RenameOntoClaimedName(writingPath, directory / name);
    }
    std::string kept;
    if (error) {
        LogFailure("cannot name " + (directory / name).string(), error);
    } else {
        fs::remove(writingPath, error);
        PruneReplays(directory.string(), ReplaysKept, name, alsoKept);
        kept = (directory / name).string();
    }
    writingPath.clear();
    return kept;
}
