#include "main/records.h"

#include "common/game_state.h"
#include "kit/kit.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Far larger than any records file of ours (a few hundred bytes); a larger file is not one.
constexpr std::size_t MaxRecordsBytes = 64 * 1024;
constexpr const char* Header = "# barnstorm records, written by the game after every game\n";
constexpr const char* AnimalKeys[CharacterCount] = {"cow", "chicken"};

// A whole number in the file: no sign, at most this (some 10 000 hours of frames).
constexpr std::uint64_t LargestNumber = 2147483647;

enum class Read { Missing, Unreadable, Read };

Read ReadFile(const std::string& path, std::string* text, std::string* why) {
    switch (ReadCappedFile(path.c_str(), MaxRecordsBytes, text, why)) {
    case WholeFile::Read:
        return Read::Read;
    case WholeFile::NotOpened: {
        std::error_code error;
        // Not there at all (a link to nowhere included): the file is yet to be made.
        return std::filesystem::exists(path, error) ? Read::Unreadable : Read::Missing;
    }
    case WholeFile::TooLarge:
        *why = "larger than " + std::to_string(MaxRecordsBytes) + " bytes, not a records file";
        return Read::Unreadable;
    case WholeFile::Unreadable:
        break;
    }
    return Read::Unreadable;
}

// The fields of one animal's records, by the name they have in the file after "cow." or "chicken.".
struct Field {
    const char* name;
    int AnimalRecords::*number;       // a whole number
    std::string AnimalRecords::*text; // or a replay's file name
};
constexpr Field Fields[] = {
    {"games", &AnimalRecords::games, nullptr},
    {"goals", &AnimalRecords::goals, nullptr},
    {"wins", &AnimalRecords::wins, nullptr},
    {"best_goal_frames", &AnimalRecords::bestGoalFrames, nullptr},
    {"best_win_frames", &AnimalRecords::bestWinFrames, nullptr},
    {"longest_chase_frames", &AnimalRecords::longestChaseFrames, nullptr},
    {"farthest", &AnimalRecords::farthest, nullptr},
    {"best_win_replay", nullptr, &AnimalRecords::bestWinReplay},
    {"farthest_replay", nullptr, &AnimalRecords::farthestReplay},
};

std::string KeyOf(int animal, const Field& field) {
    return std::string(AnimalKeys[animal]) + "." + field.name;
}

// A replay's name as the records may hold it: a plain file name of the replay folder, nothing that
// leads out of it.
bool PlainFileName(const std::string& name) {
    if (name.empty() || name == "." || name == ".." || name.size() > 255) return false;
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7f || c == '/' || c == '\\' || c == ':') return false;
    return true;
}

// The records a file's text holds. What is not understood is told of once per read, by its line.
struct Parsed {
    std::vector<AnimalRecords> animals = std::vector<AnimalRecords>(CharacterCount);
    std::vector<FileLine> lines;
};

// The field a key names, or false for a key that is none of ours (a later version's: kept as it is).
bool FieldOf(const std::string& key, int* animal, const Field** field) {
    for (int a = 0; a < CharacterCount; ++a)
        for (const Field& f : Fields)
            if (key == KeyOf(a, f)) {
                *animal = a;
                *field = &f;
                return true;
            }
    return false;
}

Parsed Parse(const std::string& text, const std::string& path, bool tell) {
    Parsed parsed;
    parsed.lines = SplitFileLines(text);
    int number = 0, bad = 0, firstBad = 0;
    for (const FileLine& line : parsed.lines) {
        ++number;
        const std::string content = TrimmedBlanks(line.text);
        if (content.empty() || content[0] == '#') continue;
        std::string value;
        const std::string key = KeyOfLine(line.text, &value);
        bool understood = false;
        int animal = 0;
        const Field* field = nullptr;
        if (key.empty()) {
            understood = false;
        } else if (!FieldOf(key, &animal, &field)) {
            understood = true;
        } else {
            std::uint64_t n = 0;
            if (field->number && ParseWholeNumber(value.c_str(), 0, LargestNumber, &n) == 0) {
                parsed.animals[animal].*field->number = static_cast<int>(n);
                understood = true;
            } else if (field->text && PlainFileName(value)) {
                parsed.animals[animal].*field->text = value;
                understood = true;
            }
        }
        if (!understood && bad++ == 0) firstBad = number;
    }
    if (tell && bad > 0)
        LogLine("records: %s: %d line%s not understood (the first is line %d); ignored", path.c_str(), bad,
                bad == 1 ? "" : "s", firstBad);
    return parsed;
}

