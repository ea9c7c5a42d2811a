// The effect type lookups and the type change: the old DSP is switched off
// and runs alone for 20 ms; then the new DSP, bound to the state block the
// old one does not use and loaded, runs switched off for 20 ms more; then
// it is switched back to the program's on/off value and its own on/off
// smoother fades it in. A block's working memory is brought in the first
// time a type other than "No Effect" is bound to it (or at the first resume
// for a type bound before).
#include <cstdio>

#include "effects/unit/fx_vst.h"
#include "values/param_value.h"
#include "framework/TgxUtil.h"

namespace trov::z7163 {

namespace {

constexpr int32_t kParamOnOff = 0;
constexpr int32_t kParamEffectType = 15;
// Reloads of the edit buffer after parameter writes that overlapped a load;
// writes arriving faster than that land in the DSP directly anyway.
constexpr int32_t kMaxReloads = 3;

}  // namespace

// ---- the type table ------------------------------------------------------

int32_t CZ7163FxVst::EffectTypeToCode(int32_t index)
{
    return index >= 0 && index < kFxNumTypes ? FxTypeTable[index].code : -1;
}

int32_t CZ7163FxVst::EffectCodeToType(int32_t code)
{
    for (int32_t i = 0; i < kFxNumTypes; ++i)
        if (FxTypeTable[i].code == code)
            return i;
    return -1;
}

bool CZ7163FxVst::GetEffectFullName(int32_t code, char* text)
{
    const int32_t type = EffectCodeToType(code);
    if (type < 0 || !text)
        return false;
    std::snprintf(text, kFxTextSize, "%s", FxTypeTable[type].fullName);
    return true;
}

void CZ7163FxVst::GetEffectShortName(int32_t code, char* text)
{
    const int32_t type = EffectCodeToType(code);
    if (type >= 0 && text)
        std::snprintf(text, kFxTextSize, "%s", FxTypeTable[type].compactName);
}

int32_t CZ7163FxVst::FadeLength(float sampleRate)
{
    if (!(sampleRate > 0.0f))
        return 16;
    if (sampleRate > kFxMaxSampleRate)
        sampleRate = kFxMaxSampleRate;
    const int32_t samples = static_cast<int32_t>(sampleRate * 20.0f / 1000.0f) & ~15;
    // Below 800 Hz the length would round to 0 and the fade would never end.
    return samples < 16 ? 16 : samples;
}

int32_t CZ7163FxVst::GetEffectType() const
{
    return FxLoad(m_edit.typeCode);
}

// ---- the type change -------------------------------------------------

void CZ7163FxVst::SetEffectType(int32_t code, bool useDefaults)
{
    UnitLock lock(*this);
    if (!m_bReady)
        return;
    int32_t type = EffectCodeToType(code);
    if (type < 0)
    {
        // A damaged or foreign program: "No Effect" runs, and the edit
        // buffer says so, so that it stores and reloads the same way.
        TgxTrace("CZ7163FxVst::SetEffectType - unknown type code 0x%08X, No Effect instead",
                 static_cast<unsigned>(code));
        type = 0;
        code = kFxCodeNoEffect;
    }
    // A change made inside a block (on the thread that runs it) is made
    // again once the block is done.
    if (IsInProcess())
    {
        m_iDeferredCode = code;
        m_bDeferredUseDefaults = useDefaults;
    }

    if (!m_pFadingDsp)
    {
        m_pFadingDsp = GetCurrentDsp();
        m_iFadeCounter = FadeLength(sampleRate);
        m_fadeValue.store(1.0f);
        m_pFadingDsp->SetParameter(kParamOnOff, 1.0f, 0);
    }
    m_bound.store(0, std::memory_order_release);

    CZ7163FxDsp* const next = m_pDsps[type];
    if (next == m_pFadingDsp)
    {
        // Back to the type that is fading out, or the type in use again: it
        // keeps its block and is reloaded when the fade-out ends.
        m_bStoredUseDefaults = useDefaults;
        m_pCurrentDsp.store(next, std::memory_order_release);
    }
    else
    {
        if (m_pFadingDsp->GetState() == m_pStates[m_iBlockIndex])
            m_iBlockIndex ^= 1;
        // Every type but "No Effect" works in the block's working memory:
        // once the unit was resumed it comes in now, once per block, on the
        // thread that chooses the type.
        if (type != 0 && m_bCommitWork)
            CommitFxDspWork(m_pStates[m_iBlockIndex]);
        next->BindState(m_pStates[m_iBlockIndex]);
        LoadAndBind(next, useDefaults, true);
    }

    FxStore(m_edit.typeCode, code);
    FxStore(m_edit.params[kParamEffectType], static_cast<float>(type) / static_cast<float>(kFxNumTypes - 1));
    if (IFxUnitEditor* const link = GetEditorLink())
    {
        link->SetEffectType(code, false);
        link->SetPanelSampleRate(sampleRate);
        link->RequestRedraw(false);
    }
    MarkDisplayChanged(false);
    CallHostAfterUnlock(audioMasterVendorSpecific, kFxHostTypeChanged, code);
}

void CZ7163FxVst::LoadAndBind(CZ7163FxDsp* dsp, bool useDefaults, bool reinitialise)
{
    // Parameter writes take no lock, so one may overlap the load: it either
    // reached only the edit buffer (the DSP was not bound yet) or was
    // overwritten from it. Either way the count of writes moved, and the
    // DSP, now bound, takes the edit buffer once more.
    uint32_t writes = m_parameterWrites.load();
    ApplyParametersToDsp(dsp, useDefaults, reinitialise);
    m_pCurrentDsp.store(dsp, std::memory_order_release);
    m_bound.store(1, std::memory_order_release);
    for (int32_t pass = 0; pass < kMaxReloads; ++pass)
    {
        const uint32_t now = m_parameterWrites.load();
        if (now == writes)
            break;
        writes = now;
        LoadEditBufferInto(dsp);
    }
}

void CZ7163FxVst::ApplyParametersToDsp(CZ7163FxDsp* dsp, bool useDefaults, bool reinitialise)
{
    if (reinitialise)
    {
        dsp->Reinitialize();
        dsp->SetSampleRate(sampleRate);
    }
    else
    {
        dsp->Reset();
    }

    if (useDefaults)
    {
        for (int32_t i = 0; i < kFxNumParameters; ++i)
            if (i < 8 || i >= 16)
                SetParameterOn(dsp, true, i, dsp->GetDefaultParameter(i), 0);
        if (m_editorTypeChange.exchange(0, std::memory_order_relaxed))
            CallHostAfterUnlock(audioMasterVendorSpecific, kFxHostEditorTypeApplied, 0);
    }
    else
    {
        LoadEditBufferInto(dsp);
    }
    dsp->SetParameter(kParamOnOff, 1.0f, 0);

    // The new DSP starts from the modulation sources as they stand.
    for (int32_t slot = 0; slot < kFxNumCcSlots; ++slot)
    {
        const int32_t controller = FxLoad(m_bank.global.ccSlot[slot]) & 0x7F;
        SetKinetraCcSource(dsp, controller, FxLoad(m_ccValue[controller]));
    }
    SetKinetraSourceValue(dsp, 7, 0.5f + 0.5f * StepToNormalized(FxLoad(m_iPressure) - 1, 127, 0));
    SetKinetraSourceValue(dsp, 8, StepToNormalized(FxLoad(m_iBend) - 1, 16383, 0));

    // The next block hands the host tempo over again.
    m_fLastHostTempo = 19.0f;
}

void CZ7163FxVst::LoadEditBufferInto(CZ7163FxDsp* dsp)
{
    // The type is the caller's business: parameter 15 would start another change.
    for (int32_t i = 0; i < kFxNumParameters; ++i)
        if (i != kParamEffectType)
            SetParameterOn(dsp, true, i, FxLoad(m_edit.params[i]), 0);
}

void CZ7163FxVst::FinishFadeOut()
{
    m_iFadeCounter = 0;
    m_pFadingDsp = nullptr;
    // The type that faded out is the current one again: reset and reload it.
    if (!m_bound.load(std::memory_order_relaxed))
        LoadAndBind(GetCurrentDsp(), m_bStoredUseDefaults, false);
}

void CZ7163FxVst::UpdateTypeFade(int32_t frames)
{
    const int32_t length = FadeLength(sampleRate);
    if (m_iFadeCounter <= -length)
        return;  // steady
    m_iFadeCounter -= frames;
    if (m_iFadeCounter > -length)
        return;
    // The new DSP has run switched off long enough: back to the program's
    // on/off value. A parameter write racing with this sends it once more.
    m_fadeValue.store(0.0f);
    CZ7163FxDsp* const dsp = GetCurrentDsp();
    const uint32_t writes = m_parameterWrites.load();
    dsp->SetParameter(kParamOnOff, FxLoad(m_edit.params[kParamOnOff]), 0);
    if (m_parameterWrites.load() != writes)
        dsp->SetParameter(kParamOnOff, FxLoad(m_edit.params[kParamOnOff]), 0);
}

void CZ7163FxVst::ReleaseUnusedWork()
{
    UnitLock lock(*this);
    if (!m_bReady)
        return;
    for (FxDspState* state : m_pStates)
    {
        bool used = false;
        const CZ7163FxDsp* const running[2] = {GetCurrentDsp(), m_pFadingDsp};
        for (const CZ7163FxDsp* dsp : running)
            used = used || (dsp && dsp != m_pDsps[0] && dsp->GetState() == state);
        if (!used)
            ReleaseFxDspWork(state);
    }
}

}  // namespace trov::z7163
