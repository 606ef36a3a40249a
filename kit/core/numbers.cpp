// Whole numbers read from text, on std::from_chars: no locale, no sign, no blanks, no allocation.
#include "kit/kit.h"

#include <charconv>
#include <cstring>
#include <system_error>

int ParseWholeNumber(const char* text, std::uint64_t min, std::uint64_t max, std::uint64_t* value,
                     bool hexDigits) {
    if (!text || !value) return -1;
    const char* end = text + std::strlen(text);
    int base = hexDigits ? 16 : 10;
    if (end - text > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text += 2;
    }
    // from_chars takes a '-' for no unsigned number, but a "0x" it would read as 0 and stop: only
    // digits may follow the prefix, and only the first byte needs looking at for that.
    if (text == end || *text == '+' || *text == '-') return -1;
    std::uint64_t result = 0;
    const auto [stop, error] = std::from_chars(text, end, result, base);
    if (error != std::errc() || stop != end || result < min || result > max) return -1;
    *value = result;
    return 0;
}
