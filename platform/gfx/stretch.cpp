// Shrinking has two paths, both exact. With a denominator up to 16 (the
// view scales 1/2, x/4, x/5 and x/10) every weighted channel sum stays below
// 255 x 16 x 16 + 16 x 16 / 2 < 2^16: the source rows under a target row are
// first summed column by column, eight channels to an SSE2 register, then
// each target pixel takes its few weighted columns from that row, and the
// division by d x d is a 16-bit multiply by a reciprocal that is exact over
// that range. Larger denominators keep the three colour channels of a pixel
// in one 64-bit word, 21 bits each, so a weighted sum of pixels is one
// multiply-add per tap: with numerator and denominator at most 64 a channel
// sum stays below 255 x 64 x 64 + 64 x 64 / 2 < 2^21, and the final division
// by d x d is an exact multiply by a reciprocal.

#include "platform/gfx/stretch.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace brevilon::gfx {

namespace {

constexpr int32_t kMaxFraction = 64;
constexpr int kLaneBits = 21;
constexpr uint64_t kLaneMask = (uint64_t{1} << kLaneBits) - 1;

inline uint64_t Spread(uint32_t p)
{
    return uint64_t{p & 0xFFu} | (uint64_t{(p >> 8) & 0xFFu} << kLaneBits) |
           (uint64_t{(p >> 16) & 0xFFu} << (2 * kLaneBits));
}

inline const uint32_t* Row(const StretchSource& s, int32_t y)
{
    return reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(s.pixels) +
                                             static_cast<ptrdiff_t>(y) * s.stride);
}

inline uint32_t* Row(uint32_t* base, int32_t stride, int32_t y)
{
    return reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(base) + static_cast<ptrdiff_t>(y) * stride);
}

// The source pixels target pixel i covers along one axis and their weights
// (in 1/n of a source pixel; they add up to d).
struct Taps
{
    std::vector<int32_t> first;   // per target pixel
    std::vector<int32_t> count;   // per target pixel
    std::vector<uint32_t> weight; // count[i] entries per target pixel, in order
    std::vector<int32_t> offset;  // where target pixel i's weights start
};

void BuildBoxTaps(Taps& t, int32_t n, int32_t d, int32_t outSize)
{
    t.first.resize(outSize);
    t.count.resize(outSize);
    t.offset.resize(outSize);
    t.weight.clear();
    for (int32_t i = 0; i < outSize; ++i)
    {
        const int64_t lo = int64_t{i} * d;
        const int64_t hi = lo + d;
        const auto j0 = static_cast<int32_t>(lo / n);
        const auto j1 = static_cast<int32_t>((hi - 1) / n);
        t.first[i] = j0;
        t.count[i] = j1 - j0 + 1;
        t.offset[i] = static_cast<int32_t>(t.weight.size());
        for (int32_t j = j0; j <= j1; ++j)
        {
            const int64_t a = std::max(lo, int64_t{j} * n);
            const int64_t b = std::min(hi, int64_t{j + 1} * n);
            t.weight.push_back(static_cast<uint32_t>(b - a));
        }
    }
}

// Source row y spread into lanes, zero beyond the image (srcSpan words).
void SpreadRow(const StretchSource& s, int32_t y, int32_t srcSpan, uint64_t* out)
{
    if (y < 0 || y >= s.height)
    {
        std::fill(out, out + srcSpan, 0);
        return;
    }
    const uint32_t* row = Row(s, y);
    const int32_t valid = std::min(srcSpan, s.width);
    for (int32_t x = 0; x < valid; ++x)
        out[x] = Spread(row[x]);
    std::fill(out + std::max(valid, 0), out + srcSpan, 0);
}

// Taps padded to the same count for every target pixel (extra weights 0 on a
// pixel inside the span), so the inner loop has a fixed length.
struct FixedTaps
{
    int32_t count = 0;
    std::vector<int32_t> first;
    std::vector<uint32_t> weight;  // count per target pixel
};

