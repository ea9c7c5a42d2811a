// The multi-effect unit: a bank of 128 programs of 64 normalised
// parameters, one of 22 effect types running at a time, stereo processing
// in place. It has the shape of a VST 2.4 effect and speaks to its host only
// through the host callback, but its owner (the synthesizer plugin) drives
// it by calling the direct operations below.
//
// Threads and locking.
// - The unit has one recursive lock. Processing holds it for a block;
//   structural changes (effect type, program, sample rate, and the chunk
//   loads built on them) hold it while they rebind and reload a DSP. Nothing
//   under it allocates or does I/O. The VST entry points take it around the
//   direct operation they wrap.
// - Parameter writes (DoSetParameter, except the effect type) take no lock:
//   the edit buffer and the DSP words are relaxed atomics, so a write from
//   the GUI lands between two samples of a running block. A structural
//   reload that overlaps such a write loads the parameters once more, so the
//   DSP ends on the values of the edit buffer.
// - What the unit tells its host after a structural change (the new type
//   code, want-MIDI) is sent once the lock is released, so a host callback
//   that takes the host's own lock never waits inside ours.
// - Calls into the editor are requests and flags only (see fx_vst_editor.h).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "effects/dsp/fx_dsp.h"
#include "effects/unit/fx_program.h"
#include "effects/unit/fx_types.h"
#include "effects/unit/fx_vst_editor.h"
#include "framework/TgxFile.h"
#include "framework/TgxLocks.h"
#include "platform/vst2/audioeffect.h"

namespace trov::z7163 {

constexpr VstInt32 kFxUnitId = CCONST('Q', 'Z', 'F', 'V');
// The identifier of older preset files, still accepted when reading.
constexpr VstInt32 kFxUnitIdLegacy = CCONST('Q', 'Z', 'F', 'X');
constexpr VstInt32 kFxDspEventCapacity = 4;
constexpr float kFxMaxSampleRate = 384000.0f;  // higher rates are taken as this

// Host vendor-specific messages the unit and its editor send.
enum
{
    kFxHostTypeChanged = 0,    // value: the new effect type code
    kFxHostParameterHint = 1,  // value: parameter, pointer: two int32 (x, y)
    kFxHostDragging = 2,       // value: 1 while a control is dragged, 0 at release
    kFxHostKeyFocus = 3,       // value 0 or 1
    kFxHostEditorTypeApplied = 4,
    kFxHostRedrawing = 5,
};

// What OnVendorRequest 3 reads and writes: the display text of a value.
struct FxDisplayTextRequest
{
    float value;
    int32_t limit;  // size of the text buffer
    char* text;
};

// Common base of the shared plugin framework's effects: the lock and its
// deferred host calls, the modified and display-pending flags, the link to
// the editor, and the VST entry points that wrap the direct operations.
class CZ7163FxVstBase : public AudioEffectX
{
public:
    CZ7163FxVstBase(audioMasterCallback audioMaster, VstInt32 numPrograms, VstInt32 numParams);
    ~CZ7163FxVstBase() override;

    // Second construction step; false means the object is unusable.
    virtual bool Initialize() { return OnInitialize(); }
    virtual bool OnInitialize() { return true; }

    // Direct operations.
    virtual void DoProcess(float** inputs, float** outputs, VstInt32 frames) = 0;
    virtual void DoProcessReplacing(float** inputs, float** outputs, VstInt32 frames) = 0;
    virtual float DoSetParameter(VstInt32 index, float value, VstInt32 sampleOffset) = 0;
    virtual float GetProgramParameter(VstInt32 program, VstInt32 index) = 0;
    virtual void RevertParameter(VstInt32 index) = 0;
    virtual VstInt32 GetNumParameters() { return numParams; }
    virtual void SetModified(bool modified);
    virtual void DoSetProgram(VstInt32 program) = 0;
    virtual void DoSetProgramName(const char* name) = 0;
    virtual bool GetCurrentProgramName(char* text, VstInt32 limit);
    virtual bool CopyProgramName(VstInt32 program, char* text, VstInt32 limit, bool fromEditBuffer) = 0;
    virtual VstInt32 GetNumPrograms() { return numPrograms; }
    // Writes the edit buffer into a program of the bank; false for a program
    // outside the bank.
    virtual bool StoreProgram(VstInt32 program) = 0;
    virtual bool StoreCurrentProgram() { return WriteProgram(getProgram()); }
    // StoreProgram, then makes that program the current, unmodified one.
    virtual bool WriteProgram(VstInt32 program) = 0;
    virtual VstInt32 GetChunkSize(bool isPreset) = 0;
    // Points data at a copy of the edit buffer (isPreset) or of the whole
    // bank, owned by the unit and valid until the next call; the size.
    virtual VstInt32 GetChunk(void** data, bool isPreset) = 0;
    // Loads a program or bank chunk: 1 on success; 0 when it is refused, and
    // then nothing of the unit has changed.
    virtual VstInt32 SetChunk(const void* data, VstInt32 size, bool isPreset) = 0;

