// Binary interface of VST 2.4 plugins and hosts on x86-64 Linux.
//
// Written for Brevilon from the published behaviour of the interface: the
// structure layouts, opcode numbers and flag values that plugins and hosts
// exchange. It includes no system header on purpose: some hosts include it
// inside a namespace of their own.

#ifndef BREVILON_VST2_ABI_H
#define BREVILON_VST2_ABI_H

#ifndef VSTCALLBACK
#define VSTCALLBACK
#endif

// These assume LP64 Linux, where int is 32 bits and short is 16 bits.
typedef int VstInt32;
typedef short VstInt16;
// This one type carries both integers and pointers through the dispatcher's value and return, as
// when effSetSpeakerArrangement passes a pointer in value and audioMasterGetTime returns one.
typedef long long VstIntPtr;  // pointer sized on LP64

// Four-character constant, e.g. CCONST('V','s','t','P').
#define CCONST(a, b, c, d) \
    ((((VstInt32)(a)) << 24) | (((VstInt32)(b)) << 16) | (((VstInt32)(c)) << 8) | (((VstInt32)(d)) << 0))

// The first character lands in the top byte: 'V' 0x56 << 24, 's' 0x73 << 16, 't' 0x74 << 8 and 'P'
// 0x50 give 0x56737450, as the assertion below checks. fromAEffect compares against this value.
enum { kEffectMagic = CCONST('V', 's', 't', 'P') };

// Declared ahead so that the callback types can name AEffect* before the structure is defined.
struct AEffect;

// The host's callback. The plugin always passes its own AEffect first, so the host can tell which
// plugin instance is calling.
typedef VstIntPtr (VSTCALLBACK* audioMasterCallback)(AEffect* effect, VstInt32 opcode, VstInt32 index,
                                                     VstIntPtr value, void* ptr, float opt);
// Same six arguments as the host callback, so opcodes travel both ways with one shape.
typedef VstIntPtr (VSTCALLBACK* AEffectDispatcherProc)(AEffect* effect, VstInt32 opcode, VstInt32 index,
                                                       VstIntPtr value, void* ptr, float opt);
typedef void (VSTCALLBACK* AEffectProcessProc)(AEffect* effect, float** inputs, float** outputs,
                                               VstInt32 sampleFrames);
typedef void (VSTCALLBACK* AEffectProcessDoubleProc)(AEffect* effect, double** inputs, double** outputs,
                                                     VstInt32 sampleFrames);
typedef void (VSTCALLBACK* AEffectSetParameterProc)(AEffect* effect, VstInt32 index, float parameter);
typedef float (VSTCALLBACK* AEffectGetParameterProc)(AEffect* effect, VstInt32 index);

// The host reads this structure by offset, so field order, sizes and padding form the contract
// that the assertions at the end pin down. magic takes 4 bytes at 0, and 4 bytes of padding put
// dispatcher at 8.
struct AEffect
{
    VstInt32 magic;                        // kEffectMagic
    AEffectDispatcherProc dispatcher;      // host -> plugin opcodes
    AEffectProcessProc process;            // accumulating process (deprecated)
    AEffectSetParameterProc setParameter;
    AEffectGetParameterProc getParameter;
    // The four function pointers fill 8 to 40, so numPrograms sits at 40 and the four counts end
    // at 56.
    VstInt32 numPrograms;
    VstInt32 numParams;
    VstInt32 numInputs;
    VstInt32 numOutputs;
    // flags sits at 56, and 4 bytes of padding align resvd1 to 64.
    VstInt32 flags;                        // VstAEffectFlags
    VstIntPtr resvd1;                      // free for the plugin's own use
    VstIntPtr resvd2;                      // free for the host's own use
    // initialDelay follows resvd1 at 64 and resvd2 at 72, landing at 80; the three 4-byte fields
    // after it bring ioRatio to 92.
    VstInt32 initialDelay;                 // latency in samples
    VstInt32 realQualities;                // deprecated
    VstInt32 offQualities;                 // deprecated
    float ioRatio;                         // deprecated
    // object follows ioRatio at 96 with no padding, and user follows at 104.
    void* object;                          // the plugin's own object
    void* user;                            // free for the host
    // uniqueID is at 112 and version at 116, so processReplacing falls on 120 and
    // processDoubleReplacing on 128.
    VstInt32 uniqueID;
    VstInt32 version;
    AEffectProcessProc processReplacing;
    AEffectProcessDoubleProc processDoubleReplacing;
    // future runs from 136 for 56 bytes, giving the 192-byte total.
    char future[56];
};

