// The player's language: which catalogue and pictures each locale gets, the intros' lines in English
// and as written, and the fall-back to the game as written when a catalogue or English picture is
// missing or broken.
#include "main/game.h"
#include "stage/stage_loop.h"
#include "test_support.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

const char* const FirstLine = "いつまでも飼われるだけの畜生でいいのか？";
const char* const Catalogue = BARNSTORM_LOCALE_DIR "/en/LC_MESSAGES/barnstorm.mo";
constexpr int StoryTextSize = 16;
constexpr int FramesToThePrompt = 185; // the prompt appears once 3 s have passed

struct Drawn {
    int x, y;
    std::string text;
};

// The texts of one presented frame of the stage's intro (boss == false) or the boss's, late enough
// that the prompt shows.
std::vector<Drawn> IntroTexts(bool boss) {
    struct Watch {
        std::vector<Drawn> texts;
        int frames = 0;
    } watch;
    HeadlessHooks hooks;
    hooks.context = &watch;
    hooks.onPresent = [](void* context) {
        auto* w = static_cast<Watch*>(context);
        if (++w->frames != FramesToThePrompt) return;
        for (int i = 0; i < HeadlessFrameTextCount(); ++i) {
            int x = 0, y = 0;
            const char* text = HeadlessFrameText(i, &x, &y);
            w->texts.push_back({x, y, text});
        }
        HeadlessRequestClose();
    };
    HeadlessSetHooks(hooks);
    Character = Cow;
    if (boss)
        RunBossStage();
    else
        RunStage();
    return watch.texts;
}

int CountLogLines(const std::string& fragment) {
    std::istringstream log(ReadWholeFile("Log.txt"));
    int count = 0;
    for (std::string line; std::getline(log, line);)
        count += line.find(fragment) != std::string::npos;
    return count;
}

// The picture the kit loads for a name, as its pixels drawn on a cleared back buffer.
std::vector<std::uint16_t> PictureAsLoaded(const char* path) {
    const ImageHandle image = LoadImage(path, 0);
    int width = 0, height = 0;
    GetImageSize(image, &width, &height);
    SetClearColour(0, 0, 0);
    ClearScreen();
    DrawImage(0, 0, image, 0);
    std::vector<std::uint16_t> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.push_back(BackBufferPixel565(x, y));
    return pixels;
}

class LanguageTest : public HeadlessTest {
  protected:
    void SetUp() override {
        for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
            if (const char* value = std::getenv(name)) savedLocale.push_back({name, value});
        HeadlessTest::SetUp();
    }
    void TearDown() override {
        HeadlessTest::TearDown();
        SetLanguage("ja");
        SetLocaleDirectory(BARNSTORM_LOCALE_DIR);
        for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
            unsetenv(name);
        for (const auto& [name, value] : savedLocale)
            setenv(name.c_str(), value.c_str(), 1);
    }
    // Starts the kit again with this language asked for (null: the locale's).
    void Restart(const char* language) {
        KitEnd();
        HeadlessReset();
        ASSERT_EQ(SetLanguage(language), 0);
        ASSERT_EQ(KitInit(), 0);
    }
    // A working directory whose data/ holds links to every game file, and whatever else the test adds.
    std::string DataCopy() {
        const std::filesystem::path dir = ScratchDirectory();
        std::filesystem::create_directory(dir / "data");
        for (const auto& entry : std::filesystem::directory_iterator(SourcePath("data")))
            if (entry.is_regular_file()) LinkOrCopyFile(entry.path(), dir / "data" / entry.path().filename());
        std::filesystem::current_path(dir);
        return dir.string();
    }
    std::vector<std::pair<std::string, std::string>> savedLocale;
};

} // namespace

