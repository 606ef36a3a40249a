// The stage loop on the headless platform: the modes' set-up, intros, run, goal, contacts and
// invincibility, death fade, countdown and ending, and the quit paths, observed at each presented
// frame through the headless hooks and the back buffer.
#include "stage/stage_loop.h"

#include "assets/assets.h"
#include "input/input.h"
#include "main/game.h"
#include "stage/debris.h"
#include "stage/player.h"
#include "stage/sheepdog.h"
#include "test_support.h"

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <vector>

// Every C++ allocation in this test program is counted, so that a test can see whether the game's frame
// allocates.
namespace {
std::atomic<long> allocationCount{0};
}

// Kept out of line: inlined into a caller, GCC takes the free() of operator new's memory for a mismatch.
[[gnu::noinline]] void* operator new(std::size_t size) {
    ++allocationCount;
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

using Pixels = std::vector<std::uint16_t>;

struct Box {
    int x0, y0, x1, y1; // x1, y1 exclusive
};

Pixels Capture(Box box) {
    Pixels pixels;
    for (int y = box.y0; y < box.y1; ++y)
        for (int x = box.x0; x < box.x1; ++x)
            pixels.push_back(BackBufferPixel565(x, y));
    return pixels;
}

int CountPixels(Box box, std::uint16_t value) {
    int count = 0;
    for (std::uint16_t p : Capture(box))
        count += p == value;
    return count;
}

constexpr std::uint16_t White565 = 0xFFFF;
constexpr Box PromptBox{450, 460, 640, 480};
constexpr Box CountdownBox{580, 20, 640, 50};
constexpr Box BarBox{0, 10, 640, 30};
constexpr Box AnimalBox{272, 284, 328, 316}; // the cow picture (56 x 32) at screen (300, 300)

class StageLoopTest : public HeadlessTest {
  protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        SeedRandom(1);
        ForgetImages();
        DebrisArray.clear();
        SheepdogList.clear();
        Character = Cow;
        InitPlayer();
        Player.x = 300.0f;
        Player.y = Player.vx = Player.vy = 0.0f;
        HeadlessHooks hooks;
        hooks.context = this;
        hooks.onPresent = [](void* self) { static_cast<StageLoopTest*>(self)->Presented(); };
        hooks.onSleep = [](void* self) { static_cast<StageLoopTest*>(self)->Slept(); };
        hooks.onRetrace = [](void* self) { static_cast<StageLoopTest*>(self)->Retraced(); };
        hooks.onPump = [](void* self) { static_cast<StageLoopTest*>(self)->Pumped(); };
        HeadlessSetHooks(hooks);
    }
    void TearDown() override {
        DebrisArray.clear();
        SheepdogList.clear();
        Character = Chicken;
        HeadlessTest::TearDown();
    }

    // Nothing drawn by the stage but the clear colour and texts, unless a test loads pictures again.
    static void ForgetImages() {
        for (ImageHandle& h : AnimalImages)
            h = InvalidImage;
        for (ImageHandle& h : DebrisImages)
            h = InvalidImage;
        for (ImageHandle& h : SheepdogImages)
            h = InvalidImage;
        BackgroundImage = RancherImage = InvalidImage;
        BackgroundWidth = 0;
    }

    static std::uint16_t ClearColour565() {
        SetDrawBrightness(255, 255, 255);
        SetClearColour(0, 51, 153);
        ClearScreen();
        return BackBufferPixel565(0, 0);
    }

    // What the given drawing looks like in the box, on the stage's clear colour at full brightness.
    static Pixels Reference(Box box, const std::function<void()>& draw) {
        ClearColour565();
        draw();
        return Capture(box);
    }

    static void Hold(int key, bool down) { HeadlessSetKey(key, down); }

    int RunMode(int mode) {
        StageMode = mode;
        return RunStageMode();
    }

    // Called after each presented frame with its number (from 1).
    std::function<void(int)> onFrame = [](int) {};
    // Closes the window after this presented frame (0: never).
    int closeAfter = 0;
    std::function<void()> onRetrace = [] {};
    std::function<void()> onPump = [] {};
    bool answerAnyKeyWait = true;

  private:
    void Presented() {
        const int frame = HeadlessPresentedFrames();
        onFrame(frame);
        if (frame == closeAfter) HeadlessRequestClose();
    }
    // The only sleeps are the any-key wait's: let go of everything, then press Enter.
    void Slept() {
        if (answerAnyKeyWait) HeadlessAnswerAnyKeyWait(KeyEnter);
    }
    void Retraced() { onRetrace(); }
    void Pumped() { onPump(); }
};

struct ModeState {
    float x, y, vx, vy, hitPoints;
    int facing, jumpsLeft, cooldownLeft;
    float wind, camera;
    int invincible, fade;
    double elapsed;
    std::size_t debris, dogs;
};

