// Program selection and the edit buffer. The host's program n is sound n of
// the sorted sound library; selecting it puts the sound's program record
// into the edit buffer and the stored buffer and pushes it into the tone
// generator and both effect units. Here too: the program's name, info
// texts and tag, the step to the next or previous sound of a category, the
// modified test's companions (revert, write to a bank), the defaults, the
// chord memory with its sixteen built-in chord sets, and the updateDisplay
// calls that tell the host its program list changed.
//
// The program record comes from what the library cached when it scanned,
// so a selection never reads a file (a MIDI program change selects on the
// audio thread). It is outside data all the same: its header must be that
// of a program file or a program chunk and its fields sound, or the
// selection changes nothing, program number included.
#include <cstring>
#include <string>

#include "framework/TgxUtil.h"
#include "plugin/VQ6DataFolders.h"
#include "plugin/VQ6ProgramTags.h"
#include "plugin/VQ6Vst.h"
#include "tonegen/TgEngine.h"

namespace VQ6 {
namespace {

// Controller number sent as a control change (status 0xB0) with value 0 on every selection, so the
// tracked wheel position starts again from zero for the new sound.
constexpr int32_t kModulationWheel = 1;
// Only banks 0 to 3 can be written or read by slot; IsBankSlot rejects every other bank number.
constexpr int32_t kWritableBanks = 4;
// Each note of a built-in chord set is stored at this velocity; every note a set does not hold
// stays 0.
constexpr uint8_t kChordVelocity = 127;

// The built-in chord sets, by the notes they hold at full velocity.
struct ChordSetNotes
{
    // How many leading entries of notes belong to the set, from 3 up to 8; entries past it are
    // zero and ignored.
    int count;
    int notes[8];
};
// For example, set 0 has count 3, so ChordSets writes 127 at indexes 60, 64 and 67 of sets[0] and
// leaves the rest 0.
constexpr ChordSetNotes kChordSetNotes[CVQ6Vst::kNumChordSets] = {
    {3, {60, 64, 67}},
    {4, {60, 64, 67, 69}},
    {4, {60, 64, 67, 70}},
    {4, {60, 64, 67, 71}},
    {3, {60, 63, 67}},
    {4, {60, 63, 67, 69}},
    {4, {60, 63, 67, 70}},
    {3, {60, 63, 66}},
    {3, {60, 64, 68}},
    {3, {60, 65, 67}},
    {4, {60, 65, 67, 70}},
    {5, {60, 64, 67, 71, 74}},
    {5, {60, 63, 67, 70, 74}},
    {6, {48, 58, 62, 65, 69, 74}},
    {6, {48, 55, 62, 63, 70, 77}},
    {8, {24, 36, 48, 60, 72, 84, 96, 108}},
};

// Expands the note lists into full per-note velocity arrays of kNumControllers bytes, indexed by
// note number, so GetChordSet can hand out a ready array; every listed note (108 at most here)
// must be below kNumControllers.
struct ChordSets
{
    uint8_t sets[CVQ6Vst::kNumChordSets][kNumControllers] = {};
    ChordSets()
    {
        for (int32_t n = 0; n < CVQ6Vst::kNumChordSets; ++n)
            for (int i = 0; i < kChordSetNotes[n].count; ++i)
                sets[n][kChordSetNotes[n].notes[i]] = kChordVelocity;
    }
};
// Built once during static initialisation; the pointers GetChordSet returns point into it and stay
// valid for the life of the process.
const ChordSets g_chordSets;

// A text into a caller's buffer of size bytes: at most maxChars bytes, cut
// on a character boundary, and a terminator.
void CopyOut(char* text, std::size_t size, std::size_t maxChars, const char* from)
{
    // The intermediate field is kInfoTextSize bytes, so size must not exceed it: memcpy reads size
    // bytes from field whatever the text length.
    char field[kInfoTextSize];
    SetRecordText(field, sizeof field, maxChars, from);
    std::memcpy(text, field, size);
}

bool FieldEquals(const char* a, const char* b, std::size_t size)
{
    // strncmp stops at the first terminator, so bytes after a name's terminator never make two
    // fields differ.
    return std::strncmp(a, b, size) == 0;
}

bool IsBankSlot(int32_t bank, int32_t program)
{
    // A slot is valid only when both the bank and the program index fall inside their ranges;
    // negative values fail.
    return bank >= 0 && bank < kWritableBanks && program >= 0 && program < kNumProgramsPerBank;
}

}  // namespace

// ---- the host's program list -------------------------------------------------

void CVQ6Vst::setProgram(VstInt32 program)
{
    // A host restoring a project sends its program number after the chunk;
    // the chunk holds the state, so the number is not taken.
    if (m_iSetChunkCount.load(std::memory_order_acquire) > 0 &&
        TgxGetTickCount() - m_dwLastSetChunkTime.load(std::memory_order_relaxed) < kSetChunkQuietMs)
        return;
    {
        // The selection and its state changes run under the instance lock; FlushDisplayUpdate is
        // called only after the lock is released.
        InstanceLock lock(*this);
        SelectSoundIndex(program);
    }
    // Calls updateDisplay only if a step left the pending flag set; SelectSoundIndex clears the
    // flag itself after its own updateDisplay.
    FlushDisplayUpdate();
}

void CVQ6Vst::getProgramName(char* name)
{
    if (!name)
        return;
    InstanceLock lock(*this);
    // The host gets at most kProgramNameMaxChars characters and a terminator.
    CopyOut(name, kProgramNameMaxChars + 1, kProgramNameMaxChars, m_data.edit.name);
}

void CVQ6Vst::setProgramName(char* name)
{
    if (!name)
        return;
    // The host's text is read no further than its name field.
    char text[kVstMaxProgNameLen + 1];
    // Zeroing first means the copy below is always terminated, even when the host's name fills the
    // whole limit.
    std::memset(text, 0, sizeof text);
    std::memcpy(text, name, strnlen(name, kVstMaxProgNameLen));
    {
        InstanceLock lock(*this);
        // SetProgramName cuts the text again, to kProgramNameMaxChars on a character boundary.
        SetProgramName(text);
    }
    FlushDisplayUpdate();
}

bool CVQ6Vst::copyProgram(VstInt32 destination)
{
    bool written = false;
    {
        InstanceLock lock(*this);
        // Writes the edit buffer into slot destination of the current bank; an out-of-range slot,
        // or a current bank outside 0 to 3, returns false and writes nothing.
        written = WriteProgramToBank(m_data.currentBank, destination);
    }
    FlushDisplayUpdate();
    return written;
}

// ---- selection ---------------------------------------------------------------

bool CVQ6Vst::ReadSoundProgram(int32_t index, ProgramRecord& out) const
{
    ProgramRecord record;
    // The record is a copy of what the library cached; no file is read here.
    if (!GetSoundRecord(index, record))
        return false;
    const DataFileHeader& h = record.header;
    const bool programFile = VerifyHeader(h, RecordKind::ProgramFile, SizeQuestion::Reject);
    // A chunk header is accepted only when its kind field already says program chunk and the full
    // check passes as well.
    const bool programChunk =
        h.kind == kKindProgramChunk && VerifyHeader(h, RecordKind::ProgramChunk, SizeQuestion::Reject);
    // On any failed check out is left untouched, so the caller's record and program number stay as
    // they were.
    if ((!programFile && !programChunk) || !IsProgramRecordSound(record))
        return false;
    // Clamping happens only after the record has passed the soundness test.
    ClampProgramRecord(record);
    out = record;
    return true;
}

bool CVQ6Vst::SelectSoundIndex(int32_t index)
{
    InstanceLock lock(*this);
    // Selecting the already selected index again returns false and resets nothing; before the
    // first selection, index == curProgram still passes.
    if (!m_pSoundList || !m_pTG || (index == curProgram && m_bSoundSelected) || index < 0 ||
        index >= m_pSoundList->GetSoundCount())
        return false;
    trov::z7163::SoundItem sound;
    ProgramRecord record;
    // Every check runs before any state changes, so a failed lookup leaves curProgram and the edit
    // buffer unchanged.
    if (!m_pSoundList->GetItem(index, sound) || !ReadSoundProgram(index, record))
        return false;
    IVQ6EditorLink& link = EditorLink();

    // A library selection always counts as bank 0, with the program number equal to the sound
    // index.
    curProgram = index;
    m_bSoundSelected = true;
    m_data.currentBank = 0;
    m_data.currentProgram = index;
    m_data.modifiedBank = 0;
    m_data.modifiedProgram = index;
    // Leaving compare mode: the UI flag is cleared and reported, and the compare buffer is zeroed.
    if (m_data.interfaceState[kUiCompare] != 0)
    {
        m_data.interfaceState[kUiCompare] = 0;
        link.MarkUiStateChanged(kUiCompare, 0);
    }
    m_bComparePending = false;
    std::memset(&m_data.compare, 0, sizeof m_data.compare);
    // Any chord memory edit in progress belongs to the old sound and is dropped along with its
    // backup.
    m_bChordEdited = false;
    if (GetUiState(kUiChordMemoryEdit) != 0)
        SetUiState(kUiChordMemoryEdit, 0, false);
    std::memset(m_aChordBackup, 0, sizeof m_aChordBackup);
    m_bSkipCcDisplay = true;

    // Voices are reset before the new record is applied, and the tracked modulation wheel is then
    // set to zero.
    m_pTG->ResetVoices();
    TrackMidiMessage(0xB0, kModulationWheel, 0, 0);

    TakeProgramRecord(record);
    // Set after TakeProgramRecord, because ApplyProgramData uses the same step and then marks the
    // buffer as not coming from a file.
    m_bEditFromSound = true;

    // The name comes from the library item, not from the record's own name field.
    SetProgramName(sound.name.c_str());
    SetUiState(kUiFileMode, 0, false);
    // updateDisplay is called here directly and the pending flag cleared, so the flush in
    // setProgram does not repeat it unless something sets the flag again.
    m_bUpdateDisplayPending.store(false, std::memory_order_relaxed);
    updateDisplay();

    // The stored copy is taken last, after the name and the applied programs are in the edit
    // buffer.
    m_data.stored = m_data.edit;
    SetModified(!IsEditBufferUnchanged());
    return true;
}

void CVQ6Vst::TakeProgramRecord(const ProgramRecord& record)
{
    InstanceLock lock(*this);
    m_data.edit = record;
    // The chord backup mirrors the incoming record, so RevertChordMemory after a committed edit
    // starts from this sound's chords.
    std::memcpy(m_aChordBackup, record.chord, sizeof m_aChordBackup);
    // Sound is stopped before the new record is pushed into the tone generator and the effect
    // units.
    AllSoundOff();
    ApplyEditBuffer();
    m_bUpdateDisplayPending.store(true, std::memory_order_relaxed);
    EditorLink().UpdateAllLayers();
}

bool CVQ6Vst::ApplyProgramData(const void* record, std::size_t size)
{
    // Only a buffer of exactly the record's size is accepted; checks and clamping then work on a
    // local copy, leaving the caller's bytes as they are.
    if (!record || size != sizeof(ProgramRecord))
        return false;
    ProgramRecord program;
    std::memcpy(&program, record, sizeof program);
    if (!IsProgramRecordSound(program))
        return false;
    ClampProgramRecord(program);
    TakeProgramRecord(program);
    InstanceLock lock(*this);
    // Data applied this way does not come from a library file, so CanSaveOverCurrentSound turns
    // false.
    m_bEditFromSound = false;
    return true;
}

bool CVQ6Vst::SelectNextSoundInCategory()
{
    return SelectSoundInCategory(true);
}

bool CVQ6Vst::SelectPrevSoundInCategory()
{
    return SelectSoundInCategory(false);
}

// Searches for another sound whose library tag equals the edit buffer's tag, then wraps around.
// Example: count 5, current 3, matching tags at 1 and 4: forward finds 4, backward finds 1. The
// current index never matches, so when it is the only match nothing is selected.
bool CVQ6Vst::SelectSoundInCategory(bool forward)
{
    int32_t found = -1;
    int32_t tag = 0;
    {
        InstanceLock lock(*this);
        tag = m_data.edit.tag;
        const int32_t count = m_pSoundList ? m_pSoundList->GetSoundCount() : 0;
        const int32_t current = curProgram;
        auto matches = [&](int32_t i) {
            return i != current && m_pSoundList->sounds[static_cast<std::size_t>(i)].tag == tag;
        };
        if (forward)
        {
            // With no current sound (negative curProgram), the forward search starts at 0;
            // backward, the first pass is skipped and the wrap pass starts from the end.
            for (int32_t i = current < 0 ? 0 : current; found < 0 && i < count; ++i)
                if (matches(i))
                    found = i;
            for (int32_t i = 0; found < 0 && i < count; ++i)
                if (matches(i))
                    found = i;
        }
        else
        {
            for (int32_t i = current < count ? current : count - 1; found < 0 && i >= 0; --i)
                if (matches(i))
                    found = i;
            for (int32_t i = count - 1; found < 0 && i >= 0; --i)
                if (matches(i))
                    found = i;
        }
        // The selection runs under the same lock; the message below is shown only after the lock
        // is released.
        if (found >= 0)
            return SelectSoundIndex(found);
    }
    // The message box appears only while an editor is open; without one the failure is reported
    // only by the return value.
    if (editor)
    {
        const std::string text =
            std::string("The program with the same ") + GetProgramTagNameById(tag) + " category is not found.";
        EditorLink().ShowMessageBox(text.c_str(), "Brevilon - Select by Category", kTgxMbOk, kTgxMbIconInformation);
    }
    return false;
}

bool CVQ6Vst::CanSaveOverCurrentSound() const
{
    // Only a buffer read from a library sound outside the factory bank folders can be saved over
    // its file.
    return m_bEditFromSound && !IsCurrentSoundFactory();
}

void CVQ6Vst::TakeEditBufferAsCurrentSound()
{
    InstanceLock lock(*this);
    m_data.stored = m_data.edit;
    SetModified(false);
    m_bEditFromSound = true;
}

bool CVQ6Vst::IsCurrentSoundFactory() const
{
    trov::z7163::SoundItem sound;
    // With no item or an empty path the sound is treated as factory, so Save never writes over it.
    if (!m_pSoundList || !m_pSoundList->GetItem(curProgram, sound) || sound.path.empty())
        return true;
    // A file in a bank folder inside the factory presets.
    std::string factory = GetFactoryPresetsFolder();
    if (factory.empty())
        return false;
    if (factory.back() != '/')
        factory += '/';
    if (sound.path.compare(0, factory.size(), factory) != 0)
        return false;
    const std::string rest = sound.path.substr(factory.size());
    const std::size_t slash = rest.find('/');
    // The remainder must hold a non-empty folder name and something after it. With factory "/p/":
    // "/p/Bank/x.prg" gives true, "/p/x.prg" false (no slash), "/p/Bank/" false.
    return slash != std::string::npos && slash > 0 && slash + 1 < rest.size();
}

// ---- the edit buffer -----------------------------------------------------------

void CVQ6Vst::InitAllData(bool apply)
{
    InstanceLock lock(*this);
    // The mode and browser UI state survive the full reset; everything else comes back to its
    // defaults.
    const int8_t mode = m_data.interfaceState[kUiMode];
    const int8_t browser = m_data.interfaceState[kUiBrowser];
    InitAllDataRecord(m_data);
    m_data.interfaceState[kUiMode] = mode;
    m_data.interfaceState[kUiBrowser] = browser;
    curProgram = 0;
    m_bSoundSelected = false;
    m_bEditFromSound = false;
    std::memcpy(m_aChordBackup, m_data.edit.chord, sizeof m_aChordBackup);
    m_bChordEdited = false;
    m_bComparePending = false;
    if (apply)
        ApplyEditBuffer();
    SetModified(false);
    m_bUpdateDisplayPending.store(true, std::memory_order_relaxed);
}

void CVQ6Vst::InitEditBuffer(bool apply, bool keepStored, bool updateModified)
{
    InstanceLock lock(*this);
    InitProgramRecord(m_data.edit);
    std::memcpy(m_aChordBackup, m_data.edit.chord, sizeof m_aChordBackup);
    // With apply false the tone generator and units keep their current programs.
    if (apply)
        ApplyEditBuffer();
    // The stored copy is taken after the units have given their programs
    // back, so that an initialised program is not shown as modified.
    if (!keepStored)
        m_data.stored = m_data.edit;
    if (updateModified)
        SetModified(!IsEditBufferUnchanged());
    m_bUpdateDisplayPending.store(true, std::memory_order_relaxed);
}

bool CVQ6Vst::RevertToStored()
{
    InstanceLock lock(*this);
    if (IsEditBufferUnchanged())
        return false;
    m_data.edit = m_data.stored;
    SetModified(false);
    ApplyEditBuffer();
    m_bUpdateDisplayPending.store(true, std::memory_order_relaxed);
    return true;
}

bool CVQ6Vst::WriteProgramToBank(int32_t bank, int32_t program)
{
    if (!IsBankSlot(bank, program))
        return false;
    InstanceLock lock(*this);
    // The chord memory and the unit programs are pulled into the edit buffer first, so the slot
    // receives what is actually playing.
    SyncChordMemoryFromTG();
    SyncEffectProgramsFromUnits();
    m_data.banks[bank].programs[program] = m_data.edit;
    return true;
}

// ---- names, info texts, tags ---------------------------------------------------

void CVQ6Vst::SetProgramName(const char* text)
{
    if (!text)
        return;
    InstanceLock lock(*this);
    char field[kProgramNameSize];
    SetRecordText(field, sizeof field, kProgramNameMaxChars, text);
    // An unchanged name returns early: no modified update, no display request, no notification.
    if (FieldEquals(field, m_data.edit.name, sizeof field))
        return;
    std::memcpy(m_data.edit.name, field, sizeof field);
    SetModified(!IsEditBufferUnchanged());
    m_bUpdateDisplayPending.store(true, std::memory_order_relaxed);
    EditorLink().NotifyProgramName();
}

bool CVQ6Vst::GetSoundName(int32_t /*bank*/, int32_t index, char* text, bool fromEditBuffer)
{
    // A null buffer still returns true, as does every other path of this overload.
    if (!text)
        return true;
    if (fromEditBuffer)
    {
        InstanceLock lock(*this);
        CopyOut(text, kProgramNameMaxChars + 1, kProgramNameMaxChars, m_data.edit.name);
        return true;
    }
    GetSoundName(index, text);
    return true;
}

void CVQ6Vst::GetProgramInfoText1(char* text)
{
    if (!text)
        return;
    InstanceLock lock(*this);
    CopyOut(text, kInfoTextMaxChars + 1, kInfoTextMaxChars, m_data.edit.info1);
}

void CVQ6Vst::SetProgramInfoText1(const char* text)
{
    InstanceLock lock(*this);
    SetRecordText(m_data.edit.info1, sizeof m_data.edit.info1, kInfoTextMaxChars, text);
    SetModified(!IsEditBufferUnchanged());
    EditorLink().NotifyProgramInfoText1();
}

void CVQ6Vst::SetProgramInfoText2(const char* text)
{
    InstanceLock lock(*this);
    SetRecordText(m_data.edit.info2, sizeof m_data.edit.info2, kInfoTextMaxChars, text);
    SetModified(!IsEditBufferUnchanged());
    EditorLink().NotifyProgramInfoText2();
}

void CVQ6Vst::SetProgramTag(int32_t id)
{
    InstanceLock lock(*this);
    m_data.edit.tag = id;
    SetModified(!IsEditBufferUnchanged());
    EditorLink().NotifyProgramTag();
}

int32_t CVQ6Vst::GetProgramTag(int32_t bank, int32_t program) const
{
    // The pair -1, -1 means the edit buffer; any other pair out of range gives -1.
    if (bank == -1 && program == -1)
        return m_data.edit.tag;
    if (IsBankSlot(bank, program))
        return m_data.banks[bank].programs[program].tag;
    return -1;
}

void CVQ6Vst::GetTagName(int32_t id, char* text) const
{
    // At most kTagNameSize - 1 characters plus a terminator.
    if (text)
        CopyOut(text, kTagNameSize, kTagNameSize - 1, GetProgramTagNameById(id));
}

void CVQ6Vst::GetCurrentTagName(char* text) const
{
    GetTagName(m_data.edit.tag, text);
}

bool CVQ6Vst::GetProgramTagNameAt(int32_t bank, int32_t index, char* text, bool fromBank) const
{
    if (!text)
        return false;
    if (fromBank)
    {
        if (!IsBankSlot(bank, index))
            return false;
        // The current slot reports the edit buffer's tag, so an unsaved tag change already shows.
        const bool current = bank == m_data.currentBank && index == m_data.currentProgram;
        GetTagName(current ? m_data.edit.tag : m_data.banks[bank].programs[index].tag, text);
        return true;
    }
    trov::z7163::SoundItem sound;
    if (!m_pSoundList || !m_pSoundList->GetItem(index, sound))
    {
        // On failure the caller still gets an empty, terminated text.
        text[0] = 0;
        return false;
    }
    GetTagName(sound.tag, text);
    return true;
}

void CVQ6Vst::SetCategoryName(int32_t index, const char* text)
{
    if (index < 0 || index >= kNumCategoryNames)
        return;
    InstanceLock lock(*this);
    SetRecordText(m_data.global.categoryNames[index], kCategoryNameSize, kCategoryNameMaxChars, text);
    EditorLink().NotifyCategoryName(index);
}

int32_t CVQ6Vst::GetVoiceActivity(int32_t voice) const
{
    // Only voices 0 to 3 are reported; the answer is bit voice of the activity mask, 0 or 1.
    if (!m_pTG || voice < 0 || voice > 3)
        return 0;
    return (m_pTG->GetVoiceActivityMask() >> voice) & 1;
}

// ---- updateDisplay -------------------------------------------------------------

void CVQ6Vst::RequestUpdateDisplay(bool now)
{
    m_bUpdateDisplayPending.store(true, std::memory_order_relaxed);
    if (now)
        FlushDisplayUpdate();
}

void CVQ6Vst::FlushDisplayUpdate()
{
    // The exchange reads and clears the flag in one step, so two callers cannot both call
    // updateDisplay for one request.
    if (m_bUpdateDisplayPending.exchange(false, std::memory_order_relaxed))
        updateDisplay();
}

// ---- chord memory --------------------------------------------------------------

const uint8_t* CVQ6Vst::GetChordSet(int32_t n)
{
    return (n >= 0 && n < kNumChordSets) ? g_chordSets.sets[n] : nullptr;
}

void CVQ6Vst::SetChordMemory(const uint8_t* chord)
{
    if (!chord || !m_pTG)
        return;
    InstanceLock lock(*this);
    // The edit buffer is read back from the tone generator, so it holds what the generator
    // actually took.
    m_pTG->SetChordMemory(chord);
    m_pTG->GetChordMemory(m_data.edit.chord);
}

void CVQ6Vst::SetChordMemoryNote(int32_t note, int32_t value)
{
    // Out-of-range notes or values change neither the edit buffer nor the tone generator.
    if (note < 0 || note >= kNumControllers || value < 0 || value > 127 || !m_pTG)
        return;
    InstanceLock lock(*this);
    m_data.edit.chord[note] = static_cast<uint8_t>(value);
    m_pTG->SetChordMemoryNote(note, value);
    SetModified(!IsEditBufferUnchanged());
}

void CVQ6Vst::LoadChordMemoryPreset(int32_t n)
{
    const uint8_t* set = GetChordSet(n);
    if (!set)
        return;
    InstanceLock lock(*this);
    SetChordMemory(set);
    // The unit programs are synced first so that ApplyEditBuffer pushes them back unchanged along
    // with the new chords.
    SyncEffectProgramsFromUnits();
    ApplyEditBuffer();
}

void CVQ6Vst::CommitChordMemoryEdit()
{
    if (!m_pTG)
        return;
    InstanceLock lock(*this);
    m_bChordEdited = true;
    // The committed chords become the new backup that RevertChordMemory returns to.
    std::memcpy(m_aChordBackup, m_data.edit.chord, sizeof m_aChordBackup);
    m_pTG->SetChordMemory(m_data.edit.chord);
    SetModified(!IsEditBufferUnchanged());
}

void CVQ6Vst::RevertChordMemory()
{
    InstanceLock lock(*this);
    uint8_t chord[kNumControllers];
    // After a committed edit the revert goes to that commit; otherwise it goes to the stored
    // program's chords.
    std::memcpy(chord, m_bChordEdited ? m_aChordBackup : m_data.stored.chord, sizeof chord);
    SetChordMemory(chord);
    SetModified(!IsEditBufferUnchanged());
}

const uint8_t* CVQ6Vst::GetChordMemoryRecord()
{
    InstanceLock lock(*this);
    SyncChordMemoryFromTG();
    // The pointer stays valid after the lock is released, but the bytes change with any later
    // chord edit.
    return m_data.edit.chord;
}

}  // namespace VQ6
