// The common base of every effect DSP of the multi-effect unit.
//
// A DSP keeps its parameters and its audio memory in a state block
// (FxDspState): 512 bytes of common words followed by 2 MiB of working memory
// for the type bound to the block. The base supplies the common parameters 0
// to 31 (on/off, dry/wet, input and output gain, the Kinetra modulation of
// the dry/wet mix, the effect type and four Kinetra slots), sample-accurate
// parameter events, 25 ms smoothing, the per-sample frame every type runs
// around its own effect stage, peak meters and the display formatters.
//
// Threads. Processing, the event queue and the structural operations
// (BindState, Reset, Reinitialize, SetSampleRate) belong to the thread that
// drives the unit, or are serialised with it by the unit's lock. SetParameter
// with offset 0 may come from the GUI thread while audio runs: it writes its
// words at once, as relaxed atomics, so a change lands between two samples.
// The peak and meter readers run on the editor's idle thread; peaks and their
// read flags are relaxed atomics too. Words that another thread may write are
// read with FxLoad and written with FxStore.
#pragma once

#include <atomic>
#include <bit>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "effects/dsp/fx_math.h"

namespace trov::z7163 {

// Relaxed atomic access to a word of the state block.
template <class T>
inline T FxLoad(const T& word)
{
    return std::atomic_ref<T>(const_cast<T&>(word)).load(std::memory_order_relaxed);
}
template <class T>
inline void FxStore(T& word, T value)
{
    std::atomic_ref<T>(word).store(value, std::memory_order_relaxed);
}

// x limited to lo..hi (lo <= hi); NaN passes through unchanged.
inline float FxClamp(float x, float lo, float hi)
{
    return x < lo ? lo : (x > hi ? hi : x);
}
// The denormal guard of recursions whose pole can lie near 1 (the reverbs,
// the pitch shifter): values too small to matter become 0, so a decaying
// state reaches 0 instead of lingering among the denormals. Unlike a fixed
// rounding step (AntiDenormal) it cannot hold a constant in such a recursion.
inline float FlushTiny(float y)
{
    return std::fabs(y) < 1e-20f ? 0.0f : y;
}
// x limited to lo..hi (lo <= hi); NaN takes the low end.
inline float ClampTo(float x, float lo, float hi)
{
    if (x > hi)
        return hi;
    return x >= lo ? x : lo;
}

constexpr int32_t kFxNumParameters = 64;      // parameters of an effect unit
constexpr int32_t kFxNumCommonParameters = 32;  // 0..31 belong to the base
constexpr int32_t kFxTextSize = 32;           // every text buffer takes at least this
constexpr int32_t kFxNumSources = 13;         // Kinetra sources, "Off" included
constexpr int32_t kFxNumSlots = 4;            // Kinetra slots
constexpr int32_t kFxGainSteps = 55;          // steps of the input and output gain
constexpr size_t kFxWorkBytes = 2u * 1024u * 1024u;
constexpr float kFxAntiDenormal = 0.01f;
// The step of AntiDenormal's rounding near zero: the ulp of kFxAntiDenormal.
constexpr float kFxAntiDenormalStep = 1.0f / 1073741824.0f;  // 2^-30
// Below this (-90 dBFS) AntiDenormalToZero rounds toward zero.
constexpr float kFxToZeroBand = 1.0f / 32768.0f;  // 2^-15

// Lanes of the common smoother bank.
enum
{
    kFxLaneBypass = 0,  // 0.0 effect on, 1.0 effect off
    kFxLaneMix = 1,     // wet amount
    kFxLaneInGain = 2,  // linear input gain
    kFxLaneOutGain = 3, // linear output gain
};

// Words 48 to 127 of a state block. The comments give the word numbers.
struct FxDspCommon
{
    float smoothTarget[4];       // 48-51 bypass, mix, input gain, output gain
    float smoothValue[4];        // 52-55 current smoothed values
    float smoothCoef[4];         // 56-59 smoothing coefficients (all equal)
    float smoothInc[4];          // 60-63 increments: (1 - c) * target + 0.01
    float sampleRate;            // 64
    int32_t blockSize;           // 65
    float dryWet;                // 66 the dry/wet parameter as set
    float hostTempo;             // 67 BPM
    float reserved68[12];        // 68-79
    float inputPeak[2];          // 80-81
    float reserved82[2];         // 82-83
    int32_t inputPeakRead[2];    // 84-85
    float reserved86[2];         // 86-87
    float outputPeak[2];         // 88-89
    float reserved90[2];         // 90-91
    int32_t outputPeakRead[2];   // 92-93
    float reserved94[2];         // 94-95
    int32_t dryWetSource;        // 96 Kinetra source of the dry/wet mix (0..12)
    float dryWetAmount;          // 97 normalised
    float dryWetValue;           // 98 normalised live source value
    float dryWetModulation;      // 99 bipolar
    int32_t slotSource[4];       // 100-103
    float slotAmount[4];         // 104-107
    float slotValue[4];          // 108-111
    float slotModulation[4];     // 112-115 bipolar
    float laneValue[4];          // 116-119 second smoother bank, for the types
    float laneCoef[4];           // 120-123
    float laneInc[4];            // 124-127
};
static_assert(sizeof(FxDspCommon) == 80 * 4);
static_assert(std::is_trivially_copyable_v<FxDspCommon>);

// The state block: twelve constant vectors of four lanes (words 0-47), the
// common words, then the working memory of the type bound to the block.
struct alignas(16) FxDspState
{
    float constants[12][4];
    FxDspCommon common;
    alignas(16) unsigned char work[kFxWorkBytes];
};
static_assert(sizeof(FxDspState) == 2097664);
static_assert(offsetof(FxDspState, common) == 48 * 4);
static_assert(offsetof(FxDspState, work) == 512);

// Rows of FxDspState::constants.
enum
{
    kFxConstZero, kFxConstOne, kFxConstMinusOne, kFxConstHalf, kFxConstMinusHalf, kFxConstTwo,
    kFxConstMinusTwo, kFxConstAbsMask, kFxConstSignMask, kFxConstAntiDenormal, kFxConstTwoPow31,
    kFxConstTwoPowMinus31,
};

// The values words 48 to 127 start from; they are also the normalised
// defaults of the common parameters.
extern const FxDspCommon FxDspDefaultWords;
// Linear gains of the input and output gain steps: silence, then -56 dB to
// +6 dB; step 42 is 0 dB.
extern const float FxDspGainTable[kFxGainSteps];
// Names of the common parameters 0 to 31; unnamed indices are empty.
extern const char* const FxCommonParameterNames[kFxNumCommonParameters];
// Names of the Kinetra sources, "Off" first.
extern const char* const FxKinetraSourceNames[kFxNumSources];

// A new state block with its constants and default words set and its working
// memory cleared; null when memory runs out.
FxDspState* CreateFxDspState();
// A state block whose working memory is only reserved (the constants and
// common words are present): it costs no memory until CommitFxDspWork brings
// the working memory in, before a type that uses it is bound to the block.
FxDspState* ReserveFxDspState();
// Brings the working memory of the block in (zeroed); once done, or for a
// block from CreateFxDspState, it returns at once.
bool CommitFxDspWork(FxDspState* state);
bool IsFxDspWorkCommitted(const FxDspState* state);
// Gives the working memory of a reserved block back (it reads as zero
// again); only while no DSP that uses it can run.
void ReleaseFxDspWork(FxDspState* state);
void FreeFxDspState(FxDspState* state);

// One queued write into the state block.
struct FxParamEvent
{
    int32_t sampleOffset;  // sample of the next block at which it falls due
    int32_t kind;          // kFxEventWord, kFxEventQuad or kFxEventInt
    void* target;
    float value;           // written by kFxEventWord; kFxEventInt writes its bits as an int32
    float values[4];       // written by kFxEventQuad
};
enum
{
    kFxEventWord = 0,  // one float
    kFxEventQuad = 1,  // four consecutive floats
    kFxEventInt = 2,   // one int32 (its bits travel in `value`)
};

// What the frame gives a type's effect stage for one sample, and takes back.
struct FxFrame
{
    float dL, dR;  // input after the input gain
    float cL, cR;  // the same, clamped to -1..1: what the effect processes
    float wL, wR;  // the effect's output; the stage writes these
    float mix;     // smoothed wet gain
    float dry;     // dry gain: 1 - mix, unless the stage sets its own law's dry gain
};

// How a lane of the second smoother bank glides.
enum class FxLaneRule
{
    Offset,   // increment (1 - c) * target + 0.01; advance c * s + k - 0.01
    Rounded,  // increment (1 - c) * target; advance c * s + k, then the 0.01 rounding
};

class CZ7163FxDsp
{
public:
    // Builds the DSP on `state`, or on a block of its own when state is null.
    // IsReady() tells whether the event queue and the block exist.
    CZ7163FxDsp(FxDspState* state, int32_t capacity);
    virtual ~CZ7163FxDsp();