ModeState Snapshot() {
    return {Player.x,
            Player.y,
            Player.vx,
            Player.vy,
            Player.hitPoints,
            Player.facing,
            Player.jumpsLeft,
            Player.cooldownLeft,
            WindSpeed,
            CameraX,
            InvincibleFrames,
            FadeCounter,
            Elapsed,
            DebrisArray.size(),
            SheepdogList.size()};
}

// Whatever the mode before left, every mode starts with the animal at (300, 0) facing right, the
// camera at 0, the wind at -500 and no invincibility; velocities, jumps, hit points, debris and dogs
// are kept. The state is read at the set-up's message pump, just before the first frame.
TEST_F(StageLoopTest, EveryModeStartsFromItsSetUpAndKeepsTheRest) {
    for (int mode : {StageIntro, StageRun, BossIntro, BossRun}) {
        Player.x = 5000.0f;
        Player.y = 40.0f;
        Player.vx = -12.0f;
        Player.vy = 33.0f;
        Player.facing = 1;
        Player.hitPoints = 7.5f;
        Player.jumpsLeft = 1;
        Player.cooldownLeft = 0;
        WindSpeed = 800.0f;
        CameraX = 4560.0f;
        InvincibleFrames = 57;
        DebrisArray.assign(3, Debris{});
        SheepdogList.assign(2, NewSheepdog);
        int retraces = 0;
        bool captured = false;
        ModeState start{};
        onRetrace = [&] { ++retraces; };
        onPump = [&] {
            if (retraces == 10 && !captured) {
                start = Snapshot();
                captured = true;
                HeadlessRequestClose();
            }
        };
        EXPECT_EQ(RunMode(mode), Quit);
        ASSERT_TRUE(captured) << "mode " << mode;
        EXPECT_EQ(retraces, 10);
        EXPECT_EQ(HeadlessPresentedFrames(), 0);
        EXPECT_EQ(start.x, 300.0f);
        EXPECT_EQ(start.y, 0.0f);
        EXPECT_EQ(start.facing, 0);
        EXPECT_EQ(start.camera, 0.0f);
        EXPECT_EQ(start.wind, -500.0f);
        EXPECT_EQ(start.invincible, 0);
        EXPECT_EQ(start.fade, 0);
        EXPECT_EQ(start.elapsed, 0.0);
        EXPECT_EQ(start.vx, -12.0f);
        EXPECT_EQ(start.vy, 33.0f);
        EXPECT_EQ(start.hitPoints, 7.5f);
        EXPECT_EQ(start.jumpsLeft, 1);
        EXPECT_EQ(start.debris, 3u);
        EXPECT_EQ(start.dogs, 2u);
        HeadlessReset(); // reopen the window for the next mode
        SetUp();
    }
}

// Input ends an intro only once Elapsed > 3 s: 180 frames add up to just under 3.0, so the 182nd frame
// is the first. A key held from the start ends it there, before that frame is presented.
TEST_F(StageLoopTest, AnIntroEndsOnAKeyHeldFromTheStartBeforeThePromptIsSeen) {
    for (int mode : {StageIntro, BossIntro}) {
        Hold(KeyRightArrow, true);
        int promptFrames = 0;
        onFrame = [&](int) { promptFrames += CountPixels(PromptBox, White565) > 0; };
        EXPECT_EQ(RunMode(mode), Title);
        EXPECT_EQ(HeadlessPresentedFrames(), 181) << "mode " << mode;
        EXPECT_EQ(promptFrames, 0);
        EXPECT_EQ(Player.x, 300.0f); // not steered in an intro
        HeadlessReset();
        SetUp();
    }
}

// Before 3 s a key does nothing; after it a key that sets no InputState bit (Enter) does nothing
// either; X does. The prompt appears with the first frame after 3 s.
TEST_F(StageLoopTest, AnIntroShowsThePromptAfterThreeSecondsAndWaitsForInput) {
    int firstPrompt = 0;
    onFrame = [&](int frame) {
        if (firstPrompt == 0 && CountPixels(PromptBox, White565) > 0) firstPrompt = frame;
        Hold(KeyZ, frame >= 100 && frame < 110);
        Hold(KeyEnter, frame >= 200 && frame < 210);
        Hold(KeyX, frame >= 250);
    };
    EXPECT_EQ(RunMode(StageIntro), Title);
    EXPECT_EQ(HeadlessPresentedFrames(), 250);
    EXPECT_EQ(firstPrompt, 182);
}

