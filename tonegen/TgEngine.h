// CVQ6TG: the synthesis engine of the plugin library.
//
// The plugin owns one engine per instance and drives it per audio block:
// every PushMidi of the block (sample offsets relative to the block start),
// then Render, then its two effect units on the rendered block, then
// ProcessOutput. Parameter setters, SetMicroTune and SetSampleRate come
// between blocks from its other entry points; parameter edits from the
// editor may also come from the GUI thread while a block renders, and then
// land between two samples (every parameter field is a relaxed atomic).
//
// The audio path (PushMidi, Render, ProcessOutput) allocates nothing, takes
// no lock and makes no system call. SetSampleRate may build tables and must
// not run on the audio thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "tonegen/TgParams.h"
#include "tonegen/TgRender.h"
#include "tonegen/TgTables.h"
#include "tonegen/TgTuning.h"
#include "tonegen/TgVoice.h"

namespace brevilon::tonegen {

inline constexpr int kTgMidiQueueSize = 1024;

// One queued MIDI message.
struct MidiEvent
{
    enum Kind : int
    {
        kNote = 0,
        kPolyPressure = 1,
        kModWheel = 2,
        kDamper = 4,
        kAllSoundOff = 5,
        kResetControllers = 6,
        kAllNotesOff = 7,
        kChannelPressure = 8,
        kPitchBend = 9,
        kMidiSource1 = 11,  // 11..14: virtual-patch MIDI source 1..4
    };
    int iSampleOffset;
    int iKind;
    uint8_t uData1;  // note or controller value
    uint8_t uData2;  // velocity or pressure
    int iBend;       // pitch bend: the 14-bit value - 8192
};

// The engine's MIDI state, read by the control tick.
struct TgMidiState
{
    float fModWheel = 0.0f;         // 0..1
    uint8_t uDamper = 0;            // 0 up, 127 down
    float fPitchBend = 0.0f;        // -1..1
    float fChannelPressure = 0.0f;  // 0..1
    float fPolyPressure[128] = {};  // 0..1 per note
    float fMidiSource[4] = {};      // -1..1
};

struct TgVoiceSnapshot
{
    bool bActive;  // its bit in the active mask
    int iNote;
    int iVelocity;
    int iGate;
    int iVcaState;
    float fVcaLevel;
    int iVcfState;
    float fVcfLevel;
    float fPitch[kTgOscCount];  // oscillator pitch as a note number
    int iOscGate[kTgOscCount];
    float fMgPhase[2];
    float fMgBipolar[2];
    float fUnisonPosition;
    int iPanMode;
    float fFilterState[5];  // stage outputs y1..y4 and the all-pass state
};

// A read-only picture of the engine for tests and diagnostics; taking one
// copies state and is not meant for the audio thread.
struct TgEngineSnapshot
{
    float fSampleRate;
    int iQueuedEvents;
    TgMidiState midi;
    float fProgramCurrent[kTgProgramParamCount];
    int iProgramStepped[kTgProgramParamCount];
    float fGlobalCurrent[kTgGlobalParamCount];
    int iGlobalStepped[kTgGlobalParamCount];
    int iRendererMode;    // 0..6, chosen at the last block start
    float fOutputGain;    // gain the next output block starts from
    uint8_t uMuteApplied;

    // Key assignment and voices.
    int iVoices;       // Total Voices as applied
    int iUnison;
    int iNotes;        // keys that can sound at once
    int iVoicesInUse;  // notes x unison
    int iActiveSlots;
    int iKeyAssignMode;
    int iHold;
    int iLastNote;
    int iHeldKeys;
    int iKeysDown;

    // "ORIGINAL POLY": the note of each oscillator's slot (-1 free) and the
    // assigned oscillators oldest first.
    int iOscSlotNote[kTgOscCount];
    int iOscSlotSustained[kTgOscCount];
    int iOscOrder[kTgOscCount];
    int iOscSlots;

    // Arpeggiator and chord memory as applied.
    int iArpOn;
    int iArpLatch;
    uint64_t uArpSteps;  // steps that played a note since construction
    int iChordCount;
    int iChordNote[128];  // ascending; -128 past the end
    int iChordVelocity[128];

    uint64_t uVoiceTicks;   // voice control ticks run since construction
    uint64_t uGlobalTicks;  // global control ticks run since construction
    float fGlobalMgPhase[2];
    TgVoiceSnapshot voice[kTgMaxVoices];
};

class CVQ6TG
{
public:
    // Builds (or takes from the shared cache) the tables of sampleRate.
    explicit CVQ6TG(float sampleRate = kTgDefaultSampleRate);
    ~CVQ6TG();
    CVQ6TG(const CVQ6TG&) = delete;
    CVQ6TG& operator=(const CVQ6TG&) = delete;

