// The texts of the synthesizer's parameter values: what the host and the
// pages show for a value, the detail the tool tip adds to a program
// parameter, and the short texts of the edit page's small displays.
//
// These work on values handed to them; the plugin object reads the values
// from its data image and passes the controllers its virtual-patch MIDI
// sources use (-1 for none), which the source texts name. Every text is
// cut to the buffer size given and terminated.
#pragma once

#include <cstddef>
#include <cstdint>

namespace VQ6 {

// The controllers of virtual-patch MIDI sources 1-4 (global rows 6-9).
struct VirtualPatchControllers
{
    int32_t controller[4] = {-1, -1, -1, -1};
};

// Value text of a program parameter (type 0, normalised value) or an extra
// value (type 3, plain number). Other types write "".
void FormatProgramValueText(int32_t type, int32_t index, float value, const VirtualPatchControllers& midi,
                            char* text, std::size_t size);

// Value text of a global parameter (type 4, normalised value), a micro-tune
// note (type 5, cents), a switch or an editor option (types 6 and 7, the
// stored byte) or a category name (type 8: the long name of the program tag
// whose id is the index). Other types write "".
void FormatGlobalValueText(int32_t type, int32_t index, float value, char* text, std::size_t size);

// The tool tip's detail of program parameter `index` with stored value x:
// " (...)" written into text; false (text untouched) for a parameter that
// has none. destStep is the step of the matching virtual-patch destination
// (rows 80-87 only).
bool FormatProgramDetailText(int32_t index, float x, int32_t destStep, char* text, std::size_t size);

// The short text of a display step for the edit page's small displays
// (types 0 and 3-7). phraseName is the short name of the audition phrase
// the step selects (type 3 row 1; may be null).
void FormatShortValueText(int32_t type, int32_t index, int32_t step, const VirtualPatchControllers& midi,
                          const char* phraseName, char* text, std::size_t size);

// The effect parameter's name as the host sees it: "FX1 " or "FX2 " and
// the unit's own name (unitName), "ON/OFF" for index 0, "Unknown" when the
// unit gives none; with fixedNames, the fixed names of the AAX wrapper.
void FormatFxParamName(int32_t unit, int32_t index, const char* unitName, bool fixedNames, char* text,
                       std::size_t size);

}  // namespace VQ6
