// The operating system under the kit: what differs between one OS family and another, behind one
// seam. Exactly one file defines every function below, picked when the kit is built (the CMake
// variable BARNSTORM_OS): kit/os/posix.cpp and its posix_*.cpp for Linux and the other Unix systems
// (XDG folders, fontconfig, /proc), kit/os/windows.cpp for Windows (%APPDATA%, the fonts folder, Win32
// files), kit/os/web.cpp for the browser (emscripten: in-memory files, the font packed with the page, one
// thread). Everything else in the kit is the same code on every OS.
//
// The seam speaks in plain paths (UTF-8), std::string and std::FILE: no descriptor, no mode bits, no
// other type of one OS. A function that can fail says why in a short phrase for Log.txt ("it is a
// directory", "Permission denied"), never a code.
#pragma once

#include <SDL_ttf.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

struct SDL_Rect;
struct SDL_Surface;
struct SDL_Window;

// ---- The process -------------------------------------------------------------------------------

// Called by KitPrepareProcess, first thing in main: makes the process safe to run whatever state it
// was started in (standard streams that are closed are opened on nothing, so that no file the game
// opens later takes their place; output nobody reads, or a write past the file-size limit, no longer
// ends the program: the write fails instead). On Windows also: DLLs from Windows' own folder only,
// the console the program was started from for its output, and SDL's sound drivers in an order that
// never keeps the window waiting.
void OsHardenProcess();
// Called by SetLeavingHandler (kit/kit.h): where a player can leave without closing the window (the
// browser's page hidden or unloaded), handler runs then; elsewhere it is never called.
void OsSetLeavingHandler(void (*handler)());
// The name the program was started by, for messages on stderr ("barnstorm").
const char* OsProgramName();
// Called by RaiseDebugBreak: whether a debugger is attached to the process, and, when one is, stops
// in it.
bool OsDebuggerAttached();
void OsBreakIntoDebugger();

// Called by the SDL platform before SDL starts: every way the system asks a process to end, which
// would otherwise end it on the spot (the recording of a stage left half written), asks the game to
// end as closing its window does instead: on Unix the signals whose default is to end it (TERM, INT,
// HUP: the terminal closed, QUIT, USR1, USR2, ALRM; PIPE is ignored from the start, a write to
// nobody failing instead); on Windows the console's Ctrl+C, Ctrl+Break and its window closed.
void OsCatchEndRequests();
// What asked the game to end ("SIGHUP", "the console window closed"), or null while nothing has.
const char* OsEndRequested();
// Called by the SDL platform at the kit's start, before the kit starts a thread of its own: the
// environment may be changed only while no other thread reads it (setenv under a thread in getenv,
// as the font search's fontconfig is while SDL's video starts, reads freed memory). On X11 SDL
// opens an input method, which reads and parses the locale's whole table of compose sequences
// (thousands of lines, a third of SDL's start) for text entry; the game reads keys and enters no
// text, and starts no other program, so that table is left unread for the whole run.
void OsSetVideoEnvironment();
// Called by the SDL platform once the window has opened: watches for the display going away (an X
// server that ends or drops the connection) so that the game ends as if closed rather than being
// ended where it stands by the display's library; OsDisplayLost tells when it has gone.
void OsWatchDisplay(SDL_Window* window);
bool OsDisplayLost();
// Called by KitEnd's platform shut-down: the game has ended (a console closing waits for that).
void OsEndServed();

// Called by KitInit before any library starts: XDG variables that hold a relative path leave the
// environment, as the XDG base directory rules say to ignore them (libpulse would make its folders
// in the working directory). For Log.txt, each variable changed and what was taken out of it (the
// whole value, or the relative entries of a list such as XDG_DATA_DIRS).
std::vector<std::pair<std::string, std::string>> OsIgnoreRelativeUserFolders();
// Called around the libraries' start (KitInit's fonts and video, AudioOpenDevice's sound): what they
// write on stderr meanwhile ("ALSA lib ..." by the dozen, libpulse's "Failed to create secure
// directory", libwayland's "XDG_RUNTIME_DIR is invalid") is caught instead of reaching the player's
// terminal, and handed back, line by line as they wrote it (Log.txt escapes it), when the catch ends.
void OsCatchLibraryMessages();
std::vector<std::string> OsReleaseLibraryMessages();
// Writes a line of the game's own (ending in its line end) on stderr, the player's terminal, even
// while the libraries' messages are caught.
void OsSayOnTerminal(const std::string& line);

// ---- The user's folders ------------------------------------------------------------------------

