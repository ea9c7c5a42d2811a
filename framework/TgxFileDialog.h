// Open and save dialogs for the editors' data files. A CTgxFileDialog is
// prepared (owner, listener, filters, title, a proposed name and folder),
// runs modally in a window of our own and reports the outcome to its
// CTgxFileDialogListener: on OK the result, then the close; on Cancel the
// close only. Its distinctive part is the filter of the file list: every
// folder and file the list would show is offered to the listener first, which
// can reject it, so that only files the plugin can actually load are listed.
//
// The dialog belongs to whoever made it: the listener's default close only
// forgets the listener, and nothing is touched after the close, so a dialog
// on the stack is fine.
//
// The window: the dialog's title, the folder being shown with a button one
// folder up, the list of folders and files, the name field, the type selector
// and the OK and Cancel buttons, all made of the framework's controls. A
// double-click (or Enter) on a folder opens it, on a file chooses it; a click
// on a file puts its name in the name field. OK with a name takes the name
// (a folder name opens that folder); an open dialog wants an existing file, a
// save dialog an existing folder and asks before it replaces a file. Escape
// and the window's close button cancel.
//
// Tests without a display install a responder that answers instead of a user.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/TgxRect.h"

class CTgxFileDialog;
class CTgxWindow;

class CTgxFileDialogListener
{
public:
    virtual ~CTgxFileDialogListener() = default;
    // The user confirmed (ok is true); GetFilePath gives the chosen file.
    virtual void OnFileDialogResult(CTgxFileDialog* /*dialog*/, bool /*ok*/, intptr_t /*user*/) {}
    // The dialog closed, confirmed or not. The default forgets the listener.
    virtual void OnFileDialogClosed(CTgxFileDialog* dialog, intptr_t user);
    // Not called by the framework.
    virtual void OnFileDialogFilterChange(CTgxFileDialog* /*dialog*/, intptr_t /*user*/) {}
    // Whether the list shows the item at path (a folder, or a file of the
    // current type); the default keeps every item.
    virtual bool FilterFileDialogItem(CTgxFileDialog* /*dialog*/, const char* /*path*/, bool /*isFolder*/,
                                      intptr_t /*user*/)
    {
        return true;
    }
};

// One line of the dialog's list.
struct TgxFileDialogEntry
{
    std::string name;
    bool isFolder = false;

    bool operator==(const TgxFileDialogEntry& other) const = default;
};

// The entries of folder as the list shows them: folders first, then the files
// that match one of the patterns ("*.fxp;*.fxb", matched without regard to
// case), each group by name; hidden entries (a leading dot) are left out, and
// keep (when given) decides on each one with its full path. False in *ok
// (and no entries) when the folder cannot be read.
std::vector<TgxFileDialogEntry> TgxListDialogFolder(const std::string& folder, const std::string& patterns,
                                                    const std::function<bool(const std::string&, bool)>& keep,
                                                    bool* ok);
// Whether name matches one of the ';'-separated patterns, without regard to case.
bool TgxMatchesDialogPatterns(const std::string& name, const std::string& patterns);

// What a test answers for a dialog: confirm with a path (and a type), or cancel.
struct TgxFileDialogAnswer
{
    bool ok = false;
    std::string path;
    int32_t filterIndex = 0;  // counted from 0
};

class ITgxFileDialogResponder
{
public:
    virtual ~ITgxFileDialogResponder() = default;
    // Instead of showing the dialog; false stands for a dialog that failed.
    virtual bool Answer(CTgxFileDialog* dialog, TgxFileDialogAnswer* answer) = 0;
};
// Installs a responder (null: the dialogs are shown again); the previous one.
ITgxFileDialogResponder* TgxSetFileDialogResponder(ITgxFileDialogResponder* responder);

// Where the window's parts are, in its client coordinates.
struct TgxFileDialogLayout
{
    int32_t width = 0;
    int32_t height = 0;
    TgxRect up;      // the button one folder up
    TgxRect list;    // the list of folders and files
    int32_t rowHeight = 0;
    TgxRect name;    // the name field
    TgxRect type;    // the type selector
    TgxRect ok;
    TgxRect cancel;
};
const TgxFileDialogLayout& TgxGetFileDialogLayout();

class CTgxFileDialog
{
public:
    // Room for the chosen path, the filter pairs and the title, with terminators.
    static constexpr size_t kPathSize = 260;
    static constexpr size_t kFilterSize = 260;
    static constexpr size_t kTitleSize = 256;

    CTgxFileDialog();
    virtual ~CTgxFileDialog();
    CTgxFileDialog(const CTgxFileDialog&) = delete;
    CTgxFileDialog& operator=(const CTgxFileDialog&) = delete;

