/*
 * Builds the fixed program and global parameter tables once, when the program starts, and applies
 * a normalised value to a ParamState according to the kind of its row. Both table builders first
 * mark every row as ignored and then fill in only the known indices. Set stores a step or a float
 * value. For smoothed rows it also stores a per-sample ramp step, which Smooth advances on each
 * later sample until the value reaches its target. The conversion functions handle rows that a
 * plain Quantize or Denormalize cannot express.
 */
#include "tonegen/TgParams.h"

#include <array>
#include <cmath>

#include "values/param_value.h"

namespace brevilon::tonegen {

using trov::z7163::Denormalize;
using trov::z7163::Quantize;
using trov::z7163::StepToNormalized;

float ArpeggiatorRangeValue(float x)
{
    static constexpr float kOctaves[] = {1.0f, 2.0f, 6.0f};
    // The quantised index 0..2 selects 1, 2 or 6 octaves.
    return kOctaves[Quantize(x, 3, 0)];
}

float MasterTuneValue(float x)
{
    // x maps linearly onto a reference of 420..460 Hz, which is then expressed in semitones from
    // 440 Hz: x = 0.5 gives 0, x = 1 gives 460 Hz, about +0.77 semitones, and x = 0 gives 420 Hz,
    // about -0.81.
    const double hz = 440.0 + 40.0 * (static_cast<double>(x) - 0.5);
    return static_cast<float>(12.0 * std::log2(hz / 440.0));
}

float OutputGainValue(float x)
{
    static constexpr float kGains[] = {0.25f, 0.5f, 1.0f, 2.0f};
    // The quantised index 0..3 selects the gain.
    return kGains[Quantize(x, 4, 0)];
}

float SquareCurve(float x)
{
    // Halfway, x = 0.5, gives 0.25.
    return x * x;
}

float MgBaseNoteValue(float x)
{
    // "1/1", "1/2", "1/2T", "1/4", "1/4T", "1/8", "1/8T", "1/16", "1/16T", "1/32"
    static constexpr float kNinetySixths[] = {96.0f, 48.0f, 36.0f, 24.0f, 16.0f, 12.0f, 8.0f, 6.0f, 4.0f, 3.0f};
    // Triplets are two thirds of the straight length, for example "1/4T" is 2/3 x 24 = 16.
    return kNinetySixths[Quantize(x, 10, 0)];
}

float MgTimesValue(float x)
{
    // Step 0 gives 16 and step 15 gives 1, so the value falls as x rises.
    return static_cast<float>(16 - Quantize(x, 16, 0));
}

float KbdTrackValue(float x)
{
    // The detent of the knob at two thirds is exactly full tracking.
    if (x > 0.665f && x < 0.667f)
        return 1.0f;
    // Outside the detent the curve is linear, so x = 1 gives 1.5. The narrow window makes values
    // near two thirds land on exactly 1.0 rather than on a rounded 1.5 x.
    return 1.5f * x;
}

namespace {

// The minimum step is carried in the float field, and Set casts it back to int.
constexpr TgParamRow Stepped(int steps, int minimum = 0)
{
    return {TgParamKind::Stepped, steps, static_cast<float>(minimum), 0.0f, nullptr};
}
// Rows built here have steps = 0, so the converter alone decides the stored step, and StepsOf
// supplies the count used for reporting.
constexpr TgParamRow SteppedBy(float (*convert)(float))
{
    return {TgParamKind::Stepped, 0, 0.0f, 0.0f, convert};
}
constexpr TgParamRow Float(float minimum, float maximum, float (*convert)(float) = nullptr)
{
    return {TgParamKind::Float, 0, minimum, maximum, convert};
}
constexpr TgParamRow Smoothed(float minimum, float maximum, float (*convert)(float) = nullptr)
{
    return {TgParamKind::Smoothed, 0, minimum, maximum, convert};
}
constexpr TgParamRow kIgnored = {TgParamKind::Ignored, 0, 0.0f, 0.0f, nullptr};

std::array<TgParamRow, kTgProgramParamCount> MakeProgramTable()
{
    std::array<TgParamRow, kTgProgramParamCount> t{};
    // Any index not assigned below stays Ignored, including program rows 97..108 and global rows
    // 15..22.
    t.fill(kIgnored);
    t[kPrmMasterVcoTune] = Float(-1.0f, 1.0f);
    for (int k = 0; k < 4; ++k)
    {
        t[kPrmVco1Waveform + 4 * k] = Stepped(4);
        // 49 steps starting at -24 cover -24..+24 semitones.
        t[kPrmVco1Semitone + 4 * k] = Stepped(49, -24);
        t[kPrmVco1Level + 4 * k] = Smoothed(0.0f, 1.0f);
    }
    t[kPrmVco2Tune] = t[kPrmVco3Tune] = t[kPrmVco4Tune] = Float(-1.0f, 1.0f);
    t[kPrmPortamentoTime] = Float(0.0f, 1.0f);
    t[kPrmDetune] = Float(0.0f, 1.0f);
    t[kPrmTranspose] = Stepped(49, -24);
    t[kPrmPwmSrcBipolar] = Stepped(2);
    t[kPrmPwmSource] = Stepped(3);
    t[kPrmPwmIntensity] = Float(0.0f, 1.0f);
    t[kPrmPwWidth] = Smoothed(0.0f, 1.0f);
    t[kPrmNoiseLevel] = Smoothed(0.0f, 1.0f);
    t[kPrmVcfCutoff] = Smoothed(0.0f, 1.0f);
    t[kPrmVcfResonance] = Smoothed(0.0f, 1.0f);
    t[kPrmVcfEgIntensity] = Smoothed(-1.0f, 1.0f);
    t[kPrmVcfKbdTrack] = Float(0.0f, 1.5f, KbdTrackValue);
    t[kPrmVcfEgAttack] = t[kPrmVcfEgDecay] = t[kPrmVcfEgRelease] = Float(0.0f, 1.0f);
    t[kPrmVcfEgSustain] = Smoothed(0.0f, 1.0f);
    t[kPrmVcaEgAttack] = t[kPrmVcaEgDecay] = t[kPrmVcaEgRelease] = Float(0.0f, 1.0f);
    t[kPrmVcaEgSustain] = Smoothed(0.0f, 1.0f);
    t[kPrmVcoModulation] = Stepped(2);
    t[kPrmVcoModType] = Stepped(3);
    t[kPrmVcoModMode] = Stepped(2);
    t[kPrmXModIntensity] = Float(0.0f, 1.0f);
    t[kPrmFreqModBipolar] = Stepped(2);
    t[kPrmFreqModSource] = Stepped(2);
    t[kPrmFreqModIntensity] = Float(0.0f, 1.0f);
    for (int base : {kPrmMg1Waveform, kPrmMg2Waveform})
    {
        t[base + 0] = Stepped(5);                           // waveform
        t[base + 1] = Float(0.0f, 1.0f);                    // frequency
        t[base + 2] = Stepped(2);                           // key sync
        t[base + 3] = Stepped(2);                           // tempo sync
        // Because a converter is present, Set never reads these bounds; the converter alone
        // produces 3..96.
        t[base + 4] = Float(3.0f, 96.0f, MgBaseNoteValue);  // base note
        t[base + 5] = Float(1.0f, 16.0f, MgTimesValue);     // times
    }
    t[kPrmBendRange] = Float(0.0f, 24.0f);
    t[kPrmTriggerMode] = Stepped(2);
    t[kPrmAutoDampSwitch] = Stepped(2);
    t[kPrmKeyAssignMode] = Stepped(4);
    t[kPrmKeyAssignHold] = Stepped(2);
    // The stored step is the converter's result, the octave count 1, 2 or 6, not an index 0..2.
    t[kPrmArpRange] = SteppedBy(ArpeggiatorRangeValue);
    t[kPrmArpMode] = Stepped(4);
    t[kPrmArpSwitch] = Stepped(2);
    t[kPrmArpLatch] = Stepped(2);
    for (int n = 0; n < 8; ++n)
    {
        t[kPrmPatch1Source + n] = Stepped(160);
        t[kPrmPatch1Dest + n] = Stepped(36);
        t[kPrmPatch1Int + n] = Float(-1.0f, 1.0f);
    }
    // 128 steps starting at 1 give 1..128 voices.
    t[kPrmTotalVoices] = Stepped(128, 1);
    // Clamped to Total Voices where the counts are applied, not here: a
    // limit taken at set time would go stale when Total Voices changes.
    t[kPrmUnisonVoices] = Stepped(16, 1);
    t[kPrmUnisonDetune] = Float(0.0f, 1.0f);
    t[kPrmUnisonSpread] = Float(0.0f, 1.0f);
    t[kPrmAnalog] = Float(0.0f, 1.0f);
    t[kPrmPanpot] = Smoothed(-1.0f, 1.0f);
    t[kPrmOutputVolume] = Smoothed(0.0f, 1.0f, SquareCurve);
    t[kPrmMasterPanpot] = Float(-1.0f, 1.0f);
    t[kPrmMasterVolume] = Float(0.0f, 1.0f, SquareCurve);
    return t;
}

std::array<TgParamRow, kTgGlobalParamCount> MakeGlobalTable()
{
    std::array<TgParamRow, kTgGlobalParamCount> t{};
    t.fill(kIgnored);
    t[kGlbMasterTune] = Float(-1.0f, 1.0f, MasterTuneValue);
    t[kGlbScaleType] = Stepped(16);
    t[kGlbScaleKey] = Stepped(12);
    t[kGlbControlChange] = Stepped(2);
    t[kGlbProgramChange] = Stepped(2);
    t[kGlbAfterTouch] = Stepped(2);
    for (int n = 0; n < 4; ++n)
    {
        // 97 steps starting at -1 give -1..95.
        t[kGlbPatchMidi1Cc + n] = Stepped(97, -1);
        t[kGlbPatch1Polarity + n] = Stepped(2);
    }
    t[kGlbOutputGain] = Float(0.25f, 2.0f, OutputGainValue);
    return t;
}

const std::array<TgParamRow, kTgProgramParamCount> kProgramTable = MakeProgramTable();
const std::array<TgParamRow, kTgGlobalParamCount> kGlobalTable = MakeGlobalTable();

// The number of steps of a stepped row with a conversion (for the value
// reported back).
int StepsOf(const TgParamRow& row)
{
    // This is the only stepped row with a converter in either table. Without this case, StepsOf
    // would return the row's steps of 0.
    if (row.convert == ArpeggiatorRangeValue)
        return 3;
    return row.steps;
}

}  // namespace

const TgParamRow& ProgramParamTable(int index)
{
    // index must lie in 0..kTgProgramParamCount-1, because nothing checks it here.
    return kProgramTable[static_cast<size_t>(index)];
}

const TgParamRow& GlobalParamTable(int index)
{
    return kGlobalTable[static_cast<size_t>(index)];
}

float ParamState::Set(const TgParamRow& row, float x, float controlRatio)
{
    constexpr auto kRelaxed = std::memory_order_relaxed;
    // Float, Smoothed and Ignored rows report back the input x unchanged.
    float reported = x;
    switch (row.kind)
    {
    case TgParamKind::Ignored:
        return x;
    case TgParamKind::Stepped:
    {
        // Clearing the float fields makes Current() read 0 and keeps Smooth from running for a
        // stepped row.
        fStep.store(0.0f, kRelaxed);
        fCurrent.store(0.0f, kRelaxed);
        fTarget.store(0.0f, kRelaxed);
        iSmoothed.store(0, kRelaxed);
        const int minimum = static_cast<int>(row.minimum);
        int step;
        if (row.convert != nullptr)
        {
            step = static_cast<int>(row.convert(x));
            // The report is the canonical value of the quantised index, even though the stored
            // step is the converted value.
            reported = StepToNormalized(Quantize(x, StepsOf(row), 0), StepsOf(row), 0);
        }
        else
        {
            step = Quantize(x, row.steps, minimum);
            reported = StepToNormalized(step, row.steps, minimum);
        }
        iStepped.store(step, kRelaxed);
        break;
    }
    case TgParamKind::Float:
    {
        // Current and target are set to the same value, so the change takes effect at once with no
        // ramp.
        const float v = row.convert != nullptr ? row.convert(x) : Denormalize(x, row.minimum, row.maximum);
        fStep.store(0.0f, kRelaxed);
        fTarget.store(v, kRelaxed);
        fCurrent.store(v, kRelaxed);
        iStepped.store(-1, kRelaxed);
        iSmoothed.store(0, kRelaxed);
        break;
    }
    case TgParamKind::Smoothed:
    {
        const float v = row.convert != nullptr ? row.convert(x) : Denormalize(x, row.minimum, row.maximum);
        // The ramp restarts from the previous target: a second set inside a
        // running ramp jumps to the first target, then ramps to the new one.
        const float from = fTarget.load(kRelaxed);
        fStep.store(0.0f, kRelaxed);
        fCurrent.store(from, kRelaxed);
        fTarget.store(v, kRelaxed);
        iStepped.store(-1, kRelaxed);
        iSmoothed.store(1, kRelaxed);
        // sample rate / 150 samples at any rate
        fStep.store((v - from) * controlRatio * 0.1f, kRelaxed);
        break;
    }
    }
    // Every kind except Ignored sets this flag. Smooth acts on it only when iSmoothed is also 1.
    iChanged.store(1, kRelaxed);
    return reported;
}

bool ParamState::Smooth()
{
    constexpr auto kRelaxed = std::memory_order_relaxed;
    // A finished ramp, or a row of another kind, costs only these two loads.
    if (iChanged.load(kRelaxed) == 0 || iSmoothed.load(kRelaxed) == 0)
        return false;
    const float step = fStep.load(kRelaxed);
    const float target = fTarget.load(kRelaxed);
    const float next = fCurrent.load(kRelaxed) + step;
    // A ramp ends on the sample that would carry it past its target. A zero
    // step has nothing left to do (a set to the present target, or a set
    // that raced with this sample).
    if (step == 0.0f || (step > 0.0f ? next > target : next < target))
    {
        // The value lands exactly on the target, and the cleared flag stops later calls until the
        // next Set.
        fCurrent.store(target, kRelaxed);
        iChanged.store(0, kRelaxed);
        return false;
    }
    fCurrent.store(next, kRelaxed);
    return true;
}

}  // namespace brevilon::tonegen