// Each value is a single bit combined into AEffect::flags; bits 6 and 7 have no name.
enum VstAEffectFlags
{
    effFlagsHasEditor = 1 << 0,
    effFlagsHasClip = 1 << 1,             // deprecated
    effFlagsHasVu = 1 << 2,               // deprecated
    effFlagsCanMono = 1 << 3,             // deprecated
    effFlagsCanReplacing = 1 << 4,
    effFlagsProgramChunks = 1 << 5,
    effFlagsIsSynth = 1 << 8,
    effFlagsNoSoundInStop = 1 << 9,
    effFlagsExtIsAsync = 1 << 10,         // deprecated
    effFlagsExtHasBuffer = 1 << 11,       // deprecated
    effFlagsCanDoubleReplacing = 1 << 12
};

// Host -> plugin opcodes.
enum AEffectOpcodes
{
    // Values come from position, so the order is part of the binary contract: inserting or
    // removing an entry shifts every later opcode. effOpen is 0 and effSetChunk is 24.
    effOpen = 0,
    effClose,
    effSetProgram,
    effGetProgram,
    effSetProgramName,
    effGetProgramName,
    effGetParamLabel,
    effGetParamDisplay,
    effGetParamName,
    effGetVu,                  // deprecated
    effSetSampleRate,          // 10
    effSetBlockSize,
    effMainsChanged,
    effEditGetRect,
    effEditOpen,
    effEditClose,
    effEditDraw,               // deprecated
    effEditMouse,              // deprecated
    effEditKey,                // deprecated
    effEditIdle,
    effEditTop,                // 20, deprecated
    effEditSleep,              // deprecated
    effIdentify,               // deprecated
    effGetChunk,
    effSetChunk,
    // This is 25, the count of the opcodes above, and the number where the 2.x opcodes start.
    effNumOpcodes
};

enum AEffectXOpcodes
{
    effProcessEvents = effNumOpcodes,  // 25
    effCanBeAutomated,
    effString2Parameter,
    effGetNumProgramCategories,        // deprecated
    effGetProgramNameIndexed,
    effCopyProgram,                    // 30, deprecated
    effConnectInput,                   // deprecated
    effConnectOutput,                  // deprecated
    effGetInputProperties,
    effGetOutputProperties,
    effGetPlugCategory,
    effGetCurrentPosition,             // deprecated
    effGetDestinationBuffer,           // deprecated
    effOfflineNotify,
    effOfflinePrepare,
    effOfflineRun,                     // 40
    effProcessVarIo,
    effSetSpeakerArrangement,
    effSetBlockSizeAndSampleRate,      // deprecated
    effSetBypass,
    effGetEffectName,
    effGetErrorText,                   // deprecated
    effGetVendorString,
    effGetProductString,
    effGetVendorVersion,
    effVendorSpecific,                 // 50
    effCanDo,
    effGetTailSize,
    effIdle,                           // deprecated
    effGetIcon,                        // deprecated
    effSetViewPosition,                // deprecated
    effGetParameterProperties,
    effKeysRequired,                   // deprecated
    effGetVstVersion,
    // effEditKeyDown is 59 and effEditKeyUp is 60.
    effEditKeyDown,
    effEditKeyUp,                      // 60
    effSetEditKnobMode,
    effGetMidiProgramName,
    effGetCurrentMidiProgram,
    effGetMidiProgramCategory,
    effHasMidiProgramsChanged,
    effGetMidiKeyName,
    effBeginSetProgram,
    effEndSetProgram,
    // This is 69, far from effSetSpeakerArrangement at 42, because each opcode keeps the slot its
    // position gives it.
    effGetSpeakerArrangement,
    effShellGetNextPlugin,             // 70
    effStartProcess,
    effStopProcess,
    effSetTotalSampleToProcess,
    effSetPanLaw,
    effBeginLoadBank,
    effBeginLoadProgram,
    effSetProcessPrecision,
    effGetNumMidiInputChannels,
    // The last opcode is 79.
    effGetNumMidiOutputChannels
};

