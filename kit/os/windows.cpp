// The kit's OS services on Windows: the user's folders under %APPDATA% (SDL_GetPrefPath), the fonts
// folder and the font beside the game, files through the Win32 calls, the console a GUI program
// finds, and the Windows display language.
//
// Paths reach the seam as UTF-8 and go to Windows as UTF-16 (the -W calls), so a user name or a
// folder outside the ANSI code page works.
#include "kit/os/os.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <io.h>

#define WIN32_LEAN_AND_MEAN
#include <shlobj.h>
#include <windows.h>

namespace {

constexpr const char* GameFolder = "barnstorm";

std::wstring Wide(const std::string& text) {
    if (text.empty()) return L"";
    const int size = static_cast<int>(text.size());
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), length);
    return wide;
}

std::string Utf8(const wchar_t* wide) {
    if (!wide || !*wide) return "";
    const int length = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<size_t>(length > 0 ? length : 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, text.data(), length, nullptr, nullptr);
    text.resize(std::strlen(text.c_str()));
    return text;
}

// Windows' own words for an error, without the full stop and line end it ends them with.
std::string Reason(DWORD error) {
    char* text = nullptr;
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                            FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, error, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string reason = length && text ? std::string(text, length) : "error " + std::to_string(error);
    LocalFree(text);
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' || reason.back() == '.'))
        reason.pop_back();
    return reason;
}

bool IsSeparator(wchar_t c) {
    return c == L'\\' || c == L'/';
}

// An absolute path: a drive's root ("C:\"), a share ("\\server\share") or the current drive's root
// ("\folder", "/folder": a path Wine's tests and MSYS users hand over).
bool IsAbsolute(const char* path) {
    if (!path || !*path) return false;
    if (path[0] == '/' || path[0] == '\\') return true;
    return path[1] == ':' && (path[2] == '\\' || path[2] == '/');
}

std::string ExecutableFolder() {
    std::string folder;
    if (char* base = SDL_GetBasePath()) {
        folder = base;
        SDL_free(base);
    }
    return folder;
}

std::string KnownFolder(REFKNOWNFOLDERID id) {
    PWSTR path = nullptr;
    std::string folder;
    if (SHGetKnownFolderPath(id, 0, nullptr, &path) == S_OK) folder = Utf8(path);
    CoTaskMemFree(path);
    return folder;
}

// A stream over a handle opened here, which it takes over (closing the stream closes the handle).
std::FILE* StreamOnHandle(HANDLE handle, int flags, const char* how) {
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), flags);
    if (fd < 0) {
        CloseHandle(handle);
        return nullptr;
    }
    std::FILE* file = _fdopen(fd, how);
    if (!file) _close(fd);
    return file;
}

// What a handle that is not a plain file on a disk is, for Log.txt; null when it is one.
const char* NotRegular(HANDLE handle) {
    if (GetFileType(handle) != FILE_TYPE_DISK) return "it is not a regular file";
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileInformationByHandle(handle, &info) && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return "it is a directory";
    return nullptr;
}

int Advance(TTF_Font* font, char32_t glyph) {
    int minX, maxX, minY, maxY, advance = 0;
    return TTF_GlyphMetrics32(font, glyph, &minX, &maxX, &minY, &maxY, &advance) == 0 ? advance : -1;
}

// The face's fit by SDL_ttf's reading of it (TextInit has started SDL_ttf). Fixed pitch as
// fontconfig means it: every glyph one width, or, as CJK faces are, Latin letters half as wide as
// kana. None, with *why, when the file does not open as a face through the guards.
FontFit FitOf(const std::string& path, int index, const FontWanted& wanted, std::string* why) {
    TTF_Font* font = wanted.open(path, index, 16, why);
    if (!font) return FontFit::None;
    auto hasAll = [font](const char32_t* glyphs, int count) {
        for (int i = 0; i < count; ++i)
            if (!TTF_GlyphIsProvided32(font, glyphs[i])) return false;
        return true;
    };
    const int half = Advance(font, U'A');
    const bool dualWidth = half > 0 && Advance(font, U'0') == half && Advance(font, U'W') == half &&
                           Advance(font, U'\u3042') == 2 * half;
    const bool fixedPitch = TTF_FontFaceIsFixedWidth(font) != 0 || dualWidth;
    FontFit fit = FontFit::Scalable;
    if (fixedPitch && hasAll(wanted.required, wanted.requiredCount))
        fit = FontFit::Face;
    else if (hasAll(wanted.readable, wanted.readableCount))
        fit = fixedPitch ? FontFit::FixedPitchReadable : FontFit::Readable;
    wanted.close(font);
    return fit;
}

