/*
 * Runs the editor's file dialogs for loading and saving the plugin's data files, and acts on the
 * path the user chooses. ExecuteFileCommand builds a dialog with this object as its listener and
 * the command as its kind. The dialog calls FilterFileDialogItem to decide which files are listed,
 * each one test-read by the plugin, and calls OnFileDialogResult with the chosen path, which sends
 * it to a loader or a saver. Loaders report failure in a message box and refresh the host or the
 * editor. A program load first copies the checked bytes into the user program folder and selects
 * that copy from the sound library. Savers add a missing extension, confirm replacing a file the
 * dialog did not ask about, and keep the library in step with the file written.
 */
#include "editor/VQ6EditorDialogs.h"

#include <strings.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "editor/VQ6LayerEdit.h"
#include "editor/VQ6LayerGlobal.h"
#include "editor/VQ6VstEditor.h"
#include "framework/TgxLocks.h"
#include "framework/TgxUtil.h"
#include "platform/sys/file_replace.h"
#include "plugin/VQ6DataFolders.h"
#include "plugin/VQ6Vst.h"

namespace VQ6 {

// This name is joined into every dialog title and filter description, and is the caption of every
// message box here.
const char* const kDialogProductName = "Brevilon";
const char* const kUntitledGlobalData = "Untitled Global Data";
const char* const kUntitledControllerMap = "Untitled Controller Map";
const char* const kUntitledProgram = "Untitled Program";
const char* const kLoadAllDataFailed = "Failed to load a all file.";
const char* const kLoadBankFailed = "Failed to load a bank file.";
const char* const kLoadProgramFailed = "Failed to load a program file.";
const char* const kLoadGlobalFailed = "Failed to load a global file.";
const char* const kLoadControllerMapFailed = "Failed to load a controller map file.";

namespace {

namespace fs = std::filesystem;

// SetDialogTitle joins these prefixes as verb, then the product name, a space, and the object,
// such as "Bank Data.".
const char* const kVerbLoad = "Load a ";
const char* const kVerbSave = "Save a ";
const char* const kSaveGlobalFailed = "Failed to save a global file.";
const char* const kSaveControllerMapFailed = "Failed to save a controller map file.";
const char* const kSaveProgramFailed = "Failed to save a program file.";

// The stored parts of the dialogs' texts.
const char* const kAllDataDescriptions[] = {"All Data (*.vq6all)", "All Data (*.fxb)"};
// These are parallel arrays. Index 0 is the own format and index 1 the VST format, matching
// kFilterOwn and kFilterVst, so the dialog's filter index tells which format was chosen.
const char* const kAllDataPatterns[] = {"*.vq6all", "*.fxb"};
const char* const kProgramDescriptions[] = {"1 Program (*.vq6prog)", "1 Program (*.fxp)"};
const char* const kProgramPatterns[] = {"*.vq6prog", "*.fxp"};
const char* const kBankDescription = "Bank Data (*.vq6bank)";
const char* const kBankPattern = "*.vq6bank";
const char* const kGlobalDescription = "Glotal Data (*.vq6global)";
const char* const kGlobalPattern = "*.vq6global";
const char* const kControllerMapDescription = "Controller Map (*.cmap)";
const char* const kControllerMapPattern = "*.cmap";

// Titles and descriptions are built in buffers of this size.
constexpr std::size_t kTextSize = 256;
// The export folder's name is kept to this many characters.
constexpr std::size_t kExportNameMax = 1024;

// These values are the dialog's filter indexes, in the order the two-filter arrays add them.
constexpr int32_t kFilterOwn = 0;
constexpr int32_t kFilterVst = 1;

// The extension of the path's file name, without its dot ("" for none).
std::string ExtensionOf(const std::string& path)
{
    // Only '/' counts as a folder separator here.
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    // Each case yields "": no dot at all; a dot in a folder name ("a.b/c"); a trailing dot ("x.");
    // or a leading dot in the file name ("dir/.hidden").
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot + 1 == path.size() ||
        dot == (slash == std::string::npos ? 0 : slash + 1))
        return {};
    return path.substr(dot + 1);
}

bool HasExtension(const std::string& path, const char* extension)
{
    // The comparison is case-insensitive, so "PRESET.FXP" has the extension "fxp".
    return strcasecmp(ExtensionOf(path).c_str(), extension) == 0;
}

// The format a file is read as: its extension when that names one of the
// two, else the dialog's current filter.
int32_t FormatOf(const std::string& path, const char* own, const char* vst, int32_t filter)
{
    // The extension takes precedence over the filter: "bank.fxb" chosen while the own filter is
    // active is still read as VST.
    if (HasExtension(path, own))
        return kFilterOwn;
    if (HasExtension(path, vst))
        return kFilterVst;
    // Any filter index other than 1 reads as the own format.
    return filter == kFilterVst ? kFilterVst : kFilterOwn;
}

std::string FileNameOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file name without folder and extension.
std::string StemOf(const std::string& path)
{
    std::string name = FileNameOf(path);
    const std::size_t dot = name.find_last_of('.');
    // dot > 0 keeps a name such as ".hidden" whole instead of emptying it.
    if (dot != std::string::npos && dot > 0)
        name.resize(dot);
    return name;
}

bool IsLoadableProgram(CVQ6Vst& plugin, const std::string& path, int32_t format)
{
    // The dialog's filter uses this to decide whether a program file is listed, either as an fxp
    // chunk or as the own program record.
    return format == kFilterVst ? plugin.LoadChunkFile(path.c_str(), true, true)
                                : plugin.ReadDataFile(CVQ6Vst::kFileKindProgram, path.c_str(), true);
}

}  // namespace

