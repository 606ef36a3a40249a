// The command line: what each argument vector starts, prints and exits with.
#include "kit/kit.h"
#include "main/options.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Hands argument vectors to HandleCommandLine and compares what comes back: the exit code, the
// options filled in and the text on each output stream. Parse puts the program's name in front and
// lends the call two temporary files, and Drain turns each file into a string for the CommandLine
// that the tests inspect. Tables of rows drive many of the tests, with a trace naming the failing
// words where the message alone would not. The test of lost output calls HandleCommandLine itself,
// because it needs an output stream that fails. ParseWholeNumber and QuotedText are also called
// directly, without a command line.
struct CommandLine {
    int exitCode;
    GameOptions options;
    std::string out;
    std::string err;
};

// Reads the file from its start to its end and closes it, so the pointer is dead afterwards and a
// stream can be drained only once.
std::string Drain(std::FILE* file) {
    std::string text;
    // The writer left the position at the end, where a read would find nothing. C also requires a
    // repositioning or a flush between writing and reading the same stream.
    std::rewind(file);
    // c stays an int so that EOF differs from every byte; in a char, a byte 0xff could end the
    // text early.
    for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file))
        text += static_cast<char>(c);
    std::fclose(file);
    return text;
}

// Takes the vector by value because it adds a word to it. Only the pointers are copied, so the
// strings behind them must live until the call returns.
CommandLine Parse(std::vector<const char*> words) {
    // Fills the place of argv[0], which counts in the size: Parse({"--help"}) passes a count of 2.
    words.insert(words.begin(), "barnstorm");
    CommandLine result;
    // Two separate files, so that text sent to the wrong stream shows up as a failure.
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    result.exitCode =
        HandleCommandLine(static_cast<int>(words.size()), words.data(), &result.options, out, err);
    result.out = Drain(out);
    result.err = Drain(err);
    return result;
}

// One row: the words and the options they must give. A scale of 0 means none was given, while a
// seed of 0 is a real seed, so seedGiven has to tell "--seed 0" from no seed at all.
struct Started {
    std::vector<const char*> words;
    DisplayChoice display;
    int scale;
    bool seedGiven;
    std::uint32_t seed;
};

TEST(CommandLineTest, OptionsThatStartTheGame) {
    // The rows cover both spellings of a value (a word of its own or after '='), the later of two
    // conflicting options winning, and the upper ends 64 and 4294967295, the largest 32-bit
    // number. Hexadecimal is read too: 0x2A is 2 * 16 + 10 = 42. A closing "--" with nothing after
    // it still starts the game.
    const Started cases[] = {
        {{}, DisplayChoice::AsSaved, 0, false, 0},
        {{"--scale", "2"}, DisplayChoice::AsSaved, 2, false, 0},
        {{"--scale=3"}, DisplayChoice::AsSaved, 3, false, 0},
        {{"--scale", "64"}, DisplayChoice::AsSaved, 64, false, 0},
        {{"--fullscreen"}, DisplayChoice::Fullscreen, 0, false, 0},
        {{"--window"}, DisplayChoice::Window, 0, false, 0},
        {{"--fullscreen", "--window"}, DisplayChoice::Window, 0, false, 0},
        {{"--window", "--fullscreen", "--scale", "2"}, DisplayChoice::Fullscreen, 2, false, 0},
        {{"--seed", "7"}, DisplayChoice::AsSaved, 0, true, 7},
        {{"--seed", "0"}, DisplayChoice::AsSaved, 0, true, 0},
        {{"--seed=4294967295"}, DisplayChoice::AsSaved, 0, true, 4294967295u},
        {{"--seed", "0x2A"}, DisplayChoice::AsSaved, 0, true, 42},
        {{"--seed", "1", "--seed", "9"}, DisplayChoice::AsSaved, 0, true, 9},
        {{"--scale", "2", "--"}, DisplayChoice::AsSaved, 2, false, 0},
    };
    for (const Started& c : cases) {
        const CommandLine run = Parse(c.words);
        // Copied into strings first, because gtest prints a const char* with its address, which
        // would clutter the trace and change from run to run.
        SCOPED_TRACE(testing::PrintToString(std::vector<std::string>(c.words.begin(), c.words.end())));
        EXPECT_EQ(run.exitCode, StartGame);
        EXPECT_EQ(run.options.display, c.display);
        EXPECT_EQ(run.options.scale, c.scale);
        EXPECT_EQ(run.options.seedGiven, c.seedGiven);
        EXPECT_EQ(run.options.seed, c.seed);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "");
    }
}

