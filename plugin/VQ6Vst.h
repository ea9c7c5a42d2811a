// CVQ6Vst: the synthesizer plugin object.
//
// One object per plugin instance. It owns the tone generator, the two
// multi-effect units, its editor, the sound library and the audition
// player, and holds the whole data image (all banks, the global data, the
// edit buffers, the interface state) inside itself.
//
// Life: the entry point constructs it, runs Initialize (the second step)
// and checks that it has an editor; effClose deletes it. The operations are
// spread over files by what they do:
//   VQ6Vst.cpp          construction, Initialize, destruction, the
//                       process-wide objects and the identity operations
//   VQ6Process.cpp      audio blocks, suspend, resume, sample rate, block size
//   VQ6Midi.cpp         MIDI from the host and from the audition player:
//                       reception switches, routing, held-note tracking
//   VQ6ControllerMap.cpp  the controller map and the virtual-patch controllers
//   VQ6Params.cpp       the parameter model as the host and the pages see it
//   VQ6EditPath.cpp     how a value changes: the setters of the host, the
//                       pages and resets, their side effects, the modified
//                       state and the interface state
//   VQ6EditBuffer.cpp   sending the edit buffer to the engine and the units
//   VQ6EffectHost.cpp   what the effect units ask of their host, the effect
//                       switches and the exchange of the two effect programs
//
// Threads. The instance lock (recursive) is held by the audio entry points,
// suspend, resume and the rate and block-size calls, and by what the
// parameter, MIDI and program Parts name. m_bInProcess tells the editor's
// idle loop that a block is being rendered.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstddef>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "framework/TgxLocks.h"
#include "framework/TgxSeqPlayer.h"
#include "platform/vst2/audioeffect.h"
#include "plugin/VQ6AuditionPlayer.h"
#include "plugin/VQ6EditorLink.h"
#include "plugin/VQ6MidiTracking.h"
#include "plugin/VQ6ParamTables.h"
#include "plugin/VQ6ParamText.h"
#include "plugin/VQ6Records.h"
#include "plugin/VQ6SoundLibrary.h"
#include "plugin/VQ6ThreadFlag.h"

namespace brevilon::tonegen {
class CVQ6TG;
}
namespace trov::z7163 {
class CZ7163FxVst;
}

