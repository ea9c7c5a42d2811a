// Oscillator renderers and the voice mixer, four lanes at a time.
//
// Lanes whose voice is silent are computed along with the others (that is
// cheaper than picking lanes apart), but their phases and noise generators
// stand still and they add nothing to the mix. A quad with no sounding
// voice is skipped.
#include "tonegen/TgRender.h"

#include <xmmintrin.h>

#include <type_traits>

#include "tonegen/TgTables.h"

namespace brevilon::tonegen {

namespace {

inline TgV4f Splat(float x)
{
    return TgV4f{x, x, x, x};
}

inline TgV4f Min(TgV4f a, TgV4f b)
{
    return _mm_min_ps(a, b);
}

inline TgV4f Max(TgV4f a, TgV4f b)
{
    return _mm_max_ps(a, b);
}

// True when any lane of a comparison result is set.
inline bool AnyLane(TgV4i mask)
{
    return _mm_movemask_ps(reinterpret_cast<__m128>(mask)) != 0;
}

// One sample of a ramp: cur += step, landing on the target (the bound on
// the side of the step) on the sample that would carry it past.
inline void Advance(TgRamp4& r)
{
    r.cur = Min(Max(r.cur + r.step, r.lo), r.hi);
}

// Table read with linear interpolation at integer positions idx (each with
// its successor; every band has a guard sample) and fractions frac.
inline TgV4f ReadTable(const float* table, TgV4i idx, TgV4f frac)
{
    __m128 a = _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(table + idx[0]));
    a = _mm_loadh_pi(a, reinterpret_cast<const __m64*>(table + idx[1]));
    __m128 b = _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(table + idx[2]));
    b = _mm_loadh_pi(b, reinterpret_cast<const __m64*>(table + idx[3]));
    const TgV4f v0 = _mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0));
    const TgV4f v1 = _mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1));
    return v0 + (v1 - v0) * frac;
}

// T(phase) of one oscillator whose band starts at offset: the band at
// phase, minus the band at phase + pulse offset for a pulse (a difference
// of two saws).
inline TgV4f Oscillator(const VoiceQuad& q, int k, const float* waves, TgV4i offset, TgV4f phase)
{
    const TgV4f wrap = Splat(static_cast<float>(kTgWaveLength));
    const TgV4i i = __builtin_convertvector(phase, TgV4i);
    TgV4f out = ReadTable(waves, offset + i, phase - __builtin_convertvector(i, TgV4f));
    if (AnyLane(q.pulseGain[k] != 0.0f))
    {
        TgV4f p2 = phase + q.pulseOffset[k];
        p2 = p2 >= wrap ? p2 - wrap : p2;
        const TgV4i i2 = __builtin_convertvector(p2, TgV4i);
        out -= q.pulseGain[k] * ReadTable(waves, offset + i2, p2 - __builtin_convertvector(i2, TgV4f));
    }
    return out;
}

// Increment and band of a cross-modulated slave for this sample: its pitch
// bent by depth x the master's output, limited to notes 0..139 (NaN to 0),
// then looked up as the control tick does for a fixed pitch.
struct TgBentStep
{
    TgV4f increment;
    TgV4i tableOffset;
};

inline TgBentStep BendPitch(const VoiceQuad& q, int k, const float* noteIncrement, const float* fine,
                            TgV4f masterOut)
{
    TgV4f p = Max(q.pitch[k] + q.xmodDepth * masterOut, Splat(0.0f));  // max(NaN, 0) is 0
    p = p >= Splat(static_cast<float>(kTgNoteCount)) ? Splat(static_cast<float>(kTgNoteCount - 1)) : p;
    const TgV4i n = __builtin_convertvector(p, TgV4i);
    const TgV4i f = __builtin_convertvector((p - __builtin_convertvector(n, TgV4f)) * static_cast<float>(kTgFineSteps),
                                            TgV4i);
    TgBentStep s;
    s.increment = TgV4f{noteIncrement[n[0]] * fine[f[0]], noteIncrement[n[1]] * fine[f[1]],
                        noteIncrement[n[2]] * fine[f[2]], noteIncrement[n[3]] * fine[f[3]]};
    s.tableOffset = q.familyOffset[k] + n * kTgBandStride;
    return s;
}

