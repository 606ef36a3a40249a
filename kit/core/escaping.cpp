// Text escaped before it reaches a terminal or Log.txt: QuotedText and EscapedText, which the kit's
// log lines, the shell's messages and the developer tools call for every byte that comes from
// outside (an option's value, an environment variable, a file's name, SDL's error texts).
#include "kit/core/utf8.h"
#include "kit/kit.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace {

// What a terminal acts on rather than shows: C0 and C1 controls (0x9B starts an escape sequence as
// ESC [ does), DEL, and the marks that reorder the text around them.
bool Harmful(std::uint32_t code) {
    return code < 0x20 || (code >= 0x7F && code < 0xA0) || (code >= 0x202A && code <= 0x202E) ||
           (code >= 0x2066 && code <= 0x2069) || code == 0x200E || code == 0x200F;
}

// Text with what a terminal would act on escaped, up to maxChars characters; *rest tells whether
// some was left out. A quote character in the text is escaped too, and a backslash unless a whole
// line is escaped (whose parts were, and whose backslashes are their escapes or a Windows path's).
std::string Escaped(std::string_view text, std::size_t maxChars, char quote, bool* rest,
                    bool backslashes = true) {
    std::string out;
    std::size_t at = 0;
    for (std::size_t shown = 0; at < text.size() && shown < maxChars; ++shown) {
        const auto [code, length] = DecodeUtf8(text, at, Utf8Errors::Report);
        char escaped[16];
        if (length == 0) {
            std::snprintf(escaped, sizeof escaped, "\\x%02x", static_cast<unsigned char>(text[at]));
            out += escaped;
            at += 1;
            continue;
        }
        if ((quote != '\0' && code == static_cast<unsigned char>(quote)) || (backslashes && code == '\\')) {
            out += '\\';
            out += static_cast<char>(code);
        } else if (Harmful(code)) {
            if (code < 0x80)
                std::snprintf(escaped, sizeof escaped, "\\x%02x", static_cast<unsigned>(code));
            else
                std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(code));
            out += escaped;
        } else {
            out.append(text.substr(at, length));
        }
        at += length;
    }
    *rest = at < text.size();
    return out;
}

} // namespace

std::string QuotedText(std::string_view text, bool cut, char quote) {
    bool rest = false;
    std::string out = quote + Escaped(text, QuotedChars, quote, &rest) + quote;
    if (cut || rest) out += " (cut short)";
    return out;
}

std::string EscapedText(std::string_view text) {
    bool rest = false;
    return Escaped(text, text.size(), '\0', &rest);
}

std::string EscapedLine(std::string_view line) {
    bool rest = false;
    return Escaped(line, line.size(), '\0', &rest, false);
}
