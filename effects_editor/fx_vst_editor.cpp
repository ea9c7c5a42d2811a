// The effect editor: hosting inside the synthesizer's window, the idle that
// applies what the unit asked for, the menus and the popup's life.
#include "effects_editor/fx_vst_editor.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <new>
#include <thread>

#include "effects/unit/fx_types.h"
#include "effects/unit/fx_vst.h"
#include "effects_editor/fx_control_layer.h"
#include "effects_editor/fx_kinetra_layer.h"
#include "effects_editor/fx_shared_images.h"
#include "framework/TgxBmp.h"
#include "framework/TgxLocks.h"
#include "framework/TgxPopupMenu.h"
#include "framework/TgxUtil.h"
#include "framework/TgxWindow.h"
#include "framework/TgxWindowLayer.h"

namespace trov::z7163 {

const CZ7163FxVstEditor::ProgramCategory CZ7163FxVstEditor::kProgramCategories[6] = {
    {"EQ/Filter", {{94, 118}, {-1, -1}}},  {"Dynamics", {{60, 75}, {-1, -1}}},
    {"Distortion", {{76, 93}, {123, 126}}}, {"Modulation", {{40, 59}, {119, 122}}},
    {"Delay", {{20, 39}, {-1, -1}}},       {"Reverb", {{0, 19}, {-1, -1}}},
};

namespace {

// The process's shared pictures and semaphore. The semaphore is made by the
// first effect editor and deleted by the last; the pictures are decoded when
// a panel first asks for them and stay, like the synthesizer's skin, for
// later editors of the process while the system has memory to spare.
struct SharedState
{
    // Guards every field below. Each static accessor and each editor's constructor and destructor
    // take it.
    std::mutex mutex;
    // Counts editors from construction to destruction, not attachment. The first one creates the
    // semaphore and the last one deletes it.
    int32_t editors = 0;
    CZ7163FxSharedImages* set = nullptr;
    // One entry per slot. Both slots of a pair hold the same bitmap pointer, taken from the set,
    // so only the set owns the bitmaps.
    CTgxBmp* images[kFxSharedImageCount] = {};
    CTgxSemaphore* semaphore = nullptr;

