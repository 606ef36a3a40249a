// The player's settings file: key=value lines in the user's folder for settings (the XDG
// configuration directory on Linux), read whole at start-up and written whole at every change.
#include "kit/core/settings.h"
#include "kit/kit.h"
#include "kit/os/os.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// Far more than any settings file of ours; a larger file is not one.
constexpr long MaxSettingsBytes = 64 * 1024;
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

std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// Printable text (UTF-8 allowed), no control characters: what a key or a value may be made of.
bool Printable(const std::string& text) {
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7f) return false;
    return true;
}

bool ValidKey(const std::string& key) {
    return !key.empty() && key.find('=') == std::string::npos && key[0] != '#' && Printable(key) &&
           Trimmed(key) == key;
}

std::pair<std::string, std::string>* Find(const std::string& key) {
    for (auto& entry : settings.entries)
        if (entry.first == key) return &entry;
    return nullptr;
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
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        if (errno != ENOENT)
            LogLine("settings: %s cannot be read (%s); ignored", path.c_str(), std::strerror(errno));
        return;
    }
    std::string text;
    char buffer[4096];
    size_t got = 0;
    bool failed = false;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        text.append(buffer, got);
        if (static_cast<long>(text.size()) > MaxSettingsBytes) break;
    }
    failed = std::ferror(file) != 0;
    const int readError = errno;
    std::fclose(file);
    if (failed) {
        LogLine("settings: %s cannot be read (%s); ignored", path.c_str(), std::strerror(readError));
        return;
    }
    if (static_cast<long>(text.size()) > MaxSettingsBytes) {
        LogLine("settings: %s is larger than %ld bytes, not a settings file; ignored", path.c_str(),
                MaxSettingsBytes);
        return;
    }
    int lineNumber = 0;
    int badLines = 0;
    int firstBad = 0;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        ++lineNumber;
        const std::string content = Trimmed(line);
        if (content.empty() || content[0] == '#') continue;
        const size_t equals = content.find('=');
        const std::string key = equals == std::string::npos ? "" : Trimmed(content.substr(0, equals));
        const std::string value = equals == std::string::npos ? "" : Trimmed(content.substr(equals + 1));
        if (line.size() > MaxLineLength || !ValidKey(key) || !Printable(value)) {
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

// Written whole, never in place: whenever the program or the machine stops, the file is the old one
// or the new.
bool Save(std::string* failure) {
    if (settings.directory.empty()) {
        *failure = "no home directory";
        return false;
    }
    if (!OsMakeFolder(settings.directory, failure)) return false;
    std::string text = "# barnstorm settings, written by the game\n";
    for (const auto& entry : settings.entries)
        text += entry.first + "=" + entry.second + "\n";
    return OsReplaceFile(SettingsPath(), text, failure);
}

} // namespace

void SettingsLoad() {
    Load();
}

const char* GetSetting(const char* key, const char* fallback) {
    EnsureLoaded();
    const auto* entry = key ? Find(key) : nullptr;
    return entry ? entry->second.c_str() : fallback;
}

int GetSettingNumber(const char* key, int min, int max, int fallback) {
    const char* text = GetSetting(key, nullptr);
    if (!text || !*text) return fallback;
    long value = 0;
    for (const char* c = text; *c; ++c) {
        if (*c < '0' || *c > '9') return fallback;
        value = value * 10 + (*c - '0');
        if (value > max) return fallback;
    }
    return value < min ? fallback : static_cast<int>(value);
}

int SetSetting(const char* key, const char* value) {
    EnsureLoaded();
    if (!key || !value || !ValidKey(key) || !Printable(value) || Trimmed(value) != value) return -1;
    auto* entry = Find(key);
    if (entry && entry->second == value) return 0;
    if (entry)
        entry->second = value;
    else
        settings.entries.emplace_back(key, value);
    std::string failure;
    if (Save(&failure)) return 0;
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