namespace VQ6 {

constexpr int32_t kNumPluginParams = 241;  // 109 program, 2 x 64 effect, 4 extra
constexpr int32_t kNumFxUnits = 2;
constexpr int32_t kFirstFxParam[kNumFxUnits] = {109, 173};
constexpr int32_t kFxBankResourceId = 400;
constexpr int32_t kTemplateProgramResourceId = 301;
constexpr int32_t kPreRollBlock = 256;
constexpr float kMinSampleRate = 8000.0f;
constexpr float kMaxSampleRate = 384000.0f;
constexpr float kMinTempo = 20.0f;
constexpr float kMaxTempo = 400.0f;
constexpr float kDefaultTempo = 120.0f;
constexpr VstInt32 kTimeInfoFilter = kVstTempoValid | kVstTransportChanged;

extern const char* const kEffectName;  // "Brevilon"
extern const char* const kVendorName;  // "Trov"
constexpr VstInt32 kVendorVersion = 0x02030000;

class CVQ6Vst : public AudioEffectX,
                public CTgxSeqPlayerListener,
                public trov::z7163::QBSoundListProvider,
                public trov::z7163::QBAuditionPlayerProvider,
                public trov::z7163::QBAuditionMidiProcessor,
                public trov::z7163::QBSoundProvider
{
public:
    explicit CVQ6Vst(audioMasterCallback audioMaster);
    ~CVQ6Vst() override;

    CVQ6Vst(const CVQ6Vst&) = delete;
    CVQ6Vst& operator=(const CVQ6Vst&) = delete;

    // An instance holds its whole data image (about 1.5 MB), so it lives in
    // resident memory: a huge page where the system gives one, all of it
    // present when made, instead of hundreds of first-write page faults.
    static void* operator new(std::size_t size);
    static void* operator new(std::size_t size, std::align_val_t alignment);
    static void operator delete(void* p) noexcept;
    static void operator delete(void* p, std::align_val_t alignment) noexcept;

    // The second construction step; false leaves an object that is only
    // fit for deleting.
    bool Initialize();

    // ---- identity
    bool getEffectName(char* name) override;
    bool getProductString(char* text) override;
    bool getVendorString(char* text) override;
    VstInt32 getVendorVersion() override;
    VstInt32 canDo(char* text) override;
    bool getOutputProperties(VstInt32 index, VstPinProperties* properties) override;
    // True when the host is the AAX wrapper ("BrevilonAAX", exactly).
    bool IsHostAax() const { return m_bHostAax; }

    // ---- audio (VQ6Process.cpp)
    void processReplacing(float** inputs, float** outputs, VstInt32 frames) override;
    void process(float** inputs, float** outputs, VstInt32 frames) override;
    void suspend() override;
    void resume() override;
    void setSampleRate(float rate) override;
    void setBlockSize(VstInt32 frames) override;
    // One block: host tempo, audition, tone generator, effect units 1 and 2
    // while switched on and active, output stage. Instance lock held.
    void ProcessBlock(float** outputs, VstInt32 frames);
    void Suspend();
    // Renders and throws away 0.1 s so that smoothing settles after resume.
    void PreRoll();
    void SetTempo(float bpm);
    float GetTempo() const { return m_fTempo; }
    bool IsInProcess() const { return m_bInProcess.load(std::memory_order_relaxed); }
    // Blocks rendered so far (wrapping): the editor's idle loop sleeps while
    // it stands still and nothing else happens.
    uint32_t BlocksRendered() const { return m_iBlocksRendered.load(std::memory_order_relaxed); }
    float GetSampleRate() const { return sampleRate; }
    // Frames the last pre-roll rendered (whole blocks of kPreRollBlock).
    int32_t GetLastPreRollFrames() const { return m_iLastPreRollFrames; }
    VstInt32 GetBlockSize() const { return blockSize; }

    // ---- parameter model (VQ6Params.cpp)
    // A type and index outside the tables give the neutral result.
    bool IsParamIndexValid(int32_t type, int32_t index) const { return IsParamIndexInRange(type, index); }
    bool IsParamVisible(int32_t type, int32_t index) const;
    bool canParameterBeAutomated(VstInt32 index) override;
    // The row of types 0 and 3-7; null for others.
    const ParamInfo* GetParamInfo(int32_t type, int32_t index) const;
    int32_t GetVstParamIndex(int32_t type, int32_t index) const { return ParamToFlat(type, index); }
    // Display step of a value (types 0, 3, 4) and value of a step (0, 3, 4, 5).
    int32_t GetParamStep(int32_t type, int32_t index, float value) const;
    float GetParamValueFromStep(int32_t type, int32_t index, int32_t step) const;
    // The edit buffer's value (types 0-3): type 0 as its step when asked,
    // type 3 as the plain number.
    float GetParam(int32_t type, int32_t index, bool asStep) const;
    // The global data (types 4-7): type 4 the value or its step, type 5 the
    // micro tune of the current scale type in cents, 6 and 7 the byte.
    float GetGlobalParam(int32_t type, int32_t index, bool asStep) const;
    bool IsParamValueEqual(int32_t type, int32_t index, float value, int32_t step) const;
    // Texts, cut to size bytes (terminator included).
    void GetParamName(int32_t type, int32_t index, char* text, std::size_t size = kParamTextSize);
    void GetParamLabel(int32_t type, int32_t index, char* text, std::size_t size = kParamTextSize);
    void FormatParam(int32_t type, int32_t index, char* text, std::size_t size = kParamTextSize);
    void FormatParamValue(int32_t type, int32_t index, char* text, std::size_t size = kParamTextSize);
    void FormatGlobalParam(int32_t type, int32_t index, char* text, std::size_t size = kParamTextSize);
    // " (detail)" of program parameter index; false leaves text untouched.
    bool FormatParamDetail(int32_t index, char* text, std::size_t size = kParamTextSize);
    // The short text of a step for the edit page's small displays.
    void FormatVirtualPatchSource(int32_t type, int32_t index, int32_t step, char* text,
                                  std::size_t size = kParamTextSize);
    VirtualPatchControllers GetVirtualPatchControllers() const;
    // The host's view: flat indices 0-240.
    void setParameter(VstInt32 index, float value) override;
    float getParameter(VstInt32 index) override;
    void getParameterName(VstInt32 index, char* text) override;
    void getParameterLabel(VstInt32 index, char* text) override;
    void getParameterDisplay(VstInt32 index, char* text) override;
    // Stores a program parameter's value in the edit buffer, sends it to the
    // tone generator and marks it for the editor.
    void StoreProgramParam(int32_t index, float value);

    // ---- MIDI (VQ6Midi.cpp)
    VstInt32 processEvents(VstEvents* events) override;
    // One short message: reception switches, the tone generator, both
    // units (program changes excepted), then the plugin's own reaction.
    void ProcessMidiMessage(uint8_t status, uint8_t data1, uint8_t data2, int32_t sampleOffset);
    void TrackMidiMessage(uint8_t status, uint8_t data1, uint8_t data2, int32_t sampleOffset);
    void HandleControlChange(int32_t controller, int32_t value);
    void ClearMidiTracking();
    void ClearControllerState() { ClearMidiTracking(); }
    const MidiTrackingState& GetMidiTracking() const { return m_midi; }
    // All notes off: tracking, the units' held notes, the keyboard display;
    // all sound off also releases every voice.
    void AllNotesOff();
    void AllSoundOff();
    void ResetAllControllers();
    // A received program change selects a sound through
    // SelectSoundIndex (VQ6ProgramSelect.cpp).

    // ---- controller map (VQ6ControllerMap.cpp)
    void ApplyControllerToParam(int32_t controller, int32_t value);
    // Controller c (0-95) drives parameter p; one controller per parameter
    // and one parameter per controller. c = 255 (kNoParameter): p loses its
    // controller.
    void AssignController(int32_t parameter, int32_t controller);
    int32_t FindControllerForParam(int32_t parameter) const;
    int32_t GetControllerMapEntry(int32_t controller) const;
    // After a change of global row 6-9 ("Virtual Patch Src MIDI n CC").
    void SetVirtualPatchMidiCc(int32_t row, int32_t controller);
    bool OnSeqPlayerMidi(const uint8_t* bytes, int32_t length, int32_t sampleOffset) override;
    void SendMidi(uint8_t status, uint8_t data1, uint8_t data2, int32_t sampleOffset, bool lock) override;
    void AllSoundOff(bool lock) override;
    void AllNotesOff(bool lock) override;
    bool IsReady() override;

    // ---- edit path (VQ6EditPath.cpp)
    // The setters take the instance lock (the host's setParameter, the
    // pages, the effect units' automation and the controller map may run on
    // different threads). A value equal to the stored one changes nothing.
    // Program parameters and extra values (types 0 and 3) by value or by
    // display step; noAutomation keeps the change from the host.
    void SetParamValue(int32_t type, int32_t index, float value);
    void SetParamStep(int32_t type, int32_t index, int32_t step, bool noAutomation = false);
    // Effect parameters (types 1 and 2): the unit quantises the value.
    void SetEffectParam(int32_t type, int32_t index, float value);
    // Global values (types 4-7): never reported to the host, never modify
    // the edit buffer.
    void SetGlobalParamStep(int32_t type, int32_t index, int32_t step);
    void SendGlobalParamToTG(int32_t type, int32_t index, float value);
    // The side effects of one parameter; value is the display step (types
    // 0 and 3-9) or the stored effect value truncated (types 1 and 2).
    void OnParameterChanged(int32_t type, int32_t index, int32_t value);
    bool ResetGlobalParam(int32_t type, int32_t index);
    bool ResetParamToStored(int32_t type, int32_t index);
    void SetModified(bool modified);
    bool IsModified() const { return m_data.modified != 0; }
    // Interface state rows 0-31 (others are ignored and read as 0).
    void SetUiState(int32_t row, int32_t value, bool onlyIfChanged);
    // Under the instance lock.
    int32_t GetUiState(int32_t row);
    void SetEditorPage(int32_t value);
    int32_t GetEditorPage() const { return m_iEditorPage; }
    void SetControllerAssignMode(bool on);
    bool IsControllerAssignMode() const { return m_bCcAssignMode.load(std::memory_order_relaxed); }
    // The compare buffer was dropped for an edit made while comparing.
    bool IsComparePending() const { return m_bComparePending; }

    // ---- edit buffer (VQ6EditBuffer.cpp)
    // Sends the whole edit buffer and the global data to the tone generator
    // and the effect programs to both units, then reads those back.
    void ApplyEditBuffer();
    void ApplyGlobalRecord();
    // The edit buffer against the stored program (compared values only).
    // A difference found while "Compare" is on ends the comparison, keeping
    // the edit.
    bool IsEditBufferUnchanged();
    // The units' current programs into the edit buffer's effect programs.
    void SyncEffectProgramsFromUnits();
    // The tone generator's chord memory into the edit buffer.
    void SyncChordMemoryFromTG();

    // ---- effect units (VQ6EffectHost.cpp)
    static VstIntPtr VSTCALLBACK HostCallbackForEffect(AEffect* effect, VstInt32 opcode, VstInt32 index,
                                                       VstIntPtr value, void* ptr, float opt);
    VstIntPtr OnEffectRequest(int32_t unit, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);
    trov::z7163::CZ7163FxVst* GetFxUnit(int32_t unit) const
    {
        return (unit >= 0 && unit < kNumFxUnits) ? m_pFxUnits[unit] : nullptr;
    }
    // The unit's On/Off parameter is on / its global effect switch is on.
    bool IsFxActive(int32_t unit) const { return m_bFxActive[unit].load(std::memory_order_relaxed); }
    bool IsFxSwitchOn(int32_t unit) const { return m_bFxSwitch[unit].load(std::memory_order_relaxed); }
    void SetFxActive(int32_t unit, bool active);
    void SetFxSwitch(int32_t unit, bool on);
    // Starts the countdown after which a unit switched off is reset.
    void StartFxOffCountdown(int32_t unit);
    // Samples left of that countdown; -1 when none runs.
    int32_t GetFxOffCount(int32_t unit) const
    {
        return (unit >= 0 && unit < kNumFxUnits) ? m_iFxOffCount[unit] : -1;
    }
    // Message `message` of a unit's vendor-specific request.
    VstIntPtr OnEffectVendorSpecific(int32_t unit, VstInt32 message, VstIntPtr value, void* ptr);
    // The tool tip for effect parameter index of unit 1 or 2; unit -1 hides it.
    void NotifyEditorEffectParam(int32_t unit, int32_t index);
    // The global effect switches: all sound off, the unit's on/off lamp
    // follows; a unit switched off has its DSP reset.
    void SetEffect1Switch(bool on) { SetEffectSwitch(0, on); }
    void SetEffect2Switch(bool on) { SetEffectSwitch(1, on); }
    void SetEffectSwitch(int32_t unit, bool on);
    // Exchanges the two effect programs (types, parameters, Kinetra) and
    // applies the edit buffer.
    void SwapEffectPrograms();

    // ---- program selection and the edit buffer (VQ6ProgramSelect.cpp)
    // The host's program n is sound n of the library. setProgram is ignored
    // within kSetChunkQuietMs of a setChunk (a host restoring a project
    // would otherwise overwrite the state with a stale program number).
    void setProgram(VstInt32 program) override;
    // As published with the parameters (a program change received as MIDI
    // moves it on the audio thread).
    VstInt32 getProgram() override;
    void getProgramName(char* name) override;
    void setProgramName(char* name) override;
    bool copyProgram(VstInt32 destination) override;
    // Selects sound n: its program record (verified) becomes the edit
    // buffer and the stored program, applied; the compare buffer, the chord
    // backup and the chord edit mode are cleared. The current sound again,
    // a sound outside the library, or one whose record cannot be read or
    // is unsound change nothing; false then. Holds the instance lock.
    bool SelectSoundIndex(int32_t index);
    bool SelectSoundIndex(int32_t /*bank*/, int32_t index, bool /*flag*/) { return SelectSoundIndex(index); }
    // The program record of sound n, verified and brought into range, as
    // the selection reads it; false, out untouched, when there is none.
    // Reads no file (the library cached it when it scanned).
    bool ReadSoundProgram(int32_t index, ProgramRecord& out) const;
    // Puts a program record (exactly one ProgramRecord, sound) into the edit
    // buffer and applies it; the stored program stays. False changes nothing.
    bool ApplyProgramData(const void* record, std::size_t size);
    // The defaults (the image, or the edit buffer: the template program),
    // applied when asked.
    void InitAllData(bool apply);
    void InitEditBuffer(bool apply, bool keepStored, bool updateModified);
    // The stored program back into the edit buffer; false when they did not
    // differ.
    bool RevertToStored();
    // The edit buffer into program 0-127 of bank 0-3; false for others.
    bool WriteProgramToBank(int32_t bank, int32_t program);
    void SetProgramName(const char* text);
    // The edit buffer's name (fromEditBuffer) or sound n's; 17 characters
    // and a terminator. True.
    bool GetSoundName(int32_t bank, int32_t index, char* text, bool fromEditBuffer);
    void GetProgramInfoText1(char* text);
    void SetProgramInfoText1(const char* text);
    void SetProgramInfoText2(const char* text);
    void SetProgramTag(int32_t id);
    // (-1, -1) the edit buffer's tag; bank 0-3 and program 0-127 that
    // program's; -1 otherwise.
    int32_t GetProgramTag(int32_t bank, int32_t program) const;
    // Long tag names, up to kTagNameSize bytes with the terminator.
    static constexpr std::size_t kTagNameSize = 32;
    void GetTagName(int32_t id, char* text) const;
    void GetCurrentTagName(char* text) const;
    bool GetProgramTagNameAt(int32_t bank, int32_t index, char* text, bool fromBank) const;
    void SetCategoryName(int32_t index, const char* text);
    // The next or previous sound with the edit buffer's tag, wrapping
    // round; false (with a message when an editor exists) when there is none.
    bool SelectNextSoundInCategory();
    bool SelectPrevSoundInCategory();
    bool IsCurrentSoundFactory() const;
    // "Save" over the current sound's file: only when the edit buffer came
    // from that sound (and may have been edited since) and it is no factory
    // sound. Call with the instance lock held.
    bool CanSaveOverCurrentSound() const;
    // The edit buffer is what the current sound's file holds now (saved
    // there or read from it): the stored program, unmodified.
    void TakeEditBufferAsCurrentSound();
    int32_t GetVoiceActivity(int32_t voice) const;
    // An updateDisplay for the host: now, or at the next flush.
    void RequestUpdateDisplay(bool now);
    // updateDisplay and ioChanged reach the host at once only on a host
    // thread outside processing; raised elsewhere they wait for the host's
    // next idle or other call outside processing (VQ6HostNotices.cpp).
    bool updateDisplay() override;
    bool ioChanged() override;
    VstIntPtr dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) override;
    // Whether the calling thread may call the host now.
    bool MayCallHostNow() const;
    // Marks the calling thread as processing this instance for a scope (a
    // block or an event list).
    class ProcessingScope
    {
    public:
        explicit ProcessingScope(CVQ6Vst& plugin);
        ~ProcessingScope();
        ProcessingScope(const ProcessingScope&) = delete;
        ProcessingScope& operator=(const ProcessingScope&) = delete;
    };
    void FlushDisplayUpdate();
    bool IsUpdateDisplayPending() const { return m_bUpdateDisplayPending.load(std::memory_order_relaxed); }
    // Chord memory. The built-in chord sets: kNumChordSets of 128 bytes.
    static constexpr int32_t kNumChordSets = 16;
    static const uint8_t* GetChordSet(int32_t n);
    void SetChordMemory(const uint8_t* chord);
    void SetChordMemoryNote(int32_t note, int32_t value);
    void LoadChordMemoryPreset(int32_t n);
    void CommitChordMemoryEdit();
    void RevertChordMemory();
    // 128 bytes: the edit buffer's chord after reading the engine's back.
    const uint8_t* GetChordMemoryRecord();
    bool IsChordEdited() const { return m_bChordEdited; }
    const uint8_t* GetChordBackup() const { return m_aChordBackup; }

