// The kit: barnstorm's multimedia layer. The game sees only this header (and the list of keys it
// includes, kit/keys.h); everything behind it (SDL2, SDL_ttf, vorbisfile, fontconfig) stays inside
// kit/.
//
// Conventions: operations return 0 for success and -1 for failure unless stated otherwise.
// Colours are 0-255 per channel. Screen coordinates are pixels of the 640x480 back buffer,
// x to the right, y downward.
#pragma once

#include "kit/keys.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// ---- Window and messages ----------------------------------------------------------------------

constexpr int ScreenWidth = 640;
constexpr int ScreenHeight = 480;

// Called by the shell (main/) before KitInit: 1 opens a window (the game always asks for one), 0
// asks for full screen.
int ChangeWindowMode(int windowed);

// The player's choice of display, made by the shell from the command line before KitInit: a window
// scale times 640x480 (0 for the scale saved last), and the window or the whole screen (AsSaved for
// the one saved last). Either overrides the settings and what the game asks of ChangeWindowMode, and
// is saved in the settings as the player's latest choice.
constexpr int DisplayAsSaved = 0;
constexpr int DisplayWindow = 1;
constexpr int DisplayFullscreen = 2;
constexpr int MaxWindowScale = 64;
void ChooseDisplay(int display, int scale);
// The player's choice, from the command line, of how the picture fills a screen larger than it:
// whole multiples of 640x480 (crisp, with a black border) or the screen's whole height, scaled sharply
// (AsSaved: the choice saved last; when none, fit on the whole screen and whole multiples in a window).
// Overrides the settings and is saved as the player's latest choice.
constexpr int ScalingAsSaved = 0;
constexpr int ScalingWhole = 1;
constexpr int ScalingFit = 2;
void ChooseScaling(int scaling);

// Called by the shell before KitInit, from --language: "ja" or "en" chooses the language of texts
// and pictures; null or "" leaves it to the locale (LC_ALL, else LC_MESSAGES, else LANG): Japanese
// for a Japanese locale and for C/POSIX, English for every other. Returns -1, changing nothing, for
// any other name.
int SetLanguage(const char* language);
// The language KitInit chose: "ja" (the game as written) or "en". Read by tests.
const char* GetLanguage();

// Called by main() of the game and of the tools before anything else: makes the process safe to run
// however it was started (standard streams closed, output to a pipe nobody reads any more, a
// file-size limit set by ulimit -f). A write that cannot be done then fails as on a full disk, with
// EPIPE or EFBIG, where the signal (SIGPIPE, SIGXFSZ) would have ended the program without a word;
// every writer handles that failure: Log.txt and replays are told of once, and play goes on.
void KitPrepareProcess();

// Called by the shell at start-up, and by tests and tools before they run game code. Opens the
// window (title "DxLib", 640x480 client area, 16-bit colour back buffer), starts drawing, text, sound
// and the input devices, and creates Log.txt in the working directory.
// Returns 0, or -1 when the kit cannot start (no display, for instance).
int KitInit();
// Why the last KitInit failed, in one plain sentence for a player ("no display: DISPLAY is not
// set"); "" when it did not fail. main() prints it when the game cannot start.
const char* KitStartFailure();

// Shuts everything down and closes the window. Called once by the shell, after the last scene (and
// by tests and tools when they are done).
int KitEnd();

// Called by every scene once a pass of its loop, and by the input layer before it reads the devices.
// Handles pending window messages. Returns 0 normally and -1 on this and every later call once the
// window is closing. While the window is inactive or minimised it keeps handling messages until the
// window is active again (or closing), so the game stands still.
int PumpMessages();

// Called by the shell once, after KitInit: handler runs when the player may be leaving without the
// window being closed (the browser's tab hidden, reloaded or closed, after which the page may be
// dropped without another word). It keeps what must outlast that, at once: the game under way. On
// the desktop it is never called: closing the window ends the game through PumpMessages.
void SetLeavingHandler(void (*handler)());

