#include "main/scoreboard.h"

#include "common/game_state.h"
#include "kit/kit.h"
#include "stage/player.h"
#include "stage/stage_loop.h"
#include "stage/stage_state.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int FramesPerSecond = 60;

// The distance bar: slim, along the bottom edge, where the stage run draws none of its own texts (the
// hit-point bar is at the top left, the run timer at the top right; the story and the prompt come
// only in the intros); only the stage run has a goal to show.
constexpr int BarX = 20, BarY = 464, BarWidth = 480, BarHeight = 6;
constexpr int FigureSize = 12;
constexpr int FigureRight = ScreenWidth - 20;
constexpr int FigureY = BarY + BarHeight / 2 - FigureSize / 2 - 1;

// The result: a box in the middle of the picture over a death's fade, and below the ending's picture
// (which ends at y = 360 and says "press any key" in its middle) over the ending.
constexpr int ResultTop = 172;
constexpr int ResultTopAtTheEnding = 372;
constexpr int ResultTextSize = 16;
constexpr int ResultLineHeight = 22;
constexpr int ResultPadX = 16, ResultPadY = 10;
constexpr int ResultAlpha = 190;
// Over a death's fade (254 frames, about four seconds) the result waits a second, so that the blow
// is seen first, and then comes up over a third of a second.
constexpr int ResultAfterFadeFrames = 60;
constexpr int ResultRiseFrames = 20;

// The records before the stage game under way, for its result; no result is shown outside one.
AnimalRecords recordsBefore;
int animalOfGame = -1;
bool gameUnderWay = false;
bool liveGame = false;
// The result's lines, made once when it first shows (the frames that show it allocate nothing).
std::vector<std::string> resultLines;
bool resultMade = false;

// A translated text with {1}, {2} ... put in: no printf format a catalogue could get wrong.
std::string Filled(const char* text, std::initializer_list<std::string> values) {
    const std::string in = Translate(text);
    std::string out;
    for (size_t at = 0; at < in.size();) {
        const size_t close = in[at] == '{' ? in.find('}', at) : std::string::npos;
        size_t n = 0;
        bool mark = close != std::string::npos && close > at + 1;
        for (size_t i = at + 1; mark && i < close; ++i) {
            mark = in[i] >= '0' && in[i] <= '9' && n < values.size();
            n = n * 10 + static_cast<size_t>(in[i] - '0');
        }
        if (mark && n >= 1 && n <= values.size()) {
            out += values.begin()[n - 1];
            at = close + 1;
        } else {
            out += in[at++];
        }
    }
    return out;
}

std::string Seconds(int frames) {
    char text[32];
    std::snprintf(text, sizeof text, "%d.%d", frames / FramesPerSecond,
                  frames % FramesPerSecond * 10 / FramesPerSecond);
    return text;
}

void DrawProgress() {
    if (StageMode != StageRun || FadeCounter > 0) return;
    const double share = std::clamp(static_cast<double>(Player.x) / GoalX, 0.0, 1.0);
    const Colour dark = MakeColour(16, 16, 24), light = MakeColour(255, 226, 120);
    DecorateBox(BarX - 1, BarY - 1, BarWidth + 2, BarHeight + 2, dark, 170);
    DecorateBox(BarX, BarY, static_cast<int>(share * BarWidth), BarHeight, light, 230);
    const std::string figure = ProgressFigure(Player.x);
    DecorateText(FigureRight - DecorationTextWidth(FigureSize, figure.c_str()), FigureY, FigureSize,
                 figure.c_str(), MakeColour(255, 255, 255));
}