// The story lines: two in the stage's intro at rows 360 and 380, four in the boss's, the last two
// at rows 400 and 430; none in the runs.
TEST_F(StageLoopTest, EachIntroShowsItsStoryLines) {
    struct Case {
        int mode;
        bool rows[4]; // text at 360, 380, 400, 430
    };
    const Case cases[] = {
        {StageIntro, {true, true, false, false}},
        {BossIntro, {true, true, true, true}},
        {StageRun, {false, false, false, false}},
        {BossRun, {false, false, false, false}},
    };
    const int rows[4] = {360, 380, 400, 430};
    for (const Case& c : cases) {
        bool seen[4] = {};
        onFrame = [&](int) {
            for (int i = 0; i < 4; ++i)
                seen[i] = CountPixels({150, rows[i], 640, rows[i] + 16}, White565) > 0;
        };
        closeAfter = 1;
        Player.hitPoints = 1000.0f;
        EXPECT_EQ(RunMode(c.mode), Quit);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(seen[i], c.rows[i]) << "mode " << c.mode << " row " << rows[i];
        HeadlessReset();
        SetUp();
    }
}

// Walking right from 300: the camera stays at 0 until x exceeds 440 and then equals x - 440, and the
// background scrolls with it. The first frame with x > 10000 returns BossStage before it is presented.
TEST_F(StageLoopTest, WalkingRightScrollsTheCameraAndReachesTheGoal) {
    LoadAssets();
    ForgetImages();
    BackgroundImage = LoadImage("data/back-1.bmp", 0);
    int height = 0;
    GetImageSize(BackgroundImage, &BackgroundWidth, &height);
    ASSERT_GT(BackgroundWidth, 0);
    Player.hitPoints = 1000.0f;
    Hold(KeyRightArrow, true);
    constexpr Box Row{0, 240, 640, 241};
    Pixels rowAt100, rowAt150;
    int cameraFaults = 0;
    onFrame = [&](int frame) {
        const float x = 300.0f + 6.0f * static_cast<float>(frame);
        const float camera = x > 440.0f ? x - 440.0f : 0.0f;
        if (Player.x != x || CameraX != camera) ++cameraFaults;
        if (frame == 100) rowAt100 = Capture(Row);
        if (frame == 150) rowAt150 = Capture(Row);
        DebrisArray.clear(); // nothing may hurt the walk
    };
    EXPECT_EQ(RunMode(StageRun), BossStage);
    EXPECT_EQ(cameraFaults, 0);
    EXPECT_EQ(HeadlessPresentedFrames(), 1616); // 300 + 6 * 1617 = 10002
    EXPECT_EQ(Player.x, 10002.0f);
    // Between the two frames the camera moved 300 units: each column shows what was 300 to its right.
    ASSERT_EQ(rowAt100.size(), 640u);
    const Pixels moved(rowAt100.begin() + 300, rowAt100.end());
    EXPECT_EQ(Pixels(rowAt150.begin(), rowAt150.begin() + 340), moved);
}

TEST_F(StageLoopTest, WithoutABackgroundTileTheStagePlaysOnUndrawn) {
    for (int width : {0, -320}) {
        LoadAssets();
        ForgetImages();
        BackgroundImage = LoadImage("data/back-1.bmp", 0); // a tile, but no positive width
        BackgroundWidth = width;
        const std::uint16_t clear = ClearColour565();
        int drawnRows = 0;
        onFrame = [&](int) { drawnRows += CountPixels({0, 100, 640, 101}, clear) != 640; };
        closeAfter = 30;
        EXPECT_EQ(RunMode(StageRun), Quit);
        EXPECT_EQ(HeadlessPresentedFrames(), 30);
        EXPECT_EQ(drawnRows, 0) << width;
        HeadlessReset();
        SetUp();
    }
}

// A piece that, after the first frame's flight in the wind of -500, is centred at exactly (x, y):
// moving with the wind it keeps vx, and its start is searched float by float.
Debris PieceArrivingAt(int kind, float x, float y) {
    Debris piece{};
    InitDebris(piece, kind, x, y);
    piece.vx = -500.0f;
    auto arrive = [&](float x0, float y0) {
        Debris probe = piece;
        probe.x = x0;
        probe.y = y0;
        UpdateDebris(probe);
        return probe;
    };
    Debris first = arrive(x, y);
    float x0 = x + (x - first.x), y0 = y + (y - first.y);
    for (int i = 0; i < 1000; ++i) {
        const Debris moved = arrive(x0, y0);
        if (moved.x == x && moved.y == y) break;
        if (moved.x != x) x0 = std::nextafter(x0, moved.x < x ? INFINITY : -INFINITY);
        if (moved.y != y) y0 = std::nextafter(y0, moved.y < y ? INFINITY : -INFINITY);
    }
    piece.x = x0;
    piece.y = y0;
    return piece;
}

