// Program and global parameters of the tone generator.
//
// The plugin passes every parameter as a normalised float (0..1). A setter
// converts it through a fixed table row into the unit the engine computes
// with: a step index (stepped kind) or a float (float kind), and for the
// smoothed kind it starts a short linear ramp (sample rate / 150 samples) so
// that level-like parameters change without clicks. The engine reads a
// stepped parameter through its stepped value and a float one through its
// current value, nothing else.
//
// Setters may run on another thread than the audio thread: every field of a
// ParamState is a relaxed atomic, so a change lands between two samples.
#pragma once

#include <atomic>

#include "values/param_value.h"

namespace brevilon::tonegen {

inline constexpr int kTgProgramParamCount = 109;
inline constexpr int kTgGlobalParamCount = 23;

// Program parameter indices (the plugin's parameter list 0..108).
enum TgProgramParam
{
    kPrmMasterVcoTune = 0,
    kPrmVco1Waveform = 1,  // VCO k: waveform 1 + 4k, semitone 2 + 4k, level 3 + 4k
    kPrmVco1Semitone = 2,
    kPrmVco1Level = 3,
    kPrmVco2Tune = 4,  // VCO 2..4 tune: 4, 8, 12
    kPrmVco2Waveform = 5,
    kPrmVco2Semitone = 6,
    kPrmVco2Level = 7,
    kPrmVco3Tune = 8,
    kPrmVco3Waveform = 9,
    kPrmVco3Semitone = 10,
    kPrmVco3Level = 11,
    kPrmVco4Tune = 12,
    kPrmVco4Waveform = 13,
    kPrmVco4Semitone = 14,
    kPrmVco4Level = 15,
    kPrmPortamentoTime = 16,
    kPrmDetune = 17,
    kPrmTranspose = 18,
    kPrmPwmSrcBipolar = 19,
    kPrmPwmSource = 20,
    kPrmPwmIntensity = 21,
    kPrmPwWidth = 22,
    kPrmNoiseLevel = 23,
    kPrmVcfCutoff = 24,
    kPrmVcfResonance = 25,
    kPrmVcfEgIntensity = 26,
    kPrmVcfKbdTrack = 27,
    kPrmVcfEgAttack = 28,
    kPrmVcfEgDecay = 29,
    kPrmVcfEgSustain = 30,
    kPrmVcfEgRelease = 31,
    kPrmVcaEgAttack = 32,
    kPrmVcaEgDecay = 33,
    kPrmVcaEgSustain = 34,
    kPrmVcaEgRelease = 35,
    kPrmVcoModulation = 36,
    kPrmVcoModType = 37,
    kPrmVcoModMode = 38,
    kPrmXModIntensity = 39,
    kPrmFreqModBipolar = 40,
    kPrmFreqModSource = 41,
    kPrmFreqModIntensity = 42,
    kPrmMg1Waveform = 43,  // MG 2: the same six rows from 49
    kPrmMg1Frequency = 44,
    kPrmMg1KeySync = 45,
    kPrmMg1TempoSync = 46,
    kPrmMg1BaseNote = 47,
    kPrmMg1Times = 48,
    kPrmMg2Waveform = 49,
    kPrmMg2Frequency = 50,
    kPrmMg2KeySync = 51,
    kPrmMg2TempoSync = 52,
    kPrmMg2BaseNote = 53,
    kPrmMg2Times = 54,
    kPrmBendRange = 55,
    kPrmTriggerMode = 56,
    kPrmAutoDampSwitch = 57,
    kPrmKeyAssignMode = 58,
    kPrmKeyAssignHold = 59,
    kPrmArpRange = 60,
    kPrmArpMode = 61,
    kPrmArpSwitch = 62,
    kPrmArpLatch = 63,
    kPrmPatch1Source = 64,  // patch n: source 64 + n, dest 72 + n, int 80 + n (n = 0..7)
    kPrmPatch1Dest = 72,
    kPrmPatch1Int = 80,
    kPrmTotalVoices = 88,
    kPrmUnisonVoices = 89,
    kPrmUnisonDetune = 90,
    kPrmUnisonSpread = 91,
    kPrmAnalog = 92,
    kPrmPanpot = 93,
    kPrmOutputVolume = 94,
    kPrmMasterPanpot = 95,
    kPrmMasterVolume = 96,
};

// Global parameter indices (0..22).
enum TgGlobalParam
{
    kGlbMasterTune = 0,
    kGlbScaleType = 1,
    kGlbScaleKey = 2,
    kGlbControlChange = 3,
    kGlbProgramChange = 4,
    kGlbAfterTouch = 5,
    kGlbPatchMidi1Cc = 6,  // MIDI source n CC: 6 + n (n = 0..3)
    kGlbPatch1Polarity = 10,  // polarity of MIDI source n: 10 + n
    kGlbOutputGain = 14,
};

// Values of the stepped parameters the engine branches on.
enum TgKeyAssignMode
{
    kTgKeyAssignChordMemory = 0,
    kTgKeyAssignUnison = 1,
    kTgKeyAssignOriginalPoly = 2,
    kTgKeyAssignPoly = 3,
};
enum TgVcoWaveform
{
    kTgVcoTriangle = 0,
    kTgVcoSaw = 1,
    kTgVcoPwm = 2,
    kTgVcoPw = 3,
};
enum TgVcoModType
{
    kTgModXMod = 0,      // "X-MODULATION"
    kTgModSyncXMod = 1,  // "SYNC & X-MOD"
    kTgModSync = 2,      // "OSC SYNC"
};

enum class TgParamKind
{
    Stepped = 0,
    Float = 1,
    Smoothed = 2,
    Ignored = 3,  // reserved rows: accepted, stored nowhere
};

// One row of a parameter table: without a conversion a stepped parameter
// is Quantize(x, steps, minimum) and a float one Denormalize(x, minimum, maximum).
struct TgParamRow
{
    TgParamKind kind;
    int steps;
    float minimum;
    float maximum;
    float (*convert)(float x);
};

const TgParamRow& ProgramParamTable(int index);
const TgParamRow& GlobalParamTable(int index);

// The conversion functions of the tables.
float ArpeggiatorRangeValue(float x);  // 1, 2 or 6 octaves
float MasterTuneValue(float x);        // semitones for a reference of 420..460 Hz
float OutputGainValue(float x);        // 0.25, 0.5, 1, 2
float SquareCurve(float x);            // x^2
float MgBaseNoteValue(float x);        // note length in 96ths of a whole note
float MgTimesValue(float x);           // 16 down to 1
float KbdTrackValue(float x);          // 1.0 around x = 2/3, else 1.5 x

// The state of one parameter.
struct ParamState
{
    std::atomic<float> fStep{0.0f};     // per-sample increment of a running ramp
    std::atomic<float> fCurrent{0.0f};  // the value the engine uses (float kinds)
    std::atomic<float> fTarget{0.0f};   // the last value set (float kinds)
    std::atomic<int> iStepped{-1};      // the step (stepped kind); -1 for float kinds
    std::atomic<int> iSmoothed{0};      // 1 for the smoothed kind
    std::atomic<int> iChanged{0};       // 1 after a set, until its ramp ends

    float Current() const { return fCurrent.load(std::memory_order_relaxed); }
    int Stepped() const { return iStepped.load(std::memory_order_relaxed); }

    // Applies a normalised value (already clamped to 0..1) by the row's kind;
    // controlRatio is 1500 / sample rate. Returns the value to report back:
    // the canonical value of the step for stepped rows, else x.
    float Set(const TgParamRow& row, float x, float controlRatio);
    // One sample of a running ramp (smoothed kind only); true while the
    // ramp goes on after this sample.
    bool Smooth();
};

// A normalised value as the setters take it: NaN gives 0, the rest is
// clamped to 0..1.
using trov::z7163::SanitizeNormalized;

// Indices of the smoothed rows, the only ones SmoothParams needs to visit.
inline constexpr int kTgSmoothedProgramParams[] = {
    kPrmVco1Level, kPrmVco2Level, kPrmVco3Level, kPrmVco4Level, kPrmPwWidth, kPrmNoiseLevel,
    kPrmVcfCutoff, kPrmVcfResonance, kPrmVcfEgIntensity, kPrmVcfEgSustain, kPrmVcaEgSustain, kPrmPanpot,
    kPrmOutputVolume};

}  // namespace brevilon::tonegen
