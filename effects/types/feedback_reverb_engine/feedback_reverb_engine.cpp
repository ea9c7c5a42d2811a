#include "effects/types/feedback_reverb_engine/feedback_reverb_engine.h"

#include <cmath>
#include <cstring>
#include <new>

#include "effects/dsp/fx_dsp.h"
#include "effects/dsp/fx_math.h"
#include "values/param_value.h"

namespace trov::plugin::effect {

namespace {

using trov::z7163::BiquadCoefficients;
using trov::z7163::FxClamp;

constexpr double kPi = 3.141592653589793;
constexpr uint32_t kPreDelayMask = JolvetFeedbackReverb::kPreDelayLength - 1;
constexpr uint32_t kCombMask = JolvetFeedbackReverb::kCombFrames - 1;
constexpr uint32_t kDiffuserMask = JolvetFeedbackReverb::kDiffuserFrames - 1;
// The first two diffuser reads move by up to twice the diffusion offset
// (at most 200 samples); their lines keep this much room.
constexpr int32_t kDiffusionRoom = 256;
constexpr uint32_t kControlMask = 63;  // one control step per 64 frames
constexpr float kLevelGlide = 0.003112887f;
constexpr float kCombFeed = 0.666f;
constexpr float kFeedbackIntoPreDelay = 0.25f;
constexpr float kLimiterThreshold = 0.8f;
constexpr float kLimiterRelease = 0.5f;
constexpr float kHighPassHz = 40.0f;
constexpr float kPhaseScale = 4.656613e-10f;  // 2^-31
constexpr float kSemitone = 0.08333f;         // of an octave
constexpr float kDesignRate = 48000.0f;       // the rate the lengths are given for

// The tank: the smooth hall's all-passes, combs and taps at 48 kHz.
constexpr float kApGain[4] = {-0.5570068359375f, -0.516998291015625f, -0.5369873046875f, -0.53900146484375f};
constexpr int32_t kApLen[4] = {1395, 2603, 1850, 1135};
constexpr int32_t kCombLen[4] = {7103, 6623, 5951, 5519};
constexpr int32_t kTapsA[4] = {2778, 2634, 1914, 1194};
constexpr int32_t kTapsB[4] = {3594, 1674, 1434, 714};
constexpr float kCombSign[4] = {1.0f, -1.0f, 1.0f, -1.0f};

// Voicing of the four types, one row of 17 per type (column 0 unused):
// 1 input gain after a type change (times 2), 2 high-shelf gain, 3 low-shelf
// gain, 4 high-shelf frequency, 5 low-shelf frequency, 6 dry feed into the
// diffuser, 7 pre-delay, 8 feedback gain, 9 semitones, 10 cents, 11 vibrato
// rate, 12 vibrato depth (semitones), 13 tremolo rate, 14 tremolo depth,
// 15 diffusion rate, 16 diffusion offset. Most entries are k/127.
constexpr float K(int k)
{
    return static_cast<float>(k) / 127.0f;
}
constexpr float kVoicing[JolvetFeedbackReverb::kNumTypes][17] = {
    {1.0f, 0.5f, K(64), K(127), K(64), K(90), 0.0f, K(127), 0.0f, 0.0f, 0.0f, 0.0f, K(100), K(30), K(46), K(64),
     K(100)},
    {1.0f, 0.5f, K(38), K(64), K(94), K(64), K(65), K(125), K(127), 12.0f, 0.0f, K(64), 0.0f, K(64), 0.0f, K(95),
     K(72)},
    {1.0f, 0.5f, K(20), K(122), K(102), K(100), K(80), K(110), K(127), -12.0f, 0.0f, K(25), K(11), K(14), K(25),
     K(95), K(108)},
    {1.0f, 0.5f, K(61), K(80), K(81), K(104), K(99), K(107), K(127), 2.0f, 10.0f, K(46), K(118), K(116), K(37),
     K(95), K(91)},
};

const char* const kTypeNames[JolvetFeedbackReverb::kNumTypes] = {"Space", "Riser", "Submarine", "Horror"};

const FeedbackReverbParamInfo kParamInfo[JolvetFeedbackReverb::kNumParameters] = {
    {1, "Type", nullptr, kTypeNames, 4, 1.0f, 0.33333f, 13},
    {1, "Shft Dly Time", nullptr, nullptr, 1001, 1.0f, 1.0f, 13},
    {1, "Time", nullptr, nullptr, 1001, 1.0f, 0.5f, 13},
    {1, "Tone", nullptr, nullptr, 1001, 1.0f, 0.81f, 13},
    {1, "Level", nullptr, nullptr, 1001, 1.0f, 1.0f, 13},
};

// A shelf gain from a voicing entry: -24 a^2 dB below the middle, 3 a dB above.
float ShelfGain(float entry)
{
    const float a = 2.0f * (entry - 0.5f);
    const float db = a < 0.0f ? -24.0f * a * a : 3.0f * a;
    return static_cast<float>(std::pow(10.0, static_cast<double>(db) / 20.0));
}

// A length given for 48 kHz at the rate fs, kept inside its line.
int32_t Scaled(int32_t length, float fs, int32_t limit)
{
    const auto n = static_cast<int32_t>(fs / kDesignRate * static_cast<float>(length));
    return n < 1 ? 1 : (n > limit ? limit : n);
}

// A phase increment of rate * 2^31 / fs per sample, as an integer.
int32_t PhaseRate(double rate, float fs)
{
    const double v = rate * 2147483648.0 / static_cast<double>(fs);
    return v < 2147483647.0 ? static_cast<int32_t>(v) : 2147483647;
}

float PhaseFraction(int32_t phase)
{
    return std::fabs(static_cast<float>(phase)) * kPhaseScale;
}

}  // namespace

JolvetFeedbackReverb::JolvetFeedbackReverb(float* memory)
{
    m_shifter.Init();
    if (!memory)
    {
        m_ownMemory.reset(new (std::nothrow) float[kBufferLength]);
        memory = m_ownMemory.get();
    }
    m_memory = memory;
    CarveMemory();
    BuildDecayTables();
    Reset();
    for (int32_t i = 0; i < kNumParameters; ++i)
        SetParameter(i, kParamInfo[i].defaultValue);
}

JolvetFeedbackReverb::~JolvetFeedbackReverb() = default;

int32_t JolvetFeedbackReverb::GetBufferLength() const
{
    return static_cast<int32_t>(kBufferLength);
}

const char* JolvetFeedbackReverb::GetName() const
{
    return "Feedback Reverb";
}

int32_t JolvetFeedbackReverb::GetNumParameters() const
{
    return kNumParameters;
}

const FeedbackReverbParamInfo* JolvetFeedbackReverb::GetParameterInfo(int32_t index)
{
    return index >= 0 && index < kNumParameters ? &kParamInfo[index] : nullptr;
}

void JolvetFeedbackReverb::BindMemory(float* memory)
{
    if (!memory)
        return;
    m_ownMemory.reset();
    m_memory = memory;
    CarveMemory();
}

void JolvetFeedbackReverb::CarveMemory()
{
    if (!m_memory)
        return;
    m_preDelayLine = m_memory;
    m_combs = m_preDelayLine + kPreDelayLength;
    m_diffuser = m_combs + 4 * kCombFrames;
    m_shifterLine = m_diffuser + 4 * kDiffuserFrames;
    m_shifter.SetBuffer(m_shifterLine, kShifterLength);
}

// ---- parameters ----------------------------------------------------------------

void JolvetFeedbackReverb::SetParameter(int32_t index, float value)
{
    const float v = trov::z7163::SanitizeNormalized(value);
    switch (index)
    {
    case kParamType:
        m_typeParam = v;
        m_type = static_cast<int32_t>(3.0f * v + 0.5f);
        ApplyType();
        break;
    case kParamShiftWindow:
        m_windowParam = v;
        m_windowScale = 0.75f * v + 0.25f;
        m_shifter.SetWindow(static_cast<uint32_t>(static_cast<float>(kShifterLength) * m_windowScale));
        break;
    case kParamTime:
        m_timeParam = v;
        m_timeIndex = 126.9f * v + 0.1f;
        break;
    case kParamTone:
        m_toneParam = v;
        UpdateTone();
        break;
    case kParamLevel:
        m_levelTarget = v;
        break;
    default:
        break;
    }
}

void JolvetFeedbackReverb::UpdateTone()
{
    const auto hz = static_cast<int32_t>(19900.0f * m_toneParam + 100.0f);
    const double coef = std::exp(-2.0 * kPi * static_cast<double>(hz) / static_cast<double>(m_fs));
    m_toneCoef = hz > 20000 ? 0.0f : static_cast<float>(coef);
    m_invCombLen0 = 1.0f / static_cast<float>(m_combLen[0]);
}

void JolvetFeedbackReverb::SetSampleRate(float fs)
{
    if (std::isfinite(fs) && fs > 0.0f)
        m_fs = fs;
}

void JolvetFeedbackReverb::ApplyType()
{
    const float* r = kVoicing[m_type];
    m_inputGain = 0.5f * r[1];
    m_hsGain = ShelfGain(r[2]);
    m_lsGain = ShelfGain(r[3]);
    m_hsFreq = 100.0f + 9800.0f * r[4] * r[4];
    m_lsFreq = 100.0f + 9800.0f * r[5] * r[5];
    UpdateInputEq();
    m_dryFeed = r[6];
    const auto preDelay = static_cast<int32_t>(0.2f * r[7] * r[7] * m_fs + 1.5f);
    m_preDelay = preDelay < static_cast<int32_t>(kPreDelayMask) ? preDelay : static_cast<int32_t>(kPreDelayMask);
    m_feedbackGain = r[8];
    m_pitch = r[9] / 12.0f + r[10] / 1200.0f;
    m_phaseRate[0] = PhaseRate(1.99 * r[11] + 0.01, m_fs);
    m_phaseRate[1] = PhaseRate(4.99 * r[13] + 0.01, m_fs);
    const double diffusion = r[15] < 0.5f ? 1.4142 * r[15] + 0.01 : 8.5858 * (r[15] - 0.5) + 0.7071;
    m_phaseRate[2] = PhaseRate(diffusion, m_fs);
    m_vibratoDepth = r[12];
    m_tremoloDepth = 0.707f * r[14];
    m_diffusionOffset = 70.0f * r[16] + 30.0f;
}

void JolvetFeedbackReverb::UpdateInputEq()
{
    using namespace trov::z7163;
    BiquadCoefficients c;
    ShelfCoefficients(m_lsGain, LowShelfPrewarp(m_lsFreq, m_fs), 0, c);
    m_eq[0][0] = c.b0;
    m_eq[0][1] = c.b1;
    m_eq[0][2] = c.a1;
    ShelfCoefficients(m_hsGain, HighShelfPrewarp(m_hsFreq, m_fs), 1, c);
    m_eq[1][0] = c.b0;
    m_eq[1][1] = c.b1;
    m_eq[1][2] = c.a1;
}

void JolvetFeedbackReverb::BuildDecayTables()
{
    // Comb k loses 60 dB in RT seconds: its gain per pass is 0.001^(t/RT)
    // for its pass time t at 48 kHz; the lengths scale with the rate, so the
    // gains hold at every rate.
    for (int32_t i = 0; i < 128; ++i)
    {
        const double rt = 9.9 * i / 127.0 + 0.1;
        for (int32_t k = 0; k < 4; ++k)
        {
            const double t = static_cast<double>(kCombLen[k] - 1) / kDesignRate;
            m_decay[k][i] = kCombSign[k] * static_cast<float>(std::pow(0.001, t / rt));
        }
    }
}

// ---- life cycle -------------------------------------------------------------------

void JolvetFeedbackReverb::Reset()
{
    m_counter = 0;
    m_controlCounter = 0;
    for (int32_t k = 0; k < 4; ++k)
    {
        m_apGain[k] = kApGain[k];
        m_apLen[k] = Scaled(kApLen[k], m_fs, static_cast<int32_t>(kDiffuserMask) - kDiffusionRoom);
        m_combLen[k] = Scaled(kCombLen[k], m_fs, static_cast<int32_t>(kCombMask));
        m_tapsA[k] = Scaled(kTapsA[k], m_fs, static_cast<int32_t>(kCombMask));
        m_tapsB[k] = Scaled(kTapsB[k], m_fs, static_cast<int32_t>(kCombMask));
        m_dampState[k] = 0.0f;
        m_lineIn[k] = 0.0f;
        m_lineOut[k] = 0.0f;
    }
    BiquadCoefficients hp;
    trov::z7163::HighPass1Coefficients(kHighPassHz, hp, m_fs);
    m_hpB = hp.b0;
    m_hpD = hp.a1;
    m_hpX1 = m_hpY1 = 0.0f;
    m_feedbackSample = 0.0f;
    m_limiterEnvelope = 0.0f;
    m_limiterGain = 1.0f;
    m_eqState[0] = m_eqState[1] = m_eqState[2] = 0.0f;
    if (m_memory)
    {
        std::memset(m_memory, 0, sizeof(float) * kBufferLength);
        m_shifter.SetBuffer(m_shifterLine, kShifterLength);
        // The line's window again: SetBuffer takes the whole line.
        m_shifter.SetWindow(static_cast<uint32_t>(static_cast<float>(kShifterLength) * m_windowScale));
        m_shifter.Reset();
    }
    ApplyType();
    // The damping follows the rate and the new comb lengths.
    UpdateTone();
}

// ---- processing ---------------------------------------------------------------------

void JolvetFeedbackReverb::Process(float** inputs, float** outputs, uint32_t frames)
{
    if (!inputs || !outputs || !inputs[0] || !inputs[1] || !outputs[0] || !outputs[1])
        return;
    for (uint32_t i = 0; i < frames; ++i)
    {
        float l = inputs[0][i];
        float r = inputs[1][i];
        ProcessFrame(l, r);
        outputs[0][i] = l;
        outputs[1][i] = r;
    }
}

void JolvetFeedbackReverb::ProcessFrame(float& left, float& right)
{
    if (!m_memory)
    {
        left = right = 0.0f;
        return;
    }

    // Control step: decay gains, damping, level.
    if ((m_controlCounter & kControlMask) == 0)
    {
        const auto ti = static_cast<int32_t>(m_timeIndex);
        const float tone = FxClamp(m_toneCoef, -1.0f, 1.0f);
        for (int32_t k = 0; k < 4; ++k)
        {
            m_combGain[k] = m_decay[k][ti];
            m_dampCoef[k] = k == 0 ? tone : FxClamp(static_cast<float>(m_combLen[k]) * m_toneCoef * m_invCombLen0, -1.0f, 1.0f);
        }
        m_inputGain = 1.0f;
        m_level = m_level + kLevelGlide * (m_levelTarget - m_level);
    }
    m_controlCounter += 1;

    const uint32_t n = m_counter;
    const float x = m_inputGain * m_level * (left + right);

    // The shifted reverb of the previous frame through the high-pass and the
    // peak limiter.
    const float f = m_hpB * m_feedbackSample;
    float h = FlushTiny(m_hpD * m_hpY1 + (f - m_hpX1));
    m_hpX1 = f;
    m_hpY1 = h;
    m_limiterEnvelope *= kLimiterRelease;
    const float ah = std::fabs(h);
    if (ah > m_limiterEnvelope)
    {
        m_limiterEnvelope = ah;
        m_limiterGain = 1.0f / (ah - kLimiterThreshold + 1.0f);
    }
    if (m_limiterEnvelope > kLimiterThreshold)
        h *= m_limiterGain;

    // Input EQ: low shelf, then high shelf.
    const float y0 = FlushTiny(m_eq[0][0] * x + m_eq[0][1] * m_eqState[0] + m_eq[0][2] * m_eqState[1]);
    const float xe = FlushTiny(m_eq[1][0] * y0 + m_eq[1][1] * m_eqState[1] + m_eq[1][2] * m_eqState[2]);
    m_eqState[0] = x;
    m_eqState[1] = y0;
    m_eqState[2] = xe;

    // Pre-delay, fed with the input and the feedback.
    m_preDelayLine[n & kPreDelayMask] = kFeedbackIntoPreDelay * h + xe;

    // Diffuser: two all-passes in series on the input (lines 0 and 1, their
    // reads moved by the diffusion offset) and the two output all-passes
    // (lines 2 and 3) fed with the tap sums.
    const auto m = static_cast<uint32_t>(
        static_cast<int16_t>(m_diffusionOffset * PhaseFraction(m_phase[2]) + m_diffusionOffset));
    float* line = m_diffuser;
    float d[4];
    d[0] = line[((n + m + static_cast<uint32_t>(m_apLen[0])) & kDiffuserMask) * 4 + 0];
    d[1] = line[((n + m + static_cast<uint32_t>(m_apLen[1])) & kDiffuserMask) * 4 + 1];
    d[2] = line[((n + static_cast<uint32_t>(m_apLen[2])) & kDiffuserMask) * 4 + 2];
    d[3] = line[((n + static_cast<uint32_t>(m_apLen[3])) & kDiffuserMask) * 4 + 3];
    float w[4];
    w[0] = FlushTiny(m_dryFeed * xe + m_preDelayLine[(n + static_cast<uint32_t>(m_preDelay)) & kPreDelayMask] +
                     m_apGain[0] * d[0]);
    for (int32_t k = 1; k < 4; ++k)
        w[k] = FlushTiny(m_lineIn[k] + m_apGain[k] * d[k]);
    float* frame = line + (n & kDiffuserMask) * 4;
    for (int32_t k = 0; k < 4; ++k)
    {
        frame[k] = w[k];
        m_lineOut[k] = FxClamp(d[k] - m_apGain[k] * w[k], -1.0f, 1.0f);
    }
    m_lineIn[1] = m_lineOut[0];

    // The output through the pitch shifter, fed back at the next frame.
    const float pitch = m_pitch + PhaseFraction(m_phase[0]) * m_vibratoDepth * kSemitone;
    if (pitch != m_shifter.pitch)
        m_shifter.SetPitch(pitch);
    m_feedbackSample =
        (0.2f * m_timeParam + 1.0f) * m_feedbackGain * m_shifter.Process(m_lineOut[2] + m_lineOut[3]);

    // Combs, fed with line 1.
    const float in = kCombFeed * m_lineOut[1];
    float* combs = m_combs;
    float* combFrame = combs + (n & kCombMask) * 4;
    for (int32_t k = 0; k < 4; ++k)
    {
        const float c = combs[((n + static_cast<uint32_t>(m_combLen[k])) & kCombMask) * 4 + k] * m_combGain[k] + in;
        m_dampState[k] = FlushTiny((c + m_dampState[k]) * m_dampCoef[k] - c);
        combFrame[k] = m_dampState[k];
    }

    // Tap sums for the output all-passes of the next frame.
    float a = 0.0f;
    float b = 0.0f;
    for (int32_t k = 0; k < 4; ++k)
    {
        a += combs[((n + static_cast<uint32_t>(m_tapsA[k])) & kCombMask) * 4 + k];
        b += combs[((n + static_cast<uint32_t>(m_tapsB[k])) & kCombMask) * 4 + k];
    }
    m_lineIn[2] = 0.5f * a;
    m_lineIn[3] = 0.5f * b;

    const float g = 1.0f - PhaseFraction(m_phase[1]) * m_tremoloDepth;
    left = g * m_lineOut[2];
    right = g * m_lineOut[3];
    m_counter = n - 1;
}

}  // namespace trov::plugin::effect