// Contacts in the first frame of a mode, with the animal standing at (300, 0). Centres strictly nearer
// than 40 touch; every touching piece counts; a leaf costs nothing and starts no invincibility; a
// sheepdog costs 2. Intros test no contact at all.
TEST_F(StageLoopTest, ContactsCountEveryTouchingPieceAndDog) {
    struct Piece {
        int kind;
        float x, y;
    };
    struct Case {
        const char* name;
        int mode;
        std::vector<Piece> pieces;
        std::vector<float> dogs;
        float hitPointsLost;
        int invincible;
        std::size_t piecesLeft;
    };
    const Case cases[] = {
        {"stone 39.9 away", StageRun, {{Stone, 300.0f, 39.9f}}, {}, 0.1f, 119, 0},
        {"stone 40 away above", StageRun, {{Stone, 300.0f, 40.0f}}, {}, 0.0f, 0, 1},
        {"stone 40 away aslant", BossRun, {{Stone, 324.0f, 32.0f}}, {}, 0.0f, 0, 1},
        {"leaf", StageRun, {{Leaf, 300.0f, 10.0f}}, {}, 0.0f, 0, 0},
        {"tile and plank", BossRun, {{RoofTile, 290.0f, 10.0f}, {BigWood, 310.0f, 5.0f}}, {}, 5.0f, 119, 0},
        {"tile, leaf and a dog",
         StageRun,
         {{RoofTile, 300.0f, 20.0f}, {Leaf, 320.0f, 1.0f}},
         {320.0f},
         3.0f,
         119,
         0},
        {"dog 40 away", BossRun, {}, {340.0f}, 0.0f, 0, 0},
        {"dog 39.9 away", BossRun, {}, {339.9f}, 2.0f, 119, 0},
        {"stone in the stage intro", StageIntro, {{Stone, 300.0f, 10.0f}}, {320.0f}, 0.0f, 0, 1},
        {"stone in the boss intro", BossIntro, {{Stone, 300.0f, 10.0f}}, {}, 0.0f, 0, 1},
    };
    for (const Case& c : cases) {
        for (const Piece& p : c.pieces)
            DebrisArray.push_back(PieceArrivingAt(p.kind, p.x, p.y));
        for (float x : c.dogs) {
            Sheepdog dog = NewSheepdog;
            dog.x = x;
            dog.state = DogPause; // stands still
            SheepdogList.push_back(dog);
        }
        Player.hitPoints = 10.0f;
        float wind = 0.0f;
        std::size_t left = 0;
        onFrame = [&](int) {
            wind = WindSpeed;
            for (const Debris& piece : DebrisArray)
                left += std::hypot(piece.x - 300.0f, piece.y) < 100.0;
        };
        closeAfter = 1;
        EXPECT_EQ(RunMode(c.mode), Quit);
        ASSERT_EQ(wind, -500.0f) << "the seed must leave the first frame's wind alone";
        EXPECT_NEAR(10.0f - Player.hitPoints, c.hitPointsLost, 1e-5) << c.name;
        EXPECT_EQ(InvincibleFrames, c.invincible) << c.name;
        EXPECT_EQ(left, c.piecesLeft) << c.name;
        HeadlessReset();
        SetUp();
    }
}

// A stone kept on the animal: after each hit, no contact for 119 frames, and the animal is hidden in the
// frames that begin with InvincibleFrames at 117, 113, ..., 1 (30 of every 120).
TEST_F(StageLoopTest, AfterAHitContactsPauseAndTheAnimalBlinks) {
    LoadAssets();
    ForgetImages();
    AnimalImages[Cow] = LoadImage("data/caw.bmp", 0);
    const std::uint16_t clear = ClearColour565();
    std::vector<int> hits, hidden;
    float lastHitPoints = Player.hitPoints;
    auto stoneOnTheAnimal = [] {
        DebrisArray.clear();
        Debris stone;
        InitDebris(stone, Stone, Player.x, 20.0f);
        DebrisArray.push_back(stone);
    };
    stoneOnTheAnimal();
    const int boxArea = (AnimalBox.x1 - AnimalBox.x0) * (AnimalBox.y1 - AnimalBox.y0);
    onFrame = [&](int frame) {
        if (Player.hitPoints < lastHitPoints) hits.push_back(frame);
        lastHitPoints = Player.hitPoints;
        if (CountPixels(AnimalBox, clear) == boxArea) hidden.push_back(frame);
        stoneOnTheAnimal();
    };
    closeAfter = 250;
    EXPECT_EQ(RunMode(StageRun), Quit);
    EXPECT_EQ(hits, (std::vector<int>{1, 121, 241}));
    std::vector<int> expectedHidden;
    for (int hit : hits)
        for (int after = 3; after <= 119 && hit + after <= 250; after += 4)
            expectedHidden.push_back(hit + after);
    EXPECT_EQ(hidden, expectedHidden);
    EXPECT_EQ(hidden.size(), 30u + 30u + 2u);
    EXPECT_NEAR(Player.hitPoints, 20.0f - 0.3f, 1e-5);
}