    // ---- preset files (fxp for a program, fxb for the bank) and the default bank
    // Header and chunk into an open file; false when a write falls short.
    virtual bool WriteFxFile(CTgxFile& file, bool isPreset);
    // Replaces the file at path (through a temporary file beside it); with
    // remember, the path becomes the one GetDefaultFileName suggests.
    virtual bool SaveFxFile(const char* path, bool isPreset, bool remember);
    // The bank into the default bank file of the per-user data folder.
    virtual bool SaveDefaultBank();
    // Reads header and chunk from an open file; unless verifyOnly the chunk
    // is loaded. True when all was read and, unless verifyOnly, loaded.
    virtual bool ReadFxFile(CTgxFile& file, bool isPreset, bool verifyOnly);
    virtual bool LoadFxFile(const char* path, bool isPreset);
    // The same checks and load for a file image of size bytes in memory.
    virtual bool LoadFxData(const void* image, size_t size, bool isPreset, bool verifyOnly);
    // The image of resource id of type "AFxP" (program) or "AFxB" (bank).
    virtual bool LoadFxResource(int32_t id, bool isPreset, bool verifyOnly);
    virtual void SetFxFilePath(const char* path, bool isPreset);
    // A file name to offer for saving: the remembered bank path, or for a
    // program the effect name, "_" and the program name, made safe for a file name.
    virtual void GetDefaultFileName(char* text, VstInt32 limit, bool isPreset);
    // The default bank file of the per-user data folder, else of the common one.
    virtual bool LoadDefaultBank();
    virtual void GetDefaultBankFileName(char* text, VstInt32 limit);
    virtual VstInt32 GetFxId() { return cEffect.uniqueID; }
    virtual bool IsValidFxId(VstInt32 id) { return id == GetFxId(); }
    // The effect name, cut to limit - 1 bytes.
    virtual void GetEffectNameString(char* text, VstInt32 limit);
    // "<application data>/Trov/<effect name>", per user or common; false,
    // with text empty, when it is unavailable or does not fit.
    virtual bool GetDataFolder(char* text, VstInt32 limit, bool user);
    virtual bool GetDefaultBankPath(char* text, VstInt32 limit, bool user);

    virtual void DoSetSampleRate(float rate) = 0;
    virtual void DoSetBlockSize(VstInt32 frames) = 0;
    virtual void DoSuspend() = 0;
    virtual void DoResume() = 0;
    virtual void OnResume() {}
    virtual void ProcessMidiMessage(uint8_t status, uint8_t data1, uint8_t data2, VstInt32 deltaFrames) = 0;

    bool IsModified() const { return m_modified.load(std::memory_order_relaxed) != 0; }
    // Sets the display-update-pending flag; with now, flushes it at once.
    void MarkDisplayChanged(bool now);
    // When a display update is pending: clears it and tells the host.
    void FlushDisplayChange();
    bool IsDisplayChangePending() const { return m_displayPending.load(std::memory_order_relaxed) != 0; }

    IFxUnitEditor* GetEditorLink() const { return m_pEditorLink; }

    // VST 2.4 entry points: each holds the unit's lock around the direct
    // operation it wraps.
    void setEditor(AEffEditor* newEditor) override;
    void processReplacing(float** inputs, float** outputs, VstInt32 frames) override;
    void process(float** inputs, float** outputs, VstInt32 frames) override;
    VstInt32 processEvents(VstEvents* events) override;
    void setParameter(VstInt32 index, float value) override;
    void setSampleRate(float rate) override;
    void setBlockSize(VstInt32 frames) override;
    void suspend() override;
    void resume() override;
    void setProgram(VstInt32 program) override;
    void setProgramName(char* name) override;
    void getProgramName(char* name) override;
    bool getProgramNameIndexed(VstInt32 category, VstInt32 index, char* text) override;
    VstInt32 getChunk(void** data, bool isPreset) override;
    VstInt32 setChunk(void* data, VstInt32 size, bool isPreset) override;
    bool copyProgram(VstInt32 destination) override;

protected:
    // Holds the unit's lock for a scope. Host calls queued meanwhile go out
    // when the outermost guard of the thread lets go.
    class UnitLock
    {
    public:
        explicit UnitLock(CZ7163FxVstBase& unit) : m_unit(unit) { m_unit.LockUnit(); }
        ~UnitLock() { m_unit.UnlockUnit(); }
        UnitLock(const UnitLock&) = delete;
        UnitLock& operator=(const UnitLock&) = delete;