    // At the library's unload or the process's end the kept pictures go,
    // unless an editor still lives (then its thread may still draw them).
    ~SharedState()
    {
        // While an editor still counts, its thread may draw these pictures, so the static teardown
        // leaves them alone.
        if (editors == 0)
            DropImages();
    }
    void DropImages()
    {
        // Deleting the set releases the bitmaps, so the borrowed pointers in images are nulled
        // after it to avoid keeping dangling entries.
        delete set;
        set = nullptr;
        for (CTgxBmp*& image : images)
            image = nullptr;
    }
    size_t ImageBytes() const
    {
        size_t bytes = 0;
        for (int32_t i = 0; set && i < kFxSharedImageCount; ++i)
            if (const CTgxBmp* image = set->GetBitmap(i))  // each picture once
                bytes += size_t(image->GetWidth()) * size_t(image->GetHeight()) * 4;
        return bytes;
    }
};

SharedState& Shared()
{
    // A function-local static, so it is built on first use, with thread-safe initialisation, by
    // whichever editor or panel gets here first.
    static SharedState state;
    return state;
}

}  // namespace

CTgxBmp** CZ7163FxVstEditor::SharedImages()
{
    SharedState& s = Shared();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Decodes only once per process, or again after DropImages has cleared the set. Later calls
    // return the same array.
    if (!s.set)
    {
        s.set = new (std::nothrow) CZ7163FxSharedImages;
        // On allocation failure the caller gets null, and the next call tries again because set
        // stays null.
        if (!s.set)
            return nullptr;
        s.set->Load();  // a picture that does not load stays empty
        for (int32_t i = 0; i < kFxSharedImageCount; ++i)
            s.images[i] = s.set->GetSlotBitmap(i);
    }
    // The pointer is to the array inside the static state. Its entries are nulled when the last
    // editor drops the pictures.
    return s.images;
}

bool CZ7163FxVstEditor::SharedImagesDecoded()
{
    SharedState& s = Shared();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.set != nullptr;
}

CTgxSemaphore* CZ7163FxVstEditor::SharedSemaphore()
{
    SharedState& s = Shared();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.semaphore;
}

int32_t CZ7163FxVstEditor::LiveEditorCount()
{
    SharedState& s = Shared();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.editors;
}

CZ7163FxVstEditor::CZ7163FxVstEditor(CZ7163FxVst* unit) : AEffEditor(unit), m_pUnit(unit)
{
    {
        SharedState& s = Shared();
        std::lock_guard<std::mutex> lock(s.mutex);
        // A count of 1 lets exactly one editor idle at a time across the whole process.
        if (s.editors++ == 0)
            s.semaphore = new CTgxSemaphore(1);
    }
    // ERect is ordered top, left, bottom, right, so height goes in bottom and width in right.
    m_rect = ERect{0, 0, static_cast<int16_t>(kFxEditorHeight), static_cast<int16_t>(kFxEditorWidth)};
    m_lastTick = TgxGetTickCount();
    if (unit)
        unit->setEditor(this);
}

CZ7163FxVstEditor::~CZ7163FxVstEditor()
{
    // Detach runs first because it removes the layers from the host window before deleting them.
    if (IsAttached())
        Detach();
    // Called again for an editor that was never attached, whose menus BuildMenus may still have
    // made.
    DestroyMenus();
    SharedState& s = Shared();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (--s.editors == 0)
    {
        // The last editor keeps the decoded pictures for later editors only when memory allows;
        // the semaphore always goes.
        if (!VQ6::MemoryAllowsKeepingPictures(s.ImageBytes()))
            s.DropImages();
        delete s.semaphore;
        s.semaphore = nullptr;
    }
}

bool CZ7163FxVstEditor::getRect(ERect** rect)
{
    // A null output pointer gets false and nothing is written.
    if (!rect)
        return false;
    *rect = &m_rect;
    return true;
}

// ---------------------------------------------------------------- hosting

bool CZ7163FxVstEditor::Attach(int32_t x, int32_t y, void* windowHandle, CTgxWindowLayer* rootLayer,
                               CTgxWindow* hostWindow)
{
    // Only borrowed: the editor never deletes the window, its root layer or its handle.
    m_pRootLayer = rootLayer;
    m_pHostWindow = hostWindow;
    m_pWindowHandle = windowHandle;
    systemWindow = windowHandle;
    m_iX = x;
    m_iY = y;
    // Does not build the panel itself. It queues the unit's current type for the next idle.
    CreateRootLayer();
    return true;
}

void CZ7163FxVstEditor::Detach()
{
    if (m_pHostWindow)
    {
        // The layers leave the window's stack before DestroyLayers deletes them, so the window
        // never holds a deleted layer.
        if (m_pPanel)
            m_pHostWindow->RemoveLayer(m_pPanel, false);
        if (m_pPopup)
            m_pHostWindow->RemoveLayer(m_pPopup, false);
    }
    m_pRootLayer = nullptr;
    DestroyLayers();
    m_pWindowHandle = nullptr;
    systemWindow = nullptr;
    m_pHostWindow = nullptr;
}

void CZ7163FxVstEditor::CreateRootLayer()
{
    CancelPopupMenu();
    // Queuing the current type makes the first idle after attaching build the panel through
    // CreateControlLayer.
    m_iPendingPanel.store(m_pUnit ? m_pUnit->GetEffectType() : kFxNoType);
    m_bPopupRequested.store(false);
    BuildMenus();
    if (m_pHostWindow)
    {
        TgxRect client;
        m_pHostWindow->GetClientRect(&client);
        // Marks the whole client area dirty so the window repaints the area the panel will cover.
        m_pHostWindow->AddDirtyRect(&client);
    }
}

void CZ7163FxVstEditor::BuildMenus()
{
    char text[128];
    // Each menu is built only if absent, so repeated attaches reuse the menus until DestroyMenus
    // deletes them.
    if (!m_pTypeMenu)
    {
        m_pTypeMenu = new CTgxPopupMenu;
        m_pTypeMenu->Create();
        for (int32_t i = 0; i < kFxNumTypes; ++i)
        {
            // Pads the label. Type 3, for example, reads "03: " followed by its menu name padded
            // to 16 characters.
            std::snprintf(text, sizeof text, "%02d: %-16s", static_cast<int>(i), FxTypeTable[i].menuName);
            // Item ids start at 1, one above the index. ShowTypeMenu uses the index TrackIndex
            // returns.
            m_pTypeMenu->InsertItem(i, i + 1, text, 0);
        }
    }
    if (!m_pSourceMenu)
    {
        m_pSourceMenu = new CTgxPopupMenu;
        m_pSourceMenu->Create();
        // Thirteen sources. Items 9 to 12 are renamed later by the idle from the unit's names and
        // from SetSourceMenuCcName.
        for (int32_t i = 0; i < 13; ++i)
        {
            char name[kFxTextSize + 8] = {};
            if (m_pUnit)
                m_pUnit->GetKinetraSourceName(i, name);
            m_pSourceMenu->InsertItem(i, i + 1, name, 0);
        }
    }
    if (!m_pControllerMenu)
    {
        m_pControllerMenu = new CTgxPopupMenu;
        m_pControllerMenu->Create();
        m_pControllerMenu->InsertItem(0, 1, "None", 0);
        // Item 0 is "None" and controller cc sits at item cc + 1 with id cc + 2, giving 97 items
        // in all.
        for (int32_t cc = 0; cc < 96; ++cc)
        {
            CZ7163FxVst::GetCcName(cc, text, 32);
            m_pControllerMenu->InsertItem(cc + 1, cc + 2, text, 0);
            // The breaks go on items 33 and 65, those of controllers 32 and 64.
            if (cc == 32 || cc == 64)
                m_pControllerMenu->SetItemColumnBreak(cc + 1, true);
        }
    }
}

void CZ7163FxVstEditor::DestroyMenus()
{
    // Cancel first, then wait out any cancel in flight, so that no other thread can reach a menu
    // deleted below.
    CancelPopupMenu();
    ClearActivePopupMenu();
    for (CTgxPopupMenu** menu : {&m_pControllerMenu, &m_pSourceMenu, &m_pTypeMenu})
    {
        if (*menu)
        {
            (*menu)->Destroy();
            delete *menu;
            *menu = nullptr;
        }
    }
}

void CZ7163FxVstEditor::DestroyLayers()
{
    DestroyMenus();
    // Clearing the request here keeps an idle from reopening a popup after detaching.
    m_bPopupRequested.store(false);
    if (m_pPanel)
    {
        m_pPanel->Destroy();
        delete m_pPanel;
        m_pPanel = nullptr;
    }
    if (m_pPopup)
    {
        m_pPopup->Destroy();
        delete m_pPopup;
        m_pPopup = nullptr;
    }
}

// ---------------------------------------------------------------- idle

void CZ7163FxVstEditor::Idle()
{
    // Skipped while detached or while the unit is inside an audio block. Pending requests stay in
    // their atomics until a later idle.
    if (!m_pHostWindow || (m_pUnit && m_pUnit->IsInProcess()))
        return;
    // The semaphore is read under the mutex but waited on outside it, so other editors'
    // constructors and destructors are not blocked.
    CTgxSemaphore* semaphore = SharedSemaphore();
    if (semaphore)
        semaphore->Wait();
    const uint32_t now = TgxGetTickCount();
    // The unsigned subtraction survives a tick counter wrap. With a last tick of 0xFFFFFFF0 and
    // now 0x10, the elapsed value is 32.
    m_iElapsed = std::max(static_cast<int32_t>(now - m_lastTick), 0);  // a clock set back counts 0
    m_lastTick = now;

    // A type chosen in the type menu.
    const int32_t type = m_iPendingType.exchange(kFxNoType);
    if (type != kFxNoType && m_pUnit)
    {
        m_pUnit->SetEffectType(type, true);
        m_pUnit->FlushDisplayChange();
        char name[kFxTextSize + 8] = {};
        CZ7163FxVst::GetEffectShortName(type, name);
        m_pUnit->setProgramName(name);
        m_pUnit->SaveEditBuffer();
    }
    // Checked after the type change, so a panel queued by it is built in the same idle.
    if (m_iPendingPanel.load() != kFxNoType)
        CreateControlLayer();

    // The request flag and the popup's existence are reconciled here: open when asked and absent,
    // close when present and no longer asked.
    if (m_bPopupRequested.load() && !m_pPopup)
        CreateKinetraLayer();
    else if (m_pPopup && !m_bPopupRequested.load())
        CloseKinetraLayer();

    // Requests the unit left for the idle.
    if (m_bRateChanged.exchange(false) && m_pPanel)
        if (const float rate = m_fSampleRate.load(); rate > 0.0f)
            m_pPanel->SetSampleRate(rate);
    if (m_bRedrawRequested.exchange(false) && m_pPanel)
        m_pPanel->RequestRedraw(false);
    if (m_bNameChanged.exchange(false) && m_pPanel && m_pUnit)
        m_pPanel->UpdateProgramLcds(true);
    // A change in the MIDI settings refreshes the unit's names for source items 9 to 12 before any
    // pending controller names overwrite them.
    if (m_bMidiSettingsChanged.exchange(false))
    {
        if (m_pPopup)
            m_pPopup->RequestRedraw(false);
        if (m_pSourceMenu && m_pUnit)
            for (int32_t i = 0; i < 4; ++i)
            {
                char name[kFxTextSize + 8] = {};
                m_pUnit->GetKinetraSourceName(9 + i, name);
                m_pSourceMenu->SetItemText(9 + i, name);
            }
    }
    // The synthesizer's names for the controller items, after the unit's own.
    for (int32_t slot = 0; slot < 4; ++slot)
        if (m_pSourceMenu)
            if (const char* name = m_pendingCcName[slot].exchange(nullptr, std::memory_order_acquire))
                m_pSourceMenu->SetItemText(9 + slot, name);
    // -1 means no request. The exchange consumes a request so it is applied only once.
    if (const int32_t led = m_iLedState.exchange(-1); led >= 0 && m_pPanel && m_pPanel->GetOnOffLed())
    {
        if (led)
            m_pPanel->GetOnOffLed()->Enable(true);
        else
            m_pPanel->GetOnOffLed()->Disable(true);
    }
    if (const int32_t focus = m_iKeyFocusRequest.exchange(-1); focus >= 0)
    {
        if (m_pPanel)
            focus ? m_pPanel->ShowKeyFocus() : m_pPanel->HideKeyFocus();
        if (m_pPopup)
            focus ? m_pPopup->ShowKeyFocus() : m_pPopup->HideKeyFocus();
    }

    // Values reach the panels only this way.
    for (int32_t i = 0; i < 64; ++i)
    {
        // Each flag is cleared before the value is read. A change that lands during the read marks
        // the flag again and is shown at the next idle instead of being lost.
        if (m_dirty[i].load(std::memory_order_relaxed) == 0)
            continue;
        m_dirty[i].store(0, std::memory_order_relaxed);
        const float v = m_pUnit ? m_pUnit->getParameter(i) : 0.0f;
        if (m_pPanel)
            m_pPanel->OnParameterChanged(i, v, true);
        if (m_pPopup)
            m_pPopup->OnParameterChanged(i, v, true);
    }
    if (m_pPanel)
    {
        if (m_bTempoChanged.exchange(false))
            m_pPanel->OnTempoChanged();
        // The panel receives the elapsed ticks measured at the top of this idle, and so does the
        // popup below.
        m_pPanel->Idle(m_iElapsed);
    }
    if (m_pPopup)
        m_pPopup->Idle(m_iElapsed);
    // Released on every path that waited, so the next editor's idle can run.
    if (semaphore)
        semaphore->Release();
}

void CZ7163FxVstEditor::CreateControlLayer()
{
    const int32_t code = m_iPendingPanel.exchange(kFxNoType);
    // The request is consumed even when detached. Attach queues it again through CreateRootLayer.
    if (code == kFxNoType || !m_pHostWindow)
        return;
    CZ7163FxControlLayer* old = m_pPanel;
    CZ7163FxControlLayer* panel = CreateFxPanel(m_pUnit, code, SharedImages());
    if (!panel)
        return;
    // The old panel's position in the window's stack, read before the new panel is opened.
    const int32_t at = old ? m_pHostWindow->FindLayer(old) : -1;
    panel->Open(m_pHostWindow);  // a panel whose controls failed shows what it has
    // If Open places the new panel above the old one's position, it is stepped back until its
    // index is no higher, so it takes the old panel's place in the stack.
    if (at != -1)
        while (m_pHostWindow->FindLayer(panel) > at)
            if (!m_pHostWindow->ReorderLayer(panel, 3, false))
                break;
    if (old)
        m_pHostWindow->RemoveLayer(old, false);
    panel->Show(false);
    // m_pPanel points to the new panel before the old one is destroyed, so it never refers to a
    // deleted layer.
    m_pPanel = panel;
    if (const float rate = m_fSampleRate.load(); rate > 0.0f)
        panel->SetSampleRate(rate);
    if (old)
    {
        old->Destroy();
        delete old;
    }
    panel->RequestRedraw(false);
}

void CZ7163FxVstEditor::CreateKinetraLayer()
{
    auto* popup = new (std::nothrow) CZ7163FxKinetraLayer(m_pUnit, 0, SharedImages());
    if (!popup)
    {
        // Clearing the request stops the idle from trying again on every tick after a failure.
        m_bPopupRequested.store(false);
        return;
    }
    // The popup starts with the binding SetupKinetra stored, even if that was set before the popup
    // existed.
    popup->Setup(m_binding[0], m_binding[1], m_binding[2]);
    popup->SetPointerSide(m_iPopupSide);
    if (!popup->Open(m_iPopupX, m_iPopupY, m_pHostWindow))
    {
        popup->Destroy();
        delete popup;
        m_bPopupRequested.store(false);
        return;
    }
    m_pPopup = popup;
    popup->Show(false);
    popup->RequestRedraw(false);
}

void CZ7163FxVstEditor::CloseKinetraLayer()
{
    if (!m_pPopup)
        return;
    if (m_pHostWindow)
        m_pHostWindow->RemoveLayer(m_pPopup, false);
    m_pPopup->Destroy();
    delete m_pPopup;
    m_pPopup = nullptr;
    // The panel and the whole window are redrawn so the area the popup covered is painted again.
    if (m_pPanel)
        m_pPanel->RequestRedraw(false);
    if (m_pHostWindow)
        m_pHostWindow->RedrawAll(false);
}

// ---------------------------------------------------------------- the unit's requests

void CZ7163FxVstEditor::SetEffectType(int32_t code, bool now)
{
    CancelPopupMenu();
    m_iPendingPanel.store(code);
    // The popup's binding belongs to the old type's controls, so the next idle closes it.
    m_bPopupRequested.store(false);
    // Builds at once only when attached and asked to; otherwise the next idle builds from
    // m_iPendingPanel.
    if (now && m_pHostWindow)
    {
        CreateControlLayer();
        if (m_pPanel)
            m_pPanel->RequestRedraw(true);
    }
}

void CZ7163FxVstEditor::SetPanelSampleRate(float rate)
{
    // The panel shown takes it at the next idle, a panel made later when it
    // is made.
    m_fSampleRate.store(rate);
    // Also asks for a redraw so the panel repaints with the new rate.
    m_bRateChanged.store(true);
    m_bRedrawRequested.store(true);
}

void CZ7163FxVstEditor::RequestRedraw(bool)
{
    m_bRedrawRequested.store(true);
}

void CZ7163FxVstEditor::MarkParameterChanged(int32_t index, float)
{
    // Indexes outside 0..63 are dropped, since the idle polls only 64 flags.
    if (index >= 0 && index < 64)
        m_dirty[index].store(1, std::memory_order_relaxed);
}

void CZ7163FxVstEditor::OnMidiSettingChanged(int32_t, int32_t)
{
    m_bMidiSettingsChanged.store(true);
}

void CZ7163FxVstEditor::SetSourceMenuCcName(int32_t slot, const char* name)
{
    // A chunk loaded on a host thread names the slots while the GUI thread
    // may be closing the editor and deleting its menus: the idle names them.
    if (slot >= 0 && slot < 4 && name)
        m_pendingCcName[slot].store(name, std::memory_order_release);
}

void CZ7163FxVstEditor::ShowKeyFocus()
{
    m_iKeyFocusRequest.store(1);
}

void CZ7163FxVstEditor::HideKeyFocus()
{
    m_iKeyFocusRequest.store(0);
}

void CZ7163FxVstEditor::OnProgramNameChanged(const char*)
{
    m_bNameChanged.store(true);
}

void CZ7163FxVstEditor::OnChunkLoadBegin(bool)
{
    // Any menu being tracked and the popup are dismissed while the unit's state is replaced.
    CancelPopupMenu();
    m_bPopupRequested.store(false);
}

void CZ7163FxVstEditor::SetOnOffLed(bool enabled)
{
    m_iLedState.store(enabled ? 1 : 0);
}

void CZ7163FxVstEditor::CancelPopupMenu()
{
    // Counted before the menu is taken: ClearActivePopupMenu then waits
    // until the cancel is done with it.
    m_iMenuCancels.fetch_add(1);
    // The exchange lets only one canceller take the menu, so Cancel runs at most once for each
    // menu being tracked.
    if (CTgxPopupMenu* menu = m_pActiveMenu.exchange(nullptr))
        menu->Cancel();
    m_iMenuCancels.fetch_sub(1);
}

void CZ7163FxVstEditor::ClearActivePopupMenu()
{
    m_pActiveMenu.store(nullptr);
    // A cancel that took the menu before the store is one atomic store and
    // a wake-up away from its end.
    while (m_iMenuCancels.load() != 0)
        std::this_thread::yield();
}

// ---------------------------------------------------------------- the panels' calls

void CZ7163FxVstEditor::GetPosition(int32_t* x, int32_t* y) const
{
    if (x)
        *x = m_iX;
    if (y)
        *y = m_iY;
}

void CZ7163FxVstEditor::ShowTypeMenu(int32_t x, int32_t y)
{
    if (!m_pTypeMenu || !m_pUnit)
        return;
    m_pTypeMenu->CheckAllItems(false);
    // The check mark goes on the unit's current type, after all others are cleared.
    m_pTypeMenu->CheckItem(CZ7163FxVst::EffectCodeToType(m_pUnit->GetEffectType()), true);
    m_pUnit->hostVendorSpecific(kFxHostParameterHint, -1, nullptr, 0.0f);
    if (m_pPanel)
        m_pPanel->ReleaseKeyFocus(nullptr);
    // Made active before tracking so a cancel from the unit's threads can close it, and cleared
    // right after, before the menu can be destroyed.
    SetActivePopupMenu(m_pTypeMenu);
    // Panel coordinates become window coordinates, then are scaled. With x = 10, m_iX = 100 and
    // scale 1.5, the result is 165.
    const int32_t index = m_pTypeMenu->TrackIndex(static_cast<int32_t>(float(x + m_iX) * m_fViewScale),
                                                  static_cast<int32_t>(float(y + m_iY) * m_fViewScale), m_pHostWindow);
    ClearActivePopupMenu();
    if (index < 0)
        return;
    m_pUnit->SetEditorTypeChangeFlag();
    // Only queued. The idle applies the type, names the program and saves the edit buffer.
    m_iPendingType.store(CZ7163FxVst::EffectTypeToCode(index));
    m_pUnit->setParameterAutomated(0, 0.0f);
}

void CZ7163FxVstEditor::BuildProgramMenu(CTgxPopupMenu* menu, CTgxPopupMenu* submenus[6])
{
    menu->Create();
    for (int32_t c = 0; c < 6; ++c)
    {
        menu->InsertItem(c, c + 1, kProgramCategories[c].name, 0);
        submenus[c]->Create();
        int32_t position = 0;
        for (const auto& range : kProgramCategories[c].ranges)
        {
            // A first value of -1 marks an unused range.
            if (range[0] < 0)
                continue;
            for (int32_t program = range[0]; program <= range[1]; ++program)
            {
                char name[128] = {};
                if (m_pUnit)
                    m_pUnit->CopyProgramName(program, name, sizeof name, false);
                submenus[c]->InsertItem(position++, program + 1, name, 0);
            }
        }
        menu->SetSubMenu(c, submenus[c]);
    }
}

void CZ7163FxVstEditor::ShowProgramMenu(int32_t x, int32_t y)
{
    if (!m_pUnit)
        return;
    CTgxPopupMenu menu;
    CTgxPopupMenu subs[6];
    CTgxPopupMenu* submenus[6] = {&subs[0], &subs[1], &subs[2], &subs[3], &subs[4], &subs[5]};
    BuildProgramMenu(&menu, submenus);
    menu.CheckAllItems(false);
    m_pUnit->hostVendorSpecific(kFxHostParameterHint, -1, nullptr, 0.0f);
    if (m_pPanel)
        m_pPanel->ReleaseKeyFocus(nullptr);
    SetActivePopupMenu(&menu);
    const int32_t id = menu.Track(static_cast<int32_t>(float(x + m_iX) * m_fViewScale),
                                  static_cast<int32_t>(float(y + m_iY) * m_fViewScale), m_pHostWindow);
    ClearActivePopupMenu();
    // Ids are program + 1, so id 1 selects program 0. A cancelled menu gives -1, and that, or 0,
    // selects nothing.
    if (id - 1 >= 0)
    {
        m_pUnit->DoSetProgram(id - 1);
        m_pUnit->FlushDisplayChange();
        m_pUnit->setParameterAutomated(0, 0.0f);
    }
    // The menus live on the stack and are destroyed only after ClearActivePopupMenu, so no cancel
    // can reach them afterward.
    menu.Destroy();
    for (CTgxPopupMenu& sub : subs)
        sub.Destroy();
}

void CZ7163FxVstEditor::SetupKinetra(int32_t source, int32_t amount, int32_t value)
{
    // Stored so that a popup created later by the idle receives the same binding.
    m_binding[0] = source;
    m_binding[1] = amount;
    m_binding[2] = value;
    if (m_pPopup)
        m_pPopup->Setup(source, amount, value);
}

void CZ7163FxVstEditor::OpenKinetra(int32_t x, int32_t y, int32_t side)
{
    m_iPopupX = m_iX + x;
    m_iPopupY = m_iY + y;
    m_iPopupSide = side;
    // Side 0 shifts left by 196 and side 1 right by 60; any other side leaves x unchanged. With
    // m_iX = 100 and x = 300, side 0 gives 204 and side 1 gives 460.
    if (side == 0)
        m_iPopupX -= 196;
    else if (side == 1)
        m_iPopupX += 60;
    m_bPopupRequested.store(true);
    // A popup that is already open is moved at once. Otherwise the idle opens it at the stored
    // point.
    if (m_pPopup)
    {
        m_pPopup->SetPointerSide(side);
        m_pPopup->Move(m_iPopupX, m_iPopupY, false);
        m_pPopup->RequestRedraw(false);
    }
}

void InstallFxVstEditor()
{
    // Each unit gets its own editor. The editor's constructor registers itself with the unit
    // through setEditor.
    SetFxUnitEditorFactory([](CZ7163FxVst* unit) -> AEffEditor* { return new CZ7163FxVstEditor(unit); });
}

}  // namespace trov::z7163
