// Sending the data image to the engine: the edit buffer's program values,
// chord memory and effect programs, and the global data.
#include "effects/unit/fx_vst.h"
#include "plugin/VQ6Vst.h"
#include "tonegen/TgEngine.h"

namespace VQ6 {

void CVQ6Vst::ApplyEditBuffer()
{
    if (!m_pTG)
        return;
    ProgramRecord& edit = m_data.edit;
    for (int32_t i = 0; i < kNumProgramParams; ++i)
        m_pTG->SetProgramParam(i, edit.params[i]);
    m_pTG->SetChordMemory(edit.chord);
    for (int32_t unit = 0; unit < kNumFxUnits; ++unit)
    {
        trov::z7163::CZ7163FxVst* fx = m_pFxUnits[unit];
        if (!fx)
            continue;
        if (fx->SetChunk(&edit.fx[unit], static_cast<VstInt32>(sizeof(FxProgram)), true))
            m_bFxActive[unit].store(fx->IsActive(), std::memory_order_relaxed);
    }
    ApplyGlobalRecord();
}

void CVQ6Vst::ApplyGlobalRecord()
{
    if (!m_pTG)
        return;
    const GlobalRecord& global = m_data.global;
    for (int32_t i = 0; i < kNumGlobalParams; ++i)
        m_pTG->SetGlobalParam(i, global.params[i]);
    // User scales are scale types 4-15; the engine refuses the fixed ones.
    for (int32_t scale = 4; scale < kNumScaleTypes; ++scale)
        for (int32_t note = 0; note < kNumMicroTuneNotes; ++note)
            m_pTG->SetMicroTune(scale - 4, note, global.microTune[scale][note]);
    for (int32_t unit = 0; unit < kNumFxUnits; ++unit)
        m_bFxSwitch[unit].store(global.switches[kSwitchEffect1 + unit] != 0, std::memory_order_relaxed);
}

}  // namespace VQ6