    CZ7163FxDsp(const CZ7163FxDsp&) = delete;
    CZ7163FxDsp& operator=(const CZ7163FxDsp&) = delete;

    // Virtual operations, in slot order.
    // Process adds the two output channels to `outputs`; ProcessReplacing
    // stores them. Inputs and outputs may be the same buffers.
    virtual void Process(float** inputs, float** outputs, int32_t frames) = 0;
    virtual void ProcessReplacing(float** inputs, float** outputs, int32_t frames) = 0;
    // Returns the value to store for the parameter.
    virtual float SetParameter(int32_t index, float value, int32_t sampleOffset);
    virtual float GetParameter(int32_t index);
    virtual float GetDefaultParameter(int32_t index);
    virtual void GetParameterLabel(int32_t index, char* text);
    virtual void GetParameterDisplay(int32_t index, char* text, float value);
    virtual void GetParameterName(int32_t index, char* text);
    virtual bool StringToParameter(int32_t index, const char* text);
    virtual float ReservedA();
    virtual void SetTempo(float bpm, int32_t sampleOffset);
    virtual int32_t ReservedB();
    virtual void ReservedC();
    virtual float GetInputPeak(int32_t channel);
    virtual float GetOutputPeak(int32_t channel);
    virtual void ReleaseReadPeaks();
    virtual void ResetPeaks();
    virtual float ReservedD();
    virtual float GetMeter(int32_t index);
    virtual void UpdateDryWet(int32_t sampleOffset);
    virtual void UpdateKinetraSlot(int32_t slot);
    virtual void UpdateKinetraDryWet();
    virtual void SetSampleRate(float rate);
    virtual void SetBlockSize(int32_t frames);
    virtual void Reset();
    virtual void Reinitialize();
    virtual void ClearEvents();
    virtual float MapDisplayValue(float value);
    virtual void BindState(FxDspState* state);
    virtual void ReservedE();
    // The filters a type's response graph draws: up to capacity bands'
    // coefficients into bands, and their count (none for most types). Only
    // on the thread that drives the DSP or under the unit's lock: the unit
    // hands what it reads to the editors (they never read a DSP).
    virtual int32_t GetGraphBands(BiquadCoefficients* bands, int32_t capacity) const;