    // Stores the owner (may be null), the listener and the user value, and
    // clears the title, the filters, the name and the chosen path.
    virtual bool Init(CTgxWindow* owner, CTgxFileDialogListener* listener, intptr_t user);
    // Forgets the listener (nobody is told anything any more); false.
    virtual bool DetachListener();
    // The proposed name; false here (a save dialog takes one).
    virtual bool SetFileName(const char* name);
    virtual void OnFolderChange();
    virtual void OnSelectionChange();
    virtual void OnTypeChange();

    // Appends a type; false (nothing changed) when the pair and the list's
    // end do not fit the filter buffer, or for an empty pattern.
    bool AddFilter(const char* description, const char* pattern);
    // At most kTitleSize - 1 bytes, cut on a character boundary.
    bool SetTitle(const char* title);
    // The type shown first, counted from 1 (0 or out of range: the first).
    void SetFilterIndex(int32_t index) { m_filterIndex = index; }
    // The type the user has chosen, counted from 0 (once the dialog ran, and
    // while it asks the listener about its items).
    int32_t GetFilterIndex() const { return m_filterIndex; }
    // The chosen path into out, terminated; false (out untouched) when there
    // is none or it does not fit in length bytes: a path is never cut.
    bool GetFilePath(char* out, int32_t length) const;
    const std::string& GetChosenPath() const { return m_chosen; }

    // Runs the dialog modally; true when it ran (confirmed or cancelled),
    // false when it could not be shown (nobody is told anything then).
    virtual bool Run();

    // What the dialog holds.
    const char* GetTitle() const { return m_title; }
    // The filter pairs: "description", 0, "pattern", 0, ..., and one more 0.
    const char* GetFilterBuffer() const { return m_filters; }
    int32_t GetFilterCount() const;
    std::string GetFilterDescription(int32_t index) const;
    std::string GetFilterPattern(int32_t index) const;
    bool IsSave() const { return m_bSave; }
    const std::string& GetFileName() const { return m_name; }
    const std::string& GetFolder() const { return m_folder; }
    void SetFolder(const std::string& folder);
    CTgxFileDialogListener* GetListener() const { return m_pListener; }
    intptr_t GetUserValue() const { return m_user; }
    CTgxWindow* GetOwner() const { return m_pOwner; }
    // The folder's entries as the list shows them under the current type,
    // each asked of the listener.
    std::vector<TgxFileDialogEntry> ListFolder(const std::string& folder);

    // Used by the dialog's window.
    void SelectType(int32_t index);
    // What OK does with the name typed or chosen: true when the dialog ends.
    bool Confirm(const std::string& name);
    bool IsFinished() const { return m_bFinished; }
    void Cancel() { m_bFinished = true; }

protected:
    explicit CTgxFileDialog(bool save);
    std::string m_name;
    std::string m_folder;

private:
    bool RunResponder(ITgxFileDialogResponder* responder);
    bool ShowWindow();

    bool m_bSave = false;
    CTgxWindow* m_pOwner = nullptr;
    CTgxFileDialogListener* m_pListener = nullptr;
    intptr_t m_user = 0;
    int32_t m_filterIndex = 0;
    char m_filters[kFilterSize] = {};
    char m_title[kTitleSize] = {};
    std::string m_chosen;
    bool m_bFinished = false;
    bool m_bConfirmed = false;
    bool m_bListFiltered = false;
    bool m_bItemFiltering = true;
    // The window while it is shown: told when the folder or the type changes.
    class Window;
    Window* m_pWindow = nullptr;
};

class CTgxOpenFileDialog : public CTgxFileDialog
{
public:
    CTgxOpenFileDialog() : CTgxFileDialog(false) {}
    // The folder shown first (empty: the last one a dialog showed, else the documents folder).
    void SetInitialDirectory(const std::string& folder) { m_initialFolder = folder; }
    bool Run() override;

private:
    std::string m_initialFolder;
};

class CTgxSaveFileDialog : public CTgxFileDialog
{
public:
    CTgxSaveFileDialog() : CTgxFileDialog(true) {}
    bool Init(CTgxWindow* owner, CTgxFileDialogListener* listener, intptr_t user) override;
    // The folder shown first (empty: the last one a dialog showed, else the documents folder).
    void SetInitialDirectory(const std::string& folder) { m_initialFolder = folder; }
    // The proposed name, at most kPathSize - 1 bytes; false for a longer one.
    bool SetFileName(const char* name) override;
    bool Run() override;

private:
    std::string m_initialFolder;
};