    private:
        CZ7163FxVstBase& m_unit;
    };

    // Queues a host call for when the lock is released. Only under the lock.
    void CallHostAfterUnlock(VstInt32 opcode, VstInt32 index, VstIntPtr value);
    // Runs whenever the outermost holder lets the lock go, still under it:
    // the unit hands its editors what they show from here.
    virtual void PublishShownState() {}

private:
    void LockUnit();
    void UnlockUnit();
    // A block through an entry point: under the lock, the editor's idle thread paused.
    void ProcessEntry(float** inputs, float** outputs, VstInt32 frames, bool adding);

    struct PendingHostCall
    {
        VstInt32 opcode;
        VstInt32 index;
        VstIntPtr value;
    };
    static constexpr int32_t kMaxPendingHostCalls = 8;

    // The header and chunk of a preset file in memory.
    bool BuildFxImage(bool isPreset, std::string* image);
    // The magics and identifier of a header; its chunk size, which is not
    // negative, into *chunkSize.
    bool CheckFxHeader(const unsigned char* header, bool isPreset, int32_t* chunkSize);

    CTgxMutex m_mutex;
    int32_t m_iLockDepth = 0;  // owned by the thread that holds the lock
    // The last bank and program file read or saved (the GUI's business; not
    // under the unit's lock, which is never held while allocating).
    std::mutex m_pathMutex;
    std::string m_bankFilePath = "Untitled Bank.fxb";
    std::string m_programFilePath = "Untitled Program.fxp";
    PendingHostCall m_pending[kMaxPendingHostCalls] = {};
    int32_t m_iPending = 0;
    IFxUnitEditor* m_pEditorLink = nullptr;
    std::atomic<uint8_t> m_modified{0};
    std::atomic<uint8_t> m_displayPending{0};
};

// How a unit builds its parts. Empty members take the defaults: the DSP that
// registered itself under the type code, the "No Effect" DSP for a type that
// has none yet; the installed editor factory, else a null editor.
struct FxUnitParts
{
    std::function<CZ7163FxDsp*(int32_t code, FxDspState* state, int32_t capacity)> createDsp;
    std::function<AEffEditor*(CZ7163FxVst* unit)> createEditor;
};

class CZ7163FxVst : public CZ7163FxVstBase
{
public:
    explicit CZ7163FxVst(audioMasterCallback audioMaster, const FxUnitParts& parts = {});
    ~CZ7163FxVst() override;

    // ---- the effect type table
    // -1 for an index outside 0..21 / a code not in the table.
    static int32_t EffectTypeToCode(int32_t index);
    static int32_t EffectCodeToType(int32_t code);
    // Copy the full name (32 bytes) / compact name into text; nothing for an unknown code.
    static bool GetEffectFullName(int32_t code, char* text);
    static void GetEffectShortName(int32_t code, char* text);
    // Samples of each half of a type change: 20 ms, a multiple of 16, at least 16.
    static int32_t FadeLength(float sampleRate);

    // ---- construction
    // True when both state blocks and all 22 DSPs exist.
    bool OnInitialize() override;

    // ---- processing
    void DoProcess(float** inputs, float** outputs, VstInt32 frames) override;
    void DoProcessReplacing(float** inputs, float** outputs, VstInt32 frames) override;
    void DoSetSampleRate(float rate) override;
    void DoSetBlockSize(VstInt32 frames) override;
    void DoSuspend() override;
    void DoResume() override;

    // ---- parameters
    // Applies parameter index (0..63) and returns the value now in force;
    // other indices change nothing. NaN counts as 0, values are clamped.
    float DoSetParameter(VstInt32 index, float value, VstInt32 sampleOffset) override;
    float GetProgramParameter(VstInt32 program, VstInt32 index) override;
    // Sets parameter index back to the stored program's value and reports
    // it to the host as automation.
    void RevertParameter(VstInt32 index) override;
    // Reloads the type and the common parameters from the edit buffer.
    void SendAllParameters();