// Plugin -> host opcodes.
enum AudioMasterOpcodes
{
    // These are numbered 0 to 4 by position, like the plugin opcodes.
    audioMasterAutomate = 0,
    audioMasterVersion,
    audioMasterCurrentId,
    audioMasterIdle,
    audioMasterPinConnected            // 4, deprecated
};

enum AudioMasterOpcodesX
{
    // The + 2 skips 5, so audioMasterWantMidi is 6 and audioMasterGetTime is 7.
    audioMasterWantMidi = audioMasterPinConnected + 2,  // 6, deprecated
    audioMasterGetTime,
    audioMasterProcessEvents,
    audioMasterSetTime,                // deprecated
    audioMasterTempoAt,                // 10, deprecated
    audioMasterGetNumAutomatableParameters,  // deprecated
    audioMasterGetParameterQuantization,     // deprecated
    // audioMasterIOChanged is 13 and audioMasterSizeWindow is 15.
    audioMasterIOChanged,
    audioMasterNeedIdle,               // deprecated
    audioMasterSizeWindow,
    audioMasterGetSampleRate,
    audioMasterGetBlockSize,
    audioMasterGetInputLatency,
    audioMasterGetOutputLatency,
    audioMasterGetPreviousPlug,        // 20, deprecated
    audioMasterGetNextPlug,            // deprecated
    audioMasterWillReplaceOrAccumulate,  // deprecated
    // audioMasterGetCurrentProcessLevel is 23 and audioMasterGetAutomationState is 24.
    audioMasterGetCurrentProcessLevel,
    audioMasterGetAutomationState,
    audioMasterOfflineStart,
    audioMasterOfflineRead,
    audioMasterOfflineWrite,
    audioMasterOfflineGetCurrentPass,
    audioMasterOfflineGetCurrentMetaPass,
    audioMasterSetOutputSampleRate,    // 30, deprecated
    audioMasterGetOutputSpeakerArrangement,  // deprecated
    // audioMasterGetVendorString is 32, so audioMasterGetVendorVersion is 34 and audioMasterCanDo
    // is 37.
    audioMasterGetVendorString,
    audioMasterGetProductString,
    audioMasterGetVendorVersion,
    audioMasterVendorSpecific,
    audioMasterSetIcon,                // deprecated
    audioMasterCanDo,
    audioMasterGetLanguage,
    audioMasterOpenWindow,             // deprecated
    audioMasterCloseWindow,            // 40, deprecated
    audioMasterGetDirectory,
    // audioMasterUpdateDisplay is 42, audioMasterBeginEdit is 43 and audioMasterEndEdit is 44.
    audioMasterUpdateDisplay,
    audioMasterBeginEdit,
    audioMasterEndEdit,
    audioMasterOpenFileSelector,
    audioMasterCloseFileSelector,
    audioMasterEditFile,               // deprecated
    audioMasterGetChunkFile,           // deprecated
    audioMasterGetInputSpeakerArrangement  // deprecated
};

// All text limits share one type (hosts compare them with each other).
enum VstStringConstants
{
    // Several of these also size arrays inside the structures below, such as
    // label[kVstMaxLabelLen], so changing one changes sizes the assertions check.
    kVstMaxProgNameLen = 24,
    kVstMaxParamStrLen = 8,
    kVstMaxVendorStrLen = 64,
    kVstMaxProductStrLen = 64,
    kVstMaxEffectNameLen = 32,
    kVstMaxNameLen = 64,
    kVstMaxLabelLen = 64,
    kVstMaxShortLabelLen = 8,
    kVstMaxCategLabelLen = 24,
    kVstMaxFileNameLen = 100
};

// Four 16-bit edges make 8 bytes. Width is right minus left and height is bottom minus top: top 0,
// left 0, bottom 300, right 400 is 400 wide and 300 high.
struct ERect
{
    VstInt16 top;
    VstInt16 left;
    VstInt16 bottom;
    VstInt16 right;
};

// ---------------------------------------------------------------------------
// Events

