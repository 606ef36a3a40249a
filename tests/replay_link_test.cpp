// Runs as links: a replay becomes a short text and back, the very same run (header, generator,
// commands) whether its generator is traced back to its seed or carried whole; the committed
// whole-game replay plays back from its link as from its file; a damaged, cut or foreign text is
// refused with a reason, never played.
#include "main/replay_link.h"

#include "common/game_state.h"
#include "kit/platform/headless/headless.h"
#include "main/replay.h"
#include "stage/player.h"
#include "stage/stage_loop.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using RunLinks = HeadlessTest;

const std::string WholeGame = SourcePath("bench/replays/cow-whole-game.replay");

void ExpectSameRun(const Replay& a, const Replay& b) {
    EXPECT_EQ(a.gameVersion, b.gameVersion);
    EXPECT_EQ(a.stageRevision, b.stageRevision);
    EXPECT_EQ(a.animal, b.animal);
    EXPECT_EQ(a.outcome, b.outcome);
    EXPECT_EQ(a.commandCount, b.commandCount);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(a.carriedVx), std::bit_cast<std::uint32_t>(b.carriedVx));
    EXPECT_EQ(std::bit_cast<std::uint32_t>(a.carriedVy), std::bit_cast<std::uint32_t>(b.carriedVy));
    EXPECT_EQ(a.random.next, b.random.next);
    EXPECT_TRUE(std::equal(a.random.words, a.random.words + RandomStateWords, b.random.words));
    const std::vector<StageCommand> ca = ReplayCommands(a), cb = ReplayCommands(b);
    ASSERT_EQ(ca.size(), cb.size());
    for (std::size_t i = 0; i < ca.size(); ++i)
        ASSERT_TRUE(ca[i].escape == cb[i].escape && ca[i].input == cb[i].input) << "command " << i;
}

// A replay as the game writes it: the header, then the commands.
std::string ReplayText(const RandomState& random, const char* animal,
                       const std::vector<std::string>& commands, const char* outcome,
                       const char* carried = "00000000 00000000") {
    std::string text = "barnstorm-replay 2\ngame 1.0.0\nstage 1\nanimal ";
    text += animal;
    text += "\nrecorded 2027-01-01T00:00:00Z\ncarried-velocity ";
    text += carried;
    text += "\nrandom-next " + std::to_string(random.next) + "\n";
    for (int line = 0; line < RandomStateWords / 8; ++line) {
        text += "random";
        for (int i = 0; i < 8; ++i) {
            char word[16];
            std::snprintf(word, sizeof word, " %08x", random.words[line * 8 + i]);
            text += word;
        }
        text += "\n";
    }
    for (const std::string& c : commands)
        text += c + "\n";
    return text + "end " + outcome + " " + std::to_string(commands.size()) + "\n";
}

// Keys as a player changes them: a direction, a jump now and then, a pause, every few frames.
std::vector<std::string> PlayersCommands(int frames, std::uint32_t seed) {
    static const char* const chords[] = {"0x4", "0x14", "0x4", "0x0", "0x2", "0x14", "0x6", "0x12"};
    std::vector<std::string> commands;
    std::uint32_t x = seed;
    while (static_cast<int>(commands.size()) < frames) {
        x = x * 1103515245u + 12345u;
        const char* chord = chords[(x >> 16) % 8];
        const int length = 1 + static_cast<int>((x >> 8) % 40);
        for (int i = 0; i < length && static_cast<int>(commands.size()) < frames; ++i)
            commands.push_back(chord);
    }
    commands.push_back("escape");
    return commands;
}

Replay Read(const std::string& path) {
    Replay replay;
    std::string error;
    EXPECT_TRUE(ReadReplayFile(path.c_str(), &replay, &error)) << error;
    return replay;
}