// ---- Settings ----------------------------------------------------------------------------------
// The player's choices that outlast a run (the display, the scale, ...), kept as key=value lines in
// settings.conf in the player's folder for settings (see below). KitInit reads the file afresh; a file that
// cannot be read, or a line in it that is not key=value, is logged and ignored, never fatal.
// Keys and values are single lines of printable text, without surrounding blanks; a key has no '='.
// Called by the kit's own display and mute, which remember the player's choices, and by tests; the
// game never calls them.

// The value of key, or fallback when there is none. The text stays valid until the key is set again.
const char* GetSetting(const char* key, const char* fallback);
// A whole number from min to max, or fallback when the value is missing or anything else.
int GetSettingNumber(const char* key, int min, int max, int fallback);
// Sets key to value and, when that changes it, writes it to the file at once, atomically (a crash
// while saving leaves the old file or the new, never half of one). Only that key's line is written:
// the file is read again just before, so comments, other lines and what another copy of the game
// saved meanwhile stay as they are; a settings.conf that is a symbolic link stays one (its target is
// written). Returns 0, or -1 for a key or value that is not allowed, or when the file cannot be
// written: that is logged once, and the value holds until the game ends.
int SetSetting(const char* key, const char* value);

// ---- The game as written, and its enhancements ----------------------------------------------------
// Every enhancement around the game (remapped keys, a question before quitting, sound effects,
// progress, results, a ghost, a timer, ...) is an option in the settings, absent by default: absent
// is the game as written. One switch, as_written=1 ("the game as written" in the pause menu's
// options), turns every one of them off at once without forgetting them; turned off again, the
// player's own choices are back. Asked by the kit, and by the shell where it draws or plays extras.
constexpr const char* AsWrittenSetting = "as_written";
// Whether the enhancement whose setting is key (1 = on, 0 or absent = off) is on: false whenever
// as_written is 1.
bool EnhancementOn(const char* key);
// An enhancement's level (a volume, say): the setting key as a whole number from min to max, or
// asWritten when it is absent or anything else, and always asWritten while as_written is 1.
int EnhancementLevel(const char* key, int min, int max, int asWritten);

// ---- The pause menu ------------------------------------------------------------------------------
// P, Pause and a pad's Start open the kit's own menu over the dimmed frame: Resume, Options, the
// pages added below, Quit. The options (music and effects volume, window scale, full screen,
// scaling, language, the controls, asking before quitting, the switches added below, the game as
// written) are saved in the settings at once. The game stands still while it is open, as paused.
//
// The settings it writes, all absent by default (the game as written): music_volume and
// effects_volume (0-10; absent: 10 for the music, 0 for the effects, which are then off), ask_quit
// (1: Escape asks first), confirm_enter_space (1: Enter and Space confirm as Z does), keys.left,
// keys.right, keys.up, keys.down, keys.jump (one or two key names as kit/keys.h spells them, by a
// comma: "X,Space"; or none) and pad.left ... pad.jump (a pad button 1-24, or none), language (ja,
// en: from the next start, below the command line's --language) and as_written (see above).
//
// Another part's switch (progress, results, ghost, timer) is one line where that part starts,
// before the menu first opens: AddMenuSwitch("ghost", TranslateLater("...")) puts the switch of that
// setting among the options (on: 1), in the catalogue's words, and EnhancementOn("ghost") is then
// the player's choice. A second call for the same setting only changes the label. The effects'
// volume has its own entry already: the mixer reads EnhancementLevel("effects_volume", 0, 10, 0).
// -1 when eight switches are there already.
int AddMenuSwitch(const char* setting, const char* label);
// A page made of lines (the records): an entry of the menu's first page, labelled in the catalogue's
// words, that shows the text the function gives each time it opens, one line per '\n', already
// translated, as a list the player scrolls. A second call with the same label replaces the function.
// -1 when eight pages are there already.
int AddMenuPage(const char* label, std::string (*text)());

