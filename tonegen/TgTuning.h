// Tuning of a note and the fixed per-voice tables of the tone generator:
// the scale types of the Scale Type global parameter (equal, random equal,
// pure major, pure minor, twelve user scales), the user micro tuning, the
// random temperament, and the analog offsets and oscillator start phases
// that voices take at their start.
//
// How an engine uses it: it owns one CVQ6TGMicroTune (SetMicroTune passes
// straight through) and one CVQ6TGRandomTune; at a voice start it adds
// TgTuningOffset(stepped Scale Type, stepped Scale Key, note, ...) to the
// note, takes TgAnalogOffsets()[counter] and advances its 8-bit counter.
// ResetVoiceState gives oscillator k of voice v the phase
// TgStartPhases()[(4 v + k) % 128].
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

namespace brevilon::tonegen {

inline constexpr int kTgScaleTypeCount = 16;
inline constexpr int kTgUserScaleCount = 12;
inline constexpr int kTgAnalogOffsetCount = 256;
inline constexpr int kTgStartPhaseCount = 128;

enum TgScaleType
{
    kTgScaleEqual = 0,         // "Equal Temperament"
    kTgScaleEqualRandom = 1,   // "Equal Temp Random"
    kTgScalePureMajor = 2,     // "Pure Major"
    kTgScalePureMinor = 3,     // "Pure Minor"
    kTgScaleUser1 = 4,         // "User Scale 1" .. "User Scale 12" are 4..15
};

// Offsets of the pure scales in semitones, by the note's distance from the
// scale key (0..11); each is a whole number divided by 99.
const std::array<float, 12>& TgPureMajorOffsets();
const std::array<float, 12>& TgPureMinorOffsets();

// 256 fixed pseudo-random offsets spread evenly over -0.5..0.5; a voice
// start takes the next one and the control tick scales it by the Analog
// parameter for pitch and cutoff.
const std::array<float, kTgAnalogOffsetCount>& TgAnalogOffsets();

// 128 fixed, well-spread oscillator phases in table samples (0..2047).
const std::array<int, kTgStartPhaseCount>& TgStartPhases();

// The random temperament: a 16-bit shift register per engine, so an
// engine's detuning does not depend on other engines of the process. Each
// step gives -16..15, which the tuning divides by 99 (at most about 16
// cents); small offsets come more often than large ones.
class CVQ6TGRandomTune
{
public:
    static constexpr uint16_t kDefaultSeed = 28016;

    // A seed of 0 would lock the register at 0; it takes kDefaultSeed.
    explicit CVQ6TGRandomTune(uint16_t seed = kDefaultSeed) { Seed(seed); }

    void Seed(uint16_t seed) { m_uState = seed != 0 ? seed : kDefaultSeed; }
    uint16_t State() const { return m_uState; }

    // One step: feedback = bits 0, 2, 11 and 15 xor'ed, shifted in at bit 0;
    // s = the state as a signed 16-bit number >> 9 (-64..63);
    // result = floor(s |s| / 256), -16..15.
    int NextRandomTune();

private:
    uint16_t m_uState;
};

// The twelve user scales of 12 notes each, in semitones. Written by the
// plugin's entry points and read at voice starts on the audio thread; each
// step is its own relaxed atomic, so a change lands between two voice starts.
class CVQ6TGMicroTune
{
public:
    CVQ6TGMicroTune() { Clear(); }
    CVQ6TGMicroTune(const CVQ6TGMicroTune&) = delete;
    CVQ6TGMicroTune& operator=(const CVQ6TGMicroTune&) = delete;

    // Stores cents / 100 for scale 0..11 and note 0..11, with cents in
    // -99..99; anything else changes nothing and gives false.
    bool SetMicroTune(int scale, int note, int cents);
    // Semitones; 0 for a scale or note out of range.
    float Get(int scale, int note) const;
    void Clear();

private:
    std::atomic<float> m_fTune[kTgUserScaleCount][12];
};

// The tuning offset of note in semitones by the stepped Scale Type and
// Scale Key:
//   0 equal: 0;
//   1 random: random.NextRandomTune() / 99, a new value on every call;
//   2, 3 pure major / minor: offset[(note - key) mod 12] (0..11 also below the key);
//   4..15 user scale (type - 4): micro-tune[type - 4][note mod 12], the key ignored.
// A scale type outside 0..15 counts as equal temperament.
float TgTuningOffset(int scaleType, int scaleKey, int note, const CVQ6TGMicroTune& microTune,
                     CVQ6TGRandomTune& random);

}  // namespace brevilon::tonegen
