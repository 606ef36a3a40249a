/*
 * Turns the command line into a GameOptions and writes the help. HandleCommandLine has
 * ParseOptions walk the words; each option is looked up in one table, and its row's function
 * checks the value and stores it. The first error ends the walk, with the options before it
 * already stored. UsageText builds its list from the same table, so a new row shows up in the help
 * too. --help and --version only set flags, answered once parsing has succeeded.
 */
#include "main/options.h"

#include "kit/kit.h"
#include "main/replay.h"
#include "main/version.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

// A word of the command line as a message shows it: quoted, escaped and shortened, since it may
// hold anything (an escape sequence, a whole file).
std::string Shown(const char* word) {
    return QuotedText(word, false, '\'');
}
// For the name in a word such as --sed=5, which has no terminator at the equals sign: the length
// keeps the value out of the message.
std::string Shown(const char* word, std::size_t length) {
    return QuotedText(std::string_view(word, length), false, '\'');
}

// One option. value is null for an option without an argument. Returns false with *error set.
using ApplyOption = bool (*)(GameOptions* options, const char* value, std::string* error);

struct OptionSpec {
    const char* name;
    const char* argument; // how the help names its value; null for an option that takes none
    const char* help;
    // ParseOptions passes a non-null value exactly when argument is set, so the rows with an
    // argument read it unchecked and the others leave it unnamed.
    ApplyOption apply;
};

// Every option barnstorm knows, in the order --help lists them. Adding an option is one row here
// (and a field in GameOptions).
const OptionSpec OptionSpecs[] = {
    {"--scale", "N", "window N times 640x480 (1 up to what fits the screen)",
     [](GameOptions* options, const char* value, std::string* error) {
         std::uint64_t scale = 0;
         if (ParseWholeNumber(value, 1, MaxWindowScale, &scale) != 0) {
             *error = "--scale needs a whole number from 1 to " + std::to_string(MaxWindowScale) + ", not " +
                      Shown(value);
             return false;
         }
         options->scale = static_cast<int>(scale);
         return true;
     }},
    {"--scaling", "whole|fit",
     "whole multiples of 640x480 (a window's default) or fit the screen's height (fullscreen's)",
     [](GameOptions* options, const char* value, std::string* error) {
         if (std::strcmp(value, "whole") != 0 && std::strcmp(value, "fit") != 0) {
             *error = std::string("--scaling needs whole or fit, not ") + Shown(value);
             return false;
         }
         // Only the two words are left here, so whatever is not fit is whole; a third word would
         // need its own case here as well as in the test above.
         options->scaling = std::strcmp(value, "fit") == 0 ? ScalingChoice::Fit : ScalingChoice::Whole;
         return true;
     }},
    {"--fullscreen", nullptr, "fill the screen (F11 or Alt+Enter switches while playing)",
     [](GameOptions* options, const char*, std::string*) {
         // Shares its field with --window, so the later of the two wins: --fullscreen --window
         // plays in a window.
         options->display = DisplayChoice::Fullscreen;
         return true;
     }},
    {"--window", nullptr, "play in a window",
     [](GameOptions* options, const char*, std::string*) {
         options->display = DisplayChoice::Window;
         return true;
     }},
    {"--seed", "N", "play the storm of seed N (0 to 4294967295) instead of the clock's",
     [](GameOptions* options, const char* value, std::string* error) {
         std::uint64_t seed = 0;
         if (ParseWholeNumber(value, 0, UINT32_MAX, &seed) != 0) {
             *error = "--seed needs a whole number from 0 to 4294967295, not " + Shown(value);
             return false;
         }
         options->seed = static_cast<std::uint32_t>(seed);
         // Kept apart from the number because 0 is a seed like the others and could not mean "none
         // given".
         options->seedGiven = true;
         return true;
     }},
    {"--language", "ja|en", "texts and pictures in Japanese (as written) or English, whatever the locale",
     [](GameOptions* options, const char* value, std::string* error) {
         if (std::strcmp(value, "ja") != 0 && std::strcmp(value, "en") != 0) {
             *error = "--language needs ja or en, not " + Shown(value);
             return false;
         }
         options->language = value;
         return true;
     }},
    {"--replay", "FILE",
     "play a recorded game back, from a replay or a link to a run (Escape stops it), then exit",
     [](GameOptions* options, const char* value, std::string* error) {
         // An empty name, as --replay= gives, would look later like no --replay at all, since the
         // field's emptiness is what tells; the game would start instead of a playback.
         if (!*value) {
             *error = "--replay needs a file";
             return false;
         }
         options->replayFile = value;
         return true;
     }},
    {"--link", "FILE",
     "print the text of a link to the run a replay recorded (for the page's #run=), then exit",
     [](GameOptions* options, const char* value, std::string* error) {
         // Refused for the same reason as an empty --replay: main goes by whether linkFile is
         // empty.
         if (!*value) {
             *error = "--link needs a replay file";
             return false;
         }
         options->linkFile = value;
         return true;
     }},
    {"--timedemo", nullptr, "with --replay: play it as fast as it goes and print frames per second",
     [](GameOptions* options, const char*, std::string*) {
         options->timedemo = true;
         return true;
     }},
    {"--help", nullptr, "show this help and exit",
     [](GameOptions* options, const char*, std::string*) {
         options->help = true;
         return true;
     }},
    {"--version", nullptr, "show the version and exit",
     [](GameOptions* options, const char*, std::string*) {
         options->version = true;
         return true;
     }},
};

