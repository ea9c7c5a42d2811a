/*
 * Lists the unit's effect types, one entry each with its four-character code, the DSP class name
 * that traces report, and its full, compact and menu names.
 */
#include "effects/unit/fx_types.h"

namespace trov::z7163 {

// The order is the type index. CreateParts builds m_pDsps in this order, and the constructor
// starts on entry 0, "No Effect". DoSetParameter turns parameter 15 into index / 21, so "dren" at
// index 12 reads 12/21 ≈ 0.571. Moving an entry changes which type a given parameter 15 value
// selects. Full names must fit a 32-byte field and compact names 16 characters; "OD/Hi.Gain + Wah"
// uses all 16.
const FxTypeInfo FxTypeTable[kFxNumTypes] = {
    {FxTypeCode("nofx"), "CFx000Dsp", "No Effect", "No Effect", "No Effect"},
    {FxTypeCode("dc1 "), "CFx002Dsp", "Dynamic Compressor", "Dyna Compressor", "Dynamic Compressor"},
    {FxTypeCode("cp1 "), "CFx200Dsp", "Compressor", "Compressor", "Compressor"},
    {FxTypeCode("mlt1"), "CFx091Dsp", "Multi Band Limiter", "MultiBandLimiter", "Multi Band Limiter"},
    {FxTypeCode("ml1 "), "CFx201Dsp", "Mastering Limiter", "MasteringLimiter", "Mastering Limiter"},
    {FxTypeCode("odw1"), "CFx006Dsp", "Overdrive/Hi.G+Wah", "OD/Hi.Gain + Wah", "Overdrive/High Gain + Wah"},
    {FxTypeCode("eq1 "), "CFx007Dsp", "4 Band EQ", "4 Band EQ", "4 Band EQ"},
    {FxTypeCode("ex1 "), "CFx011Dsp", "Exciter/Enhancer", "Exciter/Enhancer", "Exciter/Enhancer"},
    {FxTypeCode("tm1 "), "CFx013Dsp", "Talking Modulator", "TalkingModulator", "Talking Modulator"},
    {FxTypeCode("dm1 "), "CFx014Dsp", "Decimator", "Decimator", "Decimator"},
    {FxTypeCode("fl1 "), "CFx020Dsp", "Flanger", "Flanger", "Flanger"},
    {FxTypeCode("ps1 "), "CFx023Dsp", "Phaser", "Phaser", "Phaser"},
    {FxTypeCode("dren"), "CFx999Dsp", "Dravin Ensemble", "Dravin Ensemble", "Dravin Ensemble"},
    {FxTypeCode("mtd1"), "CFx018Dsp", "MultiTap Chs/Dly", "MultiTap Cho/Dly", "Multitap Chorus/Delay"},
    {FxTypeCode("cd1 "), "CFx044Dsp", "Stereo/Cross Delay", "St./Cross. Delay", "Stereo/Cross Delay"},
    {FxTypeCode("bd1 "), "CFx049Dsp", "LCR BPM Delay", "LCR BPM Delay", "LCR BPM Delay"},
    {FxTypeCode("rvh1"), "CFx052Dsp", "Reverb-Hall", "Reverb Hall", "Reverb-Hall"},
    {FxTypeCode("rvh2"), "CFx053Dsp", "Reverb-Smooth Hall", "Reverb Smooth H.", "Reverb-Smooth Hall"},
    {FxTypeCode("rvp1"), "CFx054Dsp", "Reverb-Wet Plate", "Reverb Wet Plate", "Reverb-Wet Plate"},
    {FxTypeCode("rvp2"), "CFx055Dsp", "Reverb-Dry Plate", "Reverb Dry Plate", "Reverb-Dry Plate"},
    {FxTypeCode("wzds"), "CFx998Dsp", "Distortion", "Distortion", "Distortion"},
    {FxTypeCode("jfrv"), "CFx997Dsp", "Feedback Reverb", "Feedback Reverb", "Feedback Reverb"},
};

}  // namespace trov::z7163