// Whether anything is there by that name (a face's file, or what stands in its place).
bool Exists(const std::string& path) {
    return GetFileAttributesW(Wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

} // namespace

void OsHardenProcess() {
    // DLLs (SDL loads XInput, DirectSound and the like by name) come from Windows' own folder only,
    // never from the working directory or a Downloads folder the game was unpacked into.
    SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
    SetDllDirectoryW(L"");
    // XInput stays loaded to the end: SDL unloads it as the joypads stop, at shut-down, while Wine's
    // XInput may still have a thread of its own in its code. That thread faulted on the code
    // unmapped under it (a busy machine, one exit in some hundreds), and the crash handler then held
    // the finished game's process open. Loaded once more here and never let go, SDL's unload leaves
    // it where it is. Where there is no such DLL, nothing is loaded.
    LoadLibraryExW(L"xinput1_4.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    // No "insert a disk" box for a drive that is not ready: the file just fails.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    // Sound: DirectSound, which every Windows has, before WASAPI, SDL's own first choice. Where there
    // is no sound device, WASAPI can take seconds to give up (about 8 s under Wine) and the window
    // would wait for it; DirectSound and winmm fail at once and the game plays silent. A player's
    // SDL_AUDIODRIVER still wins.
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "directsound,winmm,wasapi");
    // The game is a GUI program: no console opens beside it when it starts from the desktop. One
    // started from a Command Prompt or PowerShell prints there (--help, --version, a bad option),
    // unless its output was sent elsewhere (a file, a pipe, a test), which it then keeps.
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    if ((output == nullptr || output == INVALID_HANDLE_VALUE) && AttachConsole(ATTACH_PARENT_PROCESS)) {
        std::freopen("CONOUT$", "w", stdout);
        std::freopen("CONOUT$", "w", stderr);
    }
}

const char* OsProgramName() {
    return "barnstorm";
}

bool OsDebuggerAttached() {
    return IsDebuggerPresent() != 0;
}

void OsBreakIntoDebugger() {
    DebugBreak();
}

std::string OsUserFolder(UserFolderKind kind) {
    // Where the XDG variables are set to an absolute path (the tests, an MSYS shell), they win, as
    // on Linux; a player's settings and replays are in %APPDATA%\barnstorm.
    const bool settings = kind == UserFolderKind::Settings;
    const char* xdg = std::getenv(settings ? "XDG_CONFIG_HOME" : "XDG_STATE_HOME");
    if (IsAbsolute(xdg)) return std::string(xdg) + "\\" + GameFolder;
    char* folder = SDL_GetPrefPath(nullptr, GameFolder);
    std::string path = folder ? folder : "";
    SDL_free(folder);
    if (!path.empty() && (path.back() == '\\' || path.back() == '/')) path.pop_back();
    return path;
}

bool OsMakeFolder(const std::string& path, std::string* why) {
    const std::wstring wide = Wide(path);
    // The root (a drive, a share, the current drive's) is there; every folder after it is made.
    size_t start = 0;
    if (wide.size() >= 2 && IsSeparator(wide[0]) && IsSeparator(wide[1])) {
        start = wide.find_first_of(L"\\/", 2); // past the server
        start =
            start == std::wstring::npos ? wide.size() : wide.find_first_of(L"\\/", start + 1); // the share
    } else if (wide.size() >= 2 && wide[1] == L':') {
        start = 2;
    }
    for (size_t at = start; at != std::wstring::npos && at < wide.size();) {
        const size_t next = wide.find_first_of(L"\\/", at + 1);
        const std::wstring part = wide.substr(0, next);
        if (!part.empty() && !IsSeparator(part.back()) && !CreateDirectoryW(part.c_str(), nullptr)) {
            const DWORD error = GetLastError();
            if (error != ERROR_ALREADY_EXISTS && error != ERROR_ACCESS_DENIED) {
                *why = Utf8(part.c_str()) + ": " + Reason(error);
                return false;
            }
        }
        at = next;
    }
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return true;
    *why = path + ": " + (attributes == INVALID_FILE_ATTRIBUTES ? Reason(GetLastError()) : "not a directory");
    return false;
}

bool OsReplaceFile(const std::string& path, const std::string& text, std::string* why) {
    // The text goes to a new file beside the old one, flushed to the disk, then moved over it.
    const std::wstring target = Wide(path);
    const std::wstring temporary = target + L"." + std::to_wstring(GetCurrentProcessId()) + L".tmp";
    const HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        *why = path + ": " + Reason(GetLastError());
        return false;
    }
    DWORD written = 0;
    bool whole = WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
                 written == text.size() && FlushFileBuffers(file);
    DWORD error = whole ? 0 : GetLastError();
    CloseHandle(file);
    if (whole &&
        !MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        whole = false;
        error = GetLastError();
    }
    if (!whole) {
        *why = path + ": " + Reason(error);
        DeleteFileW(temporary.c_str());
    }
    return whole;
}

