// The parameter model of the plugin object: what the host and the pages
// read of the 241 host parameters and of the global groups: visibility,
// steps, stored values, names, units and value texts.
//
// Host text buffers get at most kParamTextSize bytes (terminator included),
// cut on a character boundary.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "effects/unit/fx_vst.h"
#include "plugin/VQ6Vst.h"
#include "tonegen/TgEngine.h"
#include "values/param_value.h"

namespace VQ6 {

using trov::z7163::Quantize;

namespace {

int32_t FxUnitOf(int32_t type)
{
    // Anything other than kParamFx1 counts as unit 2; callers pass only the two effect types.
    return type == kParamFx1 ? 0 : 1;
}

}  // namespace

bool CVQ6Vst::IsParamVisible(int32_t type, int32_t index) const
{
    // The range check comes first, so the row FindParamInfo returns below is never null; the
    // global types and the interface state are never visible to the host.
    if (!IsParamIndexInRange(type, index))
        return false;
    switch (type)
    {
    case kParamProgram:
    case kParamExtra: return FindParamInfo(type, index)->visible != 0;
    case kParamFx1:
    case kParamFx2: return GetFxParamFlags(index).visible != 0;
    default: return false;
    }
}

bool CVQ6Vst::canParameterBeAutomated(VstInt32 flat)
{
    // A flat index outside 0-240 leaves type kParamNone, which is not automatable.
    int32_t type = kParamNone;
    int32_t index = -1;
    FlatToParam(flat, type, index);
    switch (type)
    {
    case kParamProgram:
    // Program and extra rows have no separate automation flag: a visible row is automatable, while
    // effect parameters carry their own flag.
    case kParamExtra: return FindParamInfo(type, index)->visible != 0;
    case kParamFx1:
    case kParamFx2: return GetFxParamFlags(index).automatable != 0;
    default: return false;
    }
}

const ParamInfo* CVQ6Vst::GetParamInfo(int32_t type, int32_t index) const
{
    // Types 1, 2, 8 and 9 give null here even where a table has rows.
    if (type == kParamProgram || (type >= kParamExtra && type <= kParamOption))
        return FindParamInfo(type, index);
    return nullptr;
}

int32_t CVQ6Vst::GetParamStep(int32_t type, int32_t index, float value) const
{
    // Only types 0, 3 and 4 have display steps; every other type gives step 0.
    if (type != kParamProgram && type != kParamExtra && type != kParamGlobal)
        return 0;
    const ParamInfo* row = FindParamInfo(type, index);
    return row ? ParamStepFromValue(type, *row, value) : 0;
}

float CVQ6Vst::GetParamValueFromStep(int32_t type, int32_t index, int32_t step) const
{
    // The micro-tune type is converted as well, unlike GetParamStep.
    if (type != kParamProgram && type != kParamExtra && type != kParamGlobal && type != kParamMicroTune)
        return 0.0f;
    const ParamInfo* row = FindParamInfo(type, index);
    return row ? ParamValueFromStep(type, *row, step) : 0.0f;
}

float CVQ6Vst::GetParam(int32_t type, int32_t index, bool asStep) const
{
    if (!IsParamIndexInRange(type, index))
        return 0.0f;
    switch (type)
    {
    case kParamProgram:
    {
        // Program values are stored normalised; with asStep the display step is returned as a
        // float instead.
        const float x = m_data.edit.params[index];
        return asStep ? static_cast<float>(GetParamStep(type, index, x)) : x;
    }
    case kParamFx1:
    // Effect and extra values ignore asStep: effect values come back as stored, and extra values
    // are already plain numbers.
    case kParamFx2: return m_data.edit.fx[FxUnitOf(type)].params[index];
    case kParamExtra: return static_cast<float>(m_data.edit.extra[index]);
    default: return 0.0f;
    }
}

float CVQ6Vst::GetGlobalParam(int32_t type, int32_t index, bool asStep) const
{
    if (!IsParamIndexInRange(type, index))
        return 0.0f;
    const GlobalRecord& global = m_data.global;
    switch (type)
    {
    case kParamGlobal:
    {
        const float x = global.params[index];
        return asStep ? static_cast<float>(GetParamStep(type, index, x)) : x;
    }
    case kParamMicroTune:
    {
        // The micro-tune notes are read from the table of the scale type selected by global row 1,
        // so the same index gives another value after the scale type changes.
        const int32_t scale = Quantize(global.params[1], kNumScaleTypes, 0);
        return static_cast<float>(global.microTune[scale][index]);
    }
    case kParamSwitch: return static_cast<float>(global.switches[index]);
    case kParamOption: return static_cast<float>(global.options[index]);
    default: return 0.0f;
    }
}

bool CVQ6Vst::IsParamValueEqual(int32_t type, int32_t index, float value, int32_t step) const
{
    if (!IsParamIndexInRange(type, index))
        return false;
    switch (type)
    {
    // Program and global values compare the stored float exactly; the other types compare the
    // integer step and ignore value.
    case kParamProgram: return m_data.edit.params[index] == value;
    case kParamGlobal: return m_data.global.params[index] == value;
    case kParamExtra: return m_data.edit.extra[index] == step;
    case kParamMicroTune:
    case kParamSwitch:
    case kParamOption: return static_cast<int32_t>(GetGlobalParam(type, index, false)) == step;
    case kParamUiState: return m_data.interfaceState[index] == step;
    default: return false;
    }
}

VirtualPatchControllers CVQ6Vst::GetVirtualPatchControllers() const
{
    VirtualPatchControllers midi;
    for (int32_t n = 0; n < 4; ++n)
        midi.controller[n] = GetParamStep(kParamGlobal, 6 + n, m_data.global.params[6 + n]);
    return midi;
}

void CVQ6Vst::GetParamName(int32_t type, int32_t index, char* text, std::size_t size)
{
    if (!text || size == 0)
        return;
    CopyParamText(text, size, "");
    // The interface-state type has no names and gets "".
    if (!IsParamIndexInRange(type, index) || type > kParamCategory)
        return;
    if (type == kParamFx1 || type == kParamFx2)
    {
        const int32_t unit = FxUnitOf(type);
        char name[kParamTextSize] = {};
        // Index 0 skips the unit, since FormatFxParamName names it "ON/OFF" anyway; a missing unit
        // leaves the name empty, which gives "Unknown".
        if (index != 0 && m_pFxUnits[unit])
        {
            m_pFxUnits[unit]->getParameterName(index, name);
            // The last byte is forced to 0 in case the unit filled the whole buffer without a
            // terminator.
            name[sizeof name - 1] = 0;
        }
        // Hosts flagged as AAX get the fixed effect names.
        FormatFxParamName(unit, index, name, m_bHostAax, text, size);
        return;
    }
    CopyParamText(text, size, FindParamInfo(type, index)->name);
}

void CVQ6Vst::GetParamLabel(int32_t type, int32_t index, char* text, std::size_t size)
{
    if (!text || size == 0)
        return;
    CopyParamText(text, size, "");
    if (!IsParamIndexInRange(type, index))
        return;
    if (type == kParamFx1 || type == kParamFx2)
    {
        char label[kParamTextSize] = {};
        if (trov::z7163::CZ7163FxVst* unit = m_pFxUnits[FxUnitOf(type)])
        {
            unit->getParameterLabel(index, label);
            label[sizeof label - 1] = 0;
        }
        CopyParamText(text, size, label);
        return;
    }
    CopyParamText(text, size, FindParamInfo(type, index)->unit);
}

void CVQ6Vst::FormatParam(int32_t type, int32_t index, char* text, std::size_t size)
{
    // Types 0-3 go to the program path and 4-8 to the global path; the interface state and
    // kParamNone get "".
    if (type >= kParamProgram && type <= kParamExtra)
        FormatParamValue(type, index, text, size);
    else if (type >= kParamGlobal && type <= kParamCategory)
        FormatGlobalParam(type, index, text, size);
    else if (text && size > 0)
        text[0] = 0;
}

void CVQ6Vst::FormatParamValue(int32_t type, int32_t index, char* text, std::size_t size)
{
    if (!text || size == 0)
        return;
    CopyParamText(text, size, "");
    if (!IsParamIndexInRange(type, index))
        return;
    if (type == kParamFx1 || type == kParamFx2)
    {
        char display[kParamTextSize] = {};
        if (trov::z7163::CZ7163FxVst* unit = m_pFxUnits[FxUnitOf(type)])
        {
            unit->getParameterDisplay(index, display);
            display[sizeof display - 1] = 0;
        }
        // Upper case, letter by letter (bytes of other characters untouched).
        for (char* c = display; *c; ++c)
            if (*c >= 'a' && *c <= 'z')
                *c = static_cast<char>(*c - 'a' + 'A');
        CopyParamText(text, size, display);
        return;
    }
    FormatProgramValueText(type, index, GetParam(type, index, false), GetVirtualPatchControllers(), text, size);
}

void CVQ6Vst::FormatGlobalParam(int32_t type, int32_t index, char* text, std::size_t size)
{
    if (!text || size == 0)
        return;
    CopyParamText(text, size, "");
    if (!IsParamIndexInRange(type, index))
        return;
    // A category's text depends only on its index, so no value is read for it.
    const float value = type == kParamCategory ? 0.0f : GetGlobalParam(type, index, false);
    FormatGlobalValueText(type, index, value, text, size);
}

bool CVQ6Vst::FormatParamDetail(int32_t index, char* text, std::size_t size)
{
    if (!text || size == 0 || !IsParamIndexInRange(kParamProgram, index))
        return false;
    int32_t destStep = 0;
    // Rows 80-87 need the step of their destination row, eight rows earlier: row 83 reads row 75.
    if (index >= 80 && index <= 87)
        destStep = GetParamStep(kParamProgram, index - 8, m_data.edit.params[index - 8]);
    return FormatProgramDetailText(index, m_data.edit.params[index], destStep, text, size);
}

void CVQ6Vst::FormatVirtualPatchSource(int32_t type, int32_t index, int32_t step, char* text, std::size_t size)
{
    if (!text || size == 0)
        return;
    const char* phrase = nullptr;
    // The phrase name is fetched before taking the lock; only the controllers are read under it.
    if (type == kParamExtra && index == kExtraAuditionRiff && m_pAuditionPlayer)
        phrase = m_pAuditionPlayer->GetPhraseShortName(step);
    // The editor formats on its own threads; a chunk the host sets rewrites
    // the controllers.
    VirtualPatchControllers midi;
    {
        InstanceLock lock(*this);
        midi = GetVirtualPatchControllers();
    }
    FormatShortValueText(type, index, step, midi, phrase, text, size);
}

// ---- the host's view -----------------------------------------------------

void CVQ6Vst::setParameter(VstInt32 flat, float value)
{
    // The whole change runs under the instance lock, and its release publishes the new values to
    // other threads.
    InstanceLock lock(*this);
    // The echo of the plugin's own automation changes nothing.
    if (m_bOwnAutomation)
    {
        // Only the first call after the flag is set is dropped, whatever its index or value.
        m_bOwnAutomation = false;
        m_bFromHost = false;
        return;
    }
    int32_t type = kParamNone;
    int32_t index = -1;
    FlatToParam(flat, type, index);
    // Invisible and out-of-range parameters (the extra values among them) are ignored.
    if (!IsParamVisible(type, index))
        return;
    value = trov::z7163::SanitizeNormalized(value);
    // m_bFromHost is true only during the setter call below, so code it reaches can tell a host
    // change from one the plugin makes itself.
    m_bFromHost = true;
    if (type == kParamFx1 || type == kParamFx2)
        SetEffectParam(type, index, value);
    else
        SetParamValue(type, index, value);
    m_bFromHost = false;
}

// The thread holding the lock (a host that reads a value back inside the
// automation the plugin reports to it) reads the image itself; every other
// thread reads what the last holder published.
float CVQ6Vst::getParameter(VstInt32 flat)
{
    int32_t type = kParamNone;
    int32_t index = -1;
    FlatToParam(flat, type, index);
    // The visibility check also keeps flat inside 0-240 before it indexes m_publishedParams.
    if (!IsParamVisible(type, index))
        return 0.0f;
    if (HoldsInstanceLock())
        return GetParam(type, index, false);
    return m_publishedParams[flat].load(std::memory_order_relaxed);
}

void CVQ6Vst::getParameterName(VstInt32 flat, char* text)
{
    if (!text)
        return;
    int32_t type = kParamNone;
    int32_t index = -1;
    FlatToParam(flat, type, index);
    if (!IsParamVisible(type, index))
        CopyParamText(text, kParamTextSize, "Unknown");
    else
        GetParamName(type, index, text, kParamTextSize);
}

void CVQ6Vst::getParameterLabel(VstInt32 flat, char* text)
{
    if (!text)
        return;
    int32_t type = kParamNone;
    int32_t index = -1;
    FlatToParam(flat, type, index);
    if (!IsParamVisible(type, index))
        CopyParamText(text, kParamTextSize, "");
    else
        GetParamLabel(type, index, text, kParamTextSize);
}

void CVQ6Vst::getParameterDisplay(VstInt32 flat, char* text)
{
    if (!text)
        return;
    int32_t type = kParamNone;
    int32_t index = -1;
    FlatToParam(flat, type, index);
    if (!IsParamVisible(type, index))
    {
        // Invisible parameters show "---" rather than an empty text.
        CopyParamText(text, kParamTextSize, "---");
    }
    else if ((type == kParamProgram || type == kParamExtra) && !HoldsInstanceLock())
    {
        // Off the lock, the text is built from the published value and controllers, so it matches
        // what getParameter returns on the same thread.
        VirtualPatchControllers midi;
        for (int32_t n = 0; n < 4; ++n)
            midi.controller[n] = m_publishedControllers[n].load(std::memory_order_relaxed);
        FormatProgramValueText(type, index, m_publishedParams[flat].load(std::memory_order_relaxed), midi, text,
                               kParamTextSize);
    }
    else
    {
        // An effect parameter's text is its unit's, which reads its own values.
        FormatParamValue(type, index, text, kParamTextSize);
    }
}

bool CVQ6Vst::LockInstance()
{
    const bool locked = m_instanceMutex.Lock();
    // m_iLockDepth counts nested holds by the owning thread; only the outermost hold records the
    // owner.
    if (m_iLockDepth++ == 0)
        m_lockOwner.store(std::this_thread::get_id(), std::memory_order_relaxed);
    return locked;
}

void CVQ6Vst::UnlockInstance()
{
    // Only the outermost release publishes, while the mutex is still held, so other threads see
    // values only at the end of a complete change.
    if (--m_iLockDepth == 0)
    {
        PublishHostParams();
        // The owner is cleared before the mutex is released, so once it is unlocked this thread no
        // longer counts as holding the lock.
        m_lockOwner.store(std::thread::id(), std::memory_order_relaxed);
    }
    m_instanceMutex.Unlock();
}

bool CVQ6Vst::HoldsInstanceLock() const
{
    // Only the owning thread ever stores its own id, so a thread sees its id here only while it
    // holds the lock.
    return m_lockOwner.load(std::memory_order_relaxed) == std::this_thread::get_id();
}

void CVQ6Vst::PublishHostParams()
{
    for (int32_t flat = 0; flat < kNumPluginParams; ++flat)
    {
        int32_t type = kParamNone;
        int32_t index = -1;
        FlatToParam(flat, type, index);
        // Every flat index is published, the invisible extra values included, each as a separate
        // relaxed store.
        m_publishedParams[flat].store(GetParam(type, index, false), std::memory_order_relaxed);
    }
    const VirtualPatchControllers midi = GetVirtualPatchControllers();
    for (int32_t n = 0; n < 4; ++n)
        m_publishedControllers[n].store(midi.controller[n], std::memory_order_relaxed);
    m_publishedProgram.store(curProgram, std::memory_order_relaxed);
}

VstInt32 CVQ6Vst::getProgram()
{
    // The lock holder sees the current program at once; other threads see the one published at the
    // last release.
    return HoldsInstanceLock() ? curProgram : m_publishedProgram.load(std::memory_order_relaxed);
}

void CVQ6Vst::StoreProgramParam(int32_t index, float value)
{
    if (!IsParamIndexInRange(kParamProgram, index))
        return;
    // The value is sanitised, then stored in the image before the tone generator gets it, and the
    // editor is told last.
    value = trov::z7163::SanitizeNormalized(value);
    m_data.edit.params[index] = value;
    // Without a tone generator the image and the editor are still updated.
    if (m_pTG)
        m_pTG->SetProgramParam(index, value);
    EditorLink().MarkParamChanged(kParamProgram, index);
}

}  // namespace VQ6