TEST(CommandLineTest, LanguageIsJapaneseOrEnglishTheLastOneGivenAndOtherwiseTheLocales) {
    EXPECT_EQ(Parse({}).options.language, "");
    EXPECT_EQ(Parse({"--language", "en"}).options.language, "en");
    EXPECT_EQ(Parse({"--language=ja"}).options.language, "ja");
    // The second --language replaces the first even with another option between them, and the
    // scale of 2 given there survives.
    const CommandLine last = Parse({"--language", "ja", "--scale", "2", "--language", "en"});
    EXPECT_EQ(last.exitCode, StartGame);
    EXPECT_EQ(last.options.language, "en");
    EXPECT_EQ(last.options.scale, 2);
}

TEST(CommandLineTest, AReplayAndItsTiming) {
    const CommandLine played = Parse({"--replay", "my game.replay", "--scale", "2"});
    EXPECT_EQ(played.exitCode, StartGame);
    EXPECT_EQ(played.options.replayFile, "my game.replay");
    EXPECT_FALSE(played.options.timedemo);
    EXPECT_EQ(played.options.scale, 2);
    // Here --timedemo comes before the replay it needs, and alone it is refused, so that rule can
    // be judged only once all the words have been read.
    const CommandLine timed = Parse({"--timedemo", "--replay=a.replay"});
    EXPECT_EQ(timed.exitCode, StartGame);
    EXPECT_EQ(timed.options.replayFile, "a.replay");
    EXPECT_TRUE(timed.options.timedemo);
}

TEST(CommandLineTest, ScalingIsWholeOrFitAndTheLastOneGiven) {
    const struct {
        std::vector<const char*> words;
        ScalingChoice scaling;
    } cases[] = {
        {{}, ScalingChoice::AsSaved},
        {{"--scaling", "whole"}, ScalingChoice::Whole},
        {{"--scaling=fit"}, ScalingChoice::Fit},
        {{"--scaling", "fit", "--fullscreen", "--scaling", "whole"}, ScalingChoice::Whole},
    };
    for (const auto& c : cases) {
        const CommandLine run = Parse(c.words);
        SCOPED_TRACE(testing::PrintToString(std::vector<std::string>(c.words.begin(), c.words.end())));
        EXPECT_EQ(run.exitCode, StartGame);
        EXPECT_EQ(run.options.scaling, c.scaling);
    }
}

