// Headers, checks and defaults of the synthesizer's records.
#include "plugin/VQ6Records.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "framework/TgxUtil.h"
#include "plugin/VQ6ControllerMap.h"
#include "plugin/VQ6ParamTables.h"

namespace VQ6 {
namespace {

// Stored value of a row from its default in display units.
constexpr float Normalized(float value, float minimum, float maximum)
{
    return (value - minimum) / (maximum - minimum);
}
// A list or count row: step `value` of `count` values starting at `minimum`.
constexpr float Step(int value, int count, int minimum)
{
    return static_cast<float>(value - minimum) / static_cast<float>(count - 1);
}

// Program parameters 0-96; 97-108 are empty rows with default 0.
constexpr int32_t kDefinedProgramParams = 97;
constexpr float kProgramDefaults[kDefinedProgramParams] = {
    Normalized(0, -100, 100),  // 0 Master VCO Tune
    // VCO 1: waveform SAW, semitone +00, level 8
    Step(1, 4, 0), Normalized(0, -24, 24), Normalized(8, 0, 10),
    // VCO 2: tune, waveform, semitone, level
    Normalized(0, -100, 100), Step(1, 4, 0), Normalized(0, -24, 24), Normalized(8, 0, 10),
    // VCO 3
    Normalized(0, -100, 100), Step(1, 4, 0), Normalized(0, -24, 24), Normalized(8, 0, 10),
    // VCO 4
    Normalized(0, -100, 100), Step(1, 4, 0), Normalized(0, -24, 24), Normalized(8, 0, 10),
    Normalized(0, 0, 10),      // 16 Portamento Time
    Normalized(2.5f, 0, 10),   // 17 Detune
    Normalized(0, -24, 24),    // 18 Transpose
    0.0f,                      // 19 PWM Src Bipolar: OFF
    Step(1, 3, 0),             // 20 PWM Source: MG 1
    Normalized(5, 0, 10),      // 21 PWM Intensity
    Normalized(5, 0, 10),      // 22 PW Width
    Normalized(0, 0, 10),      // 23 Noise Level
    Normalized(10, 0, 10),     // 24 VCF Cutoff
    Normalized(0, 0, 10),      // 25 VCF Resonance
    Normalized(0, -5, 5),      // 26 VCF EG Intensity
    Normalized(0, 0, 10),      // 27 VCF KBD Track
    // 28-31 VCF EG, 32-35 VCA EG: attack 0, decay 5, sustain 10, release 0
    Normalized(0, 0, 10), Normalized(5, 0, 10), Normalized(10, 0, 10), Normalized(0, 0, 10),
    Normalized(0, 0, 10), Normalized(5, 0, 10), Normalized(10, 0, 10), Normalized(0, 0, 10),
    0.0f,                      // 36 VCO Modulation: OFF
    Step(2, 3, 0),             // 37 VCO Mod Type: OSC SYNC
    Step(1, 2, 0),             // 38 VCO Mod Mode: SINGLE
    Normalized(0, 0, 10),      // 39 X-Mod Intensity
    1.0f,                      // 40 Freq Mod Bipolar: ON
    Step(0, 2, 0),             // 41 Freq Mod Source: MG 1
    Normalized(0, 0, 10),      // 42 Freq Mod Int
    // MG 1: waveform, frequency 2.5, key sync, tempo sync, base note 1/8, times 01
    Step(0, 5, 0), Normalized(2.5f, 0, 10), 0.0f, 0.0f, Step(7, 10, 0), Step(15, 16, 0),
    // MG 2: the same with frequency 4
    Step(0, 5, 0), Normalized(4, 0, 10), 0.0f, 0.0f, Step(7, 10, 0), Step(15, 16, 0),
    Normalized(2, 0, 24),      // 55 Bend Range
    0.0f,                      // 56 Trigger Mode: MULTIPLE
    1.0f,                      // 57 Auto Damp Switch: ON
    Step(3, 4, 0),             // 58 Key Assign Mode: POLY
    0.0f,                      // 59 Key Assign Hold
    Step(0, 3, 0),             // 60 Arp Range
    Step(2, 4, 0),             // 61 Arp Mode: UP
    0.0f,                      // 62 Arp Switch
    0.0f,                      // 63 Arp Latch
    // 64-71 Virtual Patch Source: "Velocity (+-)", "Mod.Wheel (+)", then none
    Step(2, 160, 0), Step(8, 160, 0), 0, 0, 0, 0, 0, 0,
    // 72-79 Virtual Patch Dest: none, "VCF Cutoff", then none
    Step(0, 36, 0), Step(17, 36, 0), 0, 0, 0, 0, 0, 0,
    // 80-87 Virtual Patch Int: 0, -5, then 0
    Normalized(0, -10, 10), Normalized(-5, -10, 10), Normalized(0, -10, 10), Normalized(0, -10, 10),
    Normalized(0, -10, 10), Normalized(0, -10, 10), Normalized(0, -10, 10), Normalized(0, -10, 10),
    Step(16, 128, 1),          // 88 Total Voices
    Step(1, 16, 1),            // 89 Unison Voices
    Normalized(2.5f, 0, 10),   // 90 Unison Detune
    Normalized(5, 0, 10),      // 91 Unison Spread
    Normalized(0.5f, 0, 10),   // 92 Analog
    Normalized(50, 0, 100),    // 93 Panpot: CENTER
    Normalized(8, 0, 10),      // 94 Output Volume
    Normalized(50, 0, 100),    // 95 Master Panpot
    Normalized(10, 0, 10),     // 96 Master Volume
};

constexpr float kGlobalDefaults[kNumGlobalParams] = {
    Normalized(440, 420, 460),  // 0 Master Tune
    Step(0, 16, 0),             // 1 Scale Type: Equal Temperament
    Step(0, 12, 0),             // 2 Scale Key: C
    1.0f, 1.0f, 1.0f,           // 3-5 Control Change, Program Change, After Touch: ENABLE
    // 6-9 Virtual Patch Src MIDI n CC: controllers 1, 2, 16, 17 of -1..95
    Step(1, 97, -1), Step(2, 97, -1), Step(16, 97, -1), Step(17, 97, -1),
    // 10-13 polarity: +, +, +-, +-
    Step(0, 2, 0), Step(0, 2, 0), Step(1, 2, 0), Step(1, 2, 0),
    Step(2, 4, 0),              // 14 Output Gain: 0dB
    0, 0, 0, 0, 0, 0, 0, 0,
};

constexpr int8_t kPureMajor[kNumMicroTuneNotes] = {0, -30, 4, 15, -14, -2, -32, 2, -28, -16, 17, -12};
constexpr int8_t kPureMinor[kNumMicroTuneNotes] = {0, 33, 4, 16, -14, -2, 31, 2, 14, -16, 18, -12};

constexpr const char* kCategoryNames[kNumCategoryNames] = {
    "Lead",       "Bass",      "Synth Hard", "Synth Soft", "Motion",          "Pad/Strings",
    "Bell/Decay", "Arp/Seq",   "Hit/Chord",  "Key/Pluck",  "Brass/Reed",      "SE/Complex",
    "Drum/Perc",  "User Category 1", "User Category 2", "User Category 3",
};

constexpr int32_t kTemplateTag = 13;
constexpr int32_t kTemplateAuditionRiff = 31;
constexpr uint8_t kChordVelocity = 127;
constexpr int kTemplateChord[] = {60, 64, 67};

// Bytes of a UTF-8 text that fit in maxChars without splitting a character.
std::size_t Utf8Cut(const char* text, std::size_t maxChars)
{
    std::size_t n = 0;
    while (n < maxChars && text[n])
        ++n;
    if (text[n] == 0 || n == 0)
        return n;
    // Back off continuation bytes so that the cut falls on a character start.
    std::size_t cut = n;
    while (cut > 0 && (static_cast<uint8_t>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return cut;
}

}  // namespace

const char* const kDataCompatibilityText =
    "This data has been made before Brevilon version 0.5.3. External Modulation parameters is extended. Do "
    "you load it?";
const char* const kDataCompatibilityCaption = "Data Compatibility";

DataFileHeader MakeHeader(int32_t kind, int32_t recordSize)
{
    DataFileHeader h{};
    h.kind = kind;
    h.size = recordSize - 8;
    h.version = kDataVersion;
    h.flags = 0;
    h.pluginId = kPluginId;
    h.version2 = kDataVersion;
    return h;
}

bool VerifyHeader(const DataFileHeader& header, RecordKind kind, SizeQuestion question, bool* declined)
{
    if (declined)
        *declined = false;
    auto fixed = [&](int32_t code, std::size_t recordSize) {
        return header.kind == code && header.size == static_cast<int32_t>(recordSize - 8) &&
               header.pluginId == kPluginId;
    };
    auto imageSize = [&]() {
        if (header.size == static_cast<int32_t>(sizeof(AllDataRecord) - 8))
            return true;
        if (question != SizeQuestion::Ask)
            return question == SizeQuestion::Pass;
        const bool agreed = TgxMessageBox(kDataCompatibilityText, kDataCompatibilityCaption, kTgxMbOkCancel,
                                          kTgxMbIconWarning) == kTgxMbResultOk;
        if (declined)
            *declined = !agreed;
        return agreed;
    };
    const bool legacy = static_cast<uint32_t>(header.version) <= static_cast<uint32_t>(kLegacyChunkVersion);
    switch (kind)
    {
    case RecordKind::ProgramFile: return fixed(kKindProgram, sizeof(ProgramRecord));
    case RecordKind::BankFile: return fixed(kKindBank, sizeof(BankRecord));
    case RecordKind::ControllerMap: return fixed(kKindControllerMap, sizeof(ControllerMapRecord));
    case RecordKind::GlobalFile: return fixed(kKindGlobal, sizeof(GlobalRecord));
    case RecordKind::AllDataFile:
        return header.kind == kKindAllData && header.pluginId == kPluginId && imageSize();
    case RecordKind::BankChunk: return legacy || (header.pluginId == kPluginId && imageSize());
    case RecordKind::ProgramChunk: return legacy || fixed(kKindProgramChunk, sizeof(ProgramRecord));
    }
    return false;
}

float DefaultProgramParam(int32_t index)
{
    return (index >= 0 && index < kDefinedProgramParams) ? kProgramDefaults[index] : 0.0f;
}

float DefaultGlobalParam(int32_t index)
{
    return (index >= 0 && index < kNumGlobalParams) ? kGlobalDefaults[index] : 0.0f;
}

int8_t DefaultMicroTune(int32_t scaleType, int32_t note)
{
    if (note < 0 || note >= kNumMicroTuneNotes)
        return 0;
    if (scaleType == 2)
        return kPureMajor[note];
    if (scaleType == 3)
        return kPureMinor[note];
    return 0;
}

const char* DefaultCategoryName(int32_t index)
{
    return (index >= 0 && index < kNumCategoryNames) ? kCategoryNames[index] : "";
}

void SetRecordText(char* field, std::size_t size, std::size_t maxChars, const char* text)
{
    if (!field || size == 0)
        return;
    std::memset(field, 0, size);
    if (!text)
        return;
    if (maxChars > size - 1)
        maxChars = size - 1;
    std::memcpy(field, text, Utf8Cut(text, maxChars));
}

void InitProgramRecord(ProgramRecord& record)
{
    std::memset(&record, 0, sizeof record);
    SetRecordText(record.name, sizeof record.name, kProgramNameMaxChars, "Init Program");
    record.tag = kTemplateTag;
    for (int note : kTemplateChord)
        record.chord[note] = kChordVelocity;
    record.fx[0] = trov::z7163::FxInitProgram();
    record.fx[1] = trov::z7163::FxInitProgram();
    for (int32_t i = 0; i < kNumProgramParams; ++i)
        record.params[i] = DefaultProgramParam(i);
    record.extra[kExtraVirtualPatchSelect] = 0;
    record.extra[kExtraAuditionRiff] = kTemplateAuditionRiff;
    record.extra[kExtraAuditionTranspose] = 0;
    record.extra[3] = 0;
}

void InitControllerMapRecord(ControllerMapRecord& record)
{
    std::memset(&record, 0, sizeof record);
    for (int32_t cc = 0; cc < kNumControllers; ++cc)
        record.map[cc] = DefaultControllerMapEntry(cc);
}

void InitGlobalRecord(GlobalRecord& record)
{
    std::memset(&record, 0, sizeof record);
    InitControllerMapRecord(record.controllerMap);
    for (int32_t i = 0; i < kNumGlobalParams; ++i)
        record.params[i] = DefaultGlobalParam(i);
    for (int32_t s = 0; s < kNumScaleTypes; ++s)
        for (int32_t n = 0; n < kNumMicroTuneNotes; ++n)
            record.microTune[s][n] = DefaultMicroTune(s, n);
    record.switches[kSwitchCcToAutomation] = 1;
    record.switches[kSwitchEffect1] = 1;
    record.switches[kSwitchEffect2] = 1;
    record.options[0] = 1;  // Key Focus
    record.options[1] = 1;  // Tool Tip
    for (int32_t i = 0; i < kNumCategoryNames; ++i)
        SetRecordText(record.categoryNames[i], kCategoryNameSize, kCategoryNameMaxChars, DefaultCategoryName(i));
}

void InitAllDataRecord(AllDataRecord& record)
{
    std::memset(&record, 0, sizeof record);
    ProgramRecord program;
    InitProgramRecord(program);
    for (BankRecord& bank : record.banks)
        for (ProgramRecord& p : bank.programs)
            p = program;
    InitGlobalRecord(record.global);
    record.edit = program;
    record.compare = program;
    record.stored = program;
    record.currentBank = 0;
    record.currentProgram = 0;
    record.modified = 0;
    record.modifiedBank = -1;
    record.modifiedProgram = -1;
    record.interfaceState[kUiBrowser] = -1;
}

namespace {

bool Terminated(const char* field, std::size_t size)
{
    return std::memchr(field, 0, size) != nullptr;
}

// A text field as the records keep it: zeros from its first zero to its end,
// so that its last byte is a terminator whatever reads it. A field without
// one (only a record that was not checked) keeps its first size - 1 bytes.
void PadText(char* field, std::size_t size)
{
    if (size == 0)
        return;
    auto* end = static_cast<char*>(std::memchr(field, 0, size));
    if (!end)
        end = field + size - 1;
    std::memset(end, 0, static_cast<std::size_t>(field + size - end));
}

// Every value is looked at, with no way out early, so that the compiler
// checks many at once: a bank's thousand programs are checked on every
// restore.
template <std::size_t N>
bool AllFinite(const float (&values)[N])
{
    uint32_t notFinite = 0;
    for (const float v : values)
        notFinite |= static_cast<uint32_t>((std::bit_cast<uint32_t>(v) & 0x7F800000u) == 0x7F800000u);
    return notFinite == 0;
}

template <std::size_t N>
void ClampUnit(float (&values)[N])
{
    for (float& v : values)
        v = std::min(std::max(v, 0.0f), 1.0f);
}

template <typename T>
T ClampToRow(int32_t type, int32_t index, T value)
{
    const ParamInfo* row = FindParamInfo(type, index);
    if (!row || row->kind == kKindEmpty)
        return value;
    int32_t lowest = 0;
    int32_t highest = 0;
    ParamStepRange(type, *row, lowest, highest);
    if (value < lowest)
        return static_cast<T>(lowest);
    if (value > highest)
        return static_cast<T>(highest);
    return value;
}

}  // namespace

bool IsProgramRecordSound(const ProgramRecord& record)
{
    if (!Terminated(record.name, sizeof record.name) || !Terminated(record.info1, sizeof record.info1) ||
        !Terminated(record.info2, sizeof record.info2) || !AllFinite(record.params))
        return false;
    for (const FxProgram& fx : record.fx)
        if (!Terminated(fx.name, sizeof fx.name) || !AllFinite(fx.params))
            return false;
    return true;
}

bool IsGlobalRecordSound(const GlobalRecord& record)
{
    if (!AllFinite(record.params))
        return false;
    for (const char* text : record.categoryNames)
        if (!Terminated(text, kCategoryNameSize))
            return false;
    for (const char* text : record.unusedTexts)
        if (!Terminated(text, sizeof record.unusedTexts[0]))
            return false;
    return true;
}

void ClampProgramRecord(ProgramRecord& record)
{
    PadText(record.name, sizeof record.name);
    PadText(record.info1, sizeof record.info1);
    PadText(record.info2, sizeof record.info2);
    ClampUnit(record.params);
    for (FxProgram& fx : record.fx)
    {
        PadText(fx.name, sizeof fx.name);
        ClampUnit(fx.params);
    }
    for (int32_t i = 0; i < kNumExtraValues; ++i)
        record.extra[i] = ClampToRow(kParamExtra, i, record.extra[i]);
    for (uint8_t& velocity : record.chord)
        velocity = velocity > 127 ? 127 : velocity;
}

void ClampGlobalRecord(GlobalRecord& record)
{
    for (char* text : record.categoryNames)
        PadText(text, kCategoryNameSize);
    for (char* text : record.unusedTexts)
        PadText(text, sizeof record.unusedTexts[0]);
    ClampUnit(record.params);
    for (auto& scale : record.microTune)
        for (int8_t& cents : scale)
            cents = cents < -99 ? -99 : (cents > 99 ? 99 : cents);
    for (uint8_t& entry : record.controllerMap.map)
        if (entry >= kNumProgramParams)
            entry = kNoParameter;
    for (int32_t i = 0; i < kNumSwitches; ++i)
        record.switches[i] = ClampToRow(kParamSwitch, i, record.switches[i]);
    for (int32_t i = 0; i < kNumEditorOptions; ++i)
        record.options[i] = ClampToRow(kParamOption, i, record.options[i]);
}

bool CheckAllDataRecord(AllDataRecord& record)
{
    for (const BankRecord& bank : record.banks)
        for (const ProgramRecord& program : bank.programs)
            if (!IsProgramRecordSound(program))
                return false;
    if (!IsGlobalRecordSound(record.global) || !IsProgramRecordSound(record.edit) ||
        !IsProgramRecordSound(record.compare) || !IsProgramRecordSound(record.stored))
        return false;
    if (record.currentBank < 0 || record.currentBank >= kNumBanks || record.currentProgram < 0 ||
        (record.modified != 0 && record.modified != 1) || record.modifiedBank < -1 ||
        record.modifiedBank >= kNumBanks || record.modifiedProgram < -1)
        return false;
    // (The mode, the browser and the transient rows are not taken from an
    // image; the two switches that are must be on or off.)
    for (const int32_t row : {kUiCompare, kUiChordMemoryEdit})
        if (record.interfaceState[row] != 0 && record.interfaceState[row] != 1)
            return false;
    for (BankRecord& bank : record.banks)
        for (ProgramRecord& program : bank.programs)
            ClampProgramRecord(program);
    ClampGlobalRecord(record.global);
    ClampProgramRecord(record.edit);
    ClampProgramRecord(record.compare);
    ClampProgramRecord(record.stored);
    return true;
}

}  // namespace VQ6
