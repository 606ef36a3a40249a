// Sound effects as the device hears them, pulled from the headless audio path: each one mixed over
// the music from the moment it is asked for, at the player's volume, and nothing at all where the
// game as written has none.
#include "assets/assets.h"
#include "common/game_state.h"
#include "input/input.h"
#include "kit/core/effects.h"
#include "main/extras.h"
#include "main/replay.h"
#include "main/scoreboard.h"
#include "menus/title.h"
#include "stage/player.h"
#include "stage/stage_loop.h"
#include "test_support.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Samples = std::vector<std::int16_t>;

constexpr int FadeFrames = 256; // the kit's fade between tracks
constexpr int IntoTheTrack = 10 * 44100 + 7;
constexpr int Heard = 44100; // longer than any effect but the three phrases

Samples Pull(int frames) {
    Samples samples(static_cast<size_t>(frames) * 2);
    HeadlessPullAudio(samples.data(), frames);
    return samples;
}

// An effect's file decoded as a test reads it, mono made stereo: what the mixer adds at full volume.
Samples DecodedEffect(int effect) {
    Samples out;
    OggVorbis_File file;
    if (ov_fopen(SourcePath(EffectFile(effect)).c_str(), &file) != 0) return out;
    const int channels = ov_info(&file, -1)->channels;
    char buffer[16384];
    int section = 0;
    for (long got; (got = ov_read(&file, buffer, sizeof buffer, 0, 2, 1, &section)) > 0;) {
        const auto* read = reinterpret_cast<const std::int16_t*>(buffer);
        for (long i = 0; i < got / 2; ++i) {
            out.push_back(read[i]);
            if (channels == 1) out.push_back(read[i]);
        }
    }
    ov_clear(&file);
    return out;
}

int Saturate(long long value) {
    return static_cast<int>(std::clamp<long long>(value, -32768, 32767));
}

class EffectsTest : public HeadlessTest {
  protected:
    // The title music playing well into its tune, nothing of an earlier track fading beneath it.
    void StartMusic() {
        PlayAudioFile("data/title.ogg", PlayLoop);
        HeadlessWaitForMusic();
        Pull(IntoTheTrack);
    }
    // What the music alone plays for the next frames, from the same point: a fresh start each time.
    Samples MusicAlone(int frames) {
        StopMusic();
        Pull(FadeFrames);
        StartMusic();
        return Pull(frames);
    }
};

// With no effects volume (none in the game as written), with the game as written chosen over a
// volume, and while the effects are held, every effect asked for leaves the music as it is, sample
// for sample, and none is started.
TEST_F(EffectsTest, SilentEffectsLeaveTheMusicExact) {
    const Samples music = MusicAlone(Heard);
    struct Case {
        const char* name;
        const char* volume; // null: absent
        const char* asWritten;
        bool hold;
    };
    const Case cases[] = {
        {"no volume saved", nullptr, nullptr, false},
        {"volume 0", "0", nullptr, false},
        {"the game as written over volume 10", "10", "1", false},
        {"held", "10", nullptr, true},
        {"a volume out of range", "11", nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.volume) {
            ASSERT_EQ(SetSetting("effects_volume", c.volume), 0);
        }
        if (c.asWritten) {
            ASSERT_EQ(SetSetting("as_written", c.asWritten), 0);
        }
        const bool before = HoldEffects(c.hold);
        EXPECT_FALSE(before);
        StopMusic();
        Pull(FadeFrames);
        StartMusic();
        for (int e = 0; e < EffectCount; ++e)
            PlayEffect(e);
        const Samples heard = Pull(Heard);
        EXPECT_EQ(heard, music);
        EXPECT_TRUE(HeadlessEffectsPlayed().empty());
        EXPECT_EQ(HoldEffects(false), c.hold);
        ASSERT_EQ(SetSetting("as_written", "0"), 0);
    }
}

