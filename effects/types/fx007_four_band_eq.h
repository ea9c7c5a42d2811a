// "4 Band EQ": a trim and four biquad bands in series on each channel. Band 1
// is a peaking band or a first-order low shelf, bands 2 and 3 are peaking
// bands, band 4 a peaking band or a first-order high shelf. Kinetra slot 0
// moves the gain of band 2.
#pragma once

#include <cstdint>

#include "effects/dsp/fx_math.h"
#include "effects/dsp/fx_run_dsp.h"
#include "effects/dsp/fx_table_dsp.h"

namespace trov::z7163 {

class CFx007Dsp : public CFxRunDsp<CFx007Dsp, CZ7163FxTableDsp>
{
public:
    static constexpr int32_t kNumBands = 4;

    // Own parameters. Band b (0..3) has its frequency at kFirstBandParam +
    // 3b, its Q next and its gain after that.
    enum : int32_t
    {
        kTrim = 32,
        kBand1Type = 33,
        kBand4Type = 34,
        kFirstBandParam = 35,
    };

    // Working memory. Both channels run on the same coefficients, so one set
    // per band serves them; `live` is what the filters run on (written by
    // the parameter events), `stored` is written at once for the panel's
    // response graph.
    struct Work
    {
        float trim;
        float reserved[3];
        float live[kNumBands][8];    // b0 b1 b2 a1 | a2, then three spare words
        float stored[kNumBands][8];  // the same layout
        float memory[kNumBands][2][4];  // per band and channel: x1 x2 y1 y2
    };

    CFx007Dsp(FxDspState* state, int32_t capacity);

    void GetParameterDisplay(int32_t index, char* text, float value) override;
    void SetSampleRate(float rate) override;
    void Reset() override;
    void Reinitialize() override;
    void BindState(FxDspState* state) override;

    // The coefficients band 0..3 runs on (the panel's graph reads them at any
    // time); the identity for other bands.
    BiquadCoefficients GetBandCoefficients(int32_t band) const;
    int32_t GetGraphBands(BiquadCoefficients* bands, int32_t capacity) const override;

protected:
    float SetOwnParameter(int32_t index, float x, float real, int32_t sampleOffset) override;
    void UpdateSlotTarget(int32_t slot, int32_t sampleOffset) override;

private:
    struct Band
    {
        int32_t type;  // 0 peaking, 1 shelf
        float freq, q, gainDb, gain;
        float k, w0;
    };

    friend CFxRunDsp;
    template <bool Adding>
    void Run(float** inputs, float** outputs, int32_t frames);
    void LoadDefaults();
    void UpdatePrewarp(int32_t band);
    void UpdateCoefficients(int32_t band, int32_t sampleOffset);
    void UpdateBand2Gain(int32_t sampleOffset);

    Work* m_work;
    Band m_bands[kNumBands];
    float m_band2GainDb;  // before Kinetra
};

}  // namespace trov::z7163
