// The player's language and its catalogue. The game is written in Japanese; the one translation is
// English, in gettext's own format (po/en.po compiled by msgfmt into
// share/locale/en/LC_MESSAGES/barnstorm.mo). The catalogue is read here rather than through glibc's
// gettext, which translates only when the matching locale is installed on the machine and never
// under C: the game's rule is by the locale's language alone (see SetLanguage), so a German desktop
// reads English whether or not an English locale was ever generated.
#include "kit/core/language.h"
#include "kit/core/files.h"
#include "kit/core/utf8.h"
#include "kit/kit.h"
#include "kit/os/os.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <vector>

namespace {

constexpr const char* Domain = "barnstorm";
constexpr size_t MaxCatalogueBytes = size_t{4} << 20; // far above any catalogue of the game's few lines
// No text is drawn smaller than 14 pixels (the menus' key hints), where a half-width glyph of the
// fixed-pitch face is 7 pixels wide: a line of the screen holds 91 such columns.
constexpr int SmallestTextSize = 14;
constexpr int MaxTranslationColumns = ScreenWidth / (SmallestTextSize / 2);

enum class Language { Japanese, English };

std::string asked; // "ja", "en", or empty to follow the locale
std::string localeDirOverride;
Language chosen = Language::Japanese;
bool englishPictures = false;
std::string catalogue;                                          // the .mo file, whole
std::unordered_map<std::string_view, const char*> translations; // views into catalogue

bool IsDirectory(const char* path) {
    std::error_code error;
    return std::filesystem::is_directory(std::filesystem::path(reinterpret_cast<const char8_t*>(path)),
                                         error);
}

// Japanese for ja and for C/POSIX (the game as written); English for every other language.
Language LanguageOfLocale(std::string_view locale) {
    const std::string_view language = locale.substr(0, locale.find_first_of("_.@"));
    if (language == "ja" || language == "C" || language == "POSIX") return Language::Japanese;
    return Language::English;
}

// What became of reading a catalogue: a missing one (or one that cannot be opened) sends the search
// on to the next folder; anything else in its place ends it.
enum class CatalogueRead { Read, Absent, Refused };

// Opened without blocking and only when it is a regular file: a FIFO in the catalogue's place would
// otherwise hold the game before its window opens.
CatalogueRead ReadFile(const std::string& path, std::string* bytes, std::string* error) {
    std::string why;
    switch (ReadCappedFile(path.c_str(), MaxCatalogueBytes, bytes, &why)) {
    case WholeFile::Read:
        return CatalogueRead::Read;
    case WholeFile::NotOpened: {
        std::error_code unknown;
        const std::filesystem::file_status status = std::filesystem::status(
            std::filesystem::path(reinterpret_cast<const char8_t*>(path.c_str())), unknown);
        if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
            *error = "is not a regular file";
            return CatalogueRead::Refused;
        }
        *error = "cannot be opened";
        return CatalogueRead::Absent;
    }
    case WholeFile::TooLarge:
        *error = "is too large";
        return CatalogueRead::Refused;
    case WholeFile::Unreadable:
        break;
    }
    *error = "cannot be read";
    return CatalogueRead::Refused;
}

// Whether a code point takes two columns of the fixed-pitch face (the East Asian wide and
// full-width ranges).
bool Wide(std::uint32_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

// Whether the text fits on one line of the screen at the smallest size any text is drawn, counted
// in half-width columns of the fixed-pitch face. A longer one cannot be what the translator meant;
// drawing it would take every glyph it holds, rendered and kept (a crafted catalogue makes that
// seconds and hundreds of megabytes).
bool FitsALine(std::string_view text) {
    int columns = 0;
    for (size_t at = 0; at < text.size() && columns <= MaxTranslationColumns;) {
        const Utf8Char character = DecodeUtf8(text, at, Utf8Errors::Replace);
        columns += Wide(character.code) ? 2 : 1;
        at += character.length;
    }
    return columns <= MaxTranslationColumns;
}

// Reads a GNU .mo file into `translations`. Every offset and length is checked against the file,
// since a catalogue is data from outside the program.
bool ParseCatalogue(const std::string& path, std::string* error) {
    const size_t size = catalogue.size();
    auto byte = [&](size_t at) { return static_cast<unsigned char>(catalogue[at]); };
    bool bigEndian = false;
    auto word = [&](size_t at, std::uint32_t* value) {
        if (at > size || size - at < 4) return false;
        *value =
            bigEndian
                ? (std::uint32_t{byte(at)} << 24 | byte(at + 1) << 16 | byte(at + 2) << 8 | byte(at + 3))
                : (std::uint32_t{byte(at + 3)} << 24 | byte(at + 2) << 16 | byte(at + 1) << 8 | byte(at));
        return true;
    };
    std::uint32_t magic = 0, revision = 0, count = 0, originals = 0, translated = 0;
    if (!word(0, &magic)) return *error = "is too short", false;
    if (magic != 0x950412DE) {
        bigEndian = true;
        word(0, &magic);
        if (magic != 0x950412DE) return *error = "is not a gettext catalogue", false;
    }
    if (!word(4, &revision) || !word(8, &count) || !word(12, &originals) || !word(16, &translated))
        return *error = "is too short", false;
    if ((revision >> 16) > 1) return *error = "has an unknown format revision", false;
    // The string at table entry i, checked to lie within the file and end in its NUL.
    auto text = [&](std::uint32_t table, std::uint32_t i, std::string_view* out) {
        std::uint32_t length = 0, offset = 0;
        const size_t entry = static_cast<size_t>(table) + static_cast<size_t>(i) * 8;
        if (!word(entry, &length) || !word(entry + 4, &offset)) return false;
        if (offset >= size || size - offset <= length || catalogue[offset + length] != '\0') return false;
        *out = std::string_view(&catalogue[offset]); // the singular form: up to the first NUL
        return true;
    };
    translations.clear();
    int tooLong = 0;
    std::string_view firstTooLong;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::string_view original, translation;
        if (!text(originals, i, &original) || !text(translated, i, &translation)) {
            translations.clear();
            return *error = "has an entry outside the file", false;
        }
        if (original.empty()) { // the header: the texts must be UTF-8, as DrawText takes them
            const size_t at = translation.find("charset=");
            if (at != std::string_view::npos) {
                const std::string_view charset = translation.substr(at + 8, 5);
                if (charset != "UTF-8" && charset != "utf-8") {
                    translations.clear();
                    return *error = "is not in UTF-8", false;
                }
            }
            continue;
        }
        if (original.find('\x04') != std::string_view::npos || translation.empty()) continue;
        if (!FitsALine(translation)) {
            if (tooLong++ == 0) firstTooLong = original;
            continue;
        }
        translations.emplace(original, translation.data());
    }
    if (tooLong > 0)
        LogLine("catalogue %s: %d translation%s longer than a line of the screen (the first for %s): "
                "%s as written",
                path.c_str(), tooLong, tooLong == 1 ? "" : "s", QuotedText(firstTooLong).c_str(),
                tooLong == 1 ? "that text" : "those texts");
    return true;
}

