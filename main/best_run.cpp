#include "main/best_run.h"

#include "common/game_state.h"
#include "kit/kit.h"
#include "main/records.h"
#include "stage/player.h"
#include "stage/stage_save.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Plays the replay through, to its end or only to the end of its stage run.
ReplayRun PlayThrough(const Replay& replay, bool toTheGoalOnly, std::string* why) {
    const std::vector<StageCommand> commands = ReplayCommands(replay);
    SavedStage aside;
    ExchangeStage(&aside);
    const bool effectsHeld = HoldEffects(true);
    Player = PlayerRecord{};
    RestoreStageStart(replay);
    BeginStageGame();
    std::size_t played = 0;
    StageStep step = StageStep::Played;
    for (const StageCommand& command : commands) {
        ++played;
        step = StepStageGame(command);
        if (step == StageStep::GameOver) break;
        if (toTheGoalOnly && StageGame.reachedGoal) break;
    }
    // A game quit by closing the window holds no command for its end; its playback answers Escape.
    if (!toTheGoalOnly && step != StageStep::GameOver && replay.outcome == ReplayOutcome::Quit &&
        played == commands.size())
        step = StepStageGame(StageCommand{true, 0});
    ReplayRun run;
    run.game = StageGame;
    if (toTheGoalOnly && StageGame.reachedGoal) {
        run.asRecorded = true; // as far as it was played: the rest is checked when it is chosen
    } else {
        run.asRecorded = step == StageStep::GameOver &&
                         played == static_cast<std::size_t>(replay.commandCount) &&
                         ReplayOutcomeOf(StageGame.ending) == replay.outcome;
        if (!run.asRecorded && why) {
            const std::string commandsText = std::to_string(replay.commandCount) + " commands";
            if (StageGame.ending == StageEnding::Playing)
                *why = "its " + commandsText + " ran out before its game ended";
            else
                *why = std::string("it came to ") + ReplayOutcomeText(ReplayOutcomeOf(StageGame.ending)) +
                       " after " + std::to_string(played) + " of its " + commandsText + ", not to " +
                       ReplayOutcomeText(replay.outcome);
        }
    }
    HoldEffects(effectsHeld);
    ExchangeStage(&aside);
    return run;
}

// Runs played through this session, by path, valid while the file keeps its size and time.
struct Known {
    std::uintmax_t size = 0;
    fs::file_time_type written{};
    bool whole = false; // played to its end, not only to the goal
    ReplayRun run;
};
std::map<std::string, Known> known;

bool StillTheSame(const Known& k, const fs::path& path) {
    std::error_code error;
    const std::uintmax_t size = fs::file_size(path, error);
    if (error) return false;
    const fs::file_time_type written = fs::last_write_time(path, error);
    return !error && size == k.size && written == k.written;
}

// The run of a replay file, played through as far as needed; false for a file that is not a replay
// of the animal, and for a replay that does not play back as recorded (said in Log.txt, once).
bool RunOf(const fs::path& path, int animal, bool whole, StageGameRecord* game) {
    const std::string key = path.string();
    auto found = known.find(key);
    if (found != known.end() && StillTheSame(found->second, path) && (found->second.whole || !whole)) {
        *game = found->second.run.game;
        return found->second.run.asRecorded;
    }
    Known k;
    std::error_code statError;
    k.size = fs::file_size(path, statError);
    k.written = fs::last_write_time(path, statError);
    k.whole = true; // what is known of a file that cannot be played is known whole
    Replay replay;
    std::string error;
    if (!ReadReplayFile(key.c_str(), &replay, &error)) {
        // Another version's stage, a damaged file: said once, and passed over until it changes.
        if (!statError) {
            LogLine("best run: %s; it is passed over", error.c_str());
            known[key] = k;
        }
        return false;
    }
    if (replay.animal != animal) return false;
    k.whole = whole;
    std::string why;
    k.run = PlayThrough(replay, !whole, &why);
    if (!k.run.asRecorded)
        LogLine("best run: \"%s\" does not play back as it was recorded (%s); it is passed over",
                EscapedText(path.filename().string()).c_str(), why.c_str());
    known[key] = k;
    *game = k.run.game;
    return k.run.asRecorded;
}