// ---- The player's folders ----------------------------------------------------------------------
// Where the game keeps what outlasts a run: the settings (the kit's) and what the game records of
// its own accord (the shell's replays). On Linux ${XDG_CONFIG_HOME:-~/.config}/barnstorm and
// ${XDG_STATE_HOME:-~/.local/state}/barnstorm, ~ being HOME or, without one, the user's home in the
// passwd database.
constexpr int UserFolderSettings = 0;
constexpr int UserFolderState = 1;
// Writes the folder of that kind into buffer (not made here). Returns 0, or -1 when the player has
// no home to keep it in, or it does not fit in size bytes.
int GetUserFolder(int kind, char* buffer, int size);
// Makes path (a folder in one of the above) and its missing parents, each open to the player alone.
// Returns 0, or -1 with why (at most size bytes) saying what stopped it.
int MakeUserFolder(const char* path, char* why, int size);
// For the help: the folder of that kind as this system's players would write it, ending in its
// separator ("${XDG_CONFIG_HOME:-~/.config}/barnstorm/" on Linux, "%APPDATA%\\barnstorm\\" on Windows),
// and where they read more of the game ("man 6 barnstorm", "README.txt beside barnstorm.exe").
const char* UserFolderAsShown(int kind);
const char* ManualAsShown();

// ---- Frame timing ------------------------------------------------------------------------------

// Called by every scene once a frame, when the frame is drawn. Shows the back buffer and waits for
// the next retrace. Retraces come 60 times a second on every display (vsync on a 60 Hz display, an
// absolute-deadline timer otherwise); never faster.
int PresentFrame();

// Called by the menus after each picture and by the stage loop (at its start, after the ending).
// Waits for count whole retraces while handling messages.
int WaitRetrace(int count);

// Frames presented since KitInit. The replay recorder and player tell the frames apart by it.
std::uint32_t PresentedFrameCount();
// Retraces WaitRetrace has waited for since KitInit (none while frames are not paced): the replay
// player times a frame without the waits of the scenes between frames.
std::uint32_t WaitedRetraceCount();
// A steady clock in seconds that stops while the game stands still (paused, at the pause menu or the
// question before quitting, its window inactive): the replay player times a frame, and the timedemo
// its whole playback, by it, so that a pause is never taken for a slow frame. The platform's clock:
// the real one in the game, the headless platform's counted one in the tests.
double PlayingSeconds();
// Rows of the game's frames presented (ScreenHeight a frame) that differed from the frame before,
// counted since the program started: what a platform sending only the changed rows sends. The
// timedemo prints their share.
std::uint64_t ChangedRowCount();

// Called by the shell for --timedemo. 1 (the default) holds 60 frames a second as above. 0 lets
// PresentFrame show the frame and return at once and WaitRetrace only handle messages, for timing a
// replay as fast as the machine goes.
int SetFramePacing(int paced);

// ---- Drawing -----------------------------------------------------------------------------------

using ImageHandle = int; // -1 when loading failed; drawing it draws nothing
constexpr ImageHandle InvalidImage = -1;
constexpr int DrawTargetBackBuffer = -2; // the only draw target there is

// Called once by LoadAssets.
int SetDrawTarget(int target);
// The colour ClearScreen fills with. Set by LoadAssets, and by each scene as it starts.
int SetClearColour(int r, int g, int b);
// Called by every scene before it draws a frame. Fills the back buffer with the clear colour; the
// draw brightness does not apply.
int ClearScreen();
// Called by the title and by the stage loop (the background). Top-left corner at (x, y).
// transparent != 0 leaves out the transparent colour.
int DrawImage(int x, int y, ImageHandle image, int transparent);
// Centred on (x, y), scaled, rotated by angle radians, mirrored left to right when mirror != 0. The
// character select draws with the int form, the stage loop (animal, debris, dog) with the float form.
int DrawImageRotated(int x, int y, double scale, double angle, ImageHandle image, int transparent,
                     int mirror);
int DrawImageRotatedF(float x, float y, double scale, double angle, ImageHandle image, int transparent,
                      int mirror);
// Called by the stage loop for its fades. Scales the colours of every image and text drawn
// afterwards by r/255, g/255, b/255.
int SetDrawBrightness(int r, int g, int b);
// The brightness set last, for the stage's save of its state (the fade's dimming carries from one
// frame to the next).
int GetDrawBrightness(int* r, int* g, int* b);

// ---- Images ------------------------------------------------------------------------------------
// Loaded once, by LoadAssets (the picture catalogue), except the ending's picture.