// LockFileEx's lock on the lock file's first byte: a handle's, so that two openings in one process
// keep each other out as two processes do, and let go of by Windows however the process ends.
struct OsLock {
    HANDLE handle;
    bool held;
};

OsLock* OsOpenLock(const std::string& path, std::string* why) {
    // Opened for reading only (it is never written), shared with every other copy's opening; a link
    // in its place is opened as itself, not followed, and refused.
    const HANDLE handle =
        CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        *why = Reason(GetLastError());
        return nullptr;
    }
    BY_HANDLE_FILE_INFORMATION info;
    const char* kind = NotRegular(handle);
    if (!kind && GetFileInformationByHandle(handle, &info) &&
        (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
        kind = "it is a symbolic link";
    if (kind) {
        CloseHandle(handle);
        *why = kind;
        return nullptr;
    }
    return new OsLock{handle, false};
}

LockTry OsTryLock(OsLock* lock, std::string* why) {
    OVERLAPPED start = {};
    lock->held =
        LockFileEx(lock->handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &start) != 0;
    if (lock->held) return LockTry::Held;
    const DWORD error = GetLastError();
    if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING) return LockTry::Busy;
    *why = Reason(error);
    return LockTry::Failed;
}

void OsCloseLock(OsLock* lock) {
    if (!lock) return;
    // Windows lets go of a lock left on a closed handle only when it comes to it: at once, here.
    OVERLAPPED start = {};
    if (lock->held) UnlockFileEx(lock->handle, 0, 1, 0, &start);
    CloseHandle(lock->handle);
    delete lock;
}

// SDL_GetPrefPath's folder, one for both kinds, as Explorer's address bar takes it.
const char* OsUserFolderAsShown(UserFolderKind) {
    return "%APPDATA%\\barnstorm\\";
}

const char* OsManualAsShown() {
    return "README.txt beside barnstorm.exe";
}

// The zip brings IPAGothic in its fonts folder, for a Windows without MS Gothic.
const char* OsFontAdvice() {
    return "keep the fonts folder from the zip beside barnstorm.exe, or install MS Gothic";
}

std::string OsInstalledFolder(InstalledFolder folder) {
    // Unpacked from the zip: data\ and locale\ beside barnstorm.exe, wherever that is.
    const std::string executable = ExecutableFolder();
    if (executable.empty()) return "";
    return folder == InstalledFolder::Data ? executable : executable + "locale\\";
}

std::FILE* OsOpenRegularFile(const char* path, std::string* why) {
    // Backup semantics let a folder be opened, so that it is told as one; a device or a pipe is
    // opened without waiting and refused.
    const HANDLE handle =
        CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        *why = Reason(GetLastError());
        return nullptr;
    }
    if (const char* kind = NotRegular(handle)) {
        CloseHandle(handle);
        *why = kind;
        return nullptr;
    }
    std::FILE* file = StreamOnHandle(handle, _O_RDONLY | _O_BINARY, "rb");
    if (!file) *why = std::strerror(errno);
    return file;
}