// Death: the frame that finds the hit points at 0 or below starts the fade; the next frames are drawn
// one step darker each, with the blood picture in place of the animal; the 254th frame after it
// returns Title unpresented. The animal no longer moves, the clock stands still, the dog goes on.
TEST_F(StageLoopTest, DeathFadesOutOverTwoHundredAndFiftyFourFrames) {
    LoadAssets();
    ForgetImages();
    DebrisImages[BloodImageIndex] = LoadImage("data/blood.bmp", 0);
    const std::uint16_t clear = ClearColour565();
    SheepdogList.push_back(NewSheepdog);
    SheepdogList.front().x = 2000.0f; // far from the animal
    Player.hitPoints = 0.0f;
    Hold(KeyRightArrow, true);
    auto brightest = [] {
        int most = 0;
        for (int y = AnimalBox.y0; y < AnimalBox.y1; ++y)
            for (int x = AnimalBox.x0; x < AnimalBox.x1; ++x) {
                int r, g, b;
                BackBufferPixelRGB(x, y, &r, &g, &b);
                most = std::max(most, r);
            }
        return most;
    };
    int redAtFrame2 = 0, redAtFrame254 = 0;
    std::uint16_t cornerAt254 = 0;
    double elapsed = -1.0;
    onFrame = [&](int frame) {
        if (frame == 2) redAtFrame2 = brightest();
        if (frame == 254) {
            redAtFrame254 = brightest();
            cornerAt254 = BackBufferPixel565(639, 479);
            elapsed = Elapsed;
        }
    };
    EXPECT_EQ(RunMode(StageRun), Title);
    EXPECT_EQ(HeadlessPresentedFrames(), 254);
    EXPECT_EQ(FadeCounter, 255);
    EXPECT_EQ(Player.x, 306.0f); // the fade's first frame still moved it
    EXPECT_EQ(elapsed, 0.0);
    EXPECT_LT(SheepdogList.front().x, 2000.0f);
    EXPECT_GT(redAtFrame2, 100);   // the blood picture, nearly full brightness
    EXPECT_LT(redAtFrame254, 8);   // brightness 2 of 255
    EXPECT_EQ(cornerAt254, clear); // the clear colour is not dimmed
    // Full brightness again for whatever is drawn next.
    ClearScreen();
    DrawText(0, 0, "■", MakeColour(255, 255, 255), 0);
    EXPECT_GT(CountPixels({0, 0, 20, 20}, White565), 0);
}

// Reaching the goal in the frame in which the fade begins still returns BossStage; the boss scene then
// fades out in its intro and again in its run, and returns Title.
TEST_F(StageLoopTest, DyingAtTheGoalFadesThroughTheBossScene) {
    Player.hitPoints = 2.0f;
    Hold(KeyRightArrow, true);
    onFrame = [&](int frame) {
        DebrisArray.clear();
        if (frame == 1616) { // the next frame crosses the goal: a dog waits there
            Sheepdog dog = NewSheepdog;
            dog.x = 10002.0f;
            dog.state = DogPause;
            SheepdogList.push_back(dog);
        }
    };
    EXPECT_EQ(RunMode(StageRun), BossStage);
    EXPECT_EQ(FadeCounter, 1);
    EXPECT_EQ(HeadlessPresentedFrames(), 1616);
    Hold(KeyRightArrow, false);
    onFrame = [](int) {};
    EXPECT_EQ(RunBossStage(), Title);
    EXPECT_EQ(HeadlessPresentedFrames(), 1616 + 254 + 254);
}

// The countdown reads 60 only in the first frame and 59 from the second, 00 in the last second; the
// first frame with Elapsed > 60 shows the ending picture (with no countdown), waits 30 retraces and
// for a key, and returns Title. 3600 frames add up to just under 60, so that is the 3602nd frame.
TEST_F(StageLoopTest, TheBossRunCountsDownSixtySecondsToTheEnding) {
    Player.hitPoints = 20.0f; // a longer bar would reach under the countdown
    std::vector<Pixels> countdown(3603);
    Pixels endingCentre;
    int retracesBeforeEnding = 0;
    onFrame = [&](int frame) {
        countdown[std::min(frame, 3602)] = Capture(CountdownBox);
        if (frame == 3601) retracesBeforeEnding = HeadlessRetraces();
        if (frame == 3602) endingCentre = Capture({300, 190, 340, 230});
        DebrisArray.clear();
    };
    EXPECT_EQ(RunMode(BossRun), Title);
    EXPECT_EQ(HeadlessPresentedFrames(), 3602);
    EXPECT_EQ(HeadlessRetraces() - retracesBeforeEnding, 30);

    auto shown = [](int value) {
        return Reference(CountdownBox, [value] {
            SetTextSize(24);
            DrawTextFormat(580, 20, MakeColour(255, 255, 255), "%02d", value);
        });
    };
    const Pixels none = Reference(CountdownBox, [] {});
    ASSERT_NE(shown(60), shown(59));
    ASSERT_NE(shown(0), none);
    EXPECT_EQ(countdown[1], shown(60));
    EXPECT_EQ(countdown[2], shown(59));
    EXPECT_EQ(countdown[60], shown(59));
    EXPECT_EQ(countdown[62], shown(58));
    EXPECT_EQ(countdown[3530], shown(1));
    EXPECT_EQ(countdown[3545], shown(0));
    EXPECT_EQ(countdown[3601], shown(0));
    EXPECT_EQ(countdown[3602], none);
    EXPECT_NE(endingCentre, Reference({300, 190, 340, 230}, [] {}));
}

