// Modulation generators (global and per voice) and the virtual patch.
#include <algorithm>
#include <array>
#include <cmath>

#include "values/param_value.h"
#include "tonegen/TgEngine.h"
#include "tonegen/TgLfsr.h"

namespace brevilon::tonegen {

namespace {

// Free rate in phase units per second (two units per cycle): 0.01 .. 199.91.
float FreeRate(float x)
{
    // Cubing puts most of the range at the top of the control: for a sanitized value of 0.5 the
    // rate is 0.125 × 199.9 + 0.01 ≈ 25 units per second, about 12.5 cycles.
    const float c = SanitizeNormalized(x);
    return c * c * c * 199.9f + 0.01f;
}

// Tempo-locked speed ratios selected by the MG Speed destination.
constexpr float kSpeedFactor[17] = {1.0f / 16, 1.0f / 12, 1.0f / 8, 1.0f / 6, 1.0f / 4, 1.0f / 3,
                                    1.0f / 2,  2.0f / 3,  1.0f,     1.5f,     2.0f,     3.0f,
                                    4.0f,      6.0f,      8.0f,     12.0f,    16.0f};

// Indexed by generator number 0 or 1, so one code path reads either generator's parameters.
constexpr int kMgWaveform[2] = {kPrmMg1Waveform, kPrmMg2Waveform};
constexpr int kMgFrequency[2] = {kPrmMg1Frequency, kPrmMg2Frequency};
constexpr int kMgTempoSync[2] = {kPrmMg1TempoSync, kPrmMg2TempoSync};
constexpr int kMgBaseNote[2] = {kPrmMg1BaseNote, kPrmMg2BaseNote};
constexpr int kMgTimes[2] = {kPrmMg1Times, kPrmMg2Times};

// Matches the stepped waveform parameter; every switch below sends any value other than 0..3 to
// sample-and-hold through its default case.
enum MgWave
{
    kMgTriangle = 0,
    kMgSawDown = 1,
    kMgSawUp = 2,
    kMgRectangle = 3,
    kMgSampleHold = 4,
};

// The 160 source selections: 13 plain sources; four envelope groups of 14
// (the envelope alone, then times each plain source); four generator groups
// of 18 (alone, times the plain sources, times the four envelope sources);
// noise likewise.
std::array<TgPatchSourcePair, 160> MakeSourceTable()
{
    // Index 0 is no source, 1..13 plain, 14..69 envelope groups, 70..159 generator and noise
    // groups. For example, 104 is group 1 (base 88) plus 14 + 2, giving the bipolar MG1 times the
    // VCA envelope.
    std::array<TgPatchSourcePair, 160> t{};
    t[0] = {kTgSrcNone, kTgSrcNone};
    for (int k = 0; k < 13; ++k)
        t[static_cast<size_t>(1 + k)] = {k, kTgSrcNone};
    const int egs[4] = {kTgSrcVcfEg, kTgSrcVcfEgBi, kTgSrcVcaEg, kTgSrcVcaEgBi};
    for (int g = 0; g < 4; ++g)
    {
        const int base = 14 + 14 * g;
        t[static_cast<size_t>(base)] = {egs[g], kTgSrcNone};
        for (int k = 0; k < 13; ++k)
            t[static_cast<size_t>(base + 1 + k)] = {egs[g], k};
    }
    const int others[5] = {kTgSrcMg1, kTgSrcMg1Bi, kTgSrcMg2, kTgSrcMg2Bi, kTgSrcNoise};
    for (int g = 0; g < 5; ++g)
    {
        const int base = 70 + 18 * g;
        t[static_cast<size_t>(base)] = {others[g], kTgSrcNone};
        for (int k = 0; k < 13; ++k)
            t[static_cast<size_t>(base + 1 + k)] = {others[g], k};
        for (int e = 0; e < 4; ++e)
            t[static_cast<size_t>(base + 14 + e)] = {others[g], egs[e]};
    }
    return t;
}

const std::array<TgPatchSourcePair, 160> kSourceTable = MakeSourceTable();

}  // namespace

// Out-of-range values decode to no source instead of indexing past the table.
TgPatchSourcePair TgDecodePatchSource(int value)
{
    if (value < 0 || value >= 160)
        return {kTgSrcNone, kTgSrcNone};
    return kSourceTable[static_cast<size_t>(value)];
}

void CVQ6TG::UpdateVirtualPatch()
{
    for (int n = 0; n < 8; ++n)
    {
        m_patchSource[n] = TgDecodePatchSource(ProgramStepped(kPrmPatch1Source + n));
        // Zero, negative and out-of-range destinations all become kTgDstNone.
        const int dest = ProgramStepped(kPrmPatch1Dest + n);
        m_patchDest[n] = dest > 0 && dest < kTgDstCount ? dest : kTgDstNone;
    }
}

void CVQ6TG::UpdateMgThresholds(bool resetAccumulators)
{
    for (int n = 0; n < 2; ++n)
    {
        GlobalMg& mg = m_mg[n];
        // At 48000 Hz with a base-note value of 0.25 and times 2, the threshold is 48000 × 2.5 ×
        // 0.25 × 2 = 60000. TempoAccumulatorEvent adds m_fBlockTempo to the accumulator against
        // this threshold.
        const double threshold = static_cast<double>(m_fSampleRate) * 2.5 *
                                 static_cast<double>(ProgramValue(kMgBaseNote[n])) *
                                 static_cast<double>(ProgramValue(kMgTimes[n]));
        // Starting at the threshold makes the next accumulator event complete a period at once.
        if (resetAccumulators)
            mg.dAccumulator = threshold;
        else if (threshold != mg.dThreshold && threshold > 0.0)
            mg.dAccumulator = std::fmod(mg.dAccumulator, threshold);  // no burst of completions
        mg.dThreshold = threshold;
    }
}

void CVQ6TG::TempoAccumulatorEvent(int n)
{
    GlobalMg& mg = m_mg[n];
    // A reset request, set by the first key for key-synced generators, restarts the period from
    // zero. For generator 2 it also steps the arpeggiator at that moment.
    if (mg.iResetRequest != 0)
    {
        mg.dAccumulator = 0.0;
        mg.iResetRequest = 0;
        if (n == 1)
            ArpeggiatorStep();
    }
    mg.dAccumulator += static_cast<double>(m_fBlockTempo);
    if (mg.dAccumulator >= mg.dThreshold)
    {
        // Subtracting rather than zeroing carries the overshoot into the next period.
        mg.dAccumulator -= mg.dThreshold;
        // The period is counted even without tempo sync, so a later switch keeps its place. Only
        // with sync does completion restart the phase and draw a new held value.
        if (ProgramStepped(kMgTempoSync[n]) != 0)
        {
            mg.fPhase = -1.0f;
            mg.iTrigger = 1;
            UpdateGlobalMgOutput(n);
            if (n == 1)
                ArpeggiatorStep();
        }
    }
}

// Unipolar output from phase −1..1. The triangle peaks at phase 0, so p = −0.5 gives 0.5.
// Sample-and-hold maps the drawn byte −128..127 to 0..0.996.
void CVQ6TG::UpdateGlobalMgOutput(int n)
{
    GlobalMg& mg = m_mg[n];
    const float p = mg.fPhase;
    switch (ProgramStepped(kMgWaveform[n]))
    {
    case kMgTriangle:
        mg.fOutput = p >= 0.0f ? 1.0f - p : p + 1.0f;
        break;
    case kMgSawDown:
        mg.fOutput = 0.5f - 0.5f * p;
        break;
    case kMgSawUp:
        mg.fOutput = 0.5f + 0.5f * p;
        break;
    case kMgRectangle:
        mg.fOutput = p >= 0.0f ? 0.0f : 1.0f;
        break;
    default:
        if (mg.iTrigger != 0)
            mg.fHeld = static_cast<float>(LfsrStep(mg.uLfsr)) / 256.0f + 0.5f;
        mg.fOutput = mg.fHeld;
        break;
    }
    // Clearing the trigger limits sample-and-hold to one draw per completed cycle.
    mg.iTrigger = 0;
    (n == 0 ? m_fMg1Level : m_fMg2Level).store(mg.fOutput, std::memory_order_relaxed);
}

void CVQ6TG::UpdateMg1Output()
{
    UpdateGlobalMgOutput(0);
}

void CVQ6TG::UpdateMg2Output()
{
    UpdateGlobalMgOutput(1);
}

void CVQ6TG::GlobalMgTick(int q)
{
    ++m_uGlobalTicks;
    const float fq = static_cast<float>(q);
    for (int n = 0; n < 2; ++n)
    {
        GlobalMg& mg = m_mg[n];
        // The output is computed from the phase before it advances, so it lags the phase by one
        // tick.
        UpdateGlobalMgOutput(n);
        if (ProgramStepped(kMgTempoSync[n]) != 0)
        {
            // With an accumulator of 15000 against a threshold of 60000, the phase is 0.25 × 2 − 1
            // = −0.5.
            const double phase = mg.dThreshold > 0.0 ? mg.dAccumulator / mg.dThreshold * 2.0 - 1.0 : -1.0;
            mg.fPhase = static_cast<float>(std::clamp(phase, -1.0, 1.0));
        }
        else
        {
            // q is the number of samples this tick covers.
            mg.fPhase += FreeRate(ProgramValue(kMgFrequency[n])) * fq / m_fSampleRate;
            if (mg.fPhase >= 1.0f)
            {
                mg.iTrigger = 1;
                // Wrapping by 2 keeps the phase in −1..1. The arpeggiator follows generator 2's
                // free-running cycles.
                mg.fPhase -= 2.0f;
                if (n == 1)
                    ArpeggiatorStep();
            }
        }
    }
}

void CVQ6TG::UpdateVoiceMgOutput(int v, int n)
{
    TgVoiceMg& mg = m_pVoices[v].mg[n];
    const float p = mg.fPhase;
    float o;
    switch (ProgramStepped(kMgWaveform[n]))
    {
    case kMgTriangle:
        // Bipolar output: the triangle runs from −1 at either end of the phase to +1 at phase 0.
        // Sample-and-hold divides by 128, giving −1..0.992.
        o = p >= 0.0f ? 1.0f - 2.0f * p : 2.0f * p + 1.0f;
        break;
    case kMgSawDown:
        o = -p;
        break;
    case kMgSawUp:
        o = p;
        break;
    case kMgRectangle:
        o = p >= 0.0f ? -1.0f : 1.0f;
        break;
    default:
        if (mg.iTrigger != 0)
            mg.fHeld = static_cast<float>(LfsrStep(mg.uLfsr)) / 128.0f;
        o = mg.fHeld;
        break;
    }
    mg.fBipolar = o;
    mg.fUnipolar = 0.5f * o + 0.5f;
    mg.iTrigger = 0;
}

void CVQ6TG::UpdateVoiceMg1Output(int voice)
{
    UpdateVoiceMgOutput(voice, 0);
}

void CVQ6TG::UpdateVoiceMg2Output(int voice)
{
    UpdateVoiceMgOutput(voice, 1);
}

void CVQ6TG::TickVoiceMg(int v, int n, int q, float speed)
{
    TgVoiceMg& mg = m_pVoices[v].mg[n];
    const float fq = static_cast<float>(q);
    float increment;
    if (ProgramStepped(kMgTempoSync[n]) != 0)
    {
        // The speed destination, mapped from −1..1 onto 0..1, selects one of the 17 tempo ratios.
        const int k = trov::z7163::Quantize(SanitizeNormalized(0.5f * speed + 0.5f), 17, 0);
        const float den = ProgramValue(kMgBaseNote[n]) * m_fSampleRate * ProgramValue(kMgTimes[n]);
        // Capping the increment at 1 unit (half a cycle) allows at most one wrap per tick.
        increment = den > 0.0f ? std::min(1.0f, m_fBlockTempo * 0.8f * fq / den * kSpeedFactor[k]) : 0.0f;
    }
    else
        increment = FreeRate(ProgramValue(kMgFrequency[n]) + speed) * fq / m_fSampleRate;
    mg.fPhase += increment;
    if (mg.fPhase >= 1.0f)
    {
        mg.fPhase -= 2.0f;
        mg.iTrigger = 1;
    }
}

}  // namespace brevilon::tonegen
