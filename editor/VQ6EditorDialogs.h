// The editor's load and save dialogs: all data, a bank, a program, global
// data or a controller map are loaded, global data, a controller map or the
// current program saved, each through a file dialog of the framework.
// CVQ6EditorDialogs is the dialogs' listener: the open dialogs list only the
// files the plugin's own readers accept (every file is read and checked
// while the list is filled), a confirmed dialog runs the plugin's reader or
// writer, and the sound library is kept in step (a loaded bank is exported
// as program files, a loaded program file is copied into the User presets
// and selected, a saved program is selected).
//
// A load that fails tells the user and changes nothing: the readers apply
// only whole, checked files. Saving over a factory sound is refused.
//
// The dialogs run modally on the host's GUI thread; the object lives on the
// caller's stack for the command. The edit page calls ExecuteFileCommand
// (or the free function of the same name) with its command:
//   0 load all data, 1 load a bank, 2 load a program, 3 load global data,
//   4 load a controller map, 5 save global data, 6 save a controller map,
//   1000 save the current program over its own file, 1001 save the program as.
#pragma once

#include <cstdint>
#include <string>

#include "framework/TgxFileDialog.h"

namespace VQ6 {

class CVQ6Vst;
class CVQ6VstEditor;

// Dialog kinds (the dialogs' user value) and the edit page's file commands.
enum : int32_t
{
    kFileDialogLoadAllData = 0,
    kFileDialogLoadBank = 1,
    kFileDialogLoadProgram = 2,
    kFileDialogLoadGlobal = 3,
    kFileDialogLoadControllerMap = 4,
    kFileDialogSaveGlobal = 5,
    kFileDialogSaveControllerMap = 6,
    kFileCommandSaveProgramOver = 1000,
    kFileDialogSaveProgram = 1001,
};

// The texts the dialogs and their messages use.
extern const char* const kDialogProductName;  // "Brevilon"
extern const char* const kUntitledGlobalData;
extern const char* const kUntitledControllerMap;
extern const char* const kUntitledProgram;
extern const char* const kLoadAllDataFailed;
extern const char* const kLoadBankFailed;
extern const char* const kLoadProgramFailed;
extern const char* const kLoadGlobalFailed;
extern const char* const kLoadControllerMapFailed;

// The folder programs are loaded into and saved to: Trov/Brevilon/Presets/User
// under the user's documents folder.
std::string GetUserProgramFolder();
// A program file (format 0 own, 1 fxp) read once, under the plugin's readers'
// size limit, into *bytes and checked there as the load would read it; false
// (and *bytes empty) when it cannot be read or is not a program the plugin
// takes.
bool ReadCheckedProgram(CVQ6Vst& plugin, const std::string& path, int32_t format, std::string* bytes);
// The checked bytes of the program file from written as to, replacing it
// atomically; when to is from itself it is left as it is. True when to holds
// the program.
bool CopyCheckedProgram(const std::string& from, const std::string& to, const std::string& bytes);

// The path with the extension (without its dot) of the file name replaced
// or added; an extension that already matches (without regard to case) stays.
std::string ForceExtension(const std::string& path, const char* extension);

class CVQ6EditorDialogs : public CTgxFileDialogListener
{
public:
    // The editor's plugin, the editor's window owning the dialogs.
    explicit CVQ6EditorDialogs(CVQ6VstEditor* editor);
    // A plugin without an editor (its pages are not told anything).
    explicit CVQ6EditorDialogs(CVQ6Vst* plugin, CVQ6VstEditor* editor = nullptr);

    // The edit page's file commands: whether a dialog ran (1000: always false).
    bool ExecuteFileCommand(int32_t command);

    bool ShowLoadAllDataDialog();
    bool ShowLoadBankDialog();
    bool ShowLoadProgramDialog();
    bool ShowLoadGlobalDialog();
    bool ShowLoadControllerMapDialog();
    bool ShowSaveGlobalDialog();
    bool ShowSaveControllerMapDialog();
    bool ShowSaveProgramDialog(int32_t kind = kFileDialogSaveProgram);

    // Dialog preparation: the title "<verb>Brevilon <object>", a type shown as
    // "Brevilon <description>", the save dialogs' proposed name.
    static bool SetDialogTitle(CTgxFileDialog* dialog, const char* verb, const char* object);
    static bool AddDialogFilter(CTgxFileDialog* dialog, const char* description, const char* pattern);
    static bool AddDialogFilters(CTgxFileDialog* dialog, const char* const* descriptions,
                                 const char* const* patterns, int32_t count);
    bool SetDialogDefaultName(CTgxFileDialog* dialog, int32_t kind, const char* fallback);

    // ---- listener
    void OnFileDialogResult(CTgxFileDialog* dialog, bool ok, intptr_t kind) override;
    bool FilterFileDialogItem(CTgxFileDialog* dialog, const char* path, bool isFolder, intptr_t kind) override;
    // Confirmed or not: the listener goes and the edit and global pages are told.
    void OnFileDialogClosed(CTgxFileDialog* dialog, intptr_t kind) override;
    // Whether the file at path is one the dialog of kind lists under filter.
    bool IsListedFile(int32_t kind, int32_t filter, const char* path);

    // ---- loaders and savers; a failed load shows its message. The filter
    // chooses the own format (0) or the VST one (1).
    bool LoadAllDataFile(const std::string& path, int32_t filter);
    bool LoadBankFile(const std::string& path);
    // Copies the program file into the User presets and selects it.
    bool LoadProgramFile(const std::string& path, int32_t filter);
    bool LoadGlobalFile(const std::string& path);
    bool LoadControllerMapFile(const std::string& path);
    bool SaveGlobalFromDialog(const std::string& path);
    bool SaveControllerMapFromDialog(const std::string& path);
    // Writes the edit buffer under path with the filter's extension forced
    // and selects the saved sound; the path written into *written.
    bool SaveProgramFromDialog(const std::string& path, int32_t filter, std::string* written = nullptr);
    // Command 1000: the current sound's file rewritten from the edit buffer;
    // refused (false) for a factory sound.
    bool SaveProgramOver();

private:
    bool RunDialog(CTgxFileDialog* dialog);
    void ShowFailure(const char* text);
    // After a load: the File Mode row off, and the host or the pages told.
    void AfterLoad(bool tellHost);
    // The sound of the library at path (after a rescan), or -1.
    int32_t FindSound(const std::string& path);
    // Selects the sound at path, or (when the library does not list it, or it
    // is the current sound already) applies the program file there.
    bool SelectOrApply(const std::string& path, int32_t filter);
    // A save to target, which the dialog's typed name became by its
    // extension: when target is another file that exists, the user is asked
    // before it is replaced; true when the save may go on.
    bool MayReplace(const std::string& typed, const std::string& target);

    CVQ6Vst* m_pPlugin;
    CVQ6VstEditor* m_pEditor;
};

// The edit page's entry point: runs the file command on the editor.
bool ExecuteFileCommand(CVQ6VstEditor* editor, int32_t command);

}  // namespace VQ6