// The lengths are compared first so that a beginning is no match: neither --scal nor --scaling
// finds --scale. Returns null for a name that is not in the table.
const OptionSpec* FindOption(const char* name, std::size_t length) {
    for (const OptionSpec& entry : OptionSpecs)
        if (std::strlen(entry.name) == length && std::strncmp(entry.name, name, length) == 0) return &entry;
    return nullptr;
}

} // namespace

bool ParseOptions(int argc, const char* const* argv, GameOptions* options, std::string* error) {
    for (int i = 1; i < argc; ++i) {
        const char* word = argv[i];
        if (std::strcmp(word, "--") == 0) {
            if (i + 1 < argc) {
                *error = "unexpected argument " + Shown(argv[i + 1]);
                return false;
            }
            return true;
        }
        // An empty word is refused by the first test, which also keeps the second from reading
        // past its end; a lone - is refused by the second.
        if (word[0] != '-' || word[1] == '\0') {
            *error = "unexpected argument " + Shown(word);
            return false;
        }
        // The first equals sign splits the word, so a value may hold more of them: --replay=a=b
        // names the file a=b.
        const char* equals = std::strchr(word, '=');
        const std::size_t nameLength = equals ? static_cast<std::size_t>(equals - word) : std::strlen(word);
        const OptionSpec* entry = FindOption(word, nameLength);
        if (!entry) {
            *error = "unknown option " + Shown(word, nameLength);
            return false;
        }
        const char* value = nullptr;
        if (entry->argument) {
            if (equals) {
                value = equals + 1;
            } else if (i + 1 < argc) {
                // Takes the next word whatever it looks like, even one starting with a dash, and
                // steps over it so that the loop does not read it as an option.
                value = argv[++i];
            } else {
                *error =
                    std::string(entry->name) + " needs a value (" + entry->name + " " + entry->argument + ")";
                return false;
            }
        } else if (equals) {
            *error = std::string(entry->name) + " takes no value";
            return false;
        }
        if (!entry->apply(options, value, error)) return false;
    }
    // Tested after the loop, not in the row, so that --timedemo may stand before --replay.
    if (options->timedemo && options->replayFile.empty()) {
        *error = "--timedemo times a replay: give it --replay FILE";
        return false;
    }
    // --timedemo need not be named here: the test above lets it through only with --replay, which
    // this one refuses.
    if (!options->linkFile.empty() && (!options->replayFile.empty() || options->seedGiven)) {
        *error = "--link only prints a link: it takes no --replay or --seed";
        return false;
    }
    if (options->seedGiven && !options->replayFile.empty()) {
        *error = "--seed cannot go with --replay: a replay brings its own storm";
        return false;
    }
    return true;
}

