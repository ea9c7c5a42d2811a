// Copy and paste of the synthesizer's records through the clipboard: the
// current bank, the edit program and single sections of it (an oscillator,
// an envelope, a modulation generator, an effect program, the chord memory).
// Each kind travels under a format of its own, registered by name ("VQ6B",
// "VQ6P", ...), as the plugin's record exactly as the plugin keeps it, so
// another instance, also in another host process, pastes it.
//
// A paste takes a block only when it has exactly the record's size; a
// shorter or longer block (another program's data under our name) is
// refused and nothing changes. The plugin's appliers check the contents.
// Copy and paste run on the host's GUI thread (the edit page's commands);
// the plugin takes its own locks.
//
// The edit page numbers its commands copy = 100 + c and paste = 200 + c,
// with the section c: 0 bank, 1 program, 2-5 oscillator 1-4, 6-7 envelope
// 1-2, 8-9 modulation generator 1-2, 10-11 effect 1-2, 12 chord memory.
// ExecuteCommand runs one of them; the question before a bank is pasted is
// the page's.
#pragma once

#include <cstdint>

class CTgxWindow;

namespace VQ6 {

class CVQ6Vst;
class CVQ6VstEditor;

// The record kinds, in the order GetClipboardKind tests them.
enum : int32_t
{
    kClipboardBank = 0,
    kClipboardProgram = 1,
    kClipboardVco = 2,
    kClipboardEg = 3,
    kClipboardMg = 4,
    kClipboardEffect = 5,
    kClipboardChordMemory = 6,
    kNumClipboardKinds = 7,
};

struct ClipboardFormat
{
    const char* name;  // the format's registered name
    uint32_t bytes;    // the record's size
};
// The format of a kind; null outside 0..6.
const ClipboardFormat* GetClipboardFormat(int32_t kind);

// The edit page's sections and commands.
constexpr int32_t kNumClipboardSections = 13;
constexpr int32_t kCopyCommandFirst = 100;
constexpr int32_t kPasteCommandFirst = 200;
// The record kind of section c, or -1.
int32_t ClipboardKindOfSection(int32_t section);
// The section's number within its kind (oscillator 0-3, envelope 0-1, ...;
// 0 for the bank, the program and the chord memory), or -1.
int32_t ClipboardIndexOfSection(int32_t section);

class CVQ6EditorClipboard
{
public:
    // The editor's plugin, with the editor's window as the clipboard's owner.
    explicit CVQ6EditorClipboard(CVQ6VstEditor* editor);
    // A plugin and an owner window (may be null).
    CVQ6EditorClipboard(CVQ6Vst* plugin, const CTgxWindow* owner);

    // True when the record went to the clipboard.
    bool CopyBankToClipboard();
    bool CopyProgramToClipboard();
    bool CopyVcoToClipboard(int32_t n);          // 0-3
    bool CopyEgToClipboard(int32_t n);           // 0-1
    bool CopyMgToClipboard(int32_t n);           // 0-1
    bool CopyEffectToClipboard(int32_t n);       // 0-1
    bool CopyChordMemoryToClipboard();

    // True when a record of the right size came from the clipboard and the
    // plugin took it; false changes nothing.
    bool PasteBankFromClipboard();
    bool PasteProgramFromClipboard();
    bool PasteVcoFromClipboard(int32_t n);
    bool PasteEgFromClipboard(int32_t n);
    bool PasteMgFromClipboard(int32_t n);
    bool PasteEffectFromClipboard(int32_t n);
    bool PasteChordMemoryFromClipboard();

    // The first kind the clipboard offers, in the order of the kinds, or -1.
    // The edit page enables its paste commands by it.
    int32_t GetClipboardKind();

    // Section c (0-12) of the edit page.
    bool CopySection(int32_t section);
    bool PasteSection(int32_t section);
    // Command 100 + c copies, 200 + c pastes; any other is false.
    bool ExecuteCommand(int32_t command);

private:
    // Puts bytes under the kind's format: open, empty, set, close.
    bool Put(int32_t kind, const void* data);
    // Exactly the kind's record into buffer: open, get, close.
    bool Take(int32_t kind, void* buffer);
    // Tells the host at once that the program changed.
    void AfterPaste();

    CVQ6Vst* m_pPlugin;
    const CTgxWindow* m_pOwner;
};

}  // namespace VQ6
