#include "stage/stage_loop.h"

#include "assets/assets.h"
#include "common/game_state.h"
#include "input/input.h"
#include "kit/kit.h"
#include "stage/debris.h"
#include "stage/motion.h"
#include "stage/player.h"
#include "stage/sheepdog.h"

#include <cmath>
#include <iterator>

float CameraX = 0.0f;
std::int32_t InvincibleFrames = 0;
std::int32_t FadeCounter = 0;
double Elapsed = 0.0;
StageGameRecord StageGame{};

namespace {

constexpr int RetracesAtStart = 10;
constexpr int RetracesAfterEnding = 30;
constexpr int ClearRed = 0, ClearGreen = 51, ClearBlue = 153;
constexpr double GroundRow = 300.0; // the screen row of y = 0

// RandomUpTo(n) draws one of the n + 1 whole numbers from 0 to n: a chance of one in n is a draw of
// 0 from RandomUpTo(n - 1), and an entry of a table of n is the draw of RandomUpTo(n - 1).
constexpr int LastDraw(int outOf) {
    return outOf - 1;
}

// Spawns: one frame in two, on a ring of radius 500 to 1000 around the animal. The angle is a random
// integer divided by 2 pi (not degrees to radians), so it spans some four and a half turns.
constexpr int SpawnOneFrameIn = 2;

// The spawn table holds each kind as many times as its share, the rarest kind first (ties in kind
// order): BigWood once, RoofTile twice, Stone three times, Leaf four times. Which entry a draw picks
// is part of the storm, so the order is too.
constexpr int SharesInAll() {
    int entries = 0;
    for (const DebrisKindRow& row : DebrisKinds)
        entries += row.spawnShare;
    return entries;
}
constexpr int SpawnTableEntries = SharesInAll();
struct SpawnTable {
    int kinds[SpawnTableEntries];
};
constexpr SpawnTable MakeSpawnTable() {
    SpawnTable table{};
    bool placed[DebrisKindCount] = {};
    int at = 0;
    for (int round = 0; round < DebrisKindCount; ++round) {
        int rarest = -1;
        for (int kind = 0; kind < DebrisKindCount; ++kind)
            if (!placed[kind] &&
                (rarest < 0 || DebrisKinds[kind].spawnShare < DebrisKinds[rarest].spawnShare))
                rarest = kind;
        placed[rarest] = true;
        for (int i = 0; i < DebrisKinds[rarest].spawnShare; ++i)
            table.kinds[at++] = rarest;
    }
    return table;
}
constexpr SpawnTable DebrisSpawnTable = MakeSpawnTable();

constexpr int SpawnAngleLast = 179;
constexpr double SpawnAngleDivisor = 6.283185307179586;
constexpr int SpawnDistanceMin = 500;
constexpr int SpawnDistanceSpread = 500;

// The wind changes one frame in 601, to an entry of its table.
constexpr int WindChangeOneFrameIn = 601;
constexpr float WindTable[] = {800, -800, 500, 500, 500, -500, -500, 200, -200, 0};
constexpr int WindTableEntries = static_cast<int>(std::size(WindTable));

// The camera keeps the animal's screen x between these two during StageRun.
constexpr double CameraKeepLeft = 200.0;
constexpr double CameraKeepRight = 440.0;

constexpr float RancherX = 590.0f;
// Debris is drawn only when its truncated screen point lies within these bounds.
constexpr int CullLeft = -20, CullTop = -20, CullRight = 660, CullBottom = 500;

constexpr int StoryTextSize = 16;
constexpr int CountdownTextSize = 24;
constexpr int BlinkPeriod = 4; // an invincible animal is hidden one frame in four

struct TextLine {
    int x, y;
    const char* text;
};
constexpr TextLine StageStory[] = {
    {150, 360, TranslateLater("いつまでも飼われるだけの畜生でいいのか？")},
    {150, 380, TranslateLater("柵が嵐で壊れた今こそ、逃げて自由を手に入れろ!")},
};
constexpr TextLine BossStory[] = {
    {150, 360, TranslateLater("逃げた家畜を連れ戻そうと、牧羊犬を連れた牧場主が現れた。")},
    {150, 380, TranslateLater("しかしどうやら、牧羊犬はすでに疲れているようだ。")},
    {150, 400, TranslateLater("牧羊犬に捕まらないように、犬が疲れ果てるまで・・・")},
    {150, 430, TranslateLater("・・・60秒間、逃げ切るのだ!！")},
};
constexpr TextLine Prompt{450, 460, TranslateLater("Hit Any Key to Start")};
constexpr int BarX = 10, BarY = 10;
constexpr int CountdownX = 580, CountdownY = 20;
constexpr int EndingX = 70, EndingY = 60;

// 64 full-width squares; a bar of n squares is its last n characters.
constexpr char Square[] = "■";
constexpr int SquareBytes = sizeof Square - 1;
struct BarText {
    char bytes[FullBarSquares * SquareBytes + 1];
};
constexpr BarText MakeFullBar() {
    BarText bar{};
    for (int i = 0; i < FullBarSquares * SquareBytes; ++i)
        bar.bytes[i] = Square[i % SquareBytes];
    return bar;
}
constexpr BarText FullBar = MakeFullBar();

bool IsIntro() {
    return StageMode == StageIntro || StageMode == BossIntro;
}
bool IsRun() {
    return StageMode == StageRun || StageMode == BossRun;
}
bool IsBossMode() {
    return StageMode == BossIntro || StageMode == BossRun;
}

// World to screen, computed in double and rounded to float for the drawing call.
double ScreenX(float x) {
    return static_cast<double>(x) - static_cast<double>(CameraX);
}
double ScreenY(float y) {
    return GroundRow - static_cast<double>(y);
}

// trunc(v) >= low && trunc(v) <= high for low <= 0 <= high, without converting a value that might not
// fit an int.
bool TruncatesWithin(double v, int low, int high) {
    return v > low - 1.0 && v < high + 1.0;
}

void SpawnDebris() {
    // The draws come in this order, before the wind's; a replay depends on it.
    if (RandomUpTo(LastDraw(SpawnOneFrameIn)) != 0) return;
    const int kind = DebrisSpawnTable.kinds[RandomUpTo(LastDraw(SpawnTableEntries))];
    const double angle = RandomUpTo(SpawnAngleLast) / SpawnAngleDivisor;
    const float distance = static_cast<float>(RandomUpTo(SpawnDistanceSpread) + SpawnDistanceMin);
    const float y = static_cast<float>(std::sin(angle) * distance);
    const float x = static_cast<float>(std::cos(angle) * distance + static_cast<double>(Player.x));
    Debris piece;
    InitDebris(piece, kind, x, y);
    DebrisArray.push_back(piece);
}

void ChangeWind() {
    if (RandomUpTo(LastDraw(WindChangeOneFrameIn)) == 0)
        WindSpeed = WindTable[RandomUpTo(LastDraw(WindTableEntries))];
}

void FollowCamera() {
    const double x = Player.x;
    if (x - CameraX > CameraKeepRight) CameraX = static_cast<float>(x + CameraKeepLeft - ScreenWidth);
    if (x - CameraX < CameraKeepLeft) CameraX = static_cast<float>(x - CameraKeepLeft);
}

// Anchored at world x = -width whatever the camera. Without a tile there is no background at all.
void DrawBackground() {
    const int width = BackgroundWidth;
    if (width <= 0) return;
    for (int t = -static_cast<int>(CameraX) - width; t < ScreenWidth; t += width)
        DrawImage(t, 0, BackgroundImage, 0);
}

void DrawAt(float x, float y, ImageHandle image, int mirror) {
    DrawImageRotatedF(static_cast<float>(ScreenX(x)), static_cast<float>(ScreenY(y)), 1.0, 0.0, image, 1,
                      mirror);
}

void DrawAnimal() {
    ImageHandle image = InvalidImage;
    if (FadeCounter > 0) {
        image = DebrisImages[BloodImageIndex];
    } else if (InvincibleFrames % BlinkPeriod == 1) {
        return;
    } else if (Player.character == Cow || Player.character == Chicken) {
        image = AnimalImages[Player.character];
    } else {
        RaiseDebugBreak();
    }
    DrawAt(Player.x, Player.y, image, Player.facing);
}

void DrawDebris() {
    for (const Debris& piece : DebrisArray) {
        const double sx = ScreenX(piece.x);
        const double sy = ScreenY(piece.y);
        if (!TruncatesWithin(sx, CullLeft, CullRight) || !TruncatesWithin(sy, CullTop, CullBottom)) continue;
        ImageHandle image = InvalidImage;
        if (piece.kind >= 0 && piece.kind < DebrisKindCount)
            image = DebrisImages[piece.kind];
        else
            RaiseDebugBreak(); // marked pieces are pruned before drawing
        DrawImageRotatedF(static_cast<float>(sx), static_cast<float>(sy), 1.0, 0.0, image, 1, piece.mirror);
    }
}

void DrawTexts() {
    const Colour white = MakeColour(255, 255, 255);
    SetTextSize(StoryTextSize);
    if (StageMode == StageIntro)
        for (const TextLine& line : StageStory)
            DrawText(line.x, line.y, Translate(line.text), white, 0);
    if (StageMode == BossIntro)
        for (const TextLine& line : BossStory)
            DrawText(line.x, line.y, Translate(line.text), white, 0);
    if (IsIntro() && Elapsed > IntroWaitSeconds)
        DrawText(Prompt.x, Prompt.y, Translate(Prompt.text), white, 0);
    DrawText(BarX, BarY, HitPointBar(Player.hitPoints), MakeColour(255, 0, 0), 0);
}

void Hit(float damage) {
    Player.hitPoints = static_cast<float>(Player.hitPoints - static_cast<double>(damage));
}

bool Touches(float x, float y) {
    return std::hypot(static_cast<double>(Player.x) - x, static_cast<double>(Player.y) - y) < ContactDistance;
}

// Every touching piece counts, even several in one frame; a leaf does no damage and so starts no
// invincibility, it just vanishes.
void TestContacts() {
    for (Debris& piece : DebrisArray) {
        if (!Touches(piece.x, piece.y)) continue;
        PlayEffect(DebrisKinds[piece.kind].hitEffect); // in play, so a kind of the table
        Hit(piece.damage);
        piece.kind = DebrisRemoved;
        if (piece.damage > 0.0f) InvincibleFrames = InvincibleAfterHit;
    }
    for (const Sheepdog& dog : SheepdogList) {
        if (!Touches(dog.x, dog.y)) continue;
        PlayEffect(EffectHitDog);
        InvincibleFrames = InvincibleAfterHit;
        Hit(SheepdogDamage);
    }
}

void ContactsAndTimers() {
    if (FadeCounter > 0) {
        if (InvincibleFrames > 0) --InvincibleFrames;
        ++FadeCounter;
        return;
    }
    const bool alive = Player.hitPoints > 0.0f;
    if (InvincibleFrames > 0) {
        --InvincibleFrames;
    } else if (IsRun()) {
        TestContacts();
        if (InvincibleFrames > 0) --InvincibleFrames; // a hit leaves 119 at the end of its frame
    }
    if (Player.hitPoints <= 0.0f) {
        // A boss scene entered at 0 hit points (the goal passed in the death's own frame) fades again
        // in each of its modes; the death sounded once, when the blow came.
        if (alive) PlayEffect(EffectDeath);
        FadeCounter = 1;
    }
}

void SetBrightness(int v) {
    SetDrawBrightness(v, v, v);
}

// How a frame ended its mode, for the mode's result and the game's record.
enum class FrameEnd { GoesOn, Quit, Died, Goal, Ending, IntroOver };

FrameEnd EndMode(FrameEnd end) {
    SetBrightness(255);
    ClearScreen();
    return end;
}

FrameEnd ShowEnding() {
    LoadAndDrawImage(EndingX, EndingY, "data/ending.bmp", 1);
    PlayEffect(EffectVictory);
    PresentFrame();
    WaitRetrace(RetracesAfterEnding);
    WaitAnyKey();
    ClearScreen();
    // A fade that began in the ending's own frame would otherwise leave every later screen dimmed.
    SetBrightness(255);
    return FrameEnd::Ending;
}

// The frames of the two runs, counted for the game's record once a frame has read its command.
void CountFrame() {
    if (StageMode == StageRun) ++StageGame.runFrames;
    if (StageMode == BossRun) ++StageGame.chaseFrames;
}

// The mode's result for how it ended, noted in the game's record when a run ends. Only a run ends
// the game: a quit in an intro ends the intro alone, and the run that follows notices a closing window.
int ModeResult(FrameEnd end) {
    if (IsRun()) {
        if (end == FrameEnd::Goal) StageGame.reachedGoal = true;
        if (end == FrameEnd::Quit) StageGame.ending = StageEnding::Quit;
        if (end == FrameEnd::Died) StageGame.ending = StageEnding::Died;
        if (end == FrameEnd::Ending) StageGame.ending = StageEnding::Ending;
    }
    switch (end) {
    case FrameEnd::Quit:
        return Quit;
    case FrameEnd::Goal:
        return BossStage;
    default:
        return Title;
    }
}

// The steps of a frame that move things, from the spawn to the dogs. Drawing comes next.
void MoveStage(int input) {
    CountFrame();
    SpawnDebris();
    ChangeWind();
    if (IsRun() && FadeCounter == 0) {
        UpdatePlayer(input);
        if (StageMode == StageRun) FollowCamera();
    }
    if (StageMode == StageRun && Player.x > StageGame.farthestX) StageGame.farthestX = Player.x;
    UpdateAllDebris();
    PruneDebris();
    for (Sheepdog& dog : SheepdogList)
        UpdateSheepdog(dog, Player.x);
}

// What a frame draws of the stage, after it has moved and before the contacts: it reads the state
// and changes none of it.
void DrawStage() {
    DrawBackground();
    if (IsBossMode()) DrawAt(RancherX, 0.0f, RancherImage, 1);
    DrawAnimal();
    for (const Sheepdog& dog : SheepdogList)
        DrawAt(dog.x, dog.y, SheepdogImages[0], dog.facing);
    DrawDebris();
    DrawTexts();
}

// The steps after drawing: contacts and timers, and the second pruning, so that pieces that touched
// the animal are gone before the next frame.
void SettleStage() {
    ContactsAndTimers();
    PruneDebris();
}

// Whether the frame ends its mode, tested in this order once it has settled.
FrameEnd EndOfFrame(int input) {
    if (FadeCounter >= FadeEnd) return FrameEnd::Died;
    if (Player.x > GoalX) return FrameEnd::Goal;
    if (StageMode == BossRun && Elapsed > BossRunSeconds) return FrameEnd::Ending;
    if (IsIntro() && Elapsed > IntroWaitSeconds && input != 0) return FrameEnd::IntroOver;
    return FrameEnd::GoesOn;
}

// After a frame that did not end its mode; the clock stands still while the animal fades.
void AdvanceClock() {
    if (FadeCounter == 0) Elapsed += FrameTime;
}

// One frame, up to and including its presentation. Returns how it ended the mode, if it did.
FrameEnd PlayFrame() {
    const StageCommand command = ReadStageCommand();
    if (command.escape) return FrameEnd::Quit;
    const int input = command.input;
    ClearScreen();
    MoveStage(input);
    DrawStage();
    SettleStage();
    if (FadeCounter > 0) SetBrightness(255 - FadeCounter);
    const FrameEnd end = EndOfFrame(input);
    if (end == FrameEnd::Ending) return ShowEnding();
    if (end == FrameEnd::Goal) PlayEffect(EffectGoal);
    if (end != FrameEnd::GoesOn) return EndMode(end);
    SetTextSize(CountdownTextSize);
    if (StageMode == BossRun)
        DrawTextFormat(CountdownX, CountdownY, MakeColour(255, 255, 255), "%02d",
                       static_cast<int>(BossRunSeconds - Elapsed));
    PresentFrame();
    AdvanceClock();
    return FrameEnd::GoesOn;
}

// The same frame without drawing, presenting or waiting: the steps that change the state, in the
// same order.
FrameEnd SimulateFrame(StageCommand command) {
    if (command.escape) return FrameEnd::Quit;
    MoveStage(command.input);
    SettleStage();
    const FrameEnd end = EndOfFrame(command.input);
    if (end == FrameEnd::GoesOn) AdvanceClock();
    return end;
}

// What every mode's set-up resets: only position, facing, camera, wind and timers start afresh;
// velocities, jumps, hit points, debris and dogs keep what the previous mode left.
void BeginMode() {
    Player.x = StartX;
    Player.y = 0.0f;
    Player.facing = 0;
    FadeCounter = 0;
    InvincibleFrames = 0;
    WindSpeed = StartWind;
    CameraX = 0.0f;
    Elapsed = 0.0;
}

// What RunStage sets up before its intro, music aside.
void BeginStage() {
    StageGame = StageGameRecord{};
    InitPlayer();
    SheepdogList.clear();
    DebrisArray.clear(); // keeps its capacity
    StageMode = StageIntro;
}

// What RunBossStage sets up between its intro and its run, music aside.
void BeginBossRun() {
    SheepdogList.clear();
    StageMode = BossRun;
    SheepdogList.push_back(NewSheepdog);
}

} // namespace

