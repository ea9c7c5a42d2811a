/*
 * Runs a stereo phaser. Each sample, the input plus damped resonance feedback passes through four
 * all-pass stages whose shared coefficient the LFO sweeps around the manual setting. Stage
 * memories live in a four-entry ring indexed by a descending write index, so the entry step
 * samples back holds each stage's previous input and output. SetSampleRate picks step from the
 * rate. Depth is queued on a smoothing lane that combines the Depth parameter with Kinetra slot 1,
 * while manual, resonance and damping are pushed as events into Work.
 */
#include "effects/types/fx023_phaser.h"

#include "effects/dsp/fx_math.h"
#include "effects/dsp/fx_registry.h"
#include "values/param_value.h"

namespace trov::z7163 {

namespace {

using enum CFx023Dsp::OwnParameter;

enum
{
    kLaneDepth = 0,  // the sweep depth, 0..2
    kLaneDry = 1,    // dry gain of the bipolar law
};

constexpr int32_t kDepthSlot = 1;  // Kinetra slot 1 adds to the depth

// Rows follow OwnParameter from kFirstLfo: the eight LFO rows, then Manual, Depth, Resonance and
// High Damp. Only their count is asserted.
const FxParamRow kRows[] = {
    ModLfoRow(kModLfoWaveform, 0.0f),
    ModLfoRow(kModLfoShape, -50.0f),
    ModLfoRow(kModLfoPhase, 90.0f),
    ModLfoRow(kModLfoFreq, 35.0f),
    ModLfoRow(kModLfoSync, 0.0f),
    ModLfoRow(kModLfoTempo, 19.0f),
    ModLfoRow(kModLfoNote, 6.0f),
    ModLfoRow(kModLfoTimes, 1.0f),
    {"Manual", "", 0.0f, 100.0f, 90.0f, &CZ7163FxDsp::FormatUnsigned1Wide},
    {"Depth", "", 0.0f, 100.0f, 30.0f, &CZ7163FxDsp::FormatUnsigned1Wide},
    {"Resonance", "", -100.0f, 100.0f, 40.0f, &CZ7163FxDsp::FormatSigned1Wide},
    {"High Damp", "Hz", 0.0f, 20001.0f, 20001.0f, &CZ7163FxDsp::FormatFrequencyThru},
};
constexpr FxParamTable kTable(kRows);
static_assert(sizeof(kRows) / sizeof(kRows[0]) == kEnd - kFxNumCommonParameters);

// Slot 0 moves the LFO rate and slot 1 the depth over -100..100; UpdateSlotTarget routes them.
const FxSlotRow kSlots[kFxNumSlots] = {
    LfoRateSlot("Kinetra:LFO Freq"),
    {-100.0f, 100.0f, "", "Kinetra:Depth"},
    {},
    {},
};
constexpr FxCommonRow kCommon[] = {
    {1, nullptr, nullptr, 0.75f},  // dry/wet +50 on the bipolar scale
};
constexpr float kResonanceScale = 0.999969482421875f;
// A damping frequency of 0 would freeze the resonance low-pass on whatever
// it holds and feed that back for ever; 20 Hz is the lowest it runs at.
constexpr float kMinHighDamp = 20.0f;
// The coefficient stays off +-1, where an all-pass pole would sit on the
// unit circle.
constexpr float kMaxCoefficient = 0.9999f;

CFx023Dsp::Work InitialWork()
{
    // Ring, stage memories and coefficients start at zero. Mask 3 wraps the index over the four
    // entries, and step 1 holds until SetSampleRate stores the step for the rate.
    CFx023Dsp::Work w{};
    w.mask = CFx023Dsp::kRingEntries - 1;
    w.step = 1;
    return w;
}

}  // namespace

CFx023Dsp::CFx023Dsp(FxDspState* state, int32_t capacity)
    : CFxRunDsp(state, capacity, kTable, kSlots, kCommon, kFirstLfo, kLaneDry, &FormatThreeDecimals)
{
    Attach(GetState());
}

void CFx023Dsp::Attach(FxDspState* state)
{
    if (state)
    {
        m_work = WorkArea<Work>();
        SetLfoWords(&m_work->lfo);
    }
    LoadDefaults();
}

// Word indices are 4-byte offsets into Work. The result is true for the LFO's integer words and
// for the run from writeIndex through step, which includes mask.
bool CFx023Dsp::IsIntWord(size_t word)
{
    constexpr size_t kTriangle = offsetof(Work, lfo) / 4 + offsetof(FxModLfoWords, triangle) / 4;
    constexpr size_t kIncrement = offsetof(Work, lfo) / 4 + offsetof(FxModLfoWords, increment) / 4;
    constexpr size_t kPhase = offsetof(Work, lfo) / 4 + offsetof(FxModLfoWords, phase) / 4;
    constexpr size_t kWriteIndex = offsetof(Work, writeIndex) / 4;
    constexpr size_t kStep = offsetof(Work, step) / 4;
    return word == kTriangle || word == kTriangle + 1 || (word >= kIncrement && word <= kPhase) ||
           (word >= kWriteIndex && word <= kStep);
}

// For example, 48000 Hz gives 1, 96000 gives 2, 144000 gives 3 and 192000 gives 4.
int32_t CFx023Dsp::StepForRate(float rate)
{
    if (rate < 72000.0f)
        return 1;
    if (rate < 120000.0f)
        return 2;
    return rate < 168000.0f ? 3 : 4;
}

void CFx023Dsp::LoadDefaults()
{
    LoadSweepDefaults();
    // Uses Default rather than RealDefault, matching SetOwnParameter, which stores x rather than v
    // for kDepth.
    m_depth = kTable.Default(kDepth);
    m_highDamp = kTable.RealDefault(kHighDamp);
}

// ---- processing ------------------------------------------------------------

template <bool Adding>
void CFx023Dsp::Run(float** inputs, float** outputs, int32_t frames)
{
    if (!m_work)
        return;
    Work& w = *m_work;
    RunFrame<Adding>(inputs, outputs, frames, [this, &w](FxFrame& f) {
        const float depth = AdvanceLane(kLaneDepth, FxLaneRule::Offset);
        f.dry = AdvanceLane(kLaneDry, FxLaneRule::Offset);

        // The memories of `step` samples ago, taken before this sample's
        // entry is written: with a step of 4 it is the same entry.
        const uint32_t wi = w.writeIndex;
        const uint32_t mask = w.mask;
        // The index counts down, so wi + step is the entry written step samples ago: with step 2
        // and wi 5, prev is entry 3 and cur entry 1. prev is a copy because with step 4 cur
        // overwrites that same entry.
        const Entry prev = w.ring[(wi + static_cast<uint32_t>(FxLoad(w.step))) & mask];
        Entry& cur = w.ring[wi & mask];

        // The wet signal is the fourth stage's output of step samples ago.
        f.wL = prev.stage[3][0];
        f.wR = prev.stage[3][1];

        const uint32_t phase = w.lfo.phase + static_cast<uint32_t>(FxLoad(w.lfo.increment));
        w.lfo.phase = phase;
        const uint32_t phases[2] = {phase, phase + static_cast<uint32_t>(FxLoad(w.lfo.phaseOffset))};
        const float manual = FxLoad(w.manual);
        const float in[2] = {f.cL, f.cR};
        for (int32_t ch = 0; ch < 2; ++ch)
        {
            const float wave = ModLfoWave(w.lfo, ch, phases[ch]);
            const float shape = FxLoad(w.lfo.shape[ch]);
            // g swings around -manual by the shaped wave times depth and is held off the pole.
            // With manual 0.9, depth 0.6, shape 0 and wave 1, g = 0.6 - 0.9 = -0.3; at wave 0 it
            // is -0.9.
            const float g =
                FxClamp(wave * (1.0f + shape - shape * wave) * depth - manual, -kMaxCoefficient, kMaxCoefficient);

            RunDampLowPass(prev.stage[3][ch], FxLoad(w.dampCoef[ch]), w.dampState[ch]);
            const float x = FxClamp(AntiDenormal(in[ch] + FxLoad(w.resonance[ch]) * w.dampState[ch]), -1.0f, 1.0f);
            // Stored as stage 1's input so that, step samples later, it serves as x[n - step].
            cur.input[ch] = x;

            // y[n] = g x[n] + x[n - step] - g y[n - step], four times.
            float s = x;
            float sPrev = prev.input[ch];
            // Each stage's output becomes the next stage's input, and that next stage's old input
            // is the previous stage's old output.
            for (int32_t k = 0; k < 4; ++k)
            {
                const float y = AntiDenormal(g * (s - prev.stage[k][ch]) + sPrev);
                cur.stage[k][ch] = y;
                sPrev = prev.stage[k][ch];
                s = y;
            }
        }
        w.writeIndex = wi - 1;
    });
}

// ---- parameters --------------------------------------------------------------

void CFx023Dsp::UpdateSlotTarget(int32_t slot, int32_t sampleOffset)
{
    // Slot 1 rebuilds the depth; slot 0 and any other slot go to the sweep base.
    if (slot == kDepthSlot)
        UpdateDepth(sampleOffset);
    else
        CFxSweepDsp::UpdateSlotTarget(slot, sampleOffset);
}

// Manual and Depth take x, Resonance and High Damp the real value v; x is returned in every case.
float CFx023Dsp::SetOwnParameter(int32_t index, float x, float v, int32_t sampleOffset)
{
    if (!m_work)
        return x;
    Work& w = *m_work;
    switch (index)
    {
    case kManual:
        PushEvent(sampleOffset, &w.manual, x);
        break;
    case kDepth:
        m_depth = x;
        UpdateDepth(sampleOffset);
        break;
    case kResonance:
        PushEventPair(sampleOffset, w.resonance, v / 100.0f * kResonanceScale);
        break;
    default:
        m_highDamp = v;
        UpdateHighDamp(sampleOffset);
        break;
    }
    return x;
}

// ---- derived values ------------------------------------------------------------

void CFx023Dsp::UpdateDepth(int32_t sampleOffset)
{
    // The slot move is added to the stored depth and the sum held in 0..1 before the depth curve.
    // This only queues a lane, so it runs without a work area.
    const float a = FxClamp(m_depth + SlotPercentMove(kDepthSlot), 0.0f, 1.0f);
    // The sweep spans up to 2 in the coefficient; it glides over 25 ms.
    QueueLane(kLaneDepth, 2.0f * ModDepthCurve(a), sampleOffset, FxLaneRule::Offset);
}

void CFx023Dsp::UpdateHighDamp(int32_t sampleOffset)
{
    // Below 20 Hz, 0 included, the coefficient is computed for 20 Hz.
    if (m_work)
        PushDampCoefficients(sampleOffset, m_work->dampCoef, m_highDamp > kMinHighDamp ? m_highDamp : kMinHighDamp);
}

// ---- rate and life cycle ------------------------------------------------------

void CFx023Dsp::SetSampleRate(float rate)
{
    CFxSweepDsp::SetSampleRate(rate);
    UpdateDepth(0);
    UpdateHighDamp(0);
    // For example, 96000 Hz stores step 2, so the stages look back over a similar time at every
    // rate.
    if (m_work)
        FxStore(m_work->step, StepForRate(SampleRate()));
}

void CFx023Dsp::Reset()
{
    CZ7163FxDsp::Reset();
    if (!m_work)
        return;
    for (Entry& e : m_work->ring)
        e = Entry{};
    for (float& s : m_work->dampState)
        s = 0.0f;
    m_work->lfo.phase = 0;
}

void CFx023Dsp::Reinitialize()
{
    // Replacing Work sets step back to 1 until the next SetSampleRate.
    UpdateDryWet(0);
    if (m_work)
        *m_work = InitialWork();
    Reset();
}

void CFx023Dsp::BindState(FxDspState* state)
{
    CZ7163FxDsp::BindState(state);
    Attach(state);
}

}  // namespace trov::z7163

BREVILON_REGISTER_FX_DSP(trov::z7163::CFx023Dsp, "ps1 ")