std::string GetUserProgramFolder()
{
    return JoinPath(GetUserPresetsFolder(), "User");
}

bool ReadCheckedProgram(CVQ6Vst& plugin, const std::string& path, int32_t format, std::string* bytes)
{
    // A null output pointer returns false before anything is read.
    if (!bytes)
        return false;
    bytes->clear();
    // The plugin's readers' limits: a program record, or an fxp of one.
    const std::size_t maxBytes = format == kFilterVst ? CVQ6Vst::kFxpImageSize : sizeof(ProgramRecord);
    bool exists = false;
    // The steps run in order and stop at the first failure: the path is non-empty, the file is
    // read, it exists, and the plugin parses the very bytes read, in check mode.
    const bool checked =
        !path.empty() && brevilon::sys::ReadWholeFile(path, maxBytes, bytes, &exists) && exists &&
        (format == kFilterVst ? plugin.LoadChunkFromMemory(bytes->data(), bytes->size(), true, true)
                              : plugin.LoadDataRecord(CVQ6Vst::kFileKindProgram, bytes->data(), bytes->size(), true));
    // bytes is cleared on any failure, so a caller never holds bytes that did not pass the check.
    if (!checked)
        bytes->clear();
    return checked;
}

bool CopyCheckedProgram(const std::string& from, const std::string& to, const std::string& bytes)
{
    // Empty bytes are refused, so nothing is written without a successful ReadCheckedProgram
    // first.
    if (bytes.empty())
        return false;
    std::error_code error;
    // When both paths name the same file, such as a program loaded from the user folder itself,
    // nothing is written. If either path is missing, equivalent reports false through error and
    // the copy goes ahead.
    if (fs::equivalent(from, to, error))
        return true;
    return brevilon::sys::ReplaceFile(to, bytes.data(), bytes.size());
}

std::string ForceExtension(const std::string& path, const char* extension)
{
    // For example, "song.fxp" stays as it is, "song.txt" becomes "song.fxp" and "song" becomes
    // "song.fxp".
    if (HasExtension(path, extension))
        return path;
    const std::string current = ExtensionOf(path);
    std::string out = current.empty() ? path : path.substr(0, path.size() - current.size() - 1);
    // "song." has no extension by ExtensionOf, so its trailing dot is removed here to avoid
    // producing "song..fxp".
    if (!out.empty() && out.back() == '.')
        out.pop_back();
    return out + "." + extension;
}

