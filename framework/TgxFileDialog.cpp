/*
 * Implements a modal open or save dialog. CTgxFileDialog holds the filters, the folder and the
 * result, and either hands the request to a process-wide responder or shows its own Window. The
 * Window builds a list, a name field and buttons on one layer, turns control callbacks into a
 * single pending action, and runs that action in Step on each turn of the modal loop. Actions end
 * in Confirm, Cancel, a folder change or a type change. Confirm checks the path against the file
 * system and sets the flags that end the loop, after which Run remembers the folder and tells the
 * listener.
 */
#include "framework/TgxFileDialog.h"

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <mutex>

#include "framework/TgxBmp.h"
#include "framework/TgxCtrlButton.h"
#include "framework/TgxCtrlCharEditText.h"
#include "framework/TgxCtrlList.h"
#include "framework/TgxDraw.h"
#include "framework/TgxInput.h"
#include "framework/TgxLocks.h"
#include "framework/TgxPopupMenu.h"
#include "framework/TgxUtf8.h"
#include "framework/TgxUtil.h"
#include "framework/TgxWindow.h"
#include "framework/TgxWindowLayer.h"
#include "platform/sys/folders.h"
#include "platform/window/modal_window.h"

namespace {

// While set, Run asks this responder instead of showing a window; TgxSetFileDialogResponder swaps
// it atomically.
std::atomic<ITgxFileDialogResponder*> g_responder{nullptr};

// The folder the last confirmed dialog chose from: the next one starts there.
std::mutex g_lastFolderMutex;
// Guarded by g_lastFolderMutex. Run reads it when the dialog has no usable folder of its own.
std::string g_lastFolder;

std::string LastFolder()
{
    std::lock_guard lock(g_lastFolderMutex);
    return g_lastFolder;
}

void RememberFolder(const std::string& folder)
{
    std::lock_guard lock(g_lastFolderMutex);
    g_lastFolder = folder;
}

bool IsFolder(const std::string& path)
{
    struct stat st{};
    // stat follows symbolic links, so a link to a folder counts as a folder.
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string Join(const std::string& folder, const std::string& name)
{
    // Avoids a doubled slash: "/" and "a" give "/a".
    if (folder.empty() || folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

std::string Normal(const std::string& path)
{
    // "/a/b/../c/" becomes "/a/c". An empty result becomes "/", and the root keeps its single
    // slash.
    std::string out = std::filesystem::path(path).lexically_normal().string();
    while (out.size() > 1 && out.back() == '/')
        out.pop_back();
    return out.empty() ? std::string("/") : out;
}

std::string Parent(const std::string& folder)
{
    const std::string normal = Normal(folder);
    const size_t slash = normal.find_last_of('/');
    // A folder directly under the root, or a path with no slash, has the root as its parent: "/a"
    // gives "/", and "/a/b" gives "/a".
    if (slash == std::string::npos || slash == 0)
        return "/";
    return normal.substr(0, slash);
}

int CompareNames(const std::string& a, const std::string& b)
{
    const size_t n = std::min(a.size(), b.size());
    // Compares case-insensitively first, then puts shorter names first, then falls back to a plain
    // byte compare so names differing only in case keep a fixed order. "abc" sorts before "ABD",
    // and "A" before "a".
    for (size_t i = 0; i < n; ++i)
    {
        const int ca = std::tolower(static_cast<unsigned char>(a[i]));
        const int cb = std::tolower(static_cast<unsigned char>(b[i]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return a.compare(b);
}

// Copies text into a fixed buffer of size bytes, terminated and cut on a
// character boundary.
void CopyBounded(char* buffer, size_t size, const char* text)
{
    const std::string clean = TgxUtf8Clean(text ? std::string_view(text) : std::string_view());
    // size must be at least 1: the text keeps at most size - 1 bytes and the terminator takes the
    // last.
    const std::string_view fit = TgxUtf8Prefix(clean, size - 1, INT32_MAX);
    std::memcpy(buffer, fit.data(), fit.size());
    buffer[fit.size()] = '\0';
}

}  // namespace

void CTgxFileDialogListener::OnFileDialogClosed(CTgxFileDialog* dialog, intptr_t)
{
    // The default detaches the listener, so the dialog calls it no more.
    if (dialog)
        dialog->DetachListener();
}

bool TgxMatchesDialogPatterns(const std::string& name, const std::string& patterns)
{
    size_t start = 0;
    // Using <= lets a trailing empty piece be examined; empty pieces match nothing.
    while (start <= patterns.size())
    {
        size_t end = patterns.find(';', start);
        if (end == std::string::npos)
            end = patterns.size();
        std::string pattern = patterns.substr(start, end - start);
        pattern.erase(0, pattern.find_first_not_of(' '));
        while (!pattern.empty() && pattern.back() == ' ')
            pattern.pop_back();
        // Every name matches "*.*", with or without a dot.
        if (pattern == "*.*")
            pattern = "*";
        // Case is ignored, and a leading dot in a name must be matched by a dot in the pattern.
        // "*.png; *.JPG" matches "photo.jpg", but "*" does not match ".profile".
        if (!pattern.empty() && fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD | FNM_PERIOD) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

std::vector<TgxFileDialogEntry> TgxListDialogFolder(const std::string& folder, const std::string& patterns,
                                                    const std::function<bool(const std::string&, bool)>& keep,
                                                    bool* ok)
{
    std::vector<TgxFileDialogEntry> entries;
    if (ok)
        *ok = false;
    // If the folder cannot be opened, ok stays false and the list is empty.
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return entries;
    while (const dirent* entry = readdir(dir))
    {
        const std::string name = entry->d_name;
        // Names starting with a dot, including "." and "..", are never listed.
        if (name.empty() || name[0] == '.')
            continue;
        struct stat st{};
        if (stat(Join(folder, name).c_str(), &st) != 0)
            continue;
        // Every folder is listed. Only regular files are tested against the patterns, and other
        // kinds of entry are skipped.
        if (S_ISDIR(st.st_mode))
            entries.push_back(TgxFileDialogEntry{name, true});
        else if (S_ISREG(st.st_mode) && TgxMatchesDialogPatterns(name, patterns))
            entries.push_back(TgxFileDialogEntry{name, false});
    }
    closedir(dir);
    // Folders come before files, and each group is ordered by CompareNames.
    std::sort(entries.begin(), entries.end(), [](const TgxFileDialogEntry& a, const TgxFileDialogEntry& b) {
        if (a.isFolder != b.isFolder)
            return a.isFolder;
        return CompareNames(a.name, b.name) < 0;
    });
    // The keep callback sees each entry's full path after sorting, and may drop folders as well as
    // files.
    if (keep)
        entries.erase(std::remove_if(entries.begin(), entries.end(),
                                     [&](const TgxFileDialogEntry& e) { return !keep(Join(folder, e.name), e.isFolder); }),
                      entries.end());
    if (ok)
        *ok = true;
    return entries;
}

ITgxFileDialogResponder* TgxSetFileDialogResponder(ITgxFileDialogResponder* responder)
{
    return g_responder.exchange(responder);
}

const TgxFileDialogLayout& TgxGetFileDialogLayout()
{
    // Fixed pixel rectangles in a 560 x 396 window. The list holds 12 rows of 20 pixels, from y 74
    // to 314.
    static const TgxFileDialogLayout layout = [] {
        TgxFileDialogLayout l;
        l.width = 560;
        l.height = 396;
        l.up = TgxRect{472, 40, 548, 64};
        l.rowHeight = 20;
        l.list = TgxRect{12, 74, 548, 74 + 12 * 20};
        l.name = TgxRect{112, 326, 440, 350};
        l.type = TgxRect{112, 360, 440, 384};
        l.ok = TgxRect{456, 326, 548, 350};
        l.cancel = TgxRect{456, 360, 548, 384};
        return l;
    }();
    return layout;
}

// ================================================================ the window

namespace {

constexpr uint32_t kFace = 0xFFECECEC;
constexpr uint32_t kInk = 0xFF101010;
constexpr uint32_t kSelected = 0xFF3465A4;
constexpr const char* kFont = "Arial";
constexpr float kTextSize = 10.0f;

// The controls' kinds: the four characters "fdls", "fdnm" and "fdbt".
enum : int32_t
{
    kKindList = 0x66646C73,
    kKindName = 0x66646E6D,
    kKindButton = 0x66646274,
};

// The list of folders and files: one line per entry, folders marked.
class FolderList : public CTgxCtrlList
{
public:
    // Refill sets userValue to 1 for folders, which adds the small folder icon before the name.
    void PaintItem(CTgxOffscreenContext* image, TgxListItem* item, int32_t, int32_t w, int32_t h) override
    {
        if (!image || !item)
            return;
        image->SetFillColour(item->selected ? kSelected : 0xFFFFFFFFu);
        image->FillRect(0, 0, w, h);
        if (item->userValue)
        {
            // A folder: a small tab and body.
            image->SetFillColour(item->selected ? 0xFFFFFFFFu : 0xFFD9A520u);
            image->FillRect(6, 4, 6, 3);
            image->FillRect(6, 6, 13, 10);
        }
        image->DrawTextAt(26.0f, 3.0f, item->text, kFont, kTextSize, item->selected ? 0xFFFFFFFFu : kInk);
    }
};

// The name field: always editing while the dialog is open; what is typed is
// kept as it is typed, so a click elsewhere loses nothing.
class NameField : public CTgxCtrlCharEditText
{
public:
    // Follows every change in the engine. Step restarts editing with it, and OK and Enter confirm
    // it.
    std::string typed;
    bool escaped = false;
    void OnTextChanged(CTgxEditTextEngine* engine) override
    {
        typed = engine->Text();
        // Shown as typed once editing ends, too.
        m_text = typed;
    }
    void OnEngineCancel(CTgxEditTextEngine* engine) override
    {
        // Step reads this flag and cancels the dialog; the base handling still runs.
        escaped = true;
        CTgxCtrlCharEditText::OnEngineCancel(engine);
    }
};

}  // namespace

class CTgxFileDialog::Window : public CTgxWindow, public CTgxControlListener
{
public:
    explicit Window(CTgxFileDialog* dialog) : m_dialog(dialog) {}
    ~Window() override { Close(); }

    bool Open()
    {
        const TgxFileDialogLayout& l = TgxGetFileDialogLayout();
        CTgxWindow* owner = m_dialog->GetOwner();
        // The native window belongs to the owner's native window when there is one. Without the
        // window or its root layer, nothing else is built.
        m_native = brevilon::window::CreateModalWindow(owner ? owner->GetNativeWindow() : nullptr,
                                                       brevilon::window::Size{l.width, l.height},
                                                       m_dialog->GetTitle(), this);
        // The root layer came with the window's Create.
        if (!m_native || !GetRootLayer() || !m_layer.Create(0, 0, l.width, l.height, this))
        {
            TgxTrace("CTgxFileDialog: the window cannot be made.");
            return false;
        }
        // The layer and each placed control start with Show(false).
        m_layer.Show(false);

        m_listBackground.Create(l.list.Width(), l.list.Height());
        Fill(m_listBackground, 0xFFFFFFFFu);
        TgxListParam lp;
        lp.x = l.list.left;
        lp.y = l.list.top;
        lp.w = l.list.Width();
        lp.h = l.list.Height();
        lp.pBackground = &m_listBackground;
        lp.columns = 1;
        // Rows come from the list's height: 240 / 20 = 12.
        lp.rows = l.list.Height() / l.rowHeight;
        lp.horizontal = 0;
        lp.dragEnabled = 0;
        lp.selectedColour = kSelected;
        if (!m_list.CreateGrid(lp, static_cast<float>(l.list.Width()), static_cast<float>(l.rowHeight), kKindList))
        {
            TgxTrace("CTgxFileDialog: the list cannot be made.");
            return false;
        }
        Place(&m_list);

        // The field's size is its own; the sheet only has to exist.
        m_sheet.Create(8, 18 * 128);
        TgxCharEditTextParam np;
        np.x = l.name.left;
        np.y = l.name.top;
        np.w = l.name.Width();
        np.h = l.name.Height();
        np.pBmpChar = &m_sheet;
        // The field accepts one character less than a path buffer holds, leaving room for the
        // terminator.
        np.columns = static_cast<int32_t>(kPathSize - 1);
        np.backgroundColour = 0xFFFFFFFFu;
        np.selectionColour = 0x803465A4u;
        np.caretColour = kInk;
        np.textColour = kInk;
        if (!m_name.Create(&np, kKindName, 0))
        {
            TgxTrace("CTgxFileDialog: the name field cannot be made.");
            return false;
        }
        m_name.m_fontName = "Consolas";
        Place(&m_name);

        if (!MakeButton(&m_up, l.up, "Up") || !MakeButton(&m_ok, l.ok, m_dialog->IsSave() ? "Save" : "Open") ||
            !MakeButton(&m_cancel, l.cancel, "Cancel") || !MakeTypeButton())
        {
            TgxTrace("CTgxFileDialog: the buttons cannot be made.");
            return false;
        }

        // Editing starts with the dialog's file name, and typed starts equal to it, so OK works
        // before any key is pressed.
        m_name.BeginEdit(m_dialog->GetFileName().c_str());
        m_name.typed = m_dialog->GetFileName();
        // The list is filled and the face painted only after every control exists.
        Refill();
        return true;
    }

    void Close()
    {
        // Under the UI lock, the controls are destroyed before their layer, and the native window
        // last.
        CTgxUiLock guard;
        for (CTgxControl* c : std::initializer_list<CTgxControl*>{&m_list, &m_name, &m_up, &m_ok, &m_cancel, &m_type})
            c->Destroy();
        m_layer.Destroy();
        DestroyLayers();
        m_native.reset();
    }

    // After each turn of the loop: what the controls asked for, then their
    // redraws and the caret's blink.
    void Step()
    {
        CTgxUiLock guard;
        // An Esc inside the name field cancels here, outside the field's own callback.
        if (m_name.escaped)
        {
            m_name.escaped = false;
            m_dialog->Cancel();
        }
        if (m_pending)
        {
            // Moved out and cleared before running, so an action may queue the next one for the
            // following step.
            auto action = std::move(m_pending);
            m_pending = nullptr;
            action();
        }
        // Once the dialog is finished, or the native window is gone, the step stops here.
        if (m_dialog->IsFinished() || !m_native)
            return;
        // Enter or Esc in the field ends editing. Editing is restarted with what was typed, so the
        // field keeps taking keys.
        if (!m_name.IsEditing())
            m_name.BeginEdit(m_name.typed.c_str());
        const auto now = std::chrono::steady_clock::now();
        // The milliseconds since the previous step drive the controls' idle work; the first step
        // counts from construction.
        const auto elapsed =
            static_cast<int32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now - m_lastStep).count());
        m_lastStep = now;
        for (CTgxControl* c : m_layer.GetControls())
            c->Idle(elapsed);
        FlushDirtyRects();
    }

    // The entries of the current folder, with ".." first below the root.
    void Refill()
    {
        CTgxUiLock guard;
        m_entries = m_dialog->ListFolder(m_dialog->GetFolder());
        // ".." is offered in every folder except the root.
        if (m_dialog->GetFolder() != "/")
            m_entries.insert(m_entries.begin(), TgxFileDialogEntry{"..", true});
        m_list.RemoveAllItems();
        for (size_t i = 0; i < m_entries.size(); ++i)
        {
            TgxListItem* item = m_list.InsertItem(static_cast<int32_t>(i));
            // A failed insert ends the fill, and the remaining entries are not shown.
            if (!item)
                break;
            item->SetText(m_entries[i].name.c_str());
            item->userValue = m_entries[i].isFolder ? 1 : 0;
        }
        m_list.ScrollToLine(0);
        m_list.InvalidateItems();
        m_list.SetNeedsDraw(true);
        PaintFace();
        RedrawAll(true);
    }

    // CTgxControlListener
    void OnValueChanged(CTgxControl* control, int32_t value) override
    {
        // Buttons act on release; a value carrying the press bit is ignored.
        if (value & kTgxPressBit)
            return;
        // Actions are queued rather than run. Step runs them after the control's callback returns,
        // and a later action replaces one not yet run.
        if (control == &m_ok)
            m_pending = [this] { m_dialog->Confirm(m_name.typed); };
        else if (control == &m_cancel)
            m_pending = [this] { m_dialog->Cancel(); };
        else if (control == &m_up)
            m_pending = [this] { GoTo(Parent(m_dialog->GetFolder())); };
        else if (control == &m_type)
            m_pending = [this] { ChooseType(); };
    }

    void OnDataChanged(CTgxControl* control, const void* data) override
    {
        if (control == &m_name)
        {
            // The field committed its text, as with Enter, and that text is confirmed at the next
            // step.
            m_name.typed = data ? static_cast<const char*>(data) : "";
            m_pending = [this] { m_dialog->Confirm(m_name.typed); };
        }
    }

    bool OnNotify(CTgxControl* control, int32_t code, int32_t value, void* data) override
    {
        if (control != &m_list)
            return false;
        if (code == kTgxListSelect && data)
        {
            const auto* item = static_cast<TgxListItem*>(data);
            // Selecting an item clears every other item, so at most one stays selected.
            if (value)
                for (int32_t i = 0; i < m_list.GetCount(); ++i)
                    if (i != item->index)
                        m_list.SetItemSelected(i, false);
            m_list.SetItemSelected(item->index, value != 0);
        }
        else if (code == kTgxListSelectionDone)
        {
            const int32_t index = m_list.GetFirstSelected();
            // Only a file's name goes into the name field; clicking a folder leaves what was
            // typed.
            if (index >= 0 && static_cast<size_t>(index) < m_entries.size() && !m_entries[index].isFolder)
                SetName(m_entries[index].name);
            m_dialog->OnSelectionChange();
        }
        else if (code == kTgxListActivate && value >= 0 && static_cast<size_t>(value) < m_entries.size())
        {
            // Copied by value, because the pending action may run after Refill has replaced
            // m_entries.
            const TgxFileDialogEntry entry = m_entries[static_cast<size_t>(value)];
            m_pending = [this, entry] {
                // ".." goes to the parent, and other folders are joined to the current one. A file
                // confirms its bare name, which Confirm joins to the folder.
                if (entry.isFolder)
                    GoTo(entry.name == ".." ? Parent(m_dialog->GetFolder()) : Join(m_dialog->GetFolder(), entry.name));
                else
                    m_dialog->Confirm(entry.name);
            };
        }
        return true;
    }

    int64_t OnKeyDownMessage(const brevilon::window::KeyMessage& key) override
    {
        if (key.code == brevilon::window::kVkEscape)
            m_pending = [this] { m_dialog->Cancel(); };
        else if (key.code == brevilon::window::kVkReturn)
            m_pending = [this] { m_dialog->Confirm(m_name.typed); };
        return 0;
    }

    // The window manager's close button.
    bool OnClose() override
    {
        // The window manager's close button acts like Cancel.
        m_dialog->Cancel();
        return false;
    }

    void GoTo(const std::string& folder)
    {
        // SetFolder normalises the path, and OnFolderChange refills the list from it.
        m_dialog->SetFolder(folder);
        m_dialog->OnFolderChange();
    }

    void SetName(const std::string& name)
    {
        m_name.typed = name;
        // typed is set as well as the field's text, since typed is what Confirm receives.
        m_name.SetText(name.c_str(), true);
    }

private:
    static void Fill(CTgxBmp& bmp, uint32_t argb)
    {
        // Locks the bitmap's pixels and fills width x height of them. Unlock runs even when the
        // lock gave nothing.
        auto* pixels = static_cast<uint32_t*>(bmp.Lock());
        if (pixels)
            std::fill_n(pixels, static_cast<size_t>(bmp.GetWidth()) * bmp.GetHeight(), argb);
        bmp.Unlock();
    }

    void Place(CTgxControl* control)
    {
        // Every control reports to this window.
        control->m_pListener = this;
        m_layer.AddControl(control, false);
        control->Show(false);
    }

    bool MakeButton(CTgxCtrlTextButton* button, const TgxRect& r, const char* caption)
    {
        TgxTextButtonParam p;
        p.x = r.left;
        p.y = r.top;
        p.w = r.Width();
        p.h = r.Height();
        p.cornerRadius = 3.0f;
        p.fontName = kFont;
        p.textSize = 16;
        p.normalFill = 0xFFD6D6D6u;
        p.pressedFill = 0xFFA8A8A8u;
        p.normalCaption = kInk;
        p.pressedCaption = kInk;
        p.caption = caption;
        if (!button->Create(&p, kKindButton, 0))
            return false;
        Place(button);
        return true;
    }

    bool MakeTypeButton()
    {
        const int32_t index = m_dialog->GetFilterIndex();
        // The caption is the current type's description, or a space when there are no types.
        const std::string caption = m_dialog->GetFilterCount() > 0 ? m_dialog->GetFilterDescription(index) : std::string(" ");
        // The button is rebuilt to change its caption.
        if (m_type.IsCreated())
            m_type.Destroy();
        return MakeButton(&m_type, TgxGetFileDialogLayout().type, caption.c_str());
    }

    void ChooseType()
    {
        // With fewer than two types there is nothing to choose.
        if (m_dialog->GetFilterCount() < 2)
            return;
        CTgxPopupMenu menu;
        menu.Create();
        for (int32_t i = 0; i < m_dialog->GetFilterCount(); ++i)
        {
            // Menu ids run from 1, and the current type is checked. TrackIndex answers a position,
            // and any negative value means nothing was chosen.
            menu.InsertItem(i, i + 1, m_dialog->GetFilterDescription(i).c_str(), 0);
            menu.CheckItem(i, i == m_dialog->GetFilterIndex());
        }
        const TgxRect& r = TgxGetFileDialogLayout().type;
        const int32_t chosen = menu.TrackIndex(r.left, r.bottom, this);
        // Only a new choice changes the type, rebuilds the caption and refills the list.
        if (chosen >= 0 && chosen != m_dialog->GetFilterIndex())
        {
            m_dialog->SelectType(chosen);
            MakeTypeButton();
            m_dialog->OnTypeChange();
        }
    }

    // The face: title, folder and the labels.
    void PaintFace()
    {
        const TgxFileDialogLayout& l = TgxGetFileDialogLayout();
        CTgxOffscreenContext* ctx = m_layer.GetImage();
        if (!ctx)
            return;
        ctx->SetFillColour(kFace);
        ctx->FillRect(0, 0, l.width, l.height);
        ctx->DrawTextAt(12.0f, 10.0f, m_dialog->GetTitle(), kFont, 12.0f, kInk);
        ctx->DrawTextAt(12.0f, 45.0f, "Look in:", kFont, kTextSize, kInk);
        ctx->SetFillColour(0xFFFFFFFFu);
        // The white folder box runs from x 80 to 8 pixels left of the Up button.
        ctx->FillRect(80, l.up.top, l.up.left - 88, l.up.Height());
        // The folder, its end kept visible when it is long.
        std::string folder = m_dialog->GetFolder();
        int32_t size[2] = {};
        ctx->MeasureText(size, folder, kFont, kTextSize, false);
        // Trims the folder from the front until "..." plus the rest fits in 376 pixels. It drops 8
        // bytes at a time while the folder is longer than 40 bytes, then 1; TgxUtf8Clean handles a
        // character that a cut splits. Once the prefixed text fits, the loop ends.
        while (folder.size() > 4 && size[0] > l.up.left - 96)
        {
            folder = TgxUtf8Clean(folder.substr(folder.size() > 40 ? 8 : 1));
            ctx->MeasureText(size, "..." + folder, kFont, kTextSize, false);
            if (size[0] <= l.up.left - 96)
                folder = "..." + folder;
        }
        ctx->DrawTextAt(84.0f, static_cast<float>(l.up.top + 4), folder, kFont, kTextSize, kInk);
        ctx->SetPenColour(0xFF9A9A9Au);
        ctx->DrawRect(l.list.left - 1, l.list.top - 1, l.list.Width() + 1, l.list.Height() + 1);
        ctx->DrawTextAt(12.0f, static_cast<float>(l.name.top + 4), "File name:", kFont, kTextSize, kInk);
        ctx->DrawTextAt(12.0f, static_cast<float>(l.type.top + 4), "Files of type:", kFont, kTextSize, kInk);
        // Controls are refreshed so they repaint over the new face.
        for (CTgxControl* c : m_layer.GetControls())
            c->Refresh(true, false);
    }

    CTgxFileDialog* m_dialog;
    std::unique_ptr<brevilon::window::NativeWindow> m_native;
    CTgxWindowLayer m_layer;
    CTgxBmp m_listBackground;
    CTgxBmp m_sheet;
    FolderList m_list;
    NameField m_name;
    CTgxCtrlTextButton m_up;
    CTgxCtrlTextButton m_ok;
    CTgxCtrlTextButton m_cancel;
    CTgxCtrlTextButton m_type;
    std::vector<TgxFileDialogEntry> m_entries;
    std::function<void()> m_pending;
    std::chrono::steady_clock::time_point m_lastStep = std::chrono::steady_clock::now();
};

// ================================================================ the dialog

CTgxFileDialog::CTgxFileDialog() : CTgxFileDialog(false)
{
}

CTgxFileDialog::CTgxFileDialog(bool save) : m_bSave(save)
{
}

CTgxFileDialog::~CTgxFileDialog()
{
    // ShowWindow deletes the window itself when its loop ends, so this covers only a dialog
    // destroyed while its window exists.
    delete m_pWindow;
}

bool CTgxFileDialog::Init(CTgxWindow* owner, CTgxFileDialogListener* listener, intptr_t user)
{
    m_pOwner = owner;
    m_pListener = listener;
    m_user = user;
    // Clears the filters, title, name and result, but keeps the folder and the filter index.
    std::memset(m_filters, 0, sizeof m_filters);
    std::memset(m_title, 0, sizeof m_title);
    m_name.clear();
    m_chosen.clear();
    m_bListFiltered = false;
    return true;
}

bool CTgxFileDialog::DetachListener()
{
    m_pListener = nullptr;
    return false;
}

bool CTgxFileDialog::SetFileName(const char*)
{
    // The base dialog takes no file name; CTgxSaveFileDialog overrides this.
    return false;
}

void CTgxFileDialog::OnFolderChange()
{
    // m_bListFiltered is false only while Refill runs.
    m_bListFiltered = false;
    if (m_pWindow)
        m_pWindow->Refill();
    m_bListFiltered = true;
}

void CTgxFileDialog::OnSelectionChange()
{
    // The list keeps what it was filtered to: nothing comes back on a click.
}

void CTgxFileDialog::OnTypeChange()
{
    // A new type lists the same folder again with that type's patterns.
    OnFolderChange();
}

bool CTgxFileDialog::AddFilter(const char* description, const char* pattern)
{
    if (!description || !pattern || !*pattern)
        return false;
    // The pairs present end at the first double zero.
    size_t end = 0;
    // Finds the end of the last pair: the first zero at index 0 or right after another zero. For
    // "Images\0*.png\0\0" that is 13, so a new pair overwrites the closing zero and keeps the
    // first pair's terminator.
    while (end + 1 < kFilterSize && !(m_filters[end] == '\0' && (end == 0 || m_filters[end - 1] == '\0')))
        ++end;
    const size_t d = std::strlen(description);
    const size_t p = std::strlen(pattern);
    // description, 0, pattern, 0, and the list's closing 0.
    if (end + d + 1 + p + 1 + 1 > kFilterSize)
        return false;
    std::memcpy(m_filters + end, description, d);
    m_filters[end + d] = '\0';
    std::memcpy(m_filters + end + d + 1, pattern, p);
    m_filters[end + d + 1 + p] = '\0';
    // A new closing zero after the pair keeps the list ending in a double zero.
    m_filters[end + d + 1 + p + 1] = '\0';
    return true;
}

bool CTgxFileDialog::SetTitle(const char* title)
{
    CopyBounded(m_title, kTitleSize, title);
    return true;
}

int32_t CTgxFileDialog::GetFilterCount() const
{
    int32_t strings = 0;
    size_t i = 0;
    // Counts strings up to the empty one that closes the list. Two pairs give four strings and a
    // count of 2.
    while (i < kFilterSize && m_filters[i] != '\0')
    {
        i += strnlen(m_filters + i, kFilterSize - i) + 1;
        ++strings;
    }
    return strings / 2;
}

std::string CTgxFileDialog::GetFilterDescription(int32_t index) const
{
    if (index < 0 || index >= GetFilterCount())
        return {};
    size_t i = 0;
    // Skips 2 * index strings to reach a description; index 1 skips the first description and its
    // pattern.
    for (int32_t s = 0; s < index * 2; ++s)
        i += strnlen(m_filters + i, kFilterSize - i) + 1;
    return std::string(m_filters + i, strnlen(m_filters + i, kFilterSize - i));
}

std::string CTgxFileDialog::GetFilterPattern(int32_t index) const
{
    if (index < 0 || index >= GetFilterCount())
        return {};
    size_t i = 0;
    // Skips one string more than GetFilterDescription does, to land on the pattern.
    for (int32_t s = 0; s < index * 2 + 1; ++s)
        i += strnlen(m_filters + i, kFilterSize - i) + 1;
    return std::string(m_filters + i, strnlen(m_filters + i, kFilterSize - i));
}

bool CTgxFileDialog::GetFilePath(char* out, int32_t length) const
{
    // The buffer needs room for the terminator, so a 12-byte path needs a length of 13. With no
    // chosen path the answer is false.
    if (!out || length <= 0 || m_chosen.empty() || m_chosen.size() >= static_cast<size_t>(length))
        return false;
    std::memcpy(out, m_chosen.c_str(), m_chosen.size() + 1);
    return true;
}

void CTgxFileDialog::SetFolder(const std::string& folder)
{
    // An empty folder becomes the root; any other folder is normalised.
    m_folder = folder.empty() ? std::string("/") : Normal(folder);
}

void CTgxFileDialog::SelectType(int32_t index)
{
    // An out-of-range index leaves the type as it is.
    if (index >= 0 && index < GetFilterCount())
        m_filterIndex = index;
}

std::vector<TgxFileDialogEntry> CTgxFileDialog::ListFolder(const std::string& folder)
{
    // Without types every file is listed.
    const std::string patterns = GetFilterCount() > 0 ? GetFilterPattern(m_filterIndex) : std::string("*");
    // The listener is asked only while m_bItemFiltering is set and a listener exists.
    bool asking = m_bItemFiltering;
    const auto keep = [&](const std::string& path, bool isFolder) {
        if (!asking || !m_pListener)
            return true;
        try
        {
            return m_pListener->FilterFileDialogItem(this, path.c_str(), isFolder, m_user);
        }
        catch (const char* message)
        {
            // The rest of this pass keeps its items.
            TgxTrace("CTgxFileDialog::ListFolder() - %s", message);
            // A thrown message keeps the current item and stops asking the listener for the rest
            // of this listing.
            asking = false;
            return true;
        }
    };
    bool ok = false;
    return TgxListDialogFolder(folder, patterns, keep, &ok);
}

bool CTgxFileDialog::Confirm(const std::string& typed)
{
    if (typed.empty())
        return false;
    // A relative name is joined to the current folder, then normalised: folder "/home/u" with
    // "docs/../a.txt" gives "/home/u/a.txt".
    const std::string path = Normal(typed[0] == '/' ? typed : Join(m_folder, typed));
    struct stat st{};
    const bool exists = stat(path.c_str(), &st) == 0;
    // A folder's path navigates there and clears the field; it never becomes a result.
    if (exists && S_ISDIR(st.st_mode))
    {
        // A folder's name opens the folder.
        if (m_pWindow)
        {
            m_pWindow->GoTo(path);
            m_pWindow->SetName("");
        }
        else
        {
            SetFolder(path);
        }
        return false;
    }
    // Message boxes belong to the dialog window while it is shown, and to the owner otherwise.
    CTgxWindow* boxOwner = m_pWindow ? static_cast<CTgxWindow*>(m_pWindow) : m_pOwner;
    const std::string name = path.substr(path.find_last_of('/') + 1);
    if (!m_bSave)
    {
        // Opening needs an existing regular file.
        if (!exists || !S_ISREG(st.st_mode))
        {
            const std::string text = name + "\nFile not found.\nCheck the file name and try again.";
            TgxWindowMessageBox(text.c_str(), m_title, boxOwner, kTgxMbOk, kTgxMbIconWarning);
            return false;
        }
    }
    else
    {
        // Saving needs an existing parent folder. An existing entry that is not a file is refused
        // with no message, and an existing file is accepted only after the user agrees to replace
        // it.
        if (!IsFolder(Parent(path)))
        {
            const std::string text = path + "\nPath does not exist.\nCheck the path and try again.";
            TgxWindowMessageBox(text.c_str(), m_title, boxOwner, kTgxMbOk, kTgxMbIconWarning);
            return false;
        }
        if (exists)
        {
            if (!S_ISREG(st.st_mode))
                return false;
            const std::string text = name + " already exists.\nDo you want to replace it?";
            if (TgxWindowMessageBox(text.c_str(), m_title, boxOwner, kTgxMbYesNo, kTgxMbIconWarning) !=
                kTgxMbResultOk)
                return false;
        }
    }
    // The only place a path is accepted; these flags tell Run and the modal loop that the dialog
    // is done.
    m_chosen = path;
    m_bConfirmed = true;
    m_bFinished = true;
    return true;
}

bool CTgxFileDialog::Run()
{
    // A dialog that is already showing its window refuses a second Run.
    if (m_pWindow)
        return false;
    m_bFinished = false;
    m_bConfirmed = false;
    m_chosen.clear();
    const int32_t count = GetFilterCount();
    // The filter index is read as one-based here: with 3 types, 2 becomes 1, while 0 or 4 becomes
    // 0.
    m_filterIndex = m_filterIndex >= 1 && m_filterIndex <= count ? m_filterIndex - 1 : 0;
    // Without a usable folder, the dialog tries the last chosen folder, then Documents, then the
    // home folder.
    if (m_folder.empty() || !IsFolder(m_folder))
    {
        std::string start = LastFolder();
        if (start.empty() || !IsFolder(start))
            start = brevilon::sys::DocumentsDir();
        if (!IsFolder(start))
            start = brevilon::sys::HomeDir();
        SetFolder(start);
    }
    try
    {
        ITgxFileDialogResponder* responder = g_responder.load();
        // A responder replaces the window entirely. A failure of either is turned into a thrown
        // message.
        const bool shown = responder ? RunResponder(responder) : ShowWindow();
        if (!shown)
            throw m_bSave ? "Failed to call GetSaveFileName()." : "Failed to call GetOpenFileName().";
        if (m_bConfirmed)
        {
            // Only a confirmed result updates the remembered folder and reaches
            // OnFileDialogResult.
            RememberFolder(Parent(m_chosen));
            if (m_pListener)
                m_pListener->OnFileDialogResult(this, true, m_user);
        }
        // Read again: the result may have detached the listener.
        if (m_pListener)
            m_pListener->OnFileDialogClosed(this, m_user);
        return true;
    }
    catch (const char* message)
    {
        // A failure is traced and answers false; the listener is not told.
        TgxTrace("CTgxFileDialog::Run() - %s", message);
        return false;
    }
}

bool CTgxFileDialog::RunResponder(ITgxFileDialogResponder* responder)
{
    TgxFileDialogAnswer answer;
    answer.filterIndex = m_filterIndex;
    if (!responder->Answer(this, &answer))
        return false;
    // The responder receives the current type index and may change it; SelectType ignores an index
    // out of range.
    SelectType(answer.filterIndex);
    // Only an ok answer with a path is a result, but the dialog counts as finished either way.
    if (answer.ok && !answer.path.empty())
    {
        m_chosen = answer.path;
        m_bConfirmed = true;
    }
    m_bFinished = true;
    return true;
}

bool CTgxFileDialog::ShowWindow()
{
    CTgxUiLock guard;
    // Without modal support, the dialog fails before creating anything.
    if (!brevilon::window::CanRunModal())
        return false;
    // The dialog's own share of the framework's input singletons.
    CTgxMouse::Create();
    // Each Create here is paired with a Release after the loop.
    CTgxKey::Create();
    m_pWindow = new Window(this);
    bool shown = false;
    if (m_pWindow->Open())
    {
        m_bListFiltered = true;
        // Each turn of the modal loop runs Step and then reports whether the dialog has finished.
        shown = brevilon::window::RunModal(m_pWindow->GetNativeWindow(), [this] {
            m_pWindow->Step();
            return m_bFinished;
        });
    }
    // The window is deleted whether or not it opened.
    delete m_pWindow;
    m_pWindow = nullptr;
    CTgxKey::Release();
    CTgxMouse::Release();
    return shown;
}

bool CTgxOpenFileDialog::Run()
{
    // A stored initial folder overrides the remembered one for this run.
    if (!m_initialFolder.empty())
        SetFolder(m_initialFolder);
    return CTgxFileDialog::Run();
}

bool CTgxSaveFileDialog::Init(CTgxWindow* owner, CTgxFileDialogListener* listener, intptr_t user)
{
    // Init forgets any initial folder set before it.
    m_initialFolder.clear();
    return CTgxFileDialog::Init(owner, listener, user);
}

bool CTgxSaveFileDialog::SetFileName(const char* name)
{
    // Names of kPathSize bytes or more are refused.
    if (!name || std::strlen(name) >= kPathSize)
        return false;
    m_name = TgxUtf8Clean(name);
    return true;
}

bool CTgxSaveFileDialog::Run()
{
    if (!m_initialFolder.empty())
        SetFolder(m_initialFolder);
    return CTgxFileDialog::Run();
}