FixedTaps PadTaps(const Taps& t, int32_t span)
{
    FixedTaps f;
    const size_t out = t.first.size();
    for (size_t i = 0; i < out; ++i)
        f.count = std::max(f.count, t.count[i]);
    f.first.resize(out);
    f.weight.assign(out * static_cast<size_t>(f.count), 0);
    for (size_t i = 0; i < out; ++i)
    {
        // Shift the window left where it would run past the span.
        const int32_t first = std::max(0, std::min(t.first[i], span - f.count));
        f.first[i] = first;
        for (int32_t k = 0; k < t.count[i]; ++k)
            f.weight[i * f.count + static_cast<size_t>(t.first[i] - first + k)] = t.weight[t.offset[i] + k];
    }
    return f;
}

template <int kTaps>
void HorizontalFixed(const uint64_t* spread, const FixedTaps& tx, int32_t outW, uint64_t* hrow)
{
    const int32_t* first = tx.first.data();
    const uint32_t* weight = tx.weight.data();
    for (int32_t ox = 0; ox < outW; ++ox)
    {
        const uint64_t* src = spread + first[ox];
        const uint32_t* w = weight + static_cast<size_t>(ox) * kTaps;
        uint64_t sum = 0;
        for (int t = 0; t < kTaps; ++t)
            sum += uint64_t{w[t]} * src[t];
        hrow[ox] = sum;
    }
}

void Horizontal(const uint64_t* spread, const FixedTaps& tx, int32_t outW, uint64_t* hrow)
{
    switch (tx.count)
    {
    case 1: HorizontalFixed<1>(spread, tx, outW, hrow); return;
    case 2: HorizontalFixed<2>(spread, tx, outW, hrow); return;
    case 3: HorizontalFixed<3>(spread, tx, outW, hrow); return;
    case 4: HorizontalFixed<4>(spread, tx, outW, hrow); return;
    case 5: HorizontalFixed<5>(spread, tx, outW, hrow); return;
    case 6: HorizontalFixed<6>(spread, tx, outW, hrow); return;
    default: break;
    }
    for (int32_t ox = 0; ox < outW; ++ox)
    {
        const uint64_t* src = spread + tx.first[ox];
        const uint32_t* w = &tx.weight[static_cast<size_t>(ox) * tx.count];
        uint64_t sum = 0;
        for (int32_t t = 0; t < tx.count; ++t)
            sum += uint64_t{w[t]} * src[t];
        hrow[ox] = sum;
    }
}

