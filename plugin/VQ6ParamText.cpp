// Value texts, detail texts and short texts of the synthesizer's parameters.
#include "plugin/VQ6ParamText.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "plugin/VQ6ParamTables.h"
#include "plugin/VQ6ProgramTags.h"
#include "values/param_value.h"

namespace VQ6 {

using trov::z7163::Denormalize;
using trov::z7163::Quantize;

namespace {

// printf into a buffer of size bytes, cut on a character boundary.
void Print(char* text, std::size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
// Formats into a 256-byte stack buffer first, so any result longer than 255 bytes is already cut
// there by vsnprintf; CopyParamText then cuts it again to size on a UTF-8 boundary and terminates
// it.
void Print(char* text, std::size_t size, const char* format, ...)
{
    // A null or zero-size buffer is left alone, so callers may pass either without checking.
    if (!text || size == 0)
        return;
    char buffer[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    CopyParamText(text, size, buffer);
}

const char* Sign(float v)
{
    // Zero and negative zero both count as non-negative and get "+"; callers print the magnitude
    // after this sign with fabs.
    return v >= 0.0f ? "+" : "-";
}

float Finite(float x)
{
    // NaN and infinities become 0, so a bad stored value shows the text of the row's zero value
    // instead of "nan" or "inf".
    return std::isfinite(x) ? x : 0.0f;
}

// The name of a virtual-patch source as the value text shows it: entries
// that use a MIDI source name its controller instead.
void SourceText(int32_t source, const VirtualPatchControllers& midi, bool shortForm, char* text, std::size_t size)
{
    bool alone = false;
    // n is the MIDI source (1-4) the entry uses, or 0 for an entry that uses none, in which case
    // the fixed long or short source name is shown.
    const int32_t n = VirtualPatchSourceMidi(source, &alone);
    if (n == 0)
    {
        CopyParamText(text, size, shortForm ? ShortVirtualPatchSourceName(source) : VirtualPatchSourceName(source));
        return;
    }
    // Sources 1-4 map to controller slots 0-3 of the controllers the caller passed.
    const int32_t controller = midi.controller[n - 1];
    if (!shortForm)
    {
        const char* name = ControllerNameOf(controller);
        // An entry that is the MIDI source alone shows only the controller's name; a product entry
        // shows "carrier * controller", e.g. "VCF EG (+) * CC 1...".
        if (alone)
            CopyParamText(text, size, name);
        else
            Print(text, size, "%s * %s", VirtualPatchCarrierName(source), name);
        return;
    }
    if (alone)
    {
        CopyParamText(text, size, ShortControllerName(controller));
        return;
    }
    // The short form of a product writes the controller as two digits, e.g. controller 5 gives
    // "CC05"; -1 or anything above 126 gives "None".
    char cc[16];
    if (controller >= 0 && controller <= 126)
        std::snprintf(cc, sizeof cc, "CC%02d", static_cast<int>(controller));
    else
        std::snprintf(cc, sizeof cc, "None");
    Print(text, size, "%s * %s", ShortVirtualPatchCarrierName(source), cc);
}

// A name from a row's list, the index kept inside the list.
const char* ListName(const ParamInfo& row, int32_t i)
{
    // A row without a list gives "" rather than reading through a null pointer.
    if (!row.names || row.count <= 0)
        return "";
    // The index is clamped, not rejected: with 5 names, -2 shows the first name and 9 shows the
    // last.
    if (i < 0)
        i = 0;
    if (i >= row.count)
        i = row.count - 1;
    return row.names[i];
}

// Times of the envelope and portamento details: "time A".
void TimeA(double t, char* out, std::size_t size)
{
    // Precision shrinks as the time grows, e.g. 2.5 gives "2.500s", 12.0 gives "12.00s" and 0.0456
    // gives "45.60ms".
    if (t >= 10.0)
        Print(out, size, "%0.2fs", t);
    else if (t >= 1.0)
        Print(out, size, "%0.3fs", t);
    else if (t >= 0.1)
        Print(out, size, "%0.1fms", t * 1000.0);
    else if (t >= 0.01)
        Print(out, size, "%0.2fms", t * 1000.0);
    else
        Print(out, size, "%0.3fms", t * 1000.0);
}

}  // namespace

void FormatProgramValueText(int32_t type, int32_t index, float value, const VirtualPatchControllers& midi,
                            char* text, std::size_t size)
{
    // The buffer is emptied first so that every early return still leaves a terminated "" behind.
    CopyParamText(text, size, "");
    if (type != kParamProgram && type != kParamExtra)
        return;
    const ParamInfo* row = FindParamInfo(type, index);
    if (!row || row->kind == kKindEmpty)
        return;
    const float x = Finite(value);

    if (type == kParamExtra)
    {
        // Extra values are plain numbers, so the step is the value itself (kept in the row's
        // range), not a normalised position.
        const int32_t n = ParamStepFromValue(type, *row, x);
        if (row->kind == kKindSemitone)
            Print(text, size, "%s%2ld", n >= 0 ? "+" : "-", static_cast<long>(n < 0 ? -n : n));
        else if (row->names)
            CopyParamText(text, size, ListName(*row, n - static_cast<int32_t>(row->minimum)));
        return;
    }

    // v is the value in display units from the row's minimum and maximum; the keyboard-track case
    // below uses x itself, scaled by 150.
    const float v = Denormalize(x, row->minimum, row->maximum);
    switch (row->kind)
    {
    case kKindKbdTrack: Print(text, size, "%0.1f", static_cast<double>(x * 150.0f)); return;
    case kKindEgIntensity: Print(text, size, "%s%4.2f", Sign(v), std::fabs(static_cast<double>(v))); return;
    case kKindCents: Print(text, size, "%s%5.1f", Sign(v), std::fabs(static_cast<double>(v))); return;
    case kKindVpIntensity: Print(text, size, "%s%5.2f", Sign(v), std::fabs(static_cast<double>(v))); return;
    case kKindSemitone:
    {
        // Semitone rows show whole steps counted from the row's minimum, not the fine value v.
        const int32_t n = Quantize(x, row->count, static_cast<int32_t>(row->minimum));
        Print(text, size, "%s%2ld", n >= 0 ? "+" : "-", static_cast<long>(n < 0 ? -n : n));
        return;
    }
    case kKindTotalVoices:
        Print(text, size, "%3ld", static_cast<long>(Quantize(x, row->count, static_cast<int32_t>(row->minimum))));
        return;
    case kKindUnisonVoices:
        // Rounded: a stored step can fall a hair below its count.
        Print(text, size, "%2ld", static_cast<long>(std::lround(v)));
        return;
    default: break;
    }
    // Rows 64-71 are the virtual-patch sources, whose entries may name a MIDI controller instead
    // of the fixed list text.
    if (row->names)
    {
        const int32_t i = Quantize(x, row->count, 0);
        if (index >= 64 && index <= 71)
            SourceText(i, midi, false, text, size);
        else
            CopyParamText(text, size, ListName(*row, i));
        return;
    }
    // Only continuous rows fall back to v with two decimals; a stepped row of another kind without
    // names stays "".
    if (row->count == 0)
        Print(text, size, "%0.2f", static_cast<double>(v));
}

void FormatGlobalValueText(int32_t type, int32_t index, float value, char* text, std::size_t size)
{
    CopyParamText(text, size, "");
    const ParamInfo* row = FindParamInfo(type, index);
    if (!row || row->kind == kKindEmpty)
        return;
    const float x = Finite(value);
    switch (type)
    {
    case kParamGlobal:
        // Global rows 6-9 hold the controllers of virtual-patch MIDI sources: step 0 shows "No
        // Assign" and step d shows controller entry d-1, so step 2 shows the name of entry 1.
        if (row->names)
        {
            const int32_t d = Quantize(x, row->count, 0);
            if (index >= 6 && index <= 9)
                CopyParamText(text, size, d == 0 ? "No Assign" : ControllerName(d - 1));
            else
                CopyParamText(text, size, ListName(*row, d));
        }
        else if (row->count > 0)
            Print(text, size, "%02d", static_cast<int>(Quantize(x, row->count, static_cast<int32_t>(row->minimum))));
        else
            Print(text, size, "%2.2f", static_cast<double>(Denormalize(x, row->minimum, row->maximum)));
        return;
    case kParamMicroTune:
    {
        // Micro-tune values are whole cents shown with sign and a two-wide magnitude, e.g. -5
        // gives "- 5".
        const long cents = std::lround(x);
        Print(text, size, "%s%2ld", cents >= 0 ? "+" : "-", cents < 0 ? -cents : cents);
        return;
    }
    case kParamSwitch:
    // A stored byte of 1 or more selects the row's second name, anything lower its first.
    case kParamOption: CopyParamText(text, size, ListName(*row, x >= 1.0f ? 1 : 0)); return;
    // The value plays no part: the index is itself the program tag's id.
    case kParamCategory: CopyParamText(text, size, GetProgramTagNameById(index)); return;
    default: return;
    }
}

bool FormatProgramDetailText(int32_t index, float value, int32_t destStep, char* text, std::size_t size)
{
    // The value is made finite first, so a NaN or infinity gives the detail of 0.
    const double x = Finite(value);
    char detail[64] = {};
    switch (index)
    {
    case 3: case 7: case 11: case 15: case 23: case 94: case 96:
    {
        if (x == 0.0)
        {
            std::snprintf(detail, sizeof detail, "-oo");
            break;
        }
        // Level as decibels of x squared: x = 0.5 gives 20*log10(0.25) = -12.04, below -9.99, so
        // the text is " (-12.0dB)".
        const double d = 20.0 * std::log10(x * x);
        if (d <= -100.0)
            std::snprintf(detail, sizeof detail, "%0.0fdB", d);
        else if (d < -9.99)
            std::snprintf(detail, sizeof detail, "%0.1fdB", d);
        else
            std::snprintf(detail, sizeof detail, "%0.2fdB", d);
        break;
    }
    case 16: TimeA((x * x * 2000000.0 + 0.001) * 2.56e-7 * 9.2103405, detail, sizeof detail); break;
    case 17:
    case 90:
    {
        // Row 17 spans 35 cents and row 90 spans 50: x = 0.5 on row 17 gives 17.5, which is at
        // least 10, so "17.50cent".
        const double c = x * (index == 17 ? 35.0 : 50.0);
        std::snprintf(detail, sizeof detail, c >= 10.0 ? "%0.2fcent" : "%0.3fcent", c);
        break;
    }
    case 19:
    case 40: std::snprintf(detail, sizeof detail, "%s", x > 0.0 ? "+-" : "+"); break;
    case 21:
    case 22:
    {
        // Row 21 runs from 50% to 100% and row 22 from 0% to 100%; 100% and above drop to one
        // decimal, e.g. "100.0%".
        const double p = index == 21 ? x * 50.0 + 50.0 : x * 100.0;
        std::snprintf(detail, sizeof detail, p < 100.0 ? "%0.2f%%" : "%0.1f%%", p);
        break;
    }
    case 24:
    {
        // Every 12/128 of x doubles the frequency, so x and x + 0.09375 are an octave apart; x = 1
        // always shows kHz with one decimal.
        const double f = std::pow(2.0, (x - 0.5) * 128.0 / 12.0) * 523.2511306011972;
        if (x == 1.0)
            std::snprintf(detail, sizeof detail, "%0.1fkHz", f / 1000.0);
        else if (f >= 10000.0)
            std::snprintf(detail, sizeof detail, "%0.2fkHz", f / 1000.0);
        else if (f >= 1000.0)
            std::snprintf(detail, sizeof detail, "%0.3fkHz", f / 1000.0);
        else if (f >= 100.0)
            std::snprintf(detail, sizeof detail, "%0.2fHz", f);
        else
            std::snprintf(detail, sizeof detail, "%0.3fHz", f);
        break;
    }
    case 28: case 32: case 29: case 31: case 33: case 35:
    {
        const double x4 = x * x * x * x;
        const bool attack = index == 28 || index == 32;
        // Below a millisecond there is no time to show.
        const double t = attack ? x4 * 13.0 * 1.4663371 : x4 * 25.0 * 4.6051702;
        // Returning false leaves text untouched, so a time below a millisecond shows no detail at
        // all.
        if (t < 0.001)
            return false;
        TimeA(t + 0.001, detail, sizeof detail);
        break;
    }
    case 44:
    case 50:
    {
        // x = 1 gives 199.9 * 0.5 + 0.01 = 99.96, below 100, so "99.96Hz"; x = 0 gives "0.010Hz".
        const double f = x * x * x * 199.9 * 0.5 + 0.01;
        std::snprintf(detail, sizeof detail, f >= 100.0 ? "%0.1fHz" : (f >= 10.0 ? "%0.2fHz" : "%0.3fHz"), f);
        break;
    }
    case 80: case 81: case 82: case 83: case 84: case 85: case 86: case 87:
    {
        // Rows 80-87 show semitones only while their destination row is at steps 1 to 6; any other
        // destination gets no detail.
        if (destStep < 1 || destStep > 6)
            return false;
        // x spans -48 to +48 semitones; x = 0.25 gives " (-24.00semi)", and a small value keeps
        // the five-wide padding, e.g. "- 3.00semi".
        const double s = x * 96.0 - 48.0;
        if (s < 0.0)
            std::snprintf(detail, sizeof detail, "-%5.2fsemi", -s);
        else
            std::snprintf(detail, sizeof detail, "+%5.2fsemi", s);
        break;
    }
    default: return false;
    }
    Print(text, size, " (%s)", detail);
    return true;
}

void FormatShortValueText(int32_t type, int32_t index, int32_t step, const VirtualPatchControllers& midi,
                          const char* phraseName, char* text, std::size_t size)
{
    static const char* const kArpRanges[] = {"1 OCT", "2 OCT", "FULL"};
    static const char* const kArpModes[] = {"UP/DW", "DOWN", "UP", "RANDM"};
    CopyParamText(text, size, "");
    const ParamInfo* row = FindParamInfo(type, index);
    // Types 8 and 9 have no short texts; a null row covers the effect types and indices outside
    // the tables.
    if (!row || type > kParamOption)
        return;
    if (type == kParamProgram)
    {
        if (index == 60)
        {
            // Row 60 (arpeggio range) and row 61 (arpeggio mode) use the fixed short texts of
            // kArpRanges and kArpModes; any other step gives "".
            CopyParamText(text, size, (step >= 0 && step < 3) ? kArpRanges[step] : "");
            return;
        }
        if (index == 61)
        {
            CopyParamText(text, size, (step >= 0 && step < 4) ? kArpModes[step] : "");
            return;
        }
        if (index >= 64 && index <= 71)
        {
            // Steps outside the 160 virtual-patch sources leave the text empty.
            if (step >= 0 && step < 160)
                SourceText(step, midi, true, text, size);
            return;
        }
        if (index >= 72 && index <= 79)
        {
            CopyParamText(text, size, ShortVirtualPatchDestName(step));
            return;
        }
    }
    if (type == kParamExtra && index == 1)  // Audition Riff
    {
        CopyParamText(text, size, phraseName);
        return;
    }
    if (!row->names)
        return;
    // Steps are indexed from the row's minimum, and steps outside the list give "".
    const int32_t i = step - static_cast<int32_t>(row->minimum);
    if (i >= 0 && i < row->count)
        CopyParamText(text, size, row->names[i]);
}

void FormatFxParamName(int32_t unit, int32_t index, const char* unitName, bool fixedNames, char* text,
                       std::size_t size)
{
    const char* prefix = unit == 0 ? "FX1 " : "FX2 ";
    // Index 0 is the unit's on/off switch, named without asking the unit.
    if (index == 0)
    {
        Print(text, size, "%sON/OFF", prefix);
        return;
    }
    // Without fixedNames every index uses the unit's own name; with them only indices 1-3 do, and
    // the others get the fixed names below.
    const bool ownName = !fixedNames || (index >= 1 && index <= 3);
    if (ownName)
    {
        // An empty unit name gives "Unknown" with no "FX1 "/"FX2 " prefix.
        if (!unitName || !unitName[0])
            CopyParamText(text, size, "Unknown");
        else
            Print(text, size, "%s%s", prefix, unitName);
        return;
    }
    // Indices 17, 21, 25 and 29 are the Amount names and 18, 22, 26 and 30 the Value names
    // numbered 1 to 4; 32-63 become "Param 01" to "Param 32"; any other index, such as 4 or 19,
    // becomes "Unknown" with its number.
    if (index == 5)
        Print(text, size, "%sDry/Wet Kinetra Amount", prefix);
    else if (index == 6)
        Print(text, size, "%sDry/Wet Kinetra Value", prefix);
    else if (index >= 17 && index <= 30 && (index - 17) % 4 == 0)
        Print(text, size, "%sKinetra-%d Amount", prefix, static_cast<int>((index - 17) / 4 + 1));
    else if (index >= 18 && index <= 30 && (index - 18) % 4 == 0)
        Print(text, size, "%sKinetra-%d Value", prefix, static_cast<int>((index - 18) / 4 + 1));
    else if (index >= 32 && index <= 63)
        Print(text, size, "%sParam %02d", prefix, static_cast<int>(index - 31));
    else
        Print(text, size, "%sUnknown %d", prefix, static_cast<int>(index));
}

}  // namespace VQ6
