// A self-contained distortion processor with its own small parameter model:
// three characters ("Thermiotron", "Soft Clip", "Hard Clip") mixed with the
// dry input. "Thermiotron" and "Hard Clip" run at four times the sample rate
// through a fixed polyphase interpolator and decimator on the mono sum of
// the inputs; "Soft Clip" is the circuit model (DistortionCircuit), which
// runs at the base rate on the left input. The host calls it one sample
// pair at a time.
//
// Threads: SetParameter may run on another thread than Process; the words
// it writes are relaxed atomics, so a change lands between two samples.
// Reset and SetSampleRate belong to the processing thread.
#pragma once

#include <cstddef>
#include <cstdint>

#include "effects/types/distortion_engine/distortion_circuit.h"

namespace vux::effector {

// The base of the engine: the sample rate and tempo, and operations that do
// nothing unless a processor overrides them.
class Effector
{
public:
    Effector() = default;
    virtual ~Effector() = default;
    Effector(const Effector&) = delete;
    Effector& operator=(const Effector&) = delete;

    virtual void Unused1() {}
    virtual void Reset() {}
    // buffers[0] left, buffers[1] right; `frames` pairs are replaced.
    virtual void Process(float** /*buffers*/, int32_t /*frames*/) {}
    virtual void SetSampleRate(float rate) { m_fSampleRate = rate; }
    virtual void Unused2() {}
    virtual void SetTempo(float bpm) { m_fTempo = bpm; }
    virtual void SetParameter(int32_t /*index*/, float /*value*/) {}

    float GetSampleRate() const { return m_fSampleRate; }
    float GetTempo() const { return m_fTempo; }

protected:
    float m_fSampleRate = 44100.0f;
    float m_fTempo = 120.0f;
};

// How a parameter of the engine is described to its host.
enum
{
    kParameterContinuous = 2,
    kParameterList = 3,
};
struct ParameterInfo
{
    int32_t kind;                    // kParameterList or kParameterContinuous
    char name[36];
    const char* label;               // null: no unit
    const char* const* valueNames;   // list parameters only
    int32_t steps;                   // number of steps or of value names
    float min, max, def;             // in the descriptor's own units
    unsigned char reserved[2];
};

// The descriptor of parameter 0 to 3; null for any other index.
const ParameterInfo* GetParameterInfo(int32_t index);

class Distortion final : public Effector
{
public:
    enum
    {
        kType = 0,   // 0 "Thermiotron", 1 "Soft Clip", 2 "Hard Clip"
        kDrive = 1,
        kTone = 2,
        kMix = 3,
        kNumParameters = 4,
    };

    Distortion();

    void Reset() override;
    void Process(float** buffers, int32_t frames) override;
    void SetSampleRate(float rate) override;
    void SetTempo(float) override {}
    void SetParameter(int32_t index, float value) override;

    // One sample pair, replaced in place: what Process does per pair.
    void ProcessSample(float& left, float& right);

    // Filter states, histories and smoothed values that hold a subnormal
    // number, the circuit model's included.
    size_t CountSubnormalStates() const;

private:
    // A one-pole filter's previous input and output.
    struct Pole
    {
        float x1, y1;
    };
    // The "Hard Clip" chain.
    struct HardClip
    {
        float r20, r40, r1450;  // pole coefficients
        float drive;            // g, at control rate
        float tone;             // at control rate
        Pole in20, low1450, pre20[2], stage40[2], high1000, low400;
    };
    // The "Thermiotron" shaper's memory.
    struct Thermiotron
    {
        float yPrev, high, low;
    };

    template <int32_t Type>
    void Oversampled(float& left, float& right);
    // Shape the four sub-samples of one sample in place.
    void ShapeThermiotron(float (&v)[4]);
    void ShapeHardClip(float (&v)[4]);
    void ConfigureHardClip();
    void Glide();

    // Parameter targets and the type, written by SetParameter.
    int32_t m_iType = 0;
    float m_fDriveTarget = 0.1f;
    float m_fToneTarget = 0.5f;
    float m_fMixTarget = 0.5f;

    float m_fDrive = 0.1f;  // smoothed
    float m_fTone = 0.5f;
    float m_fMix = 0.5f;
    float m_fInputGain = 1.0f;
    float m_fR1000 = 0.0f;
    float m_fR400 = 0.0f;
    float m_fIn[3] = {};    // the interpolator's previous mono inputs, newest first
    float m_fOut[3] = {};   // the decimator's previous sub-samples: o3, o2, o1
    int32_t m_iCounter = 0; // control-rate clock
    Thermiotron m_thermiotron = {};
    HardClip m_hard = {};
    DistortionCircuit m_circuit;
};

}  // namespace vux::effector