void ShrinkWide(const StretchSource& s, int32_t n, int32_t d, int32_t outW, int32_t outH, uint32_t* dst,
            int32_t dstStride, std::vector<uint32_t>& scratch)
{
    Taps tx;
    Taps ty;
    BuildBoxTaps(tx, n, d, outW);
    BuildBoxTaps(ty, n, d, outH);
    const int32_t srcSpan = tx.first[outW - 1] + tx.count[outW - 1];
    const FixedTaps fx = PadTaps(tx, srcSpan);

    // Working rows inside the caller's scratch, as 64-bit words.
    const size_t words = static_cast<size_t>(srcSpan) + 2 * static_cast<size_t>(outW);
    scratch.resize(words * 2 + 2);
    auto* base = reinterpret_cast<uint64_t*>((reinterpret_cast<uintptr_t>(scratch.data()) + 7) & ~uintptr_t{7});
    uint64_t* spread = base;
    uint64_t* hrow = spread + srcSpan;
    uint64_t* acc = hrow + outW;
    int32_t hrowY = -1;

    const uint64_t area = uint64_t(d) * uint64_t(d);
    const uint64_t half = area / 2;
    // floor(x / area) == (x * recip) >> 36 for every x below 2^22.
    const uint64_t recip = ((uint64_t{1} << 36) + area - 1) / area;

    for (int32_t oy = 0; oy < outH; ++oy)
    {
        const int32_t y0 = ty.first[oy];
        const uint32_t* wy = &ty.weight[ty.offset[oy]];
        bool firstTap = true;
        for (int32_t k = 0; k < ty.count[oy]; ++k)
        {
            const int32_t y = y0 + k;
            if (y >= s.height)
                break;  // only black below
            if (y != hrowY)
            {
                SpreadRow(s, y, srcSpan, spread);
                Horizontal(spread, fx, outW, hrow);
                hrowY = y;
            }
            const uint64_t w = wy[k];
            if (firstTap)
                for (int32_t ox = 0; ox < outW; ++ox)
                    acc[ox] = w * hrow[ox];
            else
                for (int32_t ox = 0; ox < outW; ++ox)
                    acc[ox] += w * hrow[ox];
            firstTap = false;
        }
        if (firstTap)
            std::fill(acc, acc + outW, 0);
        uint32_t* out = Row(dst, dstStride, oy);
        for (int32_t ox = 0; ox < outW; ++ox)
        {
            const uint64_t a = acc[ox];
            const uint64_t b = (((a & kLaneMask) + half) * recip) >> 36;
            const uint64_t g = ((((a >> kLaneBits) & kLaneMask) + half) * recip) >> 36;
            const uint64_t r = ((((a >> (2 * kLaneBits)) & kLaneMask) + half) * recip) >> 36;
            out[ox] = 0xFF000000u | static_cast<uint32_t>(r << 16) | static_cast<uint32_t>(g << 8) |
                      static_cast<uint32_t>(b);
        }
    }
}

// ---------------------------------------------------------------- narrow shrink

constexpr int32_t kMaxNarrowDenominator = 16;

// floor(x / divisor) == (x * multiplier) >> (16 + shift) for every x up to
// `limit` (below 2^16). With m = ceil(2^k / a) and e = m a - 2^k < a, the
// product overshoots x / a by x e / (a 2^k), which stays under 1 / a (and so
// never crosses the next whole number) while x e < 2^k.
struct Reciprocal16
{
    uint32_t multiplier = 1;
    int32_t shift = 0;
};

Reciprocal16 FindReciprocal16(uint32_t divisor, uint32_t limit)
{
    Reciprocal16 best;
    for (int32_t shift = 15; shift >= 0; --shift)
    {
        const uint64_t k = uint64_t{1} << (16 + shift);
        const uint64_t m = (k + divisor - 1) / divisor;
        if (m > 0xFFFF)
            continue;
        const uint64_t e = m * divisor - k;
        if (uint64_t{limit} * e < k)
        {
            best.multiplier = static_cast<uint32_t>(m);
            best.shift = shift;
            return best;
        }
    }
    return best;  // not reached for divisors up to 256 and limits below 2^16
}

// Sums the source rows under one target row, each channel weighted by the
// part of its row the target row covers: vrow gets 4 channels (B, G, R, A)
// per source column for the first `columns` columns of the image.
void SumRows(const uint8_t* const* rows, const uint16_t* weights, int32_t count, int32_t columns, uint16_t* vrow)
{
    const int32_t bytes = columns * 4;
    int32_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    if (count == 2)
    {
        const __m128i w0 = _mm_set1_epi16(static_cast<short>(weights[0]));
        const __m128i w1 = _mm_set1_epi16(static_cast<short>(weights[1]));
        const uint8_t* r0 = rows[0];
        const uint8_t* r1 = rows[1];
        for (; i + 16 <= bytes; i += 16)
        {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r0 + i));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r1 + i));
            const __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(a, zero), w0),
                                             _mm_mullo_epi16(_mm_unpacklo_epi8(b, zero), w1));
            const __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(a, zero), w0),
                                             _mm_mullo_epi16(_mm_unpackhi_epi8(b, zero), w1));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(vrow + i), lo);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(vrow + i + 8), hi);
        }
    }
    else
    {
        for (; i + 16 <= bytes; i += 16)
        {
            __m128i lo = zero;
            __m128i hi = zero;
            for (int32_t k = 0; k < count; ++k)
            {
                const __m128i w = _mm_set1_epi16(static_cast<short>(weights[k]));
                const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[k] + i));
                lo = _mm_add_epi16(lo, _mm_mullo_epi16(_mm_unpacklo_epi8(a, zero), w));
                hi = _mm_add_epi16(hi, _mm_mullo_epi16(_mm_unpackhi_epi8(a, zero), w));
            }
            _mm_storeu_si128(reinterpret_cast<__m128i*>(vrow + i), lo);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(vrow + i + 8), hi);
        }
    }
