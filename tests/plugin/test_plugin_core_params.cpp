// The parameter model: flat indices and what the host reads of them, the
// step conversions, the value-name lists, value, detail and short texts,
// and host text buffers that are never written past their bound.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "effects/unit/fx_types.h"
#include "effects/unit/fx_vst.h"
#include "plugin/VQ6ParamTables.h"
#include "plugin/VQ6ParamText.h"
#include "plugin/VQ6ProgramTags.h"
#include "plugin/VQ6Records.h"
#include "tests/plugin/plugin_test_kit.h"
#include "values/param_value.h"

namespace VQ6::test {
namespace {

using trov::z7163::FxTypeCode;

// Tests that need a home folder use this fixture. The home member is built before each test body
// and destroyed after it, so what a test installs through it lasts for that test only.
class PluginParams : public ::testing::Test
{
protected:
    TempHome home;
};

// Each helper passes the flat index as the dispatcher's index argument of one VST2 opcode.
// ParamString returns the text the plugin wrote.
std::string Name(Vst2Host& host, int flat)
{
    return host.ParamString(effGetParamName, flat);
}
std::string Display(Vst2Host& host, int flat)
{
    return host.ParamString(effGetParamDisplay, flat);
}
std::string Label(Vst2Host& host, int flat)
{
    return host.ParamString(effGetParamLabel, flat);
}
// The plugin answers effCanBeAutomated with a nonzero value for yes, so the helper compares
// against zero rather than 1.
bool Automatable(Vst2Host& host, int flat)
{
    return host.Dispatch(effCanBeAutomated, flat) != 0;
}

// Every flat index that is out of range, hidden or an empty row must look the same to the host:
// name "Unknown", display "---", empty label, not automatable. Flat 241 is one past the last index
// (240, the last extra value), and flat 116 is 109 + 7, effect parameter 7 of FX1.
TEST_F(PluginParams, WhatTheHostSeesOfEdgeIndices)
{
    // Starts from the initialised program, as an installed plugin does.
    home.InstallTemplateProgram();
    PluginInHost fx;
    // A null display or label means the case leaves that text unchecked. The effect switches at
    // 109 and 173 show texts that depend on the loaded unit.
    struct Case
    {
        int flat;
        const char* name;
        const char* display;
        const char* label;
        bool automatable;
    };
    const Case cases[] = {
        {-1, "Unknown", "---", "", false},
        {241, "Unknown", "---", "", false},
        {237, "Unknown", "---", "", false},  // extra values are never the host's
        {238, "Unknown", "---", "", false},
        {240, "Unknown", "---", "", false},
        {57, "Unknown", "---", "", false},   // Auto Damp Switch is hidden
        {97, "Unknown", "---", "", false},   // empty rows
        {108, "Unknown", "---", "", false},
        {116, "Unknown", "---", "", false},  // effect parameter 7 is hidden
        {0, "Master VCO Tune", "+  0.0", "cent", true},
        {2, "VCO 1 Semitone", "+ 0", "", true},
        {1, "VCO 1 Waveform", "SAW", "", true},
        {24, "VCF Cutoff", "10.00", "", true},
        {26, "VCF EG Intensity", "+0.00", "", true},
        {27, "VCF KBD Track", "0.0", "%", true},
        {47, "MG 1 Base Note", "1/16", "", true},
        {48, "MG 1 Times", "01", "", true},
        {55, "Bend Range", "2.00", "", true},
        {58, "Key Assign Mode", "POLY", "", true},
        {64, "Virtual Patch 1 Source", "Velocity (+-)", "", true},
        {65, "Virtual Patch 2 Source", "Mod.Wheel (+)", "", true},
        {73, "Virtual Patch 2 Dest", "VCF Cutoff", "", true},
        {80, "Virtual Patch 1 Int", "+ 0.00", "", true},
        {81, "Virtual Patch 2 Int", "- 5.00", "", true},
        {88, "Total Voices", " 16", "", true},
        {89, "Unison Voices", " 1", "", true},
        {93, "Panpot", "CENTER", "", true},
        {96, "Master Volume", "10.00", "", true},
        {109, "FX1 ON/OFF", nullptr, nullptr, true},
        {173, "FX2 ON/OFF", nullptr, nullptr, true},
    };
    // SCOPED_TRACE tags each failure with the flat index, because the same four expectations run
    // for every row.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.flat);
        EXPECT_EQ(Name(fx.host, c.flat), c.name);
        if (c.display)
        {
            EXPECT_EQ(Display(fx.host, c.flat), c.display);
        }
        if (c.label)
        {
            EXPECT_EQ(Label(fx.host, c.flat), c.label);
        }
        EXPECT_EQ(Automatable(fx.host, c.flat), c.automatable);
    }
    // GetParameter answers 0 for any flat index it does not own, whether past either end or an
    // extra value whose stored number is not 0.
    EXPECT_EQ(fx.host.GetParameter(241), 0.0f);
    EXPECT_EQ(fx.host.GetParameter(-1), 0.0f);
    EXPECT_EQ(fx.host.GetParameter(238), 0.0f) << "the audition riff (31) is not the host's";
    // The normalised values agree with the displays checked above. Cutoff 1.0 shows "10.00", and
    // 15/127 for Total Voices is step 16 (StepsAndValues maps 15/127 to 16 and 1.0 to 128).
    EXPECT_FLOAT_EQ(fx.host.GetParameter(24), 1.0f);
    EXPECT_FLOAT_EQ(fx.host.GetParameter(88), 15.0f / 127.0f);
}

// Effect parameters from index 32 up are named, displayed and labelled by the unit itself, with
// "FX1 " or "FX2 " in front of the name. Units are set with SetEffectType so the texts belong to
// known effects.
TEST_F(PluginParams, EffectParametersCarryTheirUnitsPrefixAndTheUnitsTexts)
{
    // Starts from the initialised program, as an installed plugin does.
    home.InstallTemplateProgram();
    PluginInHost fx;
    CVQ6Vst& plugin = fx.Plugin();
    plugin.GetFxUnit(0)->SetEffectType(FxTypeCode("fl1 "), true);
    plugin.GetFxUnit(1)->SetEffectType(FxTypeCode("rvh1"), true);
    char unitName[64] = {};
    plugin.GetFxUnit(0)->getParameterName(33, unitName);
    ASSERT_STRNE(unitName, "");
    // Flat 109 + 33 is FX1 index 33, and the unit is asked for its own index 33, so the
    // flat-to-unit step keeps the index unchanged.
    EXPECT_EQ(Name(fx.host, 109 + 33), std::string("FX1 ") + unitName);
    // The unit's display in capitals ("Triangle" of the flanger's LFO).
    EXPECT_EQ(Display(fx.host, 109 + 33), "TRIANGLE");
    char unitLabel[64] = {};
    plugin.GetFxUnit(1)->getParameterLabel(34, unitLabel);
    // Flat 173 + 34 is FX2 index 34. Labels get no prefix, so the host's label equals the unit's
    // text exactly.
    EXPECT_EQ(Label(fx.host, 173 + 34), unitLabel);
    // Effect parameter 4 is visible but not automatable.
    EXPECT_NE(Name(fx.host, 113), "Unknown");
    EXPECT_FALSE(Automatable(fx.host, 113));
    // A parameter the unit leaves unnamed: the whole name is "Unknown".
    char name[kParamTextSize];
    // GetParamName takes a type and an index rather than a flat index. kParamFx1 index 63 is the
    // last unit-owned slot of FX1.
    plugin.GetParamName(kParamFx1, 63, name);
    EXPECT_STREQ(name, "Unknown");
    plugin.GetParamName(kParamFx2, 0, name);
    EXPECT_STREQ(name, "FX2 ON/OFF");
}

// Test of FormatFxParamName with the fixed flag. With the flag set, the text comes from the index
// alone: the unit name is ignored and "FX1 "/"FX2 " comes from the unit number. Indices 17 to 30
// form Kinetra pairs four apart (17/18 is Kinetra-1, 29/30 is Kinetra-4). Indices 32 to 63 become
// "Param NN" with NN = index - 31, so 32 gives 01 and 63 gives 32. Indices without a fixed name
// (4, 19) read "Unknown" plus the index.
TEST(PluginParamTexts, FixedEffectNamesOfTheWrapperHost)
{
    struct Case
    {
        int unit;
        int index;
        const char* unitName;
        bool fixed;
        const char* expected;
    };
    const Case cases[] = {
        {0, 0, "whatever", true, "FX1 ON/OFF"},
        {1, 1, "Dry/Wet", true, "FX2 Dry/Wet"},
        {0, 5, "x", true, "FX1 Dry/Wet Kinetra Amount"},
        {0, 6, "x", true, "FX1 Dry/Wet Kinetra Value"},
        {0, 17, "x", true, "FX1 Kinetra-1 Amount"},
        {1, 29, "x", true, "FX2 Kinetra-4 Amount"},
        {0, 18, "x", true, "FX1 Kinetra-1 Value"},
        {0, 30, "x", true, "FX1 Kinetra-4 Value"},
        {0, 32, "x", true, "FX1 Param 01"},
        {1, 63, "x", true, "FX2 Param 32"},
        {0, 4, "x", true, "FX1 Unknown 4"},
        {0, 19, "x", true, "FX1 Unknown 19"},
        {0, 33, "", false, "Unknown"},
        {1, 33, "Delay Time", false, "FX2 Delay Time"},
    };
    for (const Case& c : cases)
    {
        char text[kParamTextSize];
        FormatFxParamName(c.unit, c.index, c.unitName, c.fixed, text, sizeof text);
        EXPECT_STREQ(text, c.expected) << c.unit << " " << c.index;
    }
}

// Test of the flat layout: program 0..108 (109 rows), FX1 109..172 and FX2 173..236 (64 each),
// extra 237..240 (4), 241 indices in all. Example: flat 172 is type 1, index 172 - 109 = 63.
TEST(PluginParamTables, FlatIndicesAndTypeSizes)
{
    struct Case
    {
        int flat;
        int type;
        int index;
    };
    const Case cases[] = {{-1, -1, -1}, {0, 0, 0},   {108, 0, 108}, {109, 1, 0},  {172, 1, 63},
                          {173, 2, 0},  {236, 2, 63}, {237, 3, 0},   {240, 3, 3},  {241, -1, -1}};
    for (const Case& c : cases)
    {
        // The outputs start at 99 so the -1/-1 cases prove that FlatToParam writes both outputs
        // even when it rejects the index.
        int32_t type = 99;
        int32_t index = 99;
        FlatToParam(c.flat, type, index);
        EXPECT_EQ(type, c.type) << c.flat;
        EXPECT_EQ(index, c.index) << c.flat;
        // Only valid pairs are mapped back. Types 4 and up have no flat index, so ParamToFlat(4,
        // 0) returns -1 and the host never sees them.
        if (c.type >= 0)
        {
            EXPECT_EQ(ParamToFlat(type, index), c.flat);
        }
    }
    EXPECT_EQ(ParamToFlat(4, 0), -1);
    // Type sizes 0..9 in order. Each type accepts indices 0..size-1 only, and types outside 0..9
    // report size 0.
    const int sizes[] = {109, 64, 64, 4, 23, 12, 8, 8, 16, 32};
    for (int type = 0; type < 10; ++type)
    {
        EXPECT_EQ(ParamTypeSize(type), sizes[type]);
        EXPECT_TRUE(IsParamIndexInRange(type, sizes[type] - 1));
        EXPECT_FALSE(IsParamIndexInRange(type, sizes[type]));
        EXPECT_FALSE(IsParamIndexInRange(type, -1));
    }
    EXPECT_EQ(ParamTypeSize(10), 0);
    EXPECT_EQ(ParamTypeSize(-1), 0);
}

// Test of the effect-parameter flags. Below index 32 each flag is on only for the listed indices;
// from 32 to 63 all three flags are on. Index 4 is visible and compared but not automatable, while
// 6 is automatable but not compared.
TEST(PluginParamTables, EffectParameterFlags)
{
    const std::vector<int> visible = {0, 1, 2, 3, 4, 5, 6, 15, 16, 17, 18, 20, 21, 22, 24, 25, 26, 28, 29, 30};
    const std::vector<int> automatable = {0, 1, 2, 3, 5, 6, 17, 18, 21, 22, 25, 26, 29, 30};
    const std::vector<int> compared = {0, 1, 2, 3, 4, 5, 15, 16, 17, 18, 21, 22, 25, 26, 29, 30};
    auto in = [](const std::vector<int>& list, int i) {
        // Any index of 32 or more counts as a member of every list, matching the unit-owned range.
        return i >= 32 || std::find(list.begin(), list.end(), i) != list.end();
    };
    for (int i = 0; i < 64; ++i)
    {
        const FxParamFlags f = GetFxParamFlags(i);
        EXPECT_EQ(f.visible != 0, in(visible, i)) << i;
        EXPECT_EQ(f.automatable != 0, in(automatable, i)) << i;
        EXPECT_EQ(f.compared != 0, in(compared, i)) << i;
    }
    // Indices outside 0..63 are treated as hidden rather than read past the table.
    EXPECT_EQ(GetFxParamFlags(64).visible, 0);
    EXPECT_EQ(GetFxParamFlags(-1).visible, 0);
}

// Program rows 0..96 are visible and compared except 57, and rows 97..108 are of the empty kind.
// Every program and global row's default, converted through ParamDefaultValue, must match the
// record defaults, so the tables and the initialised records cannot drift apart.
TEST(PluginParamTables, RowDefaultsAreTheRecordsDefaults)
{
    for (int i = 0; i < 109; ++i)
    {
        const ParamInfo* row = FindParamInfo(kParamProgram, i);
        ASSERT_NE(row, nullptr);
        EXPECT_FLOAT_EQ(ParamDefaultValue(kParamProgram, *row), DefaultProgramParam(i)) << i;
        EXPECT_EQ(row->visible != 0, i <= 96 && i != 57) << i;
        EXPECT_EQ(row->compared != 0, i <= 96 && i != 57) << i;
        EXPECT_EQ(row->kind == kKindEmpty, i >= 97) << i;
    }
    for (int i = 0; i < 23; ++i)
    {
        const ParamInfo* row = FindParamInfo(kParamGlobal, i);
        ASSERT_NE(row, nullptr);
        EXPECT_FLOAT_EQ(ParamDefaultValue(kParamGlobal, *row), DefaultGlobalParam(i)) << i;
        // Global rows are never visible, which fits the flat layout: the host has no index for
        // type 4.
        EXPECT_EQ(row->visible, 0);
    }
    // Effect parameters have no table row, so their names and texts cannot come from
    // FindParamInfo. Index 109 is one past the last program row.
    EXPECT_EQ(FindParamInfo(kParamFx1, 0), nullptr);
    EXPECT_EQ(FindParamInfo(kParamProgram, 109), nullptr);
    EXPECT_STREQ(FindParamInfo(kParamCategory, 5)->defaultText, "Pad/Strings");
    EXPECT_STREQ(FindParamInfo(kParamCategory, 15)->name, "Category Name 16");
    EXPECT_STREQ(FindParamInfo(kParamMicroTune, 1)->name, "Micro Tune C#");
    EXPECT_STREQ(FindParamInfo(kParamExtra, 1)->name, "Audition Riff");
    EXPECT_EQ(FindParamInfo(kParamExtra, 1)->defaultValue, 31.0f);
    EXPECT_STREQ(FindParamInfo(kParamUiState, 8)->name, "Chord Memory Edit");
    EXPECT_EQ(FindParamInfo(kParamUiState, 1)->defaultValue, -1.0f);
    EXPECT_STREQ(FindParamInfo(kParamSwitch, 0)->name, "CC To Automation");
    EXPECT_STREQ(FindParamInfo(kParamOption, 2)->name, "Tool Tip Fade-Out");
}

// Test of conversions between normalised values and integer steps in both directions. Index 2 uses
// fine steps 0..1200 that snap to semitones of 25 steps each: step 612 is 24.48 semitones and
// rounds to 600 (0.5), while 625 is 25 semitones (0.5 + 1/48).
TEST_F(PluginParams, StepsAndValues)
{
    PluginInHost fx(48000.0f, 512, false);
    CVQ6Vst& p = fx.Plugin();
    // Value -> step.
    struct ToStep
    {
        int type, index;
        float value;
        int step;
    };
    // Index 19 is a two-way switch split at 0.5. Index 80 maps 0..1 onto -1000..1000, so 0.5 is
    // step 0. A NaN value falls to step 0. Extra values (type 3) are plain numbers clamped to
    // their range: 500 becomes 91 and -30 becomes -24.
    const ToStep toStep[] = {
        {0, 2, 0.5f, 600},     {0, 2, 1.0f, 1200},    {0, 24, 1.0f, 1280},   {0, 24, 0.0f, 0},
        {0, 27, 1.0f, 1500},   {0, 55, 1.0f, 2400},   {0, 0, 0.5f, 1000},    {0, 80, 0.5f, 0},
        {0, 80, 0.0f, -1000},  {0, 80, 1.0f, 1000},   {0, 88, 15.0f / 127.0f, 16},
        {0, 89, 0.0f, 1},      {0, 58, 1.0f, 3},      {0, 19, 0.5f, 1},      {0, 19, 0.49f, 0},
        {4, 0, 0.5f, 44000},   {4, 0, 0.5001f, 44000}, {4, 6, 0.0f, -1},     {4, 6, 1.0f, 95},
        {0, 24, std::nanf(""), 0},
        // Extra values are plain numbers.
        {3, 1, 31.0f, 31},     {3, 1, 500.0f, 91},    {3, 2, -30.0f, -24},
    };
    for (const ToStep& c : toStep)
        EXPECT_EQ(p.GetParamStep(c.type, c.index, c.value), c.step) << c.type << "/" << c.index << " " << c.value;
    // Step -> value.
    struct ToValue
    {
        int type, index, step;
        float value;
    };
    // Steps past the range clamp: 5000 gives 1.0 and step 30 on extra 2 gives 24. The micro tune
    // (type 5) is normalised over -99..99. Extra 3 and effect type 1 give 0.0 for the steps tried.
    const ToValue toValue[] = {
        {0, 2, 600, 0.5f},        {0, 2, 612, 0.5f}, {0, 2, 625, 0.5f + 1.0f / 48.0f},  // the fine step snaps to a semitone
        {0, 2, 5000, 1.0f},       {0, 48, 500, 7.0f / 15.0f},        {0, 80, 0, 0.5f},
        {0, 80, -1000, 0.0f},     {0, 19, 1, 1.0f},                  {0, 19, 0, 0.0f},
        {4, 0, 44000, 0.5001f},   {4, 0, 46000, 1.0f},               // never above 1
        {5, 3, -5, trov::z7163::Normalize(-5, -99, 99)},             {3, 2, 30, 24.0f},
        {3, 2, -3, -3.0f},        {3, 3, 7, 0.0f},                   {1, 0, 1, 0.0f},
    };
    for (const ToValue& c : toValue)
        EXPECT_FLOAT_EQ(p.GetParamValueFromStep(c.type, c.index, c.step), c.value)
            << c.type << "/" << c.index << " " << c.step;

    // Every row of the program table: a value taken from a step gives the
    // same value back through its step.
    for (int i = 0; i < 109; ++i)
    {
        int32_t lo = 0;
        int32_t hi = 0;
        ParamStepRange(kParamProgram, *FindParamInfo(kParamProgram, i), lo, hi);
        for (int32_t s = lo; s <= hi; ++s)
        {
            const float v = p.GetParamValueFromStep(0, i, s);
            ASSERT_GE(v, 0.0f);
            ASSERT_LE(v, 1.0f);
            ASSERT_EQ(p.GetParamValueFromStep(0, i, p.GetParamStep(0, i, v)), v) << i << " step " << s;
        }
    }
}

// Test of the list texts, long and short. Index 160 is one past the last virtual patch source and
// gives an empty string. Controllers 0..126 read "CC" with numbers below 10 padded to two places;
// only named controllers get a colon and name. 127 and -1 read "No Assign", and 128 is empty.
TEST(PluginParamTables, GeneratedValueNameLists)
{
    struct Case
    {
        const char* got;
        const char* expected;
    };
    const Case cases[] = {
        {VirtualPatchSourceName(0), "No Assign"},
        {VirtualPatchSourceName(13), "MIDI 4"},
        {VirtualPatchSourceName(14), "VCF EG (+)"},
        {VirtualPatchSourceName(15), "VCF EG (+) * Velocity (+)"},
        {VirtualPatchSourceName(27), "VCF EG (+) * MIDI 4"},
        {VirtualPatchSourceName(28), "VCF EG (+-)"},
        {VirtualPatchSourceName(69), "VCA EG (+-) * MIDI 4"},
        {VirtualPatchSourceName(70), "MG 1 (+)"},
        {VirtualPatchSourceName(84), "MG 1 (+) * VCF EG (+)"},
        {VirtualPatchSourceName(87), "MG 1 (+) * VCA EG (+-)"},
        {VirtualPatchSourceName(112), "MG 2 (+) * After Touch (+-)"},
        {VirtualPatchSourceName(113), "MG 2 (+) * PitchBend"},
        {VirtualPatchSourceName(124), "MG 2 (+-)"},
        {VirtualPatchSourceName(142), "Noise"},
        {VirtualPatchSourceName(159), "Noise * VCA EG (+-)"},
        {VirtualPatchSourceName(160), ""},
        {ShortVirtualPatchSourceName(2), "Velocity(±)"},
        {ShortVirtualPatchSourceName(15), "VCFEG+ * Velo+"},
        {ShortVirtualPatchSourceName(17), "VCFEG+ * KdTr+"},
        {ShortVirtualPatchSourceName(21), "VCFEG+ * Bend"},
        {ShortVirtualPatchSourceName(29), "VCFEG± * Velo+"},
        {ShortVirtualPatchSourceName(73), "MG1+ * KbdTrk+"},
        {ShortVirtualPatchSourceName(78), "MG1+ * Wheel+"},
        {ShortVirtualPatchSourceName(84), "MG1+ * VCFEG+"},
        {ShortVirtualPatchSourceName(113), "MG2+ * P.Bend"},
        {ShortVirtualPatchSourceName(143), "Noise * Velo+"},
        {VirtualPatchDestName(25), "VCF EG Decay && Release"},
        {VirtualPatchDestName(35), "Panpot"},
        {ShortVirtualPatchDestName(2), "SVCO Pitch"},
        {ShortVirtualPatchDestName(34), "VCOMOD FrqMod"},
        {ControllerName(0), "CC 0:Bank Select"},
        {ControllerName(3), "CC 3"},
        {ControllerName(9), "CC 9"},
        {ControllerName(10), "CC10:Pan"},
        {ControllerName(64), "CC64:Damper Pedal"},
        {ControllerName(66), "CC66:Sostenuto Pedal"},
        {ControllerName(95), "CC95:FX 5 Depth"},
        {ControllerName(96), "CC96"},
        {ControllerName(126), "CC126"},
        {ControllerName(127), "No Assign"},
        {ControllerName(128), ""},
        {ControllerNameOf(-1), "No Assign"},
        {ShortControllerName(1), "Modulation"},
        {ShortControllerName(65), "Porta SW"},
        {ShortControllerName(3), "CC 3"},
        {ShortControllerName(-1), "No Assign"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(c.got, c.expected);

    // Lists of the rows, read through the short texts at their steps.
    struct Step
    {
        int type, index, step;
        const char* expected;
    };
    // A default-constructed VirtualPatchControllers gives the short source texts with no
    // controller assignments filled in.
    const VirtualPatchControllers none;
    // Short texts by step. Pan 93 counts from step 50: 0 gives L50, 41 gives L 9, 51 gives R 1. MG
    // 1 Times (48) counts down as 16 - step, so step 15 shows 01. Steps past a list (2 at 25) and
    // types without short lists (8) give an empty text.
    const Step steps[] = {
        {0, 2, -24, "-24"},  {0, 2, 0, "+00"},      {0, 2, 24, "+24"},  {0, 93, 0, "L50"},   {0, 93, 41, "L 9"},
        {0, 93, 50, "CENTER"}, {0, 93, 51, "R 1"}, {0, 95, 100, "R50"}, {0, 48, 0, "16"},    {0, 48, 15, "01"},
        {0, 43, 4, "SAMPLE & HOLD"}, {0, 60, 1, "2 OCT"}, {0, 61, 0, "UP/DW"}, {0, 61, 3, "RANDM"},
        {0, 72, 2, "SVCO Pitch"}, {0, 64, 159, "Noise * VCAEG±"}, {3, 0, 1, "B (5-8)"}, {4, 2, 1, "C#"},
        {4, 1, 15, "User Scale 12"}, {4, 14, 3, "+6dB"}, {6, 0, 0, "DISABLE"}, {7, 3, 1, "ENABLE"},
        {0, 2, 25, ""},      {8, 0, 0, ""},
    };
    for (const Step& s : steps)
    {
        char text[kParamTextSize];
        FormatShortValueText(s.type, s.index, s.step, none, nullptr, text, sizeof text);
        EXPECT_STREQ(text, s.expected) << s.type << "/" << s.index << " " << s.step;
    }
}

// Test of the value texts of the current data. Each check writes a value straight into the records
// and reads FormatParam, so no conversion through the host is involved. Index 2 spans -24..+24
// semitones with 0.5 at zero, so 0.25 reads -12.
TEST_F(PluginParams, ValueTexts)
{
    PluginInHost fx(48000.0f, 512, false);
    CVQ6Vst& p = fx.Plugin();
    AllDataRecord& data = p.Data();
    auto text = [&](int type, int index) {
        char t[kParamTextSize];
        p.FormatParam(type, index, t);
        return std::string(t);
    };
    data.edit.params[2] = 0.25f;
    EXPECT_EQ(text(0, 2), "-12");
    data.edit.params[0] = 1.0f;
    EXPECT_EQ(text(0, 0), "+100.0");
    data.edit.params[26] = 0.0f;
    EXPECT_EQ(text(0, 26), "-5.00");
    data.edit.params[27] = 1.0f;
    EXPECT_EQ(text(0, 27), "150.0");
    data.edit.params[88] = 1.0f;
    EXPECT_EQ(text(0, 88), "128");
    data.edit.params[89] = 1.0f;
    EXPECT_EQ(text(0, 89), "16");
    // Every unison step 1..16, written as its value, must read back as the same number, so the
    // text and the step conversion agree.
    for (int s = 1; s <= 16; ++s)
    {
        data.edit.params[89] = p.GetParamValueFromStep(0, 89, s);
        EXPECT_EQ(std::stoi(text(0, 89)), s);
    }
    EXPECT_EQ(text(3, 0), "A (1-4)");
    EXPECT_EQ(text(3, 1), "") << "the riff has no list of its own";
    // Extra values are stored as numbers and shown as sign plus a two-place field, so -7 reads "-
    // 7".
    data.edit.extra[2] = -7;
    EXPECT_EQ(text(3, 2), "- 7");
    EXPECT_EQ(text(3, 3), "");

    // Global groups.
    EXPECT_EQ(text(4, 0), "440.00");
    EXPECT_EQ(text(4, 1), "Equal Temperament");
    EXPECT_EQ(text(4, 3), "ENABLE");
    EXPECT_EQ(text(4, 6), "CC 1:Modulation");
    EXPECT_EQ(text(4, 9), "CC17");
    EXPECT_EQ(text(4, 12), "+-");
    EXPECT_EQ(text(4, 14), "0dB");
    EXPECT_EQ(text(4, 15), "");
    // Step -1 of a controller assignment is the "No Assign" entry, one below CC 0.
    data.global.params[6] = p.GetParamValueFromStep(4, 6, -1);
    EXPECT_EQ(text(4, 6), "No Assign");
    EXPECT_EQ(text(6, 1), "ENABLE");
    data.global.switches[1] = 0;
    EXPECT_EQ(text(6, 1), "DISABLE");
    EXPECT_EQ(text(7, 2), "DISABLE");
    EXPECT_EQ(text(8, 0), GetProgramTagNameById(0));
    EXPECT_EQ(text(8, 12), GetProgramTagNameById(12));
    EXPECT_EQ(text(9, 4), "");
    // Micro tune of the current scale type: Pure Major (2) has -30 on C#.
    data.global.params[1] = p.GetParamValueFromStep(4, 1, 2);
    EXPECT_EQ(text(5, 1), "-30");
    data.global.microTune[2][3] = -5;
    EXPECT_EQ(text(5, 3), "- 5");
    data.global.microTune[2][3] = 7;
    EXPECT_EQ(text(5, 3), "+ 7");
    EXPECT_EQ(p.GetGlobalParam(5, 3, false), 7.0f);
}

// Test of how virtual patch sources that name a MIDI input take their text from a global
// controller assignment. Global index 7 holds source 2's controller. The long display gives the
// full controller name, and the short text gives the name when the source stands alone, or "CC"
// with two digits inside a product.
TEST_F(PluginParams, VirtualPatchSourcesNameTheirController)
{
    PluginInHost fx;
    CVQ6Vst& p = fx.Plugin();
    auto shortText = [&](int index, int step) {
        char t[kParamTextSize];
        p.FormatVirtualPatchSource(0, index, step, t);
        return std::string(t);
    };
    // Source 2's controller: CC 1.
    p.SetGlobalParamStep(4, 7, 1);
    p.SetParamStep(0, 64, 11);  // "MIDI 2"
    EXPECT_EQ(Display(fx.host, 64), "CC 1:Modulation");
    EXPECT_EQ(shortText(64, 11), "Modulation");
    p.SetParamStep(0, 64, 25);  // "VCF EG (+) * MIDI 2"
    EXPECT_EQ(Display(fx.host, 64), "VCF EG (+) * CC 1:Modulation");
    EXPECT_EQ(shortText(64, 25), "VCFEG+ * CC01");
    EXPECT_EQ(shortText(64, 153), "Noise * CC01");  // Noise * MIDI 2
    p.SetGlobalParamStep(4, 7, 95);
    EXPECT_EQ(Display(fx.host, 64), "VCF EG (+) * CC95:FX 5 Depth");
    // With step -1 (no assignment) the long text says "No Assign". The short product text says
    // "None", while the lone short text says "No Assign".
    p.SetGlobalParamStep(4, 7, -1);
    EXPECT_EQ(Display(fx.host, 64), "VCF EG (+) * No Assign");
    EXPECT_EQ(shortText(64, 25), "VCFEG+ * None");
    EXPECT_EQ(shortText(64, 11), "No Assign");
    // Entries that use no MIDI source are the list's own.
    p.SetParamStep(0, 64, 113);
    EXPECT_EQ(Display(fx.host, 64), "MG 2 (+) * PitchBend");
}

// Test of the detail texts, a bracketed physical value for a normalised x. Cutoff 24 reads
// 12.978Hz at 0, 523.25Hz at 0.5 and 21.1kHz at 1, with the precision dropping as the number of
// digits grows. The virtual patch intensities (80, 81, 87) show semitones only for some
// destination steps: 1, 3 and 6 do, 0 and 7 do not.
TEST_F(PluginParams, DetailTextsAtTheirBoundaries)
{
    struct Case
    {
        int index;
        float x;
        int destStep;
        const char* expected;  // null: no detail
    };
    const Case cases[] = {
        {3, 0.0f, 0, " (-oo)"},
        {3, 1.0f, 0, " (0.00dB)"},
        {94, 0.5f, 0, " (-12.0dB)"},
        {96, 0.001f, 0, " (-120dB)"},
        {23, 0.33f, 0, " (-19.3dB)"},
        {23, 0.6f, 0, " (-8.87dB)"},
        {16, 0.0f, 0, " (0.000ms)"},
        {16, 1.0f, 0, " (4.716s)"},
        {17, 1.0f, 0, " (35.00cent)"},
        {17, 0.2f, 0, " (7.000cent)"},
        {90, 0.2f, 0, " (10.00cent)"},
        {19, 0.0f, 0, " (+)"},
        {40, 1.0f, 0, " (+-)"},
        {21, 0.0f, 0, " (50.00%)"},
        {21, 1.0f, 0, " (100.0%)"},
        {22, 0.5f, 0, " (50.00%)"},
        {24, 1.0f, 0, " (21.1kHz)"},
        {24, 0.5f, 0, " (523.25Hz)"},
        {24, 0.0f, 0, " (12.978Hz)"},
        {24, 0.8f, 0, " (4.808kHz)"},
        {24, 0.9f, 0, " (10.07kHz)"},
        {28, 0.0f, 0, nullptr},
        {28, 1.0f, 0, " (19.06s)"},
        {33, 1.0f, 0, " (115.13s)"},
        {29, 0.1f, 0, " (12.51ms)"},
        {29, 0.2f, 0, " (185.2ms)"},
        {44, 1.0f, 0, " (99.96Hz)"},
        {50, 0.0f, 0, " (0.010Hz)"},
        {80, 1.0f, 1, " (+48.00semi)"},
        {87, 0.0f, 6, " (-48.00semi)"},
        {81, 0.5f, 3, " (+ 0.00semi)"},
        {80, 1.0f, 0, nullptr},
        {80, 1.0f, 7, nullptr},
        {0, 0.5f, 0, nullptr},
        {2, 0.5f, 0, nullptr},
    };
    for (const Case& c : cases)
    {
        // The buffer is prefilled so the no-detail cases can prove that FormatProgramDetailText
        // writes nothing when it returns false.
        char text[kParamTextSize] = "untouched";
        const bool has = FormatProgramDetailText(c.index, c.x, c.destStep, text, sizeof text);
        if (c.expected)
        {
            EXPECT_TRUE(has) << c.index << " " << c.x;
            EXPECT_STREQ(text, c.expected) << c.index << " " << c.x;
        }
        else
        {
            EXPECT_FALSE(has) << c.index << " " << c.x;
            EXPECT_STREQ(text, "untouched") << c.index << " " << c.x;
        }
    }

    // Through the plugin: the intensity's detail follows its destination.
    PluginInHost fx(48000.0f, 512, false);
    CVQ6Vst& p = fx.Plugin();
    char text[kParamTextSize] = "";
    // Through the plugin, the detail of intensity 81 reads the step of its destination (73) from
    // the edit buffer. The same intensity 1.0 has no detail for VCF Cutoff and +48 semitones for
    // Slave VCO Pitch. Index 109 is past the program rows and gives no detail.
    p.Data().edit.params[81] = 1.0f;
    p.Data().edit.params[73] = p.GetParamValueFromStep(0, 73, 17);  // VCF Cutoff
    EXPECT_FALSE(p.FormatParamDetail(81, text));
    p.Data().edit.params[73] = p.GetParamValueFromStep(0, 73, 2);  // Slave VCO Pitch
    EXPECT_TRUE(p.FormatParamDetail(81, text));
    EXPECT_STREQ(text, " (+48.00semi)");
    EXPECT_FALSE(p.FormatParamDetail(109, text));
}

// Test that each host text opcode, for every flat index including two beyond each end, stays
// within kParamTextSize. The 512-byte buffer is filled with 0x5A, a terminator must appear within
// the bound, and every byte after the bound must still be 0x5A.
TEST_F(PluginParams, HostTextBuffersAreWrittenWithinTheirBound)
{
    PluginInHost fx;
    // The longest texts the plugin has: a product source naming a long
    // controller name, and effect names.
    CVQ6Vst& p = fx.Plugin();
    // Global index 8 is source 3's controller. Step 66 picks CC66 so the display of product source
    // 40 becomes one of the longest texts the plugin builds.
    p.Data().global.params[8] = p.GetParamValueFromStep(4, 8, 66);
    p.Data().edit.params[64] = p.GetParamValueFromStep(0, 64, 40);  // "VCF EG (+-) * MIDI 3"
    p.GetFxUnit(0)->SetEffectType(FxTypeCode("mtd1"), true);
    for (VstInt32 opcode : {effGetParamName, effGetParamLabel, effGetParamDisplay})
    {
        for (int flat = -2; flat <= 242; ++flat)
        {
            char buffer[512];
            std::memset(buffer, 0x5A, sizeof buffer);
            fx.host.Dispatch(opcode, flat, 0, buffer);
            const void* end = std::memchr(buffer, 0, kParamTextSize);
            ASSERT_NE(end, nullptr) << opcode << " " << flat << ": no terminator within the bound";
            for (std::size_t i = kParamTextSize; i < sizeof buffer; ++i)
                ASSERT_EQ(buffer[i], 0x5A) << opcode << " " << flat << " wrote past the bound";
        }
    }
    EXPECT_EQ(Display(fx.host, 64), "VCF EG (+-) * CC66:Sostenuto Pedal");
    // Pages with smaller buffers get cut texts, on a character boundary.
    char small[12];
    // Smaller sizes keep room for the terminator: 8 bytes hold 7 characters. The sign takes two
    // bytes, so with 11 bytes "Velocity(" (9) plus the sign (2) leaves no room for the terminator
    // and the sign is dropped whole; 12 bytes fit it.
    p.GetParamName(0, 80, small, 8);
    EXPECT_STREQ(small, "Virtual");
    FormatShortValueText(0, 64, 2, VirtualPatchControllers{}, nullptr, small, 11);
    EXPECT_STREQ(small, "Velocity(") << "the two bytes of the sign are not split";
    FormatShortValueText(0, 64, 2, VirtualPatchControllers{}, nullptr, small, 12);
    EXPECT_STREQ(small, "Velocity(±");
    // A one-byte buffer can only hold the terminator, and it must still be written.
    char one[1] = {'x'};
    p.FormatParam(0, 0, one, 1);
    EXPECT_EQ(one[0], 0);
}

}  // namespace
}  // namespace VQ6::test
