/*
 * Moves the synthesizer's records between the plugin and the system clipboard. A table gives each
 * record kind a registered name and a fixed byte size, and a second table maps each of the edit
 * page's thirteen sections to a kind plus an index within that kind. Copy methods take a snapshot
 * of the record from the plugin and hand it to Put. Paste methods fill a local buffer through
 * Take, give it to one of the plugin's appliers and then call AfterPaste so the host redraws. Put,
 * Take and GetClipboardKind each build their own CTgxClipboard for the one call, so no clipboard
 * state is kept between calls.
 */
#include "editor/VQ6EditorClipboard.h"

#include <cstring>
#include <memory>
#include <new>

#include "editor/VQ6VstEditor.h"
#include "framework/TgxClipboard.h"
#include "plugin/VQ6Vst.h"

namespace VQ6 {
namespace {

// These are the sizes the plugin's section getters report: four floats for an oscillator or an
// envelope, six for a modulation generator. The copy methods compare each getter's return value
// against them.
constexpr uint32_t kVcoBytes = 4 * sizeof(float);
constexpr uint32_t kEgBytes = 4 * sizeof(float);
constexpr uint32_t kMgBytes = 6 * sizeof(float);
// The chord memory's size is taken from the program record's own field, so it follows that field's
// layout.
constexpr uint32_t kChordBytes = sizeof(ProgramRecord::chord);

// The table is indexed by the kind enum, so its order must match kClipboardBank through
// kClipboardChordMemory. GetClipboardFormat, Put and Take all index it directly.
constexpr ClipboardFormat kFormats[kNumClipboardKinds] = {
    {"VQ6B", sizeof(BankRecord)}, {"VQ6P", sizeof(ProgramRecord)}, {"VQ6V", kVcoBytes},
    {"VQ6E", kEgBytes},           {"VQ6M", kMgBytes},              {"VQ6F", sizeof(FxProgram)},
    {"VQ6C", kChordBytes},
};
// These asserts fix the sizes of the blocks that go on the clipboard. If a record's layout
// changes, the build stops, instead of producing blocks that another instance refuses as the wrong
// size.
static_assert(sizeof(BankRecord) == 184384 && sizeof(ProgramRecord) == 1440);
static_assert(sizeof(FxProgram) == 296 && kChordBytes == 128);

// One row per edit-page section: the record kind, plus the section's number within that kind.
struct SectionRow
{
    int32_t kind;
    int32_t index;
};
// The table is indexed by section. For example, section 5 is {kClipboardVco, 3}, the fourth
// oscillator, and section 10 is the first effect.
constexpr SectionRow kSections[kNumClipboardSections] = {
    {kClipboardBank, 0},   {kClipboardProgram, 0}, {kClipboardVco, 0},    {kClipboardVco, 1},    {kClipboardVco, 2},
    {kClipboardVco, 3},    {kClipboardEg, 0},      {kClipboardEg, 1},     {kClipboardMg, 0},     {kClipboardMg, 1},
    {kClipboardEffect, 0}, {kClipboardEffect, 1},  {kClipboardChordMemory, 0},
};

// The format's identifier on the clipboard in use (each back end numbers
// its formats itself, so the name is registered every time).
uint32_t FormatId(CTgxClipboard& clipboard, int32_t kind)
{
    // Put, Take and GetClipboardKind treat a returned identifier of zero as failure.
    return clipboard.RegisterFormat(kFormats[kind].name);
}

}  // namespace

const ClipboardFormat* GetClipboardFormat(int32_t kind)
{
    // Any kind outside 0..6 gives null rather than reading past the table.
    return kind >= 0 && kind < kNumClipboardKinds ? &kFormats[kind] : nullptr;
}

int32_t ClipboardKindOfSection(int32_t section)
{
    // An out-of-range section gives -1, which CopySection and PasteSection send to their default
    // case (false).
    return section >= 0 && section < kNumClipboardSections ? kSections[section].kind : -1;
}

int32_t ClipboardIndexOfSection(int32_t section)
{
    return section >= 0 && section < kNumClipboardSections ? kSections[section].index : -1;
}

// With a null editor, both the plugin and the owner are null, and every copy and paste method then
// returns false at its plugin check.
CVQ6EditorClipboard::CVQ6EditorClipboard(CVQ6VstEditor* editor)
    : m_pPlugin(editor ? editor->GetPlugin() : nullptr), m_pOwner(editor)
{
}

CVQ6EditorClipboard::CVQ6EditorClipboard(CVQ6Vst* plugin, const CTgxWindow* owner)
    : m_pPlugin(plugin), m_pOwner(owner)
{
}

// ---- the clipboard protocol ------------------------------------------------

bool CVQ6EditorClipboard::Put(int32_t kind, const void* data)
{
    CTgxClipboard clipboard;
    const uint32_t format = FormatId(clipboard, kind);
    // A zero format or a failed Open returns before anything is emptied, so the clipboard's
    // previous contents stay.
    if (format == 0 || !clipboard.Open(m_pOwner))
        return false;
    // Empty runs first, so afterwards the clipboard offers only this one format, and && skips
    // SetData when Empty fails. The byte count always comes from the table, so data must hold at
    // least that many bytes.
    const bool ok = clipboard.Empty() && clipboard.SetData(format, data, kFormats[kind].bytes);
    // Closed on every path once opened; the selection is taken on close.
    const bool closed = clipboard.Close();
    // A failed Close makes the whole Put false even when SetData succeeded.
    return ok && closed;
}

bool CVQ6EditorClipboard::Take(int32_t kind, void* buffer)
{
    CTgxClipboard clipboard;
    const uint32_t format = FormatId(clipboard, kind);
    if (format == 0 || !clipboard.Open(m_pOwner))
        return false;
    // A block of any other size than the record is refused untouched.
    const bool ok = clipboard.GetData(format, buffer, kFormats[kind].bytes);
    // The result of Close is ignored here, because the data is already in the buffer by then.
    clipboard.Close();
    return ok;
}

void CVQ6EditorClipboard::AfterPaste()
{
    // Every caller has checked m_pPlugin before getting here.
    m_pPlugin->RequestUpdateDisplay(true);
}

// ---- copy --------------------------------------------------------------------

bool CVQ6EditorClipboard::CopyBankToClipboard()
{
    if (!m_pPlugin)
        return false;
    // BankRecord is very large, so it goes on the heap. Allocating with nothrow turns an
    // allocation failure into a false return instead of an exception.
    std::unique_ptr<BankRecord> bank(new (std::nothrow) BankRecord);
    if (!bank)
        return false;
    {
        // The lock is held only while the bank is copied out of Data(). Put runs after the lock is
        // released, so the clipboard calls never hold the plugin's lock.
        CVQ6Vst::InstanceLock lock(*m_pPlugin);
        const AllDataRecord& data = m_pPlugin->Data();
        // A currentBank outside 0..kNumBanks-1 falls back to bank 0 rather than indexing out of
        // range.
        const int32_t current = (data.currentBank >= 0 && data.currentBank < kNumBanks) ? data.currentBank : 0;
        *bank = data.banks[current];
    }
    return Put(kClipboardBank, bank.get());
}

bool CVQ6EditorClipboard::CopyProgramToClipboard()
{
    if (!m_pPlugin)
        return false;
    ProgramRecord program;
    m_pPlugin->GetProgramRecord(program, false);
    return Put(kClipboardProgram, &program);
}

bool CVQ6EditorClipboard::CopyVcoToClipboard(int32_t n)
{
    float values[4];
    // The getter returns the number of bytes it wrote. Any other count, such as for an n the
    // plugin rejects, skips Put, so this method relies on the getter to check n.
    return m_pPlugin && m_pPlugin->GetVcoSettings(values, n) == static_cast<int32_t>(kVcoBytes) &&
           Put(kClipboardVco, values);
}

bool CVQ6EditorClipboard::CopyEgToClipboard(int32_t n)
{
    float values[4];
    return m_pPlugin && m_pPlugin->GetEgSettings(values, n) == static_cast<int32_t>(kEgBytes) &&
           Put(kClipboardEg, values);
}

bool CVQ6EditorClipboard::CopyMgToClipboard(int32_t n)
{
    float values[6];
    return m_pPlugin && m_pPlugin->GetMgSettings(values, n) == static_cast<int32_t>(kMgBytes) &&
           Put(kClipboardMg, values);
}

bool CVQ6EditorClipboard::CopyEffectToClipboard(int32_t n)
{
    // n is checked here because it indexes edit.fx directly below.
    if (!m_pPlugin || n < 0 || n >= kNumFxUnits)
        return false;
    FxProgram effect;
    {
        CVQ6Vst::InstanceLock lock(*m_pPlugin);
        // The units hold the effect programs as they are being edited.
        m_pPlugin->SyncEffectProgramsFromUnits();
        effect = m_pPlugin->Data().edit.fx[n];
    }
    return Put(kClipboardEffect, &effect);
}

bool CVQ6EditorClipboard::CopyChordMemoryToClipboard()
{
    if (!m_pPlugin)
        return false;
    uint8_t chord[kChordBytes];
    {
        CVQ6Vst::InstanceLock lock(*m_pPlugin);
        const uint8_t* record = m_pPlugin->GetChordMemoryRecord();
        // A null record returns false, and the lock is released by its scope.
        if (!record)
            return false;
        std::memcpy(chord, record, sizeof chord);
    }
    return Put(kClipboardChordMemory, chord);
}

// ---- paste -------------------------------------------------------------------

bool CVQ6EditorClipboard::PasteBankFromClipboard()
{
    if (!m_pPlugin)
        return false;
    std::unique_ptr<BankRecord> bank(new (std::nothrow) BankRecord);
    // Allocation, Take and the plugin's PasteBank run in that order. Any failure returns before
    // AfterPaste, so the host is not told of a change that did not happen.
    if (!bank || !Take(kClipboardBank, bank.get()) || !m_pPlugin->PasteBank(bank.get(), sizeof *bank))
        return false;
    AfterPaste();
    return true;
}

bool CVQ6EditorClipboard::PasteProgramFromClipboard()
{
    ProgramRecord program;
    // The record is pasted whatever its header says; its contents are checked.
    if (!m_pPlugin || !Take(kClipboardProgram, &program) || !m_pPlugin->PasteProgram(&program, sizeof program, false))
        return false;
    AfterPaste();
    return true;
}

bool CVQ6EditorClipboard::PasteVcoFromClipboard(int32_t n)
{
    float values[4];
    // An out-of-range n returns before the clipboard is opened. Oscillators take 0-3, while
    // envelopes and modulation generators below take 0-1.
    if (!m_pPlugin || n < 0 || n >= 4 || !Take(kClipboardVco, values))
        return false;
    m_pPlugin->PasteVcoSettings(values, n);
    AfterPaste();
    return true;
}

bool CVQ6EditorClipboard::PasteEgFromClipboard(int32_t n)
{
    float values[4];
    if (!m_pPlugin || n < 0 || n >= 2 || !Take(kClipboardEg, values))
        return false;
    m_pPlugin->PasteEgSettings(values, n);
    AfterPaste();
    return true;
}

bool CVQ6EditorClipboard::PasteMgFromClipboard(int32_t n)
{
    float values[6];
    if (!m_pPlugin || n < 0 || n >= 2 || !Take(kClipboardMg, values))
        return false;
    m_pPlugin->PasteMgSettings(values, n);
    AfterPaste();
    return true;
}

bool CVQ6EditorClipboard::PasteEffectFromClipboard(int32_t n)
{
    FxProgram effect;
    // Here the plugin's own result decides success, unlike the VCO, EG and MG pastes, which
    // succeed once Take does.
    if (!m_pPlugin || n < 0 || n >= kNumFxUnits || !Take(kClipboardEffect, &effect) ||
        !m_pPlugin->PasteEffectProgram(&effect, n))
        return false;
    AfterPaste();
    return true;
}

bool CVQ6EditorClipboard::PasteChordMemoryFromClipboard()
{
    uint8_t chord[kChordBytes];
    if (!m_pPlugin || !Take(kClipboardChordMemory, chord))
        return false;
    {
        // Velocities above 127 are brought down by the tone generator.
        CVQ6Vst::InstanceLock lock(*m_pPlugin);
        // The chord memory is written, the edit buffer is applied, and the modified flag is
        // recomputed, all under one lock. The flag is set exactly when the edit buffer no longer
        // matches what IsEditBufferUnchanged compares it with.
        m_pPlugin->SetChordMemory(chord);
        m_pPlugin->ApplyEditBuffer();
        m_pPlugin->SetModified(!m_pPlugin->IsEditBufferUnchanged());
    }
    // The editor's layers are redrawn after the lock is released, and only then is the host told.
    m_pPlugin->EditorLink().UpdateAllLayers();
    AfterPaste();
    return true;
}

// ---- kinds and commands ------------------------------------------------------

int32_t CVQ6EditorClipboard::GetClipboardKind()
{
    CTgxClipboard clipboard;
    // The clipboard is never opened here; it is only asked which format is available. The first
    // kind found wins, so a clipboard offering both a bank and a program reports the bank.
    for (int32_t kind = 0; kind < kNumClipboardKinds; ++kind)
    {
        const uint32_t format = FormatId(clipboard, kind);
        if (format != 0 && clipboard.IsFormatAvailable(format))
            return kind;
    }
    return -1;
}

bool CVQ6EditorClipboard::CopySection(int32_t section)
{
    // Sections whose kind has no index (bank, program, chord memory) get 0 here, and their methods
    // ignore it.
    const int32_t n = ClipboardIndexOfSection(section);
    switch (ClipboardKindOfSection(section))
    {
    case kClipboardBank: return CopyBankToClipboard();
    case kClipboardProgram: return CopyProgramToClipboard();
    case kClipboardVco: return CopyVcoToClipboard(n);
    case kClipboardEg: return CopyEgToClipboard(n);
    case kClipboardMg: return CopyMgToClipboard(n);
    case kClipboardEffect: return CopyEffectToClipboard(n);
    case kClipboardChordMemory: return CopyChordMemoryToClipboard();
    default: return false;
    }
}

bool CVQ6EditorClipboard::PasteSection(int32_t section)
{
    const int32_t n = ClipboardIndexOfSection(section);
    switch (ClipboardKindOfSection(section))
    {
    case kClipboardBank: return PasteBankFromClipboard();
    case kClipboardProgram: return PasteProgramFromClipboard();
    case kClipboardVco: return PasteVcoFromClipboard(n);
    case kClipboardEg: return PasteEgFromClipboard(n);
    case kClipboardMg: return PasteMgFromClipboard(n);
    case kClipboardEffect: return PasteEffectFromClipboard(n);
    case kClipboardChordMemory: return PasteChordMemoryFromClipboard();
    default: return false;
    }
}

bool CVQ6EditorClipboard::ExecuteCommand(int32_t command)
{
    // Both ranges cover 13 commands: 100-112 copy and 200-212 paste. For example, 203 becomes
    // PasteSection(3), which maps to {kClipboardVco, 1} and so pastes into the second oscillator.
    if (command >= kCopyCommandFirst && command < kCopyCommandFirst + kNumClipboardSections)
        return CopySection(command - kCopyCommandFirst);
    if (command >= kPasteCommandFirst && command < kPasteCommandFirst + kNumClipboardSections)
        return PasteSection(command - kPasteCommandFirst);
    return false;
}

}  // namespace VQ6