#endif
    for (; i < bytes; ++i)
    {
        uint32_t sum = 0;
        for (int32_t k = 0; k < count; ++k)
            sum += uint32_t{weights[k]} * rows[k][i];
        vrow[i] = static_cast<uint16_t>(sum);
    }
}

// One target row from the summed source row: target pixel ox takes the
// columns first[ox] .. first[ox] + 2 x pairs - 1 (the weights of those beyond
// its own taps are 0), then divides by d x d with rounding.
void SumColumns(const uint16_t* vrow, const int32_t* first, const uint16_t* weights, int32_t pairs, int32_t outW,
                uint16_t half, const Reciprocal16& recip, uint32_t* out)
{
    int32_t ox = 0;
#if defined(__SSE2__)
    const __m128i halfs = _mm_set1_epi16(static_cast<short>(half));
    const __m128i mult = _mm_set1_epi16(static_cast<short>(recip.multiplier));
    const __m128i shift = _mm_cvtsi32_si128(recip.shift);
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    // The weighted columns of one target pixel: lanes 0..3 and 4..7 are two
    // partial sums of its four channels.
    auto pixel = [&](int32_t x) {
        const uint16_t* col = vrow + static_cast<ptrdiff_t>(first[x]) * 4;
        const uint16_t* w = weights + static_cast<ptrdiff_t>(x) * pairs * 8;
        __m128i sum = _mm_mullo_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(col)),
                                      _mm_loadu_si128(reinterpret_cast<const __m128i*>(w)));
        for (int32_t p = 1; p < pairs; ++p)
            sum = _mm_add_epi16(sum, _mm_mullo_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(col + 8 * p)),
                                                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(w + 8 * p))));
        return sum;
    };
    auto finish = [&](__m128i a, __m128i b) {
        const __m128i sum = _mm_add_epi16(_mm_unpacklo_epi64(a, b), _mm_unpackhi_epi64(a, b));
        return _mm_srl_epi16(_mm_mulhi_epu16(_mm_add_epi16(sum, halfs), mult), shift);
    };
    for (; ox + 4 <= outW; ox += 4)
    {
        const __m128i lo = finish(pixel(ox), pixel(ox + 1));
        const __m128i hi = finish(pixel(ox + 2), pixel(ox + 3));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + ox), _mm_or_si128(_mm_packus_epi16(lo, hi), opaque));
    }
#endif
    for (; ox < outW; ++ox)
    {
        const uint16_t* col = vrow + static_cast<ptrdiff_t>(first[ox]) * 4;
        const uint16_t* w = weights + static_cast<ptrdiff_t>(ox) * pairs * 8;
        uint32_t result = 0xFF000000u;
        for (int32_t c = 0; c < 3; ++c)
        {
            uint32_t sum = 0;
            for (int32_t p = 0; p < pairs; ++p)
                sum += uint32_t{w[8 * p]} * col[8 * p + c] + uint32_t{w[8 * p + 4]} * col[8 * p + 4 + c];
            sum = (sum + half) & 0xFFFF;
            result |= (((sum * recip.multiplier) >> 16) >> recip.shift) << (8 * c);
        }
        out[ox] = result;
    }
}