// ---- construction and commands --------------------------------------------------

CVQ6EditorDialogs::CVQ6EditorDialogs(CVQ6VstEditor* editor)
    : m_pPlugin(editor ? editor->GetPlugin() : nullptr), m_pEditor(editor)
{
}

CVQ6EditorDialogs::CVQ6EditorDialogs(CVQ6Vst* plugin, CVQ6VstEditor* editor) : m_pPlugin(plugin), m_pEditor(editor)
{
}

bool CVQ6EditorDialogs::ExecuteFileCommand(int32_t command)
{
    // Without a plugin, no command runs and no dialog is shown.
    if (!m_pPlugin)
        return false;
    switch (command)
    {
    case kFileDialogLoadAllData: return ShowLoadAllDataDialog();
    case kFileDialogLoadBank: return ShowLoadBankDialog();
    case kFileDialogLoadProgram: return ShowLoadProgramDialog();
    case kFileDialogLoadGlobal: return ShowLoadGlobalDialog();
    case kFileDialogLoadControllerMap: return ShowLoadControllerMapDialog();
    case kFileDialogSaveGlobal: return ShowSaveGlobalDialog();
    case kFileDialogSaveControllerMap: return ShowSaveControllerMapDialog();
    case kFileCommandSaveProgramOver: SaveProgramOver(); return false;
    case kFileDialogSaveProgram: return ShowSaveProgramDialog(kFileDialogSaveProgram);
    default: return false;
    }
}

bool ExecuteFileCommand(CVQ6VstEditor* editor, int32_t command)
{
    // This builds a CVQ6EditorDialogs for the editor for just this one command.
    CVQ6EditorDialogs dialogs(editor);
    return dialogs.ExecuteFileCommand(command);
}

// ---- showing the dialogs ---------------------------------------------------------

bool CVQ6EditorDialogs::SetDialogTitle(CTgxFileDialog* dialog, const char* verb, const char* object)
{
    if (!dialog || !verb || !object)
        return false;
    char title[kTextSize];
    // snprintf truncates the title to kTextSize - 1 characters and always terminates it.
    std::snprintf(title, sizeof title, "%s%s %s", verb, kDialogProductName, object);
    return dialog->SetTitle(title);
}

bool CVQ6EditorDialogs::AddDialogFilter(CTgxFileDialog* dialog, const char* description, const char* pattern)
{
    if (!dialog || !description || !pattern)
        return false;
    char text[kTextSize];
    std::snprintf(text, sizeof text, "%s %s", kDialogProductName, description);
    return dialog->AddFilter(text, pattern);
}

bool CVQ6EditorDialogs::AddDialogFilters(CTgxFileDialog* dialog, const char* const* descriptions,
                                         const char* const* patterns, int32_t count)
{
    // Null arrays fail. A count of 0 adds no filter and returns true.
    if (!descriptions || !patterns)
        return false;
    for (int32_t i = 0; i < count; ++i)
        if (!AddDialogFilter(dialog, descriptions[i], patterns[i]))
            return false;
    return true;
}

bool CVQ6EditorDialogs::SetDialogDefaultName(CTgxFileDialog* dialog, int32_t kind, const char* fallback)
{
    if (!dialog || !fallback)
        return false;
    std::string name;
    // Only the controller-map save offers the file name of the last controller-map path; every
    // other kind, and an empty last path, gets the fallback.
    if (kind == kFileDialogSaveControllerMap && m_pPlugin)
        name = FileNameOf(m_pPlugin->LastPath(CVQ6Vst::kLastPathControllerMap));
    if (name.empty())
        name = fallback;
    // If the chosen name cannot be set, the fallback is tried before giving up.
    return dialog->SetFileName(name.c_str()) || dialog->SetFileName(fallback);
}

bool CVQ6EditorDialogs::RunDialog(CTgxFileDialog* dialog)
{
    // The listener is told of the result and the close by Run itself.
    if (dialog->Run())
        return true;
    dialog->DetachListener();
    return false;
}