    // ---- state chunks (VQ6Chunks.cpp)
    // The host saves and restores the plugin through these alone: a
    // program as one ProgramRecord, a bank as the whole image with its body
    // deflated. getChunk hands out a copy owned by the instance, valid until
    // the next getChunk.
    VstInt32 getChunk(void** data, bool isPreset) override;
    VstInt32 setChunk(void* data, VstInt32 size, bool isPreset) override;
    VstInt32 GetChunkData(void** data, bool isPreset);
    // 1 when the chunk was taken; 0 when it was refused, and then nothing
    // has changed. Never asks the user anything. verifyOnly checks the whole
    // chunk (a bank inflated) as a load would, and applies nothing.
    int32_t SetChunkData(const void* data, VstInt32 size, bool isPreset, bool verifyOnly = false,
                         SizeQuestion question = SizeQuestion::Reject);
    // The edit buffer as a program record (chord and effect programs read
    // back first), with the program-chunk header when asked.
    int32_t GetProgramRecord(ProgramRecord& out, bool withHeader);
    // Takes a checked image (see CheckAllDataRecord) whole.
    void ApplyAllData(const AllDataRecord& record);
    static constexpr uint32_t kSetChunkQuietMs = 200;
    int32_t GetSetChunkCount() const { return m_iSetChunkCount.load(std::memory_order_relaxed); }