// At volume 10 an effect is its file's samples added to the music's from the next sample the device
// takes; at a lower volume they are scaled by the square of its tenth (5: a quarter), so the steps
// sound even. Saturated where the sum passes full scale.
TEST_F(EffectsTest, AnEffectIsMixedOverTheMusicAtTheVolumeChosen) {
    const Samples music = MusicAlone(Heard);
    const Samples bark = DecodedEffect(EffectBark);
    ASSERT_GT(bark.size(), 1000u);
    ASSERT_EQ(bark.size() / 2, EffectFrames(EffectBark)) << "the kit decodes what a test decodes";
    for (const int volume : {10, 5, 1}) {
        SCOPED_TRACE(volume);
        ASSERT_EQ(SetSetting("effects_volume", std::to_string(volume).c_str()), 0);
        StopMusic();
        Pull(FadeFrames);
        StartMusic();
        PlayEffect(EffectBark);
        const Samples heard = Pull(Heard);
        const long long gain = volume * volume * 65536LL / 100;
        for (size_t i = 0; i < heard.size(); ++i) {
            const long long effect = i < bark.size() ? (bark[i] * gain) >> 16 : 0;
            ASSERT_EQ(heard[i], Saturate(music[i] + effect)) << "sample " << i;
        }
    }
    ASSERT_EQ(HeadlessEffectsPlayed().size(), 3u);
    EXPECT_EQ(HeadlessEffectsPlayed()[0].effect, EffectBark);
}

// Eight sound at once; a ninth takes the place of the one nearest its end. The same effect asked for
// again within a frame (three leaves touching at once) sounds once, not three times as loud.
TEST_F(EffectsTest, EightVoicesAndOneForTheSameMoment) {
    ASSERT_EQ(SetSetting("effects_volume", "10"), 0);
    StopMusic();
    Pull(FadeFrames);
    auto sum = [](std::initializer_list<int> effects, const std::vector<int>& startFrames, int frames) {
        Samples out(static_cast<size_t>(frames) * 2, 0);
        std::vector<int> starts = startFrames;
        size_t k = 0;
        for (int e : effects) {
            const Samples s = DecodedEffect(e);
            const size_t from = static_cast<size_t>(starts[k++]) * 2;
            for (size_t i = 0; i < s.size() && from + i < out.size(); ++i)
                out[from + i] = static_cast<std::int16_t>(Saturate(out[from + i] + s[i]));
        }
        return out;
    };
    for (int i = 0; i < 3; ++i)
        PlayEffect(EffectHitLeaf);
    EXPECT_EQ(Pull(Heard), sum({EffectHitLeaf}, {0}, Heard));
    EXPECT_EQ(HeadlessEffectsPlayed().size(), 1u);

    // Eight long ones, then a ninth: the voice nearest its end is the menu's tick, started first, and
    // the landing takes it. The mixer adds its voices in their order, so the landing is added first.
    PlayEffect(EffectMenuMove);
    Pull(100);
    for (int e :
         {EffectDeath, EffectGoal, EffectVictory, EffectHitWood, EffectBark, EffectHitDog, EffectJumpCow})
        PlayEffect(e);
    PlayEffect(EffectLand);
    EXPECT_EQ(HeadlessEffectsPlayed().size(), 10u);
    EXPECT_EQ(Pull(Heard), sum({EffectLand, EffectDeath, EffectGoal, EffectVictory, EffectHitWood, EffectBark,
                                EffectHitDog, EffectJumpCow},
                               {0, 0, 0, 0, 0, 0, 0, 0}, Heard));
}