    // Queues a write of `value` into `target` (a word of the state block) at
    // sampleOffset of the next block; an offset of 0 or less writes at once.
    // A full queue is flushed first. Offsets above 0 only from the thread
    // that processes.
    void PushEvent(int32_t sampleOffset, float* target, float value);
    void PushEventInt(int32_t sampleOffset, int32_t* target, int32_t value);
    void PushEvent4(int32_t sampleOffset, float* target, const float values[4]);
    // The same value into both words of a left/right pair (two events).
    void PushEventPair(int32_t sampleOffset, float* words, float value);
    // Applies every pending event at once, then clears the queue.
    void FlushEvents();

    bool IsReady() const { return m_pState != nullptr && m_pEvents != nullptr && !m_bCreateFailed; }
    FxDspState* GetState() const { return m_pState; }
    int32_t GetEventCapacity() const { return m_iCapacity; }
    int32_t GetPendingEvents() const { return m_iCount - m_iReadIndex; }

    // Display formatters: each writes a terminated text of fewer than 32
    // bytes; a null text does nothing. Values are in real units.
    static void FormatSigned1(float value, char* text);
    static void FormatSigned2(float value, char* text);
    static void FormatSigned3(float value, char* text);
    static void FormatSigned1Wide(float value, char* text);
    static void FormatUnsigned1(float value, char* text);
    static void FormatUnsigned2(float value, char* text);
    static void FormatUnsigned3(float value, char* text);
    static void FormatUnsigned1Wide(float value, char* text);
    static void FormatUnsigned2Wide(float value, char* text);
    static void FormatThreeDecimals(float value, char* text);
    static void FormatAutoDecimals(float value, char* text);
    static void FormatDecibel(float value, char* text);  // linear gain in, dB out
    static void FormatFrequency(float value, char* text);
    static void FormatFrequencyThru(float value, char* text);
    static void FormatRatio(float value, char* text);  // a slope, 1/ratio
    static void FormatTempo(float value, char* text);
    static void FormatBalance(float value, char* text);  // normalised
    void FormatPan(float value, char* text);            // through MapDisplayValue
    static void FormatOnOff(float value, char* text);    // normalised
    static void FormatNoteLength(float value, char* text);  // normalised
    static void FormatInteger(int32_t value, char* text);