void DrawResult() {
    const CountedGame game = GameOnScreen();
    if (!gameUnderWay || game.game.ending == StageEnding::Playing || game.animal != animalOfGame) return;
    int alpha = 255;
    if (game.game.ending == StageEnding::Died) {
        const int shown = FadeCounter - ResultAfterFadeFrames;
        if (shown < 0) return;
        alpha = std::min(255, 255 * (shown + 1) / ResultRiseFrames);
    }
    if (!resultMade) {
        resultLines = ResultLines(game, recordsBefore);
        if (!liveGame && !resultLines.empty()) resultLines.pop_back(); // a replay is no try
        resultMade = true;
    }
    const std::vector<std::string>& lines = resultLines;
    int width = 0;
    for (const std::string& line : lines)
        width = std::max(width, DecorationTextWidth(ResultTextSize, line.c_str()));
    const int boxWidth = width + 2 * ResultPadX;
    const int boxHeight = static_cast<int>(lines.size()) * ResultLineHeight + 2 * ResultPadY -
                          (ResultLineHeight - ResultTextSize);
    const int x = (ScreenWidth - boxWidth) / 2;
    const int top = game.game.ending == StageEnding::Ending ? ResultTopAtTheEnding : ResultTop;
    DecorateBox(x, top, boxWidth, boxHeight, MakeColour(10, 12, 30), ResultAlpha * alpha / 255);
    DecorateBox(x, top, boxWidth, 2, MakeColour(255, 226, 120), alpha);
    for (size_t i = 0; i < lines.size(); ++i) {
        const int lineWidth = DecorationTextWidth(ResultTextSize, lines[i].c_str());
        // The first line is the result itself, in the bar's yellow; the rest in white.
        const Colour colour = i == 0 ? MakeColour(255 * alpha / 255, 226 * alpha / 255, 120 * alpha / 255)
                                     : MakeColour(alpha, alpha, alpha);
        DecorateText((ScreenWidth - lineWidth) / 2, top + ResultPadY + static_cast<int>(i) * ResultLineHeight,
                     ResultTextSize, lines[i].c_str(), colour);
    }
}

std::string AnimalName(int animal) {
    // TRANSLATORS: the records page's heading for each animal.
    return animal == Cow ? Translate("ウシ") : Translate("ニワトリ");
}

std::string OrNone(int frames, std::string (*shown)(int)) {
    // TRANSLATORS: on the records page, for a record not yet set.
    return frames > 0 ? shown(frames) : Translate("なし");
}

std::string SecondsText(int frames) {
    return Filled(TranslateLater("{1}秒"), {Seconds(frames)});
}

std::string FarthestText(int farthest) {
    // TRANSLATORS: on the records page: the farthest run went past the goal and into the chase.
    if (farthest >= static_cast<int>(GoalX)) return Translate("ゴールの先まで");
    return DistanceText(farthest);
}

} // namespace

CountedGame GameOnScreen() {
    CountedGame game;
    game.animal = Player.character;
    game.game = StageGame;
    if ((StageMode == StageRun || StageMode == BossRun) && FadeCounter > 0) {
        game.game.ending = StageEnding::Died;
        // The fade's frames are counted with the run they end, FadeEnd of them from the blow's on, and
        // only FadeCounter have been so far: the rest are added as they will be.
        const int toCome = std::max(0, FadeEnd - FadeCounter);
        if (StageMode == BossRun)
            game.game.chaseFrames += toCome;
        else
            game.game.runFrames += toCome;
    }
    if (StageMode == BossRun && FadeCounter == 0 && Elapsed > BossRunSeconds)
        game.game.ending = StageEnding::Ending;
    return game;
}

std::string DistanceText(int units) {
    const std::string digits = std::to_string(std::max(units, 0));
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ' ';
        out += digits[i];
    }
    return out;
}

std::string FramesAsTime(int frames) {
    frames = std::max(frames, 0);
    const int hundredths = static_cast<int>(static_cast<long long>(frames) * 100 / FramesPerSecond);
    char text[32];
    std::snprintf(text, sizeof text, "%d:%02d.%02d", hundredths / 6000, hundredths / 100 % 60,
                  hundredths % 100);
    return text;
}

std::string ProgressFigure(float x) {
    const double units = std::clamp(std::floor(static_cast<double>(x)), 0.0, static_cast<double>(GoalX));
    return DistanceText(static_cast<int>(units)) + " / " + DistanceText(static_cast<int>(GoalX));
}