// Where the English catalogue is looked for: the directory a test named, else beside the executable
// as the build lays it out (<build>/locale), then as it is installed (<prefix>/share/locale).
std::vector<std::string> LocaleDirectories() {
    if (!localeDirOverride.empty()) return {localeDirOverride};
    std::vector<std::string> directories;
    if (char* base = SDL_GetBasePath()) {
        directories.push_back(std::string(base) + "locale");
        SDL_free(base);
    }
    std::string installed = OsInstalledFolder(InstalledFolder::Locale);
    if (!installed.empty()) {
        installed.pop_back(); // the separator; the file's own comes before its name
        directories.push_back(installed);
    }
    return directories;
}

void LoadEnglishCatalogue() {
    const std::string file = std::string("en/LC_MESSAGES/") + Domain + ".mo";
    std::string tried;
    for (const std::string& directory : LocaleDirectories()) {
        const std::string path = directory + "/" + file;
        std::string error;
        const CatalogueRead read = ReadFile(path, &catalogue, &error);
        if (read == CatalogueRead::Read && ParseCatalogue(path, &error)) {
            LogLine("catalogue: %s (%zu texts)", path.c_str(), translations.size());
            return;
        }
        catalogue.clear();
        if (read != CatalogueRead::Absent) {
            LogLine("catalogue %s %s: texts as written", path.c_str(), error.c_str());
            return;
        }
        tried += (tried.empty() ? "" : ", ") + path;
    }
    LogLine("no English catalogue (tried %s): texts as written", tried.empty() ? "nowhere" : tried.c_str());
}

} // namespace

int SetLanguage(const char* language) {
    if (!language || !*language) {
        asked.clear();
        return 0;
    }
    if (std::strcmp(language, "ja") != 0 && std::strcmp(language, "en") != 0) return -1;
    asked = language;
    return 0;
}

const char* GetLanguage() {
    return chosen == Language::English ? "en" : "ja";
}

void SetLocaleDirectory(const char* directory) {
    localeDirOverride = directory ? directory : "";
}

namespace {
// The locale for messages, and where it was found for Log.txt: the variables in the order setlocale
// reads them for LC_MESSAGES (they win on every system: a shell, the tests), else what the system
// itself has, else C.
std::string MessagesLocale(std::string* source) {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value) {
            *source = name;
            return value;
        }
    }
    std::string locale = OsSystemLocale(source);
    if (!locale.empty()) return locale;
    *source = "unset";
    return "C";
}
} // namespace

void LanguageInit() {
    LanguageShutdown();
    // The command line's choice, else the one made in the pause menu's options, else the locale's.
    const char* saved = GetSetting("language", "");
    if (!asked.empty()) {
        chosen = asked == "en" ? Language::English : Language::Japanese;
        LogLine("language: %s, as asked", GetLanguage());
    } else if (std::strcmp(saved, "ja") == 0 || std::strcmp(saved, "en") == 0) {
        chosen = std::strcmp(saved, "en") == 0 ? Language::English : Language::Japanese;
        LogLine("language: %s, as chosen in the options", GetLanguage());
    } else {
        if (*saved) LogLine("settings: language=%s is neither ja nor en; ignored", QuotedText(saved).c_str());
        std::string source;
        const std::string locale = MessagesLocale(&source);
        chosen = LanguageOfLocale(locale);
        LogLine("language: %s, from the locale (%s=%s)", GetLanguage(), source.c_str(), locale.c_str());
    }
    if (chosen != Language::English) return;
    LoadEnglishCatalogue();
    char buffer[MaxPathLength];
    englishPictures = IsDirectory(ResolveGamePath("data/en", buffer, sizeof buffer));
    if (!englishPictures) LogLine("no English pictures (data/en not found): pictures as written");
}

void LanguageShutdown() {
    translations.clear();
    catalogue.clear();
    englishPictures = false;
    chosen = Language::Japanese;
}

bool EnglishPicturePath(const char* path, char* buffer, size_t size) {
    constexpr std::string_view Data = "data/";
    if (!englishPictures || !path || std::strncmp(path, Data.data(), Data.size()) != 0) return false;
    const int written = std::snprintf(buffer, size, "data/en/%s", path + Data.size());
    return written > 0 && static_cast<size_t>(written) < size;
}

const char* Translate(const char* text) {
    if (!text || translations.empty()) return text;
    const auto found = translations.find(std::string_view(text));
    return found == translations.end() ? text : found->second;
}