// The colour that pictures loaded from now on leave out when drawn with transparency.
int SetTransparentColour(int r, int g, int b);
// Loads a BMP picture. flags: 0 for the default loading. Returns its handle, or -1.
ImageHandle LoadImage(const char* path, int flags);
// Cuts a picture into count frames of width x height, across x down, left to right then top to
// bottom, and writes their handles to handles[0..count-1] (-1 each when the file cannot be loaded).
int LoadImageStrip(const char* path, int count, int across, int down, int width, int height,
                   ImageHandle* handles, int flags);
// Loads a picture, draws it with its top-left corner at (x, y) and lets it go again. Called by the
// stage loop for the ending's picture.
int LoadAndDrawImage(int x, int y, const char* path, int transparent);
// Called before KitInit with the pictures LoadImage and LoadImageStrip will be asked for, and the
// transparent colour they will be loaded with: they are read and made ready beside the kit's start
// (on a thread of their own where the OS has threads, while SDL opens the window), and the loads take
// them as they would have loaded them. A picture that could not be made ready is loaded by the load
// itself, which logs why, as ever.
void PrefetchPictures(const char* const* paths, int count, int r, int g, int b);
// Writes the picture's size; writes nothing and returns -1 for an invalid handle.
int GetImageSize(ImageHandle image, int* width, int* height);

// ---- Text --------------------------------------------------------------------------------------

using Colour = std::uint32_t;

// Texts are drawn by the scenes: the menus' key hints, the stage's story, hit-point bar and
// countdown.

// Pixel size of the default font (fixed pitch, shows Japanese, not anti-aliased); 16 at start.
int SetTextSize(int size);
Colour MakeColour(int r, int g, int b);
// UTF-8 text with its top-left corner at (x, y). The edge colour has no effect on the default font.
int DrawText(int x, int y, const char* text, Colour colour, Colour edgeColour);
// The width in pixels DrawText would take for the text at the current text size (0 with no font).
// Called by the menus to centre their key hints.
int GetTextWidth(const char* text);
// printf-style; draws the result as DrawText does. Called by the stage loop for the countdown.
int DrawTextFormat(int x, int y, Colour colour, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 4, 5)))
#endif
    ;

// ---- Drawing beside the game -------------------------------------------------------------------
// The shell's extras (a progress bar, a result, a ghost, a timer) are drawn by the kit on its own
// copy of each frame presented, never into the back buffer: the game's frames, its traces and every
// test that reads the back buffer stay as they are. A frame the decorator draws nothing on is shown
// as the game drew it.

// Called by the shell, once: the function the kit calls at each PresentFrame, after the game's frame
// is kept and before it is shown (null: none). It draws with the Decorate calls below alone, and
// draws nothing when no extra is on. It may read the game's state; it must change none of it.
using FrameDecorator = void (*)();
void SetFrameDecorator(FrameDecorator decorator);
// Inside the decorator only (elsewhere they draw nothing and return -1). Coordinates are pixels of
// the 640x480 picture; the game's text size and brightness do not apply. Texts are UTF-8, already
// translated (Translate), in the kit's font at a pixel size of their own.
int DecorateText(int x, int y, int size, const char* text, Colour colour);
// A filled box, alpha 0 (invisible) to 255 (opaque) over what is beneath.
int DecorateBox(int x, int y, int width, int height, Colour colour, int alpha);
// An image centred on (x, y), scaled, turned by angle radians and mirrored as DrawImageRotatedF
// draws it, its transparent colour left out, at alpha 0 to 255 (the ghost: half-transparent).
int DecorateImage(float x, float y, double scale, double angle, ImageHandle image, int mirror, int alpha);
// The width DecorateText would take for the text at that size (0 with no font); anywhere.
int DecorationTextWidth(int size, const char* text);

// ---- Translation -------------------------------------------------------------------------------

// The text to draw for a text as written: its translation in the catalogue of the language KitInit
// chose, or the text itself (the same pointer) when the language is Japanese, no catalogue could be
// read or it has no entry. The result stays valid until KitEnd. Called by the scenes where they draw
// a text: every text the game draws is marked with it (`xgettext --keyword=Translate
// --keyword=TranslateLater`).
const char* Translate(const char* text);
// Marks a text held in a table (the stage's story) for the catalogue; it is passed through Translate
// where it is drawn.
constexpr const char* TranslateLater(const char* text) {
    return text;
}