TEST(CommandLineTest, HelpAndVersionPrintToStdoutAndExitZero) {
    const CommandLine help = Parse({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.out, UsageText());
    EXPECT_EQ(help.err, "");
    // This list is kept by hand: an option added to the program is checked in the help only once
    // it is added here as well.
    for (const char* option : {"--scale N", "--scaling whole|fit", "--fullscreen", "--window", "--seed N",
                               "--language ja|en", "--replay FILE", "--timedemo", "--help", "--version"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option << " missing from the help";

    // A valid option before --version does not start the game; the version is still printed.
    const CommandLine version = Parse({"--scale", "2", "--version"});
    EXPECT_EQ(version.exitCode, 0);
    // rfind with position 0 can match only at the very start, so this asks whether the text begins
    // with the prefix.
    EXPECT_EQ(version.out.rfind("barnstorm ", 0), 0u) << version.out;
    EXPECT_EQ(version.out.back(), '\n');
    EXPECT_EQ(version.err, "");
}

// The help as a terminal shows it: no line past 79 columns; each option's text starts at one
// column, two spaces or more after the option, or on the line below when the option is too long
// for that (--scaling whole|fit); a text that goes on continues at that column.
TEST(CommandLineTest, HelpKeepsEachOptionsTextInItsColumnAndEveryLineWithin79Columns) {
    // Counted from 0. "  --language ja|en" is 18 long, so two spaces bring its text exactly to
    // column 20; "  --scaling whole|fit" is 21 long and must have its text on the next line.
    constexpr std::size_t Column = 20;
    std::vector<std::string> lines;
    std::istringstream help(UsageText());
    for (std::string line; std::getline(help, line);)
        lines.push_back(line);
    int options = 0;
    // True from an option's line to the next empty line. Only in that stretch are other lines held
    // to the column.
    bool inOptions = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        SCOPED_TRACE(line);
        EXPECT_LE(line.size(), 79u);
        if (line.rfind("  --", 0) == 0) {
            ++options;
            inOptions = true;
            // Starts after the two spaces of indent, which would otherwise be found as the gap
            // themselves.
            const std::size_t gap = line.find("  ", 2);
            if (gap == std::string::npos) { // the option alone: its text below
                // Stops the test before lines[i + 1] would read past the end.
                ASSERT_LT(i + 1, lines.size()) << "an option with no text";
                EXPECT_GT(line.size() + 2, Column) << "an option short enough to have its text beside it";
                EXPECT_EQ(lines[i + 1].find_first_not_of(' '), Column) << lines[i + 1];
            } else {
                EXPECT_EQ(line.find_first_not_of(' ', gap), Column);
            }
        } else if (inOptions && !line.empty()) {
            // The line below an option that stands alone comes through here as well, on the loop's
            // next turn.
            EXPECT_EQ(line.find_first_not_of(' '), Column) << "a text that goes on, at its column";
        } else if (line.empty()) {
            inOptions = false;
        }
    }
    // Without this, a help in which no line was recognised as an option would pass unchecked.
    EXPECT_GT(options, 0);
}

struct Refused {
    std::vector<const char*> words;
    const char* message; // the part of the message that names the mistake
};

TEST(CommandLineTest, MistakesPrintAMessageAndTheUsageToStderrAndExitTwo) {
    // A value is simply the next word, even one that looks like an option: "--scale --fullscreen"
    // refuses '--fullscreen' as a scale. After "--" even --help is a plain argument. "--help
    // --bogus" is a mistake, so a later bad word outweighs an earlier request for help. 65 and
    // 4294967296 are each one past the largest value taken.
    const Refused cases[] = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"-h"}, "unknown option '-h'"},
        {{"--bogus=1"}, "unknown option '--bogus'"},
        {{"level1"}, "unexpected argument 'level1'"},
        {{"-"}, "unexpected argument '-'"},
        {{"--", "--help"}, "unexpected argument '--help'"},
        {{"--scale"}, "--scale needs a value"},
        {{"--scale", "0"}, "not '0'"},
        {{"--scale", "65"}, "not '65'"},
        {{"--scale", "2x"}, "not '2x'"},
        {{"--scale", "-1"}, "not '-1'"},
        {{"--scale="}, "not ''"},
        {{"--scale", "--fullscreen"}, "not '--fullscreen'"},
        {{"--scaling", "stretch"}, "--scaling needs whole or fit, not 'stretch'"},
        {{"--scaling=Fit"}, "not 'Fit'"},
        {{"--scaling"}, "--scaling needs a value"},
        {{"--seed", "4294967296"}, "not '4294967296'"},
        {{"--seed", "99999999999999999999999"}, "not '99999999999999999999999'"},
        {{"--seed", "seven"}, "not 'seven'"},
        {{"--seed", "0x"}, "not '0x'"},
        {{"--fullscreen=yes"}, "--fullscreen takes no value"},
        {{"--language", "de"}, "--language needs ja or en, not 'de'"},
        {{"--language=EN"}, "not 'EN'"},
        {{"--language"}, "--language needs a value"},
        {{"--help", "--bogus"}, "unknown option '--bogus'"},
        {{"--replay"}, "--replay needs a value"},
        {{"--replay="}, "--replay needs a file"},
        {{"--timedemo"}, "--timedemo times a replay"},
        {{"--replay", "a.replay", "--seed", "3"}, "--seed cannot go with --replay"},
    };
    for (const Refused& c : cases) {
        const CommandLine run = Parse(c.words);
        SCOPED_TRACE(testing::PrintToString(std::vector<std::string>(c.words.begin(), c.words.end())));
        EXPECT_EQ(run.exitCode, UsageErrorExit);
        // Nothing goes to stdout, not even in the row that also asks for --help.
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err.rfind("barnstorm: ", 0), 0u) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(UsageText()), std::string::npos) << "no usage after the message";
    }
}

