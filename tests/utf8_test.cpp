// UTF-8 as the kit reads it everywhere: well-formed characters whole, and every kind of ill-formed
// byte passed over alone, reported or replaced as the caller asks.
#include "kit/core/utf8.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

TEST(Utf8, WellFormedCharactersReadWhole) {
    struct Case {
        std::string_view text;
        std::uint32_t code;
    };
    const Case cases[] = {
        {"A", 'A'},
        {"\x7f", 0x7F},
        {"\xc2\x80", 0x80},
        {"\xc3\xa9", 0xE9},
        {"\xdf\xbf", 0x7FF},
        {"\xe0\xa0\x80", 0x800},
        {"\xe3\x83\x9d", 0x30DD},
        {"\xef\xbf\xbd", 0xFFFD},
        {"\xf0\x90\x80\x80", 0x10000},
        {"\xf4\x8f\xbf\xbf", 0x10FFFF},
    };
    for (const Case& c : cases)
        for (const Utf8Errors errors : {Utf8Errors::Report, Utf8Errors::Replace}) {
            const Utf8Char got = DecodeUtf8(c.text, 0, errors);
            EXPECT_EQ(got.code, c.code) << c.text;
            EXPECT_EQ(got.length, c.text.size()) << c.text;
        }
}

TEST(Utf8, AnIllFormedByteIsReportedOrReplacedAlone) {
    const std::string_view cases[] = {
        "\x80",             // a continuation byte with no lead
        "\xbf",             //
        "\xc0\xaf",         // overlong '/'
        "\xc1\xbf",         // overlong
        "\xe0\x80\xaf",     // overlong, three bytes
        "\xf0\x80\x80\xaf", // overlong, four bytes
        "\xed\xa0\x80",     // a surrogate
        "\xf4\x90\x80\x80", // past U+10FFFF
        "\xf5\x80\x80\x80", // a lead no character starts with
        "\xff",             //
        "\xe3\x83",         // cut short by the end
        "\xe3\x41\x42",     // cut short by a character
    };
    for (const std::string_view text : cases) {
        const Utf8Char reported = DecodeUtf8(text, 0, Utf8Errors::Report);
        EXPECT_EQ(reported.length, 0u) << "reported";
        const Utf8Char replaced = DecodeUtf8(text, 0, Utf8Errors::Replace);
        EXPECT_EQ(replaced.code, 0xFFFDu);
        EXPECT_EQ(replaced.length, 1u) << "the next byte may start a character";
    }
}

TEST(Utf8, ReadsFromWhereItIsAskedAndNoFurtherThanTheText) {
    const std::string_view text = "a\xe3\x83\x9d\xe3\x83";
    EXPECT_EQ(DecodeUtf8(text, 1, Utf8Errors::Report).code, 0x30DDu);
    EXPECT_EQ(DecodeUtf8(text, 4, Utf8Errors::Report).length, 0u);
    // The text ends inside the character, though the bytes beyond it would complete it.
    const std::string_view cut = std::string_view("\xe3\x83\x9d").substr(0, 2);
    EXPECT_EQ(DecodeUtf8(cut, 0, Utf8Errors::Replace).length, 1u);
}

} // namespace