std::FILE* OsOpenLog(const char* path, const char* previous, std::string* why) {
    const std::wstring log = Wide(path);
    const DWORD attributes = GetFileAttributesW(log.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
            *why = "it is a symbolic link";
            return nullptr;
        }
        if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
            *why = "it is a directory";
            return nullptr;
        }
        // Where that fails, the new log follows the old one.
        MoveFileExW(log.c_str(), Wide(previous).c_str(), MOVEFILE_REPLACE_EXISTING);
    }
    // Shared for deleting too, so that a second copy started here can move this one's log aside.
    const HANDLE handle =
        CreateFileW(log.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        *why = Reason(GetLastError());
        return nullptr;
    }
    if (const char* kind = NotRegular(handle)) {
        CloseHandle(handle);
        *why = kind;
        return nullptr;
    }
    // Text mode: Windows line ends, for Notepad.
    std::FILE* file = StreamOnHandle(handle, _O_WRONLY | _O_APPEND | _O_TEXT, "a");
    if (!file) *why = std::strerror(errno);
    return file;
}

// The language Windows shows its own menus in.
std::string OsSystemLocale(std::string* source) {
    wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
    if (LCIDToLocaleName(MAKELCID(GetUserDefaultUILanguage(), SORT_DEFAULT), name, LOCALE_NAME_MAX_LENGTH,
                         0) > 0) {
        std::string locale = Utf8(name); // "ja-JP": the language before the region, as in ja_JP
        for (char& c : locale)
            if (c == '-') c = '_';
        *source = "the Windows display language";
        return locale;
    }
    return "";
}

bool OsFindFont(const FontWanted& wanted, FontFound* found) {
    // The face the game was made with, MS Gothic, is in every Japanese Windows and most others
    // (msgothic.ttc, a collection whose first face it is). Else IPAGothic, which the zip brings,
    // beside the game. Else the best of the fixed-pitch faces any Windows has.
    struct Candidate {
        std::string path;
        int index;
        const char* family;
    };
    const std::string fonts = KnownFolder(FOLDERID_Fonts);
    const std::string executable = ExecutableFolder();
    std::vector<Candidate> candidates;
    if (!fonts.empty()) candidates.push_back({fonts + "\\msgothic.ttc", 0, "MS Gothic"});
    if (!executable.empty()) candidates.push_back({executable + "fonts\\ipag.ttf", 0, "IPAGothic"});
    candidates.push_back({"fonts\\ipag.ttf", 0, "IPAGothic"});
    if (!fonts.empty())
        for (const char* file : {"consola.ttf", "lucon.ttf", "cour.ttf", "arial.ttf", "segoeui.ttf"})
            candidates.push_back({fonts + "\\" + file, 0, file});
    FontFit bestFit = FontFit::None;
    for (const Candidate& candidate : candidates) {
        if (bestFit == FontFit::Face) break;
        if (!Exists(candidate.path)) continue;
        std::string why;
        const FontFit fit = FitOf(candidate.path, candidate.index, wanted, &why);
        if (!why.empty()) found->passedOver.push_back("\"" + candidate.path + "\" passed over: " + why);
        if (fit <= bestFit) continue;
        bestFit = fit;
        found->path = candidate.path;
        found->index = candidate.index;
        found->family = candidate.family;
        found->weight = 400; // none of these has a face of the wanted weight: the text module emboldens
        found->fit = fit;
    }
    return bestFit != FontFit::None;
}

std::FILE* OsCreateNewFile(const char* path, bool* taken, std::string* why) {
    *taken = false;
    // Shared for reading only while open, so that OsFileHeldOpen in another copy sees it held.
    const HANDLE handle = CreateFileW(Wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        *taken = error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
        *why = Reason(error);
        return nullptr;
    }
    // Binary: the same bytes as on every other system (no CR LF), so a replay plays back anywhere.
    std::FILE* file = StreamOnHandle(handle, _O_WRONLY | _O_BINARY, "wb");
    if (!file) *why = std::strerror(errno);
    return file;
}

// A file some program holds open cannot be opened for exclusive use: Windows refuses the sharing.
bool OsFileHeldOpen(const char* path) {
    const HANDLE handle = CreateFileW(Wide(path).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
        CloseHandle(handle);
        return false;
    }
    return GetLastError() == ERROR_SHARING_VIOLATION;
}

