// The engine object: construction, sample rate, parameters, the per-block
// updates and the per-sample render loop.
#include "tonegen/TgEngine.h"

#include <cmath>

namespace brevilon::tonegen {

namespace {
constexpr float kMinTempo = 20.0f;
constexpr float kMaxTempo = 400.0f;
}  // namespace

// Both arrays are value-initialised by the trailing (), so every quad and every voice control
// starts at zero before the resets below run.
CVQ6TG::CVQ6TG(float sampleRate) : m_pQuads(new VoiceQuad[kTgMaxQuads]()), m_pVoices(new TgVoiceControl[kTgMaxVoices]())
{
    // Each modulation mode's renderer is looked up once here, so that SelectRenderer only has to
    // index the array at each block start; mode 0's renderer serves until the first Render.
    for (int mode = 0; mode < kTgRendererModes; ++mode)
        m_renderers[mode] = TgRendererForMode(mode);
    m_pActiveRenderer = m_renderers[0];

    // Every parameter from 0.0; the plugin sets them all afterwards.
    for (int i = 0; i < kTgProgramParamCount; ++i)
        SetProgramParam(i, 0.0f);
    for (int i = 0; i < kTgGlobalParamCount; ++i)
        SetGlobalParam(i, 0.0f);
    // Every chord entry gets the -128 end marker, which matches a chord count of 0.
    for (ChordNote& n : m_chord)
        n = {-128, 0};
    m_iChordCount = 0;
    // A bad rate falls back to the default here, because SetSampleRate would ignore it and leave
    // m_pTables empty.
    SetSampleRate(std::isfinite(sampleRate) && sampleRate > 0.0f ? sampleRate : kTgDefaultSampleRate);
    // The applied key-assign settings from their parameters (hold counts as
    // off while the arpeggiator is on).
    ResetArpeggiator();
    m_iKeyAssignMode = ProgramStepped(kPrmKeyAssignMode);
    m_iArpOn = ProgramStepped(kPrmArpSwitch) != 0 ? 1 : 0;
    m_iArpLatch = ProgramStepped(kPrmArpLatch) != 0 ? 1 : 0;
    m_iHold = m_iArpOn == 0 && ProgramStepped(kPrmKeyAssignHold) != 0 ? 1 : 0;
    m_uArpLfsr = 28016;
    ResetControllers();
    // The first ProcessOutput jumps straight to the full gain.
    m_fGainStart = m_fGainTarget = m_fGainStep = 0.0f;
    m_uMuteApplied = 1;
    m_uMuteRequest.store(0, std::memory_order_relaxed);
}

CVQ6TG::~CVQ6TG() = default;

void CVQ6TG::SetSampleRate(float rate)
{
    // Returning early keeps the previous tables, rates and voices exactly as they were.
    if (!std::isfinite(rate) || rate <= 0.0f)
        return;
    // Tables are shared per rate. The stored rates are read back from them, so m_fSampleRate may
    // differ from rate when the tables clamp it.
    m_pTables = CVQ6TGTables::Acquire(rate);
    m_fSampleRate = m_pTables->SampleRate();
    m_iSampleRate = m_pTables->IntSampleRate();
    // The control ratio is stored atomically because SetProgramParam reads it, and parameter sets
    // may come from the GUI thread.
    m_fControlRatio.store(m_pTables->ControlRatio(), std::memory_order_relaxed);
    // Voice lists and voice state are rebuilt only after the new integer rate is stored, since
    // tick accumulators are measured against it. The true argument also resets the tempo
    // accumulators.
    ResetVoiceLists();
    ResetVoiceState();
    UpdateMgThresholds(true);
}

void CVQ6TG::Reset()
{
    ResetVoices();
    ResetVoiceState();
}

void CVQ6TG::ResetVoices()
{
    ReleaseAllVoices();
    ResetControllers();
}

void CVQ6TG::ResetVoicesSoft()
{
    ResetVoices();
}

float CVQ6TG::SetProgramParam(int index, float value)
{
    if (index < 0 || index >= kTgProgramParamCount)
        return 0.0f;
    // The value is sanitised before the row's Set, which returns the canonical step value for
    // stepped rows. An index out of range returns 0 and changes nothing.
    const TgParamRow& row = ProgramParamTable(index);
    const float reported =
        m_programParams[index].Set(row, SanitizeNormalized(value), m_fControlRatio.load(std::memory_order_relaxed));
    // The count goes up only after the store, with release order. Once SmoothParams' acquire load
    // sees the new count, it also sees the new target.
    if (row.kind == TgParamKind::Smoothed)
        m_uSmoothedSets.fetch_add(1, std::memory_order_release);
    return reported;
}

float CVQ6TG::SetGlobalParam(int index, float value)
{
    if (index < 0 || index >= kTgGlobalParamCount)
        return 0.0f;
    return m_globalParams[index].Set(GlobalParamTable(index), SanitizeNormalized(value),
                                     m_fControlRatio.load(std::memory_order_relaxed));
}

bool CVQ6TG::SetMicroTune(int scale, int note, int cents)
{
    return m_microTune.SetMicroTune(scale, note, cents);
}

void CVQ6TG::SmoothParams()
{
    // This is the cheap exit: no ramp is running and there has been no smoothed set since the last
    // visit. When every Smooth reports done, m_bSmoothing drops and later samples skip the loop.
    const uint32_t sets = m_uSmoothedSets.load(std::memory_order_acquire);
    if (!m_bSmoothing && sets == m_uSmoothedSetsSeen)
        return;
    // The count is recorded before the loop. A set that lands during the loop moves it again and
    // is handled on the next sample.
    m_uSmoothedSetsSeen = sets;
    bool running = false;
    // The code uses |= rather than ||, so every smoothed row advances even after one has reported
    // that its ramp is still running.
    for (int index : kTgSmoothedProgramParams)
        running |= m_programParams[index].Smooth();
    m_bSmoothing = running;
}

void CVQ6TG::SelectRenderer()
{
    // The renderer is fixed for the whole block. A change of modulation switch, type or mode takes
    // effect at the next Render.
    m_iRendererMode = TgModulationMode(ProgramStepped(kPrmVcoModulation) != 0, ProgramStepped(kPrmVcoModType),
                                       ProgramStepped(kPrmVcoModMode));
    m_pActiveRenderer = m_renderers[m_iRendererMode];
}

void CVQ6TG::UpdateBlockTempo()
{
    // tempo is read once per block. For example, NaN keeps the previous value, 10 becomes 20 and
    // 500 becomes 400.
    const float t = tempo;
    if (std::isfinite(t) && t > 0.0f)
        m_fBlockTempo = t < kMinTempo ? kMinTempo : (t > kMaxTempo ? kMaxTempo : t);
}

// The two MG tempo accumulators: + tempo every sample; a reset request or
// a completed period (the rare case) goes to TempoAccumulatorEvent.
inline void CVQ6TG::AdvanceTempoAccumulators()
{
    const double tempo = m_fBlockTempo;
    for (int n = 0; n < 2; ++n)
    {
        GlobalMg& mg = m_mg[n];
        const double next = mg.dAccumulator + tempo;
        if (mg.iResetRequest == 0 && next < mg.dThreshold)
            mg.dAccumulator = next;
        else
            TempoAccumulatorEvent(n);
    }
}

// The global control tick: +1500 every sample, a tick when the sample rate
// is reached.
inline void CVQ6TG::RunGlobalTick()
{
    // Example at 44100 Hz: the accumulator reaches 45000 on its 30th step and drops to 900. The
    // tick is then told (44100 - 900 + 1499) / 1500 = 29 samples, which is the distance to the
    // next tick.
    m_iGlobalTickAcc += kTgControlRate;
    if (m_iGlobalTickAcc >= m_iSampleRate)
    {
        m_iGlobalTickAcc -= m_iSampleRate;
        GlobalMgTick((m_iSampleRate - m_iGlobalTickAcc + kTgControlRate - 1) / kTgControlRate);
    }
}

void CVQ6TG::Render(float* left, float* right, int frames)
{
    // With no buffers or a negative count, the per-block updates still run, and queued offsets
    // move back by 0.
    if (left == nullptr || right == nullptr || frames < 0)
        frames = 0;

    // Per-block updates.
    ApplyChordMailbox();
    SelectRenderer();
    UpdateVoiceCount(false);
    UpdateKeyAssignMode();
    UpdateArpeggiatorSwitch();
    UpdateHold();
    UpdateVirtualPatch();
    UpdateMgThresholds(false);
    UpdateBlockTempo();

    for (int i = 0; i < frames; ++i)
    {
        // Only the head event's offset is checked. ProcessEvents then handles everything that is
        // due by sample i.
        if (m_iQueueCount > 0 && m_queue[m_iQueueRead].iSampleOffset <= i)
            ProcessEvents(i);
        // Notes within 50 ms of each other glide from the same note.
        if (m_iGlideCountdown > 0 && --m_iGlideCountdown == 0)
            m_iGlideOrigin = m_iLastNote;
        AdvanceTempoAccumulators();
        SmoothParams();
        // The voices' ticks, then the global one. With no voice sounding the
        // voices have nothing to do and the sum is 0.
        if (ActiveQuadsInUse() != 0)
            RunControlTicks();
        RunGlobalTick();
        float l = 0.0f;
        float r = 0.0f;
        // (A global tick may have started a voice: an arpeggio step.)
        if (const uint32_t quads = ActiveQuadsInUse(); quads != 0)
        {
            // The renderer adds each sounding quad's voices into l and r, which the soft clipper
            // then limits. For example, 0.75 becomes 0.5 + 0.25 x (1 - 0.5²) = 0.6875.
            m_pActiveRenderer(m_pQuads.get(), quads, *m_pTables, l, r);
            l = TgSoftClip(l);
            r = TgSoftClip(r);
        }
        left[i] = l;
        right[i] = r;
    }
    // The activity mask is published once per block, after the last sample, for
    // GetVoiceActivityMask.
    m_iActivityMask.store(ComputeActivityMask(), std::memory_order_relaxed);

    // Events beyond this block keep their distance from its end.
    for (int n = 0, k = m_iQueueRead; n < m_iQueueCount; ++n, k = (k + 1) % kTgMidiQueueSize)
    {
        const int offset = m_queue[k].iSampleOffset - frames;
        m_queue[k].iSampleOffset = offset > 0 ? offset : 0;
    }
}

TgEngineSnapshot CVQ6TG::Snapshot() const
{
    TgEngineSnapshot s{};
    s.fSampleRate = m_fSampleRate;
    s.iQueuedEvents = m_iQueueCount;
    s.midi = m_midi;
    for (int i = 0; i < kTgProgramParamCount; ++i)
    {
        s.fProgramCurrent[i] = m_programParams[i].Current();
        s.iProgramStepped[i] = m_programParams[i].Stepped();
    }
    for (int i = 0; i < kTgGlobalParamCount; ++i)
    {
        s.fGlobalCurrent[i] = m_globalParams[i].Current();
        s.iGlobalStepped[i] = m_globalParams[i].Stepped();
    }
    s.iRendererMode = m_iRendererMode;
    // The reported gain is the start of the next output ramp, not the last sample's gain.
    s.fOutputGain = m_fGainStart;
    s.uMuteApplied = m_uMuteApplied;

    s.iVoices = m_iVoices;
    s.iUnison = m_iUnison;
    s.iNotes = m_iNotes;
    s.iVoicesInUse = m_iVoicesInUse;
    s.iActiveSlots = m_iActiveSlotCount;
    s.iKeyAssignMode = m_iKeyAssignMode;
    s.iHold = m_iHold;
    s.iLastNote = m_iLastNote;
    s.iHeldKeys = m_iHeldCount;
    s.iKeysDown = m_iKeyDownCount;
    for (int k = 0; k < kTgOscCount; ++k)
    {
        s.iOscSlotNote[k] = m_oscSlots[k].iNote;
        s.iOscSlotSustained[k] = m_oscSlots[k].iSustained;
        // Entries past the assigned count read -1, not stale order values.
        s.iOscOrder[k] = k < m_iOscSlotCount ? m_oscOrder[k] : -1;
    }
    s.iOscSlots = m_iOscSlotCount;
    s.iArpOn = m_iArpOn;
    s.iArpLatch = m_iArpLatch;
    s.uArpSteps = m_uArpSteps;
    s.iChordCount = m_iChordCount;
    // All 128 entries are copied, including the -128 markers after the chord's end.
    for (int i = 0; i < 128; ++i)
    {
        s.iChordNote[i] = m_chord[i].iNote;
        s.iChordVelocity[i] = m_chord[i].iVelocity;
    }
    s.uVoiceTicks = m_uVoiceTicks;
    s.uGlobalTicks = m_uGlobalTicks;
    for (int n = 0; n < 2; ++n)
        s.fGlobalMgPhase[n] = m_mg[n].fPhase;
    for (int v = 0; v < kTgMaxVoices; ++v)
    {
        const TgVoiceControl& c = m_pVoices[v];
        const VoiceQuad& q = m_pQuads[v >> 2];
        const int lane = v & 3;
        TgVoiceSnapshot& o = s.voice[v];
        // This is the voice's bit in its quad's active mask. It is read independently of the
        // amplifier envelope state.
        o.bActive = VoiceActive(v);
        o.iNote = c.iNote;
        o.iVelocity = c.iVelocity;
        o.iGate = c.iGate;
        o.iVcaState = c.iVcaState;
        o.fVcaLevel = c.fVcaLevel;
        o.iVcfState = c.iVcfState;
        o.fVcfLevel = c.fVcfLevel;
        for (int k = 0; k < kTgOscCount; ++k)
        {
            o.fPitch[k] = q.pitch[k][lane];
            o.iOscGate[k] = c.iOscGate[k];
        }
        for (int n = 0; n < 2; ++n)
        {
            o.fMgPhase[n] = c.mg[n].fPhase;
            o.fMgBipolar[n] = c.mg[n].fBipolar;
        }
        o.fUnisonPosition = c.fUnisonPosition;
        o.iPanMode = c.iPanMode;
        // Filter stages and the all-pass state come from the voice's lane (v & 3) of quad v >> 2.
        o.fFilterState[0] = q.y1[lane];
        o.fFilterState[1] = q.y2[lane];
        o.fFilterState[2] = q.y3[lane];
        o.fFilterState[3] = q.y4[lane];
        o.fFilterState[4] = q.allpass[lane];
    }
    return s;
}

}  // namespace brevilon::tonegen