    // ---- effect type
    int32_t GetEffectType() const;
    // Fades the current type out and the type of `code` in. useDefaults:
    // the new DSP's defaults for parameters 0-7 and 16-63 enter the edit
    // buffer; otherwise all 64 come from the edit buffer. A code that is not
    // in the table selects "No Effect".
    void SetEffectType(int32_t code, bool useDefaults);
    // The effect editor's type menu chose the next type: the unit sends its
    // host vendor-specific message 4 once it has applied the defaults.
    void SetEditorTypeChangeFlag() { m_editorTypeChange.store(1, std::memory_order_relaxed); }
    // The DSP that runs when no type change is fading; never null after a
    // successful Initialize.
    CZ7163FxDsp* GetCurrentDsp() const { return m_pCurrentDsp.load(std::memory_order_acquire); }

    // ---- what the editors show
    // The DSPs' meters and response graphs belong to the thread that runs
    // them. Whenever the unit's lock is let go, the unit copies them into
    // values of its own that any thread may read without a lock; the
    // editors read only these.
    enum
    {
        kShownInputLeft = 0,
        kShownInputRight = 1,
        kShownOutputLeft = 2,
        kShownOutputRight = 3,
        kNumShownPeaks = 4,
        kMaxShownBands = 4,
    };
    // The highest peak of meter i since the previous read (it holds until
    // the unit publishes again).
    float ReadShownPeak(int32_t meter);
    // Clears the DSP's peaks and the ones shown (an effect switched off
    // shows no level).
    void ClearPeaks();
    // count bands of the response the running type's graph draws, all from
    // one publication; false when the unit does not run the type of code or
    // that type has fewer bands.
    bool ReadShownBands(int32_t code, BiquadCoefficients* bands, int32_t count) const;

    // ---- programs
    void DoSetProgram(VstInt32 program) override;
    void DoSetProgramName(const char* name) override;
    bool CopyProgramName(VstInt32 program, char* text, VstInt32 limit, bool fromEditBuffer) override;
    void SaveEditBuffer();
    VstInt32 getProgram() override { return m_currentProgram.load(std::memory_order_relaxed); }
    bool StoreProgram(VstInt32 program) override;
    bool WriteProgram(VstInt32 program) override;

    // ---- chunks
    VstInt32 GetChunkSize(bool isPreset) override;
    VstInt32 GetChunk(void** data, bool isPreset) override;
    VstInt32 SetChunk(const void* data, VstInt32 size, bool isPreset) override;
    // The checks and upgrades of every loaded record; false refuses it.
    // Beyond upgrading, they make outside data safe to use: names end
    // within their field, parameter values are numbers from 0 to 1, the
    // current program is one of the bank's, and the MIDI settings are
    // settings the unit can act on.
    bool CheckProgramParam(FxProgram& program);
    bool CheckGlobalParam(FxGlobalBlock& global);
    bool CheckAllParam(FxBankChunk& chunk);

    // ---- preset files
    bool IsValidFxId(VstInt32 id) override { return id == kFxUnitId || id == kFxUnitIdLegacy; }

    // ---- MIDI
    // Drops what the receive switches filter and messages with a data byte
    // of 0x80 or more; the rest drives the Kinetra sources.
    void ProcessMidiMessage(uint8_t status, uint8_t data1, uint8_t data2, VstInt32 deltaFrames) override;
    bool IsMidiFiltered(uint8_t status, uint8_t data1, uint8_t data2);
    void DispatchMidiMessage(uint8_t status, uint8_t data1, uint8_t data2, VstInt32 deltaFrames);
    // Clears the held notes; the gate sources keep their values.
    void ResetNoteState();
    // Gives back the working memory of a state block that neither the type
    // in use nor the one fading out works in (left by types chosen only while
    // the unit was being set up). On the host's thread, never on the audio
    // thread.
    void ReleaseUnusedWork();
    // Every controller back to 0 (the bipolar Kinetra controllers to their
    // centre), damper up, pitch bend centred, no channel pressure.
    void ResetAllControllers();
    // MIDI settings 0-3: the controller bytes of the Kinetra CC sources 9-12
    // (bits 0-6 the controller, 127 none; bit 7 bipolar); 4-7: the receive
    // switches for controllers, program changes, channel pressure and a
    // fourth one that is only kept; 8: the key-focus flag (always set to 1).
    void SetMidiSetting(int32_t index, int32_t value);
    int32_t GetMidiSetting(int32_t index);
    // "CC 1:Modulation" and the like; "CC None" from controller 96 on. The
    // text takes limit bytes (at most 24 characters are written).
    static void GetCcName(int32_t controller, char* text, VstInt32 limit);
    // The name of Kinetra source 0-12 into a text of kFxTextSize bytes;
    // other sources leave the text as it is.
    void GetKinetraSourceName(int32_t source, char* text);