    // Rate: rebuilds the rate-dependent state (the shared tables of that
    // rate, clamped to 8 kHz..384 kHz) and stops every voice. Non-finite
    // and non-positive rates are ignored. Not on the audio thread.
    void SetSampleRate(float rate);
    float GetSampleRate() const { return m_fSampleRate; }

    void Reset();            // ResetVoices, then every voice to its initial state
    void ResetVoices();      // ReleaseAllVoices, then ResetControllers
    void ResetVoicesSoft();  // the same as ResetVoices
    void ReleaseAllVoices();  // fast-stops every voice and empties every key and voice list

    // Parameters: value is normalised (NaN gives 0, clamped to 0..1); an
    // index outside the table is ignored and gives 0. Returns the value to
    // store: the canonical value of the step for stepped parameters, else
    // the value.
    float SetProgramParam(int index, float value);
    float SetGlobalParam(int index, float value);

    // One micro-tune step of user scale 0..11, note 0..11, -99..99 cents;
    // false (changing nothing) outside those ranges.
    bool SetMicroTune(int scale, int note, int cents);

    // Chord memory: a velocity per note (0 = not in the chord). The setters
    // may run on any thread: they post the chord, and the engine applies it
    // (rebuilding its chord and resetting every voice) at the start of the
    // next Render. SetChordMemory takes 128 bytes (velocities above 127
    // count as 127); SetChordMemoryNote refuses a note or velocity outside
    // 0..127, changing nothing. GetChordMemory gives the chord as last set
    // or captured. The buffer functions are false for a null buffer.
    bool SetChordMemory(const uint8_t* velocities);
    bool GetChordMemory(uint8_t* velocities) const;
    bool SetChordMemoryNote(int note, int velocity);

    // Queues one MIDI message for the next Render. Bytes that are not a
    // status byte, data bytes with bit 7 set and system messages are dropped;
    // a negative offset counts as 0.
    void PushMidi(uint8_t status, uint8_t data1, uint8_t data2, int sampleOffset);

    // Renders frames samples into left and right, replacing their contents.
    // Events due at or before a sample are applied before it; events beyond
    // the block stay queued with their offsets moved back by frames.
    void Render(float* left, float* right, int frames);

    // Output stage: master gain (Output Gain x Master Volume) ramped across
    // the block and the soft clipper; src and dst may be the same buffers.
    void ProcessOutput(const float* const src[2], float* const dst[2], int frames);
    // 1 fades the next output block to silence, 0 brings the sound back at once.
    void SetFadeMute(uint8_t request);

    float GetMg1Level() const { return m_fMg1Level.load(std::memory_order_relaxed); }
    float GetMg2Level() const { return m_fMg2Level.load(std::memory_order_relaxed); }
    int GetVoiceActivityMask() const { return m_iActivityMask.load(std::memory_order_relaxed); }

    // Host tempo in beats per minute, written by the plugin before a block;
    // read at the start of each block (non-finite or non-positive values
    // keep the previous tempo, others are limited to 20..400).
    float tempo = 120.0f;

    TgEngineSnapshot Snapshot() const;

    // The two stereo output mixers; g rises by step before each sample, so
    // the last sample uses start + frames x step.
    static void MixOutputAdd(const float* const src[2], float* const dst[2], int frames, float start, float step);
    static void MixOutput(const float* const src[2], float* const dst[2], int frames, float start, float step);

private:
    // Parameters.
    int ProgramStepped(int index) const { return m_programParams[index].Stepped(); }
    float ProgramValue(int index) const { return m_programParams[index].Current(); }
    int GlobalStepped(int index) const { return m_globalParams[index].Stepped(); }
    float GlobalValue(int index) const { return m_globalParams[index].Current(); }
    void SmoothParams();

    // MIDI.
    void ProcessEvents(int upTo);
    void ApplyEvent(const MidiEvent& e);
    void QueueEvent(int kind, uint8_t data1, uint8_t data2, int bend, int offset);
    void ResetControllers();

    // Per-block updates.
    void SelectRenderer();
    void UpdateBlockTempo();

    // Key assignment.
    void NoteOn(int note, int velocity);
    void NoteOff(int note);
    void AllNotesOff();
    void OnDamper(int value);
    void UpdateVoiceCount(bool force);
    void UpdateKeyAssignMode();
    void UpdateHold();
    int NotesForMode(int mode) const;
    void ResetVoiceLists();
    void UpdateHeldKeys(int note, int velocity);
    void HeldKeyRemove(int prev, int entry);
    void StartUnisonVoices(int note, int velocity);
    void MonoNoteOn(int note, int velocity, bool force);
    void ChordNoteOn(int note, int velocity, bool force);
    void ReleaseVoices(int note);
    void DropSustainedKeys();
    void DropSustainedVoices();
    bool SustainIsOn() const;  // damper down or hold applied
    void SetUnisonPlace(int slot, int i);  // unison position and pan of the i-th unison voice
    void ClearKeyTables();