enum VstEventTypes
{
    // Numbered 1 to 6 by position, so kVstSysExType is 6.
    kVstMidiType = 1,
    kVstAudioType,      // deprecated
    kVstVideoType,      // deprecated
    kVstParameterType,  // deprecated
    kVstTriggerType,    // deprecated
    kVstSysExType
};

// The first four fields are shared with VstMidiEvent and VstMidiSysexEvent, so a reader checks
// type before casting. Events differ in size (32 and 48 bytes), which is why the list holds
// pointers to them.
struct VstEvent
{
    VstInt32 type;
    VstInt32 byteSize;     // size of the whole event in bytes
    VstInt32 deltaFrames;  // sample offset inside the current block
    VstInt32 flags;
    char data[16];
};

// The list really holds numEvents entries: read and write it through a
// pointer to its first entry (VstEvent** list = events->events), never by
// indexing the declared array past its two entries.
struct VstEvents
{
    // numEvents sits at 0, 4 bytes of padding align reserved to 8, and the pointer array starts at
    // 16.
    VstInt32 numEvents;
    VstIntPtr reserved;
    VstEvent* events[2];
};

enum VstMidiEventFlags
{
    // This is the only named flag bit for MIDI events.
    kVstMidiEventIsRealtime = 1 << 0
};

// 32 bytes like VstEvent: six 4-byte fields fill 0 to 24, midiData takes 24 to 28, and the four
// single chars fill 28 to 32.
struct VstMidiEvent
{
    VstInt32 type;            // kVstMidiType
    VstInt32 byteSize;
    VstInt32 deltaFrames;
    VstInt32 flags;           // VstMidiEventFlags
    VstInt32 noteLength;
    VstInt32 noteOffset;
    char midiData[4];         // status and up to two data bytes, the fourth is zero
    char detune;
    char noteOffVelocity;
    char reserved1;
    char reserved2;
};

// Five 4-byte fields end at 20, 4 bytes of padding align resvd1 to 24, sysexDump sits at 32 and
// resvd2 at 40, for 48 bytes.
struct VstMidiSysexEvent
{
    VstInt32 type;            // kVstSysExType
    VstInt32 byteSize;
    VstInt32 deltaFrames;
    VstInt32 flags;
    VstInt32 dumpBytes;
    VstIntPtr resvd1;
    char* sysexDump;
    VstIntPtr resvd2;
};

// ---------------------------------------------------------------------------
// Time information

enum VstTimeInfoFlags
{
    // Single bits, with bits 4 and 5 left unnamed. The bits from kVstNanosValid up say which
    // fields of VstTimeInfo hold real values.
    kVstTransportChanged = 1,
    kVstTransportPlaying = 1 << 1,
    kVstTransportCycleActive = 1 << 2,
    kVstTransportRecording = 1 << 3,
    kVstAutomationWriting = 1 << 6,
    kVstAutomationReading = 1 << 7,
    kVstNanosValid = 1 << 8,
    kVstPpqPosValid = 1 << 9,
    kVstTempoValid = 1 << 10,
    kVstBarsValid = 1 << 11,
    kVstCyclePosValid = 1 << 12,
    kVstTimeSigValid = 1 << 13,
    kVstSmpteValid = 1 << 14,
    kVstClockValid = 1 << 15
};

enum VstSmpteFrameRate
{
    kVstSmpte24fps = 0,
    kVstSmpte25fps = 1,
    kVstSmpte2997fps = 2,
    kVstSmpte30fps = 3,
    kVstSmpte2997dfps = 4,
    kVstSmpte30dfps = 5,
    kVstSmpteFilm16mm = 6,
    kVstSmpteFilm35mm = 7,
    // Values 8 and 9 have no name; the list resumes at 10.
    kVstSmpte239fps = 10,
    kVstSmpte249fps = 11,
    kVstSmpte599fps = 12,
    kVstSmpte60fps = 13
};

// Eight doubles fill 0 to 64, with tempo as the fifth at 32. Six 4-byte integers then fill 64 to
// 88 without padding.
struct VstTimeInfo
{
    double samplePos;
    double sampleRate;
    double nanoSeconds;
    double ppqPos;
    double tempo;             // BPM
    double barStartPos;
    double cycleStartPos;
    double cycleEndPos;
    VstInt32 timeSigNumerator;
    VstInt32 timeSigDenominator;
    VstInt32 smpteOffset;
    VstInt32 smpteFrameRate;  // VstSmpteFrameRate
    VstInt32 samplesToNextClock;
    VstInt32 flags;           // VstTimeInfoFlags
};

