// Voice state of the tone generator.
//
// Audio-rate state lives in VoiceQuad records: four voices side by side, each
// field a group of four lanes, so that the oscillator renderer and the voice
// mixer run on four voices at once with 4-wide vector arithmetic. Voice v is
// lane v % 4 of quad v / 4. Control-rate state (envelopes, modulation
// generators, pitches, pending restarts), which only the 1500 Hz tick and the
// key assignment touch one voice at a time, lives in TgVoiceControl.
#pragma once

#include <cstdint>

namespace brevilon::tonegen {

inline constexpr int kTgMaxVoices = 128;
inline constexpr int kTgMaxQuads = kTgMaxVoices / 4;
inline constexpr int kTgOscCount = 4;

using TgV4f = float __attribute__((vector_size(16)));
using TgV4i = int32_t __attribute__((vector_size(16)));
using TgV4u = uint32_t __attribute__((vector_size(16)));

// A per-sample linear ramp of four lanes. A control tick gives it a target
// and step = (target - cur) / Q, Q being the samples until the voice's next
// tick; the voice mixer adds step every sample and, on the sample that
// would carry cur past the target, puts cur on the target exactly, where it
// stays (every later step would carry it past again). So a ramp lands
// exactly, whatever the rounding of its steps, and a value heading for 0
// becomes 0 instead of keeping a remainder that decays into denormals.
//
// The target is kept as the bound on the side the step heads for: hi for a
// rising ramp (lo is then -FLT_MAX), lo for a falling one (hi is then
// FLT_MAX), both for a ramp that stands still; the mixer clamps cur + step
// between them. A voice that stops ticking (it ended) has its ramps
// stopped where they are.
struct TgRamp4
{
    TgV4f cur;
    TgV4f step;
    TgV4f lo;
    TgV4f hi;
};

// All-ones lanes for the bits of an active mask.
inline constexpr TgV4i kTgLaneMask[16] = {
    {0, 0, 0, 0},   {-1, 0, 0, 0},   {0, -1, 0, 0},   {-1, -1, 0, 0},   {0, 0, -1, 0},   {-1, 0, -1, 0},
    {0, -1, -1, 0}, {-1, -1, -1, 0}, {0, 0, 0, -1},   {-1, 0, 0, -1},   {0, -1, 0, -1},  {-1, -1, 0, -1},
    {0, 0, -1, -1}, {-1, 0, -1, -1}, {0, -1, -1, -1}, {-1, -1, -1, -1},
};

// Envelope and voice states (the VCA EG's state is the voice's state).
enum TgEgState : int
{
    kTgEgAttack = 0,
    kTgEgDecay = 1,  // decay and sustain
    kTgEgRelease = 3,
    kTgEgKill = 4,          // level to 0 at the next tick, the voice ends at the tick after
    kTgEgKillRestart = 5,   // as kill, then the pending restart starts
    kTgEgIdle = 6,
};

// Pan modes of unison voices.
enum TgPanMode : int
{
    kTgPanSpreadRight = 0,
    kTgPanCentre = 1,
    kTgPanSpreadLeft = 2,
};

struct alignas(16) VoiceQuad
{
    // Oscillators: phase in table samples (0 <= phase < 2048), increment per
    // sample, offset of the band into the three wavetable families (and of
    // the band's family alone, for renderers that pick the band per sample),
    // pulse (the difference of two saw readings, offset apart; gain 1 on, 0
    // off).
    TgV4f phase[kTgOscCount];
    TgV4f increment[kTgOscCount];
    TgV4i tableOffset[kTgOscCount];
    TgV4i familyOffset[kTgOscCount];
    TgV4f pulseOffset[kTgOscCount];
    TgV4f pulseGain[kTgOscCount];
    TgRamp4 oscLevel[kTgOscCount];

    // Data of the modulation renderers: pitch per oscillator (the note
    // number its increment and band come from, 0 <= pitch < 140), the cross
    // modulation depth in semitones per unit of master output, and per slave
    // (oscillators 2..4) the sync phase ratio (slave increment / master
    // increment), window weight (0..1) and the offset of its window band
    // into the three families (0 for an oscillator that is not synced).
    TgV4f pitch[kTgOscCount];
    TgV4f xmodDepth;
    TgV4f syncRatio[kTgOscCount];
    TgV4f syncWeight[kTgOscCount];
    TgV4i syncWindowOffset[kTgOscCount];

    TgV4f oscSum;

    // Noise: 31-bit generator state, level ramp, the last sample (+-0.5).
    TgV4u noiseState;
    TgRamp4 noiseLevel;
    TgV4f noiseSample;