// ---- Sound -------------------------------------------------------------------------------------

constexpr int PlayOnce = 1;
constexpr int PlayLoop = 3;

// Called by the title and by the stage loop (the stage's and the boss run's music).
// One music slot: stops and frees what was playing, then plays the Ogg Vorbis file from its start,
// once or looping, and returns at once. No audio device or an unreadable file means silence (and a
// line in Log.txt); the result is -1 only when the file cannot be opened as Ogg Vorbis.
int PlayAudioFile(const char* path, int mode);
// Stops and frees the music, ramped down to silence over a few milliseconds as at a change of track.
// Called by the soak between games and by tests; the game's scenes only ever change the track.
void StopMusic();
// Called by the developer tools, which have no one to hear the music: true opens each track as
// PlayAudioFile always does (a file that cannot be played is logged and refused alike) and decodes
// none of it, so it stays silent, until a track is played once the hold is let go (false). Returns
// whether the music was held before, for the caller to put back.
bool HoldMusic(bool hold);

// ---- Sound effects -----------------------------------------------------------------------------
// Short sounds mixed over the music, each decoded once when the kit starts from data/sfx/ (a missing
// or broken file is logged and stays silent). An enhancement: silent in the game as written.

// Numbered in order, EffectCount last, so that a new effect is counted (and needs its file in
// kit/core/effects.cpp, which a static_assert there checks).
enum Effect : int {
    EffectJumpCow,
    EffectJumpChicken,
    EffectLand,
    EffectHitLeaf, // a hit by each kind of debris, in the order of the kinds
    EffectHitTile,
    EffectHitWood,
    EffectHitStone,
    EffectHitDog,  // the sheepdog touches the animal
    EffectBark,    // the sheepdog leaps
    EffectDeath,   // the death fade begins
    EffectGoal,    // the animal passes the goal
    EffectVictory, // the chase is outlasted: the ending
    EffectMenuMove,
    EffectMenuConfirm,
    EffectCount
};
constexpr int MaxEffectVoices = 8; // effects sounding at once

// Called by the stage and the menus where something happens. Starts the effect at once over the
// music; with all voices busy it takes the place of the one nearest its end, and the same effect
// asked for twice within a frame sounds once. Changes nothing the game reads and draws no random
// number, so a game plays the same with effects on or off. Plays nothing while effects are held
// (below), under "the game as written" (settings key as_written=1), while the player's effects
// volume (effects_volume, 0 to 10; absent: 0) is 0, or for an effect whose file did not decode.
void PlayEffect(int effect);
// Called by whatever runs the stage's frames without a player to hear them (a ghost's simulated
// frames, the developer tools): true holds every effect until it is called again with false.
// Returns whether effects were held before, for the caller to put back.
bool HoldEffects(bool hold);

// ---- Random numbers ----------------------------------------------------------------------------

// MT19937 with the original 1998 seeding; an unseeded generator behaves as if seeded with 4357.
// Seeded by the shell at start-up (--seed, else the clock), and by tests and tools.
int SeedRandom(int seed);
// Called by the stage loop (debris, wind) and the sheepdog. A uniform integer from 0 to n inclusive:
// the high 32 bits of (32-bit output) * (n + 1).
int RandomUpTo(int n);
// The raw 32-bit output, for tests that check the generator against its reference sequence.
std::uint32_t RandomNext32();

// The generator's whole state: what a replay needs to continue the very same sequence, which a seed
// alone cannot give once numbers have been drawn. Called by the replay recorder and player.
constexpr int RandomStateWords = 624;
constexpr int RandomNeverSeeded = RandomStateWords + 1;
struct RandomState {
    std::uint32_t words[RandomStateWords];
    std::int32_t next; // the word drawn next, 0-624 (624: all used); RandomNeverSeeded before seeding
};
int GetRandomState(RandomState* state);
// -1 (and the generator untouched) when next is out of range.
int SetRandomState(const RandomState* state);
// The state SeedRandom(seed) and then `draws` numbers drawn leave, worked out aside: the generator
// itself is untouched. With FindRandomOrigin, what a link to a run writes instead of the 2.5 kB state.
int RandomStateAfter(std::uint32_t seed, std::uint64_t draws, RandomState* state);
// The seed and the number of draws since seeding that leave the generator in this state, looked for
// over at most maxDraws draws back (some 10 ms a million). Returns 0, or -1 when there are none (the
// state was set from elsewhere, or was seeded longer ago).
int FindRandomOrigin(const RandomState* state, std::uint64_t maxDraws, std::uint32_t* seed,
                     std::uint64_t* draws);