enum class UserFolderKind {
    Settings, // the player's choices (XDG_CONFIG_HOME here)
    State,    // what the game keeps of its own accord: replays (XDG_STATE_HOME here)
};
// Called by the settings and by UserFolder (kit/kit.h): the game's own folder of that kind
// (".../barnstorm", not made here), or "" when the user has no home to keep it in.
std::string OsUserFolder(UserFolderKind kind);
// The folder of that kind as the OS's players would write it in a message or the help, ending in its
// separator ("${XDG_CONFIG_HOME:-~/.config}/barnstorm/", "%APPDATA%\\barnstorm\\"); and where they read
// more of the game ("man 6 barnstorm", "README.txt beside barnstorm.exe").
const char* OsUserFolderAsShown(UserFolderKind kind);
const char* OsManualAsShown();
// What a player does about the font when no face with the game's glyphs is found, for Log.txt
// ("install fonts-ipafont-gothic").
const char* OsFontAdvice();
// Makes a folder and every missing parent, each made here open to the user alone. True when the
// folder is there afterwards; otherwise *why says what stopped it.
bool OsMakeFolder(const std::string& path, std::string* why);
// Replaces the file at path by one holding text, whole or not at all: whenever the program or the
// machine stops, the file is the old one or the new. The folder must exist. False with *why on
// failure, the old file then untouched.
bool OsReplaceFile(const std::string& path, const std::string& text, std::string* why);

// A file of the player's that every copy of the game reads, changes and replaces whole (the
// settings, the records) is changed by one copy at a time, each holding a lock file beside it from
// before it reads the file until it has replaced it (kit/core/files.h: ChangeLock). Called by that:
// opens the lock file at path, made open to the user alone where it is not there yet, and only ever
// a regular file reached by its own name (a symbolic link or a FIFO in its place is refused, never
// followed or waited on); it is never written, and stays for the next change. Null with *why.
struct OsLock;
OsLock* OsOpenLock(const std::string& path, std::string* why);
// One try at holding it, without waiting: Busy while another process, or another opening of the
// same lock file in this one, holds it.
enum class LockTry { Held, Busy, Failed };
LockTry OsTryLock(OsLock* lock, std::string* why);
// Lets go of it, held or not, and closes it.
void OsCloseLock(OsLock* lock);

// ---- The game's files --------------------------------------------------------------------------

enum class InstalledFolder {
    Data,   // the folder that holds data/ for an installed game
    Locale, // the folder that holds <lang>/LC_MESSAGES/barnstorm.mo for an installed game
};
// Called by PathsInit and the language: where the installed game keeps that folder, ending in a
// separator, or "" when it cannot be known.
std::string OsInstalledFolder(InstalledFolder folder);
// Called by OpenGuardedFile: opens a file for reading only when it is a regular file, and without
// waiting on the way (opening a FIFO or a device must not hold the game). Null with *why otherwise.
std::FILE* OsOpenRegularFile(const char* path, std::string* why);
// Called by the music before it opens a file: where some of the game's files arrive while it runs
// (the page fetches the stage's and the chase's music once the title shows), waits until path has
// come or failed to, the game standing still meanwhile; elsewhere, and for any other file, returns at
// once.
void OsAwaitGameFile(const char* path);
// Called by the SDL platform as it opens the window and changes the display: whether the window is
// a canvas in a page that scales it to the screen itself (the browser's), which then stays 640x480
// whatever the scale asked for; and, for a change, the page asked to fill the screen or leave it.
bool OsPageHoldsWindow();
void OsPageFillsScreen(bool fill);
// Whether that page fills the screen now, however it came to (its own button, the browser's Escape
// or the game's asking); false where no page holds the window.
bool OsPageFillingScreen();
// Called by the SDL platform as it opens the window: where the page shows the picture itself (the
// browser's), a width x height picture in memory, in a 32-bit format the platform converts its
// frames into, that the page puts on its canvas straight from there, row runs at a time
// (OsShowPictureRows: the rectangles of it that changed). Null where the window's own surface is
// drawn on.
SDL_Surface* OsPagePicture(int width, int height);
void OsShowPictureRows(const SDL_Rect* rects, int count);
// Called by the SDL platform after each frame of a replay played as fast as it goes (no retrace
// waited for): where the game runs on the page's one thread, the page has it for a moment, to show
// the frame and take its events, as nothing else would give it back until the replay's end.
void OsLetPageRun();
// Called by PresentFrame once, after the first frame is shown: where the game's files still to come
// wait for it (the page's), they start on their way.
void OsFirstFrameShown();
// Called by LogOpen: a log at path, appended to, only ever a regular file and never reached through
// a symbolic link (the log must not overwrite what a link points at). A log already there is first
// renamed to previous (LogOpen names one no running copy holds), so that a second copy of the game
// leaves the first one's log whole. The log is held open until it is closed. Null with *why
// otherwise.
std::FILE* OsOpenLog(const char* path, const char* previous, std::string* why);

// Called by CreateNewFile (kit/kit.h): a new file for writing (never one already there: *taken
// then), held by this process until closed, so that OsFileHeldOpen in another process says so.
std::FILE* OsCreateNewFile(const char* path, bool* taken, std::string* why);
bool OsFileHeldOpen(const char* path);

// ---- Language and fonts ------------------------------------------------------------------------