// A missing file, one that is not Ogg Vorbis and one cut short in its middle are each logged once
// and silent; the others play as ever.
TEST_F(EffectsTest, AMissingOrBrokenEffectIsLoggedAndSilent) {
    const fs::path home = fs::current_path();
    const fs::path dir = ScratchDirectory();
    fs::create_directories(dir / "data");
    fs::copy(SourcePath("data/sfx"), dir / "data" / "sfx");
    // (Under Wine the kit finds a file missing from the working directory's data/ beside its program,
    // as the game finds its own: there the missing case is the shipped file.)
    fs::remove(dir / "data/sfx/bark.ogg");
    { std::ofstream(dir / "data/sfx/land.ogg", std::ios::binary | std::ios::trunc) << "not a sound"; }
    {
        const std::string whole = ReadWholeFile(SourcePath("data/sfx/death.ogg"));
        std::ofstream cut(dir / "data/sfx/death.ogg", std::ios::binary | std::ios::trunc);
        cut << whole.substr(0, whole.size() / 2) << std::string(4096, '\x5a')
            << whole.substr(whole.size() / 2 + 4096);
    }
    KitEnd();
    fs::current_path(dir);
    ASSERT_EQ(KitInit(), 0);
    ASSERT_EQ(SetSetting("effects_volume", "10"), 0);
#if !defined(_WIN32)
    EXPECT_EQ(EffectFrames(EffectBark), 0u);
#endif
    EXPECT_EQ(EffectFrames(EffectLand), 0u);
    const size_t deathFrames = EffectFrames(EffectDeath);
    EXPECT_GT(EffectFrames(EffectJumpCow), 0u);
    Pull(FadeFrames);
    PlayEffect(EffectLand);
    PlayEffect(EffectDeath);
    const Samples silent = Pull(4096);
    EXPECT_TRUE(std::all_of(silent.begin(), silent.end(), [](std::int16_t s) { return s == 0; }));
    PlayEffect(EffectJumpCow);
    const Samples jump = Pull(4096);
    EXPECT_TRUE(std::any_of(jump.begin(), jump.end(), [](std::int16_t s) { return s != 0; }));
    KitEnd();
    const std::string log = ReadWholeFile((dir / "Log.txt").string());
    fs::current_path(home);
#if !defined(_WIN32)
    EXPECT_NE(log.find("sound effect \"data/sfx/bark.ogg\" could not be opened"), std::string::npos) << log;
#endif
    EXPECT_NE(log.find("sound effect \"data/sfx/land.ogg\" could not be opened: it is not Ogg Vorbis"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("data/sfx/jump-cow.ogg"), std::string::npos);
    EXPECT_EQ(deathFrames, 0u);
    EXPECT_NE(log.find("sound effect \"data/sfx/death.ogg\" is damaged"), std::string::npos) << log;
    ASSERT_EQ(KitInit(), 0);
}

} // namespace