    // ---- switches and flags
    void EnableOnOffSwitch();
    void DisableOnOffSwitch();
    bool IsActive() const { return m_active.load(std::memory_order_relaxed) != 0; }
    bool IsInProcess() const { return m_inProcess.load(std::memory_order_relaxed) != 0; }
    // Set by the plugin from its own host detection; the panels read it.
    void SetRavelcoreHost(bool ravelcore) { m_ravelcoreHost.store(ravelcore ? 1 : 0, std::memory_order_relaxed); }
    bool IsRavelcoreHost() const { return m_ravelcoreHost.load(std::memory_order_relaxed) != 0; }

    // ---- texts
    // The current DSP's text of parameter index for value, cut to fit a
    // buffer of limit bytes; false when nothing was written.
    bool GetParameterDisplayValue(VstInt32 index, float value, char* text, VstInt32 limit);
    // Request 3 (an FxDisplayTextRequest): GetParameterDisplayValue; 1. Others 0.
    VstIntPtr OnVendorRequest(VstInt32 request, VstInt32 index, void* record);
    // The set canParameterBeAutomated and the exported description share.
    static bool IsParameterAutomatable(VstInt32 index);

    // ---- VST 2.4 operations
    float getParameter(VstInt32 index) override;
    void getParameterName(VstInt32 index, char* text) override;
    void getParameterLabel(VstInt32 index, char* text) override;
    void getParameterDisplay(VstInt32 index, char* text) override;
    bool string2parameter(VstInt32 index, char* text) override;
    bool canParameterBeAutomated(VstInt32 index) override;
    bool getInputProperties(VstInt32 index, VstPinProperties* properties) override;
    bool getOutputProperties(VstInt32 index, VstPinProperties* properties) override;
    bool getEffectName(char* name) override;
    bool getVendorString(char* text) override;
    bool getProductString(char* text) override;
    VstInt32 getVendorVersion() override;
    VstInt32 canDo(char* text) override;

private:
    template <bool Adding>
    void ProcessBlock(float** inputs, float** outputs, VstInt32 frames);
    void UpdateHostTempo();
    void UpdateTypeFade(int32_t frames);
    // A name or unit text of the current DSP; empty for an index outside 0..63.
    void GetDspText(VstInt32 index, char* text, void (CZ7163FxDsp::*get)(int32_t, char*));
    void FinishFadeOut();

    // The parameter write behind DoSetParameter. `dsp` is the DSP that the
    // unit treats as current; `bound` says whether it takes parameters other
    // than the on/off switch.
    float SetParameterOn(CZ7163FxDsp* dsp, bool bound, int32_t index, float value, int32_t sampleOffset);
    float StoreParameter(int32_t index, float value);
    // Resets or reinitialises dsp and loads its parameters (defaults or the
    // edit buffer), switched off; then makes it the current, bound DSP and
    // loads it again while parameter writes overlapped the load.
    void LoadAndBind(CZ7163FxDsp* dsp, bool useDefaults, bool reinitialise);
    void ApplyParametersToDsp(CZ7163FxDsp* dsp, bool useDefaults, bool reinitialise);
    void LoadEditBufferInto(CZ7163FxDsp* dsp);

    // Kinetra sources: writes value into every value parameter whose
    // selector names the source, straight into `target` (a DSP being
    // loaded) or, with none, as DoSetParameter does.
    void SetKinetraSourceValue(CZ7163FxDsp* target, int32_t source, float value);
    void SetKinetraCcSource(CZ7163FxDsp* target, int32_t controller, int32_t value);

    void OnNoteOn(int32_t note, int32_t velocity);
    void OnNoteOff(int32_t note);
    void OnControlChange(int32_t controller, int32_t value);
    void OnGenericControlChange(int32_t controller, int32_t value);
    void OnProgramChange(int32_t program);
    void OnChannelPressure(int32_t pressure);
    void OnPitchBend(int32_t lsb, int32_t msb);

