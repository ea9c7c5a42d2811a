// "Talking Modulator": makes the input speak vowels. The two inputs are
// summed to mono and run through four parallel resonant band-passes
// (formants) whose frequencies and dampings are morphed between three chosen
// vowels (Top, Center, Bottom). The morph position comes from a manual
// control (or Kinetra slot 0) or from a triangle LFO, free (Kinetra slot 1
// adds to its rate) or locked to the tempo. The sum of the four formants is
// the wet signal, mixed with the shaped dry/wet law.
#pragma once

#include <cstddef>
#include <cstdint>

#include "effects/dsp/fx_dsp.h"
#include "effects/dsp/fx_run_dsp.h"
#include "effects/dsp/fx_table_dsp.h"
#include "effects/types/family/modulation_family.h"

namespace trov::z7163 {

class CFx013Dsp : public CFxRunDsp<CFx013Dsp, CZ7163FxTableDsp>
{
public:
    // Own parameters.
    enum OwnParameter : int32_t
    {
        kSweepMode = 32,
        kManual = 33,
        kLfoFreq = 34,
        kTempoSync = 35,
        kTempo = 36,
        kBaseNote = 37,
        kTimes = 38,
        kVoiceTop = 39,  // 39..41: Top, Center, Bottom
        kShift = 42,
        kResonance = 43,
        kEnd = 44,
    };

    static constexpr int32_t kFormants = 4;
    static constexpr int32_t kVowels = 5;  // A, I, U, E, O
    // The three morph voices, in the order of their parameters.
    enum Voice
    {
        kTop,
        kCenter,
        kBottom,
        kNumVoices,
    };

    // Formant frequencies in Hz and their Q, per vowel.
    struct VowelFormants
    {
        float freq[kFormants];
        float q[kFormants];
    };
    static const VowelFormants kVowelTable[kVowels];

    // Working memory.
    struct Work
    {
        int32_t sweepMask;  // all ones: the LFO morphs, else the manual position
        uint32_t phase;
        int32_t increment;
        float band[kFormants];
        float low[kFormants];
        float freqCoef[kNumVoices][kFormants];
        float dampCoef[kNumVoices][kFormants];
    };

    CFx013Dsp(FxDspState* state, int32_t capacity);

    float SetParameter(int32_t index, float value, int32_t sampleOffset) override;
    void GetParameterDisplay(int32_t index, char* text, float value) override;
    void SetTempo(float bpm, int32_t sampleOffset) override;
    void UpdateDryWet(int32_t sampleOffset) override;
    void SetSampleRate(float rate) override;
    void Reset() override;
    void Reinitialize() override;
    void BindState(FxDspState* state) override;

    // Words of the working memory that hold integers.
    static bool IsIntWord(size_t word);

protected:
    void GetOwnDisplay(int32_t index, float x, float v, char* text) override;

private:
    friend CFxRunDsp;
    template <bool Adding>
    void Run(float** inputs, float** outputs, int32_t frames);
    void LoadDefaults();
    void UpdateLfo(int32_t sampleOffset);
    void UpdateVoice(int32_t voice, int32_t sampleOffset);
    void UpdateVoices(int32_t sampleOffset);
    void QueueMorph(float position, int32_t sampleOffset);

    Work* m_work = nullptr;
    FxLfoRate m_rate;
    float m_manual = 0.5f;      // 0..1
    float m_morphTarget = 0.5f;  // what the morph lane glides to
    float m_lastSlotValue = 0.0f;
    float m_resonance = 0.5f;
    float m_shift = 0.0f;        // -1..1
    int32_t m_vowel[kNumVoices] = {1, 0, 2};
};

}  // namespace trov::z7163