// The one reader of whole numbers that the command line, the settings and replays share.
TEST(ParseWholeNumber, WholeDigitsInRangeAndNothingElse) {
    // As the maximum it leaves the range check nothing to refuse, so the row one above it tests
    // overflow alone: wrapped to 64 bits, 18446744073709551616 would be 0 and pass as in range.
    constexpr std::uint64_t Top = UINT64_MAX;
    struct Case {
        const char* text;
        std::uint64_t min, max;
        // Reads bare digits as hexadecimal: "1F" is 1 * 16 + 15 = 31 with it and refused without
        // it. The 0x prefix is accepted either way.
        bool hexDigits;
        int result;
        std::uint64_t value;
    };
    const Case cases[] = {
        {"0", 0, 10, false, 0, 0},
        {"42", 0, 100, false, 0, 42},
        {"0x1F", 0, 100, false, 0, 31},
        {"0X1f", 0, 100, false, 0, 31},
        {"1F", 0, 100, true, 0, 31},
        {"0x1F", 0, 100, true, 0, 31},
        {"007", 0, 10, false, 0, 7},
        {"18446744073709551615", 0, Top, false, 0, Top},
        {"64", 1, 64, false, 0, 64},
        // Refused: out of range, not digits, or something around them.
        {"65", 1, 64, false, -1, 0},
        {"0", 1, 64, false, -1, 0},
        {"18446744073709551616", 0, Top, false, -1, 0},
        {"1F", 0, 100, false, -1, 0},
        {"2x", 0, 100, false, -1, 0},
        {"", 0, 100, false, -1, 0},
        {"0x", 0, 100, false, -1, 0},
        {"0x-1", 0, 100, false, -1, 0},
        {"0x+1", 0, 100, false, -1, 0},
        {"-1", 0, 100, false, -1, 0},
        {"+1", 0, 100, false, -1, 0},
        {" 1", 0, 100, false, -1, 0},
        {"1 ", 0, 100, false, -1, 0},
        {"1.5", 0, 100, false, -1, 0},
    };
    for (const Case& c : cases) {
        // A marker that no row expects as a value, so a refused text that still wrote to the
        // output is noticed below.
        std::uint64_t value = 12345;
        EXPECT_EQ(ParseWholeNumber(c.text, c.min, c.max, &value, c.hexDigits), c.result)
            << '"' << c.text << '"';
        EXPECT_EQ(value, c.result == 0 ? c.value : 12345) << '"' << c.text << '"';
    }
}

// A word of the command line reaches the terminal escaped and shortened: an escape sequence in it
// could rewrite what the terminal shows, and a value of a whole file would be echoed whole.
TEST(CommandLineTest, WordsInMessagesAreEscapedAndShortened) {
    // 122880 digits. Declared before the table because its rows keep pointers into this string.
    const std::string huge(120 * 1024, '7');
    // Some literals are split in two because a hex escape in C++ takes in every hex digit that
    // follows: unsplit, "\x9b31m" would read 9b31 as one number. In the expected messages the
    // doubled backslash is a single printed one.
    const struct {
        std::vector<const char*> words;
        const char* message;
    } cases[] = {
        {{"--scale", "\x1b[1A\x1b[2Kgone"}, "not '\\x1b[1A\\x1b[2Kgone'"},
        {{"--bogus\x9b"
          "31m"},
         "unknown option '--bogus\\x9b31m'"},
        {{"--seed", huge.c_str()}, "not '7777777777777777777777777777777777777777' (cut short)"},
        {{huge.c_str()}, "unexpected argument '7777777777777777777777777777777777777777' (cut short)"},
        {{"--language", "\xe2\x80\xae"
                        "en"},
         "not '\\u202een'"},
        {{"--language", "日本語"}, "not '日本語'"},
        {{"--scaling", "\x1b]0;owned\x07"}, "not '\\x1b]0;owned\\x07'"},
        {{"--scaling=\x1b[2J"}, "not '\\x1b[2J'"},
    };
    for (const auto& c : cases) {
        const CommandLine run = Parse(c.words);
        EXPECT_EQ(run.exitCode, UsageErrorExit);
        // Only the first line is the message; the usage after it would spoil the length check.
        const std::string message = run.err.substr(0, run.err.find('\n'));
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
        EXPECT_LT(message.size(), 200u);
        // Goes over the usage too. The cast matters where char is signed: the bytes of 日本語 are
        // above 0x7f and would compare as negative.
        for (const char byte : run.err)
            EXPECT_TRUE(byte == '\n' || static_cast<unsigned char>(byte) >= 0x20) << message;
    }
}