    // A parameter value as the setters use it: NaN becomes 0, the rest is
    // clamped to 0..1.
    static float SanitizeParameter(float value);
    // Adds and subtracts 0.01 with the sign of y, which drops anything below
    // about 1e-9 and so keeps subnormals out of recursions. The sign is
    // copied rather than tested: audio changes sign at random, and a branch
    // on it would mostly be mispredicted.
    static float AntiDenormal(float y)
    {
        const float offset = std::copysign(kFxAntiDenormal, y);
        return (y + offset) - offset;
    }
    // AntiDenormal that never rounds away from zero near it: a recursion left
    // without input falls to exact zero instead of resting on a step of the
    // rounding (where y x 0.9999 rounds back to y). Above kFxToZeroBand it is
    // AntiDenormal, so that a sounding signal gathers no bias.
    static float AntiDenormalToZero(float y)
    {
        const float t = AntiDenormal(y);
        return std::fabs(t) > std::fabs(y) && std::fabs(t) < kFxToZeroBand
                   ? t - std::copysign(kFxAntiDenormalStep, y)
                   : t;
    }

protected:
    // The per-sample frame: due events, input flush, smoothers, input gain,
    // input peaks, the type's stage, mix and output gain, output peaks,
    // clamp, on/off crossfade with the input, rounding, then add (Adding) or
    // store. `stage` is called as stage(FxFrame&) once per sample.
    template <bool Adding, class Stage>
    void RunFrame(float** inputs, float** outputs, int32_t frames, Stage&& stage);

