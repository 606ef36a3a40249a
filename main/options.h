// The command line: what a player can ask for when starting barnstorm. Read once by main() before
// anything else starts, so that --help, --version and a mistyped option never open a window.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// The exit code of a usage error (an unknown option, a bad or missing value).
constexpr int UsageErrorExit = 2;
// The exit code when the help or the version could not be written whole (stdout on a full disk).
constexpr int OutputLostExit = 1;
// What HandleCommandLine returns when the game should start.
constexpr int StartGame = -1;

// The display the player asked for; AsSaved leaves it to the saved settings.
enum class DisplayChoice { AsSaved, Window, Fullscreen };
// How the picture fills a larger screen; AsSaved leaves it to the saved settings.
enum class ScalingChoice { AsSaved, Whole, Fit };

struct GameOptions {
    bool help = false;
    bool version = false;
    DisplayChoice display = DisplayChoice::AsSaved; // the last of --fullscreen / --window wins
    int scale = 0;                                  // --scale N; 0 when not given (the saved scale)
    ScalingChoice scaling = ScalingChoice::AsSaved; // --scaling whole|fit
    bool seedGiven = false;                         // --seed N; otherwise the clock seeds the storm
    std::uint32_t seed = 0;
    std::string language;   // --language ja|en; empty: the locale decides
    std::string replayFile; // --replay FILE: play it back instead of the game
    bool timedemo = false;  // --timedemo (only with --replay): unpaced, timed
    std::string linkFile;   // --link FILE: print the text of a link to the run FILE recorded
};

// Reads argv[1] to argv[argc - 1] into *options: "--name value" or "--name=value", "--" ends the
// options. Returns false with a one-line message in *error at the first mistake.
bool ParseOptions(int argc, const char* const* argv, GameOptions* options, std::string* error);

// Every option with its help line, as --help prints it.
std::string UsageText();

// What main() does with its arguments: prints the help or the version to out (returns 0, or
// OutputLostExit with a line on err when out could not take it), or the message and the usage to err
// (returns UsageErrorExit), or fills *options and returns StartGame.
int HandleCommandLine(int argc, const char* const* argv, GameOptions* options, std::FILE* out,
                      std::FILE* err);