// Called by LanguageInit when none of LC_ALL, LC_MESSAGES and LANG is set: the locale the system
// itself has for messages ("ja_JP"), and *source where it was found, for Log.txt; "" when it has none.
std::string OsSystemLocale(std::string* source);

// How well a face shows the game's texts, worst first. Face: fixed pitch with every required glyph.
// The others are what a system without such a face offers, for a Log.txt that names the one taken.
enum class FontFit { None, Scalable, Readable, FixedPitchReadable, Face };
// Called by the font search for each face it would take: opens it at a pixel size through the kit's
// file guards (a regular file, never waited on, of a size a face can have), so that a file a face
// is said to be in but that is a FIFO, a device or far too large is passed over for the next face.
// Null, with *why for Log.txt, when it cannot be opened or is no face.
using FontFaceOpener = TTF_Font* (*)(const std::string& path, int index, int size, std::string* why);
struct FontWanted {
    FontFaceOpener open;
    void (*close)(TTF_Font* face); // what open opened
    const char* const* families;   // the families asked for, the first preferred
    int familyCount;
    const char* language;     // the language the face must serve ("ja")
    int weight;               // the weight the text is meant to be drawn at, CSS-style (600: semi-bold)
    const char32_t* required; // glyphs a Face must have
    int requiredCount;
    const char32_t* readable; // glyphs a fallback must have to be Readable
    int readableCount;
};
struct FontFound {
    std::string path;   // the font file
    int index = 0;      // the face within it
    std::string family; // for Log.txt
    int weight = 400;   // the face's own weight, CSS-style: the text module emboldens a lighter one
    FontFit fit = FontFit::None;
    // What the search passed over on its way, for Log.txt: a face's file that could not be opened
    // (and why), a font folder's entry that is not a regular file.
    std::vector<std::string> passedOver;
};
// Called by TextInit: the face that fits best, the first of the best in the system's order of
// preference for what is wanted. False when the system has no scalable face at all.
bool OsFindFont(const FontWanted& wanted, FontFound* found);

// ---- Time and threads --------------------------------------------------------------------------

// What one step of work beside the frames did: there is more to do, nothing can be done until the
// frames have moved on (a decode whose ring the audio has not played its way through), or it is over.
enum class WorkStep { More, Waiting, Done };
// Work done beside the frame loop, a step at a time: a step is short (a packet of music decoded), so
// that where the OS has no threads the frame loop can take a few in each frame's spare time. Work
// done whole (the font search) is one step that answers Done.
struct BesideFrames {
    std::function<WorkStep()> step;
    // The frames soon wait for it (the font search), with OsFinishBesideFrames: its thread keeps their
    // priority. Other work runs ahead of its use many times over, on a thread of low priority.
    bool awaited = false;
    // Where the OS has threads: the work's own, and the word to stop, which that thread shares (it
    // may outlive this).
    std::thread thread;
    std::shared_ptr<struct BesideFramesStop> stop;
};
// Called by PlayAudioFile and the text's start-up: takes work->step until it answers Done, on a
// thread of its own where the OS has threads (the thread takes the step over, and with it all the step
// holds), else in the frame loop's waits (OsWaitUntil), as many steps as the frame can spare and at least
// one. False, with *why for Log.txt, when it could not start; no step was then taken.
bool OsStartBesideFrames(BesideFrames* work, std::string* why);
// Tells the work to stop and returns at once, without waiting for its thread: no step is taken after
// the one under way, and the step (with all it holds) is let go where it ran, once that step is over.
// So a step must hold whatever it uses: its caller may let go of everything else as soon as this
// returns. For work started or not, done or not.
void OsStopBesideFrames(BesideFrames* work);
// Called by AudioShutdown (KitEnd), once every work started has been told to stop: waits until each
// has ended its last step and let go of it (a step, or a nap that the stop cuts short).
void OsWaitForStoppedWork();
// Called by the text's start-up and shut-down: waits until work started has answered Done (where the
// OS has no threads, taking its steps until then). Then it may be started again.
void OsFinishBesideFrames(BesideFrames* work);
// Called by the SDL platform on the thread that paces the frames (true as it starts; false when the
// frames go unpaced, a timedemo): real-time scheduling for it while its frames sleep to their
// retraces, so that a busy machine wakes it on time (a sleeping thread of normal priority wakes
// milliseconds late there), and back to normal. Threads it starts later are of normal priority.
// False where the system refuses (a player without the right to it) or has no such scheduling: the
// caller then raises the thread's priority as far as it may.
bool OsFrameThreadRealTime(bool realTime);
// Called by the frame loop: handles the messages waiting (pump), then waits for a retrace due at due
// (a time on steady_clock). On the desktop it sleeps once, to the deadline itself (clock_nanosleep
// on the absolute time, a high-resolution waitable timer), and returns at due; in the browser at the
// page's first animation frame near due (the browser draws only there), never a whole frame early,
// having taken steps of the work beside the frames first.
void OsWaitUntil(std::chrono::steady_clock::time_point due, void (*pump)());