    // "ORIGINAL POLY": the four oscillators of one group of unison voices
    // given to up to four keys.
    void OrigPolyNoteOn(int note, int velocity, bool force);
    void ReleaseOscillators(int note);
    void ReleaseOscGates(int mask);
    void DropSustainedOscillators();
    void ResetOscSlots();
    void RemoveOscSlot(int osc);
    void SetOscGates(int gate);  // every oscillator gate of the voices in use
    int ComputeActivityMask() const;

    // Chord memory.
    void ApplyChordMailbox();
    void RebuildChord(const int* velocities);
    void CaptureChord();

    // Arpeggiator.
    void ResetArpeggiator();
    void UpdateArpeggiatorSwitch();
    void ArpeggiatorStep();
    bool FindArpeggioNote(const int* table, int count, int range, int& note, int& velocity);
    void CopyKeysToArpeggiator();

    // Voice pool and voice start.
    int AllocVoice();  // a slot index
    bool FreeVoiceSlot(int voice);
    void FreeSlot(int slot);  // an active slot to the tail of the free list
    bool KillVoice(int voice);
    void ReleaseVoice(int voice);
    void AssignVoice(int slot, bool retrigger, int oscMask);
    void StartVoicePending(int voice, int note, int velocity, int panMode, float unisonPosition, bool retrigger,
                           int oscMask);
    void StartVoice(int voice, int note, int velocity, int panMode, float unisonPosition, bool retrigger,
                    int oscMask);
    void ResetVoiceState();
    bool VoiceActive(int voice) const { return (m_pQuads[voice >> 2].activeMask >> (voice & 3)) & 1; }
    void SetVoiceActive(int voice, bool on);
    // The sounding quads among the quads in use.
    uint32_t ActiveQuadsInUse() const { return m_uActiveQuads & TgQuadsMask(m_iQuadsInUse); }

    // Control tick and modulation.
    void RunControlTicks();
    void ControlTick(int voice, int q, bool atStart);
    void EndVoice(int voice);
    void RestartPending(int voice);
    void UpdateVirtualPatch();
    void UpdateMgThresholds(bool resetAccumulators);
    void AdvanceTempoAccumulators();
    void TempoAccumulatorEvent(int n);
    void RunGlobalTick();
    void GlobalMgTick(int q);
    void UpdateMg1Output();
    void UpdateMg2Output();
    void UpdateGlobalMgOutput(int n);
    void UpdateVoiceMg1Output(int voice);
    void UpdateVoiceMg2Output(int voice);
    void UpdateVoiceMgOutput(int voice, int n);
    void TickVoiceMg(int voice, int n, int q, float speed);

    // Rate.
    std::shared_ptr<const CVQ6TGTables> m_pTables;
    float m_fSampleRate = 0.0f;
    int m_iSampleRate = 0;
    std::atomic<float> m_fControlRatio{0.0f};

    // Parameters.
    ParamState m_programParams[kTgProgramParamCount];
    ParamState m_globalParams[kTgGlobalParamCount];
    // Smoothing has work only after a set of a smoothed parameter: each
    // such set counts one up (after storing the parameter), and the audio
    // thread visits the smoothed rows while a ramp runs or the count has
    // moved since its last visit.
    std::atomic<uint32_t> m_uSmoothedSets{0};
    uint32_t m_uSmoothedSetsSeen = 0;
    bool m_bSmoothing = false;

    // MIDI.
    TgMidiState m_midi;
    MidiEvent m_queue[kTgMidiQueueSize];
    int m_iQueueRead = 0;
    int m_iQueueWrite = 0;
    int m_iQueueCount = 0;

    // Renderer dispatch: one renderer per VCO modulation mode 0..6.
    TgVoiceRenderer m_renderers[kTgRendererModes] = {};
    TgVoiceRenderer m_pActiveRenderer = nullptr;
    int m_iRendererMode = 0;

    // Voices.
    std::unique_ptr<VoiceQuad[]> m_pQuads;
    std::unique_ptr<TgVoiceControl[]> m_pVoices;
    // Bit qi set while quad qi has a sounding voice (its active mask is not
    // 0), so that the per-sample work visits only those quads and an engine
    // with nothing sounding skips the voices altogether.
    uint32_t m_uActiveQuads = 0;
    int m_iAnalogCounter = 0;
    uint64_t m_uVoiceTicks = 0;
    uint64_t m_uGlobalTicks = 0;

