// The display formatters of the effect DSPs: fixed widths and fixed decimals
// so that texts line up on the editor's character displays.
#include <cmath>
#include <cstdio>

#include "effects/dsp/fx_dsp.h"
#include "values/param_value.h"

namespace trov::z7163 {

namespace {

// Larger magnitudes are shown as this; it keeps every conversion to int
// inside its range (the texts are meaningless that far out anyway).
constexpr float kLargest = 99999.0f;

// NaN becomes 0; the magnitude is limited to kLargest.
float Tame(float v)
{
    if (v != v)
        return 0.0f;
    return v > kLargest ? kLargest : (v < -kLargest ? -kLargest : v);
}

// A non-negative value rounded to d decimals: v is offset by half a unit of
// the last decimal, then the whole part and the decimals are truncated.
struct Decimals
{
    int whole;
    int frac;
};

Decimals Split(float v, int d)
{
    static constexpr float kHalfUnit[4] = {0.5f, 0.05f, 0.005f, 0.0005f};
    static constexpr int kScale[4] = {1, 10, 100, 1000};
    const float t = v + kHalfUnit[d];
    return {static_cast<int>(t), static_cast<int>(t * static_cast<float>(kScale[d])) % kScale[d]};
}

void Print(char* text, const char* format, int a, int b)
{
    std::snprintf(text, kFxTextSize, format, a, b);
}

// Prints a non-negative value with d decimals: format takes the whole part
// and the decimals.
void PrintDecimals(char* text, const char* format, float v, int d)
{
    const Decimals s = Split(v, d);
    Print(text, format, s.whole, s.frac);
}

// The signed family: exactly zero, positive and negative forms.
void FormatSigned(float value, char* text, int d, const char* zero, const char* positive, const char* negative)
{
    if (!text)
        return;
    value = Tame(value);
    if (value == 0.0f)
    {
        const Decimals s = Split(0.0f, d);
        std::snprintf(text, kFxTextSize, zero, s.whole);
    }
    else
    {
        PrintDecimals(text, value > 0.0f ? positive : negative, value > 0.0f ? value : -value, d);
    }
}

// The unsigned family; these quantities are never negative, so a negative
// value shows as zero.
void FormatUnsigned(float value, char* text, int d, const char* format)
{
    if (!text)
        return;
    value = Tame(value);
    PrintDecimals(text, format, value > 0.0f ? value : 0.0f, d);
}

}  // namespace

void CZ7163FxDsp::FormatSigned1(float value, char* text)
{
    FormatSigned(value, text, 1, " %2d.0", "+%2d.%01d", "-%2d.%01d");
}

void CZ7163FxDsp::FormatSigned2(float value, char* text)
{
    FormatSigned(value, text, 2, " %2d.00", "+%2d.%02d", "-%2d.%02d");
}

void CZ7163FxDsp::FormatSigned3(float value, char* text)
{
    FormatSigned(value, text, 3, " %2d.000", "+%2d.%03d", "-%2d.%03d");
}

void CZ7163FxDsp::FormatSigned1Wide(float value, char* text)
{
    FormatSigned(value, text, 1, " %3d.0", "+%3d.%01d", "-%3d.%01d");
}

void CZ7163FxDsp::FormatUnsigned1(float value, char* text)
{
    FormatUnsigned(value, text, 1, "%2d.%01d");
}

void CZ7163FxDsp::FormatUnsigned2(float value, char* text)
{
    FormatUnsigned(value, text, 2, "%2d.%02d");
}

void CZ7163FxDsp::FormatUnsigned3(float value, char* text)
{
    FormatUnsigned(value, text, 3, "%2d.%03d");
}

void CZ7163FxDsp::FormatUnsigned1Wide(float value, char* text)
{
    FormatUnsigned(value, text, 1, "%3d.%01d");
}

void CZ7163FxDsp::FormatUnsigned2Wide(float value, char* text)
{
    FormatUnsigned(value, text, 2, "%3d.%02d");
}

void CZ7163FxDsp::FormatThreeDecimals(float value, char* text)
{
    if (!text)
        return;
    value = Tame(value);
    if (value >= 0.0f)
        PrintDecimals(text, "%d.%03d", value, 3);
    else
        PrintDecimals(text, "-%d.%03d", -value, 3);
}

void CZ7163FxDsp::FormatAutoDecimals(float value, char* text)
{
    if (!text)
        return;
    value = Tame(value);
    if (value < 0.0f)
        value = 0.0f;
    // The form is chosen before rounding: 99.999 shows as 100.00.
    if (value < 10.0f)
        PrintDecimals(text, "%d.%03d", value, 3);
    else if (value < 100.0f)
        PrintDecimals(text, "%2d.%02d", value, 2);
    else if (value < 1000.0f)
        PrintDecimals(text, "%3d.%d", value, 1);
    else
        std::snprintf(text, kFxTextSize, "%4d", static_cast<int>(value + 0.5f));
}

void CZ7163FxDsp::FormatDecibel(float value, char* text)
{
    if (!text)
        return;
    if (!(value > 0.0f))
    {
        CopyText(text, "  -oo   ");
        return;
    }
    FormatThreeDecimals(static_cast<float>(20.0 * std::log10(static_cast<double>(value))), text);
}

void CZ7163FxDsp::FormatFrequency(float value, char* text)
{
    if (!text)
        return;
    value = Tame(value);
    if (value > 999.995f)
    {
        // Kilohertz with two decimals, truncated.
        const float k = (value + 0.005f) / 1000.0f;
        Print(text, "%2d.%02dk", static_cast<int>(k), static_cast<int>(k * 100.0f) % 100);
        return;
    }
    PrintDecimals(text, "%3d.%02d", value > 0.0f ? value : 0.0f, 2);
}

void CZ7163FxDsp::FormatFrequencyThru(float value, char* text)
{
    if (!text)
        return;
    if (value > 20000.0f)
        CopyText(text, "Thru ");
    else
        FormatFrequency(value, text);
}

void CZ7163FxDsp::FormatRatio(float value, char* text)
{
    if (!text)
        return;
    value = Tame(value);
    // A slope of 0 is an infinite ratio; a negative slope means nothing else.
    if (!(value > 0.0f))
    {
        CopyText(text, "oo  :1");
        return;
    }
    float r = 1.0f / value;
    r = r > kLargest ? kLargest : r;
    if (r < 10.0f)
        PrintDecimals(text, "%1d.%03d:1", r, 3);
    else
        PrintDecimals(text, "%2d.%02d:1", r, 2);
}

void CZ7163FxDsp::FormatTempo(float value, char* text)
{
    if (!text)
        return;
    value = Tame(value);
    if (value < 20.0f)
    {
        CopyText(text, "MIDI");  // the tempo follows the host
        return;
    }
    PrintDecimals(text, "%3d.%01d", value, 1);
}

void CZ7163FxDsp::FormatBalance(float value, char* text)
{
    if (!text)
        return;
    const int q = Quantize(value, 201, -100);
    const int a = 100 - (q < 0 ? -q : q);
    if (q == 0)
        Print(text, "%03d: %03d", a, 0);
    else if (q > 0)
        Print(text, "%03d:+%03d", a, q);
    else
        Print(text, "%03d:-%03d", a, -q);
}

void CZ7163FxDsp::FormatPan(float value, char* text)
{
    if (!text)
        return;
    const float y = Tame(MapDisplayValue(Tame(value)));
    if (y == 0.0f)
        CopyText(text, "Center");
    else if (y > 0.0f)
        std::snprintf(text, kFxTextSize, "R%4.2f", static_cast<double>(y));
    else
        std::snprintf(text, kFxTextSize, "L%4.2f", static_cast<double>(Tame(MapDisplayValue(-y))));
}

void CZ7163FxDsp::FormatOnOff(float value, char* text)
{
    CopyText(text, IsOn(value) ? "On" : "Off");
}

void CZ7163FxDsp::FormatNoteLength(float value, char* text)
{
    static constexpr const char* kNames[8] = {"1/16", "1/8T", "1/8", "1/4T", "1/4", "1/2T", "1/2", "1/1"};
    CopyText(text, kNames[Quantize(value, 8, 0)]);
}

void CZ7163FxDsp::FormatInteger(int32_t value, char* text)
{
    if (!text)
        return;
    if (value >= 100000000)
    {
        CopyText(text, " Huge!  ");
        return;
    }
    char full[16];
    std::snprintf(full, sizeof(full), "%7d", static_cast<int>(value));
    full[8] = '\0';  // at most 8 characters
    CopyText(text, full);
}

}  // namespace trov::z7163