// The text to write: the file's lines as they were, each known key's line set to its value (the last
// line of a key, which is the one that counts; others of it left), new keys added at the end.
std::string Written(const Parsed& parsed) {
    std::vector<FileLine> lines = parsed.lines;
    std::string text = lines.empty() ? Header : "";
    auto valueOf = [&](int animal, const Field& field) {
        const AnimalRecords& r = parsed.animals[animal];
        return field.number ? std::to_string(r.*field.number) : r.*field.text;
    };
    std::vector<bool> placed(CharacterCount * std::size(Fields), false);
    for (int i = static_cast<int>(lines.size()) - 1; i >= 0; --i) {
        const std::string key = KeyOfLine(lines[i].text);
        if (key.empty()) continue;
        for (int animal = 0; animal < CharacterCount; ++animal)
            for (size_t f = 0; f < std::size(Fields); ++f) {
                const size_t slot = animal * std::size(Fields) + f;
                if (placed[slot] || key != KeyOf(animal, Fields[f])) continue;
                placed[slot] = true;
                const bool crlf = !lines[i].text.empty() && lines[i].text.back() == '\r';
                lines[i].text = key + "=" + valueOf(animal, Fields[f]) + (crlf ? "\r" : "");
            }
    }
    for (const FileLine& line : lines)
        text += line.text + line.end;
    if (!lines.empty() && lines.back().end.empty()) text += "\n";
    for (int animal = 0; animal < CharacterCount; ++animal)
        for (size_t f = 0; f < std::size(Fields); ++f) {
            const size_t slot = animal * std::size(Fields) + f;
            const std::string value = valueOf(animal, Fields[f]);
            // A record still at nothing needs no line.
            if (!placed[slot] && value != "0" && !value.empty())
                text += KeyOf(animal, Fields[f]) + "=" + value + "\n";
        }
    return text;
}

// What the file holds now; a broken one is told of in Log.txt (once per run for the same trouble).
Parsed ReadNow(bool tell) {
    const std::string path = RecordsPath();
    if (path.empty()) return Parsed{};
    std::string text, why;
    switch (ReadFile(path, &text, &why)) {
    case Read::Missing:
        return Parsed{};
    case Read::Unreadable:
        if (tell) LogLine("records: %s cannot be read (%s); ignored", path.c_str(), why.c_str());
        return Parsed{};
    case Read::Read:
        break;
    }
    return Parse(text, path, tell);
}

bool writeFailureLogged = false;

// Better is fewer frames; 0 is no record yet.
void KeepFewest(int* record, int frames) {
    if (frames > 0 && (*record == 0 || frames < *record)) *record = frames;
}

// A game added to its animal's records; one whose run never began adds nothing.
void Add(const CountedGame& game, AnimalRecords* records) {
    const StageGameRecord& g = game.game;
    if (g.runFrames <= 0) return;
    AnimalRecords& r = *records;
    ++r.games;
    if (g.reachedGoal) {
        ++r.goals;
        KeepFewest(&r.bestGoalFrames, g.runFrames);
    }
    r.longestChaseFrames = std::max(r.longestChaseFrames, ChaseSurvivedFrames(g));
    if (g.ending == StageEnding::Ending) {
        ++r.wins;
        const int whole = g.runFrames + g.chaseFrames;
        if (r.bestWinFrames == 0 || whole < r.bestWinFrames) {
            r.bestWinFrames = whole;
            r.bestWinReplay = game.replay; // "" for a game not recorded: the old one is no longer the best
        }
    }
    const int progress = ProgressOf(game);
    if (progress > r.farthest || (progress == r.farthest && r.farthestReplay.empty())) {
        r.farthest = progress;
        r.farthestReplay = game.replay;
    }
}

} // namespace

std::string RecordsPath() {
    char folder[4096];
    if (GetUserFolder(UserFolderState, folder, sizeof folder) != 0) return "";
    return std::string(folder) + "/records.conf";
}

int ProgressOf(const CountedGame& game) {
    if (game.game.reachedGoal) return static_cast<int>(GoalX) + game.game.chaseFrames;
    const double x = std::floor(static_cast<double>(game.game.farthestX));
    return x <= 0.0 ? 0 : (x >= GoalX ? static_cast<int>(GoalX) : static_cast<int>(x));
}

int ChaseSurvivedFrames(const StageGameRecord& game) {
    return game.ending == StageEnding::Died ? std::max(0, game.chaseFrames - FadeEnd) : game.chaseFrames;
}

std::vector<AnimalRecords> ReadRecords() {
    return ReadNow(true).animals;
}

std::vector<std::string> ReplaysInRecords() {
    std::vector<std::string> names;
    for (const AnimalRecords& r : ReadNow(false).animals)
        for (const std::string* name : {&r.bestWinReplay, &r.farthestReplay})
            if (!name->empty()) names.push_back(*name);
    return names;
}

void CountGame(const CountedGame& game, AnimalRecords* before, AnimalRecords* after) {
    if (game.animal != Cow && game.animal != Chicken) return;
    // The records as the file holds them now, this game added.
    auto count = [&] {
        Parsed parsed = ReadNow(true);
        AnimalRecords& r = parsed.animals[game.animal];
        if (before) *before = r;
        Add(game, &r);
        if (after) *after = r;
        return parsed;
    };
    // A game whose run never began adds nothing: there is nothing to write.
    const bool adds = game.game.runFrames > 0;
    const std::string path = adds ? RecordsPath() : "";
    std::string why;
    char folder[4096];
    char folderWhy[512] = "";
    const bool placed = !path.empty() && GetUserFolder(UserFolderState, folder, sizeof folder) == 0 &&
                        MakeUserFolder(folder, folderWhy, sizeof folderWhy) == 0;
    if (!placed) {
        count();
        if (!adds) return;
    } else {
        // Read, added to and replaced as one change: another copy counting a game meanwhile waits.
        auto write = [&](std::string* text, std::string*) {
            *text = Written(count());
            return true;
        };
        if (ChangeWholeFile(path.c_str(), write, &why)) return;
    }
    if (!writeFailureLogged)
        LogLine("records: %s cannot be written (%s); this run's games are not kept",
                path.empty() ? "the records file" : path.c_str(),
                placed         ? why.c_str()
                : folderWhy[0] ? folderWhy
                               : "no home folder");
    writeFailureLogged = true;
}
