/*
 * Runs a stereo delay with Stereo and Cross modes. Each frame writes the input at the input lane's
 * level, plus feedback times last frame's echo, into an interleaved line. Each channel is read
 * back a whole number of samples earlier and passed through a high and low damping chain. The mode
 * decides whether each echo feeds back into its own channel or the other one, and spread mixes the
 * two echoes into the outputs. SetOwnParameter keeps controls in members through FxStore, and the
 * Update methods turn them into lane targets or pushed events. A delay time is whole milliseconds
 * or, with tempo sync, a note length at the tempo.
 */
#include "effects/types/fx044_stereo_cross_delay.h"

#include <cstring>

#include "effects/dsp/fx_registry.h"
#include "effects/types/family/delay_family.h"
#include "values/param_value.h"

namespace trov::z7163 {

namespace {

using enum CFx044Dsp::OwnParameter;

// Second smoother bank; lane 1 holds the dry gain.
enum
{
    kLaneInput = 0,
    kLaneFeedbackL = 2,
    kLaneFeedbackR = 3,
};

// Kinetra slot numbers as laid out in kSlots.
enum
{
    kSlotFeedbackL = 0,
    kSlotFeedbackR = 1,
    kSlotInput = 2,
};

// Delay times are set in whole milliseconds from 0 up to this.
constexpr int32_t kMaxDelayMs = 680;

// The mode, tempo sync, base note, times and status are shown by GetOwnDisplay.
const FxParamRow kRows[] = {
    {"Stereo/Cross", "", 0.0f, 1.0f, 0.0f, nullptr},
    {"L Delay Time", "ms", 0.0f, 680.0f, 300.0f, &CZ7163FxDsp::FormatUnsigned1Wide},
    {"R Delay Time", "ms", 0.0f, 680.0f, 300.0f, &CZ7163FxDsp::FormatUnsigned1Wide},
    {"L Feedback", "", -100.0f, 100.0f, 15.0f, &CZ7163FxDsp::FormatSigned1Wide},
    {"R Feedback", "", -100.0f, 100.0f, 15.0f, &CZ7163FxDsp::FormatSigned1Wide},
    {"High Damp", "Hz", 20.0f, 20001.0f, 20001.0f, &CZ7163FxDsp::FormatFrequencyThru},
    {"Low Damp", "Hz", 1.0f, 5300.0f, 1.0f, &CZ7163FxDsp::FormatFrequency},
    {"Input Trim", "", 0.0f, 100.0f, 100.0f, &CZ7163FxDsp::FormatUnsigned1Wide},
    {"Spread", "", -50.0f, 50.0f, 50.0f, &CZ7163FxDsp::FormatSigned1},
    {"Tempo Sync", "", 0.0f, 1.0f, 0.0f, nullptr},
    {"", "", 19.0f, 400.0f, 19.0f, &CZ7163FxDsp::FormatTempo},
    {"Base Note", "", 2.0f, 9.0f, 6.0f, nullptr},
    {"L Times", "", 1.0f, 16.0f, 1.0f, nullptr},
    {"R Times", "", 1.0f, 16.0f, 1.0f, nullptr},
    {"", "", 0.0f, 1.0f, 0.0f, nullptr},
};
// Only the row count is checked; the row order must match the own parameter indices.
static_assert(sizeof(kRows) / sizeof(kRows[0]) == kEndOwn - kFxNumCommonParameters);
constexpr FxParamTable kTable(kRows);
const FxSlotRow kSlots[kFxNumSlots] = {
    CFxDelayDspBase::PercentSlot("Kinetra:L Feedback"),
    CFxDelayDspBase::PercentSlot("Kinetra:R Feedback"),
    CFxDelayDspBase::PercentSlot("Kinetra:Input Level"),
    {},
};

// Callers treat the result as whole milliseconds in 0..kMaxDelayMs, and SetOwnParameter normalizes
// it back over that range for its returned step.
int32_t DelayMsOf(float x)
{
    return QuantizeFloor(x, kMaxDelayMs + 1, 0);
}

}  // namespace

CFx044Dsp::CFx044Dsp(FxDspState* state, int32_t capacity)
    : CFxRunDsp(state, capacity, kTable, kSlots)
{
    Attach();
}

// Scales values as SetOwnParameter does: feedback and trim become fractions, tempo sync is on at
// 0.5 or more, and both over flags are cleared.
void CFx044Dsp::LoadDefaults()
{
    LoadOwnDefaults();
    for (int32_t ch = 0; ch < 2; ++ch)
    {
        FxStore(m_fFeedback[ch], RealDefault(kFeedbackL + ch) / 100.0f);
        FxStore(m_iDelayMs[ch], static_cast<int32_t>(RealDefault(kDelayL + ch)));
        FxStore(m_iTimes[ch], static_cast<int32_t>(RealDefault(kTimesL + ch)));
        FxStore(m_bOver[ch], false);
    }
    FxStore(m_fInputTrim, RealDefault(kInputTrim) / 100.0f);
    FxStore(m_fHighDamp, RealDefault(kHighDamp));
    FxStore(m_fLowDamp, RealDefault(kLowDamp));
    FxStore(m_bTempoSync, RealDefault(kTempoSync) >= 0.5f);
    FxStore(m_fBpm, RealDefault(kTempo));
    FxStore(m_iNote, static_cast<int32_t>(RealDefault(kBaseNote)));
}

// ---- processing ------------------------------------------------------------

template <bool Adding>
void CFx044Dsp::Run(float** inputs, float** outputs, int32_t frames)
{
    CrossDelayWork& w = *m_pWork;
    // The masks are read once per block; ANDing them with kLineMask keeps every index inside the
    // line whatever the stored masks hold.
    const uint32_t writeMask = w.writeMask & kLineMask;
    const uint32_t readMaskL = w.readMask[0] & kLineMask;
    const uint32_t readMaskR = w.readMask[1] & kLineMask;

    RunFrame<Adding>(inputs, outputs, frames, [&](FxFrame& f) {
        const float lv = AdvanceLane(kLaneInput, kRule);
        f.dry = AdvanceLane(kLaneDry, kRule);
        const float fbL = AdvanceLane(kLaneFeedbackL, kRule);
        const float fbR = AdvanceLane(kLaneFeedbackR, kRule);

        // The loop rounds toward zero: its tail ends in exact zero.
        const uint32_t at = w.writeIndex & writeMask;
        // Writes this frame: input at the input lane's level plus the channel's feedback times
        // last frame's source echo.
        w.line[2 * at] = AntiDenormalToZero(fbL * w.source[0] + lv * f.cL);
        w.line[2 * at + 1] = AntiDenormalToZero(fbR * w.source[1] + lv * f.cR);

        // Whole samples; a delay of 0 reads the sample just written.
        const auto delayL = static_cast<uint32_t>(FxLoad(w.delay[0]));
        const auto delayR = static_cast<uint32_t>(FxLoad(w.delay[1]));
        // Here the write index counts up, so at - delay is the frame written delay samples
        // earlier; at 48000 Hz, a 300 ms delay reads 14400 frames back.
        const float rL = w.line[2 * ((at - delayL) & readMaskL)];
        const float rR = w.line[2 * ((at - delayR) & readMaskR) + 1];

        const float zL = RunDampingChain<&AntiDenormalToZero>(rL, FxLoad(w.hiCoef[0]), FxLoad(w.loCoef[0]),
                                                              w.lpState[0], w.hpState[0]);
        const float zR = RunDampingChain<&AntiDenormalToZero>(rR, FxLoad(w.hiCoef[1]), FxLoad(w.loCoef[1]),
                                                              w.lpState[1], w.hpState[1]);

        // Stereo keeps each echo in its own line, Cross swaps them.
        const float sL = FxLoad(w.straight[0]) ? zL : zR;
        const float sR = FxLoad(w.straight[1]) ? zR : zL;
        w.source[0] = sL;
        w.source[1] = sR;

        // spread is (Spread + 50) / 100: at +50 each side gets its own echo, at 0 both get the
        // average, and at -50 left and right are swapped.
        f.wL = sR + (sL - sR) * FxLoad(w.spread[0]);
        f.wR = sL + (sR - sL) * FxLoad(w.spread[1]);
        w.writeIndex += 1u;
    });
}

// ---- parameters ----------------------------------------------------------------

float CFx044Dsp::SetOwnParameter(int32_t index, float x, float v, int32_t sampleOffset)
{
    float result = x;  // stepped parameters return their step
    switch (index)
    {
    case kMode:
    {
        // Cross pushes straight = 0 to both channels; the returned 0 or 1 is the stepped value.
        const bool cross = IsOn(x);
        for (int32_t ch = 0; ch < 2; ++ch)
            PushEventInt(sampleOffset, &m_pWork->straight[ch], cross ? 0 : 1);
        result = cross ? 1.0f : 0.0f;
        break;
    }
    case kDelayL:
    case kDelayR:
    {
        const int32_t ch = index - kDelayL;
        const int32_t ms = DelayMsOf(x);
        FxStore(m_iDelayMs[ch], ms);
        // For example, 300 ms returns 300 / 680, about 0.441.
        result = Normalize(static_cast<float>(ms), 0.0f, static_cast<float>(kMaxDelayMs));
        UpdateDelayTime(ch, sampleOffset);
        break;
    }
    case kFeedbackL:
        FxStore(m_fFeedback[0], v / 100.0f);
        UpdateFeedbackLeft(sampleOffset);
        break;
    case kFeedbackR:
        FxStore(m_fFeedback[1], v / 100.0f);
        UpdateFeedbackRight(sampleOffset);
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
        PushEventPair(sampleOffset, m_pWork->spread, (v + 50.0f) / 100.0f);
        break;
    case kTempoSync:
        // Sync, tempo and base note affect both channels' delays, so each is recomputed.
        FxStore(m_bTempoSync, IsOn(x));
        result = IsOn(x) ? 1.0f : 0.0f;
        UpdateDelayTime(0, sampleOffset);
        UpdateDelayTime(1, sampleOffset);
        break;
    case kTempo:
        FxStore(m_fBpm, v);
        UpdateDelayTime(0, sampleOffset);
        UpdateDelayTime(1, sampleOffset);
        break;
    case kBaseNote:
        result = StoreNoteStep(m_iNote, x);
        UpdateDelayTime(0, sampleOffset);
        UpdateDelayTime(1, sampleOffset);
        break;
    case kTimesL:
    case kTimesR:
        // The channel is the offset from kTimesL, and only that channel's delay is recomputed.
        result = StoreTimesStep(m_iTimes[index - kTimesL], x);
        UpdateDelayTime(index - kTimesL, sampleOffset);
        break;
    default:  // the status display takes no value
        break;
    }
    return result;
}

// Names the stepped rows from x; any index not listed shows the status of both channels' over
// flags.
void CFx044Dsp::GetOwnDisplay(int32_t index, float x, float, char* text)
{
    switch (index)
    {
    case kMode:
        CopyText(text, IsOn(x) ? "Cross" : "Stereo");
        break;
    case kTempoSync:
        FormatOnOff(x, text);
        break;
    case kBaseNote:
        FormatNoteLength(x, text);
        break;
    case kTimesL:
    case kTimesR:
        FormatTimesStep(x, text);
        break;
    default:  // the status
        FormatOverStatus(m_bOver, 2, text);
        break;
    }
}

// ---- what the parameters feed ----------------------------------------------------

void CFx044Dsp::UpdateSlotTarget(int32_t slot, int32_t sampleOffset)
{
    // Slots 0 and 1 rebuild the matching feedback; every other slot, slot 2 included, rebuilds the
    // input level.
    if (slot == kSlotFeedbackL)
        UpdateFeedbackLeft(sampleOffset);
    else if (slot == kSlotFeedbackR)
        UpdateFeedbackRight(sampleOffset);
    else
        UpdateInputLevel(sampleOffset);
}

void CFx044Dsp::UpdateDelayTime(int32_t channel, int32_t sampleOffset)
{
    int32_t delay;
    if (FxLoad(m_bTempoSync))
    {
        // The note length at the stored tempo, base note and times is capped at kMaxDelay; the
        // channel's over flag passed here is what the status display reads.
        delay = TempoDelay(FxLoad(m_fBpm), FxLoad(m_iNote), FxLoad(m_iTimes[channel]), kMaxDelay, m_bOver[channel]);
    }
    else
    {
        // 680 ms fits the line up to 192 kHz; above, the time is cut to the line.
        const float samples = static_cast<float>(FxLoad(m_iDelayMs[channel])) * SampleRate() * 0.001f;
        // Truncates to whole samples: 300 ms at 44100 Hz gives 13230.
        delay = samples < static_cast<float>(kMaxDelay) ? static_cast<int32_t>(samples) : kMaxDelay;
    }
    PushEventInt(sampleOffset, &m_pWork->delay[channel], delay);
}

void CFx044Dsp::UpdateFeedbackLeft(int32_t sampleOffset)
{
    QueueFeedback(kLaneFeedbackL, FxLoad(m_fFeedback[0]), kSlotFeedbackL, sampleOffset);
}

void CFx044Dsp::UpdateFeedbackRight(int32_t sampleOffset)
{
    QueueFeedback(kLaneFeedbackR, FxLoad(m_fFeedback[1]), kSlotFeedbackR, sampleOffset);
}

void CFx044Dsp::UpdateInputLevel(int32_t sampleOffset)
{
    QueueInputLevel(kLaneInput, FxLoad(m_fInputTrim), kSlotInput, sampleOffset);
}

void CFx044Dsp::UpdateHighDamp(int32_t sampleOffset)
{
    const float k = HighDampCoefficient(FxLoad(m_fHighDamp), SampleRate());
    PushEventPair(sampleOffset, m_pWork->hiCoef, k);
}

void CFx044Dsp::UpdateLowDamp(int32_t sampleOffset)
{
    const float c = LowDampCoefficient(FxLoad(m_fLowDamp), SampleRate());
    PushEventPair(sampleOffset, m_pWork->loCoef, c);
}

// After the base handles the tempo, both delays are recomputed; their values change only under
// tempo sync.
void CFx044Dsp::SetTempo(float bpm, int32_t sampleOffset)
{
    CFxDelayDspBase::SetTempo(bpm, sampleOffset);
    UpdateDelayTime(0, sampleOffset);
    UpdateDelayTime(1, sampleOffset);
}

void CFx044Dsp::SetSampleRate(float rate)
{
    // Every lane target and coefficient depends on the rate, so each is requeued at offset 0.
    CFxDelayDspBase::SetSampleRate(rate);
    UpdateDelayTime(0, 0);
    UpdateDelayTime(1, 0);
    UpdateFeedbackLeft(0);
    UpdateFeedbackRight(0);
    UpdateInputLevel(0);
    // The dry gain glides with the new coefficient too; its old increment
    // would settle on the wrong gain.
    UpdateDryWet(0);
    UpdateHighDamp(0);
    UpdateLowDamp(0);
}

// ---- life cycle ----------------------------------------------------------------

void CFx044Dsp::Reset()
{
    // Clears the damping states, the fed-back echoes and the line; the write index, masks and
    // pushed delays are kept.
    CFxDelayDspBase::Reset();
    CrossDelayWork& w = *m_pWork;
    for (int32_t ch = 0; ch < 2; ++ch)
    {
        w.lpState[ch] = 0.0f;
        w.hpState[ch] = 0.0f;
        w.source[ch] = 0.0f;
    }
    std::memset(w.line, 0, sizeof(w.line));
}

void CFx044Dsp::OpenMasks()
{
    // Opens every mask to the full line; Run still ANDs them with kLineMask.
    m_pWork->writeMask = kLineMask;
    m_pWork->readMask[0] = kLineMask;
    m_pWork->readMask[1] = kLineMask;
}

}  // namespace trov::z7163

BREVILON_REGISTER_FX_DSP(trov::z7163::CFx044Dsp, "cd1 ")
