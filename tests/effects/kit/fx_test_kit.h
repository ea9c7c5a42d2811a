// Helpers for testing and timing effect DSPs on their own: a stereo buffer,
// the unit's call order for bringing a DSP up, block-wise processing, test
// signals, measurements of the output, scans of the state block, per-type
// test profiles and FxRig, which drives one DSP the way the effect unit does.
//
// The kit depends on the effects library only (no test framework), so the
// benchmarks use it too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "effects/dsp/fx_dsp.h"
#include "effects/dsp/fx_registry.h"

namespace trov::z7163::test {

struct Stereo
{
    std::vector<float> left, right;

    Stereo() = default;
    explicit Stereo(size_t frames, float l = 0.0f, float r = 0.0f) : left(frames, l), right(frames, r) {}
    size_t size() const { return left.size(); }
    const std::vector<float>& channel(int32_t ch) const { return ch == 0 ? left : right; }
    std::vector<float>& channel(int32_t ch) { return ch == 0 ? left : right; }
};

// Which channels carry a test signal.
enum class Side
{
    Left,
    Right,
    Both,
};

// ---- bringing a DSP up and running it -------------------------------------

// What the unit does after building or binding a DSP: Reinitialize, the
// sample rate, every parameter at its default (effect on), the tempo; then
// `settle` seconds of silence so that the smoothers reach their targets.
void PrepareDsp(CZ7163FxDsp& dsp, float sampleRate, double settle = 0.1);

// Processes `in` in blocks as the unit does (ReleaseReadPeaks, process,
// ClearEvents); returns the output. `adding` runs Process on a zeroed output.
Stereo Run(CZ7163FxDsp& dsp, Stereo in, int32_t blockSize = 256, bool adding = false);

// Process (the adding form) of `in` onto `onto`; returns what the output
// buffers hold afterwards.
Stereo RunOnto(CZ7163FxDsp& dsp, Stereo in, Stereo onto, int32_t blockSize = 256);

// ProcessReplacing with the same buffers as input and output.
Stereo RunInPlace(CZ7163FxDsp& dsp, Stereo io, int32_t blockSize = 256);

// A block of `frames` samples of silence through the DSP.
void RunSilence(CZ7163FxDsp& dsp, size_t frames);

// ---- signals -----------------------------------------------------------------

// White noise in -amplitude..amplitude from a fixed seed.
Stereo Noise(size_t frames, float amplitude, uint32_t seed = 1);

// amplitude * cos(2 pi freq n / rate) on the chosen channels, silence on the
// other. Frequency 0 gives a constant, rate / 2 alternates the sign.
Stereo Tone(size_t frames, double freq, double rate, float amplitude, Side side = Side::Both);

// One sample of `amplitude` at frame `at` on the chosen channels.
Stereo Impulse(size_t frames, float amplitude, size_t at = 0, Side side = Side::Both);

// ---- measurements of a signal ----------------------------------------------

// 20 log10(ratio); -inf for 0.
double Db(double ratio);
// The ratio of a level in dB: 10^(db / 20).
double FromDb(double db);

// Amplitude of the component at `freq` in x[begin, begin + count), fitted by
// least squares together with a DC term (exact for a steady sinusoid, however
// many periods the window holds). Frequency 0 gives |DC|.
double ToneAmplitude(const std::vector<float>& x, double freq, double rate, size_t begin = 0,
                     size_t count = SIZE_MAX);

// Amplitudes of DC (entry 0) and of the harmonics 1..count of f0 (entry k),
// fitted jointly by least squares over x[begin, begin + length). Harmonics at
// or above half the rate are left at 0.
std::vector<double> HarmonicAmplitudes(const std::vector<float>& x, double f0, double rate, int32_t count,
                                       size_t begin = 0, size_t length = SIZE_MAX);

// Total harmonic distortion from HarmonicAmplitudes: the root sum of squares
// of harmonics 2 and up over harmonic 1.
double Thd(const std::vector<double>& harmonics);

// Index of the largest magnitude (the first of equals); 0 for an empty signal.
size_t PeakIndex(const std::vector<float>& x);

// First index whose magnitude reaches fraction * the peak magnitude;
// x.size() when x is silent.
size_t Onset(const std::vector<float>& x, double fraction = 0.5);

// Decay time of a response in seconds per 60 dB: the Schroeder backward
// integral of x^2, a straight line fitted between fromDb and toDb below its
// start, extrapolated to -60 dB (the default range gives T30). Negative when
// the response never falls to toDb.
double DecayTime(const std::vector<float>& x, double rate, double fromDb = -5.0, double toDb = -35.0);

// Root mean square of x[begin, begin + count), of the part that lies in x;
// 0 when that part is empty.
double Rms(const std::vector<float>& x, size_t begin = 0, size_t count = SIZE_MAX);

float PeakAbs(const std::vector<float>& x);
float PeakAbs(const Stereo& s);
bool AllFinite(const Stereo& s);
// Largest |a - b| over both channels (infinity when the sizes differ).
float MaxDifference(const Stereo& a, const Stereo& b);
// Bitwise equality of every sample.
bool SameBits(const Stereo& a, const Stereo& b);

// ---- parameter texts ------------------------------------------------------------

// GetParameterDisplay, GetParameterName and GetParameterLabel as strings.
std::string DisplayOf(CZ7163FxDsp& dsp, int32_t index, float value);
// The display of a parameter at its default value.
std::string DefaultDisplayOf(CZ7163FxDsp& dsp, int32_t index);
std::string NameOf(CZ7163FxDsp& dsp, int32_t index);
std::string LabelOf(CZ7163FxDsp& dsp, int32_t index);

// ---- the state block ---------------------------------------------------------

// Float words of the state block that hold a subnormal: the common area
// without its integer words, and the working memory except the words for
// which isIntWord(index of the word in the working memory) says true.
size_t CountSubnormals(const FxDspState& state, const std::function<bool(size_t)>& isIntWord = {});

// The same scan for infinities and NaNs.
size_t CountNonFinite(const FxDspState& state, const std::function<bool(size_t)>& isIntWord = {});

// True when neither flush-to-zero nor denormals-are-zero is set for this
// thread: tests must see the denormals a DSP would make.
bool FlushToZeroIsOff();

// ---- per-type test profiles ----------------------------------------------------

// What the shared contract tests and the benchmark need to know of a type.
// Each type registers one from tests/effects/types/ (see
// BREVILON_FX_TEST_PROFILE); a type without one is tested at its defaults.
struct FxTestProfile
{
    // Puts the DSP into an audible and busy setting: every part of its
    // processing at work (modulation running, high feedback, long tails,
    // Kinetra sources set). Called after the unit's setup with the DSP's own
    // SetParameter(index, value, 0) calls.
    std::function<void(CZ7163FxDsp&)> heavy{};
    // Words of the working memory that hold integers (index of the 4-byte
    // word from the start of the working memory); the scans for subnormals
    // and non-finite values skip them.
    std::function<bool(size_t)> isIntWord{};
    // The dry/wet value at which only the dry signal is heard: 0.0 for the
    // linear and the shaped law, 0.5 for the bipolar law.
    float dryOnlyMix = 0.0f;
    // Seconds of silence after loud noise before the state block must be free
    // of subnormals.
    double silentTail = 2.0;
};

// Kinetra slot `slot` (0..3) of a DSP: its source, amount and value
// (parameters 16 + 4 slot, 17 + 4 slot and 18 + 4 slot), set in that order
// with SetParameter(index, value, 0).
void SetKinetra(CZ7163FxDsp& dsp, int32_t slot, float source, float amount, float value);

// For a profile's integer-word test: word `word` of the working memory is
// one of the `count` 4-byte words from byte `offset` on.
constexpr bool WordIn(size_t word, size_t offset, size_t count = 1)
{
    return word >= offset / 4 && word < offset / 4 + count;
}

// A type code as an identifier for test and benchmark names: 'eq1 ' gives
// eq1_ (every character but letters and digits becomes '_').
std::string FxCodeName(int32_t code);

// Records the profile of a type code; false when the code has one already.
bool RegisterFxTestProfile(int32_t code, FxTestProfile profile);
// The profile of a type; an empty profile when none is registered.
const FxTestProfile& FindFxTestProfile(int32_t code);

// In a profile source:
//     BREVILON_FX_TEST_PROFILE("eq1 ", {.heavy = [](CZ7163FxDsp& dsp) { ... }});
#define BREVILON_FX_TEST_PROFILE(codeText, ...)                                                           \
    namespace {                                                                                           \
    [[maybe_unused]] const bool BREVILON_FX_CONCAT(g_fxTestProfile, __LINE__) =                           \
        ::trov::z7163::test::RegisterFxTestProfile(::trov::z7163::FxTypeCode(codeText),                   \
                                                   ::trov::z7163::test::FxTestProfile __VA_ARGS__);       \
    }

// ---- a DSP driven as the effect unit drives it ----------------------------------

// Gains of the two output channels in dB.
struct ChannelDb
{
    double left, right;
};

// How a tone measurement runs: the tone's amplitude and input channels, the
// seconds of tone before the measured window, and the window's length.
struct ToneOptions
{
    float amplitude = 0.25f;
    Side input = Side::Both;
    double settle = 0.25;
    double window = 0.25;
};

class FxRig
{
public:
    // The type registered under `code`, built as the unit builds it: on one
    // state block with an event capacity of 4, then bound to a second block
    // that still holds another DSP's leftovers (every word of its working
    // memory kDirtyWord), Reinitialize, the sample rate, every parameter at
    // its default, the tempo, and 0.1 s of silence.
    explicit FxRig(int32_t code, float rate = 48000.0f);
    explicit FxRig(const char (&code)[5], float rate = 48000.0f) : FxRig(FxTypeCode(code), rate) {}
    ~FxRig();
    FxRig(const FxRig&) = delete;
    FxRig& operator=(const FxRig&) = delete;