// LC_ALL outranks LC_MESSAGES, which outranks LANG; ja and C/POSIX (or nothing) read as written,
// every other language reads English; asking for a language outranks the locale.
TEST_F(LanguageTest, EachLocaleRulePicksItsCatalogueAndPictures) {
    struct Case {
        const char *lcAll, *lcMessages, *lang, *asked;
        const char* expected;
    };
    const Case cases[] = {
        {nullptr, nullptr, "ja_JP.UTF-8", nullptr, "ja"},
        {nullptr, nullptr, "C", nullptr, "ja"},
        {nullptr, nullptr, "C.UTF-8", nullptr, "ja"},
        {nullptr, nullptr, "POSIX", nullptr, "ja"},
        {nullptr, nullptr, nullptr, nullptr, "ja"},
        {nullptr, nullptr, "en_US.UTF-8", nullptr, "en"},
        {nullptr, nullptr, "de_DE.UTF-8", nullptr, "en"},
        {nullptr, "fr_FR.UTF-8", "ja_JP.UTF-8", nullptr, "en"},
        {"ja_JP.UTF-8", "de_DE.UTF-8", "de_DE.UTF-8", nullptr, "ja"},
        // Empty variables count as unset: taken for a locale of their own, "" would be English.
        {"", "", "ja_JP.UTF-8", nullptr, "ja"},
        {"", nullptr, "", nullptr, "ja"},
        {"", "", "de_DE@euro", nullptr, "en"},
        {nullptr, nullptr, "de_DE.UTF-8", "ja", "ja"},
        {nullptr, nullptr, "ja_JP.UTF-8", "en", "en"},
        {nullptr, nullptr, "C", "en", "en"},
    };
    const auto asWritten = PictureAsLoaded("data/CAW-inst.bmp");
    const auto english = PictureAsLoaded("data/en/CAW-inst.bmp");
    ASSERT_FALSE(asWritten.empty());
    ASSERT_EQ(asWritten.size(), english.size());
    ASSERT_NE(asWritten, english);
    for (const Case& c : cases) {
        const std::string label = std::string("LC_ALL=") + (c.lcAll ? c.lcAll : "-") +
                                  " LC_MESSAGES=" + (c.lcMessages ? c.lcMessages : "-") +
                                  " LANG=" + (c.lang ? c.lang : "-") + " asked=" + (c.asked ? c.asked : "-");
        const char* values[] = {c.lcAll, c.lcMessages, c.lang};
        const char* names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
        for (int i = 0; i < 3; ++i)
            values[i] ? setenv(names[i], values[i], 1) : unsetenv(names[i]);
        Restart(c.asked);
        const bool en = std::strcmp(c.expected, "en") == 0;
        EXPECT_STREQ(GetLanguage(), c.expected) << label;
        EXPECT_EQ(CountLogLines(std::string("language: ") + c.expected), 1) << label;
        if (en)
            EXPECT_STREQ(Translate(FirstLine), "Will you live and die a penned-up beast?") << label;
        else
            EXPECT_EQ(Translate(FirstLine), FirstLine) << label; // the very bytes, untouched
        EXPECT_EQ(PictureAsLoaded("data/CAW-inst.bmp"), en ? english : asWritten) << label;
    }
}

// Under English every line of both intros is translated and fits: within the screen and clear of
// the prompt. Under C they are the very texts as written.
TEST_F(LanguageTest, TheIntrosReadInEnglishWithinTheScreenAndAsWrittenUnderC) {
    struct Line {
        int x, y;
        const char *asWritten, *english;
    };
    const std::vector<Line> stage = {
        {150, 360, FirstLine, "Will you live and die a penned-up beast?"},
        {150, 380, "柵が嵐で壊れた今こそ、逃げて自由を手に入れろ!",
         "The storm broke the fence. Run now, and be free!"},
        {450, 460, "Hit Any Key to Start", "Hit Any Key to Start"},
    };
    const std::vector<Line> boss = {
        {150, 360, "逃げた家畜を連れ戻そうと、牧羊犬を連れた牧場主が現れた。",
         "The rancher is here with his sheepdog to bring you back."},
        {150, 380, "しかしどうやら、牧羊犬はすでに疲れているようだ。",
         "But the sheepdog already looks tired."},
        {150, 400, "牧羊犬に捕まらないように、犬が疲れ果てるまで・・・",
         "Don't let it catch you. Keep running until it drops..."},
        {150, 430, "・・・60秒間、逃げ切るのだ!！", "...60 seconds from now. Run for your life!"},
        {450, 460, "Hit Any Key to Start", "Hit Any Key to Start"},
    };
    for (const char* language : {"C", "en_GB.UTF-8"}) {
        setenv("LANG", language, 1);
        unsetenv("LC_ALL");
        unsetenv("LC_MESSAGES");
        for (bool isBoss : {false, true}) {
            Restart(nullptr);
            const bool en = std::strcmp(GetLanguage(), "en") == 0;
            const std::vector<Line>& lines = isBoss ? boss : stage;
            const std::vector<Drawn> drawn = IntroTexts(isBoss);
            // The lines, the prompt, then the hit-point bar.
            ASSERT_EQ(drawn.size(), lines.size() + 1) << language << (isBoss ? " boss" : " stage");
            SetTextSize(StoryTextSize);
            const Line& prompt = lines.back();
            const int promptRight = prompt.x + GetTextWidth(en ? prompt.english : prompt.asWritten);
            for (size_t i = 0; i < lines.size(); ++i) {
                const Line& line = lines[i];
                EXPECT_EQ(drawn[i].x, line.x);
                EXPECT_EQ(drawn[i].y, line.y);
                EXPECT_EQ(drawn[i].text, en ? line.english : line.asWritten) << language;
                const int right = line.x + GetTextWidth(drawn[i].text.c_str());
                EXPECT_GT(right, line.x) << drawn[i].text;
                EXPECT_LE(right, ScreenWidth) << drawn[i].text;
                if (i + 1 < lines.size()) {
                    const bool belowPrompt = line.y + StoryTextSize > prompt.y;
                    const bool besidePrompt = right <= prompt.x || line.x >= promptRight;
                    EXPECT_TRUE(!belowPrompt || besidePrompt) << drawn[i].text << " overlaps the prompt";
                }
            }
        }
    }
}