bool CVQ6EditorDialogs::ShowLoadAllDataDialog()
{
    CTgxOpenFileDialog dialog;
    // On any setup failure the listener is detached and DetachListener's return value becomes the
    // result. The three Load dialogs that follow work the same way.
    if (!dialog.Init(m_pEditor, this, kFileDialogLoadAllData) || !SetDialogTitle(&dialog, kVerbLoad, "All Data.") ||
        !AddDialogFilters(&dialog, kAllDataDescriptions, kAllDataPatterns, 2))
        return dialog.DetachListener();
    return RunDialog(&dialog);
}

bool CVQ6EditorDialogs::ShowLoadBankDialog()
{
    CTgxOpenFileDialog dialog;
    if (!dialog.Init(m_pEditor, this, kFileDialogLoadBank) || !SetDialogTitle(&dialog, kVerbLoad, "Bank Data.") ||
        !AddDialogFilter(&dialog, kBankDescription, kBankPattern))
        return dialog.DetachListener();
    return RunDialog(&dialog);
}

bool CVQ6EditorDialogs::ShowLoadProgramDialog()
{
    CTgxOpenFileDialog dialog;
    if (!dialog.Init(m_pEditor, this, kFileDialogLoadProgram) ||
        !SetDialogTitle(&dialog, kVerbLoad, "Program Data.") ||
        !AddDialogFilters(&dialog, kProgramDescriptions, kProgramPatterns, 2))
        return dialog.DetachListener();
    return RunDialog(&dialog);
}

bool CVQ6EditorDialogs::ShowLoadGlobalDialog()
{
    CTgxOpenFileDialog dialog;
    if (!dialog.Init(m_pEditor, this, kFileDialogLoadGlobal) || !SetDialogTitle(&dialog, kVerbLoad, "Global Data.") ||
        !AddDialogFilter(&dialog, kGlobalDescription, kGlobalPattern))
        return dialog.DetachListener();
    return RunDialog(&dialog);
}

bool CVQ6EditorDialogs::ShowLoadControllerMapDialog()
{
    CTgxOpenFileDialog dialog;
    if (!dialog.Init(m_pEditor, this, kFileDialogLoadControllerMap) ||
        !SetDialogTitle(&dialog, kVerbLoad, "Controller Map.") ||
        !AddDialogFilter(&dialog, kControllerMapDescription, kControllerMapPattern))
        return dialog.DetachListener();
    return RunDialog(&dialog);
}

bool CVQ6EditorDialogs::ShowSaveGlobalDialog()
{
    CTgxSaveFileDialog dialog;
    if (!dialog.Init(m_pEditor, this, kFileDialogSaveGlobal) || !SetDialogTitle(&dialog, kVerbSave, "Global Data.") ||
        !AddDialogFilter(&dialog, kGlobalDescription, kGlobalPattern) ||
        !SetDialogDefaultName(&dialog, kFileDialogSaveGlobal, kUntitledGlobalData))
        return dialog.DetachListener();
    return RunDialog(&dialog);
}

bool CVQ6EditorDialogs::ShowSaveControllerMapDialog()
{
    CTgxSaveFileDialog dialog;
    if (!dialog.Init(m_pEditor, this, kFileDialogSaveControllerMap) ||
        !SetDialogTitle(&dialog, kVerbSave, "Controller Map.") ||
        !AddDialogFilter(&dialog, kControllerMapDescription, kControllerMapPattern) ||
        !SetDialogDefaultName(&dialog, kFileDialogSaveControllerMap, kUntitledControllerMap))
        return dialog.DetachListener();
    return RunDialog(&dialog);
}