const char* HitPointBar(float hitPoints) {
    const double count = std::trunc(static_cast<double>(hitPoints) + 0.5);
    int squares = 0; // a count below 0 (only during the death fade) shows an empty bar
    if (count >= FullBarSquares)
        squares = FullBarSquares;
    else if (count > 0.0)
        squares = static_cast<int>(count);
    return FullBar.bytes + (FullBarSquares - squares) * SquareBytes;
}

int RunStageMode() {
    WaitRetrace(RetracesAtStart);
    SetClearColour(ClearRed, ClearGreen, ClearBlue);
    BeginMode();
    if (PumpMessages() != 0) return ModeResult(FrameEnd::Quit);
    for (;;) {
        const FrameEnd end = PlayFrame();
        if (end != FrameEnd::GoesOn) return ModeResult(end);
        if (PumpMessages() != 0) return ModeResult(FrameEnd::Quit);
    }
}

int RunStage() {
    PlayAudioFile("data/way.ogg", PlayOnce);
    BeginStage();
    RunStageMode(); // a quit here ends only the intro; the run notices a closing window at once
    StageMode = StageRun;
    return RunStageMode();
}

int RunBossStage() {
    StageMode = BossIntro;
    RunStageMode();
    BeginBossRun();
    PlayAudioFile("data/boss.ogg", PlayLoop);
    return RunStageMode();
}

