/*
 * Implements the LCR BPM delay. Both input channels are scaled by the input lane and summed into
 * one line. Three taps read that line at tempo-derived delays, and only the centre tap feeds back,
 * through the damping chain. Parameter calls store the user value in a member, then recompute the
 * LcrDelayWork words that Run reads: tap delays are stored directly, levels, spread and damping
 * coefficients are pushed as events at the sample offset, and input, feedback and dry gains go
 * through smoother lanes. Tempo and sample-rate changes recompute every tap delay, since delays
 * are held in samples.
 */
#include "effects/types/fx049_lcr_bpm_delay.h"

#include <cstring>

#include "effects/dsp/fx_registry.h"
#include "effects/types/family/delay_family.h"
#include "values/param_value.h"

namespace trov::z7163 {

namespace {

using enum CFx049Dsp::OwnParameter;

// Offsets within a tap's group of three parameters; (index − kFirstTap) % 3 picks one. For
// example, index 40 gives 6 % 3 = 0, the base note of tap 6 / 3 = 2, the right tap.
enum
{
    kTapNote = 0,
    kTapTimes = 1,
    kTapLevel = 2,
};

// Tap order for the delay, readMask, m_iNote, m_iTimes and m_bOver arrays and for the level
// pointer table in SetOwnParameter.
enum
{
    kTapL = 0,
    kTapC = 1,
    kTapR = 2,
};

// Second smoother bank; lane 1 holds the dry gain.
enum
{
    // Lane numbers passed to AdvanceLane in Run and to the Queue calls; the lane between them is
    // read through kLaneDry.
    kLaneInput = 0,
    kLaneFeedback = 2,
};

enum
{
    // Must match the order of kSlots below: slot 0 is the feedback row, slot 1 the input level
    // row.
    kSlotFeedback = 0,
    kSlotInput = 1,
};

constexpr auto kLevelText = &CZ7163FxDsp::FormatUnsigned2;

// The status, base notes and times are shown by GetOwnDisplay.
const FxParamRow kRows[] = {
    {"", "", 19.0f, 400.0f, 19.0f, &CZ7163FxDsp::FormatTempo},
    {"", "", 0.0f, 1.0f, 0.0f, nullptr},
    {"L Delay Base Note", "", 2.0f, 9.0f, 2.0f, nullptr},
    {"L Times", "", 1.0f, 16.0f, 3.0f, nullptr},
    {"L Level", "", 0.0f, 50.0f, 20.0f, kLevelText},
    {"C Delay Base Note", "", 2.0f, 9.0f, 8.0f, nullptr},
    {"C Times", "", 1.0f, 16.0f, 1.0f, nullptr},
    {"C Level", "", 0.0f, 50.0f, 20.0f, kLevelText},
    {"R Delay Base Note", "", 2.0f, 9.0f, 4.0f, nullptr},
    {"R Times", "", 1.0f, 16.0f, 1.0f, nullptr},
    {"R Level", "", 0.0f, 50.0f, 20.0f, kLevelText},
    {"Feedback (C Delay)", "", -100.0f, 100.0f, 10.0f, &CZ7163FxDsp::FormatSigned1Wide},
    {"High Damp", "Hz", 20.0f, 20001.0f, 20001.0f, &CZ7163FxDsp::FormatFrequencyThru},
    {"Low Damp", "Hz", 1.0f, 5300.0f, 1.0f, &CZ7163FxDsp::FormatFrequency},
    {"Input Trim", "", 0.0f, 100.0f, 100.0f, &CZ7163FxDsp::FormatUnsigned1Wide},
    {"Spread", "", 0.0f, 50.0f, 50.0f, &CZ7163FxDsp::FormatUnsigned2},
};
// Keeps the row count equal to the number of own parameters, so an enum value added without a row
// fails to compile.
static_assert(sizeof(kRows) / sizeof(kRows[0]) == kEndOwn - kFxNumCommonParameters);
constexpr FxParamTable kTable(kRows);
const FxSlotRow kSlots[kFxNumSlots] = {
    CFxDelayDspBase::PercentSlot("Kinetra:Feedback"),
    CFxDelayDspBase::PercentSlot("Kinetra:Input Level"),
    {},
    {},
};

// True for the nine indices 34..42; kFeedback, 43, is the first parameter after the taps.
bool IsTapParameter(int32_t index)
{
    return index >= kFirstTap && index < kFeedback;
}

}  // namespace

CFx049Dsp::CFx049Dsp(FxDspState* state, int32_t capacity)
    : CFxRunDsp(state, capacity, kTable, kSlots)
{
    Attach();
}

void CFx049Dsp::LoadDefaults()
{
    LoadOwnDefaults();
    FxStore(m_fFeedback, RealDefault(kFeedback) / 100.0f);
    FxStore(m_fInputTrim, RealDefault(kInputTrim) / 100.0f);
    FxStore(m_fBpm, RealDefault(kTempo));
    for (int32_t tap = 0; tap < kNumTaps; ++tap)
    {
        // Tap parameters come three per tap from kFirstTap, so the centre tap's times row is 34 +
        // 3 × 1 + 1 = 38.
        FxStore(m_iNote[tap], static_cast<int32_t>(RealDefault(kFirstTap + 3 * tap + kTapNote)));
        FxStore(m_iTimes[tap], static_cast<int32_t>(RealDefault(kFirstTap + 3 * tap + kTapTimes)));
        FxStore(m_bOver[tap], false);
    }
    FxStore(m_fHighDamp, RealDefault(kHighDamp));
    FxStore(m_fLowDamp, RealDefault(kLowDamp));
}

// ---- processing ------------------------------------------------------------

template <bool Adding>
void CFx049Dsp::Run(float** inputs, float** outputs, int32_t frames)
{
    LcrDelayWork& w = *m_pWork;
    // Masking by kLineMask keeps every index inside line. Because the length is a power of two, &
    // acts as a modulo, and n − delay wraps around correctly.
    const uint32_t writeMask = w.writeMask & kLineMask;
    uint32_t readMask[kNumTaps];
    for (int32_t k = 0; k < kNumTaps; ++k)
        readMask[k] = w.readMask[k] & kLineMask;

    RunFrame<Adding>(inputs, outputs, frames, [&](FxFrame& f) {
        const float lv = AdvanceLane(kLaneInput, kRule);
        f.dry = AdvanceLane(kLaneDry, kRule);
        const float fb = AdvanceLane(kLaneFeedback, kRule);

        // The two channels summed, not halved; the clamp limits a loud input.
        const uint32_t n = w.writeIndex & writeMask;
        // fb multiplies the damping output of the previous frame, so the centre loop is one sample
        // longer than the centre delay.
        w.line[n] = ClampTo(AntiDenormal((f.cL + f.cR) * lv + fb * w.hpState), -1.0f, 1.0f);
        w.writeIndex += 1u;

        // Whole samples; a delay of 0 reads the sample just written.
        float tap[kNumTaps];
        for (int32_t k = 0; k < kNumTaps; ++k)
            tap[k] = w.line[(n - static_cast<uint32_t>(FxLoad(w.delay[k]))) & readMask[k]];

        // Only the fed-back centre echo is damped; what is heard is not.
        RunDampingChain(tap[kTapC], FxLoad(w.hiCoef), FxLoad(w.loCoef), w.lpState, w.hpState);

        const float centre = tap[kTapC] * FxLoad(w.levelC);
        const float xL = tap[kTapL] * FxLoad(w.levelL) + centre;
        const float xR = tap[kTapR] * FxLoad(w.levelR) + centre;
        // A spread of 1 gives wL = xL. A spread of 0.5 gives (xL + xR) / 2 on both sides, a
        // centred image.
        f.wL = xR + (xL - xR) * FxLoad(w.spread[0]);
        f.wR = xL + (xR - xL) * FxLoad(w.spread[1]);
    });
}

// ---- parameters ----------------------------------------------------------------

float CFx049Dsp::SetOwnParameter(int32_t index, float x, float v, int32_t sampleOffset)
{
    if (IsTapParameter(index))
    {
        const int32_t tap = (index - kFirstTap) / 3;
        switch ((index - kFirstTap) % 3)
        {
        case kTapNote:
        {
            // The snapped step from the Store helper is returned in place of x.
            const float step = StoreNoteStep(m_iNote[tap], x);
            UpdateTapDelay(tap);
            return step;
        }
        case kTapTimes:
        {
            const float step = StoreTimesStep(m_iTimes[tap], x);
            UpdateTapDelay(tap);
            return step;
        }
        default:
        {
            float* level[kNumTaps] = {&m_pWork->levelL, &m_pWork->levelC, &m_pWork->levelR};
            // Levels 0..50 become gains 0..1; the default 20 gives 0.4.
            PushEvent(sampleOffset, level[tap], v * 0.02f);
            return x;
        }
        }
    }
    switch (index)
    {
    case kTempo:
        // The recomputed delays are stored directly rather than queued, so sampleOffset is not
        // used here.
        FxStore(m_fBpm, v);
        for (int32_t tap = 0; tap < kNumTaps; ++tap)
            UpdateTapDelay(tap);
        break;
    case kFeedback:
        FxStore(m_fFeedback, v / 100.0f);
        UpdateFeedback(sampleOffset);
        break;
    case kHighDamp:
        FxStore(m_fHighDamp, v);
        UpdateHighDamp(sampleOffset);
        break;
    case kLowDamp:
        FxStore(m_fLowDamp, v);
        UpdateLowDamp(sampleOffset);
        break;
    case kInputTrim:
        FxStore(m_fInputTrim, v / 100.0f);
        UpdateInputLevel(sampleOffset);
        break;
    case kSpread:
        // Spread 0..50 becomes 0.5..1 for both sides. For example, 25 gives 0.75, so each side
        // carries three quarters of its own signal and a quarter of the other.
        PushEventPair(sampleOffset, m_pWork->spread, v / 100.0f + 0.5f);
        break;
    default:  // the status display takes no value
        break;
    }
    return x;
}

void CFx049Dsp::GetOwnDisplay(int32_t index, float x, float, char* text)
{
    // The status is tested first; the remaining indices are told apart by their offset in the tap
    // group.
    if (index == kStatus)
        FormatOverStatus(m_bOver, kNumTaps, text);
    else if ((index - kFirstTap) % 3 == kTapNote)
        FormatNoteLength(x, text);
    else
        FormatTimesStep(x, text);
}

// ---- what the parameters feed ----------------------------------------------------

void CFx049Dsp::UpdateSlotTarget(int32_t slot, int32_t sampleOffset)
{
    // Any slot other than 0 updates the input level; kSlots defines only slots 0 and 1.
    if (slot == kSlotFeedback)
        UpdateFeedback(sampleOffset);
    else
        UpdateInputLevel(sampleOffset);
}

void CFx049Dsp::UpdateTapDelay(int32_t tap)
{
    // TempoDelay limits the result to kMaxDelay and records in m_bOver whether it had to, which
    // the status display reports.
    const int32_t delay = TempoDelay(FxLoad(m_fBpm), FxLoad(m_iNote[tap]), FxLoad(m_iTimes[tap]), kMaxDelay, m_bOver[tap]);
    FxStore(m_pWork->delay[tap], delay);
}

void CFx049Dsp::UpdateFeedback(int32_t sampleOffset)
{
    QueueFeedback(kLaneFeedback, FxLoad(m_fFeedback), kSlotFeedback, sampleOffset);
}

void CFx049Dsp::UpdateInputLevel(int32_t sampleOffset)
{
    QueueInputLevel(kLaneInput, FxLoad(m_fInputTrim), kSlotInput, sampleOffset);
}

void CFx049Dsp::UpdateHighDamp(int32_t sampleOffset)
{
    PushEvent(sampleOffset, &m_pWork->hiCoef, HighDampCoefficient(FxLoad(m_fHighDamp), SampleRate()));
}

void CFx049Dsp::UpdateLowDamp(int32_t sampleOffset)
{
    PushEvent(sampleOffset, &m_pWork->loCoef, LowDampCoefficient(FxLoad(m_fLowDamp), SampleRate()));
}

void CFx049Dsp::SetTempo(float bpm, int32_t sampleOffset)
{
    // A host tempo change also recomputes each tap delay.
    CFxDelayDspBase::SetTempo(bpm, sampleOffset);
    for (int32_t tap = 0; tap < kNumTaps; ++tap)
        UpdateTapDelay(tap);
}

void CFx049Dsp::SetSampleRate(float rate)
{
    // Called before the Update calls below, which read SampleRate() for their coefficients and
    // delays.
    CFxDelayDspBase::SetSampleRate(rate);
    UpdateInputLevel(0);
    UpdateFeedback(0);
    // The dry gain glides with the new coefficient too; its old increment
    // would settle on the wrong gain.
    UpdateDryWet(0);
    UpdateLowDamp(0);
    UpdateHighDamp(0);
    for (int32_t tap = 0; tap < kNumTaps; ++tap)
        UpdateTapDelay(tap);
}

// ---- life cycle ----------------------------------------------------------------

void CFx049Dsp::Reset()
{
    CFxDelayDspBase::Reset();
    LcrDelayWork& w = *m_pWork;
    // Only the line and the damping states are cleared here; writeIndex, delays and coefficients
    // keep their values.
    std::memset(w.line, 0, sizeof(w.line));
    w.lpState = 0.0f;
    w.hpState = 0.0f;
}

void CFx049Dsp::OpenMasks()
{
    // Opens every mask to the full line; Run still ANDs each mask with kLineMask.
    m_pWork->writeMask = kLineMask;
    for (uint32_t& mask : m_pWork->readMask)
        mask = kLineMask;
}

}  // namespace trov::z7163

// Registers the type with the FX registry under the four-character id shown.
BREVILON_REGISTER_FX_DSP(trov::z7163::CFx049Dsp, "bd1 ")