    // Program and chunk steps, under the lock.
    void SetCurrentProgramNumber(int32_t program);
    void LoadProgramChunk(const FxProgram& record);
    void LoadBankChunk(const FxBankChunk& chunk);

    void SetProgramLocked(int32_t program);
    void PublishShownState() override;
    bool CreateParts(const FxUnitParts& parts);
    void DeleteParts();

    // DSPs and their state blocks.
    CZ7163FxDsp* m_pDsps[kFxNumTypes] = {};
    FxDspState* m_pStates[2] = {};
    int32_t m_iBlockIndex = 0;
    // Set by the first resume: a type chosen from then on brings its block's
    // working memory in at once (before, the resume does it for the types
    // then in use, so the changes made while an instance is set up cost none).
    bool m_bCommitWork = false;
    bool m_bReady = false;
    std::atomic<CZ7163FxDsp*> m_pCurrentDsp{nullptr};

    // Type change (under the lock, except the atomics, which parameter
    // writes read without it).
    CZ7163FxDsp* m_pFadingDsp = nullptr;
    int32_t m_iFadeCounter = 0;
    std::atomic<float> m_fadeValue{0.0f};  // 1.0 while a change holds the DSPs off
    std::atomic<uint8_t> m_bound{0};       // the current DSP is bound and loaded
    bool m_bStoredUseDefaults = false;
    int32_t m_iDeferredCode = 0;           // 0: none
    bool m_bDeferredUseDefaults = false;
    std::atomic<uint8_t> m_inProcess{0};
    float m_fLastHostTempo = 120.0f;       // 19.0: none received since the DSP was loaded
    // Counts parameter writes, so that a reload can tell it overlapped one.
    std::atomic<uint32_t> m_parameterWrites{0};

    // What the editors show (written under the lock, read by anyone). A
    // peak whose read flag is set starts again from the next publication;
    // the bands follow a sequence number that is odd while they change.
    std::atomic<float> m_shownPeak[kNumShownPeaks] = {};
    std::atomic<uint8_t> m_shownPeakRead[kNumShownPeaks] = {};
    std::atomic<uint32_t> m_shownSequence{0};
    std::atomic<int32_t> m_shownCode{0};
    std::atomic<int32_t> m_shownBandCount{0};
    std::atomic<float> m_shownBands[kMaxShownBands][5] = {};

    // Programs. Parameter words and type codes are read and written with
    // FxLoad/FxStore; names only under the lock.
    FxProgram m_edit{};
    FxProgram m_stored{};
    FxBankChunk m_bank{};
    std::atomic<int32_t> m_currentProgram{0};
    // What GetChunk hands out, and where SetChunk checks a bank before
    // taking it (under the lock).
    FxProgram m_presetChunk{};
    FxBankChunk m_bankChunk{};
    FxBankChunk m_bankCheck{};

    // MIDI state, read and written with FxLoad/FxStore.
    uint8_t m_ccValue[128] = {};
    uint8_t m_noteVelocity[128] = {};
    int32_t m_iHeldNotes = 0;
    int32_t m_iDamper = 0;
    int32_t m_iPressure = 0;
    int32_t m_iBend = 8192;
    std::atomic<uint8_t> m_resettingControllers{0};

    std::atomic<uint8_t> m_editorTypeChange{0};
    std::atomic<uint8_t> m_panelVariantLatch{0};
    std::atomic<uint8_t> m_active{1};
    std::atomic<uint8_t> m_ravelcoreHost{0};
};

// Creates and initialises a unit that calls audioMaster for everything it
// asks of its host, and gives it its editor. Null when either step fails
// (the reason goes to the debug trace). The AEffect's object leads back to
// the unit; its owner deletes the unit.
AEffect* CreateEffectUnit(audioMasterCallback audioMaster);
AEffect* CreateEffectUnit(audioMasterCallback audioMaster, const FxUnitParts& parts);

}  // namespace trov::z7163

// Descriptions of the unit's 64 parameters for callers that create no unit;
// the plugin library exports them.
extern "C" {
__attribute__((visibility("default"))) int32_t Z7163GetNumParameters();
__attribute__((visibility("default"))) void Z7163GetParameterAutomatable(int32_t index, bool* automatable);
__attribute__((visibility("default"))) void Z7163GetParameterName(int32_t index, char* name);
}