void ShrinkNarrow(const StretchSource& s, int32_t n, int32_t d, int32_t outW, int32_t outH, uint32_t* dst,
                  int32_t dstStride, std::vector<uint32_t>& scratch)
{
    Taps tx;
    Taps ty;
    BuildBoxTaps(tx, n, d, outW);
    BuildBoxTaps(ty, n, d, outH);
    const int32_t srcSpan = tx.first[outW - 1] + tx.count[outW - 1];
    const FixedTaps fx = PadTaps(tx, srcSpan);
    const int32_t pairs = (fx.count + 1) / 2;
    const int32_t columns = std::min(srcSpan, s.width);

    // Working memory inside the caller's scratch: the summed row (one spare
    // column of zeros for an odd tap count) and the weights, 8 lanes a pair.
    const size_t vrowWords = (static_cast<size_t>(srcSpan) + 1) * 4;
    const size_t weightWords = static_cast<size_t>(outW) * pairs * 8;
    scratch.resize((vrowWords + weightWords + 1) / 2 + 8);
    auto* vrow = reinterpret_cast<uint16_t*>((reinterpret_cast<uintptr_t>(scratch.data()) + 15) & ~uintptr_t{15});
    uint16_t* weights = vrow + vrowWords;
    std::fill(vrow, vrow + vrowWords, 0);
    std::fill(weights, weights + weightWords, 0);
    for (int32_t ox = 0; ox < outW; ++ox)
        for (int32_t t = 0; t < fx.count; ++t)
        {
            const auto w = static_cast<uint16_t>(fx.weight[static_cast<size_t>(ox) * fx.count + t]);
            uint16_t* lanes = weights + static_cast<size_t>(ox) * pairs * 8 + static_cast<size_t>(t) * 4;
            std::fill(lanes, lanes + 4, w);
        }

    const auto area = static_cast<uint32_t>(d * d);
    const auto half = static_cast<uint16_t>(area / 2);
    const Reciprocal16 recip = FindReciprocal16(area, 255 * area + half);

    const uint8_t* rows[kMaxNarrowDenominator + 1];
    uint16_t rowWeights[kMaxNarrowDenominator + 1];
    for (int32_t oy = 0; oy < outH; ++oy)
    {
        int32_t count = 0;
        for (int32_t k = 0; k < ty.count[oy]; ++k)
        {
            const int32_t y = ty.first[oy] + k;
            if (y >= s.height)
                break;  // only black below
            rows[count] = reinterpret_cast<const uint8_t*>(Row(s, y));
            rowWeights[count] = static_cast<uint16_t>(ty.weight[ty.offset[oy] + k]);
            ++count;
        }
        if (count > 0)
            SumRows(rows, rowWeights, count, columns, vrow);
        else
            std::fill(vrow, vrow + static_cast<size_t>(std::max(columns, 0)) * 4, 0);
        SumColumns(vrow, fx.first.data(), weights, pairs, outW, half, recip, Row(dst, dstStride, oy));
    }
}

// Bilinear: the source point under target pixel centre i, in 1/256 pixel,
// clamped to the stretched area.
void BuildLinearTaps(std::vector<int32_t>& first, std::vector<uint32_t>& frac, int32_t n, int32_t d,
                     int32_t outSize)
{
    first.resize(outSize);
    frac.resize(outSize);
    const int32_t span = static_cast<int32_t>((int64_t{outSize} * d + n - 1) / n);
    for (int32_t i = 0; i < outSize; ++i)
    {
        int64_t p = (int64_t{2 * i + 1} * d * 128) / n - 128;
        if (p < 0)
            p = 0;
        int32_t j = static_cast<int32_t>(p >> 8);
        uint32_t f = static_cast<uint32_t>(p & 255);
        if (j >= span - 1)
        {
            j = std::max(span - 1, 0);
            f = 0;
        }
        first[i] = j;
        frac[i] = f;
    }
}

