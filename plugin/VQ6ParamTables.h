// The synthesizer's parameters: their types, their description rows, the
// value-name lists, and the conversions between a stored value and the
// integer display step that the editor pages and the controller map use.
//
// Every value of the synthesizer is addressed by a parameter type and an
// index within it. The host sees types 0 to 3 as one flat list of 241
// parameters: 0-108 the program parameters, 109-172 effect unit 1, 173-236
// effect unit 2, 237-240 the extra program values (never visible to it). The
// global groups (types 4 to 8) and the interface state (type 9) are only
// seen by the editor.
//
// Everything here is built when the library loads and never changes, so
// any thread (the audio thread included) may read it; nothing allocates.
#pragma once

#include <cstddef>
#include <cstdint>

namespace VQ6 {

enum ParamType : int32_t
{
    kParamNone = -1,
    kParamProgram = 0,    // 109 program parameters of the tone generator
    kParamFx1 = 1,        // 64 parameters of effect unit 1
    kParamFx2 = 2,        // 64 parameters of effect unit 2
    kParamExtra = 3,      // 4 extra program values (plain numbers)
    kParamGlobal = 4,     // 23 global parameters of the tone generator
    kParamMicroTune = 5,  // 12 micro-tune notes of the current scale type
    kParamSwitch = 6,     // 8 global switches
    kParamOption = 7,     // 8 editor options
    kParamCategory = 8,   // 16 category names
    kParamUiState = 9,    // 32 interface-state bytes
    kNumParamTypes = 10,
};

// How a row turns its stored value into a display step and a text.
enum DisplayKind : int32_t
{
    kKindEmpty = 0,
    kKindMicroTune = 2,
    kKindContinuous = 5,   // 0..10 in 1001 steps
    kKindKbdTrack = 6,     // 1501 steps
    kKindBendRange = 7,    // 2401 steps
    kKindCutoff = 8,       // 1281 steps
    kKindEgIntensity = 10, // 1001 steps
    kKindCents = 11,       // 2001 steps
    kKindSemitone = 12,    // 1201 fine steps snapping to 49 semitones
    kKindList = 15,
    kKindMasterTune = 16,  // hundredths of Hz
    kKindPan = 17,         // 1001 steps, 101 names
    kKindSwitch = 18,
    kKindMgTimes = 19,     // 1001 steps snapping to 16 names
    kKindVpIntensity = 20, // 2001 steps from -1000
    kKindVpList = 21,
    kKindCategoryName = 28,
    kKindTotalVoices = 29,
    kKindUnisonVoices = 30,
};

constexpr int32_t kFirstFxUnitParam[2] = {109, 173};
constexpr int32_t kFirstExtraParam = 237;
constexpr int32_t kNumFlatParams = 241;
constexpr int32_t kNumFxUnitParams = 64;

// Texts the plugin writes: names, units and value texts fit in this many
// bytes with their terminator, and so does everything written into a
// host's buffer.
constexpr std::size_t kParamTextSize = 64;

// One row of a description table.
struct ParamInfo
{
    int32_t kind;               // DisplayKind; kKindEmpty for an unused row
    char name[32];
    char unit[12];
    const char* const* names;   // value names, count of them; null when none
    int32_t count;              // values of a stepped row; 0 for a continuous one
    float minimum;              // in display units
    float maximum;
    float defaultValue;
    char defaultText[32];       // the category-name rows only
    uint8_t visible;            // shown to the host, automatable, shown by the pages
    uint8_t compared;           // part of the comparison with the stored program
};

// Flags of one effect-unit parameter as the synthesizer exposes it.
struct FxParamFlags
{
    uint8_t visible;
    uint8_t automatable;
    uint8_t compared;
};

// Number of parameters of a type; 0 for none.
int32_t ParamTypeSize(int32_t type);
bool IsParamIndexInRange(int32_t type, int32_t index);

// Flat (host) index to type and index: type kParamNone (index -1) outside
// 0..240. And back: -1 for a type the host does not see.
void FlatToParam(int32_t flat, int32_t& type, int32_t& index);
int32_t ParamToFlat(int32_t type, int32_t index);

// The description row of types 0 and 3-9; null for other types and
// indices outside the table.
const ParamInfo* FindParamInfo(int32_t type, int32_t index);
// The flags of effect parameter 0-63; all clear outside.
FxParamFlags GetFxParamFlags(int32_t index);

// Display step of a stored value, and the stored value of a step, by the
// row's display kind. Extra values (type 3) are plain numbers: a step is
// its own value, kept inside the row's range. An empty row gives 0.
int32_t ParamStepFromValue(int32_t type, const ParamInfo& row, float value);
float ParamValueFromStep(int32_t type, const ParamInfo& row, int32_t step);
// The stored (normalised) default of a row; type 3 its plain default.
float ParamDefaultValue(int32_t type, const ParamInfo& row);
// The range of display steps of a row (for clamping a step).
void ParamStepRange(int32_t type, const ParamInfo& row, int32_t& lowest, int32_t& highest);

// ---- value-name lists

// "CC 0:Bank Select" ... "CC126", entry 127 "No Assign"; "" outside.
const char* ControllerName(int32_t entry);
// The controller name of a virtual-patch MIDI source: "No Assign" for -1
// (or anything outside 0..126).
const char* ControllerNameOf(int32_t controller);
// The short form ("Modulation", "Damper", "CC 3"); "No Assign" for -1 or
// anything outside 0..127.
const char* ShortControllerName(int32_t controller);
// The 160 virtual-patch sources, long and short; "" outside.
const char* VirtualPatchSourceName(int32_t source);
const char* ShortVirtualPatchSourceName(int32_t source);
// The 36 virtual-patch destinations, long and short; "" outside.
const char* VirtualPatchDestName(int32_t dest);
const char* ShortVirtualPatchDestName(int32_t dest);
// Which virtual-patch MIDI source (1-4) a source entry uses, and whether
// the entry is that source alone; 0 when the entry uses none.
int32_t VirtualPatchSourceMidi(int32_t source, bool* alone = nullptr);
// The carrier of a product entry as its text is printed ("VCF EG (+)");
// null for an entry that is not a product.
const char* VirtualPatchCarrierName(int32_t source);
const char* ShortVirtualPatchCarrierName(int32_t source);

// Copies text into a buffer of size bytes (size >= 1), cut on a UTF-8
// character boundary and terminated. A null text copies "".
void CopyParamText(char* dest, std::size_t size, const char* text);

}  // namespace VQ6