namespace {

// The help is laid out as a terminal's reader expects: each option's text starts at one column,
// beside the option where the option leaves it two spaces, else on the line below; no line is
// longer than 79 columns, and a text that goes on continues at its column.
constexpr std::size_t HelpTextColumn = 20;
constexpr std::size_t HelpWidth = 79;

// Appends the words of text to *out, whose last line is `column` columns long, breaking lines
// between words; a line it starts is indented to `indent`. A word longer than a line stays whole.
void AppendWrapped(std::string* out, std::string_view text, std::size_t column, std::size_t indent) {
    // False at the start of a line, where a word gets neither a space nor a break before it; so a
    // word too long for the width goes out whole and leaves no blank line above it.
    bool lineHasWords = false;
    while (!text.empty()) {
        // The last word has no space after it: find then gives npos, which min turns into the
        // text's length. The min below likewise keeps remove_prefix within the text.
        const std::size_t end = std::min(text.find(' '), text.size());
        const std::string_view word = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        // Two spaces in a row give an empty word; skipping it prints them as one.
        if (word.empty()) continue;
        // The 1 is the space before the word: at column 70 a word of 8 letters still fits (79),
        // one of 9 starts a new line.
        if (lineHasWords && column + 1 + word.size() > HelpWidth) {
            out->append(1, '\n').append(indent, ' ');
            column = indent;
            lineHasWords = false;
        }
        if (lineHasWords) {
            *out += ' ';
            ++column;
        }
        *out += word;
        column += word.size();
        lineHasWords = true;
    }
    *out += '\n';
}

} // namespace

std::string UsageText() {
    std::string text = "usage: barnstorm [OPTION]...\n"
                       "Flee a storm-wrecked farm as a cow or a chicken.\n\n";
    for (const OptionSpec& entry : OptionSpecs) {
        std::string left =
            std::string("  ") + entry.name + (entry.argument ? std::string(" ") + entry.argument : "");
        // The 2 is the gap before the text. "  --language ja|en" is 18 long and just fits beside
        // its text; "  --scaling whole|fit" is 21, so its text starts on the line below.
        if (left.size() + 2 > HelpTextColumn)
            left.append(1, '\n').append(HelpTextColumn, ' ');
        else
            left.resize(HelpTextColumn, ' ');
        text += left;
        // Both branches above leave the last line exactly HelpTextColumn long, which is the column
        // AppendWrapped has to be told.
        AppendWrapped(&text, entry.help, HelpTextColumn, HelpTextColumn);
    }
    // Where the player's files are, in the words of the system the game runs on.
    text += '\n';
    AppendWrapped(
        &text,
        std::string("The display, scale and scaling chosen last are remembered in ") +
            UserFolderAsShown(UserFolderSettings) + "settings.conf. Every stage played is recorded in " +
            UserFolderAsShown(UserFolderState) + "replays (the latest " + std::to_string(ReplaysKept) +
            " are kept). The game writes Log.txt in the folder it runs from.",
        0, 0);
    AppendWrapped(&text, std::string("Keys and more: ") + ManualAsShown() + ".", 0, 0);
    return text;
}

// Returns StartGame when the program should go on, else the exit code to end with. Errors go to
// err with the usage after them; the help and the version asked for go to out.
int HandleCommandLine(int argc, const char* const* argv, GameOptions* options, std::FILE* out,
                      std::FILE* err) {
    std::string error;
    if (!ParseOptions(argc, argv, options, &error)) {
        std::fprintf(err, "barnstorm: %s\n%s", EscapedLine(error).c_str(), UsageText().c_str());
        return UsageErrorExit;
    }
    // Comes before the version, so --version --help shows only the help.
    if (options->help) {
        std::fputs(UsageText().c_str(), out);
        // Output that could not be written gives OutputLostExit instead of 0, so that a script
        // does not take a lost help for a printed one.
        return OutputWritten(out, "barnstorm", "the help", err) ? 0 : OutputLostExit;
    }
    if (options->version) {
        std::fprintf(out, "barnstorm %s\n", GameVersion);
        return OutputWritten(out, "barnstorm", "the version", err) ? 0 : OutputLostExit;
    }
    return StartGame;
}