    // ---- files (VQ6Files.cpp)
    // Own data files are exactly one record; fxp and fxb files carry a
    // state chunk. Every reader checks the whole file first: false changes
    // nothing. verifyOnly checks without applying. Writers replace the
    // target through a temporary file (a failed save keeps the old file).
    enum
    {
        kFileKindAllData = 0,
        kFileKindBank = 1,
        kFileKindProgram = 2,
        kFileKindGlobal = 3,
        kFileKindControllerMap = 4,
        kFileKindFxb = 5,
        kFileKindFxp = 6,
    };
    enum
    {
        kLastPathExportFolder = 0,
        kLastPathProgram = 1,
        kLastPathControllerMap = 2,
    };
    static constexpr int32_t kFirstFactoryProgramId = 300;
    static constexpr int32_t kNumFactoryPrograms = 20;
    static constexpr std::size_t kFxpImageSize = 60 + sizeof(ProgramRecord);
    // The kind of a file by its extension (case ignored), or -1; while the
    // browser is open only fxb and all-data files are recognised. Reads the
    // browser row under the instance lock: a chunk the host sets rewrites it.
    int32_t GetFileKind(const char* name);
    // A record of kind 0-4 (the whole file) checked and, unless verifyOnly, applied.
    // `question` answers an all-data image of another size (the user's own
    // loads ask); a check (verifyOnly) passes it, as the load may take it.
    bool LoadDataRecord(int32_t kind, const void* data, std::size_t size, bool verifyOnly,
                        SizeQuestion question = SizeQuestion::Reject);
    bool ReadDataFile(int32_t kind, const char* path, bool verifyOnly, SizeQuestion question = SizeQuestion::Reject);
    // Whether the last load that asked the "Data Compatibility" question was
    // refused by the user (Cancel), not for a fault of the data.
    bool WasLoadDeclined() const { return m_bLoadDeclined.load(std::memory_order_relaxed); }
    // Also remembers the path as the program path on success.
    bool LoadProgramFile(const char* path, bool verifyOnly);
    bool ApplyBankData(const void* record, std::size_t size);
    bool ApplyControllerMapData(const void* record, std::size_t size);
    bool ApplyGlobalData(const void* record, std::size_t size);
    bool GetProgramFileImage(ProgramRecord& out);
    bool SaveProgramFile(const char* path);
    bool WriteBankProgramFile(const char* path, int32_t bank, int32_t n);
    void GetGlobalFileImage(GlobalRecord& out);
    bool SaveGlobalFile(const char* path);
    void GetControllerMapImage(ControllerMapRecord& out);
    bool SaveControllerMapFile(const char* path, bool remember);
    // The default bank "Brevilon.fxb", and when it loaded the default
    // controller map "Brevilon.cmap", from the per-user product folder,
    // else the common one; false when no bank loaded.
    bool LoadDefaults();
    bool LoadDefaultBank();
    bool LoadDefaultControllerMap();
    bool SaveDefaultControllerMap();
    // The 128 programs of a bank as program files "NNN <name>.vq6prog" into
    // a new folder of the user presets folder named by the export-folder
    // path; the folder, or "" when none could be made.
    std::string ExportAllPrograms(int32_t bank);
    std::string& LastPath(int32_t entry) { return m_lastPaths[entry]; }
    // fxp (program) and fxb (bank) images: a file counts as loaded only
    // when its chunk was taken.
    bool LoadChunkFromMemory(const void* image, std::size_t size, bool program, bool verifyOnly,
                             SizeQuestion question = SizeQuestion::Reject);
    bool LoadChunkFile(const char* path, bool program, bool verifyOnly = false,
                       SizeQuestion question = SizeQuestion::Reject);
    static void BuildFxpImage(const ProgramRecord& chunk, uint8_t (&out)[kFxpImageSize]);
    // The edit buffer as an fxp file.
    bool SaveChunkFile(const char* path);
    // A factory resource ("AFxP" program or "AFxB" bank) of the library.
    bool LoadFactoryResource(int32_t id, bool program, bool verifyOnly);
    // Factory program 0-19 into the edit buffer.
    bool LoadFactoryProgram(int32_t n);