    // Counts.
    int m_iVoices = 32;
    int m_iUnison = 1;
    int m_iNotes = 32;
    int m_iVoicesInUse = 32;
    int m_iQuadsInUse = 8;
    int m_iSeenTotalVoices = -1;
    int m_iSeenUnisonVoices = -1;

    // Voice slots: active (oldest first) and free (in order of freeing).
    struct VoiceSlot
    {
        int iVoice;
        int iNote;
        int iVelocity;
        int iSustained;
        int iPanMode;
        float fUnisonPosition;
        int iNext;
    };
    struct SlotList
    {
        int iHead = -1;
        int iTail = -1;
    };
    VoiceSlot m_slots[kTgMaxVoices] = {};
    SlotList m_activeSlots;
    SlotList m_freeSlots;
    int m_iActiveSlotCount = 0;
    void SlotAppend(SlotList& list, int slot);
    void SlotRemove(SlotList& list, int slot);

    // Keys.
    struct HeldKey
    {
        int iNote;
        int iVelocity;
        int iSustained;
        int iNext;
    };
    HeldKey m_heldKeys[128] = {};
    int m_iHeldHead = -1;
    int m_iHeldTail = -1;
    int m_iHeldFree = -1;
    int m_iHeldCount = 0;
    int m_keyDown[128] = {};
    int m_iKeyDownCount = 0;
    int m_arpKeys[128] = {};
    int m_iArpKeyCount = 0;

    // Applied settings.
    int m_iKeyAssignMode = kTgKeyAssignChordMemory;
    int m_iHold = 0;
    int m_iArpOn = 0;
    int m_iArpLatch = 0;
    int m_iLastNote = 60;
    int m_iGlideOrigin = 60;
    int m_iGlideCountdown = 0;

    // Arpeggiator position: the scan note, the last note found, the octave
    // (1..range) and the direction (0 up, 1 down); the random generator.
    int m_iArpScan = 0;
    int m_iArpIndex = 0;
    int m_iArpOctave = 1;
    int m_iArpDirection = 0;
    uint16_t m_uArpLfsr = 28016;
    uint64_t m_uArpSteps = 0;

    // "ORIGINAL POLY" oscillator slots, one per oscillator: the key it
    // plays; the assigned ones in order of assignment (the free ones are
    // taken lowest oscillator first).
    struct OscSlot
    {
        int iNote;
        int iVelocity;
        int iSustained;
    };
    OscSlot m_oscSlots[kTgOscCount] = {};
    int m_oscOrder[kTgOscCount] = {};
    int m_iOscSlotCount = 0;

    // Chord memory: the chord list in ascending note order (note -128 ends it).
    struct ChordNote
    {
        int iNote;
        int iVelocity;
    };
    ChordNote m_chord[128] = {};
    int m_iChordCount = 0;
    // The chord as last set or captured, and whether a set awaits the next
    // block start. A setter writes the velocities, then raises the flag; a
    // set racing with the block start is applied again at the next one.
    std::atomic<uint8_t> m_chordMailbox[128] = {};
    std::atomic<int> m_iChordPending{0};

    // Virtual patch routings resolved at the block start.
    TgPatchSourcePair m_patchSource[8] = {};
    int m_patchDest[8] = {};

    // Global modulation generators.
    struct GlobalMg
    {
        float fPhase;
        float fOutput;
        float fHeld;
        uint16_t uLfsr;
        int iTrigger;
        double dAccumulator;
        double dThreshold;
        int iResetRequest;
    };
    GlobalMg m_mg[2] = {};
    int m_iGlobalTickAcc = 0;

    // Tuning.
    CVQ6TGMicroTune m_microTune;
    CVQ6TGRandomTune m_randomTune;

    // Output stage.
    float m_fGainStart = 0.0f;
    float m_fGainTarget = 0.0f;
    float m_fGainStep = 0.0f;
    std::atomic<uint8_t> m_uMuteRequest{0};
    uint8_t m_uMuteApplied = 1;

    float m_fBlockTempo = 120.0f;
    std::atomic<float> m_fMg1Level{0.0f};
    std::atomic<float> m_fMg2Level{0.0f};
    std::atomic<int> m_iActivityMask{0};
};

// The soft clipper of the voice sum and of the output stage: linear up to
// 0.5, then bending to a ceiling of 0.75 reached at 1; odd.
inline float TgSoftClip(float v)
{
    const float a = v < 0.0f ? -v : v;
    if (a <= 0.5f)
        return v;
    if (!(a > 0.5f))
        return 0.0f;  // NaN
    const float m = a < 1.0f ? a : 1.0f;
    const float b = 2.0f - 2.0f * m;
    const float r = 0.5f + 0.25f * (1.0f - b * b);
    return v < 0.0f ? -r : r;
}

}  // namespace brevilon::tonegen