// Windows keeps the user's folders in its own places, never in XDG variables: nothing to ignore.
std::vector<std::pair<std::string, std::string>> OsIgnoreRelativeUserFolders() {
    return {};
}

// Windows' sound drivers write nothing on the console: nothing to catch.
void OsCatchLibraryMessages() {}

std::vector<std::string> OsReleaseLibraryMessages() {
    return {};
}

namespace {

// The console event that asked the game to end (-1: none yet); handled on a thread Windows starts.
std::atomic<int> consoleEvent{-1};
// Set once the game has ended: Windows ends the process as soon as the handler of a console that
// closes returns, so the handler waits for the recording to be finished first.
HANDLE gameEnded = nullptr;
// Windows gives a closing console's process five seconds in all.
constexpr DWORD LongestEndingMs = 4500;

BOOL WINAPI OnConsoleEvent(DWORD event) {
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
        consoleEvent = static_cast<int>(event);
        return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        consoleEvent = static_cast<int>(event);
        if (gameEnded) WaitForSingleObject(gameEnded, LongestEndingMs);
        return TRUE;
    default:
        return FALSE;
    }
}

// Windows 10 (1803 on) has timers that keep to a fraction of a millisecond; mingw-w64 does not
// name the flag yet.
constexpr DWORD HighResolutionTimer = 0x00000002; // CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
// An older timer keeps to the system's tick (a millisecond, as SDL sets it): the retrace's last
// stretch is then yielded rather than slept, so that a late tick does not miss it.
constexpr auto CoarseTimerMargin = std::chrono::milliseconds(2);

struct FrameTimer {
    HANDLE handle = nullptr;
    bool fine = false;
};

FrameTimer MakeFrameTimer() {
    FrameTimer timer;
    timer.handle = CreateWaitableTimerExW(nullptr, nullptr, HighResolutionTimer, TIMER_ALL_ACCESS);
    timer.fine = timer.handle != nullptr;
    if (!timer.handle) timer.handle = CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
    return timer;
}

} // namespace

void OsCatchEndRequests() {
    if (!gameEnded) gameEnded = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

const char* OsEndRequested() {
    switch (consoleEvent.load()) {
    case CTRL_C_EVENT:
        return "Ctrl+C in the console";
    case CTRL_BREAK_EVENT:
        return "Ctrl+Break in the console";
    case CTRL_CLOSE_EVENT:
        return "the console window closed";
    case CTRL_LOGOFF_EVENT:
        return "the user signing out";
    case CTRL_SHUTDOWN_EVENT:
        return "Windows shutting down";
    default:
        return nullptr;
    }
}

// Windows keeps the desktop for as long as the session lasts; its end comes as a console event or
// as the window's own close.
void OsSetVideoEnvironment() {}

void OsWatchDisplay(SDL_Window*) {}

bool OsDisplayLost() {
    return false;
}

void OsEndServed() {
    if (gameEnded) SetEvent(gameEnded);
}

void OsSayOnTerminal(const std::string& line) {
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
}

// One wait on a timer set to the retrace's time.
void OsWaitUntil(std::chrono::steady_clock::time_point due, void (*pump)()) {
    using Clock = std::chrono::steady_clock;
    pump();
    static const FrameTimer timer = MakeFrameTimer();
    const Clock::duration left = (timer.fine ? due : due - CoarseTimerMargin) - Clock::now();
    if (left > Clock::duration::zero()) {
        // Relative, in 100 ns steps: an absolute due time would be on the wall clock, which can jump.
        LARGE_INTEGER when;
        when.QuadPart =
            -std::max<LONGLONG>(1, std::chrono::duration_cast<std::chrono::nanoseconds>(left).count() / 100);
        if (timer.handle && SetWaitableTimer(timer.handle, &when, 0, nullptr, nullptr, FALSE))
            WaitForSingleObject(timer.handle, INFINITE);
        else
            Sleep(static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(left).count()));
    }
    while (Clock::now() < due)
        std::this_thread::yield();
}

// Windows has no such scheduling for a game: SDL raises the frame thread's priority instead.
bool OsFrameThreadRealTime(bool) {
    return false;
}