    // ---- section records for copy, paste and swap (VQ6Sections.cpp)
    // Getters return the record's size (16, 16, 24), 0 for a section number
    // outside its range. Pasters ignore such numbers; values that are not
    // numbers take the default, all are clamped to 0..1; records with bad
    // texts or non-numbers inside are refused (false). Each paste applies
    // the whole edit buffer.
    int32_t GetVcoSettings(float* out, int32_t n);
    int32_t GetEgSettings(float* out, int32_t n);
    int32_t GetMgSettings(float* out, int32_t n);
    void PasteVcoSettings(const void* record, int32_t n);
    void PasteEgSettings(const void* record, int32_t n);
    void PasteMgSettings(const void* record, int32_t n);
    bool PasteEffectProgram(const void* record, int32_t n);
    // verify: the program-chunk header check first.
    bool PasteProgram(const void* record, std::size_t size, bool verify);
    bool PasteBank(const void* record, std::size_t size);
    void SwapEgSettings();
    void SwapMgSettings();

    // ---- sound library and audition
    trov::z7163::SoundDatasource* GetSoundList() override { return m_pSoundList; }
    trov::z7163::AuditionPlayer* GetAuditionPlayer() override { return m_pAuditionPlayer; }
    // Under the instance lock: a program change received as MIDI moves it on
    // the audio thread.
    int32_t GetCurrentSound() override
    {
        InstanceLock lock(*this);
        return curProgram;
    }
    // Takes over `player` (the old one is deleted); null keeps the old one.
    void SetAuditionPlayer(trov::z7163::AuditionPlayer* player);
    void SelectSound(int32_t index) override { setProgram(index); }
    // numPrograms from the sound library: its size, at least 1.
    void UpdateNumPrograms();