// Calls f with std::integral_constant<int, k> for k = 0..3, so that each
// oscillator's role in a mode is known at compile time.
template <typename F>
inline void ForEachOscillator(F&& f)
{
    f(std::integral_constant<int, 0>{});
    f(std::integral_constant<int, 1>{});
    f(std::integral_constant<int, 2>{});
    f(std::integral_constant<int, 3>{});
}

// The four oscillators of a quad in VCO modulation mode kMode, weighted by
// their levels; advances their phases (lanes of silent voices stand still).
//
// Oscillators run in index order, so every master (1, and 3 in "DOUBLE")
// is read and advanced before its slaves. Every read uses the phases from
// before this sample's advance.
//   - Cross modulation: the slave's pitch is bent by the master's output
//     (before the master's level), sample by sample.
//   - Sync: the slave is weighted by 1 + weight x window, the window read at
//     the master's phase; when the master wraps, the slave restarts at the
//     master's overshoot times the ratio of their increments.
// An oscillator silent in all four voices (level 0 and staying there) is not
// read unless it is a cross-modulation master; a silent slave advances by
// its unbent increment (its phase is heard by nobody).
template <int kMode>
inline TgV4f RenderVcos(VoiceQuad& q, const CVQ6TGTables& tables, TgV4i active)
{
    const float* waves = tables.Waves();
    const TgV4f wrap = Splat(static_cast<float>(kTgWaveLength));
    // The largest phase below a whole period: a restarted slave never reads
    // past its band, even with a ratio left from another mode.
    const TgV4f lastPhase = Splat(2047.9999f);
    TgV4f sum = Splat(0.0f);
    TgV4f phaseBefore[kTgOscCount];
    TgV4f output[kTgOscCount];
    TgV4f phaseAfter[kTgOscCount];
    TgV4i wrapped[kTgOscCount];
    ForEachOscillator([&](auto oscillator) {
        constexpr int k = decltype(oscillator)::value;
        constexpr int master = TgModulationMaster(kMode, k);
        constexpr bool bends = master >= 0 && TgModeCrossModulates(kMode);
        constexpr bool synced = master >= 0 && TgModeSyncs(kMode);
        constexpr bool bendsOthers =
            TgModeCrossModulates(kMode) && (k == 0 || TgModulationMaster(kMode, kTgOscCount - 1) == k);

        const TgV4f phase = q.phase[k];
        phaseBefore[k] = phase;
        const TgRamp4& level = q.oscLevel[k];
        const bool audible = AnyLane((level.cur != 0.0f) | (level.step != 0.0f));

        TgV4f increment = q.increment[k];
        TgV4i offset = q.tableOffset[k];
        if constexpr (bends)
        {
            if (audible)
            {
                const TgBentStep bent = BendPitch(q, k, tables.NoteIncrement(), tables.Fine(), output[master]);
                increment = bent.increment;
                offset = bent.tableOffset;
            }
        }

        if (audible || bendsOthers)
        {
            TgV4f out = Oscillator(q, k, waves, offset, phase);
            if constexpr (bendsOthers)
                output[k] = out;
            if (audible)
            {
                if constexpr (synced)
                {
                    const TgV4f mp = phaseBefore[master];
                    const TgV4i mi = __builtin_convertvector(mp, TgV4i);
                    const TgV4f window =
                        ReadTable(waves, q.syncWindowOffset[k] + mi, mp - __builtin_convertvector(mi, TgV4f));
                    out *= Splat(1.0f) + q.syncWeight[k] * window;
                }
                sum += out * level.cur;
            }
        }

        TgV4f next = phase + increment;
        const TgV4i wraps = next >= wrap;
        next = wraps ? next - wrap : next;
        if constexpr (synced)
        {
            const TgV4f restart = Min(Max(phaseAfter[master] * q.syncRatio[k], Splat(0.0f)), lastPhase);
            next = wrapped[master] ? restart : next;
        }
        phaseAfter[k] = next;
        wrapped[k] = wraps;
        q.phase[k] = active ? next : phase;
    });
    return sum;
}