// The committed game's link is a few dozen letters, and plays back as the file does, frame for
// frame: the game's own playback answers the stage from the commands the link holds.
TEST_F(RunLinks, TheWholeGamesLinkIsShortAndPlaysBackAsItsFile) {
    const Replay file = Read(WholeGame);
    const std::string text = RunLinkText(file);
    EXPECT_LE(text.size(), 2048u);
    EXPECT_LE(text.size(), 64u) << text; // its storm traced to its seed, its commands in a few runs
    Replay link;
    std::string error;
    ASSERT_TRUE(ReadRunLink(text, &link, &error)) << error;
    ExpectSameRun(file, link);

    auto playBack = [](const Replay& replay) {
        std::vector<std::string> trace;
        static std::vector<std::string>* out;
        out = &trace;
        Player = PlayerRecord{};
        RestoreStageStart(replay);
        HeadlessHooks hooks;
        hooks.onPresent = [](void*) {
            const StageTrace t = TraceStage();
            char line[200];
            std::snprintf(line, sizeof line, "%d %.9g %.9g %.9g %d %d %.9g", t.mode, double{t.player.x},
                          double{t.player.y}, double{t.player.hitPoints}, t.fade, t.debrisCount,
                          t.debrisSumX);
            out->push_back(line);
        };
        HeadlessSetHooks(hooks);
        StartReplayPlayback(&replay);
        int scene = RunStage();
        if (scene == BossStage) scene = RunBossStage();
        const ReplayPlaybackResult played = StopReplayPlayback();
        EXPECT_FALSE(played.diverged);
        EXPECT_EQ(played.commandsPlayed, replay.commandCount);
        EXPECT_EQ(StageGame.ending, StageEnding::Ending);
        HeadlessSetHooks(HeadlessHooks{});
        return trace;
    };
    const std::vector<std::string> fromFile = playBack(file);
    const std::vector<std::string> fromLink = playBack(link);
    EXPECT_GT(fromFile.size(), 5000u);
    EXPECT_EQ(fromLink, fromFile);
}

// A game played later in a session (its generator drawn from for a long while since the seeding),
// one whose generator no seeding explains (carried whole), a chicken's and one quit with Escape,
// with a velocity carried from the game before: each link reads back as the very same run.
TEST_F(RunLinks, EveryRunReadsBackAsItWasWhateverItsGenerator) {
    struct Case {
        const char* name;
        std::uint32_t seed;
        std::uint64_t draws;
        bool traceable;
        const char* animal;
        const char* outcome;
        int frames;
    };
    const Case cases[] = {
        {"the first game", 1767225600u, 0, true, "cow", "ending", 6000},
        {"a later game", 1767225600u, 3'000'000, true, "chicken", "died", 2500},
        {"a generator set from elsewhere", 5, 0, false, "cow", "quit", 3000},
    };
    for (const Case& c : cases) {
        RandomState random;
        RandomStateAfter(c.seed, c.draws, &random);
        if (!c.traceable) random.words[17] ^= 0x10u;
        const std::string path = WriteFile(
            ScratchDirectory() + "/run.replay",
            ReplayText(random, c.animal, PlayersCommands(c.frames, c.seed), c.outcome, "3f800000 c1200000"));
        const Replay file = Read(path);
        const std::string text = RunLinkText(file);
        Replay link;
        std::string error;
        ASSERT_TRUE(ReadRunLink(text, &link, &error)) << c.name << ": " << error;
        ExpectSameRun(file, link);
        if (c.traceable)
            EXPECT_LT(text.size(), 2048u) << c.name;
        else
            EXPECT_GT(text.size(), 3300u) << c.name << ": the generator's 2.5 kB, whole";
    }
}

// Anything but a link made here is refused with a reason: a letter changed, the text cut, other
// text altogether, a link of a newer layout or of another stage.
TEST_F(RunLinks, ADamagedOrForeignTextIsRefusedWithAReason) {
    const std::string text = RunLinkText(Read(WholeGame));
    ASSERT_FALSE(text.empty());
    auto refusal = [](const std::string& t) {
        Replay replay;
        std::string error;
        EXPECT_FALSE(ReadRunLink(t, &replay, &error)) << t;
        return error;
    };
    std::string changed = text;
    changed[text.size() / 2] = changed[text.size() / 2] == 'A' ? 'B' : 'A';
    // A link with its payload put together here, as another layout or another stage would make it.
    auto madeLink = [](int format, const std::string& payload) {
        std::string link = "b";
        link.push_back(static_cast<char>(format));
        link.push_back(static_cast<char>(payload.size()));
        link += CompressBytes(payload);
        const std::uint32_t crc = Crc32Of(payload);
        for (int i = 0; i < 4; ++i)
            link.push_back(static_cast<char>(crc >> (8 * i)));
        return Base64UrlOf(link);
    };
    const std::string otherStage("\x02\x00\x00\x01\x00\x00\x05"
                                 "9.9.9"
                                 "\x00\x02\x00\x00\x00",
                                 17);
    struct Case {
        std::string text;
        const char* because;
    };
    const Case cases[] = {
        {changed, "damaged"},
        {text.substr(0, text.size() - 3), "damaged"},
        {text.substr(0, 10), "damaged"},
        {text + "AAAA", "damaged"},
        {"", "not a barnstorm replay, nor a link to a run"},
        {"hello, world", "not a barnstorm replay, nor a link to a run"},
        {"https://example.org/barnstorm/#lang=en", "not a barnstorm replay, nor a link to a run"},
        {Base64UrlOf("not a link at all"), "not a barnstorm replay, nor a link to a run"},
        {madeLink(2, "whatever"), "a link to a run of format 2; this barnstorm reads format 1 only"},
        {madeLink(1, otherStage),
         "recorded by barnstorm \"9.9.9\", whose stage differs from this one's (stage "
         "revision 2, not 1)"},
        {madeLink(1, "\x01\x00\x00\x05\x00"), "damaged"},
    };
    for (const Case& c : cases)
        EXPECT_NE(refusal(c.text).find(c.because), std::string::npos) << c.text << ": " << refusal(c.text);
}