    // Filter: stage pole, all-pass coefficient and resonance ramps, the four
    // stage outputs and the all-pass state.
    TgRamp4 coef1;
    TgRamp4 coef2;
    TgRamp4 resonance;
    TgV4f y1, y2, y3, y4;
    TgV4f allpass;

    // Output gains (amplifier envelope, volume and pan).
    TgRamp4 gainL;
    TgRamp4 gainR;

    // Control tick accumulators (+1500 per sample, a tick at the sample rate).
    TgV4i tickAcc;

    // Bit k set while the voice of lane k sounds.
    int activeMask;
};

// A per-voice modulation generator.
struct TgVoiceMg
{
    float fPhase;     // -1..1
    float fUnipolar;  // 0..1
    float fBipolar;   // -1..1
    float fHeld;      // sample-and-hold value
    uint16_t uLfsr;
    int iTrigger;
};

// Per-voice modulation sources of the virtual patch.
enum TgPatchSource : int
{
    kTgSrcVelocity = 0,
    kTgSrcVelocityBi,
    kTgSrcKbdTrack,
    kTgSrcKbdTrackBi,
    kTgSrcPressure,
    kTgSrcPressureBi,
    kTgSrcPitchBend,
    kTgSrcModWheel,
    kTgSrcModWheelBi,
    kTgSrcMidi1,
    kTgSrcMidi2,
    kTgSrcMidi3,
    kTgSrcMidi4,
    kTgSrcVcfEg,
    kTgSrcVcfEgBi,
    kTgSrcVcaEg,
    kTgSrcVcaEgBi,
    kTgSrcMg1,
    kTgSrcMg1Bi,
    kTgSrcMg2,
    kTgSrcMg2Bi,
    kTgSrcNoise,
    kTgSrcCount,
    kTgSrcNone = -1,
};

// Virtual patch destinations (Virtual Patch n Dest 1..35; 0 is none).
enum TgPatchDest : int
{
    kTgDstNone = 0,
    kTgDstVcoPitch = 1,
    kTgDstSlaveVcoPitch = 2,
    kTgDstVco1Pitch = 3,  // 3..6
    kTgDstVcoLevel = 7,
    kTgDstVco1Level = 8,  // 8..11
    kTgDstNoiseLevel = 12,
    kTgDstPwWidth = 13,
    kTgDstPwmIntensity = 14,
    kTgDstPortamento = 15,
    kTgDstDetune = 16,
    kTgDstVcfCutoff = 17,
    kTgDstVcfResonance = 18,
    kTgDstVcfEgIntensity = 19,
    kTgDstVcaGain = 20,
    kTgDstVcfEgAttack = 21,
    kTgDstVcfEgDecay = 22,
    kTgDstVcfEgSustain = 23,
    kTgDstVcfEgRelease = 24,
    kTgDstVcfEgDecayRelease = 25,
    kTgDstVcaEgAttack = 26,
    kTgDstVcaEgDecay = 27,
    kTgDstVcaEgSustain = 28,
    kTgDstVcaEgRelease = 29,
    kTgDstVcaEgDecayRelease = 30,
    kTgDstMg1Speed = 31,
    kTgDstMg2Speed = 32,
    kTgDstXMod = 33,
    kTgDstFreqMod = 34,
    kTgDstPanpot = 35,
    kTgDstCount = 36,
};

// A Virtual Patch n Source value (0..159) as its primary source and optional
// multiplier (kTgSrcNone for none).
struct TgPatchSourcePair
{
    int iPrimary;
    int iMultiplier;
};
TgPatchSourcePair TgDecodePatchSource(int value);

struct TgVoiceControl
{
    int iNote;
    int iVelocity;
    int iGate;  // 1 held, 0 released
    int iPanMode;
    float fUnisonPosition;
    float fAnalogOffset;

    // Pending restart (kill and restart).
    int iPendingNote;
    int iPendingVelocity;
    int iPendingPanMode;
    float fPendingUnisonPosition;
    int iPendingOscMask;
    int iPendingOscNote[kTgOscCount];

    // Oscillators: gate (-1 on, above 0 on for that many more ticks, 0 off),
    // target and glided pitch (note numbers).
    int iOscGate[kTgOscCount];
    float fTargetPitch[kTgOscCount];
    float fGlidedPitch[kTgOscCount];

    // Envelopes.
    int iVcfState;
    float fVcfLevel;
    float fVcfBipolar;
    int iVcaState;
    float fVcaLevel;
    float fVcaBipolar;

    TgVoiceMg mg[2];

    // Sources of the virtual patch as the last tick (or the start) left them.
    float fSource[kTgSrcCount];
};

}  // namespace brevilon::tonegen