    // ---- the program list (VQ6ProgramList.cpp)
    // The name of sound n, at most 17 characters; text untouched when there
    // is no sound n. True.
    bool getProgramNameIndexed(VstInt32 category, VstInt32 index, char* text) override;
    // Sound n's name into text (kProgramNameMaxChars and a terminator);
    // false, text untouched, when there is no sound n.
    bool GetSoundName(int32_t index, char* text);
    // Rescans the sound library (favourites and map kept by path); the
    // current program follows its sound to its new number; the host is told
    // of a new number of programs and asked to show the names again. GUI
    // thread.
    void ReloadSoundLibrary();
    // The sound a MIDI program change 0..127 selects through the
    // program-change map, or -1. For the MIDI path, which holds the instance
    // lock: reads no file, allocates nothing, takes no other lock.
    int32_t GetProgramChangeSound(int32_t program) const;
    // The program record of sound n as the library read it when it scanned;
    // false, out untouched, when there is none. Reads no file: fit for the
    // audio thread, which holds the instance lock as every caller must.
    bool GetSoundRecord(int32_t index, ProgramRecord& out) const;

    // ---- parts
    brevilon::tonegen::CVQ6TG* GetToneGenerator() const { return m_pTG; }
    AllDataRecord& Data() { return m_data; }
    const AllDataRecord& Data() const { return m_data; }
    IVQ6EditorLink& EditorLink() { return m_pEditorLink ? *m_pEditorLink : m_nullLink; }
    CTgxMutex& InstanceMutex() { return m_instanceMutex; }
    AEffect* GetAEffect() { return &cEffect; }

