// A self-contained stereo reverb engine with five normalised parameters and
// four built-in types ("Space", "Riser", "Submarine", "Horror").
//
// The tank is the structure of the smooth hall reverb: a pre-delay, two
// diffusing all-passes in series, four damped feedback combs, two four-tap
// sums and an output all-pass per channel. Two additions give the types their
// character: the reverb output is fed back into the pre-delay through a pitch
// shifter, a 40 Hz high-pass and a peak limiter, so that the tails of "Riser"
// and "Submarine" rise or fall an octave on every pass; and the input passes
// a two-band shelving EQ set by the type. Reverb time and damping follow
// their parameters at a control rate of one step per 64 frames.
//
// The engine knows nothing of the effect framework. Its audio memory is
// either its own (allocated by the constructor) or lent by the owner; all of
// it is cleared by Reset. One thread drives the engine: parameters, Reset and
// processing are not meant to overlap.
#pragma once

#include <cstdint>
#include <memory>

#include "effects/types/feedback_reverb_engine/pitch_shifter.h"

namespace trov::plugin::effect {

// What an owner needs to present one engine parameter.
struct FeedbackReverbParamInfo
{
    int32_t kind;                   // 1
    char name[36];
    const char* unit;               // null: no unit
    const char* const* valueNames;  // null: a plain number
    int32_t steps;
    float maximum;                  // 1.0
    float defaultValue;             // normalised
    int32_t flags;                  // 13
};

class JolvetFeedbackReverb
{
public:
    enum : int32_t
    {
        kParamType = 0,
        kParamShiftWindow = 1,
        kParamTime = 2,
        kParamTone = 3,
        kParamLevel = 4,
        kNumParameters = 5,
    };
    enum : int32_t
    {
        kSpace = 0,
        kRiser = 1,
        kSubmarine = 2,
        kHorror = 3,
        kNumTypes = 4,
    };

    // Lengths of the parts of the audio memory, in floats.
    static constexpr uint32_t kPreDelayLength = 131072;
    static constexpr uint32_t kCombFrames = 32768;     // of four combs
    static constexpr uint32_t kDiffuserFrames = 16384; // of four lines
    static constexpr uint32_t kShifterLength = 4096;
    static constexpr uint32_t kBufferLength = kPreDelayLength + 4 * kCombFrames + 4 * kDiffuserFrames + kShifterLength;

    // With memory null the engine allocates its own (IsReady tells whether
    // that worked); otherwise it works on the kBufferLength floats lent,
    // which must outlive it or be replaced with BindMemory. Either way the
    // parameters start at their defaults, the sample rate at 44.1 kHz, and
    // the memory is cleared.
    explicit JolvetFeedbackReverb(float* memory = nullptr);
    virtual ~JolvetFeedbackReverb();
    JolvetFeedbackReverb(const JolvetFeedbackReverb&) = delete;
    JolvetFeedbackReverb& operator=(const JolvetFeedbackReverb&) = delete;

    virtual int32_t GetBufferLength() const;
    virtual const char* GetName() const;
    virtual int32_t GetNumParameters() const;
    // The descriptor of a parameter, or null outside 0..4.
    static const FeedbackReverbParamInfo* GetParameterInfo(int32_t index);

    bool IsReady() const { return m_memory != nullptr; }
    // Moves the engine to other lent memory (kBufferLength floats). What the
    // memory holds is used as it is until the next Reset.
    void BindMemory(float* memory);

    // value is normalised (clamped to 0..1; NaN counts as 0):
    // 0 type, 1 the shifter's window (a quarter to all of its line),
    // 2 reverb time, 3 tone (the combs' damping, 100 Hz to 20 kHz),
    // 4 output level.
    void SetParameter(int32_t index, float value);

    // The rate the next Reset builds for (lengths, high-pass, pre-delay).
    void SetSampleRate(float fs);
    float GetSampleRate() const { return m_fs; }

    // Stereo in, stereo out; may run in place.
    void Process(float** inputs, float** outputs, uint32_t frames);
    // One frame, in place.
    void ProcessFrame(float& left, float& right);

    // Clears the memory and every state but the output level's smoother,
    // and builds lengths, filters, damping and the type's voicing for the
    // stored rate.
    void Reset();

private:
    void CarveMemory();
    void ApplyType();
    void UpdateInputEq();
    void UpdateTone();
    void BuildDecayTables();

    // Parameters.
    int32_t m_type = kRiser;
    float m_typeParam = 0.0f;
    float m_timeParam = 0.5f;
    float m_timeIndex = 0.0f;
    float m_toneParam = 0.81f;
    float m_toneCoef = 0.0f;
    float m_levelTarget = 1.0f;
    float m_windowParam = 1.0f;
    float m_windowScale = 1.0f;

    // Control-rate state.
    uint32_t m_controlCounter = 0;
    float m_level = 0.0f;
    float m_inputGain = 0.0f;
    float m_invCombLen0 = 0.0f;

    // Voicing of the type.
    float m_hsGain = 1.0f, m_lsGain = 1.0f;
    float m_hsFreq = 1000.0f, m_lsFreq = 1000.0f;
    float m_dryFeed = 0.0f;
    int32_t m_preDelay = 1;
    float m_feedbackGain = 0.0f;
    float m_pitch = 0.0f;
    float m_vibratoDepth = 0.0f, m_tremoloDepth = 0.0f, m_diffusionOffset = 0.0f;
    // Phases and rates of the vibrato, the tremolo and the diffusion offset.
    // The phases stay where they are (0): the rates are kept for a later use.
    int32_t m_phase[3] = {0, 0, 0};
    int32_t m_phaseRate[3] = {0, 0, 0};

    float m_fs = 44100.0f;

    // Input EQ: a low shelf, then a high shelf (b0, b1, a1 each), and the
    // previous input and outputs of the chain.
    float m_eq[2][3] = {{1.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}};
    float m_eqState[3] = {0.0f, 0.0f, 0.0f};

    // Feedback path.
    float m_feedbackSample = 0.0f;
    float m_hpB = 1.0f, m_hpD = 0.0f, m_hpX1 = 0.0f, m_hpY1 = 0.0f;
    float m_limiterEnvelope = 0.0f;
    float m_limiterGain = 1.0f;

    // Tank.
    float m_apGain[4] = {};
    int32_t m_apLen[4] = {};
    int32_t m_combLen[4] = {};
    int32_t m_tapsA[4] = {};
    int32_t m_tapsB[4] = {};
    float m_combGain[4] = {};
    float m_dampCoef[4] = {};
    float m_dampState[4] = {};
    float m_lineIn[4] = {};
    float m_lineOut[4] = {};
    float m_decay[4][128] = {};

    // Memory.
    std::unique_ptr<float[]> m_ownMemory;
    float* m_memory = nullptr;
    float* m_preDelayLine = nullptr;
    float* m_combs = nullptr;
    float* m_diffuser = nullptr;
    float* m_shifterLine = nullptr;
    uint32_t m_counter = 0;

    PitchShifter m_shifter;
};

}  // namespace trov::plugin::effect