// A catalogue that cannot be read leaves every text as written, said once in Log.txt however often
// the texts are drawn.
TEST_F(LanguageTest, AMissingOrBrokenCatalogueLeavesTheTextsAsWrittenLoggedOnce) {
    const std::string good = ReadWholeFile(Catalogue);
    ASSERT_GT(good.size(), 28u);
    auto withWord = [&](size_t at, std::uint32_t value) {
        std::string bytes = good;
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<char>(value >> (8 * i)); // msgfmt writes little-endian here
        return bytes;
    };
    std::string ascii = good;
    const size_t charset = ascii.find("charset=UTF-8");
    ASSERT_NE(charset, std::string::npos);
    ascii.replace(charset, 13, "charset=ASCII");
    struct Case {
        const char* name;
        std::optional<std::string> bytes; // none: no catalogue at all
        const char* logged;
    };
    const Case cases[] = {
        {"missing", std::nullopt, "no English catalogue"},
        {"empty", std::string(), "is too short: texts as written"},
        {"not a catalogue", std::string(64, 'x'), "is not a gettext catalogue: texts as written"},
        {"cut short", good.substr(0, good.size() / 2), "has an entry outside the file: texts as written"},
        {"table beyond the file", withWord(12, 0x7FFFFFF0),
         "has an entry outside the file: texts as written"},
        {"count beyond the file", withWord(8, 0x10000000), "has an entry outside the file: texts as written"},
        {"another charset", ascii, "is not in UTF-8: texts as written"},
    };
    for (const Case& c : cases) {
        const std::string dir = ScratchDirectory();
        if (c.bytes) {
            std::filesystem::create_directories(dir + "/en/LC_MESSAGES");
            WriteFile(dir + "/en/LC_MESSAGES/barnstorm.mo", *c.bytes);
        }
        SetLocaleDirectory(dir.c_str());
        Restart("en");
        const std::vector<Drawn> drawn = IntroTexts(false);
        ASSERT_FALSE(drawn.empty()) << c.name;
        EXPECT_EQ(drawn[0].text, FirstLine) << c.name;
        EXPECT_EQ(Translate(FirstLine), FirstLine) << c.name;
        EXPECT_EQ(CountLogLines(c.logged), 1) << c.name;
        EXPECT_EQ(CountLogLines("catalogue"), 1) << c.name;
    }
}

// Without data/en the pictures are the ones as written, said once; an English picture that cannot
// be loaded gives way to the one as written, said once for that file, however often it is loaded.
TEST_F(LanguageTest, AMissingOrBrokenEnglishPictureFallsBackToThePictureAsWrittenLoggedOnce) {
    const auto asWritten = PictureAsLoaded("data/NIWATORI-inst.bmp");

    DataCopy();
    Restart("en");
    EXPECT_EQ(PictureAsLoaded("data/NIWATORI-inst.bmp"), asWritten);
    EXPECT_EQ(PictureAsLoaded("data/NIWATORI-inst.bmp"), asWritten);
    EXPECT_EQ(CountLogLines("no English pictures"), 1);
    EXPECT_EQ(CountLogLines("NIWATORI-inst"), 0);

    const std::string dir = DataCopy();
    std::filesystem::create_directory(dir + "/data/en");
    WriteFile(dir + "/data/en/NIWATORI-inst.bmp", std::string("BM") + std::string(60, '\0'));
    Restart("en");
    EXPECT_EQ(PictureAsLoaded("data/NIWATORI-inst.bmp"), asWritten);
    EXPECT_EQ(PictureAsLoaded("data/NIWATORI-inst.bmp"), asWritten);
    EXPECT_EQ(CountLogLines("picture \"data/en/NIWATORI-inst.bmp\" could not be loaded"), 1);
    EXPECT_EQ(CountLogLines("no English pictures"), 0);
}

TEST(Language, OnlyJapaneseAndEnglishCanBeAskedFor) {
    for (const char* bad : {"de", "EN", "english", "ja_JP", " en"})
        EXPECT_EQ(SetLanguage(bad), -1) << bad;
    EXPECT_EQ(SetLanguage("en"), 0);
    EXPECT_EQ(SetLanguage(""), 0);
    EXPECT_EQ(SetLanguage("ja"), 0);
}

