// UTF-8 read a character at a time, the same way wherever the kit reads text (utf8.cpp): the
// escaping of what reaches a terminal or Log.txt, the text drawn, a translation's width. Only what
// becomes of bytes that are not well-formed UTF-8 differs between them, and the caller says it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// A byte that starts no well-formed character (a stray continuation byte, a lead byte no character
// starts with, a character cut short, an overlong form, a surrogate, a code point past U+10FFFF):
enum class Utf8Errors {
    Report,  // length 0, for the caller to show the byte itself (the escaping writes \xNN)
    Replace, // U+FFFD of length 1 (drawn as the replacement glyph, counted as one column)
};

struct Utf8Char {
    std::uint32_t code;
    std::size_t length; // bytes of text it takes
};

// The character at text[at], which must be inside text. Whatever the policy, a byte that starts no
// character is passed over alone: the byte after it may start one.
Utf8Char DecodeUtf8(std::string_view text, std::size_t at, Utf8Errors errors);