bool CVQ6EditorDialogs::ShowSaveProgramDialog(int32_t kind)
{
    CTgxSaveFileDialog dialog;
    if (!dialog.Init(m_pEditor, this, kind) || !SetDialogTitle(&dialog, kVerbSave, "Program Data.") ||
        !AddDialogFilters(&dialog, kProgramDescriptions, kProgramPatterns, 2) ||
        !SetDialogDefaultName(&dialog, kind, kUntitledProgram))
        return dialog.DetachListener();
    // The user program folder is created before the dialog is pointed at it. Errors go to error,
    // so a folder that cannot be made still lets the dialog run.
    const std::string folder = GetUserProgramFolder();
    if (!folder.empty())
    {
        std::error_code error;
        fs::create_directories(folder, error);
        dialog.SetInitialDirectory(folder);
    }
    return RunDialog(&dialog);
}

// ---- the listener ----------------------------------------------------------------

bool CVQ6EditorDialogs::IsListedFile(int32_t kind, int32_t filter, const char* path)
{
    if (!m_pPlugin || !path)
        return false;
    switch (kind)
    {
    case kFileDialogLoadAllData:
        // Listing goes by the dialog's current filter alone, whereas loading also looks at the
        // file's extension through FormatOf.
        return filter == kFilterVst ? m_pPlugin->LoadChunkFile(path, false, true)
                                    : m_pPlugin->ReadDataFile(CVQ6Vst::kFileKindAllData, path, true);
    case kFileDialogLoadBank: return m_pPlugin->ReadDataFile(CVQ6Vst::kFileKindBank, path, true);
    case kFileDialogLoadProgram: return IsLoadableProgram(*m_pPlugin, path, filter == kFilterVst ? kFilterVst : kFilterOwn);
    case kFileDialogLoadGlobal: return m_pPlugin->ReadDataFile(CVQ6Vst::kFileKindGlobal, path, true);
    case kFileDialogLoadControllerMap: return m_pPlugin->ReadDataFile(CVQ6Vst::kFileKindControllerMap, path, true);
    // Kinds with no test here, the save dialogs, list every file.
    default: return true;
    }
}

bool CVQ6EditorDialogs::FilterFileDialogItem(CTgxFileDialog* dialog, const char* path, bool isFolder, intptr_t kind)
{
    // Folders are always listed so the user can move between them.
    if (isFolder)
        return true;
    // A null dialog counts as filter 0, the own format.
    return IsListedFile(static_cast<int32_t>(kind), dialog ? dialog->GetFilterIndex() : 0, path);
}

void CVQ6EditorDialogs::OnFileDialogResult(CTgxFileDialog* dialog, bool ok, intptr_t kind)
{
    if (!ok || !dialog || !m_pPlugin)
        return;
    const std::string path = dialog->GetChosenPath();
    const int32_t filter = dialog->GetFilterIndex();
    // A confirmed dialog with no path does nothing.
    if (path.empty())
        return;
    switch (kind)
    {
    case kFileDialogLoadAllData:
    case kFileDialogLoadBank:
    {
        const bool loaded = kind == kFileDialogLoadAllData ? LoadAllDataFile(path, filter) : LoadBankFile(path);
        if (loaded)
        {
            // The loaded programs become sounds of the library.
            int32_t bank = 0;
            {
                CVQ6Vst::InstanceLock lock(*m_pPlugin);
                // currentBank is read under the lock, and the export runs after the lock is
                // released. An out-of-range bank falls back to 0.
                bank = m_pPlugin->Data().currentBank;
            }
            m_pPlugin->ExportAllPrograms(bank >= 0 && bank < kNumBanks ? bank : 0);
            // The library is reloaded after the export so that it lists the files just written.
            m_pPlugin->ReloadSoundLibrary();
        }
        break;
    }
    case kFileDialogLoadProgram: LoadProgramFile(path, filter); break;
    case kFileDialogLoadGlobal: LoadGlobalFile(path); break;
    case kFileDialogLoadControllerMap: LoadControllerMapFile(path); break;
    case kFileDialogSaveGlobal: SaveGlobalFromDialog(path); break;
    case kFileDialogSaveControllerMap: SaveControllerMapFromDialog(path); break;
    case kFileDialogSaveProgram: SaveProgramFromDialog(path, filter); break;
    default: break;
    }
}