// ---------------------------------------------------------------------------
// Pins, speakers, categories

enum VstPinPropertiesFlags
{
    // Single bits combined in VstPinProperties::flags.
    kVstPinIsActive = 1 << 0,
    kVstPinIsStereo = 1 << 1,
    kVstPinUseSpeaker = 1 << 2
};

// The 64-byte label puts flags at 64 and arrangementType at 68, and the 8-byte shortLabel runs to
// 80. The 48-byte future brings the total to 128.
struct VstPinProperties
{
    char label[kVstMaxLabelLen];
    VstInt32 flags;            // VstPinPropertiesFlags
    VstInt32 arrangementType;  // VstSpeakerArrangementType
    char shortLabel[kVstMaxShortLabelLen];
    char future[48];
};

enum VstPlugCategory
{
    // Numbered 0 to 11, with kPlugCategMaxCount as 12. getPlugCategory only ever yields 0 or 2
    // (kPlugCategSynth).
    kPlugCategUnknown = 0,
    kPlugCategEffect,
    kPlugCategSynth,
    kPlugCategAnalysis,
    kPlugCategMastering,
    kPlugCategSpacializer,
    kPlugCategRoomFx,
    kPlugSurroundFx,
    kPlugCategRestoration,
    kPlugCategOfflineProcess,
    kPlugCategShell,
    kPlugCategGenerator,
    kPlugCategMaxCount
};

enum VstSpeakerType
{
    // Listed first but set apart, so the others count from kSpeakerM = 0. kSpeakerCs shares 9 with
    // kSpeakerS, so kSpeakerSl is 10 and kSpeakerLfe2 ends at 19.
    kSpeakerUndefined = 0x7fffffff,
    kSpeakerM = 0,
    kSpeakerL,
    kSpeakerR,
    kSpeakerC,
    kSpeakerLfe,
    kSpeakerLs,
    kSpeakerRs,
    kSpeakerLc,
    kSpeakerRc,
    kSpeakerS,
    kSpeakerCs = kSpeakerS,
    kSpeakerSl,
    kSpeakerSr,
    kSpeakerTm,
    kSpeakerTfl,
    kSpeakerTfc,
    kSpeakerTfr,
    kSpeakerTrl,
    kSpeakerTrc,
    kSpeakerTrr,
    kSpeakerLfe2
};

enum VstSpeakerArrangementType
{
    // The two special values are negative, so the positional ones run from 0 (kSpeakerArrMono) to
    // 28 (kSpeakerArr102), and kNumSpeakerArr is 29.
    kSpeakerArrUserDefined = -2,
    kSpeakerArrEmpty = -1,
    kSpeakerArrMono = 0,
    kSpeakerArrStereo,
    kSpeakerArrStereoSurround,
    kSpeakerArrStereoCenter,
    kSpeakerArrStereoSide,
    kSpeakerArrStereoCLfe,
    kSpeakerArr30Cine,
    kSpeakerArr30Music,
    kSpeakerArr31Cine,
    kSpeakerArr31Music,
    kSpeakerArr40Cine,
    kSpeakerArr40Music,
    kSpeakerArr41Cine,
    kSpeakerArr41Music,
    kSpeakerArr50,
    kSpeakerArr51,
    kSpeakerArr60Cine,
    kSpeakerArr60Music,
    kSpeakerArr61Cine,
    kSpeakerArr61Music,
    kSpeakerArr70Cine,
    kSpeakerArr70Music,
    kSpeakerArr71Cine,
    kSpeakerArr71Music,
    kSpeakerArr80Cine,
    kSpeakerArr80Music,
    kSpeakerArr81Cine,
    kSpeakerArr81Music,
    kSpeakerArr102,
    kNumSpeakerArr
};

// Four floats fill 0 to 16 and name runs to 80, type takes 80 to 84 and future runs to 112.
struct VstSpeakerProperties
{
    float azimuth;
    float elevation;
    float radius;
    float reserved;
    char name[kVstMaxNameLen];
    VstInt32 type;            // VstSpeakerType
    char future[28];
};

