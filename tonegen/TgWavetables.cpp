#include "tonegen/TgWavetables.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "tonegen/TgTables.h"

namespace brevilon::tonegen {
namespace {

constexpr int kN = kTgWaveLength;
constexpr int kHalf = kN / 2;
constexpr int kLog2N = 11;
// Harmonics are limited to below the Nyquist bin of the transform.
constexpr int kMaxHarmonic = kHalf - 1;

static_assert(1 << kLog2N == kN);

// In-place radix-2 inverse FFT of 2048 points: x[m] = sum over k of
// X[k] e^(+2 pi i k m / 2048), unscaled. The twiddles and the bit-reversal
// permutation are built once and shared by every build.
class CInverseFft
{
public:
    CInverseFft()
    {
        for (int k = 0; k < kHalf; ++k)
        {
            const double angle = 2.0 * std::numbers::pi * k / kN;
            m_dCos[k] = std::cos(angle);
            m_dSin[k] = std::sin(angle);
        }
        for (int i = 0; i < kN; ++i)
        {
            int r = 0;
            for (int b = 0; b < kLog2N; ++b)
                r |= ((i >> b) & 1) << (kLog2N - 1 - b);
            m_iReverse[i] = r;
        }
    }

    void InverseFft(double* re, double* im) const
    {
        for (int i = 0; i < kN; ++i)
        {
            const int r = m_iReverse[i];
            if (r > i)
            {
                std::swap(re[i], re[r]);
                std::swap(im[i], im[r]);
            }
        }
        for (int span = 1; span < kN; span *= 2)
        {
            // Twiddle of position j in a span h: e^(+i pi j / h).
            const int stride = kHalf / span;
            for (int start = 0; start < kN; start += 2 * span)
            {
                for (int j = 0; j < span; ++j)
                {
                    const double wr = m_dCos[j * stride];
                    const double wi = m_dSin[j * stride];
                    const int a = start + j;
                    const int b = a + span;
                    const double tr = wr * re[b] - wi * im[b];
                    const double ti = wr * im[b] + wi * re[b];
                    re[b] = re[a] - tr;
                    im[b] = im[a] - ti;
                    re[a] += tr;
                    im[a] += ti;
                }
            }
        }
    }

private:
    std::array<double, kHalf> m_dCos;
    std::array<double, kHalf> m_dSin;
    std::array<int, kN> m_iReverse;
};

const CInverseFft& Fft()
{
    static const CInverseFft fft;
    return fft;
}

// Sine amplitudes b[1..kMaxHarmonic] of one band; b[0] stays 0.
using Spectrum = std::array<double, kHalf>;

struct BandLimits
{
    double c;  // highest harmonic number below Nyquist, limited to 1..1023
    int k;     // trunc(c)
};

BandLimits LimitsOf(int note, double fs)
{
    const double f0 = 440.0 * std::pow(2.0, (note - 69) / 12.0);
    const double c = std::clamp(fs / (2.0 * f0), 1.0, static_cast<double>(kMaxHarmonic));
    return {c, static_cast<int>(c)};
}

// Gaussian roll-off q^((k / c)^2), which reaches q at k = c; none when q >= 1.
double Weight(double q, double k, double c)
{
    if (q >= 1.0)
        return 1.0;
    const double x = k / c;
    return std::pow(q, x * x);
}

double AlternatingSign(int i)
{
    return (i & 1) ? 1.0 : -1.0;
}

void TriangleSpectrum(const BandLimits& lim, Spectrum& b)
{
    constexpr double kPi2 = std::numbers::pi * std::numbers::pi;
    const double q = lim.c * std::numbers::pi / 8000.0;
    b.fill(0.0);
    b[1] = 8.0 / kPi2;
    // Odd harmonic j = 2i - 1 of ordinal i; only those below Nyquist
    // (j < c), so that no band folds back. The roll-off follows the ordinal.
    for (int i = 2;; ++i)
    {
        const int j = 2 * i - 1;
        if (!(j < lim.c) || j > kMaxHarmonic)
            break;
        b[j] = AlternatingSign(i) * Weight(q, i, lim.c) * 8.0 / (kPi2 * j * j);
    }
}

void SawSpectrum(const BandLimits& lim, double q, bool weightFundamental, Spectrum& b)
{
    b.fill(0.0);
    b[1] = (weightFundamental ? Weight(q, 1, lim.c) : 1.0) * 2.0 / std::numbers::pi;
    for (int k = 2; k < lim.k; ++k)
        b[k] = AlternatingSign(k) * Weight(q, k, lim.c) * 2.0 / (std::numbers::pi * k);
}

// Two bands at once through one complex transform. Each band's real signal
// r[m] = -sum b_k sin(2 pi k m / N) has the Hermitian spectrum i b_k / 2 at k
// and -i b_k / 2 at N - k; band A goes in as it is and band B times i, so the
// real part of the result is r_A and the imaginary part r_B.
struct PairWork
{
    std::array<double, kN> re;
    std::array<double, kN> im;
};

void SynthesizePair(const Spectrum& a, const Spectrum& b, PairWork& w)
{
    w.re.fill(0.0);
    w.im.fill(0.0);
    for (int k = 1; k < kHalf; ++k)
    {
        w.re[k] = -0.5 * b[k];
        w.im[k] = 0.5 * a[k];
        w.re[kN - k] = 0.5 * b[k];
        w.im[kN - k] = -0.5 * a[k];
    }
    Fft().InverseFft(w.re.data(), w.im.data());
}

// Triangle: T[m] = r[(m + 512) mod N], minimum at 0 and peak at 1024.
void StoreTriangle(const std::array<double, kN>& r, float* band)
{
    for (int m = 0; m < kN; ++m)
        band[m] = static_cast<float>(r[(m + kN / 4) % kN]);
}

// Saw and window: S[m] = -r[(m - 1024) mod N], rising, the jump at 0.
void StoreRamp(const std::array<double, kN>& r, double* ramp)
{
    for (int m = 0; m < kN; ++m)
        ramp[m] = -r[(m + kHalf) % kN];
}

// Scales a whole family to a peak of 0.5 (the largest signed sample, from 0)
// and sets each band's guard to its sample 0. The scale runs in double, so
// the peak sample lands on exactly 0.5.
void ScaleFamily(float* family)
{
    float peak = 0.0f;
    for (int n = 0; n < kTgNoteCount; ++n)
    {
        const float* band = family + n * kTgBandStride;
        peak = std::max(peak, *std::max_element(band, band + kN));
    }
    const double scale = peak > 0.0f ? 0.5 / static_cast<double>(peak) : 1.0;
    for (int n = 0; n < kTgNoteCount; ++n)
    {
        float* band = family + n * kTgBandStride;
        for (int m = 0; m < kN; ++m)
            band[m] = static_cast<float>(static_cast<double>(band[m]) * scale);
        band[kN] = band[0];
    }
}

// Sync window of one band from its band-limited ramp: the ratio to the ideal
// ramp m / 1024 - 1 (sample 1024, where the ideal ramp is 0, takes the ratio
// of 1023), mapped by v / R - 1 with R the largest ratio, so the window
// peaks at 0 and is -1 at the jump. The guard repeats sample 0 (-1), so the
// interpolation just before the master's wrap heads to -1, not to 0.
void StoreWindow(double* ramp, float* band)
{
    for (int m = 0; m < kN; ++m)
    {
        if (m != kHalf)
            ramp[m] /= static_cast<double>(m) / kHalf - 1.0;
    }
    ramp[kHalf] = ramp[kHalf - 1];
    double r = 0.0;
    for (int m = 0; m < kN; ++m)
        r = std::max(r, ramp[m]);
    if (!(r > 0.0))
        r = 1.0;
    for (int m = 0; m < kN; ++m)
        band[m] = static_cast<float>(ramp[m] / r - 1.0);
    band[kN] = band[0];
}

}  // namespace

void BuildWavetables(double fs, float* triangle, float* saw, float* syncWindow)
{
    Spectrum a{};
    Spectrum b{};
    PairWork work;
    std::array<double, kN> ramp;

    // Triangle and saw of the same note share a transform.
    for (int n = 0; n < kTgNoteCount; ++n)
    {
        const BandLimits lim = LimitsOf(n, fs);
        TriangleSpectrum(lim, a);
        SawSpectrum(lim, lim.c * std::numbers::pi / 2000.0, false, b);
        SynthesizePair(a, b, work);
        StoreTriangle(work.re, triangle + n * kTgBandStride);
        StoreRamp(work.im, ramp.data());
        float* sawBand = saw + n * kTgBandStride;
        for (int m = 0; m < kN; ++m)
            sawBand[m] = static_cast<float>(ramp[m]);
    }
    ScaleFamily(triangle);
    ScaleFamily(saw);

    // Window bands in pairs of neighbouring notes.
    static_assert(kTgNoteCount % 2 == 0);
    for (int n = 0; n < kTgNoteCount; n += 2)
    {
        const BandLimits lo = LimitsOf(n, fs);
        const BandLimits hi = LimitsOf(n + 1, fs);
        SawSpectrum(lo, lo.c * std::numbers::pi / 200000.0, true, a);
        SawSpectrum(hi, hi.c * std::numbers::pi / 200000.0, true, b);
        SynthesizePair(a, b, work);
        StoreRamp(work.re, ramp.data());
        StoreWindow(ramp.data(), syncWindow + n * kTgBandStride);
        StoreRamp(work.im, ramp.data());
        StoreWindow(ramp.data(), syncWindow + (n + 1) * kTgBandStride);
    }
}

}  // namespace brevilon::tonegen
