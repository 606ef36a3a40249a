#include "main/ghost.h"

#include "assets/assets.h"
#include "kit/kit.h"
#include "stage/player.h"
#include "stage/stage_save.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr int GhostAlpha = 128;
constexpr double GroundRow = 300.0; // the screen row of y = 0, as the stage draws
constexpr int MarkerSize = 16;
constexpr int MarkerMargin = 6;
constexpr int MarkerTop = 24; // below the hit-point bar and the timer
constexpr int MarkerBackingAlpha = 128;

struct Ghost {
    bool active = false;
    SavedStage state;
    std::vector<StageCommand> commands;
    std::size_t next = 0;
};
Ghost ghost;

bool IsRunMode(int mode) {
    return mode == StageRun || mode == BossRun;
}

int FramesOfRun(int mode, const StageGameRecord& game) {
    if (mode == StageRun) return game.runFrames;
    if (mode == BossRun) return game.chaseFrames;
    return 0;
}

// Behind the live game: in an earlier mode, or in the same run at an earlier frame. The ghost waits
// at the start of the live game's intro, and plays its own intros at once when a run begins.
bool Behind(int ghostMode, const StageGameRecord& ghostGame, int liveMode, int liveFrames) {
    if (ghostGame.ending != StageEnding::Playing) return false;
    if (ghostMode != liveMode) return ghostMode < liveMode;
    return IsRunMode(liveMode) && FramesOfRun(ghostMode, ghostGame) < liveFrames;
}

// A ghost beyond an edge of the screen (a run ahead, or far behind) is shown by a marker at that
// edge, at its height, with how far it is, in units.
void DrawMarkerOffScreen(double sx, double sy, double ahead) {
    int width = 0, height = 0;
    const ImageHandle animal = AnimalImages[ghost.state.player.character == Chicken ? Chicken : Cow];
    if (GetImageSize(animal, &width, &height) != 0) width = height = MarkerSize;
    const bool right = sx - width / 2.0 > ScreenWidth, left = sx + width / 2.0 < 0.0;
    if (!right && !left) return;
    char text[32];
    std::snprintf(text, sizeof text, right ? "%.0f ▶" : "◀ %.0f", std::fabs(ahead));
    const int textWidth = DecorationTextWidth(MarkerSize, text);
    const int x = right ? ScreenWidth - MarkerMargin - textWidth : MarkerMargin;
    const int y = std::clamp(static_cast<int>(sy) - MarkerSize / 2, MarkerTop, ScreenHeight - MarkerSize - 2);
    DecorateBox(x - 3, y - 1, textWidth + 6, MarkerSize + 2, MakeColour(0, 0, 0), MarkerBackingAlpha);
    DecorateText(x, y, MarkerSize, text, MakeColour(255, 255, 255));
}

StageCommand NextCommand() {
    if (ghost.next < ghost.commands.size()) return ghost.commands[ghost.next++];
    return StageCommand{true, 0}; // as a playback answers a game quit by closing its window
}

} // namespace

bool BeginGhost(const Replay& replay) {
    EndGhost();
    ghost.commands = ReplayCommands(replay);
    if (static_cast<int>(ghost.commands.size()) != replay.commandCount) {
        LogLine("ghost: its replay could not be read again; no ghost this time");
        ghost.commands.clear();
        return false;
    }
    // The ghost's own start, made with the stage's own set-up while the live game waits aside.
    ExchangeStage(&ghost.state);
    Player = PlayerRecord{};
    RestoreStageStart(replay);
    BeginStageGame();
    ExchangeStage(&ghost.state);
    ghost.next = 0;
    ghost.active = true;
    return true;
}

void EndGhost() {
    ghost.active = false;
    ghost.commands.clear();
    ghost.state = SavedStage{};
}

void StepGhost() {
    if (!ghost.active) return;
    const int liveMode = StageMode;
    const int liveFrames = FramesOfRun(StageMode, StageGame);
    if (!Behind(ghost.state.stageMode, ghost.state.game, liveMode, liveFrames)) return;
    ExchangeStage(&ghost.state); // the stage plays the ghost's game now; the live one waits aside
    const bool effectsHeld = HoldEffects(true); // nobody is there to hear the ghost's jumps
    while (Behind(StageMode, StageGame, liveMode, liveFrames))
        StepStageGame(NextCommand());
    HoldEffects(effectsHeld);
    ExchangeStage(&ghost.state);
}

GhostView ViewGhost() {
    GhostView view{false, 0.0f, 0.0f, 0, false};
    if (!ghost.active) return view;
    const SavedStage& g = ghost.state;
    view.x = g.player.x;
    view.y = g.player.y;
    view.facing = g.player.facing;
    view.fading = g.fade > 0;
    view.shown = g.game.ending == StageEnding::Playing && g.stageMode == StageMode && IsRunMode(StageMode);
    return view;
}

void DrawGhost() {
    StepGhost();
    const GhostView view = ViewGhost();
    if (!view.shown) return;
    const int character = ghost.state.player.character;
    ImageHandle image =
        view.fading ? DebrisImages[BloodImageIndex]
                    : (character == Cow || character == Chicken ? AnimalImages[character] : InvalidImage);
    const double sx = static_cast<double>(view.x) - static_cast<double>(CameraX);
    const double sy = GroundRow - static_cast<double>(view.y);
    DecorateImage(static_cast<float>(sx), static_cast<float>(sy), 1.0, 0.0, image, view.facing, GhostAlpha);
    DrawMarkerOffScreen(sx, sy, view.x - Player.x);
}