bool EndsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

} // namespace

ReplayRun PlayReplayThrough(const Replay& replay, std::string* why) {
    return PlayThrough(replay, false, why);
}

bool BetterRun(const StageGameRecord& a, const StageGameRecord& b) {
    const bool aWon = a.ending == StageEnding::Ending, bWon = b.ending == StageEnding::Ending;
    if (aWon != bWon) return aWon;
    if (aWon) return a.runFrames < b.runFrames;
    if (a.reachedGoal != b.reachedGoal) return a.reachedGoal;
    if (a.reachedGoal) return a.chaseFrames > b.chaseFrames;
    return a.farthestX > b.farthestX;
}

BestRun FindBestRun(int animal) {
    BestRun best;
    const std::string directory = ReplayDirectory();
    std::error_code error;
    if (directory.empty() || !fs::is_directory(directory, error)) return best;
    // The records name the best win and the farthest run; only when they name neither (replays
    // older than the records) are the replays themselves searched.
    const std::vector<AnimalRecords> records = ReadRecords();
    if (animal >= 0 && animal < static_cast<int>(records.size())) {
        const AnimalRecords& mine = records[animal];
        bool named = false;
        for (const std::string& name : {mine.bestWinReplay, mine.farthestReplay}) {
            if (name.empty() || name.find('/') != std::string::npos || name.find('\\') != std::string::npos)
                continue;
            named = true;
            const fs::path path = fs::path(directory) / name;
            StageGameRecord game{};
            if (!RunOf(path, animal, true, &game)) continue;
            best.path = path.string();
            best.game = game;
            return best;
        }
        if (named) return best;
    }
    // A replay's name ends with its animal and outcome ("...-cow-ending.replay"): the wins are played
    // through to the goal only, to be ranked, and the best of them then whole; without a win every
    // other run of the animal is played whole.
    const std::string animalName = animal == Cow ? "cow" : "chicken";
    std::vector<fs::path> wins, others;
    for (fs::directory_iterator it(directory, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        std::error_code statError;
        if (!EndsWith(name, ".replay") || !it->is_regular_file(statError)) continue;
        if (EndsWith(name, "-" + animalName + "-ending.replay"))
            wins.push_back(it->path());
        else if (name.find("-" + animalName + "-") != std::string::npos)
            others.push_back(it->path());
    }
    std::sort(wins.begin(), wins.end());
    std::sort(others.begin(), others.end());
    for (const std::vector<fs::path>* group : {&wins, &others}) {
        const bool wholeAtOnce = group == &others;
        std::vector<std::pair<StageGameRecord, fs::path>> ranked;
        for (const fs::path& path : *group) {
            StageGameRecord game{};
            if (RunOf(path, animal, wholeAtOnce, &game)) ranked.emplace_back(game, path);
        }
        // Wins played to the goal only are not over yet: they are ranked by their splits alone. Among
        // equals the earlier replay comes first.
        std::sort(ranked.begin(), ranked.end(), [wholeAtOnce](const auto& a, const auto& b) {
            const bool better =
                wholeAtOnce ? BetterRun(a.first, b.first) : a.first.runFrames < b.first.runFrames;
            const bool worse =
                wholeAtOnce ? BetterRun(b.first, a.first) : b.first.runFrames < a.first.runFrames;
            return better || (!worse && a.second < b.second);
        });
        for (const auto& [game, path] : ranked) {
            StageGameRecord whole{};
            if (!RunOf(path, animal, true, &whole)) continue;
            best.path = path.string();
            best.game = whole;
            return best;
        }
    }
    return best;
}

void NoteRecordedRun(const std::string& path, const StageGameRecord& game) {
    if (path.empty()) return;
    Known k;
    std::error_code error;
    k.size = fs::file_size(path, error);
    if (error) return;
    k.written = fs::last_write_time(path, error);
    if (error) return;
    k.whole = true;
    k.run.asRecorded = true;
    k.run.game = game;
    known[path] = k;
}