    // Queues a new target of a common smoother lane and its increment.
    void QueueSmoother(int32_t lane, float target, int32_t sampleOffset);
    // Queues the increment that glides a lane of the second bank to target.
    void QueueLane(int32_t lane, float target, int32_t sampleOffset, FxLaneRule rule);
    // Advances a lane of the second bank by one sample; returns its value.
    float AdvanceLane(int32_t lane, FxLaneRule rule)
    {
        FxDspCommon& cm = m_pState->common;
        float s = FxLoad(cm.laneCoef[lane]) * cm.laneValue[lane] + FxLoad(cm.laneInc[lane]);
        s = rule == FxLaneRule::Offset ? s - kFxAntiDenormal : AntiDenormal(s);
        cm.laneValue[lane] = s;
        return s;
    }
    // The effective wet amount: the dry/wet parameter moved by its Kinetra
    // modulation, clamped to 0..1.
    float EffectiveDryWet() const;
    // The shaped dry/wet law most types use in their UpdateDryWet: the wet
    // gain into the mix smoother, the dry gain into lane dryLane of the
    // second bank (both 0.75 at a mix of 0.5).
    void UpdateDryWetShaped(int32_t sampleOffset, int32_t dryLane, FxLaneRule rule);

    FxDspCommon& Common() { return m_pState->common; }
    const FxDspCommon& Common() const { return m_pState->common; }
    float SampleRate() const { return FxLoad(m_pState->common.sampleRate); }
    float HostTempo() const { return FxLoad(m_pState->common.hostTempo); }
    int32_t KinetraSource(int32_t slot) const { return FxLoad(m_pState->common.slotSource[slot]); }
    float KinetraAmount(int32_t slot) const { return FxLoad(m_pState->common.slotAmount[slot]); }
    float KinetraModulation(int32_t slot) const { return FxLoad(m_pState->common.slotModulation[slot]); }

    // The type's working memory, laid out as T.
    template <class T>
    T* WorkArea()
    {
        static_assert(sizeof(T) <= kFxWorkBytes, "the working memory of a type is 2 MiB");
        static_assert(std::is_trivially_copyable_v<T>);
        return reinterpret_cast<T*>(m_pState->work);
    }

    // A type whose constructor could not get its own memory says so here;
    // the factory then deletes the DSP instead of handing it out.
    void MarkNotReady() { m_bCreateFailed = true; }

    // Writes s into text (cut to fit); null text does nothing.
    static void CopyText(char* text, const char* s);

private:
    static float FlushInput(float x)
    {
        const uint32_t bits = std::bit_cast<uint32_t>(x) & 0x7FFFFFFFu;
        // Below 2^-31, and anything that is not a finite number, becomes 0.
        return (bits < 0x30000000u || bits >= 0x7F800000u) ? 0.0f : x;
    }
    static float ClampUnit(float x)
    {
        if (x > 1.0f)
            return 1.0f;
        if (x >= -1.0f)
            return x;
        return x < -1.0f ? -1.0f : 0.0f;  // NaN becomes silence
    }
    static void WriteEvent(const FxParamEvent& e);
    int32_t NextEventOffset() const
    {
        return m_iReadIndex < m_iCount ? m_pEvents[m_iReadIndex].sampleOffset : INT32_MAX;
    }
    // Applies the events due at sample i; returns the offset of the next one.
    int32_t ApplyDueEvents(int32_t i);
    void QueueEvent(const FxParamEvent& e);
    // The modulation of a Kinetra slot, or of the dry/wet mix for slot -1.
    void RefreshModulation(int32_t slot);
    // Parameter `index` as the words of c hold it (on/off, sources, amounts, values).
    static float CommonValue(const FxDspCommon& c, int32_t index);

