// Construction, the two-step initialisation and destruction of the plugin
// object, the objects every instance of the library shares, and the VST 2.4
// operations by which the plugin identifies itself.
#include "plugin/VQ6Vst.h"

#include <cstring>
#include <future>
#include <mutex>
#include <new>

#include "effects/unit/fx_vst.h"
#include "framework/TgxUtil.h"
#include "platform/sys/aligned_memory.h"
#include "plugin/VQ6Preferences.h"
#include "tonegen/TgEngine.h"

namespace VQ6 {

const char* const kEffectName = "Brevilon";
const char* const kVendorName = "Trov";
const char* const kPreferencesKey = "Brevilon";

using brevilon::tonegen::CVQ6TG;
using trov::z7163::CZ7163FxVst;

// ---- process-wide objects -------------------------------------------------
//
// Made by the first Initialize that finds them missing. The chunk buffer and
// its lock stay until the library is unloaded; the preferences live from the
// first counted instance to the destruction of the last. One lock guards the
// making and the count, so hosts may create instances on several threads.
namespace {

std::mutex g_processWideMutex;
CTgxMutex* g_pChunkMutex = nullptr;
uint8_t* g_pChunkBuffer = nullptr;
CVQ6Preferences* g_pPreferences = nullptr;
int32_t g_iInstanceCount = 0;
int32_t g_iPreferencesCreated = 0;
int32_t g_iPreferencesDeleted = 0;

bool CreateSharedObjects()
{
    std::lock_guard<std::mutex> lock(g_processWideMutex);
    if (!g_pChunkMutex)
    {
        auto* mutex = new (std::nothrow) CTgxMutex();
        if (!mutex || !mutex->Create())
        {
            delete mutex;
            return false;
        }
        g_pChunkMutex = mutex;
    }
    if (!g_pChunkBuffer)
    {
        g_pChunkBuffer = new (std::nothrow) uint8_t[kChunkBufferSize];
        if (!g_pChunkBuffer)
            return false;
    }
    return true;
}

// The preferences step: false when the preferences cannot be made; the
// instance is counted either way.
bool CountInstance()
{
    std::lock_guard<std::mutex> lock(g_processWideMutex);
    if (g_iInstanceCount == 0 && !g_pPreferences)
    {
        auto* preferences = new (std::nothrow) CVQ6Preferences();
        if (preferences)
        {
            preferences->Open(kPreferencesKey);
            g_pPreferences = preferences;
            ++g_iPreferencesCreated;
        }
    }
    ++g_iInstanceCount;
    return g_pPreferences != nullptr;
}

void UncountInstance()
{
    std::lock_guard<std::mutex> lock(g_processWideMutex);
    if (g_iInstanceCount <= 0)
        return;
    if (--g_iInstanceCount == 0 && g_pPreferences)
    {
        delete g_pPreferences;
        g_pPreferences = nullptr;
        ++g_iPreferencesDeleted;
    }
}

void CopyText(char* dest, const char* text, std::size_t capacity)
{
    std::strncpy(dest, text, capacity - 1);
    dest[capacity - 1] = 0;
}

}  // namespace

ProcessWideState GetProcessWideState()
{
    std::lock_guard<std::mutex> lock(g_processWideMutex);
    return {g_iInstanceCount, g_iPreferencesCreated, g_iPreferencesDeleted, g_pChunkBuffer != nullptr,
            g_pChunkMutex != nullptr};
}

CTgxPreferences* GetPluginPreferences()
{
    std::lock_guard<std::mutex> lock(g_processWideMutex);
    return g_pPreferences;
}

uint8_t* GetChunkBuffer()
{
    return g_pChunkBuffer;
}

CTgxMutex* GetChunkMutex()
{
    return g_pChunkMutex;
}

// ---- construction --------------------------------------------------------

void* CVQ6Vst::operator new(std::size_t size)
{
    return operator new(size, std::align_val_t{alignof(std::max_align_t)});
}

void* CVQ6Vst::operator new(std::size_t size, std::align_val_t alignment)
{
    void* p = brevilon::sys::ResidentAlloc(size, static_cast<std::size_t>(alignment));
    if (!p)
        throw std::bad_alloc();
    return p;
}

void CVQ6Vst::operator delete(void* p) noexcept
{
    brevilon::sys::ResidentFree(p);
}

void CVQ6Vst::operator delete(void* p, std::align_val_t) noexcept
{
    brevilon::sys::ResidentFree(p);
}

CVQ6Vst::CVQ6Vst(audioMasterCallback audioMaster) : AudioEffectX(audioMaster, 1, kNumPluginParams)
{
    std::memset(&m_data, 0, sizeof m_data);
    m_pSoundList = trov::z7163::CreateSoundLibrary(&m_instanceMutex);
    m_pAuditionPlayer = trov::z7163::CreateAuditionPlayer();
    if (m_pAuditionPlayer)
    {
        m_pAuditionPlayer->SetMidiProcessor(this);
        m_pAuditionPlayer->SetOwnerLock(&m_instanceMutex);
    }
    m_preRoll.assign(2 * kPreRollBlock, 0.0f);
    setUniqueID(kPluginId);
    setNumInputs(0);
    setNumOutputs(2);
    canProcessReplacing(true);
    isSynth(true);
    programsAreChunks(true);
    cEffect.version = 1;
    setInitialDelay(0);
    for (int32_t unit = 0; unit < kNumFxUnits; ++unit)
    {
        m_bFxActive[unit].store(false, std::memory_order_relaxed);
        m_bFxSwitch[unit].store(false, std::memory_order_relaxed);
    }
}

bool CVQ6Vst::Initialize()
{
    // 1-2: the shared objects and the instance count.
    if (!CreateSharedObjects())
        return false;
    m_bCountedInstance = true;
    if (!CountInstance())
        return false;

    // 3: the AAX wrapper reports the effect name followed by "AAX".
    char host[128];
    std::memset(host, 0, sizeof host);
    getHostProductString(host);
    host[sizeof host - 1] = 0;
    m_bHostAax = std::strcmp(host, "BrevilonAAX") == 0;

    // 4-5: the tone generator and the effect units. The engine is made at
    // the host's rate when the host tells it, so that no tables are built
    // for a rate never used; a first instance of the process builds those
    // tables on a helper thread while the units are being made.
    const VstIntPtr hostRate = callHost(audioMasterGetSampleRate);
    if (hostRate >= static_cast<VstIntPtr>(kMinSampleRate) && hostRate <= static_cast<VstIntPtr>(kMaxSampleRate))
        sampleRate = static_cast<float>(hostRate);
    std::future<std::shared_ptr<const brevilon::tonegen::CVQ6TGTables>> tables;
    if (!m_pTG)
    {
        try
        {
            tables = std::async(std::launch::async, &brevilon::tonegen::CVQ6TGTables::Acquire, sampleRate);
        }
        catch (...)
        {
            // No thread: the engine builds them itself.
        }
    }
    const bool unitsMade = CreateEffectUnits();
    if (tables.valid())
        tables.wait();
    if (!unitsMade)
        return false;
    if (!m_pTG)
    {
        m_pTG = new (std::nothrow) CVQ6TG(sampleRate);
        if (!m_pTG)
            return false;
    }

    // 6: the instance lock.
    if (!m_instanceMutex.Create())
        return false;

    // 7-8: the data image at its defaults, sent to the engine.
    InitAllDataRecord(m_data);
    ClearMidiTracking();
    m_data.edit = m_data.banks[0].programs[0];
    m_data.stored = m_data.banks[0].programs[0];
    ApplyGlobalRecord();
    for (int32_t i = 0; i < kNumProgramParams; ++i)
        m_pTG->SetProgramParam(i, m_data.edit.params[i]);
    for (int32_t note = 0; note < kNumMicroTuneNotes; ++note)
        m_pTG->SetMicroTune(0, note, 0);
    m_pTG->SetChordMemory(m_data.edit.chord);
    m_pTG->tempo = kDefaultTempo;
    m_fTempo = kDefaultTempo;
    m_pTG->Reset();
    Suspend();

    // 9-10: the skin images and the editor.
    const VQ6EditorParts parts = GetVQ6EditorParts();
    if (parts.acquireSkins)
    {
        if (!parts.acquireSkins())
            return false;
        m_bHoldsSkins = true;
    }
    if (!editor)
    {
        AEffEditor* newEditor = parts.createEditor ? parts.createEditor(this) : new (std::nothrow) CVQ6NullEditor(this);
        if (newEditor)
            setEditor(newEditor);
    }
    m_pEditorLink = dynamic_cast<IVQ6EditorLink*>(editor);

    // 11: the template program in every buffer.
    InitProgramRecord(m_data.edit);
    m_data.compare = m_data.edit;
    m_data.stored = m_data.edit;
    m_data.currentBank = 0;
    m_data.currentProgram = 0;
    m_data.modified = 0;
    m_bEffectsReady.store(true, std::memory_order_release);

    // 12: the units' default programs, as the units normalise them.
    SendDefaultEffectPrograms();

    // 13-14: the default bank and controller map, then the template program.
    LoadDefaults();
    LoadTemplateProgram();

    // The effect types the set-up went through leave working memory that
    // the types now in use do not need.
    for (CZ7163FxVst* fx : m_pFxUnits)
        fx->ReleaseUnusedWork();

    // 15.
    UpdateNumPrograms();
    PublishHostParams();
    return true;
}

bool CVQ6Vst::CreateEffectUnits()
{
    DeleteEffectUnits();
    for (int32_t unit = 0; unit < kNumFxUnits; ++unit)
    {
        s_pConstructing = this;
        AEffect* effect = trov::z7163::CreateEffectUnit(&CVQ6Vst::HostCallbackForEffect);
        s_pConstructing = nullptr;
        if (!effect)
            return false;
        effect->resvd1 = reinterpret_cast<VstIntPtr>(this);
        m_pFxEffects[unit] = effect;
        m_pFxUnits[unit] = static_cast<CZ7163FxVst*>(AudioEffect::fromAEffect(effect));
        m_pFxUnits[unit]->LoadFxResource(kFxBankResourceId, false, false);
        m_bFxActive[unit].store(m_pFxUnits[unit]->IsActive(), std::memory_order_relaxed);
        m_bFxSwitch[unit].store(true, std::memory_order_relaxed);
    }
    return true;
}

void CVQ6Vst::DeleteEffectUnits()
{
    for (int32_t unit = kNumFxUnits - 1; unit >= 0; --unit)
    {
        delete m_pFxUnits[unit];
        m_pFxUnits[unit] = nullptr;
        m_pFxEffects[unit] = nullptr;
    }
}

void CVQ6Vst::SendDefaultEffectPrograms()
{
    for (int32_t unit = 0; unit < kNumFxUnits; ++unit)
    {
        CZ7163FxVst* fx = m_pFxUnits[unit];
        FxProgram program = trov::z7163::FxInitProgram();
        fx->SetChunk(&program, static_cast<VstInt32>(sizeof program), true);
        void* data = nullptr;
        if (fx->GetChunk(&data, true) == static_cast<VstInt32>(sizeof(FxProgram)) && data)
            std::memcpy(&program, data, sizeof program);
        m_data.edit.fx[unit] = program;
        m_data.compare.fx[unit] = program;
        m_data.stored.fx[unit] = program;
        m_bFxActive[unit].store(fx->IsActive(), std::memory_order_relaxed);
    }
}

void CVQ6Vst::UpdateNumPrograms()
{
    int32_t count = m_pSoundList ? m_pSoundList->GetSoundCount() : 0;
    if (count < 1)
        count = 1;
    numPrograms = count;
    cEffect.numPrograms = count;
}

CVQ6Vst::~CVQ6Vst()
{
    // The editor goes first: its idle thread may still read the engine.
    if (editor)
    {
        if (editor->isOpen())
            editor->close();
        AEffEditor* oldEditor = editor;
        editor = nullptr;
        m_pEditorLink = nullptr;
        delete oldEditor;
    }
    if (m_bCountedInstance)
        UncountInstance();
    delete m_pTG;
    m_pTG = nullptr;
    DeleteEffectUnits();
    m_instanceMutex.Close();
    if (m_bHoldsSkins)
    {
        if (const auto release = GetVQ6EditorParts().releaseSkins)
            release();
    }
    delete m_pAuditionPlayer;
    m_pAuditionPlayer = nullptr;
    delete m_pSoundList;
    m_pSoundList = nullptr;
}

// ---- identity ------------------------------------------------------------

bool CVQ6Vst::getEffectName(char* name)
{
    CopyText(name, kEffectName, kVstMaxEffectNameLen);
    return true;
}

bool CVQ6Vst::getProductString(char* text)
{
    CopyText(text, kEffectName, kVstMaxProductStrLen);
    return true;
}

bool CVQ6Vst::getVendorString(char* text)
{
    CopyText(text, kVendorName, kVstMaxVendorStrLen);
    return true;
}

VstInt32 CVQ6Vst::getVendorVersion()
{
    return kVendorVersion;
}

VstInt32 CVQ6Vst::canDo(char* text)
{
    static const char* const kCanDo[] = {"sendVstEvents", "sendVstMidiEvent", "receiveVstEvents",
                                         "receiveVstMidiEvent", "receiveVstTimeInfo"};
    if (!text)
        return -1;
    for (const char* item : kCanDo)
        if (std::strcmp(text, item) == 0)
            return 1;
    return -1;
}

bool CVQ6Vst::getOutputProperties(VstInt32 index, VstPinProperties* properties)
{
    if (!properties || index < 0 || index > 1)
        return false;
    CopyText(properties->label, kEffectName, kVstMaxLabelLen);
    properties->flags = kVstPinIsActive | kVstPinIsStereo;
    return true;
}

// ---- entry ---------------------------------------------------------------

AEffect* createEffectInstance(audioMasterCallback audioMaster)
{
    CVQ6Vst* plugin = nullptr;
    const char* failure = nullptr;
    try
    {
        plugin = new CVQ6Vst(audioMaster);
        if (!plugin->Initialize())
            failure = "Failed to initialize.";
        else if (!plugin->getEditor())
            failure = "Failed to get editor.";
    }
    catch (...)
    {
        failure = "Out of memory.";
    }
    if (failure)
    {
        TgxTrace("createEffectInstance - %s", failure);
        delete plugin;
        return nullptr;
    }
    return plugin->GetAEffect();
}

AEffect* PluginEntry(audioMasterCallback audioMaster)
{
    if (!audioMaster || audioMaster(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0)
        return nullptr;
    return createEffectInstance(audioMaster);
}

}  // namespace VQ6
