// Fuzzes the catalogue reader: the input is the English .mo file as the game finds it when it
// starts in English; every text the game and the kit translate is then looked up.
#include "fuzz_support.h"

#include "kit/core/language.h"
#include "kit/kit.h"
#include "kit/platform/headless/headless.h"

#include <string>

#include <sys/stat.h>

namespace {

std::string catalogueFile;

// The game's texts marked for translation, and a few that are not.
const char* const Texts[] = {"ポーズ中",
                             "Ｐ・Pauseキー・パッドのStartで再開",
                             "左右キー：選ぶ　Ｚ：決定　Esc：終了",
                             "上下キー：選ぶ　Ｚ：決定　Esc：終了",
                             "Hit Any Key to Start",
                             "",
                             "A"};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    StartFuzzKit();
    const std::string locale = std::string(FuzzDirectory()) + "/locale";
    for (const char* part : {"", "/en", "/en/LC_MESSAGES"})
        mkdir((locale + part).c_str(), 0700);
    catalogueFile = locale + "/en/LC_MESSAGES/barnstorm.mo";
    SetLocaleDirectory(locale.c_str());
    SetLanguage("en");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    WriteInput(data, size, catalogueFile.c_str());
    LanguageInit();
    for (const char* text : Texts)
        Translate(text);
    LanguageShutdown();
    return 0;
}