// 8 bytes of header plus eight 112-byte speakers make 904 bytes. numChannels says how many of the
// eight are used.
struct VstSpeakerArrangement
{
    VstInt32 type;            // VstSpeakerArrangementType
    VstInt32 numChannels;
    VstSpeakerProperties speakers[8];
};

enum VstProcessPrecision
{
    // The values setProcessPrecision receives in value.
    kVstProcessPrecision32 = 0,
    kVstProcessPrecision64
};

enum VstProcessLevels
{
    // 0 is also what getCurrentProcessLevel yields when there is no host.
    kVstProcessLevelUnknown = 0,
    kVstProcessLevelUser,
    kVstProcessLevelRealtime,
    kVstProcessLevelPrefetch,
    kVstProcessLevelOffline
};

enum VstAutomationStates
{
    // 0 is also what getAutomationState yields when there is no host.
    kVstAutomationUnsupported = 0,
    kVstAutomationOff,
    kVstAutomationRead,
    kVstAutomationWrite,
    kVstAutomationReadWrite
};

// Keys handed to an editor by effEditKeyDown / effEditKeyUp.
struct VstKeyCode
{
    // 4 + 1 + 1 bytes, padded to 8.
    VstInt32 character;
    unsigned char virt;
    unsigned char modifier;
};

// What a VstParameterProperties record tells (its flags field).
enum VstParameterFlags
{
    // Single bits combined in VstParameterProperties::flags.
    kVstParameterIsSwitch = 1 << 0,
    kVstParameterUsesIntegerMinMax = 1 << 1,
    kVstParameterUsesFloatStep = 1 << 2,
    kVstParameterUsesIntStep = 1 << 3,
    kVstParameterSupportsDisplayIndex = 1 << 4,
    kVstParameterSupportsDisplayCategory = 1 << 5,
    kVstParameterCanRamp = 1 << 6
};

// Parameter properties (effGetParameterProperties).
struct VstParameterProperties
{
    // Three floats fill 0 to 12 and the 64-byte label runs to 76. flags and four integers fill 76
    // to 96, and shortLabel runs to 104. Four shorts fill 104 to 112, categoryLabel runs to 136
    // and future to 152.
    float stepFloat;
    float smallStepFloat;
    float largeStepFloat;
    char label[kVstMaxLabelLen];
    VstInt32 flags;            // VstParameterFlags
    VstInt32 minInteger;
    VstInt32 maxInteger;
    VstInt32 stepInteger;
    VstInt32 largeStepInteger;
    char shortLabel[kVstMaxShortLabelLen];
    VstInt16 displayIndex;
    VstInt16 category;
    VstInt16 numParametersInCategory;
    VstInt16 reserved;
    char categoryLabel[kVstMaxCategLabelLen];
    char future[16];
};

