// The voice pool (slots through which key assignment holds voices), the
// voice life cycle and the start of a voice.
#include <cstring>

#include "tonegen/TgEngine.h"
#include "tonegen/TgVoiceAccess.h"

namespace brevilon::tonegen {

// Links the slot in at the tail. Its iNext is cleared first so that it ends the list, and a
// negative iTail marks an empty list whose head becomes this slot.
void CVQ6TG::SlotAppend(SlotList& list, int slot)
{
    m_slots[slot].iNext = -1;
    if (list.iTail < 0)
        list.iHead = slot;
    else
        m_slots[list.iTail].iNext = slot;
    list.iTail = slot;
}

// Walks the list from its head, keeping the previous slot so that it can unlink this one and move
// head or tail past it. A slot that is not in the list leaves the list unchanged.
void CVQ6TG::SlotRemove(SlotList& list, int slot)
{
    int prev = -1;
    for (int s = list.iHead; s >= 0; prev = s, s = m_slots[s].iNext)
    {
        if (s != slot)
            continue;
        if (prev < 0)
            list.iHead = m_slots[s].iNext;
        else
            m_slots[prev].iNext = m_slots[s].iNext;
        if (list.iTail == s)
            list.iTail = prev;
        m_slots[s].iNext = -1;
        return;
    }
}

// Keeps two masks in step: the lane bit in the quad's activeMask, and the quad's bit in
// m_uActiveQuads, which is set while any lane of that quad sounds. For example, voice 13 is bit 2
// of quad 3, which is bit 8 of m_uActiveQuads.
void CVQ6TG::SetVoiceActive(int voice, bool on)
{
    const int bit = 1 << (voice & 3);
    int& mask = m_pQuads[voice >> 2].activeMask;
    mask = on ? (mask | bit) : (mask & ~bit);
    const uint32_t quadBit = 1u << (voice >> 2);
    m_uActiveQuads = mask != 0 ? (m_uActiveQuads | quadBit) : (m_uActiveQuads & ~quadBit);
}

// Returns a slot that is already on the active list. When no slot is free, the oldest active slot
// is stolen first: its voice goes into kill and the slot moves to the free list. The search then
// takes the free slot whose voice is silent, with the lowest voice index first. Only when no voice
// is silent does it take the head of the free list and kill that voice, so the voice fades over a
// tick before it restarts.
int CVQ6TG::AllocVoice()
{
    // No free slot: steal the oldest active one.
    if (m_freeSlots.iHead < 0)
    {
        const int oldest = m_activeSlots.iHead;
        KillVoice(m_slots[oldest].iVoice);
        SlotRemove(m_activeSlots, oldest);
        SlotAppend(m_freeSlots, oldest);
        --m_iActiveSlotCount;
    }
    // A free slot whose voice is silent, the lowest voice index first.
    int best = -1;
    for (int s = m_freeSlots.iHead; s >= 0; s = m_slots[s].iNext)
    {
        const int v = m_slots[s].iVoice;
        if (!VoiceActive(v) && (best < 0 || v < m_slots[best].iVoice))
            best = s;
    }
    const bool silent = best >= 0;
    if (!silent)
        best = m_freeSlots.iHead;  // freed longest ago, normally releasing
    SlotRemove(m_freeSlots, best);
    SlotAppend(m_activeSlots, best);
    ++m_iActiveSlotCount;
    if (!silent)
        KillVoice(m_slots[best].iVoice);
    return best;
}

// Only moves the slot between the lists. The voice itself is not touched, so a releasing voice
// keeps sounding in a free slot.
void CVQ6TG::FreeSlot(int slot)
{
    SlotRemove(m_activeSlots, slot);
    SlotAppend(m_freeSlots, slot);
    --m_iActiveSlotCount;
}

// Frees the first active slot that holds this voice. Returns false if no active slot holds it.
bool CVQ6TG::FreeVoiceSlot(int voice)
{
    for (int s = m_activeSlots.iHead; s >= 0; s = m_slots[s].iNext)
    {
        if (m_slots[s].iVoice == voice)
        {
            FreeSlot(s);
            return true;
        }
    }
    return false;
}

// Gives false for a voice that is not active or is already idle. Otherwise it closes the gate, and
// the kill state takes the level to 0 at the next tick and ends the voice at the tick after.
bool CVQ6TG::KillVoice(int voice)
{
    TgVoiceControl& c = m_pVoices[voice];
    if (!VoiceActive(voice) || c.iVcaState == kTgEgIdle)
        return false;
    c.iGate = 0;
    c.iVcaState = kTgEgKill;
    return true;
}

// Puts both envelopes in release. An idle voice is left alone so that it does not come back from
// idle.
void CVQ6TG::ReleaseVoice(int voice)
{
    TgVoiceControl& c = m_pVoices[voice];
    if (c.iVcaState == kTgEgIdle)
        return;
    c.iGate = 0;
    c.iVcfState = kTgEgRelease;
    c.iVcaState = kTgEgRelease;
}

// A retrigger on a sounding voice is only recorded as pending, and the kill-restart tick starts it
// later. In every other case the voice starts here, and a legato note on an idle voice is forced
// to a full start.
void CVQ6TG::AssignVoice(int slot, bool retrigger, int oscMask)
{
    const VoiceSlot& s = m_slots[slot];
    const int v = s.iVoice;
    TgVoiceControl& c = m_pVoices[v];
    if (c.iVcaState != kTgEgIdle && retrigger)
    {
        // A sounding voice never restarts abruptly: it is killed over one
        // tick and started afresh with these data.
        c.iPendingNote = s.iNote;
        c.iPendingVelocity = s.iVelocity;
        c.iPendingPanMode = s.iPanMode;
        c.fPendingUnisonPosition = s.fUnisonPosition;
        // A mask of 15 covers all four oscillators, so no per-oscillator notes are needed.
        if (oscMask == 15)
            c.iPendingOscMask = 15;
        else
        {
            // When a restart is already pending, the masks merge. For example, a pending 1
            // followed by a new 4 gives 5, so the oscillator from the first restart is not lost.
            c.iPendingOscMask = c.iVcaState == kTgEgKillRestart ? (c.iPendingOscMask | oscMask) : oscMask;
            for (int k = 0; k < kTgOscCount; ++k)
                if (oscMask & (1 << k))
                    c.iPendingOscNote[k] = s.iNote;
        }
        c.iVcaState = kTgEgKillRestart;
        return;
    }
    // Legato on a silent voice has no envelopes to continue: start it.
    StartVoice(v, s.iNote, s.iVelocity, s.iPanMode, s.fUnisonPosition,
               retrigger || c.iVcaState == kTgEgIdle, oscMask);
}

void CVQ6TG::StartVoicePending(int voice, int note, int velocity, int panMode, float unisonPosition,
                               bool retrigger, int oscMask)
{
    StartVoice(voice, note, velocity, panMode, unisonPosition, retrigger, oscMask);
}

void CVQ6TG::StartVoice(int v, int note, int velocity, int panMode, float unisonPosition, bool retrigger,
                        int oscMask)
{
    TgVoiceControl& c = m_pVoices[v];
    VoiceQuad& q = m_pQuads[v >> 2];
    const int lane = v & 3;
    SetVoiceActive(v, true);
    c.iGate = 1;
    c.iNote = note;
    c.iVelocity = velocity;
    c.iPanMode = panMode;
    c.fUnisonPosition = unisonPosition;

    // Velocity 100 gives 0.787 unipolar and (100 - 64) / 63 = 0.571 bipolar. Note 60 gives 0.469
    // and -0.0625.
    c.fSource[kTgSrcVelocity] = static_cast<float>(velocity) / 127.0f;
    c.fSource[kTgSrcVelocityBi] = static_cast<float>(velocity - 64) / 63.0f;
    c.fSource[kTgSrcKbdTrack] = static_cast<float>(note) / 128.0f;
    c.fSource[kTgSrcKbdTrackBi] = static_cast<float>(note - 64) / 64.0f;

    // The tuning is taken on legato starts too, so the random scale draws a new offset on every
    // start.
    const float tuned = static_cast<float>(note) + TgTuningOffset(GlobalStepped(kGlbScaleType),
                                                                   GlobalStepped(kGlbScaleKey), note, m_microTune,
                                                                   m_randomTune);
    for (int k = 0; k < kTgOscCount; ++k)
    {
        if ((oscMask & (1 << k)) == 0)
            continue;
        c.iOscGate[k] = -1;
        c.fTargetPitch[k] = tuned;
        // Only a full start moves the glided pitch to the glide origin. A legato start keeps it,
        // so portamento runs on from where it is.
        if (retrigger)
            c.fGlidedPitch[k] = static_cast<float>(m_iGlideOrigin);
    }

    if (!retrigger)
    {
        // Legato: envelopes, modulation phases and filter ramps go on.
        UpdateVoiceMg1Output(v);
        UpdateVoiceMg2Output(v);
        ControlTick(v, 0, true);
        return;
    }

    // Full start. Modulation generators: the voice heading the active list
    // is the phase reference (and resets it on key sync); the others follow it.
    const int head = m_activeSlots.iHead >= 0 ? m_slots[m_activeSlots.iHead].iVoice : -1;
    for (int n = 0; n < 2; ++n)
    {
        TgVoiceMg& mg = c.mg[n];
        if (v == head)
        {
            if (ProgramStepped(n == 0 ? kPrmMg1KeySync : kPrmMg2KeySync) != 0)
            {
                m_mg[n].fPhase = -1.0f;
                m_mg[n].iTrigger = 1;
                UpdateGlobalMgOutput(n);
                mg.iTrigger = 1;
            }
            mg.fPhase = m_mg[n].fPhase;
        }
        else if (head >= 0)
        {
            // Followers copy the head voice's phase, held value and shift register, so every
            // voice's modulation generators run in step with it.
            const TgVoiceMg& ref = m_pVoices[head].mg[n];
            mg.fPhase = ref.fPhase;
            mg.fHeld = ref.fHeld;
            mg.uLfsr = ref.uLfsr;
        }
    }

    // The & 255 wraps the counter over the 256 offsets.
    c.fAnalogOffset = TgAnalogOffsets()[static_cast<size_t>(m_iAnalogCounter)];
    m_iAnalogCounter = (m_iAnalogCounter + 1) & 255;

    const float pole0 = m_pTables->FilterPole()[0];
    const float allpass0 = m_pTables->FilterAllpass()[0];
    // The filter ramps stand at the first pole and all-pass entries, and the gains stand at 0. The
    // stage states are cleared so that the previous note's filter memory does not sound.
    ResetRampLane(q.coef1, lane, pole0);
    ResetRampLane(q.coef2, lane, allpass0);
    ResetRampLane(q.resonance, lane, 0.0f);
    ResetRampLane(q.gainL, lane, 0.0f);
    ResetRampLane(q.gainR, lane, 0.0f);
    q.y1[lane] = q.y2[lane] = q.y3[lane] = q.y4[lane] = 0.0f;
    q.allpass[lane] = 0.0f;

    c.iVcfState = kTgEgAttack;
    c.fVcfLevel = 0.0f;
    c.fVcfBipolar = 0.0f;
    c.iVcaState = kTgEgAttack;
    c.fVcaLevel = 0.0f;
    c.fVcaBipolar = 0.0f;

    // The first tick runs at once; the voice heading the list also restarts
    // the global tick.
    q.tickAcc[lane] = m_iSampleRate;
    if (v == head)
        m_iGlobalTickAcc = m_iSampleRate;

    UpdateVoiceMg1Output(v);
    UpdateVoiceMg2Output(v);
    ControlTick(v, 0, true);
}

// Zeroes every quad and every voice control, then sets the values that are not zero. Every voice
// ends idle and every ramp stands still.
void CVQ6TG::ResetVoiceState()
{
    const float pole0 = m_pTables->FilterPole()[0];
    const float allpass0 = m_pTables->FilterAllpass()[0];
    const int sawOffset = static_cast<int>(TgWave::Saw) * kTgWaveFamilySize;
    const auto& phases = TgStartPhases();
    m_uActiveQuads = 0;
    for (int qi = 0; qi < kTgMaxQuads; ++qi)
    {
        VoiceQuad& q = m_pQuads[qi];
        std::memset(static_cast<void*>(&q), 0, sizeof(VoiceQuad));
        for (int lane = 0; lane < 4; ++lane)
        {
            const int v = qi * 4 + lane;
            for (int k = 0; k < kTgOscCount; ++k)
            {
                // Oscillator k of voice v takes start phase (4v + k) mod 128. For example, voice
                // 5, oscillator 2 takes entry 22. Voices 32 apart share the same phases.
                q.phase[k][lane] = static_cast<float>(phases[static_cast<size_t>((4 * v + k) % kTgStartPhaseCount)]);
                q.tableOffset[k][lane] = sawOffset;
                ResetRampLane(q.oscLevel[k], lane, 0.0f);
            }
            // Each voice's noise generator starts from its own seed, 1 to 128.
            q.noiseState[lane] = static_cast<uint32_t>(v + 1);
            ResetRampLane(q.noiseLevel, lane, 0.00001f);
            ResetRampLane(q.coef1, lane, pole0);
            ResetRampLane(q.coef2, lane, allpass0);
            ResetRampLane(q.resonance, lane, 0.0f);
            ResetRampLane(q.gainL, lane, 0.0f);
            ResetRampLane(q.gainR, lane, 0.0f);
        }

        for (int lane = 0; lane < 4; ++lane)
        {
            TgVoiceControl& c = m_pVoices[qi * 4 + lane];
            std::memset(static_cast<void*>(&c), 0, sizeof(TgVoiceControl));
            c.iPanMode = kTgPanCentre;
            // The pending mask starts with all four oscillators.
            c.iPendingOscMask = 15;
            c.iVcfState = kTgEgIdle;
            c.iVcaState = kTgEgIdle;
            for (TgVoiceMg& mg : c.mg)
            {
                mg.fPhase = -1.0f;
                mg.uLfsr = 32639;
                mg.iTrigger = 1;
            }
        }
    }
    // A zero accumulator places the global tick as far as possible from its next firing. A voice
    // start that heads the list sets it to the sample rate.
    m_iGlobalTickAcc = 0;
    for (GlobalMg& mg : m_mg)
    {
        mg.fPhase = -1.0f;
        mg.iTrigger = 1;
        mg.iResetRequest = 0;
        mg.uLfsr = 28016;
        mg.fOutput = 0.0f;
        mg.fHeld = 0.0f;
    }
}

}  // namespace brevilon::tonegen