    static constexpr float kDirtyWord = 1000.0f;

    // The type exists and was built; nothing else works otherwise.
    bool Ok() const { return m_dsp != nullptr; }
    CZ7163FxDsp& Dsp() { return *m_dsp; }
    // The block the DSP runs on.
    FxDspState& State() { return *m_bound; }
    float Rate() const { return m_rate; }
    int32_t Code() const { return m_code; }
    const FxTestProfile& Profile() const { return *m_profile; }

    // SetParameter(index, value, 0); returns what it returned.
    float Set(int32_t index, float value);
    // The same for a real value of the parameter's range min..max.
    float SetReal(int32_t index, float real, float min, float max);
    // Kinetra slot `slot` (0..3): its source, amount and value (parameters
    // 16 + 4 slot, 17 + 4 slot and 18 + 4 slot), set in that order.
    void SetKinetra(int32_t slot, float source, float amount, float value);
    // The profile's heavy setting, then Settle.
    void Heavy();
    // `seconds` of silence: the smoothers reach their targets.
    void Settle(double seconds = 0.1);
    // Reset, as on a change of type, then Settle: the audio memory is clear
    // and the frame has faded in again.
    void Quiet(double settle = 0.1);
    // A new sample rate, as the unit passes it on, then Settle.
    void SetRate(float rate);
    // The profile's integer-word test (may be empty).
    const std::function<bool(size_t)>& IntWords() const { return m_profile->isIntWord; }