// The text may come as a whole address, or with blanks around it as a file holds it.
TEST_F(RunLinks, ALinkReadsFromAnAddressOrAFile) {
    const Replay file = Read(WholeGame);
    const std::string text = RunLinkText(file);
    for (const std::string& form : {"https://example.org/barnstorm/index.html#run=" + text,
                                    "  " + text + "\r\n", "#run=" + text + "&from=a-friend"}) {
        Replay link;
        std::string error;
        EXPECT_TRUE(ReadRunLink(form, &link, &error)) << form << ": " << error;
    }
    Replay link;
    std::string error;
    EXPECT_FALSE(ReadRunLink(text + " " + text, &link, &error));

    const std::string dir = ScratchDirectory();
    const std::string linkFile = WriteFile(dir + "/a friend's run.txt", text + "\n");
    ASSERT_TRUE(ReadReplayOrLink(linkFile.c_str(), &link, &error)) << error;
    ExpectSameRun(file, link);
    ASSERT_TRUE(ReadReplayOrLink(WholeGame.c_str(), &link, &error)) << error;
    EXPECT_TRUE(link.file != nullptr);
    const std::string bad = WriteFile(dir + "/bad.txt", text.substr(0, 20) + "\n");
    EXPECT_FALSE(ReadReplayOrLink(bad.c_str(), &link, &error));
    EXPECT_EQ(error,
              EscapedText(dir + "/bad.txt") + ": a link to a run that is damaged (its check does not match)");
}

TEST(RunLinkPieces, TheCoderAndTheLettersGiveBackWhatTheyTook) {
    std::string random;
    std::uint32_t x = 1;
    for (int i = 0; i < 5000; ++i) {
        x = x * 1664525u + 1013904223u;
        random.push_back(static_cast<char>(x >> 24));
    }
    const std::string cases[] = {"",
                                 "a",
                                 std::string(1, '\0'),
                                 std::string(100000, '\x04'),
                                 random,
                                 std::string("\xff\x00\xff\x00\x80\x7f", 6)};
    for (const std::string& bytes : cases) {
        const std::string packed = CompressBytes(bytes);
        std::string back;
        ASSERT_TRUE(ExpandBytes(packed, bytes.size(), &back)) << bytes.size();
        EXPECT_EQ(back, bytes);
        std::string letters;
        ASSERT_TRUE(BytesOfBase64Url(Base64UrlOf(bytes), &letters));
        EXPECT_EQ(letters, bytes);
        if (bytes.size() > 10) {
            std::string cut;
            EXPECT_FALSE(ExpandBytes(packed.substr(0, packed.size() / 2), bytes.size(), &cut) &&
                         cut == bytes);
        }
    }
    EXPECT_LT(CompressBytes(std::string(100000, '\x04')).size(), 2000u);
    EXPECT_EQ(Base64UrlOf("\xfb\xff"), "-_8");
    std::string bytes;
    EXPECT_FALSE(BytesOfBase64Url("ab=", &bytes));
    EXPECT_FALSE(BytesOfBase64Url("abcde", &bytes));
    EXPECT_EQ(Crc32Of("123456789"), 0xCBF43926u);
}

} // namespace
