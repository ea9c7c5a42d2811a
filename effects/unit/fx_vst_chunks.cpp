// Programs and chunks of the effect unit: storing the edit buffer into the
// bank, handing out program and bank chunks, and loading them with the
// checks and upgrades every loaded record goes through.
//
// A chunk comes from outside (a host's project, a preset file, the
// synthesizer's own data), so it is checked in a copy of the unit's own and
// only taken once it has passed: a refused chunk changes nothing.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "effects/unit/fx_vst.h"
#include "framework/TgxUtil.h"

namespace trov::z7163 {

namespace {

constexpr int32_t kParamPanelVariant = 13;
constexpr int32_t kParamEffectType = 15;
// The Kinetra value parameters: live source values, neutral when stored.
constexpr int32_t kKinetraValueParams[] = {6, 18, 22, 26, 30};
constexpr float kNeutralKinetraValue = 0.5f;

// Bank chunks whose global block is older than this carry no usable current
// program, modified flag or copies of the edit buffer.
constexpr uint32_t kGlobalVersionWithEditState = 0x00090741;
// Global blocks older than these get the defaults: all of it / the receive switches.
constexpr uint32_t kGlobalVersionValid = 6;
constexpr uint32_t kGlobalVersionReceive = 46;
// Parameter 15 of a record from the time of 19 types: index / 19 -> index / 21.
constexpr float kTypeIndexRescale = 0.9047619f;

void SetNeutralKinetraValues(FxProgram& program)
{
    for (const int32_t index : kKinetraValueParams)
        FxStore(program.params[index], kNeutralKinetraValue);
}

}  // namespace

// ---- storing programs ----------------------------------------------------------

bool CZ7163FxVst::StoreProgram(VstInt32 program)
{
    if (program < 0 || program >= kFxNumPrograms || !m_bReady)
        return false;
    UnitLock lock(*this);
    FxProgram& stored = m_bank.programs[program];
    FxCopyProgram(stored, m_edit);
    // The live source values are not part of a program.
    SetNeutralKinetraValues(stored);
    if (program == getProgram())
        FxCopyProgram(m_stored, m_edit);
    return true;
}

bool CZ7163FxVst::WriteProgram(VstInt32 program)
{
    if (program < 0 || program >= kFxNumPrograms)
        return false;
    UnitLock lock(*this);
    if (!StoreProgram(program))
        return false;
    SetCurrentProgramNumber(program);
    SaveEditBuffer();
    if (IFxUnitEditor* const link = GetEditorLink())
        link->OnProgramChanged(program);
    SetModified(false);
    MarkDisplayChanged(false);
    return true;
}

// ---- handing chunks out --------------------------------------------------------

VstInt32 CZ7163FxVst::GetChunkSize(bool isPreset)
{
    return isPreset ? static_cast<VstInt32>(sizeof(FxProgram)) : static_cast<VstInt32>(sizeof(FxBankChunk));
}

VstInt32 CZ7163FxVst::GetChunk(void** data, bool isPreset)
{
    if (!data)
        return 0;
    UnitLock lock(*this);
    if (isPreset)
    {
        FxCopyProgram(m_presetChunk, m_edit);
        *data = &m_presetChunk;
        return GetChunkSize(true);
    }
    FxBankChunk& chunk = m_bankChunk;
    FxCopyGlobalBlock(chunk.global, m_bank.global);
    for (int32_t p = 0; p < kFxNumPrograms; ++p)
        FxCopyProgram(chunk.programs[p], m_bank.programs[p]);
    chunk.currentProgram = getProgram();
    chunk.modified = IsModified() ? 1 : 0;
    chunk.reserved[0] = 0;
    chunk.reserved[1] = 0;
    FxCopyProgram(chunk.editBuffer, m_edit);
    FxCopyProgram(chunk.storedProgram, m_stored);
    *data = &chunk;
    return GetChunkSize(false);
}

// ---- loading chunks ------------------------------------------------------------

VstInt32 CZ7163FxVst::SetChunk(const void* data, VstInt32 size, bool isPreset)
{
    if (!m_bReady)
        return 0;
    UnitLock lock(*this);
    IFxUnitEditor* const link = GetEditorLink();
    if (link)
        link->OnChunkLoadBegin(isPreset);
    // A chunk shorter than its record is read as if zero-padded; bytes
    // beyond the record are ignored.
    const char* failure = nullptr;
    if (isPreset)
    {
        FxProgram record{};
        if (data && size >= 0)
            std::memcpy(&record, data, std::min(static_cast<size_t>(size), sizeof record));
        if (!data || size < 0 || !CheckProgramParam(record))
            failure = "Bad chunk (program).";
        else
            LoadProgramChunk(record);
    }
    else
    {
        FxBankChunk& chunk = m_bankCheck;
        std::memset(&chunk, 0, sizeof chunk);
        if (data && size >= 0)
            std::memcpy(&chunk, data, std::min(static_cast<size_t>(size), sizeof chunk));
        if (!data || size < 0 || !CheckAllParam(chunk))
            failure = "Bad chunk (all data).";
        else
            LoadBankChunk(chunk);
    }
    if (failure)
    {
        if (isPreset)
            TgxTrace("CZ7163FxVst::SetChunk(program) - %s", failure);
        else
            TgxTrace("CZ7163FxVst::SetChunk(bank) - %s", failure);
        return 0;
    }
    if (link)
        link->OnChunkLoadEnd(isPreset);
    return 1;
}

void CZ7163FxVst::LoadProgramChunk(const FxProgram& record)
{
    // The panel variant belongs to the unit, not to the programs it loads.
    const float variant = FxLoad(m_edit.params[kParamPanelVariant]);
    FxCopyProgram(m_edit, record);
    FxStore(m_edit.params[kParamPanelVariant], variant);
    FxCopyProgram(m_stored, m_edit);
    SendAllParameters();
    m_fLastHostTempo = 19.0f;
    SetModified(true);
}

void CZ7163FxVst::LoadBankChunk(const FxBankChunk& chunk)
{
    const float variant = FxLoad(m_edit.params[kParamPanelVariant]);
    FxCopyGlobalBlock(m_bank.global, chunk.global);
    for (int32_t p = 0; p < kFxNumPrograms; ++p)
        FxCopyProgram(m_bank.programs[p], chunk.programs[p]);
    m_bank.modified = chunk.modified;
    m_bank.reserved[0] = chunk.reserved[0];
    m_bank.reserved[1] = chunk.reserved[1];
    FxCopyProgram(m_bank.editBuffer, chunk.editBuffer);
    FxCopyProgram(m_bank.storedProgram, chunk.storedProgram);
    FxCopyProgram(m_edit, chunk.editBuffer);
    FxCopyProgram(m_stored, chunk.storedProgram);
    FxStore(m_edit.params[kParamPanelVariant], variant);
    FxStore(m_stored.params[kParamPanelVariant], variant);
    SetCurrentProgramNumber(chunk.currentProgram);
    SendAllParameters();
    m_fLastHostTempo = 19.0f;
    SetModified(chunk.modified != 0);
    MarkDisplayChanged(false);
}

// ---- checks and upgrades ----------------------------------------------------------

bool CZ7163FxVst::CheckProgramParam(FxProgram& program)
{
    // Versions compare unsigned; 0 and those with the top bit set were
    // never written.
    const auto version = static_cast<uint32_t>(program.version);
    if (version == 0 || version > static_cast<uint32_t>(INT32_MAX))
    {
        TgxTrace("CheckProgramParam() - %s\n", "Version incorrect!");
        return false;
    }
    if (version < static_cast<uint32_t>(kFxVersionTypeIndex21))
        program.params[kParamEffectType] *= kTypeIndexRescale;
    SetNeutralKinetraValues(program);
    program.version = kFxVersion;

    program.name[sizeof program.name - 1] = '\0';
    // A value that is no number takes the default of the record's type
    // ("No Effect" for a type the unit does not know); the others are
    // limited to 0..1.
    const int32_t type = EffectCodeToType(program.typeCode);
    CZ7163FxDsp* const defaults = m_pDsps[type < 0 ? 0 : type];
    for (int32_t i = 0; i < kFxNumParameters; ++i)
    {
        float& value = program.params[i];
        if (std::isnan(value))
            value = defaults ? defaults->GetDefaultParameter(i) : 0.0f;
        value = CZ7163FxDsp::SanitizeParameter(value);
    }
    return true;
}

bool CZ7163FxVst::CheckGlobalParam(FxGlobalBlock& global)
{
    const auto version = static_cast<uint32_t>(global.version);
    if (version < kGlobalVersionValid)
    {
        global = FxDefaultGlobalBlock();
    }
    else if (version < kGlobalVersionReceive)
    {
        const FxGlobalBlock defaults = FxDefaultGlobalBlock();
        std::memcpy(global.receive, defaults.receive, sizeof global.receive);
        std::memcpy(global.reserved36, defaults.reserved36, sizeof global.reserved36);
    }
    global.version = kFxVersion;

    // Controller bytes are kept as stored; switches and flags are 0 or 1.
    for (uint8_t& on : global.receive)
        on = on != 0 ? 1 : 0;
    global.keyFocus = global.keyFocus != 0 ? 1 : 0;
    return true;
}

bool CZ7163FxVst::CheckAllParam(FxBankChunk& chunk)
{
    if (static_cast<uint32_t>(chunk.global.version) < kGlobalVersionWithEditState)
    {
        chunk.currentProgram = 0;
        chunk.modified = 0;
        chunk.reserved[0] = 0;
        chunk.reserved[1] = 1;
        chunk.editBuffer = chunk.programs[0];
        chunk.storedProgram = chunk.programs[0];
    }
    const char* failure = nullptr;
    if (!CheckGlobalParam(chunk.global))
        failure = "Bad global param.";
    for (int32_t p = 0; !failure && p < kFxNumPrograms; ++p)
        if (!CheckProgramParam(chunk.programs[p]))
            failure = "Bad program param.";
    if (!failure && !CheckProgramParam(chunk.editBuffer))
        failure = "Bad program param. (Edit Buffer)";
    if (!failure && !CheckProgramParam(chunk.storedProgram))
        failure = "Bad program param. (Edit Buffer, Saved)";
    if (failure)
    {
        TgxTrace("CZ7163FxVst::CheckAllParam() - %s", failure);
        return false;
    }
    // A current program outside the bank would have later stores write
    // beside it.
    if (chunk.currentProgram < 0 || chunk.currentProgram >= kFxNumPrograms)
        chunk.currentProgram = 0;
    chunk.modified = chunk.modified != 0 ? 1 : 0;
    return true;
}

}  // namespace trov::z7163
