#include "effects/unit/fx_vst.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "effects/unit/fx_text.h"
#include "values/param_value.h"
#include "framework/TgxUtil.h"

namespace trov::z7163 {

namespace {

std::atomic<FxUnitEditorFactory> g_editorFactory{nullptr};

constexpr int32_t kParamOnOff = 0;
constexpr int32_t kParamPanelVariant = 13;
constexpr int32_t kParamEffectType = 15;

// Types whose DSP has not registered itself run as "No Effect".
CZ7163FxDsp* CreateRegisteredDsp(int32_t code, FxDspState* state, int32_t capacity)
{
    return CreateFxDsp(FindFxDspFactory(code) ? code : kFxCodeNoEffect, state, capacity);
}

// Kinetra source selectors: the dry/wet modulation's and the four slots'.
bool IsSourceSelector(int32_t index)
{
    return index == 4 || (index >= 16 && index < kFxNumCommonParameters && (index - 16) % 4 == 0);
}

}  // namespace

void SetFxUnitEditorFactory(FxUnitEditorFactory factory)
{
    g_editorFactory.store(factory);
}

FxUnitEditorFactory GetFxUnitEditorFactory()
{
    return g_editorFactory.load();
}

// ---- construction ------------------------------------------------------

CZ7163FxVst::CZ7163FxVst(audioMasterCallback audioMaster, const FxUnitParts& parts)
    : CZ7163FxVstBase(audioMaster, kFxNumPrograms, kFxNumParameters)
{
    // The unit's lock is its own object. "QB_VORNEX_MUTEX", the system-wide
    // name units go by, is only a label: nothing opens or waits on it by name.
    setUniqueID(kFxUnitId);
    setNumInputs(2);
    setNumOutputs(2);
    canMono();
    canProcessReplacing();
    programsAreChunks();

    m_bank.global = FxDefaultGlobalBlock();

    m_bReady = CreateParts(parts);
    if (!m_bReady)
        return;  // Initialize reports it; the unit is never used

    CZ7163FxDsp* const noEffect = m_pDsps[0];
    noEffect->SetSampleRate(sampleRate);
    noEffect->Reset();
    m_pCurrentDsp.store(noEffect, std::memory_order_release);

    // Every program starts as "Init Program" with the "No Effect" defaults.
    FxProgram init{};
    FxCopyText(init.name, "Init Program", sizeof init.name - 1);
    init.typeCode = kFxCodeNoEffect;
    init.version = kFxVersion;
    for (int32_t i = 0; i < kFxNumParameters; ++i)
        init.params[i] = CZ7163FxDsp::SanitizeParameter(noEffect->GetDefaultParameter(i));
    for (FxProgram& program : m_bank.programs)
        program = init;
    m_bank.currentProgram = 0;
    m_bank.modified = 0;
    m_bank.editBuffer = init;
    m_bank.storedProgram = init;
    m_edit = init;
    m_stored = init;

    // Every Kinetra selector is off yet, so this reaches no DSP.
    ResetAllControllers();
    ResetNoteState();
    DoSetProgram(0);
    noEffect->ResetPeaks();

    AEffEditor* newEditor = nullptr;
    if (parts.createEditor)
        newEditor = parts.createEditor(this);
    else if (const FxUnitEditorFactory factory = GetFxUnitEditorFactory())
        newEditor = factory(this);
    else
        newEditor = new (std::nothrow) CZ7163FxNullEditor(this);
    if (newEditor && getEditor() != newEditor)
        setEditor(newEditor);
}

CZ7163FxVst::~CZ7163FxVst()
{
    // The editor goes first: it may still talk to the unit while it closes.
    AEffEditor* oldEditor = editor;
    setEditor(nullptr);
    delete oldEditor;
    m_pCurrentDsp.store(nullptr);
    m_pFadingDsp = nullptr;
    DeleteParts();
}

bool CZ7163FxVst::CreateParts(const FxUnitParts& parts)
{
    try
    {
        // The blocks' working memory comes in when a type that uses it is
        // chosen ("No Effect", every unit's first type, needs none).
        m_pStates[0] = ReserveFxDspState();
        m_pStates[1] = ReserveFxDspState();
        if (!m_pStates[0] || !m_pStates[1])
            return false;
        // Every DSP starts on the first block; a type change binds it anew.
        for (int32_t i = 0; i < kFxNumTypes; ++i)
        {
            const int32_t code = FxTypeTable[i].code;
            m_pDsps[i] = parts.createDsp ? parts.createDsp(code, m_pStates[0], kFxDspEventCapacity)
                                         : CreateRegisteredDsp(code, m_pStates[0], kFxDspEventCapacity);
            if (!m_pDsps[i])
            {
                TgxTrace("CZ7163FxVst - no DSP for %s", FxTypeTable[i].dspClass);
                return false;
            }
        }
    }
    catch (...)
    {
        return false;
    }
    return true;
}

void CZ7163FxVst::DeleteParts()
{
    for (CZ7163FxDsp*& dsp : m_pDsps)
    {
        delete dsp;
        dsp = nullptr;
    }
    for (FxDspState*& state : m_pStates)
    {
        FreeFxDspState(state);
        state = nullptr;
    }
}

bool CZ7163FxVst::OnInitialize()
{
    return m_bReady;
}

AEffect* CreateEffectUnit(audioMasterCallback audioMaster)
{
    return CreateEffectUnit(audioMaster, FxUnitParts{});
}

AEffect* CreateEffectUnit(audioMasterCallback audioMaster, const FxUnitParts& parts)
{
    CZ7163FxVst* unit = nullptr;
    try
    {
        unit = new CZ7163FxVst(audioMaster, parts);
    }
    catch (...)
    {
        TgxTrace("CreateEffectUnit - %s", "Out of memory.");
        return nullptr;
    }
    const char* failure = nullptr;
    if (!unit->Initialize())
        failure = "Failed to initialize.";
    else if (!unit->getEditor())
        failure = "Failed to get editor.";
    if (failure)
    {
        TgxTrace("CreateEffectUnit - %s", failure);
        delete unit;
        return nullptr;
    }
    return unit->getAeffect();
}

// ---- parameters ----------------------------------------------------------

float CZ7163FxVst::DoSetParameter(VstInt32 index, float value, VstInt32 sampleOffset)
{
    value = CZ7163FxDsp::SanitizeParameter(value);
    if (index < 0 || index >= kFxNumParameters || !m_bReady)
        return value;
    if (index == kParamEffectType)
    {
        const int32_t type = Quantize(value, kFxNumTypes, 0);
        const int32_t code = EffectTypeToCode(type);
        if (code != GetEffectType())
            SetEffectType(code, true);
        return static_cast<float>(type) / static_cast<float>(kFxNumTypes - 1);
    }
    // Counted before anything is written: a reload that started earlier
    // sees the count move and loads the edit buffer again.
    m_parameterWrites.fetch_add(1);
    const bool bound = m_bound.load(std::memory_order_acquire) != 0;
    return SetParameterOn(GetCurrentDsp(), bound, index, value, sampleOffset);
}

float CZ7163FxVst::SetParameterOn(CZ7163FxDsp* dsp, bool bound, int32_t index, float value, int32_t sampleOffset)
{
    value = CZ7163FxDsp::SanitizeParameter(value);
    IFxUnitEditor* const link = GetEditorLink();
    switch (index)
    {
    case kParamOnOff:
    {
        // Stored first, so that a type change ending meanwhile restores it;
        // while a change is under way the DSP stays off.
        const float off = value >= 0.5f ? 1.0f : 0.0f;
        FxStore(m_edit.params[kParamOnOff], off);
        if (dsp)
            dsp->SetParameter(kParamOnOff, m_fadeValue.load() > 0.0f ? 1.0f : off, sampleOffset);
        if (link)
            link->MarkParameterChanged(kParamOnOff, off);
        return off;
    }
    case 9:
    case 11:
    case 12:
        return value;  // not stored, not passed on
    case kParamPanelVariant:
    {
        // The panel layout latches on its second variant for the life of the unit.
        const float variant = Normalize(static_cast<float>(QuantizeFloor(value, 2, 0)), 0.0f, 1.0f);
        if (!m_panelVariantLatch.load(std::memory_order_relaxed))
        {
            FxStore(m_edit.params[kParamPanelVariant], variant);
            if (variant == 1.0f)
                m_panelVariantLatch.store(1, std::memory_order_relaxed);
        }
        if (link)
            link->MarkParameterChanged(kParamPanelVariant, variant);
        return variant;
    }
    case kParamEffectType:
        return value;  // only through DoSetParameter, which changes the type
    default:
        break;
    }
    if (bound && dsp)
        value = CZ7163FxDsp::SanitizeParameter(dsp->SetParameter(index, value, sampleOffset));
    else if (IsSourceSelector(index))
        value = StepToNormalized(Quantize(value, kFxNumSources, 0), kFxNumSources, 0);
    return StoreParameter(index, value);
}

float CZ7163FxVst::StoreParameter(int32_t index, float value)
{
    FxStore(m_edit.params[index], value);
    const float stored = FxLoad(m_stored.params[index]);
    if (value != stored || std::isnan(value) || std::isnan(stored))
        SetModified(true);
    if (IFxUnitEditor* const link = GetEditorLink())
        link->MarkParameterChanged(index, value);
    return value;
}

float CZ7163FxVst::GetProgramParameter(VstInt32 program, VstInt32 index)
{
    if (index < 0 || index >= kFxNumParameters || index == 11)
        return 0.0f;
    const FxProgram* record = &m_edit;
    if (program >= 0 && program < kFxNumPrograms)
        record = program == getProgram() ? &m_stored : &m_bank.programs[program];
    return FxLoad(record->params[index]);
}

float CZ7163FxVst::getParameter(VstInt32 index)
{
    return GetProgramParameter(-1, index);
}

void CZ7163FxVst::RevertParameter(VstInt32 index)
{
    if (index < 0 || index >= kFxNumParameters)
        return;
    setParameterAutomated(index, GetProgramParameter(getProgram(), index));
}

void CZ7163FxVst::SendAllParameters()
{
    UnitLock lock(*this);
    if (!m_bReady)
        return;
    SetEffectType(GetEffectType(), false);
    for (int32_t i = 0; i < kFxNumCommonParameters; ++i)
        if (i != kParamEffectType)
            DoSetParameter(i, FxLoad(m_edit.params[i]), 0);
    // The MIDI settings again: the editor hears of them, and a loaded bank's
    // CC sources become distinct.
    for (int32_t j = 0; j < 8; ++j)
        SetMidiSetting(j, GetMidiSetting(j));
    if (IFxUnitEditor* const link = GetEditorLink())
        link->RequestRedraw(false);
}

// ---- programs --------------------------------------------------------------

void CZ7163FxVst::DoSetProgram(VstInt32 program)
{
    if (program < 0 || program >= kFxNumPrograms || !m_bReady)
        return;
    UnitLock lock(*this);
    SetProgramLocked(program);
}

void CZ7163FxVst::SetProgramLocked(int32_t program)
{
    SetCurrentProgramNumber(program);
    // The panel variant belongs to the unit, not to its programs.
    const float variant = FxLoad(m_edit.params[kParamPanelVariant]);
    FxCopyProgram(m_edit, m_bank.programs[program]);
    FxStore(m_edit.params[kParamPanelVariant], variant);
    FxCopyProgram(m_stored, m_edit);
    SetModified(false);
    SendAllParameters();
    if (IFxUnitEditor* const link = GetEditorLink())
        link->OnProgramChanged(program);
    MarkDisplayChanged(false);
}

void CZ7163FxVst::SetCurrentProgramNumber(int32_t program)
{
    m_currentProgram.store(program, std::memory_order_relaxed);
    curProgram = program;
    m_bank.currentProgram = program;
}

void CZ7163FxVst::DoSetProgramName(const char* name)
{
    if (!name)
        return;
    {
        UnitLock lock(*this);
        FxCopyText(m_edit.name, name, sizeof m_edit.name - 1);
    }
    if (IFxUnitEditor* const link = GetEditorLink())
        link->OnProgramNameChanged(name);
}

bool CZ7163FxVst::CopyProgramName(VstInt32 program, char* text, VstInt32 limit, bool fromEditBuffer)
{
    constexpr size_t kShownName = 16;
    if (!text || limit <= 0 || program < 0 || program >= kFxNumPrograms)
        return false;
    UnitLock lock(*this);
    const FxProgram& record = fromEditBuffer && program == getProgram() ? m_edit : m_bank.programs[program];
    char name[kFxProgramNameSize];
    std::memcpy(name, record.name, sizeof name);
    name[sizeof name - 1] = '\0';
    FxCopyText(text, name, std::min(kShownName, static_cast<size_t>(limit - 1)));
    return true;
}

void CZ7163FxVst::SaveEditBuffer()
{
    UnitLock lock(*this);
    FxCopyProgram(m_stored, m_edit);
}

// ---- switches ----------------------------------------------------------

void CZ7163FxVst::EnableOnOffSwitch()
{
    m_active.store(1, std::memory_order_relaxed);
    if (IFxUnitEditor* const link = GetEditorLink())
        link->SetOnOffLed(true);
}

void CZ7163FxVst::DisableOnOffSwitch()
{
    m_active.store(0, std::memory_order_relaxed);
    if (IFxUnitEditor* const link = GetEditorLink())
        link->SetOnOffLed(false);
}

}  // namespace trov::z7163