inline uint32_t SourcePixel(const StretchSource& s, int32_t x, int32_t y)
{
    return x < s.width && y < s.height ? Row(s, y)[x] : 0;
}

void Enlarge(const StretchSource& s, int32_t n, int32_t d, int32_t outW, int32_t outH, uint32_t* dst,
             int32_t dstStride)
{
    std::vector<int32_t> fx, fy;
    std::vector<uint32_t> wx, wy;
    BuildLinearTaps(fx, wx, n, d, outW);
    BuildLinearTaps(fy, wy, n, d, outH);
    for (int32_t oy = 0; oy < outH; ++oy)
    {
        uint32_t* out = Row(dst, dstStride, oy);
        const int32_t y = fy[oy];
        const uint32_t b1 = wy[oy];
        const uint32_t b0 = 256 - b1;
        for (int32_t ox = 0; ox < outW; ++ox)
        {
            const int32_t x = fx[ox];
            const uint32_t a1 = wx[ox];
            const uint32_t a0 = 256 - a1;
            const uint32_t p00 = SourcePixel(s, x, y);
            const uint32_t p10 = a1 ? SourcePixel(s, x + 1, y) : 0;
            const uint32_t p01 = b1 ? SourcePixel(s, x, y + 1) : 0;
            const uint32_t p11 = a1 && b1 ? SourcePixel(s, x + 1, y + 1) : 0;
            uint32_t result = 0xFF000000u;
            for (int shift = 0; shift < 24; shift += 8)
            {
                const uint32_t top = a0 * ((p00 >> shift) & 0xFF) + a1 * ((p10 >> shift) & 0xFF);
                const uint32_t bottom = a0 * ((p01 >> shift) & 0xFF) + a1 * ((p11 >> shift) & 0xFF);
                const uint32_t v = (b0 * top + b1 * bottom + 32768) >> 16;
                result |= v << shift;
            }
            out[ox] = result;
        }
    }
}

void Copy(const StretchSource& s, int32_t outW, int32_t outH, uint32_t* dst, int32_t dstStride)
{
    for (int32_t y = 0; y < outH; ++y)
    {
        uint32_t* out = Row(dst, dstStride, y);
        if (y >= s.height)
        {
            std::fill(out, out + outW, 0xFF000000u);
            continue;
        }
        const uint32_t* in = Row(s, y);
        const int32_t valid = std::min(outW, s.width);
        for (int32_t x = 0; x < valid; ++x)
            out[x] = in[x] | 0xFF000000u;
        std::fill(out + std::max(valid, 0), out + outW, 0xFF000000u);
    }
}

}  // namespace

bool StretchToOpaque(const StretchSource& source, int32_t numerator, int32_t denominator, int32_t outWidth,
                     int32_t outHeight, uint32_t* dst, int32_t dstStride, std::vector<uint32_t>& scratch)
{
    if (numerator < 1 || denominator < 1 || numerator > kMaxFraction || denominator > kMaxFraction)
        return false;
    if (outWidth <= 0 || outHeight <= 0 || !dst || dstStride < outWidth * 4)
        return false;
    StretchSource s = source;
    if (!s.pixels || s.width <= 0 || s.height <= 0)
        s = StretchSource{dst, 0, 0, 0};  // all black
    if (numerator == denominator)
        Copy(s, outWidth, outHeight, dst, dstStride);
    else if (numerator < denominator)
    {
        if (denominator <= kMaxNarrowDenominator)
            ShrinkNarrow(s, numerator, denominator, outWidth, outHeight, dst, dstStride, scratch);
        else
            ShrinkWide(s, numerator, denominator, outWidth, outHeight, dst, dstStride, scratch);
    }
    else
        Enlarge(s, numerator, denominator, outWidth, outHeight, dst, dstStride);
    return true;
}

}  // namespace brevilon::gfx
