// UTF-8 text as the framework's text controls keep it: every string is
// UTF-8, and everything that counts, moves over or cuts a text does so by
// whole characters (code points), so no operation leaves half a character.
// Invalid bytes in text from outside are replaced when the text is taken in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The character that starts at byte i of s (i < s.size()): its code point in
// *cp and its length in bytes. A byte that starts no valid sequence (a stray
// continuation byte, an overlong form, a surrogate, a value past U+10FFFF or a
// sequence cut short) counts as one character of one byte, with *cp = -1.
size_t TgxUtf8Decode(std::string_view s, size_t i, int32_t* cp);

// s with every invalid byte replaced by '?'.
std::string TgxUtf8Clean(std::string_view s);

// Characters in s (invalid bytes count one each).
int32_t TgxUtf8Count(std::string_view s);

// The byte offset of character `index` of s: 0 for index <= 0, s.size() for
// an index at or past the end.
size_t TgxUtf8Offset(std::string_view s, int32_t index);

// Whether cp is a Unicode scalar value (0 to U+10FFFF without the surrogates).
bool TgxUtf8IsScalar(int32_t cp);

// Appends the encoding of cp; false (nothing appended) when cp is no scalar value.
bool TgxUtf8Append(std::string& out, int32_t cp);

// The longest start of s that holds at most maxChars characters and
// maxBytes bytes and ends on a character boundary.
std::string_view TgxUtf8Prefix(std::string_view s, size_t maxBytes, int32_t maxChars);