void CVQ6EditorDialogs::OnFileDialogClosed(CTgxFileDialog* dialog, intptr_t user)
{
    // The base class is notified first; then, under the UI lock, both pages are told the dialog
    // has closed.
    CTgxFileDialogListener::OnFileDialogClosed(dialog, user);
    if (!m_pEditor)
        return;
    CTgxUiLock guard;
    if (CVQ6LayerEdit* page = m_pEditor->GetEditPage())
        page->OnFileDialogClosed();
    if (CVQ6LayerGlobal* page = m_pEditor->GetGlobalPage())
        page->OnFileDialogClosed();
}

// ---- loaders -----------------------------------------------------------------------

void CVQ6EditorDialogs::ShowFailure(const char* text)
{
    if (m_pEditor)
        m_pEditor->ShowMessageBox(text, kDialogProductName, kTgxMbOk, kTgxMbIconNone);
    else
        TgxMessageBox(text, kDialogProductName, kTgxMbOk, kTgxMbIconNone);
}

void CVQ6EditorDialogs::AfterLoad(bool tellHost)
{
    // Both paths first leave file mode. With tellHost, the host is asked to redraw; otherwise only
    // the editor's layers are redrawn, under the UI lock. Global data and controller maps pass
    // false.
    m_pPlugin->SetUiState(kUiFileMode, 0, false);
    if (tellHost)
    {
        m_pPlugin->RequestUpdateDisplay(true);
    }
    else if (m_pEditor)
    {
        CTgxUiLock guard;
        m_pEditor->UpdateAllLayers(false);
    }
}

bool CVQ6EditorDialogs::LoadAllDataFile(const std::string& path, int32_t filter)
{
    if (!m_pPlugin)
        return false;
    // An image of an older size is asked about; a Cancel there is no failure.
    const bool loaded =
        FormatOf(path, "vq6all", "fxb", filter) == kFilterVst
            ? m_pPlugin->LoadChunkFile(path.c_str(), false, false, SizeQuestion::Ask)
            : m_pPlugin->ReadDataFile(CVQ6Vst::kFileKindAllData, path.c_str(), false, SizeQuestion::Ask);
    if (!loaded)
    {
        // When the user cancels the size question, the load fails without an error message.
        if (!m_pPlugin->WasLoadDeclined())
            ShowFailure(kLoadAllDataFailed);
        return false;
    }
    AfterLoad(true);
    return true;
}

bool CVQ6EditorDialogs::LoadBankFile(const std::string& path)
{
    if (!m_pPlugin)
        return false;
    if (!m_pPlugin->ReadDataFile(CVQ6Vst::kFileKindBank, path.c_str(), false))
    {
        ShowFailure(kLoadBankFailed);
        return false;
    }
    std::string name = StemOf(path);
    // The export folder's name becomes the bank file's stem, such as "/x/My Bank.vq6bank" giving
    // "My Bank", cut to kExportNameMax characters.
    if (name.size() > kExportNameMax)
        name.resize(kExportNameMax);
    m_pPlugin->LastPath(CVQ6Vst::kLastPathExportFolder) = name;
    AfterLoad(true);
    return true;
}

bool CVQ6EditorDialogs::LoadGlobalFile(const std::string& path)
{
    if (!m_pPlugin)
        return false;
    if (!m_pPlugin->ReadDataFile(CVQ6Vst::kFileKindGlobal, path.c_str(), false))
    {
        ShowFailure(kLoadGlobalFailed);
        return false;
    }
    AfterLoad(false);
    return true;
}

bool CVQ6EditorDialogs::LoadControllerMapFile(const std::string& path)
{
    if (!m_pPlugin)
        return false;
    if (!m_pPlugin->ReadDataFile(CVQ6Vst::kFileKindControllerMap, path.c_str(), false))
    {
        ShowFailure(kLoadControllerMapFailed);
        return false;
    }
    AfterLoad(false);
    return true;
}

