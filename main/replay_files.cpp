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
std::string keptName;    // the replay KeepStageRecordingAsQuit made of the game under way, "" when none
int keptCommands = 0;    // and the commands it holds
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
    keptName.clear(); // what was kept of a game before stays as it is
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

// Gives the file at from the next number of the directory and the name stem: a name another copy
// took meanwhile is never replaced (a hard link fails where the name is taken), the next number is
// tried instead. Where the file system makes no links (the browser's, FAT), the name is claimed as a
// new file and the file renamed over the claim. The name given, or "" with error.
std::string NameRecording(const std::string& from, const fs::path& directory, const std::string& stem,
                          std::error_code& error) {
    const std::vector<Listed> present = ListReplays(directory.string(), error); // in the order of numbers
    long sequence = present.empty() ? 0 : present.back().sequence;
    std::string name;
    error = std::make_error_code(std::errc::file_exists);
    for (int tries = 0; error == std::errc::file_exists && tries < MaxSameNames; ++tries) {
        char number[32];
        std::snprintf(number, sizeof number, "%0*ld_", static_cast<int>(SequenceDigits), ++sequence);
        name = number + stem + ReplaySuffix;
        error.clear();
        fs::create_hard_link(from, directory / name, error);
        if (error && error != std::errc::file_exists) error = RenameOntoClaimedName(from, directory / name);
    }
    if (error) return "";
    std::error_code ignored;
    fs::remove(from, ignored); // after a link; after a rename it is gone already
    return name;
}

void RemoveKeptRecording() {
    if (keptName.empty()) return;
    std::error_code error;
    fs::remove(fs::path(writingPath).parent_path() / keptName, error);
    keptName.clear();
}

bool ReadWholeFile(const std::string& path, std::string* text) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    char buffer[8192];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
        text->append(buffer, got);
    const bool read = std::ferror(file) == 0;
    std::fclose(file);
    return read;
}

} // namespace

void KeepStageRecordingAsQuit() {
    if (!ReplayRecording() || ReplayCommandsRecorded() == 0) return;
    if (!keptName.empty() && keptCommands == ReplayCommandsRecorded()) return; // kept as it stands
    if (!FlushReplayRecording()) return;
    std::string text;
    if (!ReadWholeFile(writingPath, &text)) return;
    text += "end " + std::string(ReplayOutcomeName(ReplayOutcome::Quit)) + " " +
            std::to_string(ReplayCommandsRecorded()) + "\n";
    // Written aside under a name the start-up's clean-up removes should it be left, then numbered.
    const std::string aside =
        writingPath.substr(0, writingPath.size() - std::strlen(PartSuffix)) + "-quit" + PartSuffix;
    std::error_code error;
    fs::remove(aside, error);
    bool taken = false;
    std::string why;
    std::FILE* file = CreateNewFile(aside.c_str(), &taken, &why);
    if (!file) {
        LogFailure("cannot write " + aside, why);
        return;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    const int writeError = errno;
    if (std::fclose(file) != 0 || !written) {
        LogFailure("cannot write " + aside,
                   std::error_code(written ? errno : writeError, std::generic_category()));
        fs::remove(aside, error);
        return;
    }
    RemoveKeptRecording();
    const fs::path directory = fs::path(writingPath).parent_path();
    const std::string name =
        NameRecording(aside, directory, finalStem + "-" + ReplayOutcomeName(ReplayOutcome::Quit), error);
    if (name.empty()) {
        LogFailure("cannot name a replay in " + directory.string(), error);
        fs::remove(aside, error);
        return;
    }
    keptName = name;
    keptCommands = ReplayCommandsRecorded();
    // Not pruned here: the game's end prunes, knowing which replays the records keep.
    LogLine("replay: the game under way kept as %s, ended where it stands, in case it is not come back to",
            name.c_str());
}

std::string EndStageRecording(ReplayOutcome outcome, const std::vector<std::string>& alsoKept) {
    if (!ReplayRecording()) return "";
    // A stage that never read a command (the window closed on the way in) was not played.
    const bool played = ReplayCommandsRecorded() > 0;
    int writeError = 0;
    const bool written = FinishReplayRecording(outcome, &writeError);
    std::error_code error;
    if (!written) {
        // A replay kept of the game before this failure is all there is of it: it stays.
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
    // The whole game replaces what was kept of it on the way, and takes its number.
    RemoveKeptRecording();
    const fs::path directory = fs::path(writingPath).parent_path();
    const std::string name =
        NameRecording(writingPath, directory, finalStem + "-" + ReplayOutcomeName(outcome), error);
    std::string kept;
    if (name.empty()) {
        LogFailure("cannot name a replay in " + directory.string(), error);
    } else {
        PruneReplays(directory.string(), ReplaysKept, name, alsoKept);
        kept = (directory / name).string();
    }
    writingPath.clear();
    return kept;
}