TEST_F(StageLoopTest, TheHitPointBarShowsRoundedHitPoints) {
    struct Case {
        float hitPoints;
        int squares;
    };
    const Case cases[] = {{20.0f, 20}, {10.0f, 10}, {19.9f, 20}, {19.5f, 20}, {19.4f, 19}, {0.5f, 1},
                          {0.4f, 0},   {0.0f, 0},   {-0.6f, 0},  {-3.0f, 0},  {64.0f, 64}, {1e9f, 64}};
    for (const Case& c : cases) {
        std::string squares;
        for (int i = 0; i < c.squares; ++i)
            squares += "■";
        EXPECT_EQ(std::string(HitPointBar(c.hitPoints)), squares) << c.hitPoints;
    }
    EXPECT_EQ(HitPointBar(5.0f), HitPointBar(5.2f)); // the same static text, no new string per frame
}

// Drawn in red at (10, 10) at size 16: 20 squares for a new cow, 10 for a new chicken.
TEST_F(StageLoopTest, TheBarIsDrawnFromTheAnimalsHitPoints) {
    for (int character : {Cow, Chicken}) {
        Character = character;
        InitPlayer();
        Pixels bar;
        onFrame = [&](int) { bar = Capture(BarBox); };
        closeAfter = 1;
        EXPECT_EQ(RunMode(StageIntro), Quit);
        const int squares = character == Cow ? 20 : 10;
        EXPECT_EQ(bar, Reference(BarBox,
                                 [squares] {
                                     std::string text;
                                     for (int i = 0; i < squares; ++i)
                                         text += "■";
                                     SetTextSize(16);
                                     DrawText(10, 10, text.c_str(), MakeColour(255, 0, 0), 0);
                                 }))
            << character;
        HeadlessReset();
        SetUp();
    }
}

TEST_F(StageLoopTest, TheScenesSetUpTheirModesAndMusic) {
    DebrisArray.assign(4, Debris{});
    SheepdogList.assign(2, NewSheepdog);
    Player.hitPoints = 3.0f;
    HeadlessRequestClose();
    EXPECT_EQ(RunStage(), Quit);
    EXPECT_STREQ(HeadlessLastAudioPath(), "data/way.ogg");
    EXPECT_EQ(HeadlessLastAudioMode(), PlayOnce);
    EXPECT_EQ(StageMode, StageRun);
    EXPECT_TRUE(DebrisArray.empty());
    EXPECT_TRUE(SheepdogList.empty());
    EXPECT_EQ(Player.hitPoints, 20.0f);

    DebrisArray.assign(4, Debris{});
    SheepdogList.assign(2, NewSheepdog);
    SheepdogList.front().x = 77.0f;
    Player.hitPoints = 3.0f;
    EXPECT_EQ(RunBossStage(), Quit);
    EXPECT_STREQ(HeadlessLastAudioPath(), "data/boss.ogg");
    EXPECT_EQ(HeadlessLastAudioMode(), PlayLoop);
    EXPECT_EQ(StageMode, BossRun);
    EXPECT_EQ(DebrisArray.size(), 4u); // debris flies on into the boss scene
    ASSERT_EQ(SheepdogList.size(), 1u);
    EXPECT_EQ(SheepdogList.front().x, 650.0f);
    EXPECT_EQ(SheepdogList.front().state, DogEnter);
    EXPECT_EQ(Player.hitPoints, 3.0f);
    EXPECT_EQ(HeadlessPresentedFrames(), 0);
    // Scenes passed on the way out of a closed window do not wait out their retraces.
    EXPECT_EQ(HeadlessRetraces(), 0);
}