void BeginStageGame() {
    BeginStage();
    BeginMode();
}

StageStep StepStageGame(StageCommand command) {
    if (StageGame.ending != StageEnding::Playing) return StageStep::GameOver;
    // A game nobody watches is heard by nobody either: beside the live game it would double its sounds.
    const bool held = HoldEffects(true);
    const FrameEnd end = SimulateFrame(command);
    HoldEffects(held);
    if (end == FrameEnd::GoesOn) return StageStep::Played;
    const int result = ModeResult(end);
    // The next mode, as the scene functions and the scene sequence would choose it.
    switch (StageMode) {
    case StageIntro:
        StageMode = StageRun;
        break;
    case StageRun:
        if (result != BossStage) return StageStep::GameOver;
        StageMode = BossIntro;
        break;
    case BossIntro:
        BeginBossRun();
        break;
    default:
        return StageStep::GameOver;
    }
    BeginMode();
    return StageStep::ModeOver;
}

StageTrace TraceStage() {
    StageTrace trace{};
    trace.mode = StageMode;
    trace.player = Player;
    trace.wind = WindSpeed;
    trace.cameraX = CameraX;
    trace.invincible = InvincibleFrames;
    trace.fade = FadeCounter;
    trace.debrisCount = static_cast<int>(DebrisArray.size());
    for (const Debris& piece : DebrisArray) {
        trace.debrisSumX += piece.x;
        trace.debrisSumY += piece.y;
    }
    trace.hasDog = !SheepdogList.empty();
    if (trace.hasDog) {
        const Sheepdog& dog = SheepdogList.front();
        trace.dogX = dog.x;
        trace.dogY = dog.y;
        trace.dogState = dog.state;
    }
    return trace;
}