    // Holds the instance lock for a scope. The outermost scope of a thread
    // publishes the host parameters as it lets the lock go (see
    // PublishHostParams).
    class InstanceLock
    {
    public:
        explicit InstanceLock(CVQ6Vst& plugin) : m_plugin(plugin) { m_plugin.LockInstance(); }
        ~InstanceLock() { m_plugin.UnlockInstance(); }
        InstanceLock(const InstanceLock&) = delete;
        InstanceLock& operator=(const InstanceLock&) = delete;

    private:
        CVQ6Vst& m_plugin;
    };

private:
    class OptionalInstanceLock;
    // The instance lock taken and let go by the scopes above; false when the
    // lock could not be had.
    bool LockInstance();
    void UnlockInstance();
    // What getParameter and getParameterDisplay read on threads that do not
    // hold the lock: the host parameters and the virtual-patch controllers
    // as the last holder of the lock left them. A chunk or a program change
    // rewrites the data image under the lock; a host reading meanwhile, on
    // any thread, gets whole values of before or after, and never waits.
    void PublishHostParams();
    // This thread holds the instance lock through InstanceLock.
    bool HoldsInstanceLock() const;
    bool CreateEffectUnits();
    void DeleteEffectUnits();
    void SendDefaultEffectPrograms();
    void LoadTemplateProgram();
    // The plugin whose effect units are being created on this thread.
    static thread_local CVQ6Vst* s_pConstructing;
    void RunEffectUnit(int32_t unit, float** outputs, VstInt32 frames);
    // The edit path's steps (VQ6EditPath.cpp).
    void DependentChange(int32_t index, float value);
    void ReportAutomation(int32_t flat, float value);
    int32_t ClampStep(int32_t type, int32_t index, int32_t step) const;
    void OnCompareChanged(bool on);
    void OnAuditionRiffChanged(int32_t phrase);
    void FollowHostTempo(bool auditionPlaying);
    // Sections (VQ6Sections.cpp).
    int32_t GetSectionValues(int32_t first, int32_t count, float* out);
    void PasteSectionValues(int32_t first, int32_t count, const void* record);
    void ApplyPastedEditBuffer();
    void SwapSections(int32_t first, int32_t count);
    // Chunks and selection (VQ6Chunks.cpp, VQ6ProgramSelect.cpp).
    VstInt32 BuildBankChunk(void** data);
    bool SelectSoundInCategory(bool forward);
    // A sound program record into the edit buffer, applied (lock held).
    void TakeProgramRecord(const ProgramRecord& record);

    // The data image.
    AllDataRecord m_data;
    std::string m_lastPaths[3];

    brevilon::tonegen::CVQ6TG* m_pTG = nullptr;
    AEffect* m_pFxEffects[kNumFxUnits] = {};
    trov::z7163::CZ7163FxVst* m_pFxUnits[kNumFxUnits] = {};
    std::atomic<bool> m_bFxActive[kNumFxUnits] = {};
    std::atomic<bool> m_bFxSwitch[kNumFxUnits] = {};
    int32_t m_iFxOffCount[kNumFxUnits] = {-1, -1};
    std::atomic<bool> m_bEffectsReady{false};