// What the program prints when asked must reach its reader whole, or the exit status says it did
// not: `barnstorm --help > /dev/full` is no success.
TEST(CommandLineTest, HelpOrVersionThatCannotBeWrittenFailsWithAMessage) {
    for (const char* word : {"--help", "--version"}) {
        SCOPED_TRACE(word);
        // On Linux each write to this device fails for want of space. Stdio buffers, so the
        // failure may show only when the text is flushed, and the call must find it before
        // returning.
        std::FILE* full = std::fopen("/dev/full", "w");
        ASSERT_NE(full, nullptr);
        std::FILE* err = std::tmpfile();
        const char* words[] = {"barnstorm", word};
        GameOptions options;
        EXPECT_EQ(HandleCommandLine(2, words, &options, full, err), OutputLostExit);
        std::fclose(full);
        const std::string said = Drain(err);
        EXPECT_EQ(said.rfind("barnstorm: the ", 0), 0u) << said;
        // The match ends at the opening parenthesis, so what follows it is left unchecked.
        EXPECT_NE(said.find("could not be written whole ("), std::string::npos) << said;
    }
}

// The text of a message: quoted, with whatever a terminal would act on escaped, and cut short.
TEST(QuotedTextTest, EscapesWhatATerminalActsOnAndCutsLongText) {
    const struct {
        std::string text;
        const char* quoted;
    } cases[] = {
        {"plain", "\"plain\""},
        {"say \"hi\" \\ bye", "\"say \\\"hi\\\" \\\\ bye\""},
        {"\x1b]0;title\x07", "\"\\x1b]0;title\\x07\""},
        {"a\nb\rc\td", "\"a\\x0ab\\x0dc\\x09d\""},
        {"\xc2\x9b"
         "2J",
         "\"\\u009b2J\""}, // C1 CSI, as UTF-8
        {"\x9b"
         "2J",
         "\"\\x9b2J\""}, // C1 CSI, a lone byte
        {"\xe2\x80\xae"
         "txt.exe",
         "\"\\u202etxt.exe\""},                                    // right-to-left override
        {"\xc0\xaf\xed\xa0\x80", "\"\\xc0\\xaf\\xed\\xa0\\x80\""}, // overlong, surrogate
        {"ゲーム", "\"ゲーム\""},
        {std::string(40, 'x'), "\"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\""},
        {std::string(41, 'x'), "\"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\" (cut short)"},
        {std::string(1 << 20, '\x1b'), nullptr},
    };
    for (const auto& c : cases) {
        const std::string quoted = QuotedText(c.text);
        if (c.quoted) {
            EXPECT_EQ(quoted, c.quoted);
        }
        EXPECT_LE(quoted.size(), 2 + QuotedChars * 6 + 13) << quoted;
        EXPECT_EQ(quoted.find('\x1b'), std::string::npos);
    }
    // The third argument chooses the quote mark, and it is that mark which gets escaped inside the
    // text.
    EXPECT_EQ(QuotedText("it's", false, '\''), "'it\\'s'");
    // With true the note is added although one character is far below the limit.
    EXPECT_EQ(QuotedText("x", true), "\"x\" (cut short)");
}

} // namespace