// The layout every host and plugin relies on (LP64).
static_assert(sizeof(VstIntPtr) == 8, "VstIntPtr is pointer sized");
// __builtin_offsetof is the compiler's own form of offsetof, so the checks work without <cstddef>,
// which this header does not include.
static_assert(sizeof(void*) == 8, "this interface is laid out for 64-bit");
static_assert(kEffectMagic == 0x56737450, "magic is 'VstP'");
// Every offset asserted here follows from the padding rules traced in the comments on the
// structures above, so a failure means a field or type size changed.
static_assert(__builtin_offsetof(AEffect, dispatcher) == 8, "AEffect layout");
static_assert(__builtin_offsetof(AEffect, numPrograms) == 40, "AEffect layout");
static_assert(__builtin_offsetof(AEffect, flags) == 56, "AEffect layout");
static_assert(__builtin_offsetof(AEffect, resvd1) == 64, "AEffect layout");
static_assert(__builtin_offsetof(AEffect, initialDelay) == 80, "AEffect layout");
static_assert(__builtin_offsetof(AEffect, ioRatio) == 92, "AEffect layout");
static_assert(__builtin_offsetof(AEffect, object) == 96, "AEffect layout");
static_assert(__builtin_offsetof(AEffect, uniqueID) == 112, "AEffect layout");
static_assert(__builtin_offsetof(AEffect, processReplacing) == 120, "AEffect layout");
static_assert(__builtin_offsetof(AEffect, future) == 136, "AEffect layout");
// 136 bytes before future plus its 56 bytes give 192.
static_assert(sizeof(AEffect) == 192, "AEffect layout");
static_assert(sizeof(VstEvent) == 32, "VstEvent layout");
static_assert(__builtin_offsetof(VstEvents, events) == 16, "VstEvents layout");
static_assert(sizeof(VstMidiEvent) == 32, "VstMidiEvent layout");
static_assert(__builtin_offsetof(VstMidiEvent, midiData) == 24, "VstMidiEvent layout");
static_assert(__builtin_offsetof(VstMidiEvent, detune) == 28, "VstMidiEvent layout");
static_assert(__builtin_offsetof(VstMidiEvent, noteOffVelocity) == 29, "VstMidiEvent layout");
static_assert(sizeof(VstMidiSysexEvent) == 48, "VstMidiSysexEvent layout");
static_assert(__builtin_offsetof(VstMidiSysexEvent, dumpBytes) == 16, "VstMidiSysexEvent layout");
static_assert(__builtin_offsetof(VstMidiSysexEvent, sysexDump) == 32, "VstMidiSysexEvent layout");
static_assert(sizeof(VstTimeInfo) == 88, "VstTimeInfo layout");
static_assert(__builtin_offsetof(VstTimeInfo, tempo) == 32, "VstTimeInfo layout");
static_assert(__builtin_offsetof(VstTimeInfo, timeSigNumerator) == 64, "VstTimeInfo layout");
static_assert(__builtin_offsetof(VstTimeInfo, smpteOffset) == 72, "VstTimeInfo layout");
static_assert(__builtin_offsetof(VstTimeInfo, smpteFrameRate) == 76, "VstTimeInfo layout");
static_assert(__builtin_offsetof(VstTimeInfo, samplesToNextClock) == 80, "VstTimeInfo layout");
static_assert(__builtin_offsetof(VstTimeInfo, flags) == 84, "VstTimeInfo layout");
static_assert(sizeof(VstPinProperties) == 128, "VstPinProperties layout");
static_assert(__builtin_offsetof(VstPinProperties, flags) == 64, "VstPinProperties layout");
static_assert(__builtin_offsetof(VstPinProperties, arrangementType) == 68, "VstPinProperties layout");
static_assert(__builtin_offsetof(VstPinProperties, shortLabel) == 72, "VstPinProperties layout");
static_assert(__builtin_offsetof(VstPinProperties, future) == 80, "VstPinProperties layout");
// Ends at future, 136 plus 16 bytes.
static_assert(sizeof(VstParameterProperties) == 152, "VstParameterProperties layout");
static_assert(__builtin_offsetof(VstParameterProperties, label) == 12, "VstParameterProperties layout");
static_assert(__builtin_offsetof(VstParameterProperties, flags) == 76, "VstParameterProperties layout");
static_assert(__builtin_offsetof(VstParameterProperties, minInteger) == 80, "VstParameterProperties layout");
static_assert(__builtin_offsetof(VstParameterProperties, largeStepInteger) == 92, "VstParameterProperties layout");
static_assert(__builtin_offsetof(VstParameterProperties, shortLabel) == 96, "VstParameterProperties layout");
static_assert(__builtin_offsetof(VstParameterProperties, displayIndex) == 104, "VstParameterProperties layout");
static_assert(__builtin_offsetof(VstParameterProperties, category) == 106, "VstParameterProperties layout");
static_assert(__builtin_offsetof(VstParameterProperties, numParametersInCategory) == 108,
              "VstParameterProperties layout");
static_assert(__builtin_offsetof(VstParameterProperties, categoryLabel) == 112, "VstParameterProperties layout");
static_assert(__builtin_offsetof(VstParameterProperties, future) == 136, "VstParameterProperties layout");
static_assert(sizeof(ERect) == 8, "ERect layout");
// 16 + 64 + 4 + 28 bytes give 112.
static_assert(sizeof(VstSpeakerProperties) == 112, "VstSpeakerProperties layout");

#endif  // BREVILON_VST2_ABI_H