namespace {

// ---- The stage's sounds ------------------------------------------------------------------------

struct PlayedStream {
    std::vector<std::string> lines; // one per presented frame, as stage-sim prints them
    std::vector<StageTrace> traces; // the same frames
    std::vector<HeadlessEffect> effects;
    int progressShown = 0; // frames of the stage run shown with the distance bar over them
    int resultShown = 0;   // frames of a death's fade or the ending shown with the result
};

std::vector<StageCommand> keysOfStream;
size_t nextKey = 0;
PlayedStream* recording = nullptr;

StageCommand NextKey(StageCommand) {
    return nextKey < keysOfStream.size() ? keysOfStream[nextKey++] : StageCommand{false, 0};
}
const StageCommandSource KeysSource = {NextKey, true};

std::string TraceLine(int frame, const StageTrace& t) {
    const PlayerRecord& p = t.player;
    char line[512];
    int n = std::snprintf(
        line, sizeof line, "F %d %d %.9g %.9g %.9g %.9g %.9g %d %d %d %.9g %.9g %d %d %d %.9g %.9g ", frame,
        t.mode, static_cast<double>(p.x), static_cast<double>(p.y), static_cast<double>(p.vx),
        static_cast<double>(p.vy), static_cast<double>(p.hitPoints), p.jumpsLeft, p.cooldownLeft, p.facing,
        static_cast<double>(t.wind), static_cast<double>(t.cameraX), t.invincible, t.fade, t.debrisCount,
        t.debrisSumX, t.debrisSumY);
    if (t.hasDog)
        std::snprintf(line + n, sizeof line - n, "%.9g %.9g %d\n", static_cast<double>(t.dogX),
                      static_cast<double>(t.dogY), t.dogState);
    else
        std::snprintf(line + n, sizeof line - n, "- - -\n");
    return line;
}

// Plays a golden key stream (tests/golden/NAME.keys: cow-seed5-... is the cow with seed 5) through
// the stage as stage-sim does, noting each presented frame's trace and every effect the kit started.
PlayedStream PlayGoldenStream(const std::string& name) {
    PlayedStream run;
    keysOfStream.clear();
    nextKey = 0;
    std::istringstream keys(ReadWholeFile(SourcePath("tests/golden/" + name + ".keys")));
    for (std::string line; std::getline(keys, line);) {
        StageCommand command{};
        if (ParseStageCommand(line, &command)) keysOfStream.push_back(command);
    }
    const bool cow = name.rfind("cow-", 0) == 0;
    const int seed = std::stoi(name.substr(name.find("seed") + 4));
    HeadlessReset();
    LoadAssets();
    SeedRandom(seed);
    Character = cow ? Cow : Chicken;
    Player = PlayerRecord{};
    recording = &run;
    HeadlessHooks hooks;
    hooks.onPresent = [](void*) {
        const StageTrace t = TraceStage();
        recording->traces.push_back(t);
        recording->lines.push_back(TraceLine(HeadlessPresentedFrames(), t));
        // What is shown differs from the game's own frame only where the extras are drawn.
        auto shownOver = [](int x, int y) { return HeadlessShownPixel565(x, y) != BackBufferPixel565(x, y); };
        if (t.mode == StageRun && t.fade == 0 && shownOver(20, 466)) ++recording->progressShown;
        if (t.fade > 100 && shownOver(ScreenWidth / 2, 174)) ++recording->resultShown;
        if (t.mode == BossRun && t.fade == 0 && shownOver(ScreenWidth / 2, 374)) ++recording->resultShown;
    };
    // The ending waits for a key: stage-sim's stream has none to give, so the wait is answered.
    hooks.onSleep = [](void*) { HeadlessAnswerAnyKeyWait(KeyEnter); };
    HeadlessSetHooks(hooks);
    const int frames0 = HeadlessPresentedFrames();
    SetStageCommandSource(&KeysSource);
    // The shell's extras, as the game starts them: drawn beside the frames when their options are on.
    StartExtras();
    BeginStageExtras(Character, true);
    BeginScoreboardGame(Character, true);
    if (RunStage() == BossStage) RunBossStage();
    EndScoreboardGame();
    EndStageExtras("");
    SetFrameDecorator(nullptr);
    SetStageCommandSource(nullptr);
    HeadlessSetHooks(HeadlessHooks{});
    recording = nullptr;
    run.effects = HeadlessEffectsPlayed();
    for (HeadlessEffect& e : run.effects)
        e.frame -= frames0;
    return run;
}

std::vector<std::string> GoldenLines(const std::string& name) {
    std::vector<std::string> lines;
    std::istringstream trace(ReadWholeFile(SourcePath("tests/golden/" + name + ".trace")));
    for (std::string line; std::getline(trace, line);)
        if (line.rfind("F ", 0) == 0) lines.push_back(line + "\n");
    return lines;
}

std::vector<int> FramesOf(const PlayedStream& run, std::initializer_list<int> effects) {
    std::vector<int> frames;
    for (const HeadlessEffect& e : run.effects)
        if (std::find(effects.begin(), effects.end(), e.effect) != effects.end())
            frames.push_back(e.frame + 1);
    return frames;
}

// Every option on: the effects at full volume, the progress, the result, the ghost and the timer (with
// the player's state in a folder of the test's own, so that the ghost finds no earlier runs).
class StageSounds : public HeadlessTest {
  protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        for (const char* option : {"progress", "results", "ghost", "timer"})
            ASSERT_EQ(SetSetting(option, "1"), 0);
    }
};