// The voice mixer for one quad: ramps, noise, the resonant four-stage
// filter and the output gains.
inline void MixVoices(VoiceQuad& q, TgV4i active, TgV4f& left, TgV4f& right)
{
    Advance(q.coef1);
    Advance(q.coef2);
    Advance(q.resonance);
    for (TgRamp4& level : q.oscLevel)
        Advance(level);
    Advance(q.noiseLevel);
    Advance(q.gainL);
    Advance(q.gainR);

    // Noise: a 31-bit generator, each step gives +-0.5.
    const TgV4u x = q.noiseState;
    const TgV4i high = (x & 0x40000000u) != 0u;
    const TgV4u stepped = high ? x << 1 : ((x ^ 0x1064u) << 1) + 1u;
    q.noiseState = active ? stepped : x;
    const TgV4f sample = high ? Splat(-0.5f) : Splat(0.5f);
    q.noiseSample = active ? sample : q.noiseSample;

    const TgV4f in = q.oscSum + q.noiseLevel.cur * q.noiseSample;

    // Resonance feedback through a first-order all-pass fed by the last stage.
    const TgV4f a = q.coef2.cur;
    const TgV4f w = q.allpass * a + q.y4;
    const TgV4f fb = q.allpass - w * a;
    q.allpass = w;

    // Saturation: odd, reaching +-1 at +-1 and staying there.
    const TgV4f one = Splat(1.0f);
    // |fb| by clearing the sign bit: one step shorter than max(fb, -fb) on
    // the feedback loop, the one chain every sample of a voice waits for.
    const TgV4f magnitude =
        Min(one, reinterpret_cast<TgV4f>(reinterpret_cast<TgV4u>(fb) & TgV4u{0x7FFFFFFFu, 0x7FFFFFFFu, 0x7FFFFFFFu,
                                                                              0x7FFFFFFFu}));
    const TgV4f b = one - magnitude;
    const TgV4f b2 = b * b;
    const TgV4f sat = one - b2 * b2 * b;
    const TgV4f signedSat = fb < Splat(0.0f) ? -sat : sat;

    const TgV4f xin = in - q.resonance.cur * signedSat;
    const TgV4f c = q.coef1.cur;
    q.y1 = xin + (q.y1 - xin) * c;
    q.y2 = q.y1 + (q.y2 - q.y1) * c;
    q.y3 = q.y2 + (q.y3 - q.y2) * c;
    q.y4 = q.y3 + (q.y4 - q.y3) * c;

    const TgV4f out = active ? q.y4 : Splat(0.0f);
    left += out * q.gainL.cur;
    right += out * q.gainR.cur;
}

// One sample of every sounding voice in mode kMode.
template <int kMode>
void RenderQuads(VoiceQuad* quads, uint32_t quadBits, const CVQ6TGTables& tables, float& left, float& right)
{
    // The oscillators of every quad, then the mixer of every quad: the
    // filter of one quad is a long chain of dependent steps, and a loop of
    // mixers alone lets the processor overlap the chains of several quads.
    for (uint32_t bits = quadBits; bits != 0; bits &= bits - 1)
    {
        VoiceQuad& q = quads[__builtin_ctz(bits)];
        q.oscSum = RenderVcos<kMode>(q, tables, kTgLaneMask[q.activeMask & 15]);
    }
    TgV4f sumL = Splat(0.0f);
    TgV4f sumR = Splat(0.0f);
    for (uint32_t bits = quadBits; bits != 0; bits &= bits - 1)
    {
        VoiceQuad& q = quads[__builtin_ctz(bits)];
        MixVoices(q, kTgLaneMask[q.activeMask & 15], sumL, sumR);
    }
    left += (sumL[0] + sumL[1]) + (sumL[2] + sumL[3]);
    right += (sumR[0] + sumR[1]) + (sumR[2] + sumR[3]);
}

}  // namespace

TgVoiceRenderer TgRendererForMode(int mode)
{
    // RenderVcoPlain, RenderVcoXModDouble, RenderVcoSyncXModDouble,
    // RenderVcoSyncDouble, RenderVcoXModSingle, RenderVcoSyncXModSingle,
    // RenderVcoSyncSingle.
    static constexpr TgVoiceRenderer kRenderers[kTgRendererModes] = {
        RenderQuads<0>, RenderQuads<1>, RenderQuads<2>, RenderQuads<3>,
        RenderQuads<4>, RenderQuads<5>, RenderQuads<6>,
    };
    return mode >= 0 && mode < kTgRendererModes ? kRenderers[mode] : kRenderers[0];
}

}  // namespace brevilon::tonegen