std::vector<std::string> ResultLines(const CountedGame& counted, const AnimalRecords& before) {
    const StageGameRecord& game = counted.game;
    std::vector<std::string> lines;
    const int progress = ProgressOf(counted);
    if (game.ending == StageEnding::Died && !game.reachedGoal) {
        // TRANSLATORS: the result of a run that died before the goal, in 16-pixel text: "6 210 of 10 000".
        lines.push_back(Filled(TranslateLater("{2}のうち {1} まで走った"),
                               {DistanceText(progress), DistanceText(static_cast<int>(GoalX))}));
        if (before.farthest > 0) {
            // TRANSLATORS: below it: the farthest an earlier run of the animal got ("9 542", or "past the
            // goal").
            lines.push_back(Filled(TranslateLater("これまでの最高 {1}"), {FarthestText(before.farthest)}));
        }
    } else if (game.ending == StageEnding::Died) {
        const int survived = ChaseSurvivedFrames(game);
        // TRANSLATORS: the result of a death in the chase: "held out 33.8 of 60 seconds".
        lines.push_back(Filled(TranslateLater("60秒のうち {1}秒 逃げ切った"), {Seconds(survived)}));
        if (before.longestChaseFrames > 0) {
            // TRANSLATORS: below it: the longest an earlier chase of the animal lasted.
            lines.push_back(Filled(TranslateLater("これまでの最長 {1}秒"),
                                   {Seconds(std::min(before.longestChaseFrames, 60 * FramesPerSecond))}));
        }
    } else if (game.ending == StageEnding::Ending) {
        const int whole = game.runFrames + game.chaseFrames;
        // TRANSLATORS: the result of a win: the run's time and the chase's, "Run 1:02.35  Chase 1:00.02".
        lines.push_back(Filled(TranslateLater("走り {1}　追跡 {2}"),
                               {FramesAsTime(game.runFrames), FramesAsTime(game.chaseFrames)}));
        // TRANSLATORS: below it: the whole win's time.
        lines.push_back(Filled(TranslateLater("合計 {1}"), {FramesAsTime(whole)}));
        if (before.bestWinFrames > 0 && before.bestWinFrames <= whole) {
            // TRANSLATORS: below it: the best whole win of the animal before this one.
            lines.push_back(Filled(TranslateLater("自己ベスト {1}"), {FramesAsTime(before.bestWinFrames)}));
        } else if (before.bestWinFrames > 0) {
            // TRANSLATORS: below it, when this win beat the best before it (shown after "was").
            lines.push_back(Filled(TranslateLater("自己ベスト更新！（これまで {1}）"),
                                   {FramesAsTime(before.bestWinFrames)}));
        } else {
            // TRANSLATORS: below it, for the animal's first win.
            lines.push_back(Translate("初めての勝利！"));
        }
    } else {
        return lines;
    }
    // TRANSLATORS: the last line of every result: which try of this animal the game was.
    lines.push_back(Filled(TranslateLater("{1}回目の挑戦"), {std::to_string(before.games + 1)}));
    return lines;
}

std::string RecordsPageText() {
    const std::vector<AnimalRecords> records = ReadRecords();
    std::string text;
    for (int animal : {Cow, Chicken}) {
        const AnimalRecords& r = records[animal];
        if (!text.empty()) text += "\n";
        text += AnimalName(animal) + "\n";
        // TRANSLATORS: the records page, one line each, in 16-pixel text.
        text += Filled(TranslateLater("ゲーム {1}　ゴール {2}　勝利 {3}"),
                       {std::to_string(r.games), std::to_string(r.goals), std::to_string(r.wins)}) +
                "\n";
        text +=
            Filled(TranslateLater("ゴールまでの最速 {1}"), {OrNone(r.bestGoalFrames, FramesAsTime)}) + "\n";
        text += Filled(TranslateLater("最速の勝利 {1}"), {OrNone(r.bestWinFrames, FramesAsTime)}) + "\n";
        text += Filled(TranslateLater("最長の追跡 {1}"),
                       {OrNone(std::min(r.longestChaseFrames, 60 * FramesPerSecond), SecondsText)}) +
                "\n";
        text += Filled(TranslateLater("最も遠く {1}"),
                       {r.farthest > 0 ? FarthestText(r.farthest) : Translate("なし")}) +
                "\n";
    }
    return text;
}

void BeginScoreboardGame(int animal, bool live) {
    gameUnderWay = true;
    liveGame = live;
    resultMade = false;
    animalOfGame = animal;
    const std::vector<AnimalRecords> records = ReadRecords();
    recordsBefore = animal == Cow || animal == Chicken ? records[animal] : AnimalRecords{};
}

void EndScoreboardGame() {
    gameUnderWay = false;
}

void DrawScoreboard() {
    if (EnhancementOn(ProgressSetting)) DrawProgress();
    if (EnhancementOn(ResultsSetting)) DrawResult();
}