// The golden key streams played by the game with every option on print the golden traces byte for
// byte (stage-sim prints them with the effects held and nothing drawn beside the frames): a sound, the
// distance bar and the result change nothing the stage plays, and they are seen and heard. And each
// effect sounds at the frame where its event shows in the trace: a jump where the jumps left fall, a
// landing where the animal comes down, a blow where a hit starts the invincibility, the bark where
// the dog leaves the ground, the death where the fade begins, the goal after the run's last frame.
TEST_F(StageSounds, EachEffectAtItsFrameAndTheGoldenTracesUnchanged) {
    for (const char* name :
         {"cow-seed5-wind-to-the-ending", "chicken-seed11-triple-jump", "chicken-seed10-chase"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(SetSetting("effects_volume", "10"), 0);
        const PlayedStream on = PlayGoldenStream(name);
        EXPECT_EQ(on.lines, GoldenLines(name));
        const bool cow = std::string(name).rfind("cow", 0) == 0;
        EXPECT_GT(on.progressShown, 100);
        // The cow wins: its result is on the ending's one frame; the chickens' over their fades.
        EXPECT_GE(on.resultShown, cow ? 1 : 100);

        std::vector<int> jumps, landings, blows, barks, deaths, goals;
        for (size_t i = 1; i < on.traces.size(); ++i) {
            const StageTrace& was = on.traces[i - 1];
            const StageTrace& t = on.traces[i];
            const int frame = static_cast<int>(i) + 1;
            const bool run = t.mode == StageRun || t.mode == BossRun;
            if (run && t.mode == was.mode && t.player.jumpsLeft < was.player.jumpsLeft)
                jumps.push_back(frame);
            if (run && t.mode == was.mode && was.player.y > 0.0f && t.player.y == 0.0f)
                landings.push_back(frame);
            if (t.invincible == InvincibleAfterHit - 1 && t.fade <= 1) blows.push_back(frame);
            if (t.hasDog && was.hasDog && was.dogY == 0.0f && t.dogY > 0.0f) barks.push_back(frame);
            if (t.fade == 1 && was.fade == 0 && t.mode == was.mode) deaths.push_back(frame);
            if (was.mode == StageRun && t.mode == BossIntro) goals.push_back(frame);
        }
        EXPECT_EQ(FramesOf(on, {cow ? EffectJumpCow : EffectJumpChicken}), jumps);
        EXPECT_TRUE(FramesOf(on, {cow ? EffectJumpChicken : EffectJumpCow}).empty());
        EXPECT_EQ(FramesOf(on, {EffectLand}), landings);
        EXPECT_EQ(FramesOf(on, {EffectHitTile, EffectHitWood, EffectHitStone, EffectHitDog}), blows);
        EXPECT_EQ(FramesOf(on, {EffectBark}), barks);
        EXPECT_EQ(FramesOf(on, {EffectDeath}), deaths);
        // The goal's frame ends the run unpresented: its sound comes with the boss intro's first.
        EXPECT_EQ(FramesOf(on, {EffectGoal}), goals);
        // The ending's picture is the last frame presented.
        EXPECT_EQ(FramesOf(on, {EffectVictory}),
                  cow ? std::vector<int>{static_cast<int>(on.traces.size())} : std::vector<int>{});
        EXPECT_FALSE(jumps.empty());
        EXPECT_FALSE(landings.empty());
        EXPECT_FALSE(blows.empty());
        HeadlessReset();
    }
}

// The committed whole game (the stage to the ending) plays back exactly as it was recorded with every
// option on, frame for frame the same trace as with the effects off, and with its sounds heard.
TEST_F(StageSounds, TheCommittedReplayPlaysBackAsRecordedWithEffectsOn) {
    std::vector<std::string> traces[2];
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on ? "effects on" : "effects off");
        ASSERT_EQ(SetSetting("effects_volume", on ? "10" : "0"), 0);
        static Replay replay; // the playback keeps a pointer to it
        std::string error;
        ASSERT_TRUE(
            ReadReplayFile(SourcePath("bench/replays/cow-whole-game.replay").c_str(), &replay, &error))
            << error;
        HeadlessReset();
        LoadAssets();
        Player = PlayerRecord{};
        RestoreStageStart(replay);
        static std::vector<std::string>* lines;
        lines = &traces[on ? 0 : 1];
        HeadlessHooks hooks;
        hooks.onPresent = [](void*) { lines->push_back(TraceLine(HeadlessPresentedFrames(), TraceStage())); };
        hooks.onSleep = [](void*) { HeadlessAnswerAnyKeyWait(KeyEnter); };
        HeadlessSetHooks(hooks);
        StartReplayPlayback(&replay);
        StartExtras();
        BeginStageExtras(replay.animal, false);
        BeginScoreboardGame(replay.animal, false);
        int scene = RunStage();
        if (scene == BossStage) scene = RunBossStage();
        EndScoreboardGame();
        EndStageExtras("");
        SetFrameDecorator(nullptr);
        const ReplayPlaybackResult played = StopReplayPlayback();
        HeadlessSetHooks(HeadlessHooks{});
        EXPECT_FALSE(played.diverged);
        EXPECT_EQ(played.commandsPlayed, replay.commandCount);
        EXPECT_EQ(StageGame.ending, StageEnding::Ending);
        std::set<int> heard;
        for (const HeadlessEffect& e : HeadlessEffectsPlayed())
            heard.insert(e.effect);
        if (on) {
            for (int e : {EffectGoal, EffectVictory, EffectBark, EffectHitLeaf, EffectHitTile, EffectHitWood,
                          EffectHitStone})
                EXPECT_TRUE(heard.count(e)) << "effect " << e;
        } else {
            EXPECT_TRUE(heard.empty());
        }
    }
    EXPECT_EQ(traces[0], traces[1]);
}