    Stereo Run(const Stereo& in, int32_t blockSize = 256) { return test::Run(*m_dsp, in, blockSize); }
    Stereo RunSeconds(double seconds, float noiseAmplitude, uint32_t seed = 1);
    size_t Frames(double seconds) const { return static_cast<size_t>(seconds * m_rate + 0.5); }

    // Steady-state gain at freq: a tone through the DSP for options.settle
    // seconds, then the output's component at freq over options.window
    // seconds, relative to the tone's amplitude.
    ChannelDb GainDb(double freq, const ToneOptions& options = {});
    // Output amplitudes of DC and harmonics 1..count (see HarmonicAmplitudes)
    // of a tone at f0 on one output channel.
    std::vector<double> Harmonics(double f0, int32_t count, Side output = Side::Left,
                                  const ToneOptions& options = {});
    // Quiet, then an impulse of `amplitude` on the input side and `frames`
    // frames of the output.
    Stereo ImpulseResponse(size_t frames, float amplitude = 0.5f, Side input = Side::Both);
    // Where an impulse lands: Onset at half the peak of the impulse response
    // of one output channel (rounds a fractional delay to the nearer sample).
    size_t Latency(Side input = Side::Both, Side output = Side::Left, size_t frames = 8192);
    // DecayTime of the impulse response of `seconds` on one output channel.
    double DecayTime(double seconds, Side input = Side::Both, Side output = Side::Left, double fromDb = -5.0,
                     double toDb = -35.0);
    // Meters 0..count-1 over one block: reads them (so that they start
    // again), runs `block` and returns what they hold then.
    std::vector<float> FreshMeters(const Stereo& block, int32_t count);
    // Scans of the bound block with the profile's integer words skipped.
    size_t Subnormals() const;
    size_t NonFinite() const;

private:
    struct FreeState
    {
        void operator()(FxDspState* s) const { FreeFxDspState(s); }
    };
    std::unique_ptr<FxDspState, FreeState> m_home;   // where the DSP is built
    std::unique_ptr<FxDspState, FreeState> m_bound;  // where it runs
    std::unique_ptr<CZ7163FxDsp> m_dsp;
    const FxTestProfile* m_profile;
    int32_t m_code;
    float m_rate;
};

}  // namespace trov::z7163::test
