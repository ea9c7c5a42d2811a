// The "Soft Clip" character of the distortion engine: a fixed-coefficient
// model of an analogue drive circuit. The left input alone is gained and
// limited, shaped by a three-section pre-filter, raised sixfold, mixed with a
// band-pass branch whose centre follows the tone, low-passed by a
// drive-dependent filter, clamped hard, shaped by a three-section post-filter
// and an output high-pass, and voiced by two tone sections; the result, scaled
// by an output level, is added to the dry part of both channels.
//
// Every coefficient is designed for 44100 Hz and used unchanged at any rate.
//
// Threads: SetParameter may run on another thread than Process; the words it
// writes are relaxed atomics, so a change lands between two samples.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vux::effector {

class DistortionCircuit
{
public:
    enum
    {
        kDrive = 0,  // 0..0.75
        kTone = 1,   // 0..1
        kMix = 2,    // 0..1
    };

    DistortionCircuit();

    void SetParameter(int32_t index, float value);
    // Clears every history and recomputes the controlled filters and the
    // tone sections from the current controls.
    void Reset();
    // Replaces `frames` sample pairs (buffers[0] left, buffers[1] right).
    // The controls glide and the tone filters are redesigned on the samples
    // whose index within the call has bit 7 clear.
    void Process(float** buffers, int32_t frames);
    // One sample pair; updateControls runs the glide and the redesign first.
    void ProcessSample(float& left, float& right, bool updateControls);

    // Histories and smoothed controls that hold a subnormal number.
    size_t CountSubnormalStates() const;

private:
    // A third-order section y = b0 x + b1 x1 + b2 x2 + b3 x3 - a1 y1 - a2 y2 - a3 y3.
    struct Third
    {
        float b[4];
        float a[3];
    };
    struct ThirdHistory
    {
        float x[3], y[3];
    };
    // A second-order section's own history.
    struct History
    {
        float x1, x2, y1, y2;
    };

    // `rounded` adds and subtracts 0.01: the band-pass would otherwise ring
    // down into subnormals once its input has settled.
    static float RunThird(const Third& c, ThirdHistory& h, float x, bool rounded = false);
    void DesignDriveFilter();
    void DesignToneFilter();

    // Controls, written by SetParameter.
    float m_fDrive = 0.0f;
    float m_fInputGain = 1.0f;
    float m_fOutputLevel = 0.0f;
    float m_fToneTargets[3] = {};  // A, B and the band-pass control
    float m_fMix = 1.0f;
    Third m_driveFilter = {};  // T1, redesigned when the drive changes
    float m_fDriveControl = 0.0f;

    // Audio state.
    float m_fToneSmooth[3] = {};
    float m_fPositionA = 1.0f;
    float m_fPositionB = 1.0f;
    Third m_toneFilter = {};  // T2, redesigned as its control glides
    // Pre- and post-filter cascades: lane 0 the cascade's input, lane k the
    // output of section k; [0] this sample's predecessor, [1] the one before.
    float m_pre[2][4] = {};
    float m_post[2][4] = {};
    ThirdHistory m_driveHistory = {};
    ThirdHistory m_toneHistory = {};
    History m_output = {};
    History m_toneA = {};
    History m_toneB = {};
};

}  // namespace vux::effector
