// UTF-8 to UTF-16 for the host's strings.
#include "VST3Wrapper/BridgeText.h"

#include <cstdint>

namespace trov::vst3wrapper {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one code point at `pos` and advances past it; malformed or
// overlong sequences and surrogates give U+FFFD and skip one byte.
char32_t DecodeUtf8(std::string_view text, size_t& pos)
{
    // The byte is read as unsigned, so the lead and continuation tests do not depend on whether
    // char is signed.
    const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
    const uint8_t lead = byte(pos);
    if (lead < 0x80)
    {
        ++pos;
        return lead;
    }
    int extra = 0;
    char32_t cp = 0;
    char32_t minimum = 0;
    // The lead's high bits give the count of continuation bytes, and minimum is the smallest code
    // point that needs that length, so overlong forms are refused below.
    if ((lead & 0xE0) == 0xC0)
        extra = 1, cp = lead & 0x1F, minimum = 0x80;
    else if ((lead & 0xF0) == 0xE0)
        extra = 2, cp = lead & 0x0F, minimum = 0x800;
    else if ((lead & 0xF8) == 0xF0)
        extra = 3, cp = lead & 0x07, minimum = 0x10000;
    else
    {
        ++pos;
        return kReplacement;
    }
    // The last continuation byte must lie inside the text: a three-byte lead at size-2 is cut off.
    if (pos + static_cast<size_t>(extra) >= text.size())
    {
        ++pos;
        return kReplacement;
    }
    for (int i = 1; i <= extra; ++i)
    {
        const uint8_t next = byte(pos + static_cast<size_t>(i));
        // Only the lead is skipped, so the byte that broke the sequence (a zero included) is
        // looked at again on its own.
        if ((next & 0xC0) != 0x80)
        {
            ++pos;
            return kReplacement;
        }
        cp = (cp << 6) | (next & 0x3F);
    }
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
    {
        ++pos;
        return kReplacement;
    }
    pos += static_cast<size_t>(extra) + 1;
    return cp;
}

}  // namespace

void CopyUtf8ToString128(std::string_view text, Steinberg::Vst::String128 out)
{
    // Index 127 is kept for the terminating zero.
    constexpr size_t kUnits = 127;
    size_t used = 0;
    size_t pos = 0;
    while (pos < text.size() && text[pos] != '\0')
    {
        const char32_t cp = DecodeUtf8(text, pos);
        if (cp >= 0x10000)
        {
            // Stopping, not skipping, ends the text at the first character that no longer fits.
            if (used + 2 > kUnits)
                break;
            // Example: U+1F600 gives v = 0xF600, so the pair is 0xD83D, 0xDE00.
            const char32_t v = cp - 0x10000;
            out[used++] = static_cast<Steinberg::Vst::TChar>(0xD800 + (v >> 10));
            out[used++] = static_cast<Steinberg::Vst::TChar>(0xDC00 + (v & 0x3FF));
        }
        else
        {
            if (used + 1 > kUnits)
                break;
            out[used++] = static_cast<Steinberg::Vst::TChar>(cp);
        }
    }
    out[used] = 0;
}

}  // namespace trov::vst3wrapper