// Escape held, or the window closing, ends the intro and then the run at its first frame: Quit with
// nothing presented. A run in progress ends with Quit at its next frame.
TEST_F(StageLoopTest, EscapeAndAClosingWindowQuit) {
    struct Case {
        const char* name;
        int (*scene)();
        bool escape;
        int closeAfter;
        int presented;
    };
    const Case cases[] = {
        {"escape held, stage", RunStage, true, 0, 0},
        {"escape held, boss", RunBossStage, true, 0, 0},
        {"closed during the stage run", RunStage, false, 181 + 40, 181 + 40},
        {"closed during the stage intro", RunStage, false, 50, 50},
        {"closed during the boss run", RunBossStage, false, 181 + 40, 181 + 40},
    };
    for (const Case& c : cases) {
        Player.hitPoints = 1000.0f;
        Hold(KeyEscape, c.escape);
        closeAfter = c.closeAfter;
        // Hold Z after the intro's prompt so that the intro ends and the run begins.
        onFrame = [&](int frame) {
            Hold(KeyZ, frame >= 181);
            DebrisArray.clear();
        };
        EXPECT_EQ(c.scene(), Quit) << c.name;
        EXPECT_EQ(HeadlessPresentedFrames(), c.presented) << c.name;
        HeadlessReset();
        SetUp();
    }
}

// Escape tapped during the intro ends the intro; released by the time the run's first frame begins
// (after the set-up's 10 retraces), the run plays on.
TEST_F(StageLoopTest, EscapeTappedInTheIntroEndsOnlyTheIntro) {
    onFrame = [&](int frame) {
        if (frame == 50) Hold(KeyEscape, true);
        DebrisArray.clear();
    };
    onRetrace = [&] {
        if (HeadlessPresentedFrames() == 50) Hold(KeyEscape, false);
    };
    closeAfter = 50 + 30;
    EXPECT_EQ(RunStage(), Quit);
    EXPECT_EQ(StageMode, StageRun);
    EXPECT_EQ(HeadlessPresentedFrames(), 80);
}

// The stage tells the shell how its game ended and how long each run took, counted in the frames
// that played (the goal's frame, the last frame of a fade and the ending's frame included); a quit in
// an intro is no end of the game.
TEST_F(StageLoopTest, TheStageSaysHowItsGameEnded) {
    struct Case {
        const char* name;
        int dieAtRunFrame;   // hit points go to 0 once this run frame is presented (0: never)
        int closeAtRunFrame; // the window closes then (0: never)
        bool quitInIntro;    // Escape in the intro, let go before the run
        StageEnding ending;
        int runFrames, chaseFrames;
        bool reachedGoal;
    };
    const Case cases[] = {
        // A fade begins in the frame after the hit points fell and ends 254 frames later.
        {"died in the run", 100, 0, false, StageEnding::Died, 100 + 1 + 254, 0, false},
        // From x 300 at 6 a frame the 1617th frame passes 10000; the 3602nd chase frame shows the ending.
        {"the ending", 0, 0, false, StageEnding::Ending, 1617, 3602, true},
        {"the ending after a quit in the intro", 0, 0, true, StageEnding::Ending, 1617, 3602, true},
        {"closed in the run", 0, 40, false, StageEnding::Quit, 40, 0, false},
    };
    for (const Case& c : cases) {
        int runFrame = 0;
        Hold(KeyRightArrow, true); // walks right from the run's first frame, and ends the intro
        onFrame = [&](int frame) {
            DebrisArray.clear();
            if (StageMode == StageIntro && c.quitInIntro) Hold(KeyEscape, frame == 30);
            if (StageMode != StageRun) return;
            ++runFrame;
            if (runFrame == c.dieAtRunFrame) Player.hitPoints = 0.0f;
            if (runFrame == c.closeAtRunFrame) HeadlessRequestClose();
        };
        onRetrace = [&] { Hold(KeyEscape, false); };
        int scene = RunStage();
        EXPECT_EQ(StageGame.ending, scene == BossStage ? StageEnding::Playing : c.ending) << c.name;
        if (scene == BossStage) {
            onFrame = [&](int) { DebrisArray.clear(); };
            scene = RunBossStage();
        }
        EXPECT_EQ(scene, c.ending == StageEnding::Quit ? Quit : Title) << c.name;
        EXPECT_EQ(StageGame.ending, c.ending) << c.name;
        EXPECT_EQ(StageGame.runFrames, c.runFrames) << c.name;
        EXPECT_EQ(StageGame.chaseFrames, c.chaseFrames) << c.name;
        EXPECT_EQ(StageGame.reachedGoal, c.reachedGoal) << c.name;
        HeadlessReset();
        SetUp();
    }
}

} // namespace

namespace {

// The generator's raw outputs, so that the test can replay the game's draws: RandomUpTo(n) is the high
// 32 bits of an output times n + 1.
class DrawReplay {
  public:
    explicit DrawReplay(int seed) {
        SeedRandom(seed);
        for (auto& value : outputs)
            value = RandomNext32();
        SeedRandom(seed);
    }
    int UpTo(int n) {
        return static_cast<int>(
            (static_cast<std::uint64_t>(outputs.at(next++)) * (static_cast<std::uint64_t>(n) + 1)) >> 32);
    }

