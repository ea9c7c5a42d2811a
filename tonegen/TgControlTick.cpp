// The control tick (1500 times a second per sounding voice): modulation
// sources and destinations, the voice's modulation generators, the two
// envelopes, pitch and portamento, oscillator, noise and filter targets and
// the voice gains. Audio-rate values get a ramp target that the voice mixer
// reaches over the Q samples of the tick.
#include <xmmintrin.h>

#include <algorithm>

#include "tonegen/TgEngine.h"
#include "tonegen/TgVoiceAccess.h"

namespace brevilon::tonegen {

namespace {

float ClampBi(float x)
{
    return x > -1.0f ? (x < 1.0f ? x : 1.0f) : -1.0f;
}

// Rounds values too small to matter to 0 (x + 1 - 1 in single precision),
// so envelope levels never decay into denormals.
float FlushTiny(float x)
{
    return (x + 1.0f) - 1.0f;
}

float Pow4(float x)
{
    const float x2 = x * x;
    return x2 * x2;
}

// Attack and decay, the same for both envelopes: the level rises towards
// 1.3 (attack a), switches to decay at 1, and falls towards the sustain
// level (decay d), jumping up to a sustain raised above it.
void AttackDecay(int& state, float& level, float sustain, float a, float d, float q, float fs)
{
    if (state == kTgEgAttack)
    {
        level += (1.3f - level) * q / ((13.0f * Pow4(a) + 0.001f) * fs);
        if (level >= 1.0f)
        {
            level = 1.0f;
            state = kTgEgDecay;
        }
        return;
    }
    if (level >= sustain)
        level = FlushTiny(level + (sustain - level) * q / ((25.0f * Pow4(d) + 0.001f) * fs));
    if (level < sustain)
        level = sustain;
}

// Portamento speed per oscillator: the four glide at slightly different rates.
constexpr float kGlideRate[kTgOscCount] = {4545454.5f, 4132231.5f, 3703703.75f, 3424657.5f};

}  // namespace

void CVQ6TG::RunControlTicks()
{
    const int fs = m_iSampleRate;
    const TgV4i rate = {fs, fs, fs, fs};
    const TgV4i step = {kTgControlRate, kTgControlRate, kTgControlRate, kTgControlRate};
    // The sounding quads in index order; a tick may end or restart voices,
    // so the quads after the one just visited are read afresh.
    for (uint64_t bits = ActiveQuadsInUse(); bits != 0;)
    {
        const int qi = __builtin_ctzll(bits);
        VoiceQuad& q = m_pQuads[qi];
        // Four accumulators at once; only the lanes that are due tick.
        const TgV4i active = kTgLaneMask[q.activeMask & 15];
        TgV4i acc = q.tickAcc + (step & active);
        const TgV4i due = (acc >= rate) & active;
        acc -= due & rate;
        q.tickAcc = acc;
        int dueBits = _mm_movemask_ps(reinterpret_cast<__m128>(due));
        while (dueBits != 0)
        {
            const int lane = __builtin_ctz(static_cast<unsigned>(dueBits));
            dueBits &= dueBits - 1;
            const int v = qi * 4 + lane;
            if (m_pVoices[v].iVcaState == kTgEgIdle)
                continue;
            // Samples until this voice's next tick.
            ControlTick(v, (fs - acc[lane] + kTgControlRate - 1) / kTgControlRate, false);
        }
        bits = ActiveQuadsInUse() & (~uint64_t{0} << (qi + 1));
    }
}

void CVQ6TG::EndVoice(int v)
{
    TgVoiceControl& c = m_pVoices[v];
    c.fVcfLevel = c.fVcaLevel = 0.0f;
    c.iVcfState = c.iVcaState = kTgEgIdle;
    for (int& gate : c.iOscGate)
        gate = 0;
    StopRampsLane(m_pQuads[v >> 2], v & 3);
    SetVoiceActive(v, false);
    FreeVoiceSlot(v);
}

void CVQ6TG::RestartPending(int v)
{
    TgVoiceControl& c = m_pVoices[v];
    c.fVcfLevel = c.fVcaLevel = 0.0f;
    c.iVcfState = c.iVcaState = kTgEgIdle;
    SetVoiceActive(v, false);
    const int note = c.iPendingNote;
    const int velocity = c.iPendingVelocity;
    const int pan = c.iPendingPanMode;
    const float unison = c.fPendingUnisonPosition;
    const int mask = c.iPendingOscMask;
    if (mask == 15)
    {
        StartVoicePending(v, note, velocity, pan, unison, true, 15);
        return;
    }
    int oscNote[kTgOscCount];
    std::copy(c.iPendingOscNote, c.iPendingOscNote + kTgOscCount, oscNote);
    for (int k = 0; k < kTgOscCount; ++k)
        if (mask & (1 << k))
            StartVoicePending(v, oscNote[k], velocity, pan, unison, true, 1 << k);
}

void CVQ6TG::ControlTick(int v, int tickLength, bool atStart)
{
    const int Q = atStart || tickLength < 1 ? (m_iSampleRate + kTgControlRate - 1) / kTgControlRate : tickLength;
    const float fq = static_cast<float>(Q);
    const float rq = 1.0f / fq;
    const float fs = m_fSampleRate;
    TgVoiceControl& c = m_pVoices[v];
    VoiceQuad& quad = m_pQuads[v >> 2];
    const int lane = v & 3;
    ++m_uVoiceTicks;

    // 1. Sources (the envelope, generator and noise values of the last tick).
    float* src = c.fSource;
    const int pressureNote = std::clamp(c.iNote, 0, 127);
    src[kTgSrcPressure] = SanitizeNormalized(m_midi.fPolyPressure[pressureNote] + m_midi.fChannelPressure);
    src[kTgSrcPressureBi] = 2.0f * src[kTgSrcPressure] - 1.0f;
    src[kTgSrcPitchBend] = m_midi.fPitchBend;
    src[kTgSrcModWheel] = m_midi.fModWheel;
    src[kTgSrcModWheelBi] = 2.0f * m_midi.fModWheel - 1.0f;
    for (int n = 0; n < 4; ++n)
        src[kTgSrcMidi1 + n] = m_midi.fMidiSource[n];
    src[kTgSrcVcfEg] = c.fVcfLevel;
    src[kTgSrcVcfEgBi] = c.fVcfBipolar;
    src[kTgSrcVcaEg] = c.fVcaLevel;
    src[kTgSrcVcaEgBi] = c.fVcaBipolar;
    src[kTgSrcMg1] = c.mg[0].fUnipolar;
    src[kTgSrcMg1Bi] = c.mg[0].fBipolar;
    src[kTgSrcMg2] = c.mg[1].fUnipolar;
    src[kTgSrcMg2Bi] = c.mg[1].fBipolar;
    src[kTgSrcNoise] = quad.noiseSample[lane];

    // 2. Destinations through the eight routings, limited after each.
    float D[kTgDstCount] = {};
    for (int n = 0; n < 8; ++n)
    {
        const TgPatchSourcePair& ps = m_patchSource[n];
        const int dest = m_patchDest[n];
        if (ps.iPrimary < 0 || dest <= 0)
            continue;
        float m = src[ps.iPrimary];
        if (ps.iMultiplier >= 0)
            m *= src[ps.iMultiplier];
        D[dest] = ClampBi(D[dest] + m * ProgramValue(kPrmPatch1Int + n));
    }

    // 3. The voice's modulation generators.
    UpdateVoiceMg1Output(v);
    TickVoiceMg(v, 0, Q, D[kTgDstMg1Speed]);
    UpdateVoiceMg2Output(v);
    TickVoiceMg(v, 1, Q, D[kTgDstMg2Speed]);

    // 4. Filter envelope.
    const float vcfSustain = SanitizeNormalized(ProgramValue(kPrmVcfEgSustain) + D[kTgDstVcfEgSustain]);
    {
        float L = c.fVcfLevel;
        switch (c.iVcfState)
        {
        case kTgEgAttack:
        case kTgEgDecay:
            AttackDecay(c.iVcfState, L, vcfSustain, SanitizeNormalized(ProgramValue(kPrmVcfEgAttack) + D[kTgDstVcfEgAttack]),
                        SanitizeNormalized(ProgramValue(kPrmVcfEgDecay) + D[kTgDstVcfEgDecay] + D[kTgDstVcfEgDecayRelease]), fq,
                        fs);
            break;
        case kTgEgRelease:
            if (L >= 0.00001f)
            {
                const float r = SanitizeNormalized(ProgramValue(kPrmVcfEgRelease) + D[kTgDstVcfEgRelease] +
                                        D[kTgDstVcfEgDecayRelease]);
                L = FlushTiny(L * (1.0f - fq / ((25.0f * Pow4(r) + 0.002f) * fs)));
            }
            else
            {
                L = 0.0f;
                c.iVcfState = kTgEgIdle;
            }
            break;
        default:
            break;
        }
        c.fVcfLevel = L;
    }

    // 5. Amplifier envelope: the voice's state.
    const float vcaSustain = SanitizeNormalized(ProgramValue(kPrmVcaEgSustain) + D[kTgDstVcaEgSustain]);
    {
        float L = c.fVcaLevel;
        switch (c.iVcaState)
        {
        case kTgEgAttack:
        case kTgEgDecay:
            AttackDecay(c.iVcaState, L, vcaSustain, SanitizeNormalized(ProgramValue(kPrmVcaEgAttack) + D[kTgDstVcaEgAttack]),
                        SanitizeNormalized(ProgramValue(kPrmVcaEgDecay) + D[kTgDstVcaEgDecay] + D[kTgDstVcaEgDecayRelease]), fq,
                        fs);
            break;
        case kTgEgRelease:
            if (L >= 0.01f)
            {
                const float r = SanitizeNormalized(ProgramValue(kPrmVcaEgRelease) + D[kTgDstVcaEgRelease] +
                                        D[kTgDstVcaEgDecayRelease]);
                L = FlushTiny(L * (1.0f - fq / ((25.0f * Pow4(r) + 0.002f) * fs)));
            }
            else if (L > 0.001f)
                L *= 0.5f;
            else
            {
                EndVoice(v);
                return;
            }
            break;
        case kTgEgKill:
            if (L <= 0.0f)
            {
                EndVoice(v);
                return;
            }
            L = 0.0f;
            break;
        case kTgEgKillRestart:
            if (L <= 0.0f)
            {
                // The restart ticks the voice afresh.
                RestartPending(v);
                return;
            }
            L = 0.0f;
            break;
        default:
            break;
        }
        c.fVcaLevel = L;
    }

    // 6. Bipolar envelope values.
    c.fVcfBipolar = c.fVcfLevel - vcfSustain;
    c.fVcaBipolar = c.fVcaLevel - vcaSustain;

    // 7. PWM source.
    const bool pwmBipolar = ProgramStepped(kPrmPwmSrcBipolar) != 0;
    float pwmSource;
    switch (ProgramStepped(kPrmPwmSource))
    {
    case 0:  // "MG 2"
        pwmSource = pwmBipolar ? c.mg[1].fBipolar : c.mg[1].fUnipolar;
        break;
    case 1:  // "MG 1"
        pwmSource = pwmBipolar ? c.mg[0].fBipolar : c.mg[0].fUnipolar;
        break;
    default:  // "VCF EG"
        pwmSource = pwmBipolar ? c.fVcfBipolar : c.fVcfLevel;
        break;
    }

    // 8. Cross-modulation depth in semitones per unit of master output.
    quad.xmodDepth[lane] = 64.0f * SanitizeNormalized(ProgramValue(kPrmXModIntensity) + D[kTgDstXMod]);

    // 9. Waveforms and pulse offsets.
    const float pwm =
        std::clamp((1.0f - SanitizeNormalized(ProgramValue(kPrmPwmIntensity) + D[kTgDstPwmIntensity]) * pwmSource) * 1024.0f,
                   0.0f, 2048.0f);
    const float pw = (1.0f - SanitizeNormalized(ProgramValue(kPrmPwWidth) + D[kTgDstPwWidth])) * 2048.0f;
    int family[kTgOscCount];
    for (int k = 0; k < kTgOscCount; ++k)
    {
        const int wave = ProgramStepped(kPrmVco1Waveform + 4 * k);
        family[k] = wave == kTgVcoTriangle ? static_cast<int>(TgWave::Triangle) : static_cast<int>(TgWave::Saw);
        const bool pulse = wave == kTgVcoPwm || wave == kTgVcoPw;
        quad.pulseGain[k][lane] = pulse ? 1.0f : 0.0f;
        quad.pulseOffset[k][lane] = wave == kTgVcoPwm ? pwm : (wave == kTgVcoPw ? pw : 0.0f);
    }

    // 10. Pitch.
    const bool modulation = ProgramStepped(kPrmVcoModulation) != 0;
    const float common = c.fUnisonPosition * ProgramValue(kPrmUnisonDetune) + GlobalValue(kGlbMasterTune) +
                         ProgramValue(kPrmMasterVcoTune) + 48.0f * D[kTgDstVcoPitch] +
                         static_cast<float>(ProgramStepped(kPrmTranspose)) +
                         c.fAnalogOffset * ProgramValue(kPrmAnalog) +
                         ProgramValue(kPrmBendRange) * m_midi.fPitchBend;
    const float u = SanitizeNormalized(ProgramValue(kPrmPortamentoTime) + D[kTgDstPortamento]);
    const float glideDen = (2000000.0f * u * u + 0.001f) * fs;
    const float detune = 0.35f * SanitizeNormalized(ProgramValue(kPrmDetune) + D[kTgDstDetune]);
    float slave = 0.0f;
    if (modulation)
    {
        const bool fmBipolar = ProgramStepped(kPrmFreqModBipolar) != 0;
        const float fmSource = ProgramStepped(kPrmFreqModSource) == 0
                                   ? (fmBipolar ? c.mg[0].fBipolar : c.mg[0].fUnipolar)
                                   : (fmBipolar ? c.fVcfBipolar : c.fVcfLevel);
        slave = 48.0f * SanitizeNormalized(ProgramValue(kPrmFreqModIntensity) + D[kTgDstFreqMod]) * fmSource +
                48.0f * D[kTgDstSlaveVcoPitch];
    }
    const bool single = ProgramStepped(kPrmVcoModMode) != 0;
    const float tune[kTgOscCount] = {0.0f, ProgramValue(kPrmVco2Tune) - detune, ProgramValue(kPrmVco3Tune),
                                     ProgramValue(kPrmVco4Tune) + detune};
    const bool slaved[kTgOscCount] = {false, modulation, modulation && single, modulation};
    for (int k = 0; k < kTgOscCount; ++k)
    {
        float& glided = c.fGlidedPitch[k];
        glided += std::min(1.0f, fq * kGlideRate[k] / glideDen) * (c.fTargetPitch[k] - glided);
        float p = static_cast<float>(ProgramStepped(kPrmVco1Semitone + 4 * k)) + glided + common +
                  48.0f * D[kTgDstVco1Pitch + k] + tune[k];
        if (slaved[k])
            p += slave;
        // The pitch as StepForPitch limits it, so that a renderer bending it
        // by nothing finds the same increment and band.
        p = p > 0.0f ? (p < static_cast<float>(kTgNoteCount) ? p : static_cast<float>(kTgNoteCount - 1)) : 0.0f;
        const TgPitchStep step = m_pTables->StepForPitch(p);
        quad.increment[k][lane] = step.fIncrement;
        quad.familyOffset[k][lane] = family[k] * kTgWaveFamilySize;
        quad.tableOffset[k][lane] = family[k] * kTgWaveFamilySize + step.iBandOffset;
        quad.pitch[k][lane] = p;
    }

    // 11. Sync data of each slave against its master: phase ratio, window
    // weight by their interval, and the window band of the lower of the two
    // (the fewer harmonics, the wider the window). 0 for oscillators that
    // are not synced in this mode.
    const int modMode = TgModulationMode(modulation, ProgramStepped(kPrmVcoModType), single ? 1 : 0);
    for (int k = 1; k < kTgOscCount; ++k)
    {
        const int master = TgModeSyncs(modMode) ? TgModulationMaster(modMode, k) : -1;
        float ratio = 0.0f, weight = 0.0f;
        int window = 0;
        if (master >= 0)
        {
            ratio = quad.increment[k][lane] / quad.increment[master][lane];
            weight = TgSyncWindowWeight(quad.pitch[k][lane] - quad.pitch[master][lane]);
            window = static_cast<int>(TgWave::SyncWindow) * kTgWaveFamilySize +
                     std::min(quad.tableOffset[k][lane] - quad.familyOffset[k][lane],
                              quad.tableOffset[master][lane] - quad.familyOffset[master][lane]);
        }
        quad.syncRatio[k][lane] = ratio;
        quad.syncWeight[k][lane] = weight;
        quad.syncWindowOffset[k][lane] = window;
    }

    // 12. Oscillator levels.
    for (int k = 0; k < kTgOscCount; ++k)
    {
        int& gate = c.iOscGate[k];
        if (gate != 0)
        {
            const float level =
                SanitizeNormalized(ProgramValue(kPrmVco1Level + 4 * k) + D[kTgDstVcoLevel] + D[kTgDstVco1Level + k]);
            SetRampLane(quad.oscLevel[k], lane, level * level, rq);
            if (gate > 0)
                --gate;
        }
        else
            SetRampLane(quad.oscLevel[k], lane, 0.0f, rq);
    }

    // 13. Noise level (never quite 0: the floor keeps the filter out of denormals).
    const float noise = SanitizeNormalized(ProgramValue(kPrmNoiseLevel) + D[kTgDstNoiseLevel]);
    SetRampLane(quad.noiseLevel, lane, noise * noise + 0.00001f, rq);

    // 14. Cutoff: 16384 index units over the range, 128 per semitone.
    const float cutoff =
        (ClampBi(ProgramValue(kPrmVcfEgIntensity) + D[kTgDstVcfEgIntensity]) * c.fVcfLevel +
         ProgramValue(kPrmVcfCutoff)) * 16384.0f +
        static_cast<float>(c.iNote - 48) * 128.0f * ProgramValue(kPrmVcfKbdTrack) + 16384.0f * D[kTgDstVcfCutoff] +
        128.0f * c.fAnalogOffset * ProgramValue(kPrmAnalog);
    const int ci = cutoff > 0.0f ? static_cast<int>(std::min(cutoff, static_cast<float>(kTgFilterIndexMax))) : 0;
    SetRampLane(quad.coef1, lane, m_pTables->FilterPole()[ci], rq);
    SetRampLane(quad.coef2, lane, m_pTables->FilterAllpass()[ci], rq);

    // 15. Resonance; a resonant voice starts ringing from its first sample.
    const float resonanceParam = ProgramValue(kPrmVcfResonance) + D[kTgDstVcfResonance];
    const float h = SanitizeNormalized(resonanceParam);
    SetRampLane(quad.resonance, lane, h, rq);
    if (atStart)
        quad.y1[lane] = h > 0.2f ? Pow4(h) * Pow4(h) : 0.0f;

    // 16. Gains: resonance compensation, amplifier envelope, volume and pan.
    const float f = SanitizeNormalized(0.5f * D[kTgDstVcaGain] + 0.5f);
    const float resonanceGain = std::min(4.0f, std::max(1.0f, 4.0f * resonanceParam + 1.0f));
    const float g = std::clamp(resonanceGain * f * f * c.fVcaLevel * c.fVcaLevel * ProgramValue(kPrmOutputVolume),
                               0.0f, 2.0f);
    const float e = ClampBi(2.0f * D[kTgDstPanpot] + ProgramValue(kPrmPanpot)) + 1.0f;
    const float spread = ProgramValue(kPrmUnisonSpread);
    float wl = 0.5f, wr = 0.5f;
    if (c.iPanMode == kTgPanSpreadRight)
    {
        wl = 0.5f - 0.5f * spread;
        wr = 0.5f + 0.5f * spread;
    }
    else if (c.iPanMode == kTgPanSpreadLeft)
    {
        wl = 0.5f + 0.5f * spread;
        wr = 0.5f - 0.5f * spread;
    }
    SetRampLane(quad.gainL, lane, std::min(1.0f, (2.0f - e) * (2.0f - e)) * g * wl, rq);
    SetRampLane(quad.gainR, lane, std::min(1.0f, e * e) * g * wr, rq);
}

}  // namespace brevilon::tonegen