    CTgxMutex m_instanceMutex;
    // The scopes of InstanceLock held, and the thread holding them (written
    // under the lock).
    int32_t m_iLockDepth = 0;
    std::atomic<std::thread::id> m_lockOwner{};
    std::atomic<float> m_publishedParams[kNumPluginParams] = {};
    std::atomic<int32_t> m_publishedControllers[4] = {-1, -1, -1, -1};
    std::atomic<int32_t> m_publishedProgram{0};
    bool m_bCountedInstance = false;  // this instance holds a count of the process-wide objects
    bool m_bHoldsSkins = false;
    bool m_bHostAax = false;

    // MIDI tracking and the automation flags of the edit path.
    MidiTrackingState m_midi;
    bool m_bSkipCcDisplay = false;
    // Per thread: the value being applied came from the host / the next
    // setParameter is the echo of the plugin's own automation.
    FromHostFlag m_bFromHost;
    OwnAutomationFlag m_bOwnAutomation;
    bool m_bComparePending = false;
    bool m_bSwitchingCompare = false;  // the compare buffers are being exchanged
    // Written under the instance lock; the editor reads it on its threads.
    std::atomic<bool> m_bCcAssignMode{false};
    int32_t m_iEditorPage = 0;
    std::atomic<bool> m_bNoFxToolTip{false};

    float m_fTempo = kDefaultTempo;
    std::atomic<bool> m_bInProcess{false};
    std::atomic<uint32_t> m_iBlocksRendered{0};
    std::vector<float> m_vecWork;  // 2 x blockSize, sized at resume
    std::vector<float> m_preRoll;  // 2 x kPreRollBlock, made at construction
    int32_t m_iLastPreRollFrames = 0;

    // Program selection and chunks.
    bool m_bSoundSelected = false;  // curProgram names the sound in the edit buffer
    // The edit buffer was read from sound curProgram's file, not put there
    // from elsewhere (start, chunk, bank, program file, clipboard).
    bool m_bEditFromSound = false;
    std::atomic<bool> m_bLoadDeclined{false};  // see WasLoadDeclined
    // The size question for an all-data image: a check passes, the user's
    // load asks (and notes a Cancel), others refuse.
    bool VerifyImageSize(const DataFileHeader& header, RecordKind kind, bool verifyOnly, SizeQuestion question);
    std::atomic<bool> m_bUpdateDisplayPending{false};
    // Calls for the host kept until it may be called (kHostNotice...), and
    // the thread that processed this instance last.
    static constexpr uint32_t kHostNoticeDisplay = 1;
    static constexpr uint32_t kHostNoticeIo = 2;
    std::atomic<uint32_t> m_hostNotices{0};
    std::atomic<std::thread::id> m_processingThread{};
    bool TellHost(uint32_t notice);
    bool DeliverHostNotices(uint32_t notices);
    uint8_t m_aChordBackup[kNumControllers] = {};
    bool m_bChordEdited = false;
    ProgramRecord m_programChunk{};           // what getChunk hands out for a program
    std::vector<uint8_t> m_chunkOut;          // and for a bank
    std::atomic<uint32_t> m_dwLastSetChunkTime{0};
    std::atomic<int32_t> m_iSetChunkCount{0};

    trov::z7163::SoundDatasource* m_pSoundList = nullptr;
    trov::z7163::AuditionPlayer* m_pAuditionPlayer = nullptr;
    IVQ6EditorLink* m_pEditorLink = nullptr;
    IVQ6EditorLink m_nullLink;
};

// The VST 2.4 entry behind VSTPluginMain and main: null when the host does
// not answer its version, or when the plugin cannot be made.
AEffect* PluginEntry(audioMasterCallback audioMaster);
// Makes and initialises a plugin object; its AEffect, or null.
AEffect* createEffectInstance(audioMasterCallback audioMaster);

// The process-wide objects shared by every instance of the library.
struct ProcessWideState
{
    int32_t instanceCount;        // instances that passed the preferences step
    int32_t preferencesCreated;   // preferences objects made so far
    int32_t preferencesDeleted;   // and deleted
    bool chunkBufferExists;
    bool chunkMutexExists;
};
ProcessWideState GetProcessWideState();
// The chunk compression buffer and its lock, made by the first instance and
// kept until the library is unloaded.
constexpr std::size_t kChunkBufferSize = 1484000;
uint8_t* GetChunkBuffer();
CTgxMutex* GetChunkMutex();

}  // namespace VQ6
