// Sample-rate tables of the tone generator: phase increments per note, the
// fine-pitch steps, the two filter coefficient tables and the three families
// of band-limited wavetables (triangle, saw, sync window).
//
// One CVQ6TGTables holds everything that depends on one sample rate. It is
// immutable once built, and CVQ6TGTables::Acquire hands it out from a
// process-wide cache: the first request for a rate builds it (about 10 ms),
// every later request returns the same object. An engine
// keeps its shared_ptr for as long as it renders at that rate, so engines
// at different rates run side by side, each on its own tables, and nothing
// an engine reads ever changes under it.
//
// How an engine uses it:
//   - SetSampleRate (never on the audio thread): m_pTables = Acquire(rate);
//     then read the rate constants (ControlRatio, Samples50ms, Ticks50ms).
//     Swapping the pointer while the same engine renders is the engine's own
//     business (its SetSampleRate is serialised with its Render).
//   - Control tick: StepForPitch(pitch) gives an oscillator's increment and
//     band offset; FilterPole()[c] and FilterAllpass()[c] the filter
//     coefficients for cutoff index c (0..kTgFilterIndexMax).
//   - Renderers: Wave(family)[bandOffset + i] and [bandOffset + i + 1] for
//     0 <= i < 2048; sample 2048 of every band is a guard, so linear
//     interpolation never wraps.
//   - Drop the pointer outside the audio thread: the last owner frees the
//     tables (a few megabytes).
#pragma once

#include <memory>

namespace brevilon::tonegen {

// Notes 0..139: the pitch range of an oscillator and the bands per family.
inline constexpr int kTgNoteCount = 140;
// Fine-pitch steps per semitone.
inline constexpr int kTgFineSteps = 128;
// Cutoff index range: 0..16384, index 8192 is 523.25 Hz, 1536 per octave.
inline constexpr int kTgFilterIndexMax = 16384;
inline constexpr int kTgFilterTableSize = kTgFilterIndexMax + 1;
// One period of a wavetable band, and the band stride including its guard.
inline constexpr int kTgWaveLength = 2048;
inline constexpr int kTgBandStride = kTgWaveLength + 1;
inline constexpr int kTgWaveFamilySize = kTgNoteCount * kTgBandStride;
// Largest phase increment: half a period per sample, the Nyquist frequency.
inline constexpr float kTgMaxIncrement = 1024.0f;
// The control tick runs at this rate whatever the sample rate.
inline constexpr int kTgControlRate = 1500;

// Sample rates the engine accepts; others are clamped into this range.
inline constexpr float kTgMinSampleRate = 8000.0f;
inline constexpr float kTgMaxSampleRate = 384000.0f;
inline constexpr float kTgDefaultSampleRate = 44100.0f;

enum class TgWave
{
    Triangle = 0,
    Saw = 1,
    SyncWindow = 2,
};

// The rate the tables are built for: rate clamped to kTgMinSampleRate ..
// kTgMaxSampleRate; NaN gives kTgDefaultSampleRate.
float ClampTgSampleRate(float rate);

// Phase increment and wavetable band of one oscillator pitch.
struct TgPitchStep
{
    float fIncrement;  // table samples per output sample
    int iBandOffset;   // band x kTgBandStride, into any family
};

class CVQ6TGTables
{
public:
    // The shared tables for a rate (clamped by ClampTgSampleRate), built on
    // the first request for that rate. Thread-safe; takes a process-wide
    // mutex and may build for about 10 ms, so never call it on the audio
    // thread. The cache keeps a few rates nobody holds any more, so a
    // host that switches back and forth does not rebuild.
    static std::shared_ptr<const CVQ6TGTables> Acquire(float sampleRate);

    // A private, uncached build (for measurements and checks).
    static std::unique_ptr<CVQ6TGTables> Build(float sampleRate);

    ~CVQ6TGTables();
    CVQ6TGTables(const CVQ6TGTables&) = delete;
    CVQ6TGTables& operator=(const CVQ6TGTables&) = delete;

    // Rate constants.
    float SampleRate() const { return m_fSampleRate; }
    int IntSampleRate() const { return m_iSampleRate; }     // trunc(rate)
    float ControlRatio() const { return m_fControlRatio; }  // 1500 / rate
    int Samples50ms() const { return m_iSamples50ms; }      // trunc(rate x 0.05)
    int Ticks50ms() const { return m_iTicks50ms; }          // 50 ms in control ticks (75)

    // Note n: min(1024, 2^((n - 69) / 12) x 440 / rate x 2048); kTgNoteCount entries.
    const float* NoteIncrement() const { return m_pNoteIncrement; }
    // Step i: 2^(i / 1536), the fraction of a semitone in 1/128 steps; kTgFineSteps entries.
    const float* Fine() const { return m_pFine; }
    // Pole of one filter stage per cutoff index; kTgFilterTableSize entries.
    const float* FilterPole() const { return m_pFilterPole; }
    // All-pass coefficient of the resonance loop per cutoff index; kTgFilterTableSize entries.
    const float* FilterAllpass() const { return m_pFilterAllpass; }
    // A whole family: kTgNoteCount bands of kTgBandStride samples.
    const float* Wave(TgWave family) const { return m_pWave[static_cast<int>(family)]; }
    const float* Band(TgWave family, int band) const { return Wave(family) + band * kTgBandStride; }
    // The three families back to back in TgWave order: family f, band n,
    // sample i is Waves()[f x kTgWaveFamilySize + n x kTgBandStride + i].
    const float* Waves() const { return m_pWave[0]; }

    // Pitch as a note number with fraction, limited to 0..139 (NaN gives 0):
    // n = int pitch, increment = NoteIncrement[n] x Fine[int((pitch - n) x 128)],
    // band offset = n x kTgBandStride.
    TgPitchStep StepForPitch(float pitch) const
    {
        if (!(pitch > 0.0f))
            pitch = 0.0f;
        else if (pitch >= static_cast<float>(kTgNoteCount))
            pitch = static_cast<float>(kTgNoteCount - 1);
        const int n = static_cast<int>(pitch);
        const int fine = static_cast<int>((pitch - static_cast<float>(n)) * kTgFineSteps);
        return {m_pNoteIncrement[n] * m_pFine[fine], n * kTgBandStride};
    }

private:
    explicit CVQ6TGTables(float sampleRate);
    void BuildRateConstants();
    void BuildPitchTables();
    void BuildFilterTables();

    float m_fSampleRate;
    int m_iSampleRate = 0;
    float m_fControlRatio = 0.0f;
    int m_iSamples50ms = 0;
    int m_iTicks50ms = 0;

    // One allocation holds every table; the pointers below point into it.
    std::unique_ptr<float[]> m_pStorage;
    float* m_pNoteIncrement = nullptr;
    float* m_pFine = nullptr;
    float* m_pFilterPole = nullptr;
    float* m_pFilterAllpass = nullptr;
    float* m_pWave[3] = {};
};

}  // namespace brevilon::tonegen