// ---- Numbers in text ---------------------------------------------------------------------------

// The number a whole text spells, read alike for the command line, the settings and replays:
// decimal, or hexadecimal after 0x or 0X (hexDigits: hexadecimal with or without it); no sign, no
// blank, nothing after the digits. Returns 0 with *value set when it lies from min to max, else -1
// and *value untouched.
int ParseWholeNumber(const char* text, std::uint64_t min, std::uint64_t max, std::uint64_t* value,
                     bool hexDigits = false);

// ---- Files of key=value lines -------------------------------------------------------------------
// The settings' form, which the shell's records share: each line key=value (blanks around either
// ignored), a comment (#...), a blank line, or something else that counts for nothing. Such a file
// is written back line by line, so that every line the writer does not change stays byte for byte.

// A line of such a file: its text (a carriage return before its end stays in it) and its end ("\n",
// or "" for a last line without one).
struct FileLine {
    std::string text;
    std::string end;
};
std::vector<FileLine> SplitFileLines(std::string_view text);
// The text without the spaces, tabs and carriage returns at either end.
std::string TrimmedBlanks(std::string_view text);
// The key of a key=value line, and its value in *value where given; "" for a comment, a blank line
// or anything else (no '=', a control character, a line longer than 1024 bytes).
std::string KeyOfLine(std::string_view line, std::string* value = nullptr);

// ---- Diagnostics -------------------------------------------------------------------------------

