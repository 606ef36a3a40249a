// The player's settings file: key=value lines in the user's folder for settings (the XDG
// configuration directory on Linux), read whole at start-up. A change is written at once, and only
// it: the file is read again, the one line changed (or added), and the whole written through a
// temporary file renamed over the old one. Comments, blank lines and keys of others stay as they
// were, and a second copy of the game running beside this one keeps what it saved meanwhile: one
// copy at a time reads, changes and replaces the file, holding settings.conf.lock beside it.
#include "kit/core/settings.h"
#include "kit/core/files.h"
#include "kit/kit.h"
#include "kit/os/os.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Far more than any settings file of ours; a larger file is not one.
constexpr size_t MaxSettingsBytes = 64 * 1024;
constexpr size_t MaxLineLength = 1024;

struct Settings {
    bool loaded = false;
    std::string directory;                                    // empty when there is nowhere to keep them
    std::vector<std::pair<std::string, std::string>> entries; // in the file's order
    bool writeFailureLogged = false;
};

Settings settings;

std::string SettingsPath() {
    return settings.directory + "/settings.conf";
}

constexpr const char* Header = "# barnstorm settings, written by the game\n";
// What an editor may write first in a UTF-8 file (Notepad does): no part of the first line.
constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
// Links followed to find the file a settings.conf link stands for, as the kernel does (ELOOP).
constexpr int MaxLinks = 40;

// Printable text (UTF-8 allowed), no control characters: what a key or a value may be made of.
bool Printable(const std::string& text) {
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7f) return false;
    return true;
}

bool ValidKey(const std::string& key) {
    return !key.empty() && key.find('=') == std::string::npos && key[0] != '#' && Printable(key) &&
           TrimmedBlanks(key) == key;
}

std::pair<std::string, std::string>* Find(std::string_view key) {
    for (auto& entry : settings.entries)
        if (entry.first == key) return &entry;
    return nullptr;
}

enum class FileState { Read, Missing, Unreadable, TooLarge };

// The file's bytes, opened without blocking and only when it is a regular file: a FIFO in its
// place would otherwise hold the game before its window opens. *why says what is wrong.
FileState ReadSettingsFile(const std::string& path, std::string* text, std::string* why) {
    switch (ReadCappedFile(path.c_str(), MaxSettingsBytes, text, why)) {
    case WholeFile::Read:
        return FileState::Read;
    case WholeFile::NotOpened: {
        std::error_code error;
        // Not there at all (a link to nowhere included): the file is yet to be made.
        return fs::exists(path, error) ? FileState::Unreadable : FileState::Missing;
    }
    case WholeFile::TooLarge:
        *why = "larger than " + std::to_string(MaxSettingsBytes) + " bytes, not a settings file";
        return FileState::TooLarge;
    case WholeFile::Unreadable:
        break;
    }
    return FileState::Unreadable;
}

// Reads what the file holds. A line that is not key=value is left out (and told of once); a file
// that cannot be read at all, or is far too large to be ours, is ignored whole.
void Load() {
    settings.entries.clear();
    settings.writeFailureLogged = false;
    settings.loaded = true;
    settings.directory = OsUserFolder(UserFolderKind::Settings);
    if (settings.directory.empty()) {
        LogLine("settings: no home directory; choices will not be remembered");
        return;
    }
    const std::string path = SettingsPath();
    std::string text, why;
    switch (ReadSettingsFile(path, &text, &why)) {
    case FileState::Missing:
        return;
    case FileState::Unreadable:
        LogLine("settings: %s cannot be read (%s); ignored", path.c_str(), why.c_str());
        return;
    case FileState::TooLarge:
        LogLine("settings: %s is %s; ignored", path.c_str(), why.c_str());
        return;
    case FileState::Read:
        break;
    }
    int lineNumber = 0;
    int badLines = 0;
    int firstBad = 0;
    if (text.starts_with(ByteOrderMark)) text.erase(0, ByteOrderMark.size());
    for (const FileLine& line : SplitFileLines(text)) {
        ++lineNumber;
        const std::string content = TrimmedBlanks(line.text);
        if (content.empty() || content[0] == '#') continue;
        std::string value;
        const std::string key = KeyOfLine(line.text, &value);
        if (key.empty()) {
            if (badLines++ == 0) firstBad = lineNumber;
            continue;
        }
        if (auto* entry = Find(key))
            entry->second = value; // the last line for a key wins, as when the file is read by eye
        else
            settings.entries.emplace_back(key, value);
    }
    if (badLines > 0)
        LogLine("settings: %s has %d line%s that %s not key=value (the first is line %d); ignored",
                path.c_str(), badLines, badLines == 1 ? "" : "s", badLines == 1 ? "is" : "are", firstBad);
}

void EnsureLoaded() {
    if (!settings.loaded) Load();
}

// The file a settings.conf that is a symbolic link stands for (the link's target, followed to its
// end, which need not exist yet): the new file is renamed over that one, so the link stays a link.
bool FollowLinks(fs::path path, std::string* target, std::string* failure) {
    for (int links = 0; links <= MaxLinks; ++links) {
        std::error_code error;
        if (!fs::is_symlink(fs::symlink_status(path, error))) {
            *target = path.string(); // where it cannot be looked at, reading it again says why
            return true;
        }
        const fs::path link = fs::read_symlink(path, error);
        if (error) {
            *failure = path.string() + ": " + error.message();
            return false;
        }
        path = link.is_absolute() ? link : path.parent_path() / link;
    }
    *failure = SettingsPath() + ": " + std::strerror(ELOOP);
    return false;
}

