// The display texts of effect parameters: one table of values and the exact
// strings they show, blanks included.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <string>

#include "effects/dsp/fx_dsp.h"
#include "effects/types/fx000_no_effect.h"
#include "values/param_value.h"

namespace trov::z7163 {
namespace {

using D = CZ7163FxDsp;
// A quiet NaN, used where a formatter must fall back to a fixed text instead of printing a
// non-number.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(FxFormat, ValuesAndTheirTexts)
{
    // FormatPan is called on an instance while the other formatters are called through D, so a DSP
    // object is built here only to reach it.
    CFx000Dsp dsp(nullptr, 4);
    // Wraps the member call so pan cases fit the same float-and-buffer signature as the static
    // formatters.
    const auto pan = [&dsp](float v, char* t) { dsp.FormatPan(v, t); };
    // Casts the table's float to int32_t so integer cases share the table. Every value listed fits
    // in int32_t, and each one up to 1e8 is exact as a float.
    const auto integer = [](float v, char* t) { D::FormatInteger(static_cast<int32_t>(v), t); };
    // One row per expectation: the formatter name (for failure messages only), the callable, the
    // input and the exact text, leading and trailing blanks included.
    struct Case
    {
        const char* formatter;
        std::function<void(float, char*)> format;
        float value;
        const char* text;
    } cases[] = {
        {"Signed1", D::FormatSigned1, 0.0f, "  0.0"},
        {"Signed1", D::FormatSigned1, 1.96f, "+ 2.0"},
        {"Signed1", D::FormatSigned1, -0.04f, "- 0.0"},
        {"Signed1", D::FormatSigned1, 12.34f, "+12.3"},
        {"Signed1", D::FormatSigned1, -7.25f, "- 7.3"},
        {"Signed1", D::FormatSigned1, kNaN, "  0.0"},
        {"Signed1", D::FormatSigned1, 1e30f, "+99999.0"},
        {"Signed2", D::FormatSigned2, 0.0f, "  0.00"},
        {"Signed2", D::FormatSigned2, 3.14159f, "+ 3.14"},
        {"Signed2", D::FormatSigned2, -18.0f, "-18.00"},
        {"Signed3", D::FormatSigned3, 0.5f, "+ 0.500"},
        {"Signed3", D::FormatSigned3, -0.0004f, "- 0.000"},
        {"Signed3", D::FormatSigned3, 0.0f, "  0.000"},
        {"Signed1Wide", D::FormatSigned1Wide, 0.0f, "   0.0"},
        {"Signed1Wide", D::FormatSigned1Wide, 100.0f, "+100.0"},
        {"Signed1Wide", D::FormatSigned1Wide, -50.0f, "- 50.0"},
        {"Unsigned1", D::FormatUnsigned1, 8.25f, " 8.3"},
        {"Unsigned1", D::FormatUnsigned1, -3.0f, " 0.0"},
        {"Unsigned1", D::FormatUnsigned1, kNaN, " 0.0"},
        {"Unsigned2", D::FormatUnsigned2, 0.5f, " 0.50"},
        {"Unsigned2", D::FormatUnsigned2, 20.0f, "20.00"},
        {"Unsigned3", D::FormatUnsigned3, 1.0f, " 1.000"},
        {"Unsigned3", D::FormatUnsigned3, 12.0f, "12.000"},
        {"Unsigned1Wide", D::FormatUnsigned1Wide, 100.0f, "100.0"},
        {"Unsigned1Wide", D::FormatUnsigned1Wide, 5.0f, "  5.0"},
        {"Unsigned2Wide", D::FormatUnsigned2Wide, 12.5f, " 12.50"},
        {"ThreeDecimals", D::FormatThreeDecimals, 0.5f, "0.500"},
        {"ThreeDecimals", D::FormatThreeDecimals, -0.25f, "-0.250"},
        {"ThreeDecimals", D::FormatThreeDecimals, 48000.0f, "48000.000"},
        {"AutoDecimals", D::FormatAutoDecimals, 1234.4f, "1234"},
        {"AutoDecimals", D::FormatAutoDecimals, 5.0f, "5.000"},
        {"AutoDecimals", D::FormatAutoDecimals, 99.999f, "100.00"},  // form chosen before rounding
        {"AutoDecimals", D::FormatAutoDecimals, 8.2f, "8.200"},
        {"AutoDecimals", D::FormatAutoDecimals, 10.0f, "10.00"},
        {"AutoDecimals", D::FormatAutoDecimals, 123.45f, "123.5"},
        {"AutoDecimals", D::FormatAutoDecimals, -1.0f, "0.000"},
        {"Decibel", D::FormatDecibel, 1.0f, "0.000"},
        {"Decibel", D::FormatDecibel, FxDspGainTable[30], "-6.000"},  // the -6 dB gain step
        {"Decibel", D::FormatDecibel, 0.5f, "-6.021"},
        {"Decibel", D::FormatDecibel, 2.0f, "6.021"},
        {"Decibel", D::FormatDecibel, 0.0f, "  -oo   "},
        {"Decibel", D::FormatDecibel, -1.0f, "  -oo   "},
        {"Decibel", D::FormatDecibel, kNaN, "  -oo   "},
        {"Frequency", D::FormatFrequency, 1000.0f, " 1.00k"},
        {"Frequency", D::FormatFrequency, 999.996f, " 1.00k"},
        {"Frequency", D::FormatFrequency, 999.99f, "999.99"},
        {"Frequency", D::FormatFrequency, 80.0f, " 80.00"},
        {"Frequency", D::FormatFrequency, 6300.0f, " 6.30k"},
        {"Frequency", D::FormatFrequency, 20000.0f, "20.00k"},
        {"Frequency", D::FormatFrequency, -5.0f, "  0.00"},
        {"FrequencyThru", D::FormatFrequencyThru, 20000.0f, "20.00k"},
        {"FrequencyThru", D::FormatFrequencyThru, 20001.0f, "Thru "},
        {"FrequencyThru", D::FormatFrequencyThru, 4161.0f, " 4.16k"},
        {"Ratio", D::FormatRatio, 0.5f, "2.000:1"},
        {"Ratio", D::FormatRatio, 0.1f, "10.00:1"},
        {"Ratio", D::FormatRatio, 0.02f, "50.00:1"},
        {"Ratio", D::FormatRatio, 1.0f, "1.000:1"},
        {"Ratio", D::FormatRatio, 0.0f, "oo  :1"},
        {"Ratio", D::FormatRatio, -0.5f, "oo  :1"},
        {"Tempo", D::FormatTempo, 19.99f, "MIDI"},
        {"Tempo", D::FormatTempo, 20.0f, " 20.0"},
        {"Tempo", D::FormatTempo, 120.0f, "120.0"},
        {"Tempo", D::FormatTempo, kNaN, "MIDI"},
        {"Balance", D::FormatBalance, 0.5f, "100: 000"},
        {"Balance", D::FormatBalance, 0.75f, "050:+050"},
        {"Balance", D::FormatBalance, 0.0f, "000:-100"},
        {"Balance", D::FormatBalance, 1.0f, "000:+100"},
        {"Pan", pan, 0.5f, "R0.50"},
        {"Pan", pan, -0.25f, "L0.25"},
        {"Pan", pan, 0.0f, "Center"},
        {"Pan", pan, kNaN, "Center"},
        {"OnOff", D::FormatOnOff, 0.5f, "On"},
        {"OnOff", D::FormatOnOff, 0.49f, "Off"},
        {"NoteLength", D::FormatNoteLength, 0.0f, "1/16"},
        {"NoteLength", D::FormatNoteLength, StepToNormalized(1, 8, 0), "1/8T"},
        {"NoteLength", D::FormatNoteLength, StepToNormalized(4, 8, 0), "1/4"},
        {"NoteLength", D::FormatNoteLength, 1.0f, "1/1"},
        {"Integer", integer, 24.0f, "     24"},
        {"Integer", integer, -5.0f, "     -5"},
        {"Integer", integer, 9999999.0f, "9999999"},
        {"Integer", integer, 100000000.0f, " Huge!  "},
        {"Integer", integer, -12345678.0f, "-1234567"},  // cut after 8 characters
    };
    // Every row gets a fresh buffer, so no result depends on an earlier row's text.
    for (const auto& c : cases)
    {
        char text[kFxTextSize];
        // Prefilling with 'x' means a formatter that leaves bytes unwritten or skips the
        // terminator cannot match by luck on a zeroed buffer.
        std::memset(text, 'x', sizeof(text));
        c.format(c.value, text);
        // The comparison is on the whole string, so padding blanks count. The formatter name and
        // input are streamed to identify the failing row.
        EXPECT_EQ(std::string(text), c.text) << c.formatter << "(" << c.value << ")";
    }
    char text[kFxTextSize];
    // 99999999 is not exact as a float: it rounds to 100000000, which the table expects as " Huge!
    // ". This call therefore passes the int32_t directly to check that eight digits still print in
    // full.
    D::FormatInteger(99999999, text);  // not a float
    EXPECT_STREQ(text, "99999999");
}

TEST(FxFormat, NullTextAndHugeValuesStayInBounds)
{
    CFx000Dsp dsp(nullptr, 4);
    // Each formatter must return without writing when the text pointer is null. The call passing
    // is the whole check.
    D::FormatSigned1(1.0f, nullptr);
    D::FormatDecibel(1.0f, nullptr);
    D::FormatRatio(0.5f, nullptr);
    dsp.FormatPan(0.5f, nullptr);
    D::FormatNoteLength(0.5f, nullptr);
    D::FormatInteger(7, nullptr);
    // The widest texts still end inside the 32 bytes.
    for (float v : {kInf, -kInf, 3e38f, -3e38f})
    {
        // Eight spare bytes past kFxTextSize, all 'x', let a write past the limit be seen rather
        // than corrupting the stack.
        char text[kFxTextSize + 8];
        std::memset(text, 'x', sizeof(text));
        // Infinite and near-maximum floats are the longest inputs a formatter can get. Every
        // formatter writes into the same buffer in turn.
        D::FormatThreeDecimals(v, text);
        D::FormatSigned1Wide(v, text);
        D::FormatAutoDecimals(v, text);
        D::FormatFrequency(v, text);
        D::FormatRatio(v, text);
        D::FormatTempo(v, text);
        dsp.FormatPan(v, text);
        // A length below kFxTextSize places the terminator of the last call's text within the
        // allowed bytes.
        EXPECT_LT(std::strlen(text), static_cast<size_t>(kFxTextSize)) << v;
        // This byte stays 'x' only if none of the calls above wrote at or past index kFxTextSize.
        EXPECT_EQ(text[kFxTextSize], 'x');
    }
}

}  // namespace
}  // namespace trov::z7163