int32_t CVQ6EditorDialogs::FindSound(const std::string& path)
{
    trov::z7163::SoundDatasource* library = m_pPlugin->GetSoundList();
    if (!library || path.empty())
        return -1;
    int32_t index = -1;
    // An exact path match in the library is tried first; a comparison of normalized paths follows.
    if (library->FindIndexByPath(path, index))
        return index;
    // The same file written another way (a doubled or trailing separator).
    const fs::path wanted = fs::path(path).lexically_normal();
    // For example, "/p//a.vq6prog" normalizes to the same path as "/p/a.vq6prog".
    for (int32_t i = 0; i < library->GetSoundCount(); ++i)
        if (fs::path(library->sounds[static_cast<std::size_t>(i)].path).lexically_normal() == wanted)
            return i;
    return -1;
}

bool CVQ6EditorDialogs::SelectOrApply(const std::string& path, int32_t format)
{
    const int32_t index = FindSound(path);
    if (index >= 0 && m_pPlugin->SelectSoundIndex(index))
        return true;
    // The library does not list the file (it lists only its own program
    // files), or it is the current sound already, whose selection changes
    // nothing: the file itself becomes the edit buffer.
    const bool applied = format == kFilterVst ? m_pPlugin->LoadChunkFile(path.c_str(), true, false)
                                              : m_pPlugin->LoadProgramFile(path.c_str(), false);
    // When the file applied is the current sound, the edit buffer becomes that sound's state, so
    // the two do not differ afterwards.
    if (applied && index >= 0 && index == m_pPlugin->GetCurrentSound())
        m_pPlugin->TakeEditBufferAsCurrentSound();
    if (applied)
        m_pPlugin->SetUiState(kUiFileMode, 0, false);
    return applied;
}

bool CVQ6EditorDialogs::LoadProgramFile(const std::string& path, int32_t filter)
{
    if (!m_pPlugin)
        return false;
    const int32_t format = FormatOf(path, "vq6prog", "fxp", filter);
    // Read once and checked whole before anything is copied or changed; the
    // copy is made of exactly the bytes that were checked.
    const std::string folder = GetUserProgramFolder();
    // The copy keeps the chosen file's name inside the user folder, so an existing file of that
    // name there is replaced.
    const std::string copy = JoinPath(folder, FileNameOf(path));
    std::string bytes;
    std::error_code error;
    // Checking runs first. The folder's creation result is ignored, and is_directory decides
    // whether it exists. Only then are the checked bytes copied, so nothing is written when the
    // file fails the check.
    if (!ReadCheckedProgram(*m_pPlugin, path, format, &bytes) || folder.empty() ||
        !(fs::create_directories(folder, error), fs::is_directory(folder, error)) ||
        !CopyCheckedProgram(path, copy, bytes))
    {
        ShowFailure(kLoadProgramFailed);
        return false;
    }
    // The library is reloaded before the lookup so that the new copy can be found.
    m_pPlugin->ReloadSoundLibrary();
    if (!SelectOrApply(copy, format))
    {
        ShowFailure(kLoadProgramFailed);
        return false;
    }
    m_pPlugin->RequestUpdateDisplay(true);
    return true;
}

// ---- savers -------------------------------------------------------------------------

bool CVQ6EditorDialogs::MayReplace(const std::string& typed, const std::string& target)
{
    std::error_code error;
    // No question is asked when the dialog already confirmed this exact name, or when the target
    // does not exist yet.
    if (target == typed || !fs::exists(target, error))
        return true;
    // The dialog asked about the name typed, not about this one.
    const std::string text = FileNameOf(target) + " already exists.\nDo you want to replace it?";
    const int32_t answer =
        m_pEditor ? m_pEditor->ShowMessageBox(text.c_str(), kDialogProductName, kTgxMbYesNo, kTgxMbIconWarning)
                  : TgxMessageBox(text.c_str(), kDialogProductName, kTgxMbYesNo, kTgxMbIconWarning);
    return answer == kTgxMbResultOk;
}