// The file as it is on disk now, with the key's line set to value (the line that wins, the last one
// for the key; a new line at the end when there is none). Every other line stays byte for byte as it
// was, whatever it holds (a tab, a line of any length, bytes that are no text): a line the game did
// not write is the player's. A file too large to be read whole is refused rather than replaced, as is
// a change that would make the file too large to be read back.
bool MergedText(const std::string& path, const std::string& key, const std::string& value, std::string* text,
                std::string* failure) {
    std::string old, why;
    const FileState state = ReadSettingsFile(path, &old, &why);
    if (state == FileState::Unreadable || state == FileState::TooLarge) {
        *failure = path + ": " + why + (state == FileState::TooLarge ? "; it is left as it is" : "");
        return false;
    }
    const std::string mark = old.starts_with(ByteOrderMark) ? std::string(ByteOrderMark) : "";
    std::vector<FileLine> lines = SplitFileLines(old.substr(mark.size()));
    int winner = -1;
    for (size_t i = 0; i < lines.size(); ++i)
        if (KeyOfLine(lines[i].text) == key) winner = static_cast<int>(i);
    if (winner >= 0) {
        const bool crlf = !lines[winner].text.empty() && lines[winner].text.back() == '\r';
        lines[winner].text = key + "=" + value + (crlf ? "\r" : "");
    } else {
        if (!lines.empty() && lines.back().end.empty()) lines.back().end.push_back('\n');
        lines.push_back({key + "=" + value, "\n"});
    }
    *text = state == FileState::Read ? mark : Header;
    for (const FileLine& line : lines)
        *text += line.text + line.end;
    if (text->size() > MaxSettingsBytes) {
        *failure = path + ": the change would make it larger than " + std::to_string(MaxSettingsBytes) +
                   " bytes; it is left as it is";
        return false;
    }
    return true;
}

// The key goes to the file as it is now, written whole, never in place (to the link's target, for a
// link): whenever the program or the machine stops, the file is the old one or the new.
bool Save(const std::string& key, const std::string& value, std::string* failure) {
    if (settings.directory.empty()) {
        *failure = "no home directory";
        return false;
    }
    if (!OsMakeFolder(settings.directory, failure)) return false;
    // Beside settings.conf itself, in the player's own folder, even where that is a link.
    const ChangeLock lock(SettingsPath());
    std::string path, text;
    if (!FollowLinks(SettingsPath(), &path, failure) || !MergedText(path, key, value, &text, failure))
        return false;
    return OsReplaceFile(path, text, failure);
}

} // namespace

std::vector<FileLine> SplitFileLines(std::string_view text) {
    std::vector<FileLine> lines;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        const bool ended = end != std::string_view::npos;
        if (!ended) end = text.size();
        lines.push_back({std::string(text.substr(at, end - at)), ended ? "\n" : ""});
        at = end + 1;
    }
    return lines;
}

std::string TrimmedBlanks(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return "";
    return std::string(text.substr(first, text.find_last_not_of(" \t\r") - first + 1));
}

std::string KeyOfLine(std::string_view line, std::string* value) {
    const std::string content = TrimmedBlanks(line);
    if (line.size() > MaxLineLength || content.empty() || content[0] == '#') return "";
    const size_t equals = content.find('=');
    if (equals == std::string::npos) return "";
    const std::string key = TrimmedBlanks(content.substr(0, equals));
    const std::string rest = TrimmedBlanks(content.substr(equals + 1));
    if (!ValidKey(key) || !Printable(rest)) return "";
    if (value) *value = rest;
    return key;
}

void SettingsLoad() {
    Load();
}

const char* GetSetting(const char* key, const char* fallback) {
    EnsureLoaded();
    const auto* entry = key ? Find(key) : nullptr;
    return entry ? entry->second.c_str() : fallback;
}

int GetSettingNumber(const char* key, int min, int max, int fallback) {
    std::uint64_t value = 0;
    if (max < 0 || max < min) return fallback; // a number in the file has no sign
    const int read = ParseWholeNumber(GetSetting(key, ""), static_cast<std::uint64_t>(min < 0 ? 0 : min),
                                      static_cast<std::uint64_t>(max), &value);
    return read == 0 ? static_cast<int>(value) : fallback;
}

int SetSetting(const char* key, const char* value) {
    EnsureLoaded();
    if (!key || !value || !ValidKey(key) || !Printable(value) || TrimmedBlanks(value) != value) return -1;
    auto* entry = Find(key);
    if (entry && entry->second == value) return 0;
    if (entry)
        entry->second = value;
    else
        settings.entries.emplace_back(key, value);
    std::string failure;
    if (Save(key, value, &failure)) return 0;
    // The value holds for this run; the log tells once why it will not outlast it.
    if (!settings.writeFailureLogged)
        LogLine("settings: cannot be saved (%s); choices hold until the game ends", failure.c_str());
    settings.writeFailureLogged = true;
    return -1;
}

int GetUserFolder(int kind, char* buffer, int size) {
    if ((kind != UserFolderSettings && kind != UserFolderState) || !buffer || size <= 0) return -1;
    const std::string folder =
        OsUserFolder(kind == UserFolderSettings ? UserFolderKind::Settings : UserFolderKind::State);
    if (folder.empty() || folder.size() >= static_cast<size_t>(size)) return -1;
    std::snprintf(buffer, static_cast<size_t>(size), "%s", folder.c_str());
    return 0;
}

int MakeUserFolder(const char* path, char* why, int size) {
    std::string failure;
    if (path && OsMakeFolder(path, &failure)) return 0;
    if (why && size > 0)
        std::snprintf(why, static_cast<size_t>(size), "%s", path ? failure.c_str() : "no folder");
    return -1;
}

const char* UserFolderAsShown(int kind) {
    return OsUserFolderAsShown(kind == UserFolderSettings ? UserFolderKind::Settings : UserFolderKind::State);
}

const char* ManualAsShown() {
    return OsManualAsShown();
}