  private:
    std::vector<std::uint32_t> outputs = std::vector<std::uint32_t>(5000);
    std::size_t next = 0;
};

// Each frame draws the spawn's numbers (1 in 2 frames: a kind, an angle, a distance), then the wind's
// (1 in 601: a new wind), then, when a run of the dog begins, its jump range. Replaying those draws
// predicts every new piece of debris, every wind and the dog's first jump range.
TEST_F(StageLoopTest, RandomDrawsComeInTheirOrderSpawnWindDog) {
    constexpr int Seed = 9;     // a storm whose wind changes within the frames watched
    constexpr int Frames = 240; // the dog's second run, and its next draw, begins at frame 241
    DrawReplay replay(Seed);
    const int kinds[10] = {BigWood, RoofTile, RoofTile, Stone, Stone, Stone, Leaf, Leaf, Leaf, Leaf};
    const float winds[10] = {800, -800, 500, 500, 500, -500, -500, 200, -200, 0};
    const float animalX = 300.0f; // nobody steers it
    Player.hitPoints = 1000.0f;
    SheepdogList.push_back(NewSheepdog);
    float wind = -500.0f;
    int spawns = 0, windChanges = 0, missing = 0, jumpRange = -1;
    onFrame = [&](int frame) {
        Debris expected{};
        bool spawned = replay.UpTo(1) == 0;
        if (spawned) {
            const int kind = kinds[replay.UpTo(9)];
            const double angle = replay.UpTo(179) / 6.283185307179586;
            const float distance = static_cast<float>(replay.UpTo(500) + 500);
            InitDebris(expected, kind, static_cast<float>(std::cos(angle) * distance + animalX),
                       static_cast<float>(std::sin(angle) * distance));
        }
        if (replay.UpTo(600) == 0) {
            wind = winds[replay.UpTo(9)];
            ++windChanges;
        }
        if (frame == 73) jumpRange = replay.UpTo(180);
        ASSERT_EQ(WindSpeed, wind) << "frame " << frame;
        if (spawned) {
            ++spawns;
            UpdateDebris(expected); // its first flight, in this frame's wind
            bool found = false;
            for (const Debris& piece : DebrisArray)
                found =
                    found || (piece.x == expected.x && piece.y == expected.y && piece.kind == expected.kind);
            if (found == (expected.kind == DebrisRemoved)) ++missing;
        }
        if (frame == 73) {
            EXPECT_EQ(SheepdogList.front().state, DogRun);
            EXPECT_EQ(SheepdogList.front().jumpRange, jumpRange);
        }
        // Keep the storm away from the animal so that no contact changes anything.
        for (Debris& piece : DebrisArray)
            if (std::hypot(piece.x - animalX, piece.y) < 200.0) piece.kind = DebrisRemoved;
        PruneDebris();
    };
    closeAfter = Frames;
    EXPECT_EQ(RunMode(BossRun), Quit);
    EXPECT_EQ(missing, 0);
    EXPECT_GT(spawns, Frames / 3);
    EXPECT_GT(windChanges, 0);
    EXPECT_GE(jumpRange, 0);
}

} // namespace

namespace {

// Once the storm has reached its size, a frame allocates nothing: the debris array grows only when a
// new piece finds it full, and keeps its capacity when pruned. (The kit renders each glyph once, so the
// countdown's digits are all cached after its first ten seconds.)
TEST_F(StageLoopTest, SteadyPlayAllocatesNothing) {
    struct Case {
        int mode;
        int from, to; // frames watched
    };
    const Case cases[] = {{StageRun, 60, 1200}, {BossRun, 700, 1500}};
    for (const Case& c : cases) {
        Player.hitPoints = 1e6f;
        if (c.mode == BossRun) SheepdogList.push_back(NewSheepdog);
        Hold(KeyRightArrow, true);
        Hold(KeyZ, true);
        long before = 0;
        std::size_t capacity = 0;
        int allocatingFrames = 0, growths = 0;
        onFrame = [&](int frame) {
            const long now = allocationCount.load();
            const bool grew = DebrisArray.capacity() != capacity;
            if (frame > c.from && now != before) {
                if (grew)
                    ++growths;
                else
                    ++allocatingFrames;
            }
            before = now;
            capacity = DebrisArray.capacity();
        };
        closeAfter = c.to;
        EXPECT_EQ(RunMode(c.mode), Quit);
        EXPECT_EQ(allocatingFrames, 0) << "mode " << c.mode;
        EXPECT_LE(growths, 2) << "mode " << c.mode;
        HeadlessReset();
        SetUp();
    }
}

} // namespace