bool CVQ6EditorDialogs::SaveGlobalFromDialog(const std::string& path)
{
    if (!m_pPlugin)
        return false;
    // A name typed without an extension gets the type's, so that the load
    // dialog lists the file.
    const std::string target = ExtensionOf(path).empty() ? ForceExtension(path, "vq6global") : path;
    if (!MayReplace(path, target))
        return false;
    if (!m_pPlugin->SaveGlobalFile(target.c_str()))
    {
        ShowFailure(kSaveGlobalFailed);
        return false;
    }
    m_pPlugin->SetUiState(kUiFileMode, 0, false);
    return true;
}

bool CVQ6EditorDialogs::SaveControllerMapFromDialog(const std::string& path)
{
    if (!m_pPlugin)
        return false;
    const std::string target = ExtensionOf(path).empty() ? ForceExtension(path, "cmap") : path;
    if (!MayReplace(path, target))
        return false;
    if (!m_pPlugin->SaveControllerMapFile(target.c_str(), true))
    {
        ShowFailure(kSaveControllerMapFailed);
        return false;
    }
    m_pPlugin->SetUiState(kUiFileMode, 0, false);
    return true;
}

bool CVQ6EditorDialogs::SaveProgramFromDialog(const std::string& path, int32_t filter, std::string* written)
{
    if (!m_pPlugin || path.empty())
        return false;
    const bool fxp = filter == kFilterVst;
    // Unlike the global and controller-map saves, a program's extension is always forced to match
    // the filter, so "song.txt" saved with the fxp filter becomes "song.fxp".
    const std::string target = ForceExtension(path, fxp ? "fxp" : "vq6prog");
    if (!MayReplace(path, target))
        return false;
    // A failed write shows the failure message, and neither the library nor the selection is
    // touched.
    const bool saved = fxp ? m_pPlugin->SaveChunkFile(target.c_str()) : m_pPlugin->SaveProgramFile(target.c_str());
    if (!saved)
    {
        ShowFailure(kSaveProgramFailed);
        return false;
    }
    if (written)
        *written = target;
    m_pPlugin->SetUiState(kUiFileMode, 0, false);
    m_pPlugin->ReloadSoundLibrary();
    // After the reload, the file just written is looked up so the library's entry for it can
    // become the selection.
    const int32_t index = FindSound(target);
    if (index >= 0 && !m_pPlugin->SelectSoundIndex(index) && index == m_pPlugin->GetCurrentSound())
        m_pPlugin->TakeEditBufferAsCurrentSound();  // saved over the current sound
    return true;
}

bool CVQ6EditorDialogs::SaveProgramOver()
{
    if (!m_pPlugin)
        return false;
    trov::z7163::SoundDatasource* library = m_pPlugin->GetSoundList();
    trov::z7163::SoundItem sound;
    int32_t current = -1;
    {
        // Only the sound the edit buffer came from is written over.
        CVQ6Vst::InstanceLock lock(*m_pPlugin);
        // Both the permission check and the reading of the current index happen under one lock, so
        // they refer to the same sound.
        if (!m_pPlugin->CanSaveOverCurrentSound())
            return false;
        current = m_pPlugin->GetCurrentSound();
    }
    // Without a library, a library item for the current index, or a path for it, nothing is saved.
    if (!library || !library->GetItem(current, sound) || sound.path.empty())
        return false;
    bool saved = false;
    // The stored file's extension picks the writer. Any other extension returns false before
    // anything is written.
    if (HasExtension(sound.path, "vq6prog"))
        saved = m_pPlugin->SaveProgramFile(sound.path.c_str());
    else if (HasExtension(sound.path, "fxp"))
        saved = m_pPlugin->SaveChunkFile(sound.path.c_str());
    else
        return false;
    if (!saved)
    {
        ShowFailure(kSaveProgramFailed);
        return false;
    }
    // The library's copy of the sound follows the file, so that selecting
    // it again gives what was saved.
    library->ReloadOne(current);
    // Once the file is rewritten and reloaded, the edit buffer is taken as the current sound and
    // file mode is left.
    m_pPlugin->TakeEditBufferAsCurrentSound();
    m_pPlugin->SetUiState(kUiFileMode, 0, false);
    return true;
}

}  // namespace VQ6
