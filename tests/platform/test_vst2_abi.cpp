// The interface values that plugins and hosts agree on (the layout itself is
// pinned by static_asserts in the header).
#include <gtest/gtest.h>

#include "platform/vst2/vst2_abi.h"

namespace {

// Opcodes for both directions of call, event types, flags and string length limits are all checked
// against fixed numbers in one table.
TEST(Vst2Abi, OpcodeAndFlagValues)
{
    // One row per constant. The loop below reports a mismatch together with the row's name,
    // because a failing check inside a loop otherwise shows only the loop's own line.
    struct Case
    {
        const char* name;
        // Widened to long long so that enum values, integer constants and combined flags all
        // compare as one type, whatever their declared width.
        long long actual;
        long long expected;
    } cases[] = {
        {"effOpen", effOpen, 0},
        {"effClose", effClose, 1},
        {"effSetProgram", effSetProgram, 2},
        {"effGetParamName", effGetParamName, 8},
        {"effSetSampleRate", effSetSampleRate, 10},
        {"effSetBlockSize", effSetBlockSize, 11},
        {"effMainsChanged", effMainsChanged, 12},
        {"effEditGetRect", effEditGetRect, 13},
        {"effEditOpen", effEditOpen, 14},
        {"effEditClose", effEditClose, 15},
        {"effEditIdle", effEditIdle, 19},
        {"effGetChunk", effGetChunk, 23},
        {"effSetChunk", effSetChunk, 24},
        {"effProcessEvents", effProcessEvents, 25},
        {"effGetProgramNameIndexed", effGetProgramNameIndexed, 29},
        {"effGetInputProperties", effGetInputProperties, 33},
        {"effGetOutputProperties", effGetOutputProperties, 34},
        {"effGetEffectName", effGetEffectName, 45},
        {"effGetVendorString", effGetVendorString, 47},
        {"effCanDo", effCanDo, 51},
        {"effSetEditKnobMode", effSetEditKnobMode, 61},
        {"effSetProcessPrecision", effSetProcessPrecision, 77},
        {"audioMasterAutomate", audioMasterAutomate, 0},
        {"audioMasterVersion", audioMasterVersion, 1},
        {"audioMasterIdle", audioMasterIdle, 3},
        {"audioMasterWantMidi", audioMasterWantMidi, 6},
        {"audioMasterGetTime", audioMasterGetTime, 7},
        {"audioMasterProcessEvents", audioMasterProcessEvents, 8},
        {"audioMasterIOChanged", audioMasterIOChanged, 13},
        {"audioMasterSizeWindow", audioMasterSizeWindow, 15},
        {"audioMasterGetSampleRate", audioMasterGetSampleRate, 16},
        {"audioMasterGetBlockSize", audioMasterGetBlockSize, 17},
        {"audioMasterGetVendorString", audioMasterGetVendorString, 32},
        {"audioMasterGetProductString", audioMasterGetProductString, 33},
        {"audioMasterVendorSpecific", audioMasterVendorSpecific, 35},
        {"audioMasterCanDo", audioMasterCanDo, 37},
        {"audioMasterUpdateDisplay", audioMasterUpdateDisplay, 42},
        {"audioMasterBeginEdit", audioMasterBeginEdit, 43},
        {"audioMasterEndEdit", audioMasterEndEdit, 44},
        {"kVstMidiType", kVstMidiType, 1},
        {"kVstSysExType", kVstSysExType, 6},
        {"kVstTempoValid", kVstTempoValid, 1024},
        {"kVstTransportChanged", kVstTransportChanged, 1},
        {"kVstPinIsActive|kVstPinIsStereo", kVstPinIsActive | kVstPinIsStereo, 3},
        {"synth flags", effFlagsCanReplacing | effFlagsProgramChunks | effFlagsIsSynth, 0x130},
        {"kVstMaxProgNameLen", kVstMaxProgNameLen, 24},
        {"kVstMaxEffectNameLen", kVstMaxEffectNameLen, 32},
        {"kVstMaxVendorStrLen", kVstMaxVendorStrLen, 64},
        {"kVstMaxProductStrLen", kVstMaxProductStrLen, 64},
    };
    // EXPECT rather than ASSERT keeps checking after a mismatch, so every wrong value shows up in
    // a single run.
    for (const auto& c : cases)
        EXPECT_EQ(c.actual, c.expected) << c.name;
}

// The header must also compile inside a namespace, as some hosts include it.
namespace Wrapped {
#undef BREVILON_VST2_ABI_H
#include "platform/vst2/vst2_abi.h"
}  // namespace Wrapped

// The block above removes the include guard and includes the header again inside Wrapped, so the
// same declarations exist both at global scope and in Wrapped. Without the #undef, the guard would
// skip the second include, Wrapped would be empty, and this test would not compile.
TEST(Vst2Abi, HeaderCompilesInsideANamespace)
{
    // Equal sizes show that the struct is laid out the same whichever scope declares it.
    EXPECT_EQ(sizeof(Wrapped::AEffect), sizeof(::AEffect));
    // Constants keep their values inside the namespace as well; for example, effProcessEvents is
    // 25 in both scopes.
    EXPECT_EQ(Wrapped::effProcessEvents, ::effProcessEvents);
}

}  // namespace