    FxDspState* m_pState = nullptr;
    FxDspState* m_pOwnedState = nullptr;  // freed with the DSP
    FxParamEvent* m_pEvents = nullptr;
    int32_t m_iReadIndex = 0;
    int32_t m_iCount = 0;
    int32_t m_iCapacity = 0;
    float m_fGainParam[2];  // the input and output gain parameters as set (FxLoad/FxStore)
    bool m_bCreateFailed = false;
};

template <bool Adding, class Stage>
void CZ7163FxDsp::RunFrame(float** inputs, float** outputs, int32_t frames, Stage&& stage)
{
    if (frames <= 0 || !inputs || !outputs || !m_pState)
        return;
    float* inL = inputs[0];
    float* inR = inputs[1];
    float* outL = outputs[0];
    float* outR = outputs[1];
    if (!inL || !inR || !outL || !outR)
        return;

    FxDspCommon& cm = m_pState->common;
    float b = cm.smoothValue[kFxLaneBypass];
    float m = cm.smoothValue[kFxLaneMix];
    float gi = cm.smoothValue[kFxLaneInGain];
    float go = cm.smoothValue[kFxLaneOutGain];
    const float cb = FxLoad(cm.smoothCoef[kFxLaneBypass]);
    const float cmx = FxLoad(cm.smoothCoef[kFxLaneMix]);
    const float cgi = FxLoad(cm.smoothCoef[kFxLaneInGain]);
    const float cgo = FxLoad(cm.smoothCoef[kFxLaneOutGain]);
    float peakInL = FxLoad(cm.inputPeak[0]);
    float peakInR = FxLoad(cm.inputPeak[1]);
    float peakOutL = FxLoad(cm.outputPeak[0]);
    float peakOutR = FxLoad(cm.outputPeak[1]);
    int32_t due = NextEventOffset();

    FxFrame f;
    for (int32_t i = 0; i < frames; ++i)
    {
        if (i >= due)
            due = ApplyDueEvents(i);

        const float xL = FlushInput(inL[i]);
        const float xR = FlushInput(inR[i]);
        inL[i] = xL;
        inR[i] = xR;

        b = cb * b + FxLoad(cm.smoothInc[kFxLaneBypass]) - kFxAntiDenormal;
        m = cmx * m + FxLoad(cm.smoothInc[kFxLaneMix]) - kFxAntiDenormal;
        gi = cgi * gi + FxLoad(cm.smoothInc[kFxLaneInGain]) - kFxAntiDenormal;
        go = cgo * go + FxLoad(cm.smoothInc[kFxLaneOutGain]) - kFxAntiDenormal;

        f.dL = gi * xL;
        f.dR = gi * xR;
        const float aL = f.dL < 0.0f ? -f.dL : f.dL;
        const float aR = f.dR < 0.0f ? -f.dR : f.dR;
        peakInL = aL > peakInL ? aL : peakInL;
        peakInR = aR > peakInR ? aR : peakInR;
        f.cL = f.dL > 1.0f ? 1.0f : (f.dL < -1.0f ? -1.0f : f.dL);
        f.cR = f.dR > 1.0f ? 1.0f : (f.dR < -1.0f ? -1.0f : f.dR);
        f.mix = m;
        f.dry = 1.0f - m;

        stage(f);

        float oL = (f.dry * f.dL + m * f.wL) * go;
        float oR = (f.dry * f.dR + m * f.wR) * go;
        const float qL = oL < 0.0f ? -oL : oL;
        const float qR = oR < 0.0f ? -oR : oR;
        peakOutL = qL > peakOutL ? qL : peakOutL;
        peakOutR = qR > peakOutR ? qR : peakOutR;
        oL = ClampUnit(oL);
        oR = ClampUnit(oR);

        const float yL = AntiDenormal(oL * (1.0f - b) + b * xL);
        const float yR = AntiDenormal(oR * (1.0f - b) + b * xR);
        if constexpr (Adding)
        {
            outL[i] += yL;
            outR[i] += yR;
        }
        else
        {
            outL[i] = yL;
            outR[i] = yR;
        }
    }

    cm.smoothValue[kFxLaneBypass] = b;
    cm.smoothValue[kFxLaneMix] = m;
    cm.smoothValue[kFxLaneInGain] = gi;
    cm.smoothValue[kFxLaneOutGain] = go;
    FxStore(cm.inputPeak[0], peakInL);
    FxStore(cm.inputPeak[1], peakInR);
    FxStore(cm.outputPeak[0], peakOutL);
    FxStore(cm.outputPeak[1], peakOutR);
}

}  // namespace trov::z7163
