/*
 * Holds the common part of an effect's DSP: default words, a gain table and name tables, the
 * allocation of a state block, and CZ7163FxDsp, which turns common parameter indices into stores
 * on the block's common words. Decode maps an index to a role and a slot, and SetParameter,
 * GetParameter, GetDefaultParameter and GetParameterDisplay all switch on that role. Changes that
 * must land at a sample go through an event queue: pushes with a positive offset wait until
 * ApplyDueEvents reaches them or FlushEvents writes them all. A smoothed change always queues two
 * words, the lane's target and its increment (1 - c) x target, written at the same offset.
 * BindState must clear the queue before it moves to another block, since queued events hold
 * pointers into the old one.
 */
#include "effects/dsp/fx_dsp.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <type_traits>

#include "platform/sys/aligned_memory.h"
#include "values/param_value.h"

namespace trov::z7163 {

const FxDspCommon FxDspDefaultWords = {
    .smoothTarget = {0.0f, 1.0f, 0.7777778f, 0.7777778f},
    .smoothValue = {1.0f, 0.0f, 0.0f, 0.0f},
    .smoothCoef = {0.995f, 0.995f, 0.995f, 0.995f},
    .smoothInc = {0.0f, 0.0f, 0.0f, 0.0f},
    .sampleRate = 48000.0f,
    .blockSize = 256,
    .dryWet = 0.0f,
    .hostTempo = 120.0f,
    .reserved68 = {},
    .inputPeak = {},
    .reserved82 = {},
    .inputPeakRead = {},
    .reserved86 = {},
    .outputPeak = {},
    .reserved90 = {},
    .outputPeakRead = {},
    .reserved94 = {},
    .dryWetSource = 0,
    .dryWetAmount = 0.5f,
    .dryWetValue = 0.5f,
    .dryWetModulation = 0.0f,
    .slotSource = {0, 0, 0, 0},
    .slotAmount = {0.5f, 0.5f, 0.5f, 0.5f},
    .slotValue = {0.5f, 0.5f, 0.5f, 0.5f},
    .slotModulation = {0.0f, 0.0f, 0.0f, 0.0f},
    .laneValue = {0.0f, 0.0f, 0.0f, 0.0f},
    .laneCoef = {0.995f, 0.995f, 0.995f, 0.995f},
    .laneInc = {0.0f, 0.0f, 0.0f, 0.0f},
};

// 10^(dB/20) rounded to float, for the levels in the comments.
const float FxDspGainTable[kFxGainSteps] = {
    0.0f,                                                                   // silence
    0.00158489321f, 0.00251188641f, 0.00398107152f, 0.00630957354f,       // -56 .. -44 dB in 4 dB steps
    0.00999999978f, 0.0158489328f,                                          // -40, -36
    0.0199526232f, 0.0251188651f, 0.0316227749f, 0.0398107171f,           // -34 .. -28 in 2 dB steps
    0.050118722f, 0.0630957335f,                                            // -26, -24
    0.0707945749f, 0.0794328228f, 0.0891250968f, 0.100000001f,             // -23 .. -20 in 1 dB steps
    0.112201847f, 0.125892535f, 0.141253754f, 0.158489317f,                // -19 .. -16
    0.177827939f, 0.199526235f, 0.22387211f, 0.251188636f,                 // -15 .. -12
    0.281838298f, 0.316227764f, 0.354813397f, 0.398107171f,                // -11 .. -8
    0.446683586f, 0.501187205f,                                             // -7, -6
    0.530884445f, 0.562341332f, 0.595662117f, 0.630957365f,                // -5.5 .. -4 in 0.5 dB steps
    0.668343902f, 0.707945764f, 0.749894202f, 0.794328213f,                // -3.5 .. -2
    0.84139514f, 0.891250908f, 0.944060862f, 1.0f,                         // -1.5 .. 0
    1.05925369f, 1.12201846f, 1.18850219f, 1.25892544f,                    // +0.5 .. +2
    1.33352149f, 1.41253757f, 1.49623561f, 1.58489323f,                    // +2.5 .. +4
    1.67880404f, 1.77827942f, 1.88364911f, 1.99526227f,                    // +4.5 .. +6
};

// Indexed by the integer source step that SetParameter stores. Step 0, "Off", is the one that
// RefreshModulation treats as no modulation.
const char* const FxKinetraSourceNames[kFxNumSources] = {
    "Off", "Gate 1", "Gate 1 + Damper", "Gate 2", "Gate 2 + Damper", "Note No.", "Velocity",
    "After Touch", "Joy Stick X", "CC1", "CC2", "CC3", "CC4",
};

// Indexed directly by the common parameter index. The empty entries, and "Effect Type" at 15, are
// indices that Decode maps to Role::None.
const char* const FxCommonParameterNames[kFxNumCommonParameters] = {
    "Effect ON/OFF", "Dry/Wet", "Input Gain", "Output Gain", "Kinetra:Dry/Wet Src", "Kinetra:Dry/Wet Amt",
    "Kinetra:Dry/Wet", "", "", "", "", "", "", "", "", "Effect Type",
    "Kinetra0:Source", "Kinetra0:Amount", "Kinetra0:Value", "",
    "Kinetra1:Source", "Kinetra1:Amount", "Kinetra1:Value", "",
    "Kinetra2:Source", "Kinetra2:Amount", "Kinetra2:Value", "",
    "Kinetra3:Source", "Kinetra3:Amount", "Kinetra3:Value", "",
};

namespace {

// What a common parameter index stands for. The dry/wet modulation (4 to 6)
// and the four Kinetra slots (16 + 4k to 18 + 4k) share the source, amount
// and value roles; slot -1 is the dry/wet modulation.
enum class Role
{
    // Covers indices 7 to 15, indices past the table, negatives, and the fourth index of each slot
    // (19, 23, 27, 31).
    None,
    OnOff,
    DryWet,
    Gain,  // slot 0 input, 1 output
    Source,
    Amount,
    Value,
};

struct CommonParam
{
    Role role;
    int32_t slot;
};

// Indices 0 to 6 are decoded one by one; from 16 on, the offset from 16 gives the role by its
// remainder mod 4 and the slot by its quotient. For example, 25 gives offset 9, so the role is
// Amount (9 % 4 = 1) in slot 2, matching "Kinetra2:Amount".
CommonParam Decode(int32_t index)
{
    constexpr int32_t kFirstSlotParam = 16;
    switch (index)
    {
    case 0:
        return {Role::OnOff, -1};
    case 1:
        return {Role::DryWet, -1};
    case 2:
    case 3:
        return {Role::Gain, index - 2};
    case 4:
        return {Role::Source, -1};
    case 5:
        return {Role::Amount, -1};
    case 6:
        return {Role::Value, -1};
    default:
        break;
    }
    // The bound stops the slot arithmetic from producing a slot past 3 or, for indices below 16, a
    // negative remainder.
    if (index < kFirstSlotParam || index >= kFxNumCommonParameters)
        return {Role::None, -1};
    static constexpr Role kSlotRoles[4] = {Role::Source, Role::Amount, Role::Value, Role::None};
    return {kSlotRoles[(index - kFirstSlotParam) % 4], (index - kFirstSlotParam) / 4};
}

// The words of a Kinetra slot, or of the dry/wet modulation for slot -1.
template <class C>
auto& SourceOf(C& c, int32_t slot)
{
    // Returns a reference, so callers can load or store through it; the template serves both const
    // and mutable blocks. The slot must be -1 or 0 to 3.
    return slot < 0 ? c.dryWetSource : c.slotSource[slot];
}
template <class C>
auto& AmountOf(C& c, int32_t slot)
{
    return slot < 0 ? c.dryWetAmount : c.slotAmount[slot];
}
template <class C>
auto& ValueOf(C& c, int32_t slot)
{
    return slot < 0 ? c.dryWetValue : c.slotValue[slot];
}
template <class C>
auto& ModulationOf(C& c, int32_t slot)
{
    return slot < 0 ? c.dryWetModulation : c.slotModulation[slot];
}

// One word, or every word of an array, stored whole.
template <class T>
void StoreWords(T& dst, const T& src)
{
    // Arrays are stored element by element, so every store is a single word through FxStore.
    if constexpr (std::is_array_v<T>)
        for (size_t i = 0; i < std::extent_v<T>; ++i)
            FxStore(dst[i], src[i]);
    else
        FxStore(dst, src);
}

// The common words of src into dst, word by word: other threads read the
// words of a state block (the texts of the live values) while it is bound
// afresh.
void StoreCommonWords(FxDspCommon& dst, const FxDspCommon& src)
{
    // The size check makes any new field in FxDspCommon fail to compile until it gets its own line
    // below and is copied too.
    static_assert(sizeof(FxDspCommon) == 80 * 4, "every word below");
    StoreWords(dst.smoothTarget, src.smoothTarget);
    StoreWords(dst.smoothValue, src.smoothValue);
    StoreWords(dst.smoothCoef, src.smoothCoef);
    StoreWords(dst.smoothInc, src.smoothInc);
    StoreWords(dst.sampleRate, src.sampleRate);
    StoreWords(dst.blockSize, src.blockSize);
    StoreWords(dst.dryWet, src.dryWet);
    StoreWords(dst.hostTempo, src.hostTempo);
    StoreWords(dst.reserved68, src.reserved68);
    StoreWords(dst.inputPeak, src.inputPeak);
    StoreWords(dst.reserved82, src.reserved82);
    StoreWords(dst.inputPeakRead, src.inputPeakRead);
    StoreWords(dst.reserved86, src.reserved86);
    StoreWords(dst.outputPeak, src.outputPeak);
    StoreWords(dst.reserved90, src.reserved90);
    StoreWords(dst.outputPeakRead, src.outputPeakRead);
    StoreWords(dst.reserved94, src.reserved94);
    StoreWords(dst.dryWetSource, src.dryWetSource);
    StoreWords(dst.dryWetAmount, src.dryWetAmount);
    StoreWords(dst.dryWetValue, src.dryWetValue);
    StoreWords(dst.dryWetModulation, src.dryWetModulation);
    StoreWords(dst.slotSource, src.slotSource);
    StoreWords(dst.slotAmount, src.slotAmount);
    StoreWords(dst.slotValue, src.slotValue);
    StoreWords(dst.slotModulation, src.slotModulation);
    StoreWords(dst.laneValue, src.laneValue);
    StoreWords(dst.laneCoef, src.laneCoef);
    StoreWords(dst.laneInc, src.laneInc);
}

void FillConstants(FxDspState* state)
{
    // Each of the 12 values is copied into all four lanes of its row in state->constants.
    const float rows[12] = {
        0.0f, 1.0f, -1.0f, 0.5f, -0.5f, 2.0f, -2.0f,
        std::bit_cast<float>(0x7FFFFFFFu), std::bit_cast<float>(0x80000000u),
        kFxAntiDenormal, 2147483648.0f, 4.656613e-10f,
    };
    for (int r = 0; r < 12; ++r)
        for (int lane = 0; lane < 4; ++lane)
            state->constants[r][lane] = rows[r];
}

float SourceToNormalized(int32_t source)
{
    // Gives the normalized value of a source step, the form in which sources are reported to the
    // host.
    return StepToNormalized(source, kFxNumSources, 0);
}

}  // namespace

FxDspState* CreateFxDspState()
{
    // The block comes zeroed with its pages present, so no audio runs into
    // a page fault on the working memory.
    auto* state = static_cast<FxDspState*>(brevilon::sys::ResidentAlloc(sizeof(FxDspState), alignof(FxDspState)));
    // On a failed allocation nothing is filled; otherwise constants come first, then the default
    // common words.
    if (!state)
        return nullptr;
    FillConstants(state);
    state->common = FxDspDefaultWords;
    return state;
}

// Only the part before the work area is made resident here; CommitFxDspWork commits the work area
// and ReleaseFxDspWork decommits it.
FxDspState* ReserveFxDspState()
{
    // The work area must be the last member, so the reserved tail of kFxWorkBytes covers it
    // exactly.
    static_assert(offsetof(FxDspState, work) + kFxWorkBytes == sizeof(FxDspState));
    auto* state =
        static_cast<FxDspState*>(brevilon::sys::ReserveResident(offsetof(FxDspState, work), kFxWorkBytes));
    if (!state)
        return nullptr;
    FillConstants(state);
    state->common = FxDspDefaultWords;
    return state;
}

bool CommitFxDspWork(FxDspState* state)
{
    // A null state reports false without calling into the platform.
    return state && brevilon::sys::CommitResidentBody(state);
}

void ReleaseFxDspWork(FxDspState* state)
{
    brevilon::sys::DecommitResidentBody(state);
}

bool IsFxDspWorkCommitted(const FxDspState* state)
{
    return state && brevilon::sys::IsResidentBodyCommitted(state);
}

void FreeFxDspState(FxDspState* state)
{
    brevilon::sys::ResidentFree(state);
}

// The capacity is clamped to at least 1. The gain copies start from the default targets of the two
// gain lanes.
CZ7163FxDsp::CZ7163FxDsp(FxDspState* state, int32_t capacity)
    : m_pState(state),
      m_iCapacity(capacity < 1 ? 1 : capacity),
      m_fGainParam{FxDspDefaultWords.smoothTarget[kFxLaneInGain], FxDspDefaultWords.smoothTarget[kFxLaneOutGain]}
{
    // Allocated without throwing; a null queue makes every push write at once in QueueEvent.
    m_pEvents = new (std::nothrow) FxParamEvent[m_iCapacity];
    // Without a block given, the object creates one and owns it.
    if (!m_pState)
    {
        m_pOwnedState = CreateFxDspState();
        m_pState = m_pOwnedState;
    }
}

CZ7163FxDsp::~CZ7163FxDsp()
{
    // Only the self-created block is freed; a block passed in remains the caller's.
    FreeFxDspState(m_pOwnedState);
    delete[] m_pEvents;
}

float CZ7163FxDsp::SanitizeParameter(float value)
{
    return SanitizeNormalized(value);
}

void CZ7163FxDsp::CopyText(char* text, const char* s)
{
    // A null destination is ignored and a null source gives an empty string; output is cut to
    // kFxTextSize.
    if (text)
        std::snprintf(text, kFxTextSize, "%s", s ? s : "");
}

// ---- events ------------------------------------------------------------

void CZ7163FxDsp::WriteEvent(const FxParamEvent& e)
{
    // The kind decides how the target is read. A quad event writes four floats from values; an int
    // event carries the integer's bits in the float field and turns them back; any other kind is
    // one float store.
    if (e.kind == kFxEventQuad)
    {
        auto* words = static_cast<float*>(e.target);
        for (int k = 0; k < 4; ++k)
            FxStore(words[k], e.values[k]);
    }
    else if (e.kind == kFxEventInt)
    {
        FxStore(*static_cast<int32_t*>(e.target), std::bit_cast<int32_t>(e.value));
    }
    else
    {
        FxStore(*static_cast<float*>(e.target), e.value);
    }
}

void CZ7163FxDsp::QueueEvent(const FxParamEvent& e)
{
    // Due now, or no queue to wait in: the write happens at once.
    if (e.sampleOffset <= 0 || !m_pEvents)
    {
        WriteEvent(e);
        return;
    }
    // A full queue is written out early, all pending events at once whatever their offsets, so the
    // new event always finds room.
    if (m_iCount >= m_iCapacity)
        FlushEvents();
    m_pEvents[m_iCount++] = e;
}

void CZ7163FxDsp::PushEvent(int32_t sampleOffset, float* target, float value)
{
    // A null target is dropped without an event.
    if (target)
        QueueEvent({sampleOffset, kFxEventWord, target, value, {}});
}

void CZ7163FxDsp::PushEventInt(int32_t sampleOffset, int32_t* target, int32_t value)
{
    // The integer travels bit for bit in the float field; WriteEvent reverses the cast.
    if (target)
        QueueEvent({sampleOffset, kFxEventInt, target, std::bit_cast<float>(value), {}});
}

void CZ7163FxDsp::PushEventPair(int32_t sampleOffset, float* words, float value)
{
    if (!words)
        return;
    // Two separate events with the same value and offset, one for each adjacent word.
    PushEvent(sampleOffset, &words[0], value);
    PushEvent(sampleOffset, &words[1], value);
}

void CZ7163FxDsp::PushEvent4(int32_t sampleOffset, float* target, const float values[4])
{
    // The four values are copied into the event at push time, so the caller's array need not
    // outlive the call.
    if (target && values)
        QueueEvent({sampleOffset, kFxEventQuad, target, 0.0f, {values[0], values[1], values[2], values[3]}});
}

void CZ7163FxDsp::FlushEvents()
{
    // Starts at the read index, so events already applied by ApplyDueEvents are not written twice.
    for (int32_t i = m_iReadIndex; i < m_iCount; ++i)
        WriteEvent(m_pEvents[i]);
    ClearEvents();
}

int32_t CZ7163FxDsp::ApplyDueEvents(int32_t i)
{
    // Writes events in queue order while each is due at sample i and stops at the first later one,
    // so pushes must come in nondecreasing offsets. For example, with offsets 10 and 40 and i =
    // 32, only the first is written and the read index moves to 1.
    while (m_iReadIndex < m_iCount && m_pEvents[m_iReadIndex].sampleOffset <= i)
        WriteEvent(m_pEvents[m_iReadIndex++]);
    return NextEventOffset();
}

void CZ7163FxDsp::ClearEvents()
{
    // Pending events are dropped unwritten.
    m_iReadIndex = 0;
    m_iCount = 0;
}

// ---- smoothing and the dry/wet law ------------------------------------

void CZ7163FxDsp::QueueSmoother(int32_t lane, float target, int32_t sampleOffset)
{
    // c is the lane's coefficient at push time. With c = 0.995 and target 1, the increment is
    // 0.005 plus kFxAntiDenormal. SetSampleRate recomputes the increments with the same formula.
    FxDspCommon& cm = m_pState->common;
    const float c = FxLoad(cm.smoothCoef[lane]);
    PushEvent(sampleOffset, &cm.smoothTarget[lane], target);
    PushEvent(sampleOffset, &cm.smoothInc[lane], (1.0f - c) * target + kFxAntiDenormal);
}

void CZ7163FxDsp::QueueLane(int32_t lane, float target, int32_t sampleOffset, FxLaneRule rule)
{
    // Lanes outside 0 to 3 are ignored. Only the increment is queued; no target word is written.
    if (lane < 0 || lane > 3)
        return;
    FxDspCommon& cm = m_pState->common;
    const float c = FxLoad(cm.laneCoef[lane]);
    float k = (1.0f - c) * target;
    // Only the Offset rule adds kFxAntiDenormal; other rules queue the plain (1 - c) x target.
    if (rule == FxLaneRule::Offset)
        k = k + kFxAntiDenormal;
    PushEvent(sampleOffset, &cm.laneInc[lane], k);
}

float CZ7163FxDsp::EffectiveDryWet() const
{
    const FxDspCommon& cm = m_pState->common;
    // Example: dry/wet 0.3, amount 0.75 and modulation 0.5 give 0.3 + 0.5 x 0.5 = 0.55.
    const float m = FxLoad(cm.dryWet) + (2.0f * FxLoad(cm.dryWetAmount) - 1.0f) * FxLoad(cm.dryWetModulation);
    // The negated test also sends NaN to 0.
    if (!(m > 0.0f))
        return 0.0f;
    return m < 1.0f ? m : 1.0f;
}

void CZ7163FxDsp::UpdateDryWet(int32_t sampleOffset)
{
    QueueSmoother(kFxLaneMix, EffectiveDryWet(), sampleOffset);
}

void CZ7163FxDsp::UpdateDryWetShaped(int32_t sampleOffset, int32_t dryLane, FxLaneRule rule)
{
    const float m = EffectiveDryWet();
    // Both curves meet at 0.75 when m is 0.5. At m = 0 the result is wet 0 and dry 1; at m = 1 it
    // is wet 1 and dry 0.
    const float wet = m < 0.5f ? 1.5f * m : 0.5f * m + 0.5f;
    const float dry = m < 0.5f ? 1.0f - 0.5f * m : 1.5f - 1.5f * m;
    QueueSmoother(kFxLaneMix, wet, sampleOffset);
    QueueLane(dryLane, dry, sampleOffset, rule);
}

void CZ7163FxDsp::UpdateKinetraSlot(int32_t slot)
{
    // Slots outside 0 to kFxNumSlots - 1 are ignored.
    if (slot >= 0 && slot < kFxNumSlots)
        RefreshModulation(slot);
}

void CZ7163FxDsp::UpdateKinetraDryWet()
{
    RefreshModulation(-1);
}

void CZ7163FxDsp::RefreshModulation(int32_t slot)
{
    // Bipolar around the middle of the value, and nothing while the source is off.
    FxDspCommon& cm = m_pState->common;
    // Example: a value of 0.8 gives 0.6 with any source but 0; with source 0 the modulation is 0
    // whatever the value.
    const float mod = FxLoad(SourceOf(cm, slot)) != 0 ? 2.0f * FxLoad(ValueOf(cm, slot)) - 1.0f : 0.0f;
    FxStore(ModulationOf(cm, slot), mod);
}

// ---- parameters ----------------------------------------------------------

float CZ7163FxDsp::SetParameter(int32_t index, float value, int32_t sampleOffset)
{
    const CommonParam p = Decode(index);
    // Returned unsanitized, since nothing is stored.
    if (p.role == Role::None)
        return value;  // unused indices, the effect type and the type's own: nothing here
    value = SanitizeParameter(value);
    FxDspCommon& cm = m_pState->common;
    switch (p.role)
    {
    case Role::OnOff:
    {
        // Snapped at 0.5, so the host gets back exactly 0 or 1.
        const float off = value >= 0.5f ? 1.0f : 0.0f;
        QueueSmoother(kFxLaneBypass, off, sampleOffset);
        return off;
    }
    case Role::DryWet:
        FxStore(cm.dryWet, value);
        UpdateDryWet(sampleOffset);
        return value;
    case Role::Gain:
        // The normalized value is kept for GetParameter; the lane's target is the table gain at
        // the quantized step, where step 0 is silence.
        FxStore(m_fGainParam[p.slot], value);
        QueueSmoother(kFxLaneInGain + p.slot, FxDspGainTable[Quantize(value, kFxGainSteps, 0)], sampleOffset);
        return value;
    case Role::Source:
        // Stored as an integer step; the return below reports the snapped step rather than the
        // value passed.
        FxStore(SourceOf(cm, p.slot), static_cast<int32_t>(Quantize(value, kFxNumSources, 0)));
        break;
    case Role::Amount:
        FxStore(AmountOf(cm, p.slot), value);
        // A slot amount is only stored, with no lane update; only the dry/wet amount recomputes
        // the mix.
        if (p.slot < 0)
            UpdateDryWet(sampleOffset);
        return value;
    case Role::Value:
        FxStore(ValueOf(cm, p.slot), value);
        break;
    case Role::None:
        break;
    }
    // A new source or value: the modulation follows, and with it the mix.
    if (p.slot < 0)
    {
        // The modulation word must be refreshed first, because EffectiveDryWet reads it.
        UpdateKinetraDryWet();
        UpdateDryWet(sampleOffset);
    }
    else
    {
        UpdateKinetraSlot(p.slot);
    }
    return p.role == Role::Source ? SourceToNormalized(FxLoad(SourceOf(cm, p.slot))) : value;
}

float CZ7163FxDsp::GetParameter(int32_t index)
{
    const CommonParam p = Decode(index);
    const FxDspCommon& cm = m_pState->common;
    switch (p.role)
    {
    // Dry/wet and gain are read from their stored words; every other role goes through CommonValue
    // on the live block.
    case Role::DryWet:
        return FxLoad(cm.dryWet);
    case Role::Gain:
        return FxLoad(m_fGainParam[p.slot]);
    default:
        return CommonValue(cm, index);
    }
}

float CZ7163FxDsp::GetDefaultParameter(int32_t index)
{
    const CommonParam p = Decode(index);
    const FxDspCommon& d = FxDspDefaultWords;
    switch (p.role)
    {
    // The defaults for dry/wet and gain are the default targets of their smoothing lanes, not
    // stored words.
    case Role::DryWet:
        return d.smoothTarget[kFxLaneMix];
    case Role::Gain:
        return d.smoothTarget[kFxLaneInGain + p.slot];
    default:
        return CommonValue(d, index);
    }
}

float CZ7163FxDsp::CommonValue(const FxDspCommon& c, int32_t index)
{
    const CommonParam p = Decode(index);
    switch (p.role)
    {
    case Role::OnOff:
        // Reported as the bypass lane's target, which the setter keeps at 0 or 1.
        return FxLoad(c.smoothTarget[kFxLaneBypass]);
    case Role::Source:
        return SourceToNormalized(FxLoad(SourceOf(c, p.slot)));
    case Role::Amount:
        return FxLoad(AmountOf(c, p.slot));
    case Role::Value:
        return FxLoad(ValueOf(c, p.slot));
    default:
        return 0.0f;
    }
}

void CZ7163FxDsp::GetParameterLabel(int32_t index, char* text)
{
    // Only the two gain parameters carry a unit.
    CopyText(text, Decode(index).role == Role::Gain ? "dB" : "");
}

void CZ7163FxDsp::GetParameterName(int32_t index, char* text)
{
    // Out-of-range indices give an empty name instead of reading past the table.
    const bool known = index >= 0 && index < kFxNumCommonParameters;
    CopyText(text, known ? FxCommonParameterNames[index] : "");
}

void CZ7163FxDsp::GetParameterDisplay(int32_t index, char* text, float value)
{
    if (!text)
        return;
    // Cleared first, so roles that format nothing leave an empty string.
    text[0] = '\0';
    const CommonParam p = Decode(index);
    value = SanitizeParameter(value);
    switch (p.role)
    {
    case Role::OnOff:
        CopyText(text, IsOn(value) ? "Off" : "On");
        break;
    case Role::DryWet:
    {
        const int q = Quantize(value, 101, 0);
        // Shown as dry:wet percent; for example q = 30 gives "070:030".
        std::snprintf(text, kFxTextSize, "%03d:%03d", 100 - q, q);
        break;
    }
    case Role::Gain:
        FormatDecibel(FxDspGainTable[Quantize(value, kFxGainSteps, 0)], text);
        break;
    case Role::Source:
        // The source the setter would choose for this value.
        CopyText(text, FxKinetraSourceNames[Quantize(value, kFxNumSources, 0)]);
        break;
    case Role::Amount:
        // Maps 0 to 1 onto -100 to +100; for example, 0.75 shows as 50.
        FormatSigned1Wide(200.0f * value - 100.0f, text);
        break;
    case Role::Value:
        // The live modulation, not the value passed.
        FormatSigned1Wide(FxLoad(ModulationOf(m_pState->common, p.slot)), text);
        break;
    case Role::None:
        break;
    }
}

bool CZ7163FxDsp::StringToParameter(int32_t, const char*)
{
    // No text is parsed; every call reports failure.
    return false;
}

// ---- reserved slots -----------------------------------------------------

float CZ7163FxDsp::ReservedA()
{
    return 0.0f;
}

int32_t CZ7163FxDsp::ReservedB()
{
    return 6;
}

void CZ7163FxDsp::ReservedC() {}

float CZ7163FxDsp::ReservedD()
{
    return 0.0f;
}

void CZ7163FxDsp::ReservedE() {}

// ---- tempo, rate, block size -------------------------------------------

void CZ7163FxDsp::SetTempo(float bpm, int32_t)
{
    // Hosts may report nothing useful; keep the last good tempo then.
    if (!std::isfinite(bpm) || bpm <= 0.0f)
        return;
    // Clamped to 20 to 400 bpm; for example, 500 is stored as 400.
    bpm = bpm < 20.0f ? 20.0f : (bpm > 400.0f ? 400.0f : bpm);
    FxStore(m_pState->common.hostTempo, bpm);
}

void CZ7163FxDsp::SetSampleRate(float rate)
{
    if (!std::isfinite(rate) || rate <= 0.0f)
        return;
    // Clamped to 8 kHz to 384 kHz before the coefficients are derived.
    rate = rate < 8000.0f ? 8000.0f : (rate > 384000.0f ? 384000.0f : rate);
    FxDspCommon& cm = m_pState->common;
    FxStore(cm.sampleRate, rate);
    // A step decays to 2^-23 of its size in 25 ms.
    const float samples = 0.025f * rate;
    // c = (2^-23)^(1/samples), so c raised to samples is 2^-23. At 48 kHz, samples is 1200 and c
    // is about 0.9868.
    const float c = static_cast<float>(std::pow(1.0 / 8388608.0, 1.0 / static_cast<double>(samples)));
    for (int lane = 0; lane < 4; ++lane)
    {
        FxStore(cm.smoothCoef[lane], c);
        FxStore(cm.laneCoef[lane], c);
        // The increments depend on c, so they are redone from the current targets; laneInc keeps
        // its old value until the next QueueLane.
        FxStore(cm.smoothInc[lane], (1.0f - c) * FxLoad(cm.smoothTarget[lane]) + kFxAntiDenormal);
    }
}

void CZ7163FxDsp::SetBlockSize(int32_t frames)
{
    // Stored as given, without a range check.
    FxStore(m_pState->common.blockSize, frames);
}

// ---- peaks and meters ----------------------------------------------------

float CZ7163FxDsp::GetInputPeak(int32_t channel)
{
    if (channel < 0 || channel > 1)
        return 0.0f;
    FxDspCommon& cm = m_pState->common;
    const float peak = FxLoad(cm.inputPeak[channel]);
    // The read flag lets ReleaseReadPeaks clear only peaks that have been reported.
    FxStore(cm.inputPeakRead[channel], int32_t{1});
    return peak;
}

float CZ7163FxDsp::GetOutputPeak(int32_t channel)
{
    if (channel < 0 || channel > 1)
        return 0.0f;
    FxDspCommon& cm = m_pState->common;
    const float peak = FxLoad(cm.outputPeak[channel]);
    FxStore(cm.outputPeakRead[channel], int32_t{1});
    return peak;
}

void CZ7163FxDsp::ReleaseReadPeaks()
{
    FxDspCommon& cm = m_pState->common;
    for (int ch = 0; ch < 2; ++ch)
    {
        // Unread peaks survive, so a peak is not lost before a meter has shown it.
        if (FxLoad(cm.inputPeakRead[ch]))
        {
            FxStore(cm.inputPeakRead[ch], int32_t{0});
            FxStore(cm.inputPeak[ch], 0.0f);
        }
        if (FxLoad(cm.outputPeakRead[ch]))
        {
            FxStore(cm.outputPeakRead[ch], int32_t{0});
            FxStore(cm.outputPeak[ch], 0.0f);
        }
    }
}

// Zeroes the peaks but leaves the read flags as they are.
void CZ7163FxDsp::ResetPeaks()
{
    FxDspCommon& cm = m_pState->common;
    for (int ch = 0; ch < 2; ++ch)
    {
        FxStore(cm.inputPeak[ch], 0.0f);
        FxStore(cm.outputPeak[ch], 0.0f);
    }
}

float CZ7163FxDsp::GetMeter(int32_t)
{
    return 0.0f;
}

// ---- life cycle ----------------------------------------------------------

void CZ7163FxDsp::Reset()
{
    FxDspCommon& cm = m_pState->common;
    // Start bypassed and silent: the first 25 ms glide from the dry input
    // to the processed signal.
    cm.smoothValue[kFxLaneBypass] = 1.0f;
    cm.smoothValue[kFxLaneMix] = 0.0f;
    cm.smoothValue[kFxLaneInGain] = 0.0f;
    cm.smoothValue[kFxLaneOutGain] = 0.0f;
    // Pending events are written, not dropped, so queued targets land before the next block.
    ResetPeaks();
    FlushEvents();
}

void CZ7163FxDsp::Reinitialize()
{
    // Offset 0 makes the mix target and its increment be written at once.
    UpdateDryWet(0);
}

float CZ7163FxDsp::MapDisplayValue(float value)
{
    return value;
}

int32_t CZ7163FxDsp::GetGraphBands(BiquadCoefficients*, int32_t) const
{
    return 0;
}

void CZ7163FxDsp::BindState(FxDspState* state)
{
    // A null block is ignored and the current one is kept.
    if (!state)
        return;
    // Pending events point into the block being left.
    ClearEvents();
    m_pState = state;
    // Word by word, through StoreCommonWords, since the block may be read while it is refilled;
    // the gain copies are then reset to match the defaults.
    StoreCommonWords(m_pState->common, FxDspDefaultWords);
    FxStore(m_fGainParam[0], FxDspDefaultWords.smoothTarget[kFxLaneInGain]);
    FxStore(m_fGainParam[1], FxDspDefaultWords.smoothTarget[kFxLaneOutGain]);
}

}  // namespace trov::z7163
