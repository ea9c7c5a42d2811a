// The reverberator shared by the four reverb types ("Reverb-Hall",
// "Reverb-Smooth Hall", "Reverb-Wet Plate", "Reverb-Dry Plate"), which differ
// only in their voicing: line lengths and gains, two fixed pre-EQ stages, and
// the range and defaults of two parameters.
//
// The sum of the two input channels passes a four-stage pre-EQ (the two fixed
// voicing stages, then user shelves at 500 Hz and 1500 Hz), a pre-delay with
// an undelayed "thru" path, two all-pass diffusers in series, four parallel
// feedback combs with damping, and two four-tap sums that feed one output
// all-pass per channel. The wet signal mixes with the input by the shaped
// dry/wet law. Every line is a power-of-two ring in the state block's working
// memory, addressed by one counter that runs downwards.
#pragma once

#include <cstddef>
#include <cstdint>

#include "effects/dsp/fx_run_dsp.h"
#include "effects/dsp/fx_table_dsp.h"

namespace trov::z7163 {

// A fixed pre-EQ stage of a voicing: a peak (a biquad) or a first-order shelf.
struct ReverbStage
{
    enum class Kind
    {
        Identity,
        Peak,
        LowShelf,
        HighShelf,
    };
    Kind kind;
    float freq, q, gain;  // Hz, Q of a peak, linear gain
};

// The lines of a voicing. Lengths are in samples at 48 kHz; the combs' gains
// have the signs + - + -.
struct ReverbLines
{
    int32_t apLen[4];
    float apGain[4];
    int32_t combLen[4];
    int32_t tapsA[4];  // tap positions of the left sum, one per comb
    int32_t tapsB[4];  // and of the right sum
};

struct ReverbVoicing
{
    const ReverbLines& lines;
    ReverbStage stage1;  // a peak or the identity
    ReverbStage stage2;  // a shelf or the identity
};

class CFxReverbDsp : public CFxRunDsp<CFxReverbDsp, CZ7163FxTableDsp>
{
public:
    enum : int32_t
    {
        kTime = 32,
        kHighDamp = 33,
        kPreDelay = 34,
        kThru = 35,
        kTrim = 36,
        kLowGain = 37,
        kHighGain = 38,
    };

    static constexpr uint32_t kPreDelayFrames = 65536;
    static constexpr uint32_t kDiffuserFrames = 16384;  // of four lines
    static constexpr uint32_t kCombFrames = 32768;      // of four combs
    // The lowest High Damp the combs run with: at 0 Hz the damping filter
    // would hold its state for ever.
    static constexpr float kMinDampHz = 20.0f;
    static constexpr float kDefaultDryWet = 0.2f;

    struct Work
    {
        // Integer words first.
        int32_t apLen[4];
        int32_t combLen[4];
        int32_t tapsA[4];
        int32_t tapsB[4];
        int32_t preDelay;  // samples, 1 or more
        uint32_t counter;  // decremented once per sample
        int32_t reserved[2];
        // Floats.
        float inputGain;          // half the trim: the input is the average of the channels
        float thru;               // 0..1
        float b0[4], b1[4], a1[4];  // pre-EQ stages 1 to 4
        float b2, a2;             // the second-order terms of stage 1
        float x1, x2;             // the input of stage 1 one and two samples back
        float y1[4];              // the outputs of stages 1 to 4 one sample back
        float y2[3];              // the outputs of stages 1 to 3 two samples back
        float apGain[4];
        float dampCoef[4];
        float dampState[4];
        float combGain[4];
        float lineIn[4];   // inputs of all-pass lines 1 to 3 (lane 0 unused)
        float lineOut[4];  // outputs of the four all-pass lines
        alignas(16) float preDelayLine[kPreDelayFrames];
        alignas(16) float diffuser[kDiffuserFrames][4];
        alignas(16) float combs[kCombFrames][4];
    };

    // Words of the working memory (counted from its start) that hold integers.
    static constexpr bool IsIntWord(size_t word) { return word < offsetof(Work, inputGain) / sizeof(float); }

    void UpdateDryWet(int32_t sampleOffset) override;
    void SetSampleRate(float rate) override;
    void Reset() override;
    void Reinitialize() override;
    void BindState(FxDspState* state) override;

    // The own parameters of a voicing: High Damp's lower end and default and
    // Reverb Time's default differ.
    struct Rows
    {
        FxParamRow rows[7];
    };
    static constexpr Rows MakeRows(float dampMin, float dampDefault, float timeDefault)
    {
        return {{
            {"Reverb Time", "s", 0.1f, 10.0f, timeDefault, &CZ7163FxDsp::FormatUnsigned3},
            {"High Damp", "Hz", dampMin, 20001.0f, dampDefault, &FormatDamp},
            {"Pre Delay", "ms", 0.0f, 200.0f, 60.0f, &CZ7163FxDsp::FormatUnsigned1Wide},
            {"Pre Delay Thru", "%", 0.0f, 100.0f, 20.0f, &CZ7163FxDsp::FormatUnsigned1Wide},
            {"Pre EQ Trim", "dB", -24.0f, 0.0f, 0.0f, &CZ7163FxDsp::FormatSigned2},
            {"Pre EQ Low Gain", "dB", -15.0f, 15.0f, 0.0f, &CZ7163FxDsp::FormatSigned2},
            {"Pre EQ High Gain", "dB", -15.0f, 15.0f, 0.0f, &CZ7163FxDsp::FormatSigned2},
        }};
    }

protected:
    CFxReverbDsp(FxDspState* state, int32_t capacity, const FxParamTable& table, const ReverbVoicing& voicing);

    float SetOwnParameter(int32_t index, float x, float v, int32_t sampleOffset) override;

private:
    // High Damp as the combs run it: "Thru " above 20 kHz, never below 20 Hz.
    static void FormatDamp(float hz, char* text);

    friend CFxRunDsp;
    template <bool Adding>
    void Run(float** inputs, float** outputs, int32_t frames);
    void LoadDefaults();
    // Lengths, fixed stages and everything else the rate sets.
    void ApplySampleRate();
    void UpdateTime(int32_t sampleOffset);
    void UpdateShelf(int32_t which, int32_t sampleOffset);
    void UpdateDamping(int32_t sampleOffset);
    void UpdatePreDelay(int32_t sampleOffset);

    const ReverbVoicing& m_voicing;
    Work* m_work = nullptr;
    float m_lowShelfK = 0.0f;
    float m_highShelfK = 0.0f;
    float m_time = 0.0f;  // seconds
    float m_lowGainDb = 0.0f;
    float m_highGainDb = 0.0f;
    float m_preDelayMs = 0.0f;
    float m_highDamp = 0.0f;  // Hz
};

}  // namespace trov::z7163
