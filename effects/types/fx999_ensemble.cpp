/*
 * Implements the ensemble. The constructor and BindState point m_layout at the working memory,
 * laid out as Work followed by an interleaved delay ring. SetSampleRate fills the oscillator
 * increments and requeues damping, stereo and depth. Run writes each frame into the ring and sums
 * three modulated taps per channel. Parameter and Kinetra slot changes become lane targets through
 * UpdateDamping, UpdateDepth and UpdateStereo, which Run reads back sample by sample with
 * AdvanceLane. Run, the updates that touch working memory, SetSampleRate and Reset check m_layout
 * first, which stays null without a state block.
 */
#include "effects/types/fx999_ensemble.h"

#include <cstring>

#include "effects/dsp/fx_registry.h"
#include "effects/types/family/modulation_family.h"
#include "values/param_value.h"

namespace trov::z7163 {

namespace {

using enum CFx999Dsp::OwnParameter;

// The Update methods queue these lanes and Run advances them; the index ties each producer to its
// reader.
enum
{
    kLaneDamp = 0,   // damping coefficient
    kLaneDepth = 1,  // modulation depth in samples
    kLaneShift = 2,  // the right channel's phase offset
};

// UpdateSlotTarget treats every slot other than kDampSlot as the intensity slot.
constexpr int32_t kDampSlot = 0;
constexpr int32_t kIntensitySlot = 1;
// A full slot amount can move the damping by almost the whole 20..20000 Hz range either way.
constexpr float kDampSlotRange = 19980.0f;  // Hz either way
constexpr float kIntensitySlotRange = 10.0f;

// High Damp defaults to 20001 Hz, above kThruHz, so by default the damping filter is out. Stereo
// and Intensity run 0..10, and 0.1 scales them to 0..1.
const FxParamRow kRows[] = {
    {"High Damp", "Hz", 20.0f, 20001.0f, 20001.0f, &CZ7163FxDsp::FormatFrequencyThru},
    {"Stereo", "", 0.0f, 10.0f, 5.0f, &CZ7163FxDsp::FormatUnsigned2},
    {"Intensity", "", 0.0f, 10.0f, 5.0f, &CZ7163FxDsp::FormatUnsigned2},
};
constexpr FxParamTable kTable(kRows);
// The table needs exactly one row per own parameter, 32 to 34.
static_assert(sizeof(kRows) / sizeof(kRows[0]) == kEnd - kFxNumCommonParameters);

// Only the first two slots are bound; the last two rows are empty.
const FxSlotRow kSlots[kFxNumSlots] = {
    {-kDampSlotRange, kDampSlotRange, "Hz", "Kinetra:High Damp"},
    {-kIntensitySlotRange, kIntensitySlotRange, "", "Kinetra:Intensity"},
    {},
    {},
};

constexpr float kFastHz = 5.2f;
constexpr float kSlowHz = 0.27f;
constexpr float kFastWeight = 0.083327636f;
constexpr float kSlowWeight = 0.99993199f;
constexpr float kThruHz = 20000.0f;
// The longest tap reads kFastWeight + kSlowWeight times the depth back, and
// its interpolation partner one sample more; the depth keeps that inside
// the ring (it only binds above 192 kHz).
constexpr float kMaxDepth = (static_cast<float>(CFx999Dsp::kRingFrames) - 3.0f) / (kFastWeight + kSlowWeight);

// What Reinitialize restores: the voices a third of a cycle apart.
CFx999Dsp::Work InitialWork()
{
    // Zero-initialises everything not set below, including the damping state, the write index and
    // the increments.
    CFx999Dsp::Work w{};
    // kRingFrames is a power of two, so the mask wraps indices into 0..2047.
    w.mask = CFx999Dsp::kRingFrames - 1;
    constexpr uint32_t kStart[CFx999Dsp::kVoices] = {0u, 1431655765u, 2863311530u};
    for (int32_t v = 0; v < CFx999Dsp::kVoices; ++v)
    {
        w.fastWeight[v] = kFastWeight;
        w.slowWeight[v] = kSlowWeight;
        w.fastPhase[v] = kStart[v];
        w.slowPhase[v] = kStart[v];
    }
    return w;
}

// The ring read `delay` samples back from the write index, interpolated.
float Tap(const float* ring, uint32_t writeIndex, uint32_t mask, float delay, int32_t ch)
{
    // A non-negative delay truncates to its whole part n, and r is the fraction in 0..1.
    const auto n = static_cast<uint32_t>(delay);
    const float r = delay - static_cast<float>(n);
    // The write index counts down, so adding n reaches the frame written n samples ago, and
    // unsigned wrap plus the mask carry this across the ring's end. E.g. delay 3.25 at write index
    // 10 blends frames 13 and 14, weighing 14 by 0.25.
    const uint32_t i = writeIndex + n;
    // Frames are interleaved, so channel ch of frame k sits at 2k + ch.
    const float a = ring[(i & mask) * 2 + static_cast<uint32_t>(ch)];
    const float b = ring[((i + 1) & mask) * 2 + static_cast<uint32_t>(ch)];
    return a + (b - a) * r;
}

}  // namespace

CFx999Dsp::CFx999Dsp(FxDspState* state, int32_t capacity) : CFxRunDsp(state, capacity, kTable, kSlots)
{
    // Without a state block m_layout stays null.
    if (GetState())
        m_layout = WorkArea<Layout>();
    LoadDefaults();
}

bool CFx999Dsp::IsIntWord(size_t word)
{
    // Word indices are byte offsets over the 4-byte word. The range from fastPhase to the last
    // slowIncrement spans the four contiguous integer arrays.
    constexpr size_t kMask = offsetof(Work, mask) / 4;
    constexpr size_t kWriteIndex = offsetof(Work, writeIndex) / 4;
    constexpr size_t kFirstPhase = offsetof(Work, fastPhase) / 4;
    constexpr size_t kLastIncrement = offsetof(Work, slowIncrement) / 4 + kVoices - 1;
    return word == kMask || word == kWriteIndex || (word >= kFirstPhase && word <= kLastIncrement);
}

void CFx999Dsp::LoadDefaults()
{
    LoadOwnDefaults();
    // The table's defaults in real units; stereo and intensity go from 0..10 to 0..1.
    m_dampHz = kTable.RealDefault(kHighDamp);
    m_stereo = 0.1f * kTable.RealDefault(kStereo);
    m_intensity = 0.1f * kTable.RealDefault(kIntensity);
}

// ---- processing ------------------------------------------------------------

template <bool Adding>
void CFx999Dsp::Run(float** inputs, float** outputs, int32_t frames)
{
    if (!m_layout)
        return;
    Work& w = m_layout->work;
    float* ring = m_layout->ring;
    RunFrame<Adding>(inputs, outputs, frames, [this, &w, ring](FxFrame& f) {
        const float damp = AdvanceLane(kLaneDamp, FxLaneRule::Offset);
        const float depth = AdvanceLane(kLaneDepth, FxLaneRule::Offset);
        const float shift = AdvanceLane(kLaneShift, FxLaneRule::Offset);

        const uint32_t wi = w.writeIndex;
        const uint32_t mask = w.mask;
        // The frame is written before the taps are read, so a delay of zero reads this frame
        // itself.
        ring[(wi & mask) * 2] = f.cL;
        ring[(wi & mask) * 2 + 1] = f.cR;

        // The shift is a fraction of a cycle, at most a twelfth: well inside int32.
        const auto s = static_cast<uint32_t>(static_cast<int32_t>(shift));
        float wetL = 0.0f;
        float wetR = 0.0f;
        for (int32_t v = 0; v < kVoices; ++v)
        {
            // Signed increments added as unsigned make the phases wrap modulo 2^32, one full
            // cycle.
            const uint32_t pf = w.fastPhase[v] + static_cast<uint32_t>(w.fastIncrement[v]);
            const uint32_t ps = w.slowPhase[v] + static_cast<uint32_t>(w.slowIncrement[v]);
            w.fastPhase[v] = pf;
            w.slowPhase[v] = ps;
            const float wf = w.fastWeight[v];
            const float ws = w.slowWeight[v];
            // Each voice's delay weighs the fast and slow oscillators and scales them by the depth
            // in samples; the right channel reads the same oscillators offset by s.
            const float delayL = (wf * LfoParabola(pf) + ws * LfoParabola(ps)) * depth;
            const float delayR = (wf * LfoParabola(pf + s) + ws * LfoParabola(ps + s)) * depth;
            wetL += Tap(ring, wi, mask, delayL, 0);
            wetR += Tap(ring, wi, mask, delayR, 1);
        }

        // High-frequency damping of the sum.
        f.wL = RunDampLowPass(wetL, damp, w.dampState[0]);
        f.wR = RunDampLowPass(wetR, damp, w.dampState[1]);
        // Counting the write index down makes Tap's positive offsets point into the past.
        w.writeIndex = wi - 1;
    });
}

// ---- parameters --------------------------------------------------------------

void CFx999Dsp::UpdateSlotTarget(int32_t slot, int32_t sampleOffset)
{
    if (slot == kDampSlot)
        UpdateDamping(sampleOffset);
    else  // kIntensitySlot
        UpdateDepth(sampleOffset);
}

float CFx999Dsp::SetOwnParameter(int32_t index, float x, float v, int32_t sampleOffset)
{
    switch (index)
    {
    case kHighDamp:
        m_dampHz = v;
        UpdateDamping(sampleOffset);
        break;
    case kStereo:
        m_stereo = 0.1f * v;
        UpdateStereo(sampleOffset);
        break;
    default:
        m_intensity = 0.1f * v;
        UpdateDepth(sampleOffset);
        break;
    }
    // Returns the normalized value it was given, not the real one.
    return x;
}

// ---- derived values ------------------------------------------------------------

void CFx999Dsp::UpdateDamping(int32_t sampleOffset)
{
    if (!m_layout)
        return;
    float c = 0.0f;
    // At the top of the range the filter is out, whatever slot 0 does.
    if (m_dampHz <= kThruHz)
    {
        const float a = SlotAmount(kDampSlot);
        // The modulated frequency is clamped to 20..kThruHz before the coefficient is derived.
        c = DampCoefficient(FxClamp(a * KinetraModulation(kDampSlot) + m_dampHz, 20.0f, kThruHz), SampleRate());
    }
    Work& w = m_layout->work;
    // dampCoef keeps the last value in working memory, while Run takes its coefficient from the
    // lane.
    FxStore(w.dampCoef[0], c);
    FxStore(w.dampCoef[1], c);
    QueueLane(kLaneDamp, c, sampleOffset, FxLaneRule::Offset);
}

void CFx999Dsp::UpdateDepth(int32_t sampleOffset)
{
    const float a = SlotAmount(kIntensitySlot);
    // The slot moves intensity by a tenth of its amount times its modulation, clamped to 0..1.
    const float i = FxClamp(0.1f * a * KinetraModulation(kIntensitySlot) + m_intensity, 0.0f, 1.0f);
    // 1.6 ms at intensity 0 to 6.4 ms at 1.
    const float samples = (0.375f * i + 0.125f) * 0.0128f * SampleRate();
    // The cap keeps the longest tap and its interpolation partner inside the ring.
    QueueLane(kLaneDepth, samples < kMaxDepth ? samples : kMaxDepth, sampleOffset, FxLaneRule::Offset);
}

void CFx999Dsp::UpdateStereo(int32_t sampleOffset)
{
    // Up to a twelfth of a cycle at Stereo 10.
    QueueLane(kLaneShift, m_stereo * m_stereo / 6.0f * 2147483648.0f, sampleOffset, FxLaneRule::Offset);
}

// ---- rate and life cycle ----------------------------------------------------------

void CFx999Dsp::SetSampleRate(float rate)
{
    CZ7163FxDsp::SetSampleRate(rate);
    if (!m_layout)
        return;
    Work& w = m_layout->work;
    // Both increments depend on the rate, so each voice's increments are rewritten and every
    // rate-dependent lane is requeued.
    const int32_t fast = LfoIncrement(kFastHz, SampleRate());
    const int32_t slow = LfoIncrement(kSlowHz, SampleRate());
    for (int32_t v = 0; v < kVoices; ++v)
    {
        FxStore(w.fastIncrement[v], fast);
        FxStore(w.slowIncrement[v], slow);
    }
    UpdateDamping(0);
    UpdateStereo(0);
    UpdateDepth(0);
}

void CFx999Dsp::Reset()
{
    CZ7163FxDsp::Reset();
    if (!m_layout)
        return;
    // The oscillators run on where they are.
    std::memset(m_layout->ring, 0, sizeof(m_layout->ring));
    m_layout->work.dampState[0] = 0.0f;
    m_layout->work.dampState[1] = 0.0f;
}

void CFx999Dsp::Reinitialize()
{
    CZ7163FxDsp::Reinitialize();
    // Restores the phases, weights and mask before Reset clears the ring.
    if (m_layout)
        m_layout->work = InitialWork();
    Reset();
}

void CFx999Dsp::BindState(FxDspState* state)
{
    CZ7163FxDsp::BindState(state);
    // A null state keeps the old layout, and the defaults load either way.
    if (state)
        m_layout = WorkArea<Layout>();
    LoadDefaults();
}

}  // namespace trov::z7163

BREVILON_REGISTER_FX_DSP(trov::z7163::CFx999Dsp, "dren")
