// Sending the data image to the engine: the edit buffer's program values,
// chord memory and effect programs, and the global data; reading back what
// the engine and the units hold; and the test of the edit buffer against
// the stored program.
#include <cstring>

#include "effects/unit/fx_vst.h"
#include "plugin/VQ6Vst.h"
#include "tonegen/TgEngine.h"
#include "values/param_value.h"

namespace VQ6 {
namespace {

constexpr int32_t kFxOnOff = 0;
constexpr int32_t kFxUnitIndex = 13;

bool SameText(const char* a, const char* b, std::size_t size)
{
    return std::strncmp(a, b, size) == 0;
}

}  // namespace

void CVQ6Vst::ApplyEditBuffer()
{
    if (!m_pTG)
        return;
    InstanceLock lock(*this);
    IVQ6EditorLink& link = EditorLink();
    AllSoundOff();
    link.SetLayersBusy(true);

    ProgramRecord& edit = m_data.edit;
    for (int32_t i = 0; i < kNumProgramParams; ++i)
        m_pTG->SetProgramParam(i, edit.params[i]);
    m_pTG->SetChordMemory(edit.chord);
    m_pTG->GetChordMemory(edit.chord);
    ApplyGlobalRecord();

    // Each program learns its slot; whether a unit runs follows its own
    // on/off value as the unit quantised it.
    for (int32_t unit = 0; unit < kNumFxUnits; ++unit)
    {
        trov::z7163::CZ7163FxVst* fx = m_pFxUnits[unit];
        if (!fx)
            continue;
        edit.fx[unit].params[kFxUnitIndex] = static_cast<float>(unit);
        fx->SetChunk(&edit.fx[unit], static_cast<VstInt32>(sizeof(FxProgram)), true);
        fx->DoSetParameter(kFxUnitIndex, static_cast<float>(unit), 0);
        m_bFxActive[unit].store(!trov::z7163::IsOn(fx->getParameter(kFxOnOff)), std::memory_order_relaxed);
        m_iFxOffCount[unit] = -1;
    }
    SyncEffectProgramsFromUnits();

    if (m_pAuditionPlayer)
    {
        m_pAuditionPlayer->SelectPhrase(edit.extra[kExtraAuditionRiff], false);
        if (GetUiState(kUiAudition) != 0)
            m_pAuditionPlayer->Play(false);
    }
    if (const VstTimeInfo* info = getTimeInfo(kTimeInfoFilter); info && (info->flags & kVstTempoValid))
        SetTempo(static_cast<float>(info->tempo));

    SetModified(!IsEditBufferUnchanged());
    link.UpdateAllLayers();
    link.SetLayersBusy(false);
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

void CVQ6Vst::SyncEffectProgramsFromUnits()
{
    InstanceLock lock(*this);
    for (int32_t unit = 0; unit < kNumFxUnits; ++unit)
    {
        trov::z7163::CZ7163FxVst* fx = m_pFxUnits[unit];
        void* data = nullptr;
        if (fx && fx->GetChunk(&data, true) == static_cast<VstInt32>(sizeof(FxProgram)) && data)
            std::memcpy(&m_data.edit.fx[unit], data, sizeof(FxProgram));
    }
}

void CVQ6Vst::SyncChordMemoryFromTG()
{
    InstanceLock lock(*this);
    if (!m_pTG)
        return;
    // A chord played into the engine (chord memory edit) is kept as the
    // backup that a revert goes back to.
    uint8_t chord[kNumControllers];
    if (!m_pTG->GetChordMemory(chord))
        return;
    if (std::memcmp(chord, m_data.edit.chord, sizeof chord) != 0)
    {
        std::memcpy(m_aChordBackup, chord, sizeof chord);
        m_bChordEdited = true;
    }
    std::memcpy(m_data.edit.chord, chord, sizeof chord);
}

bool CVQ6Vst::IsEditBufferUnchanged()
{
    const ProgramRecord& edit = m_data.edit;
    const ProgramRecord& stored = m_data.stored;
    bool same = true;
    for (int32_t i = 0; same && i < kNumProgramParams; ++i)
    {
        const ParamInfo* row = FindParamInfo(kParamProgram, i);
        if (row && row->compared)
            same = GetParamStep(kParamProgram, i, edit.params[i]) == GetParamStep(kParamProgram, i, stored.params[i]);
    }
    for (int32_t unit = 0; same && unit < kNumFxUnits; ++unit)
    {
        const FxProgram& a = edit.fx[unit];
        const FxProgram& b = stored.fx[unit];
        same = a.typeCode == b.typeCode && SameText(a.name, b.name, sizeof a.name);
        for (int32_t i = 0; same && i < kNumFxUnitParams; ++i)
            if (GetFxParamFlags(i).compared)
                same = a.params[i] == b.params[i];
    }
    for (int32_t i = 0; same && i < kNumExtraValues; ++i)
    {
        const ParamInfo* row = FindParamInfo(kParamExtra, i);
        if (row && row->compared)
            same = edit.extra[i] == stored.extra[i];
    }
    same = same && std::memcmp(edit.chord, stored.chord, sizeof edit.chord) == 0 &&
           SameText(edit.name, stored.name, sizeof edit.name) && SameText(edit.info1, stored.info1, sizeof edit.info1) &&
           SameText(edit.info2, stored.info2, sizeof edit.info2) && edit.tag == stored.tag;
    if (same)
        return true;
    // An edit while comparing: the comparison ends and the edit stays.
    if (!m_bSwitchingCompare && GetUiState(kUiCompare) != 0)
    {
        m_bComparePending = true;
        SetUiState(kUiCompare, 0, false);
    }
    return false;
}

}  // namespace VQ6
