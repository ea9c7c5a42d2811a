#include "effects/types/fx006_overdrive_wah.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "effects/dsp/fx_registry.h"
#include "values/param_value.h"

namespace trov::z7163 {

namespace {

// The Q of the two peaking bands: 0..60 gives 0.5..10.
float QCurve(float v)
{
    return v < 25.0f ? 0.1f * v + 0.5f : 0.2f * v - 2.0f;
}

// Displays of the parameters that the shared formatters do not cover; each
// takes the real value.
void ShowTriggerMode(float v, char* text)
{
    // From 0.5 the wah is in while slot 0 is high; below, each rise toggles it.
    std::snprintf(text, kFxTextSize, "%s", IsOn(v) ? "Momentary" : "Toggle");
}

void ShowSweep(float v, char* text)
{
    // The knob shows the range negated (the default -10 reads 10.00); the
    // upper half of the range reads as negative numbers.
    const float shown = -v;
    if (shown >= 0.0f)
    {
        CZ7163FxDsp::FormatUnsigned2(shown, text);
        return;
    }
    char magnitude[kFxTextSize];
    CZ7163FxDsp::FormatUnsigned2(-shown, magnitude);
    const char* digits = magnitude;
    while (*digits == ' ')
        ++digits;
    std::snprintf(text, kFxTextSize, "-%.29s", digits);
}

void ShowDriveMode(float v, char* text)
{
    std::snprintf(text, kFxTextSize, "%s", IsOn(v) ? "Hi-Gain" : "Overdrive");
}

void ShowLowCut(float v, char* text)
{
    // The filter keeps a corner far below the audio band even at 0.
    if (v == 0.0f)
        std::snprintf(text, kFxTextSize, "Thru");
    else
        CZ7163FxDsp::FormatUnsigned1Wide(v, text);
}

void ShowQ(float v, char* text)
{
    CZ7163FxDsp::FormatUnsigned1(QCurve(v), text);
}

// Parameters 32 to 48.
const FxParamRow kRows[] = {
    {"Wah", "", 0.0f, 1.0f, 0.0f, &CZ7163FxDsp::FormatOnOff},
    {"", "", 0.0f, 1.0f, 1.0f, &ShowTriggerMode},
    {"Wah Sweep Range", "", -10.0f, 10.0f, -10.0f, &ShowSweep},
    {"Drive Mode", "", 0.0f, 1.0f, 0.0f, &ShowDriveMode},
    {"Drive", "", 1.0f, 100.0f, 50.0f, &CZ7163FxDsp::FormatUnsigned1Wide},
    {"Pre Low Cut", "Hz", 0.0f, 180.0f, 90.0f, &ShowLowCut},
    {"Output Level", "", 0.0f, 50.0f, 10.0f, &CZ7163FxDsp::FormatUnsigned2},
    {"Low Cutoff", "Hz", 20.0f, 20000.0f, 100.0f, &CZ7163FxDsp::FormatFrequency},
    {"Low Gain", "dB", -18.0f, 18.0f, 12.0f, &CZ7163FxDsp::FormatSigned1},
    {"Mid 1 Cutoff", "Hz", 20.0f, 20000.0f, 3400.0f, &CZ7163FxDsp::FormatFrequency},
    {"Mid 1 Q", "", 0.0f, 60.0f, 5.0f, &ShowQ},
    {"Mid 1 Gain", "dB", -18.0f, 18.0f, 3.0f, &CZ7163FxDsp::FormatSigned1},
    {"Mid 2 Cutoff", "Hz", 20.0f, 20000.0f, 11000.0f, &CZ7163FxDsp::FormatFrequency},
    {"Mid 2 Q", "", 0.0f, 60.0f, 35.0f, &ShowQ},
    {"Mid 2 Gain", "dB", -18.0f, 18.0f, -13.0f, &CZ7163FxDsp::FormatSigned1},
    {"Direct Mix", "", 0.0f, 50.0f, 0.0f, &CZ7163FxDsp::FormatUnsigned2},
    {"Cabinet", "", 0.0f, 1.0f, 1.0f, &CZ7163FxDsp::FormatOnOff},
};
constexpr FxParamTable kTable(kRows);
// Kinetra slot 2 moves the output level by up to 50 either way. Slots 0 and
// 1 switch and move the wah; their amounts mean nothing.
const FxSlotRow kSlots[kFxNumSlots] = {{}, {}, {-50.0f, 50.0f, "", "Kinetra:Output Level"}, {}};

using enum CFx006Dsp::OwnParameter;

// Common parameters this type gives a meaning of its own: Kinetra slot 0
// switches the wah, slot 1 moves the pedal, slot 2 moves the output level.
enum
{
    kEngageSource = 16,
    kEngageAmount = 17,
    kEngageValue = 18,
    kPedalSource = 20,
    kPedalAmount = 21,
    kPedalValue = 22,
    kLevelSource = 24,
    kLevelAmount = 25,
    kLevelValue = 26,
};
constexpr float kDefaultPedalSource = 10.0f;  // "CC2"
// The values of the wah's slots are named after what they move; the pedal
// follows "CC2" by default.
constexpr FxCommonRow kCommon[] = {
    {kEngageValue, "Kinetra:Wah", nullptr, -1.0f},
    {kPedalSource, nullptr, nullptr, kDefaultPedalSource / (kFxNumSources - 1)},
    {kPedalValue, "Kinetra:Wah Sweep Range", nullptr, -1.0f},
};

// Lanes of the second smoother bank: wah engagement, wah position, output level.
enum
{
    kLaneEngage = 0,
    kLanePosition = 1,
    kLaneLevel = 2,
};
constexpr FxLaneRule kLaneRule = FxLaneRule::Offset;

constexpr float kHiGainDrive = 1024.0f;
constexpr float kOverdriveDrive = 256.0f;
constexpr float kHiGainShaper = 0.3599853515625f;
constexpr float kOverdriveShaper = 0.2249755859375f;
constexpr float kCleanShare = 0.25f;          // of the low-cut signal when the wah is out
constexpr float kDirectMixScale = 0.08f;      // Direct Mix 0..50 gives 0..4
constexpr float kLevelScale = 0.04f;          // Output Level 10 gives 0.4
constexpr float kMaxLevel = 2.0f;
constexpr float kLowestLowCut = 0.234f;       // Hz; "Thru" still leaves this corner
constexpr double kTwoPi = 6.283185307179586;

// The cabinet voicing: sections 0 and 1 are fixed, 2 and 3 follow the drive
// mode. Gains are linear.
struct CabinetSection
{
    float freq, q, gainOverdrive, gainHiGain;
};
constexpr CabinetSection kCabinet[4] = {
    {2000.0f, 3.2f, 0.446683592f, 0.446683592f},   // -7 dB
    {3200.0f, 3.9f, 3.98107171f, 3.98107171f},     // +12 dB
    {5000.0f, 2.2f, 1.99526231f, 2.81838293f},     // +6 dB, +9 dB
    {11800.0f, 1.2f, 0.251188643f, 0.316227766f},  // -12 dB, -10 dB
};

// What Reinitialize restores: everything zero except the wah lattice and
// the ring's mask and distance.
constexpr Fx006Work MakeTemplate()
{
    Fx006Work t{};
    t.k1Slope = -0.125946044921875f;
    t.k1Offset = -0.86773681640625f;
    t.k2Slope = 0.03509521484375f;
    t.k2Offset = 0.963470458984375f;
    t.ringMask = 3;
    t.ringDistance = 1;
    return t;
}
constexpr Fx006Work kTemplate = MakeTemplate();

// Band of an EQ parameter, or -1.
int32_t BandOf(int32_t index)
{
    switch (index)
    {
    case kLowCutoff:
    case kLowGain:
        return 0;
    case kMid1Cutoff:
    case kMid1Q:
    case kMid1Gain:
        return 1;
    case kMid2Cutoff:
    case kMid2Q:
    case kMid2Gain:
        return 2;
    default:
        return -1;
    }
}

float OnOffValue(bool on)
{
    return on ? 1.0f : 0.0f;
}

}  // namespace

CFx006Dsp::CFx006Dsp(FxDspState* state, int32_t capacity)
    : CFxRunDsp(state, capacity, kTable, kSlots, kCommon)
{
    if (GetState())
        m_pWork = WorkArea<Fx006Work>();
    SetDefaults();
}

bool CFx006Dsp::IsIntegerWord(size_t word)
{
    constexpr auto wordOf = [](size_t offset) { return offset / sizeof(float); };
    return word == wordOf(offsetof(Fx006Work, cabinetMask)) || word == wordOf(offsetof(Fx006Work, ringWrite)) ||
           word == wordOf(offsetof(Fx006Work, ringMask)) || word == wordOf(offsetof(Fx006Work, ringDistance));
}

// ---- processing ------------------------------------------------------------

template <bool Adding>
void CFx006Dsp::Run(float** inputs, float** outputs, int32_t frames)
{
    if (!m_pWork)
        return;
    Fx006Work& w = *m_pWork;
    RunFrame<Adding>(inputs, outputs, frames, [this, &w](FxFrame& f) {
        const float engage = AdvanceLane(kLaneEngage, kLaneRule);
        const float position = AdvanceLane(kLanePosition, kLaneRule);
        const float level = AdvanceLane(kLaneLevel, kLaneRule);

        // Mono, then the low cut.
        const float s = 0.5f * (f.cL + f.cR);
        const float h = AntiDenormal(s - w.lowCutIn + FxLoad(w.lowCutR) * w.lowCutOut);
        w.lowCutIn = s;
        w.lowCutOut = h;

        // Wah: a two-stage lattice whose delays are ringDistance samples long,
        // so that its resonance stays put at higher rates.
        const int32_t write = w.ringWrite & w.ringMask;
        const float* past = w.ring[(write + w.ringDistance) & w.ringMask];
        const float ya = past[0];
        const float yb = past[1];
        const float k1 = w.k1Slope * position + w.k1Offset;
        const float k2 = w.k2Slope * position + w.k2Offset;
        const float u1 = k1 * (h - ya) + h;
        const float u2 = AntiDenormal(k2 * (u1 + ya) - yb);
        w.ring[write][0] = u2;
        w.ring[write][1] = u1;
        const float v = (u2 - kCleanShare * h) * engage + kCleanShare * h;

        // Drive: the clamp feeds the shaper one sample later.
        const float clampedPrev = w.drivePrev;
        float clamped = v * FxLoad(w.driveGain);
        clamped = clamped > 1.0f ? 1.0f : (clamped < -1.0f ? -1.0f : clamped);
        w.drivePrev = clamped;
        const float y = clampedPrev * FxLoad(w.shaperGain);
        const float bend = (y < 0.0f ? -y : y) - 1.0f;
        const float driven = y * bend * bend * level;

        // EQ: three bands in series on a shared history.
        float eqOut[3];
        float x = driven;
        for (int32_t b = 0; b < 3; ++b)
        {
            const BiquadCoefficients& c = w.eq[b];
            x = FxLoad(c.b0) * x + FxLoad(c.b1) * w.eqX1[b] + FxLoad(c.b2) * w.eqX2[b] +
                FxLoad(c.a1) * w.eqX1[b + 1] + FxLoad(c.a2) * w.eqX2[b + 1];
            eqOut[b] = x;
        }
        for (int32_t i = 0; i < 4; ++i)
            w.eqX2[i] = w.eqX1[i];
        w.eqX1[0] = driven;
        for (int32_t b = 0; b < 3; ++b)
            w.eqX1[b + 1] = eqOut[b];

        // The undriven signal, less of it while the wah is in.
        const float t = eqOut[2] + v * FxLoad(w.directMix) * (1.0f - 0.75f * engage);

        // Cabinet, selected bit by bit by its mask.
        float cab = t;
        for (int32_t k = 0; k < 4; ++k)
        {
            const BiquadCoefficients& c = w.cab[k];
            const float out = FxLoad(c.b0) * cab + FxLoad(c.b1) * w.cabX1[k] + FxLoad(c.b2) * w.cabX2[k] +
                              FxLoad(c.a1) * w.cabY1[k] + FxLoad(c.a2) * w.cabY2[k];
            w.cabX2[k] = w.cabX1[k];
            w.cabX1[k] = cab;
            w.cabY2[k] = w.cabY1[k];
            w.cabY1[k] = out;
            cab = out;
        }
        const auto mask = static_cast<uint32_t>(FxLoad(w.cabinetMask));
        const float wet = std::bit_cast<float>((std::bit_cast<uint32_t>(cab) & mask) |
                                               (std::bit_cast<uint32_t>(t) & ~mask));
        f.wL = wet;
        f.wR = wet;

        w.ringWrite = (write - 1) & w.ringMask;
    });
}

// ---- parameters -----------------------------------------------------------------

void CFx006Dsp::SetDefaults()
{
    if (!GetState())
        return;
    LoadOwnDefaults();
    m_fEngaged = 0.0f;
    m_fLastEngageMod = 0.0f;
    for (int32_t index = kWah; index <= kLastParameter; ++index)
        ApplyParameter(index, Table().Default(index), -1);
}

// Stores a parameter into the per-instance fields; with a sampleOffset of 0
// or more it also schedules what the parameter feeds (a negative offset
// changes the fields alone, as construction and BindState do).
void CFx006Dsp::ApplyParameter(int32_t index, float x, int32_t sampleOffset)
{
    StoreOwn(index, x);
    const float v = Table().Real(index, x);
    const bool schedule = sampleOffset >= 0 && m_pWork;
    switch (index)
    {
    case kWah:
        m_fWahSwitch = static_cast<float>(QuantizeFloor(x, 2, 0));
        if (schedule)
            UpdateEngagement(sampleOffset);
        break;
    case kTriggerMode:
        m_bFollowLevel = IsOn(x);
        if (schedule)
            UpdateEngagement(sampleOffset);
        break;
    case kSweep:
        m_fSweep = 0.1f * v;
        if (schedule)
            UpdatePosition(sampleOffset);
        break;
    case kDriveMode:
        m_bHiGain = IsOn(x);
        if (schedule)
        {
            // The cabinet and the shaper switch at once, the drive gain at the offset.
            CopyCabinetMode();
            UpdateDriveGain(sampleOffset);
            FxStore(m_pWork->shaperGain, m_bHiGain ? kHiGainShaper : kOverdriveShaper);
        }
        break;
    case kDrive:
        m_fDrive = 0.01f * v;
        if (schedule)
            UpdateDriveGain(sampleOffset);
        break;
    case kLowCut:
        m_fLowCut = v;
        if (schedule)
            UpdateLowCut(sampleOffset);
        break;
    case kLevel:
        m_fLevel = v;
        if (schedule)
            UpdateOutputLevel(sampleOffset);
        break;
    case kDirectMix:
        if (schedule)
            PushEvent(sampleOffset, &m_pWork->directMix, kDirectMixScale * v);
        break;
    case kCabinetSwitch:
        if (schedule)
            PushEventInt(sampleOffset, &m_pWork->cabinetMask, IsOn(x) ? -1 : 0);
        break;
    default:
    {
        const int32_t band = BandOf(index);
        if (band < 0)
            break;
        Band& b = m_bands[band];
        if (index == kLowCutoff || index == kMid1Cutoff || index == kMid2Cutoff)
            b.cutoff = v;
        else if (index == kMid1Q || index == kMid2Q)
            b.q = QCurve(v);
        else
            b.gain = static_cast<float>(std::pow(10.0, static_cast<double>(v) / 20.0));
        if (index != kLowGain && index != kMid1Gain && index != kMid2Gain)
            UpdateBandTangent(band);
        if (schedule)
            UpdateBand(band, sampleOffset);
        break;
    }
    }
}

float CFx006Dsp::SetParameter(int32_t index, float value, int32_t sampleOffset)
{
    if (index < kFxNumCommonParameters)
    {
        const float stored = CZ7163FxDsp::SetParameter(index, value, sampleOffset);
        switch (index)
        {
        case kEngageSource:
        case kEngageValue:
            UpdateEngagement(sampleOffset);
            break;
        case kPedalSource:
        case kPedalValue:
            UpdatePosition(sampleOffset);
            break;
        case kLevelSource:
        case kLevelAmount:
        case kLevelValue:
            UpdateOutputLevel(sampleOffset);
            break;
        default:
            break;
        }
        return stored;
    }
    if (!Table().Row(index))
        return value;
    const float x = SanitizeParameter(value);
    ApplyParameter(index, x, sampleOffset < 0 ? 0 : sampleOffset);
    switch (index)
    {
    case kWah:
        return m_fWahSwitch;
    case kTriggerMode:
        return OnOffValue(m_bFollowLevel);
    case kDriveMode:
        return OnOffValue(m_bHiGain);
    case kCabinetSwitch:
        return OnOffValue(IsOn(x));
    default:
        return x;
    }
}

void CFx006Dsp::GetParameterDisplay(int32_t index, char* text, float value)
{
    if (index == kEngageAmount || index == kPedalAmount)
        CopyText(text, "(N/A)");
    else if (index == kLevelAmount)
        FormatSigned1Wide(Denormalize(SanitizeParameter(value), kSlots[2].min, kSlots[2].max), text);
    else
        CZ7163FxTableDsp::GetParameterDisplay(index, text, value);
}

// ---- what the parameters feed -------------------------------------------------------

void CFx006Dsp::UpdateEngagement(int32_t sampleOffset)
{
    const float mod = KinetraModulation(0);
    if (KinetraSource(0) == 0)
        m_fEngaged = m_fWahSwitch;
    else if (m_bFollowLevel)
        m_fEngaged = OnOffValue(mod >= 0.5f);
    else if (m_fLastEngageMod < 0.5f && mod >= 0.5f)
        m_fEngaged = OnOffValue(m_fEngaged == 0.0f);
    QueueLane(kLaneEngage, m_fEngaged, sampleOffset, kLaneRule);
    m_fLastEngageMod = mod;
}

void CFx006Dsp::UpdatePosition(int32_t sampleOffset)
{
    const float b = KinetraSource(1) != 0 ? KinetraModulation(1) : 1.0f;
    const float c = m_fSweep;
    float p = c > 0.0f ? (2.0f * b - b * b) * c : b * b * c + 1.0f;
    p = p > 0.0f ? (p < 1.0f ? p : 1.0f) : 0.0f;
    QueueLane(kLanePosition, p, sampleOffset, kLaneRule);
}

void CFx006Dsp::UpdateOutputLevel(int32_t sampleOffset)
{
    const float amount = SlotAmount(2);
    float l = (amount * KinetraModulation(2) + m_fLevel) * kLevelScale;
    l = l > 0.0f ? (l < kMaxLevel ? l : kMaxLevel) : 0.0f;
    QueueLane(kLaneLevel, l, sampleOffset, kLaneRule);
}

void CFx006Dsp::UpdateDriveGain(int32_t sampleOffset)
{
    PushEvent(sampleOffset, &m_pWork->driveGain, m_fDrive * (m_bHiGain ? kHiGainDrive : kOverdriveDrive));
}

void CFx006Dsp::UpdateLowCut(int32_t sampleOffset)
{
    const float f = m_fLowCut > kLowestLowCut ? m_fLowCut : kLowestLowCut;
    const auto r = static_cast<float>(std::exp(-kTwoPi * f / static_cast<double>(SampleRate())));
    FxStore(m_pWork->lowCutTarget, r);
    PushEvent(sampleOffset, &m_pWork->lowCutR, r);
}

void CFx006Dsp::UpdateBandTangent(int32_t band)
{
    Band& b = m_bands[band];
    const float fs = SampleRate();
    if (band == 0)
    {
        b.tangent = LowShelfPrewarp(b.cutoff, fs);
        b.w = static_cast<float>(kTwoPi * b.cutoff / fs);
    }
    else
    {
        b.tangent = PeakPrewarp(b.cutoff, b.q, b.w, fs);
    }
}

void CFx006Dsp::UpdateBand(int32_t band, int32_t sampleOffset)
{
    const Band& b = m_bands[band];
    BiquadCoefficients c;
    if (band == 0)
        ShelfCoefficients(b.gain, b.tangent, 0, c);
    else
        PeakCoefficients(b.gain, b.tangent, b.w, c);
    BiquadCoefficients& t = m_pWork->eqTarget[band];
    FxStore(t.b0, c.b0);
    FxStore(t.b1, c.b1);
    FxStore(t.b2, c.b2);
    FxStore(t.a1, c.a1);
    FxStore(t.a2, c.a2);
    ScheduleBiquad(sampleOffset, m_pWork->eq[band], c);
}

BiquadCoefficients CFx006Dsp::GetBandCoefficients(int32_t band) const
{
    if (band < 0 || band >= 3 || !m_pWork)
        return {1.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    const BiquadCoefficients& t = m_pWork->eqTarget[band];
    return {FxLoad(t.b0), FxLoad(t.b1), FxLoad(t.b2), FxLoad(t.a1), FxLoad(t.a2)};
}

int32_t CFx006Dsp::GetGraphBands(BiquadCoefficients* bands, int32_t capacity) const
{
    const int32_t count = capacity < 3 ? capacity : 3;
    for (int32_t b = 0; b < count; ++b)
        bands[b] = GetBandCoefficients(b);
    return count;
}

void CFx006Dsp::ScheduleBiquad(int32_t sampleOffset, BiquadCoefficients& target, const BiquadCoefficients& c)
{
    // b0, b1, b2 and a1 are consecutive words: one event for them, one for a2.
    const float head[4] = {c.b0, c.b1, c.b2, c.a1};
    PushEvent4(sampleOffset, &target.b0, head);
    PushEvent(sampleOffset, &target.a2, c.a2);
}

void CFx006Dsp::UpdateCabinet()
{
    const float fs = SampleRate();
    for (int32_t k = 0; k < 4; ++k)
    {
        const CabinetSection& s = kCabinet[k];
        float w0 = 0.0f;
        const float kt = PeakPrewarp(s.freq, s.q, w0, fs);
        if (k < 2)
        {
            BiquadCoefficients c;
            PeakCoefficients(s.gainOverdrive, kt, w0, c);
            ScheduleBiquad(0, m_pWork->cab[k], c);
        }
        else
        {
            PeakCoefficients(s.gainOverdrive, kt, w0, m_cabModes[0][k - 2]);
            PeakCoefficients(s.gainHiGain, kt, w0, m_cabModes[1][k - 2]);
        }
    }
    CopyCabinetMode();
}

void CFx006Dsp::CopyCabinetMode()
{
    for (int32_t k = 0; k < 2; ++k)
        ScheduleBiquad(0, m_pWork->cab[2 + k], m_cabModes[m_bHiGain ? 1 : 0][k]);
}

// ---- life cycle -------------------------------------------------------------------------

void CFx006Dsp::SetSampleRate(float rate)
{
    CZ7163FxDsp::SetSampleRate(rate);
    if (!m_pWork)
        return;
    UpdateCabinet();
    UpdateLowCut(0);
    UpdateEngagement(0);
    UpdatePosition(0);
    UpdateOutputLevel(0);
    for (int32_t b = 0; b < 3; ++b)
    {
        UpdateBandTangent(b);
        UpdateBand(b, 0);
    }
    // Whole samples of delay in the wah that keep its resonance where it is at 48 kHz.
    const float fs = SampleRate();
    m_pWork->ringDistance = fs < 72000.0f ? 1 : (fs < 120000.0f ? 2 : (fs < 168000.0f ? 3 : 4));
}

void CFx006Dsp::Reset()
{
    CZ7163FxDsp::Reset();
    if (!m_pWork)
        return;
    Fx006Work& w = *m_pWork;
    std::memset(w.ring, 0, sizeof(w.ring));
    std::memset(w.eqX1, 0, sizeof(w.eqX1));
    std::memset(w.eqX2, 0, sizeof(w.eqX2));
    std::memset(w.cabX1, 0, sizeof(w.cabX1));
    std::memset(w.cabX2, 0, sizeof(w.cabX2));
    std::memset(w.cabY1, 0, sizeof(w.cabY1));
    std::memset(w.cabY2, 0, sizeof(w.cabY2));
    w.lowCutIn = 0.0f;
    w.lowCutOut = 0.0f;
    w.drivePrev = 0.0f;
}

void CFx006Dsp::Reinitialize()
{
    CZ7163FxDsp::UpdateDryWet(0);
    if (m_pWork)
        *m_pWork = kTemplate;
    Reset();
}

void CFx006Dsp::BindState(FxDspState* state)
{
    CZ7163FxDsp::BindState(state);
    if (GetState())
        m_pWork = WorkArea<Fx006Work>();
    SetDefaults();
}

}  // namespace trov::z7163

BREVILON_REGISTER_FX_DSP(trov::z7163::CFx006Dsp, "odw1")
