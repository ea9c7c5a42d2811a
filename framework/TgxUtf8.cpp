/*
 * Decodes, validates, counts, cuts and encodes UTF-8 text by whole code points. TgxUtf8Decode is
 * the single step everything reads through: it yields a code point or -1 with a length of at least
 * one, so Clean, Count, Offset and Prefix walk any byte string forward without stalling and treat
 * each invalid byte as one character. TgxUtf8Append is the inverse, and it writes only scalar
 * values.
 */
#include "framework/TgxUtf8.h"

#include <limits>

size_t TgxUtf8Decode(std::string_view s, size_t i, int32_t* cp)
{
    const auto lead = static_cast<unsigned char>(s[i]);
    size_t n = 0;
    int32_t value = 0;
    int32_t min = 0;
    if (lead < 0x80)
    {
        *cp = lead;
        return 1;
    }
    // The lead byte picks the length, its payload bits and the smallest value that length may
    // hold. For example, C3 A9 gives n = 2 and value = (3 << 6) | 0x29 = 0xE9. C0 80 decodes to 0,
    // which is below min 0x80, so it is rejected as overlong.
    if ((lead & 0xE0) == 0xC0)
        n = 2, value = lead & 0x1F, min = 0x80;
    else if ((lead & 0xF0) == 0xE0)
        n = 3, value = lead & 0x0F, min = 0x800;
    else if ((lead & 0xF8) == 0xF0)
        n = 4, value = lead & 0x07, min = 0x10000;
    // A lead matching no pattern (a continuation byte 80 to BF, or F8 to FF) leaves n at 0. That
    // byte, and a sequence that would run past the end, fail here and take the one-byte -1 path.
    bool ok = n > 0 && i + n <= s.size();
    for (size_t k = 1; ok && k < n; ++k)
    {
        const auto next = static_cast<unsigned char>(s[i + k]);
        ok = (next & 0xC0) == 0x80;
        // Bits are still shifted in after a bad continuation byte, but ok stays false and the loop
        // stops, so that value is never used.
        value = (value << 6) | (next & 0x3F);
    }
    if (!ok || value < min || !TgxUtf8IsScalar(value))
    {
        *cp = -1;
        return 1;
    }
    *cp = value;
    return n;
}

std::string TgxUtf8Clean(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();)
    {
        int32_t cp = 0;
        const size_t n = TgxUtf8Decode(s, i, &cp);
        if (cp < 0)
            out += '?';
        else
            out.append(s.substr(i, n));
        i += n;
    }
    return out;
}

int32_t TgxUtf8Count(std::string_view s)
{
    int32_t count = 0;
    // The count stops at INT32_MAX, so the result never overflows for a huge input.
    for (size_t i = 0; i < s.size() && count < std::numeric_limits<int32_t>::max(); ++count)
    {
        int32_t cp = 0;
        i += TgxUtf8Decode(s, i, &cp);
    }
    return count;
}

size_t TgxUtf8Offset(std::string_view s, int32_t index)
{
    size_t i = 0;
    // A negative index runs no steps and gives 0. Because Decode advances at least one byte per
    // step, the loop ends no later than s.size().
    for (int32_t k = 0; k < index && i < s.size(); ++k)
    {
        int32_t cp = 0;
        i += TgxUtf8Decode(s, i, &cp);
    }
    return i;
}

bool TgxUtf8IsScalar(int32_t cp)
{
    return cp >= 0 && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
}

bool TgxUtf8Append(std::string& out, int32_t cp)
{
    // Surrogates and values outside 0 to 0x10FFFF are refused, so every branch below writes a
    // well-formed sequence. For example, U+20AC becomes E2 82 AC.
    if (!TgxUtf8IsScalar(cp))
        return false;
    const auto u = static_cast<uint32_t>(cp);
    if (u < 0x80)
    {
        out += static_cast<char>(u);
    }
    else if (u < 0x800)
    {
        out += static_cast<char>(0xC0 | (u >> 6));
        out += static_cast<char>(0x80 | (u & 0x3F));
    }
    else if (u < 0x10000)
    {
        out += static_cast<char>(0xE0 | (u >> 12));
        out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (u & 0x3F));
    }
    else
    {
        out += static_cast<char>(0xF0 | (u >> 18));
        out += static_cast<char>(0x80 | ((u >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (u & 0x3F));
    }
    return true;
}

std::string_view TgxUtf8Prefix(std::string_view s, size_t maxBytes, int32_t maxChars)
{
    size_t end = 0;
    // An invalid byte counts as one character here too. For example, with s = "aé", maxBytes 2 and
    // maxChars 5, the 'a' fits, 1 + 2 > 2 stops the loop, and the result is "a".
    for (int32_t k = 0; k < maxChars && end < s.size(); ++k)
    {
        int32_t cp = 0;
        const size_t n = TgxUtf8Decode(s, end, &cp);
        if (end + n > maxBytes)
            break;
        end += n;
    }
    return s.substr(0, end);
}
