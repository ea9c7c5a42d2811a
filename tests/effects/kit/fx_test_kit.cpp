/*
 * Test helpers for effect DSPs. They run buffers through a DSP in the unit's block loop, make
 * tones, impulses and noise, and measure the results: least-squares tone and harmonic amplitudes,
 * onsets, decay times and peaks. They also read parameter texts and scan the state block for
 * subnormal or non-finite floats. FxRig ties these together: it builds a DSP for a code on one
 * state block, binds it to a second, prepares it, and measures through it at its own sample rate.
 * Per-type hooks come from a registry of test profiles keyed by code.
 */
#include "tests/effects/kit/fx_test_kit.h"

#include <xmmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <numbers>

#include "values/param_value.h"

namespace trov::z7163::test {

// ---- bringing a DSP up and running it -------------------------------------

void PrepareDsp(CZ7163FxDsp& dsp, float sampleRate, double settle)
{
    dsp.Reinitialize();
    dsp.SetSampleRate(sampleRate);
    for (int32_t i = 0; i < kFxNumParameters; ++i)
        dsp.SetParameter(i, dsp.GetDefaultParameter(i), 0);
    dsp.SetTempo(120.0f, 0);
    // The settle time in seconds becomes frames at the new rate: 0.1 s at 48000 Hz gives 4800
    // frames of silence.
    RunSilence(dsp, static_cast<size_t>(settle * sampleRate));
}

namespace {

// The unit's block loop over `in`, with the output buffers given.
void RunBlocks(CZ7163FxDsp& dsp, Stereo& in, Stereo& out, int32_t blockSize, bool adding)
{
    // A block size below 1 is raised to 1; otherwise pos would never advance.
    blockSize = std::max(blockSize, 1);
    for (size_t pos = 0; pos < in.size(); pos += static_cast<size_t>(blockSize))
    {
        // The final block is shorter when the length is not a multiple: 1000 frames at 256 run as
        // 256, 256, 256 and 232.
        const auto n = static_cast<int32_t>(std::min(in.size() - pos, static_cast<size_t>(blockSize)));
        float* inputs[2] = {in.left.data() + pos, in.right.data() + pos};
        float* outputs[2] = {out.left.data() + pos, out.right.data() + pos};
        dsp.ReleaseReadPeaks();
        if (adding)
            dsp.Process(inputs, outputs, n);
        else
            dsp.ProcessReplacing(inputs, outputs, n);
        dsp.ClearEvents();
    }
}

}  // namespace

// in is taken by value, so the DSP can write through the non-const input pointers without touching
// the caller's buffer.
Stereo Run(CZ7163FxDsp& dsp, Stereo in, int32_t blockSize, bool adding)
{
    Stereo out(in.size());
    RunBlocks(dsp, in, out, blockSize, adding);
    return out;
}

// Process adds to the output, so onto's existing samples are kept under the effect's output.
// Resizing pads a shorter onto with zeros and trims a longer one.
Stereo RunOnto(CZ7163FxDsp& dsp, Stereo in, Stereo onto, int32_t blockSize)
{
    onto.left.resize(in.size());
    onto.right.resize(in.size());
    RunBlocks(dsp, in, onto, blockSize, true);
    return onto;
}

// The same buffer serves as input and output, which exercises ProcessReplacing writing over its
// own input.
Stereo RunInPlace(CZ7163FxDsp& dsp, Stereo io, int32_t blockSize)
{
    RunBlocks(dsp, io, io, blockSize, false);
    return io;
}

void RunSilence(CZ7163FxDsp& dsp, size_t frames)
{
    Run(dsp, Stereo(frames));
}

// ---- signals -----------------------------------------------------------------

Stereo Noise(size_t frames, float amplitude, uint32_t seed)
{
    Stereo s(frames);
    uint32_t x = seed ? seed : 1;
    auto next = [&x, amplitude] {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        return amplitude * (static_cast<float>(x) / 2147483648.0f - 1.0f);
    };
    for (size_t i = 0; i < frames; ++i)
    {
        s.left[i] = next();
        s.right[i] = next();
    }
    return s;
}

// A cosine, so sample 0 holds the full amplitude. Side::Left fills only left, Side::Right only
// right, and any other side fills both.
Stereo Tone(size_t frames, double freq, double rate, float amplitude, Side side)
{
    Stereo s(frames);
    const double w = 2.0 * std::numbers::pi * freq / rate;
    for (size_t i = 0; i < frames; ++i)
    {
        const auto v = static_cast<float>(amplitude * std::cos(w * static_cast<double>(i)));
        if (side != Side::Right)
            s.left[i] = v;
        if (side != Side::Left)
            s.right[i] = v;
    }
    return s;
}

Stereo Impulse(size_t frames, float amplitude, size_t at, Side side)
{
    Stereo s(frames);
    // An impulse position at or past the end leaves the buffer silent.
    if (at < frames)
    {
        if (side != Side::Right)
            s.left[at] = amplitude;
        if (side != Side::Left)
            s.right[at] = amplitude;
    }
    return s;
}

// ---- measurements of a signal ----------------------------------------------

double Db(double ratio)
{
    // A ratio of zero or less gives minus infinity rather than a log of a non-positive number. For
    // example, 0.5 gives about -6.02 dB.
    return ratio > 0.0 ? 20.0 * std::log10(ratio) : -std::numeric_limits<double>::infinity();
}

double FromDb(double db)
{
    return std::pow(10.0, db / 20.0);
}

namespace {

// Least-squares fit of x[begin, begin + count) on DC and on the cosine and
// sine of each frequency; returns the fitted coefficients, DC first, then a
// cosine and sine pair per frequency. Basis columns that add nothing (the
// sine at DC or at half the rate, a repeated frequency) get 0.
std::vector<double> FitSinusoids(const std::vector<float>& x, const std::vector<double>& freqs, double rate,
                                 size_t begin, size_t count)
{
    // Both bounds are clamped to the data, so a window past the end fits fewer samples, or none.
    begin = std::min(begin, x.size());
    count = std::min(count, x.size() - begin);
    // One DC column plus a cosine and sine column per frequency: two frequencies give 5 columns.
    const size_t n = 1 + 2 * freqs.size();
    std::vector<double> ata(n * n, 0.0), atb(n, 0.0), row(n);
    std::vector<double> w(freqs.size());
    for (size_t k = 0; k < freqs.size(); ++k)
        w[k] = 2.0 * std::numbers::pi * freqs[k] / rate;
    for (size_t i = 0; i < count; ++i)
    {
        // Time counts from the start of the window, so fitted phases are relative to begin, not to
        // sample 0.
        const auto t = static_cast<double>(i);
        row[0] = 1.0;
        for (size_t k = 0; k < freqs.size(); ++k)
        {
            row[1 + 2 * k] = std::cos(w[k] * t);
            row[2 + 2 * k] = std::sin(w[k] * t);
        }
        const double v = x[begin + i];
        for (size_t r = 0; r < n; ++r)
        {
            atb[r] += row[r] * v;
            // Only the upper triangle of the normal matrix is summed; the loop below mirrors it.
            for (size_t c = r; c < n; ++c)
                ata[r * n + c] += row[r] * row[c];
        }
    }
    for (size_t r = 0; r < n; ++r)
        for (size_t c = 0; c < r; ++c)
            ata[r * n + c] = ata[c * n + r];

    // Gaussian elimination with partial pivoting; a pivot that is tiny
    // against the column's own energy marks a column that adds nothing.
    std::vector<size_t> pivotRow(n, SIZE_MAX);
    std::vector<bool> used(n, false);
    // The DC column's diagonal entry equals count, so the threshold scales with the window length
    // to stay relative to column energy.
    const double tiny = 1e-9 * static_cast<double>(std::max<size_t>(count, 1));
    for (size_t c = 0; c < n; ++c)
    {
        size_t best = SIZE_MAX;
        double bestAbs = tiny;
        for (size_t r = 0; r < n; ++r)
            if (!used[r] && std::abs(ata[r * n + c]) > bestAbs)
            {
                best = r;
                bestAbs = std::abs(ata[r * n + c]);
            }
        // No usable pivot, for example the all-zero sine column at DC, leaves pivotRow at SIZE_MAX
        // and its coefficient at 0.
        if (best == SIZE_MAX)
            continue;
        used[best] = true;
        pivotRow[c] = best;
        // Elimination runs over every other row, not only those below. Each pivot row then stands
        // alone in its pivot column, and the solution is read off by one division.
        for (size_t r = 0; r < n; ++r)
        {
            if (r == best)
                continue;
            const double f = ata[r * n + c] / ata[best * n + c];
            if (f == 0.0)
                continue;
            for (size_t k = 0; k < n; ++k)
                ata[r * n + k] -= f * ata[best * n + k];
            atb[r] -= f * atb[best];
        }
    }
    std::vector<double> coef(n, 0.0);
    for (size_t c = 0; c < n; ++c)
    {
        if (pivotRow[c] == SIZE_MAX)
            continue;
        // Dropped columns may still leave entries in this row; they count as 0.
        coef[c] = atb[pivotRow[c]] / ata[pivotRow[c] * n + c];
    }
    return coef;
}

}  // namespace

double ToneAmplitude(const std::vector<float>& x, double freq, double rate, size_t begin, size_t count)
{
    // With no frequency, only DC is fitted, and its magnitude is returned.
    if (freq <= 0.0)
        return std::abs(FitSinusoids(x, {}, rate, begin, count)[0]);
    // c[1] and c[2] are the cosine and sine weights; their hypotenuse is the amplitude regardless
    // of phase.
    const std::vector<double> c = FitSinusoids(x, {freq}, rate, begin, count);
    return std::hypot(c[1], c[2]);
}

std::vector<double> HarmonicAmplitudes(const std::vector<float>& x, double f0, double rate, int32_t count,
                                       size_t begin, size_t length)
{
    std::vector<double> freqs;
    // Harmonics at or above half the rate are left out. For f0 = 10 kHz at 48 kHz with count 5,
    // only 10 and 20 kHz are fitted.
    for (int32_t k = 1; k <= count && f0 * k < 0.5 * rate; ++k)
        freqs.push_back(f0 * k);
    const std::vector<double> c = FitSinusoids(x, freqs, rate, begin, length);
    // The output always has count + 1 entries, DC first. Harmonics that were not fitted stay 0, so
    // out[3..5] are 0 in the example above.
    std::vector<double> out(static_cast<size_t>(std::max(count, 0)) + 1, 0.0);
    out[0] = std::abs(c[0]);
    for (size_t k = 0; k < freqs.size(); ++k)
        out[k + 1] = std::hypot(c[1 + 2 * k], c[2 + 2 * k]);
    return out;
}

double Thd(const std::vector<double>& harmonics)
{
    // Without a positive fundamental there is nothing to divide by, so 0 is returned.
    if (harmonics.size() < 2 || harmonics[1] <= 0.0)
        return 0.0;
    double sum = 0.0;
    for (size_t k = 2; k < harmonics.size(); ++k)
        sum += harmonics[k] * harmonics[k];
    return std::sqrt(sum) / harmonics[1];
}

size_t PeakIndex(const std::vector<float>& x)
{
    // The strict comparison keeps the first of equal peaks. An empty vector gives 0.
    size_t best = 0;
    for (size_t i = 1; i < x.size(); ++i)
        if (std::abs(x[i]) > std::abs(x[best]))
            best = i;
    return best;
}

size_t Onset(const std::vector<float>& x, double fraction)
{
    const float peak = PeakAbs(x);
    // A silent or empty signal has no onset and returns x.size().
    if (!(peak > 0.0f))
        return x.size();
    const auto threshold = static_cast<float>(fraction * peak);
    for (size_t i = 0; i < x.size(); ++i)
        if (std::abs(x[i]) >= threshold)
            return i;
    return x.size();
}

double DecayTime(const std::vector<float>& x, double rate, double fromDb, double toDb)
{
    // Schroeder integral: energy still to come from each sample on.
    std::vector<double> edc(x.size() + 1, 0.0);
    // Summing backwards gives edc[i], the energy from sample i to the end; edc[size] stays 0.
    for (size_t i = x.size(); i-- > 0;)
        edc[i] = edc[i + 1] + static_cast<double>(x[i]) * x[i];
    if (x.empty() || edc[0] <= 0.0)
        return -1.0;
    // Least-squares line through the curve in dB between the two levels.
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    size_t n = 0;
    bool reached = false;
    for (size_t i = 0; i < x.size(); ++i)
    {
        // Levels are relative to the total energy, so the curve starts at 0 dB and falls. Samples
        // above fromDb are skipped, and the fit ends at the first level below toDb.
        const double level = 10.0 * std::log10(edc[i] / edc[0]);
        if (level > fromDb)
            continue;
        if (level < toDb)
        {
            reached = true;
            break;
        }
        const double t = static_cast<double>(i) / rate;
        sx += t;
        sy += level;
        sxx += t * t;
        sxy += t * level;
        ++n;
    }
    // -1 means the curve never fell below toDb, or fewer than two points lay between the levels.
    if (!reached || n < 2)
        return -1.0;
    const double dn = static_cast<double>(n);
    const double slope = (dn * sxy - sx * sy) / (dn * sxx - sx * sx);  // dB per second
    // The time to fall 60 dB at the fitted slope: -120 dB per second gives 0.5 s. A slope that is
    // not negative gives -1.
    return slope < 0.0 ? -60.0 / slope : -1.0;
}

double Rms(const std::vector<float>& x, size_t begin, size_t count)
{
    // The count is clamped to what remains after begin, and a begin past the end leaves an empty
    // range that returns 0.
    const size_t end = begin + std::min(count, x.size() - std::min(begin, x.size()));
    double sum = 0.0;
    for (size_t i = begin; i < end; ++i)
        sum += static_cast<double>(x[i]) * x[i];
    return end > begin ? std::sqrt(sum / static_cast<double>(end - begin)) : 0.0;
}

float PeakAbs(const std::vector<float>& x)
{
    float peak = 0.0f;
    for (float v : x)
        peak = std::max(peak, std::abs(v));
    return peak;
}

float PeakAbs(const Stereo& s)
{
    return std::max(PeakAbs(s.left), PeakAbs(s.right));
}

bool AllFinite(const Stereo& s)
{
    auto finite = [](const std::vector<float>& x) {
        return std::all_of(x.begin(), x.end(), [](float v) { return std::isfinite(v); });
    };
    return finite(s.left) && finite(s.right);
}

float MaxDifference(const Stereo& a, const Stereo& b)
{
    // Buffers of different lengths compare as infinitely different.
    if (a.size() != b.size() || a.right.size() != b.right.size())
        return std::numeric_limits<float>::infinity();
    float worst = 0.0f;
    for (int32_t ch = 0; ch < 2; ++ch)
        for (size_t i = 0; i < a.channel(ch).size(); ++i)
            worst = std::max(worst, std::abs(a.channel(ch)[i] - b.channel(ch)[i]));
    return worst;
}

bool SameBits(const Stereo& a, const Stereo& b)
{
    auto same = [](const std::vector<float>& x, const std::vector<float>& y) {
        // The empty check keeps memcmp away from the data pointers of empty vectors. The
        // comparison is bitwise, so +0 and -0 differ.
        return x.size() == y.size() && (x.empty() || std::memcmp(x.data(), y.data(), x.size() * sizeof(float)) == 0);
    };
    return same(a.left, b.left) && same(a.right, b.right);
}

// ---- parameter texts ------------------------------------------------------------

std::string DisplayOf(CZ7163FxDsp& dsp, int32_t index, float value)
{
    // The text is preset, so a DSP that writes nothing is visible as "unchanged".
    char text[kFxTextSize] = "unchanged";
    dsp.GetParameterDisplay(index, text, value);
    return text;
}

std::string DefaultDisplayOf(CZ7163FxDsp& dsp, int32_t index)
{
    return DisplayOf(dsp, index, dsp.GetDefaultParameter(index));
}

std::string NameOf(CZ7163FxDsp& dsp, int32_t index)
{
    char text[kFxTextSize] = "unchanged";
    dsp.GetParameterName(index, text);
    return text;
}

std::string LabelOf(CZ7163FxDsp& dsp, int32_t index)
{
    char text[kFxTextSize] = "unchanged";
    dsp.GetParameterLabel(index, text);
    return text;
}

// ---- the state block ---------------------------------------------------------

namespace {

// Counts the float words of the state block for which `bad` says true.
template <class Pred>
size_t ScanState(const FxDspState& state, const std::function<bool(size_t)>& isIntWord, Pred bad)
{
    auto check = [&bad](const void* p) {
        float v;
        std::memcpy(&v, p, sizeof(v));
        return bad(v) ? size_t{1} : size_t{0};
    };
    size_t count = 0;
    // Each constants row is read as four lanes.
    for (const auto& row : state.constants)
        for (int lane = 0; lane < 4; ++lane)
            // The two mask rows are bit patterns, not numbers.
            if (&row != &state.constants[kFxConstAbsMask] && &row != &state.constants[kFxConstSignMask])
                count += check(&row[lane]);
    const FxDspCommon& c = state.common;
    const float* floats[] = {
        c.smoothTarget, c.smoothValue, c.smoothCoef, c.smoothInc, c.inputPeak, c.outputPeak,
        c.slotAmount, c.slotValue, c.slotModulation, c.laneValue, c.laneCoef, c.laneInc,
    };
    for (const float* group : floats)
        for (int k = 0; k < (group == c.inputPeak || group == c.outputPeak ? 2 : 4); ++k)
            count += check(&group[k]);
    // Scalar fields of the common area that hold floats; its integer fields are not read.
    for (const float* v : {&c.sampleRate, &c.dryWet, &c.hostTempo, &c.dryWetAmount, &c.dryWetValue,
                           &c.dryWetModulation})
        count += check(v);
    // With no isIntWord, every word of the working memory is read as a float.
    for (size_t word = 0; word < kFxWorkBytes / sizeof(float); ++word)
        if (!(isIntWord && isIntWord(word)))
            count += check(state.work + word * sizeof(float));
    return count;
}

}  // namespace

size_t CountSubnormals(const FxDspState& state, const std::function<bool(size_t)>& isIntWord)
{
    return ScanState(state, isIntWord, [](float v) { return std::fpclassify(v) == FP_SUBNORMAL; });
}

size_t CountNonFinite(const FxDspState& state, const std::function<bool(size_t)>& isIntWord)
{
    return ScanState(state, isIntWord, [](float v) { return !std::isfinite(v); });
}

bool FlushToZeroIsOff()
{
    constexpr unsigned kFlushToZero = 0x8000;
    constexpr unsigned kDenormalsAreZero = 0x0040;
    // Reads the SSE control and status register and reports true only when both flush-to-zero and
    // denormals-are-zero are clear.
    return (_mm_getcsr() & (kFlushToZero | kDenormalsAreZero)) == 0;
}

// ---- per-type test profiles ----------------------------------------------------

namespace {

std::map<int32_t, FxTestProfile>& Profiles()
{
    // Built on first use, so registrations from any translation unit's
    // static initialisers find it ready.
    static std::map<int32_t, FxTestProfile> profiles;
    return profiles;
}

}  // namespace

void SetKinetra(CZ7163FxDsp& dsp, int32_t slot, float source, float amount, float value)
{
    // A slot's source, amount and value sit at consecutive indices from 16 + 4 * slot: slot 1 uses
    // 20, 21 and 22.
    dsp.SetParameter(16 + 4 * slot, source, 0);
    dsp.SetParameter(17 + 4 * slot, amount, 0);
    dsp.SetParameter(18 + 4 * slot, value, 0);
}

std::string FxCodeName(int32_t code)
{
    std::string name;
    // Bytes are taken from the most significant down, giving four characters. Any byte that is not
    // an ASCII letter or digit becomes '_'.
    for (int shift = 24; shift >= 0; shift -= 8)
    {
        const auto c = static_cast<char>((static_cast<uint32_t>(code) >> shift) & 0xFF);
        const bool plain = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        name += plain ? c : '_';
    }
    return name;
}

bool RegisterFxTestProfile(int32_t code, FxTestProfile profile)
{
    // emplace never replaces an entry, so a second registration of a code returns false and the
    // first profile stays.
    return Profiles().emplace(code, std::move(profile)).second;
}

const FxTestProfile& FindFxTestProfile(int32_t code)
{
    // Unregistered codes get a shared default-constructed profile, so callers always receive a
    // reference and its hooks are simply empty.
    static const FxTestProfile empty;
    const auto it = Profiles().find(code);
    return it == Profiles().end() ? empty : it->second;
}

// ---- a DSP driven as the effect unit drives it ----------------------------------

FxRig::FxRig(int32_t code, float rate)
    : m_home(CreateFxDspState()), m_bound(CreateFxDspState()), m_profile(&FindFxTestProfile(code)),
      m_code(code), m_rate(rate)
{
    // If either state block or the DSP cannot be made, construction stops early with m_dsp left
    // empty.
    if (!m_home || !m_bound)
        return;
    // Every float word of the bound block's working memory is filled with kDirtyWord before the
    // DSP is created and bound.
    auto* words = reinterpret_cast<float*>(m_bound->work);
    std::fill(words, words + kFxWorkBytes / sizeof(float), kDirtyWord);
    // The DSP is created on the home block, then bound to the second block, and only then
    // prepared. The state that Subnormals and NonFinite read is therefore the bound one.
    m_dsp.reset(CreateFxDsp(code, m_home.get(), 4));
    if (!m_dsp)
        return;
    m_dsp->BindState(m_bound.get());
    PrepareDsp(*m_dsp, rate);
}

FxRig::~FxRig()
{
    // The DSP goes before the blocks it points into.
    m_dsp.reset();
}

float FxRig::Set(int32_t index, float value)
{
    return m_dsp->SetParameter(index, value, 0);
}

float FxRig::SetReal(int32_t index, float real, float min, float max)
{
    // Converts a real value in min..max through Normalize before setting it.
    return Set(index, Normalize(real, min, max));
}

void FxRig::SetKinetra(int32_t slot, float source, float amount, float value)
{
    test::SetKinetra(*m_dsp, slot, source, amount, value);
}

void FxRig::Heavy()
{
    // A profile without a heavy hook only settles.
    if (m_profile->heavy)
        m_profile->heavy(*m_dsp);
    Settle();
}

void FxRig::Settle(double seconds)
{
    RunSilence(*m_dsp, Frames(seconds));
}

void FxRig::Quiet(double settle)
{
    // Reset followed by silence, so that measurements start from a quiet, settled DSP.
    m_dsp->Reset();
    Settle(settle);
}

void FxRig::SetRate(float rate)
{
    // m_rate is stored as well, because Frames and every tone and fit here use it.
    m_rate = rate;
    m_dsp->SetSampleRate(rate);
    Settle();
}

Stereo FxRig::RunSeconds(double seconds, float noiseAmplitude, uint32_t seed)
{
    return Run(Noise(Frames(seconds), noiseAmplitude, seed));
}

ChannelDb FxRig::GainDb(double freq, const ToneOptions& options)
{
    // The tone runs for settle + window frames, and only the window after settle is fitted. An
    // input amplitude of 0.5 with a fitted 0.25 reads as about -6.02 dB.
    const size_t settle = Frames(options.settle);
    const size_t window = std::max<size_t>(Frames(options.window), 1);
    const Stereo out = Run(Tone(settle + window, freq, m_rate, options.amplitude, options.input));
    const double a = std::abs(static_cast<double>(options.amplitude));
    return {Db(ToneAmplitude(out.left, freq, m_rate, settle, window) / a),
            Db(ToneAmplitude(out.right, freq, m_rate, settle, window) / a)};
}

std::vector<double> FxRig::Harmonics(double f0, int32_t count, Side output, const ToneOptions& options)
{
    const size_t settle = Frames(options.settle);
    const size_t window = std::max<size_t>(Frames(options.window), 1);
    const Stereo out = Run(Tone(settle + window, f0, m_rate, options.amplitude, options.input));
    // Left is measured unless Side::Right is asked for.
    return HarmonicAmplitudes(output == Side::Right ? out.right : out.left, f0, m_rate, count, settle, window);
}

Stereo FxRig::ImpulseResponse(size_t frames, float amplitude, Side input)
{
    // Quiet first, so earlier sound does not leak into the response. The impulse is at frame 0, so
    // indices in the result are delays.
    Quiet();
    return Run(Impulse(frames, amplitude, 0, input));
}

size_t FxRig::Latency(Side input, Side output, size_t frames)
{
    const Stereo r = ImpulseResponse(frames, 0.5f, input);
    // The latency is the first output sample reaching half of the response's own peak.
    return Onset(output == Side::Right ? r.right : r.left, 0.5);
}

double FxRig::DecayTime(double seconds, Side input, Side output, double fromDb, double toDb)
{
    const Stereo r = ImpulseResponse(Frames(seconds), 0.5f, input);
    // Qualified, because the member of the same name hides the free function.
    return test::DecayTime(output == Side::Right ? r.right : r.left, m_rate, fromDb, toDb);
}

std::vector<float> FxRig::FreshMeters(const Stereo& block, int32_t count)
{
    // Each meter is read once and the reading discarded before the block runs. The values returned
    // come from a second read after it.
    for (int32_t i = 0; i < count; ++i)
        m_dsp->GetMeter(i);
    Run(block);
    std::vector<float> meters(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
        meters[static_cast<size_t>(i)] = m_dsp->GetMeter(i);
    return meters;
}

size_t FxRig::Subnormals() const
{
    // Scans the bound block, skipping the words that the profile's isIntWord marks as integers.
    return CountSubnormals(*m_bound, m_profile->isIntWord);
}

size_t FxRig::NonFinite() const
{
    return CountNonFinite(*m_bound, m_profile->isIntWord);
}

}  // namespace trov::z7163::test
