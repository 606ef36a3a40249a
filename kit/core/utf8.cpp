/*
 * Turns the bytes at one position of a text into a code point and the number of bytes it took. The
 * lead byte fixes the length, the continuation bytes add six bits each, and the finished value is
 * then checked for what the bit patterns alone let through. A failure at any of these stages
 * returns the same error value, chosen from the caller's policy at the start. Nothing is kept
 * between calls, so the caller walks a text by adding the returned length to its position.
 */
#include "kit/core/utf8.h"

Utf8Char DecodeUtf8(std::string_view text, std::size_t at, Utf8Errors errors) {
    // Under Report the length is 0, so a caller that only adds the length would stay on the same
    // byte for ever: it must step over that byte itself. Under Replace the length is 1, whatever
    // length the lead byte promised.
    const Utf8Char error = errors == Utf8Errors::Replace ? Utf8Char{0xFFFD, 1} : Utf8Char{0, 0};
    // The index is not checked here, so an empty text or a position at its end must not be passed.
    // The cast matters where char is signed: 0xE2 would otherwise be negative and pass the test
    // for ASCII below.
    const unsigned char lead = static_cast<unsigned char>(text[at]);
    // 0 marks a byte that can't lead. That covers the continuation bytes 0x80 to 0xBF, then 0xC0
    // and 0xC1, which could only begin overlong forms of ASCII, and 0xF5 upwards, whose values
    // would all lie past U+10FFFF.
    const std::size_t length = lead < 0x80                   ? 1
                               : lead >= 0xC2 && lead < 0xE0 ? 2
                               : lead >= 0xE0 && lead < 0xF0 ? 3
                               : lead >= 0xF0 && lead < 0xF5 ? 4
                                                             : 0;
    // Checked before the loop so that it can't read past the end. With 5 bytes of text, a lead of
    // 0xE2 at position 4 needs 3 bytes and has 1, which is an error. The subtraction can't wrap
    // round, since the position is inside the text.
    if (length == 0 || text.size() - at < length) return error;
    // The shift leaves just the payload bits of the lead byte: 0x1F for length 2, 0x0F for 3, 0x07
    // for 4. ASCII is kept apart because the same formula would give 0x3F and cut off bit 6,
    // turning 0x41 into 0x01.
    std::uint32_t value = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned char next = static_cast<unsigned char>(text[at + i]);
        // A continuation byte has 10 as its top two bits. When another byte turns up the sequence
        // is given up, but that byte is not consumed: in 0xC3 0x41 the error covers 0xC3 alone,
        // and the next call can still read the A.
        if ((next & 0xC0) != 0x80) return error;
        // Each byte adds six bits below those already read. For 0xE2 0x82 0xAC the value goes from
        // 0x2 to 0x82 to 0x20AC, the euro sign.
        value = (value << 6) | (next & 0x3F);
    }
    // The smallest code point that needs each length, indexed by the length itself. Entry 0 only
    // fills the place of length 0, which has already returned.
    constexpr std::uint32_t Smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    // These need the whole value, as the lead byte doesn't settle them. 0xE0 0x81 0x81 gives 0x41,
    // below the 0x800 that three bytes require, so it is overlong; 0xED 0xA0 0x80 gives the
    // surrogate 0xD800; 0xF4 0x90 0x80 0x80 gives 0x110000, just past the last code point.
    if (value < Smallest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return error;
    // A U+FFFD properly written in the text comes back from here with length 3, so the length
    // tells it from the replacement for a bad byte, which has length 1.
    return Utf8Char{value, length};
}