// Called by the stage modules and the scene sequence on a state that cannot occur: traps into an
// attached debugger, else writes a line to Log.txt. Either way the program carries on.
void RaiseDebugBreak();
// One line in Log.txt (printf-style). Called by the shell (the seed, the replay directory) and by
// the kit.
void LogLine(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

// Bytes from a file or the command line made fit for a message on a terminal or in Log.txt: in
// quotes (double unless quote says otherwise), every control character, invalid UTF-8 byte and bidirectional
// override escaped
// (\x1b, \u202e), no more than QuotedChars characters of it (" (cut short)" follows then, as it does
// when cut says the text was already cut). Called by the shell, the tools and the kit for messages
// about what they were given.
constexpr std::size_t QuotedChars = 40;
std::string QuotedText(std::string_view text, bool cut = false, char quote = '"');
// The same escaping without quotes and whole, for a path the player gave, which a message shows as
// it was typed.
std::string EscapedText(std::string_view text);
// What a terminal acts on escaped the same way in a whole line, backslashes and quotes left as they
// are: what the log and the messages on stderr pass every line through, so that no byte from
// outside reaches either raw, whichever part of a line it came in.
std::string EscapedLine(std::string_view line);

// Opens a file the player named (--replay FILE) for reading, without waiting on the way (a FIFO or
// a device would hold the program for ever) and only when it is a regular file. Null otherwise, with
// *why a short phrase ("it is not a regular file", "No such file or directory"). Called by the
// replay reader.
std::FILE* OpenRegularFile(const char* path, std::string* why);

// A whole file read into memory, opened as OpenRegularFile opens it and never more than a cap of
// it: NotOpened (with *why from the opening), TooLarge (it holds more than maxBytes; no more than a
// block past the cap was read, and *bytes is left empty), Unreadable (a read failed, *why says why)
// or Read. Called by the kit for the files it reads whole (the settings, the catalogue) and by the
// shell for the records: through the same guards as every file the kit reads (kit/core/files.h).
enum class WholeFile { Read, NotOpened, TooLarge, Unreadable };
WholeFile ReadCappedFile(const char* path, std::size_t maxBytes, std::string* bytes, std::string* why);

// Makes a new file for writing, never one that is there already (two copies of the game can then
// never write the same file), and holds it until it is closed: FileHeldOpen tells a program that
// looks meanwhile. Null otherwise, with *taken when the name is taken, and *why a short phrase.
// Called by the shell for the replay it records.
std::FILE* CreateNewFile(const char* path, bool* taken, std::string* why);
// Changes the file at path (in one of the player's folders, which must exist) as one step among all
// the copies of the game running at once: change reads the file as it is now and makes the text it
// is to hold, or returns false (with *why) to leave it; the kit then replaces the file by one holding
// that text, whole or not at all: whenever the program or the machine stops, the file is the old one
// or the new. No other copy changes the file between the read and the replace (or two copies adding
// a game each to the same old file would keep only the second's): it waits for this one, as this
// one waits for it, a second at the most, after which the change is made anyway and Log.txt says so.
// False with *why on failure, the old file then untouched. Called by the shell for the records.
bool ChangeWholeFile(const char* path, const std::function<bool(std::string* text, std::string* why)>& change,
                     std::string* why);
// Whether a file made by CreateNewFile is still open in a running program (a recording under way),
// rather than left behind by one that stopped.
bool FileHeldOpen(const char* path);

// Flushes the program's output (stdout, or a file it writes) and tells whether all of it was
// written. When some was lost (a full disk, /dev/full, a file-size limit) says so on stderr in one
// line on err, "PROGRAM: OUTPUT could not be written whole (No space left on device)"; a reader that went
// away (a pipe into head) is told of by the status alone. Called by the shell and the tools before
// they exit: whoever ran them must not take a cut output for the whole.
bool OutputWritten(std::FILE* stream, const char* program, const char* output = "the output",
                   std::FILE* err = stderr);

// ---- Device state, for the input layer ---------------------------------------------------------
// Keys are DirectInput scan codes (0-255, kit/keys.h names them). Joypads are numbered from 1 in the order
// they were attached, at most 16; a joypad that is removed frees its number without renumbering the others.
// Called by the input layer (input/) unless noted; tests and tools read them too.

constexpr int MaxJoypads = 16;

struct JoypadReading {
    int axisX;             // raw stick position, -32768 to 32767; negative is left
    int axisY;             // negative is up
    std::uint32_t buttons; // bit n-1 set while button n (1-based) is down
};

struct MouseReading {
    int buttons;          // bit 0 left, bit 1 right, bit 2 middle, ...
    int insideClientArea; // the pointer lies inside the 640x480 client area, edges included
    int x, y;             // where, in pixels of the 640x480 picture (the kit's pause menu reads it)
};

// The byte ReadKeyboard gives a key while it is down (0 while it is up), as DirectInput does.
constexpr std::uint8_t KeyDownBit = 0x80;
// Copies the keyboard state: KeyDownBit in keys[code] while that key is down. -1 when it cannot be
// read.
int ReadKeyboard(std::uint8_t keys[KeyCount]);
// Counts keyboard events since start-up; a change means new data.
std::uint32_t KeyboardEventCount();
// The highest joypad number in use (0 when none).
int GetJoypadCount();
// Reads joypad number (1-based). -1 when there is no such joypad or it cannot be read.
int ReadJoypad(int number, JoypadReading* reading);
std::uint32_t JoypadEventCount(int number);
int ReadMouse(MouseReading* reading);
// 1 while the window is the active one and not minimised.
int IsWindowActive();
// 1 once the window is closing. The shell asks it too, after a replay's playback.
int IsWindowClosing();
// Keeps handling messages while the window is inactive or minimised, until it is active again or
// closing. The kit's drawing calls it too, so that nothing is drawn while the game stands still.
void WaitForActiveWindow();
// A millisecond clock for device refresh and the any-key wait.
std::uint32_t MilliClock();
void SleepMilliseconds(int ms);
// Called by the any-key wait between its looks at the devices (each handles the messages first: a key,
// a button, the pointer, the window): sleeps until the next retrace is due. A menu that waits for a
// key wakes once a retrace, not every millisecond, and sees a key within a retrace.
void SleepUntilInput();