namespace {

// A little-endian .mo file, as msgfmt writes one, holding the header and these entries.
std::string MoFile(const std::vector<std::pair<std::string, std::string>>& entries) {
    std::vector<std::pair<std::string, std::string>> all = {
        {"", "Content-Type: text/plain; charset=UTF-8\n"}};
    all.insert(all.end(), entries.begin(), entries.end());
    const std::uint32_t count = static_cast<std::uint32_t>(all.size());
    const std::uint32_t originals = 28, translations = originals + 8 * count;
    std::string tables, strings;
    std::uint32_t at = translations + 8 * count;
    auto word = [](std::string& out, std::uint32_t value) {
        for (int i = 0; i < 4; ++i)
            out += static_cast<char>(value >> (8 * i));
    };
    std::string originalTable, translationTable;
    for (int pass = 0; pass < 2; ++pass) {
        for (const auto& entry : all) {
            const std::string& text = pass == 0 ? entry.first : entry.second;
            word(pass == 0 ? originalTable : translationTable, static_cast<std::uint32_t>(text.size()));
            word(pass == 0 ? originalTable : translationTable, at);
            strings += text + '\0';
            at += static_cast<std::uint32_t>(text.size()) + 1;
        }
    }
    std::string file;
    for (std::uint32_t value : {0x950412DEu, 0u, count, originals, translations, 0u, 0u})
        word(file, value);
    return file + originalTable + translationTable + strings;
}

// 900 000 different characters, as a crafted catalogue would hold to make the title slow to draw.
std::string ManyDifferentCharacters(int count) {
    std::string text;
    for (std::uint32_t c = 0x4E00; count > 0; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        if (c < 0x10000) {
            text += static_cast<char>(0xE0 | (c >> 12));
        } else {
            text += static_cast<char>(0xF0 | (c >> 18));
            text += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        }
        text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
        --count;
    }
    return text;
}

} // namespace

// A translation longer than a line of the screen holds at the smallest text (91 half-width columns,
// a full-width character two) is refused: the text is drawn as written, and Log.txt says so once.
// The title's hint of 900 000 different characters took seconds and hundreds of megabytes to draw.
TEST_F(LanguageTest, ATranslationLongerThanALineIsRefusedLoggedOnce) {
    const std::string hint = "左右キー：選ぶ　Ｚ：決定　Esc：終了";
    const struct {
        const char* original;
        std::string translation;
        bool used;
    } cases[] = {
        {FirstLine, "Will you live and die a penned-up beast?", true},
        {"91", std::string(91, 'x'), true},
        {"92", std::string(92, 'x'), false},
        {"45 wide and one", ManyDifferentCharacters(45) + "x", true},
        {"46 wide", ManyDifferentCharacters(46), false},
        {hint.c_str(), ManyDifferentCharacters(900000), false},
    };
    std::vector<std::pair<std::string, std::string>> entries;
    for (const auto& c : cases)
        entries.emplace_back(c.original, c.translation);
    const std::string dir = ScratchDirectory();
    std::filesystem::create_directories(dir + "/en/LC_MESSAGES");
    WriteFile(dir + "/en/LC_MESSAGES/barnstorm.mo", MoFile(entries));
    SetLocaleDirectory(dir.c_str());
    Restart("en");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.original);
        if (c.used)
            EXPECT_EQ(Translate(c.original), c.translation);
        else
            EXPECT_STREQ(Translate(c.original), c.original);
    }
    EXPECT_EQ(CountLogLines("3 translations longer than a line of the screen (the first for \"92\"): those "
                            "texts as written"),
              1)
        << ReadWholeFile("Log.txt");
    // Drawing the texts, however often, logs nothing more.
    const std::vector<Drawn> drawn = IntroTexts(false);
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn[0].text, "Will you live and die a penned-up beast?");
    EXPECT_EQ(CountLogLines("longer than a line"), 1);
}

// A FIFO where the catalogue should be is no catalogue: the start does not wait for a writer.
TEST_F(LanguageTest, AFifoForTheCatalogueDoesNotHoldTheStart) {
    if (!FifoThatUnblocks::Supported) GTEST_SKIP() << "this system makes no FIFOs";
    const std::string dir = ScratchDirectory();
    std::filesystem::create_directories(dir + "/en/LC_MESSAGES");
    SetLocaleDirectory(dir.c_str());
    {
        const FifoThatUnblocks fifo(dir + "/en/LC_MESSAGES/barnstorm.mo");
        Restart("en");
        EXPECT_FALSE(fifo.Blocked()) << "the start waited for a writer";
    }
    EXPECT_STREQ(Translate(FirstLine), FirstLine);
    EXPECT_EQ(CountLogLines("is not a regular file: texts as written"), 1) << ReadWholeFile("Log.txt");
}