// A stage game stepped without drawing (a ghost's, beside the live one) sounds nothing, though it
// jumps and is hit as the drawn one does; the live game's effects go on being heard around it.
TEST_F(StageSounds, AGameSteppedWithoutDrawingIsSilent) {
    ASSERT_EQ(SetSetting("effects_volume", "10"), 0);
    std::istringstream keys(ReadWholeFile(SourcePath("tests/golden/chicken-seed11-triple-jump.keys")));
    SeedRandom(11);
    Character = Chicken;
    Player = PlayerRecord{};
    BeginStageGame();
    int steps = 0;
    for (std::string line; std::getline(keys, line);) {
        StageCommand command{};
        ASSERT_TRUE(ParseStageCommand(line, &command));
        if (StepStageGame(command) == StageStep::GameOver) break;
        ++steps;
    }
    EXPECT_GT(steps, 1000);
    EXPECT_LT(Player.hitPoints, 10.0f) << "the game was hit";
    EXPECT_TRUE(HeadlessEffectsPlayed().empty());
    PlayEffect(EffectLand);
    EXPECT_EQ(HeadlessEffectsPlayed().size(), 1u) << "the hold ends with the step";
}

// The menus: a press that moves the cursor ticks, one that cannot move it (down on the last entry)
// is silent, and the choice sounds as it is made.
TEST_F(StageSounds, TheMenusTickAsTheCursorMovesAndSoundTheChoice) {
    ASSERT_EQ(SetSetting("effects_volume", "10"), 0);
    KeyScript script;
    script.presses = {{KeyDownArrow}, {KeyDownArrow}, {KeyUpArrow}, {KeyZ}};
    InstallKeyScript(&script);
    EXPECT_EQ(RunTitle(), CharacterSelect);
    std::vector<int> heard;
    for (const HeadlessEffect& e : HeadlessEffectsPlayed())
        heard.push_back(e.effect);
    EXPECT_EQ(heard, (std::vector<int>{EffectMenuMove, EffectMenuMove, EffectMenuConfirm}));
}

} // namespace
