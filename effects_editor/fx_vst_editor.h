// The editor of one effect unit. It has no window of its own: the
// synthesizer's editor attaches it into its own window at a position, and the
// editor puts its effect panel and its modulation (Kinetra) popup as layers
// into that window's stack, above the synthesizer's root layer. Its idle runs
// when the synthesizer editor calls idle.
//
// The editor builds the panel of the unit's effect type, rebuilds it when the
// type changes, owns the type, modulation-source and controller menus, shows
// the program menu, opens and closes the popup and carries changes made
// elsewhere (automation, MIDI, programs) into the panel by polling.
//
// Threads. The unit and the synthesizer call the IFxUnitEditor operations
// from whatever thread changes them, the audio thread and a host thread
// loading a chunk included, at any moment of the editor's life, also while
// the GUI thread detaches it: each only stores a request in an atomic (dirty
// flags, pending panel, redraw, tempo, popup close, a source menu's name)
// and never touches a layer or a menu; the idle applies it. The one call
// that reaches a menu from there, cancelling the menu being tracked, is
// counted, and a menu leaves the editor's hands only when no such call is
// under way. Idle, panel and popup work run on the synthesizer editor's
// idle; mouse, keys and menus on the host's GUI thread; the framework's UI
// lock serialises the two. The idle of all effect editors of
// the process is serialised by one shared semaphore, and skipped while the
// unit is inside an audio block.
//
// The pictures of the panels (64 shared images) and the semaphore are shared
// by all effect editors of the process: the first one constructed makes
// them, the last one destroyed deletes them.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <string>

#include "effects/unit/fx_vst_editor.h"
#include "platform/vst2/audioeffect.h"

class CTgxBmp;
class CTgxPopupMenu;
class CTgxWindow;
class CTgxWindowLayer;
class CTgxSemaphore;

namespace trov::z7163 {

class CZ7163FxVst;
class CZ7163FxControlLayer;
class CZ7163FxKinetraLayer;

inline constexpr int32_t kFxEditorWidth = 876;
inline constexpr int32_t kFxEditorHeight = 176;
inline constexpr int32_t kFxNoType = 0x20202020;  // four blanks: none pending

class CZ7163FxVstEditor : public AEffEditor, public IFxUnitEditor, public IFxEmbeddedEditor
{
public:
    explicit CZ7163FxVstEditor(CZ7163FxVst* unit);
    ~CZ7163FxVstEditor() override;

    CZ7163FxVstEditor(const CZ7163FxVstEditor&) = delete;
    CZ7163FxVstEditor& operator=(const CZ7163FxVstEditor&) = delete;

    // ---- hosting by the synthesizer's editor
    // Borrows the window (its handle, root layer and window object) and
    // builds the menus; the panel follows at the next idle. Always true.
    bool Attach(int32_t x, int32_t y, void* windowHandle, CTgxWindowLayer* rootLayer,
                CTgxWindow* hostWindow) override;
    // Takes panel and popup out of the window and destroys them and the menus.
    void Detach() override;
    bool IsAttached() const override { return m_pHostWindow != nullptr; }
    void SetViewScale(float scale) override { m_fViewScale = scale; }
    void ShowKeyFocusFrames(bool show) override
    {
        if (show)
            ShowKeyFocus();
        else
            HideKeyFocus();
    }
    // The AEffEditor entry the synthesizer editor's idle calls.
    void idle() override { Idle(); }
    // The host never opens an effect editor itself.
    bool open(void*) override { return false; }
    void close() override {}
    bool getRect(ERect** rect) override;

    // One idle tick (see the file's opening note).
    void Idle();
    // Written by the synthesizer editor; places the menus.
    float m_fViewScale = 1.0f;

    // ---- what the unit calls (IFxUnitEditor): requests only
    void SetEffectType(int32_t code, bool now) override;
    void SetPanelSampleRate(float rate) override;
    void RequestRedraw(bool now) override;
    void MarkParameterChanged(int32_t index, float value) override;
    void OnMidiSettingChanged(int32_t index, int32_t value) override;
    // `name` is a text that lives as long as the process (a table's entry):
    // the menu takes it at the next idle.
    void SetSourceMenuCcName(int32_t slot, const char* name) override;
    void ShowKeyFocus() override;
    void HideKeyFocus();
    void OnProgramNameChanged(const char* name) override;
    void OnChunkLoadBegin(bool isPreset) override;
    void SetTempoChanged() override { m_bTempoChanged.store(true, std::memory_order_relaxed); }
    void SetOnOffLed(bool enabled) override;
    // Closes a menu being tracked as cancelled (its Track answers -1).
    void CancelPopupMenu();

    // ---- what the panels and the popup call
    void GetPosition(int32_t* x, int32_t* y) const;
    void ShowTypeMenu(int32_t x, int32_t y);
    void ShowProgramMenu(int32_t x, int32_t y);
    // Binds the popup to a modulation slot (amount -1: none).
    void SetupKinetra(int32_t source, int32_t amount, int32_t value);
    // Asks for the popup at panel point (x, y): side 0 moves it 196 to the
    // left, side 1 60 to the right. It opens at the next idle.
    void OpenKinetra(int32_t x, int32_t y, int32_t side);
    void CloseKinetra() { m_bPopupRequested.store(false, std::memory_order_relaxed); }
    void SetActivePopupMenu(CTgxPopupMenu* menu) { m_pActiveMenu.store(menu); }
    // The menu tracked is done with; returns once no cancel from another
    // thread can still reach it, so that the caller may destroy it.
    void ClearActivePopupMenu();
    // A menu of this editor is being tracked (hover hints wait meanwhile).
    bool IsMenuTracked() const { return m_pActiveMenu.load() != nullptr; }
    CTgxPopupMenu* GetSourceMenu() const { return m_pSourceMenu; }
    CTgxPopupMenu* GetTypeMenu() const { return m_pTypeMenu; }
    CTgxPopupMenu* GetControllerMenu() const { return m_pControllerMenu; }
    CTgxWindow* GetHostWindow() const { return m_pHostWindow; }
    CZ7163FxVst* GetUnit() const { return m_pUnit; }
    bool IsKeyFocusShown() const { return m_bKeyFocusShown; }
    void SetKeyFocusShown(bool shown) { m_bKeyFocusShown = shown; }

    // ---- inspection
    CZ7163FxControlLayer* GetPanel() const { return m_pPanel; }
    CZ7163FxKinetraLayer* GetPopup() const { return m_pPopup; }
    bool IsPopupRequested() const { return m_bPopupRequested.load(std::memory_order_relaxed); }
    int32_t GetPendingPanel() const { return m_iPendingPanel.load(std::memory_order_relaxed); }
    // The modulation slot the popup is bound to (source, amount, value).
    void GetKinetraBinding(int32_t binding[3]) const { std::copy(m_binding, m_binding + 3, binding); }
    void GetPopupPosition(int32_t* x, int32_t* y) const
    {
        *x = m_iPopupX;
        *y = m_iPopupY;
    }
    // The process's shared images (64), decoded by the first call (a panel
    // being made); null only when memory runs out. They stay for later
    // editors while the system has memory to spare.
    static CTgxBmp** SharedImages();
    // Whether they are decoded now.
    static bool SharedImagesDecoded();
    static CTgxSemaphore* SharedSemaphore();
    static int32_t LiveEditorCount();

    // The program menu's categories: name and program ranges (program 127 is in none).
    struct ProgramCategory
    {
        const char* name;
        int32_t ranges[2][2];  // up to two [first, last] ranges; {-1, -1} unused
    };
    static const ProgramCategory kProgramCategories[6];

    // Builds the menus a CreateRootLayer builds (the tests read their models).
    void BuildMenus();
    // The program menu of ShowProgramMenu, built into menu and its six submenus.
    void BuildProgramMenu(CTgxPopupMenu* menu, CTgxPopupMenu* submenus[6]);

private:
    void CreateRootLayer();
    void DestroyLayers();
    void CreateControlLayer();
    void CreateKinetraLayer();
    void CloseKinetraLayer();
    void DestroyMenus();

    CZ7163FxVst* m_pUnit;
    CTgxWindow* m_pHostWindow = nullptr;
    CTgxWindowLayer* m_pRootLayer = nullptr;
    void* m_pWindowHandle = nullptr;
    CZ7163FxControlLayer* m_pPanel = nullptr;
    CZ7163FxKinetraLayer* m_pPopup = nullptr;
    std::atomic<bool> m_bPopupRequested{false};
    int32_t m_iPopupX = 0, m_iPopupY = 0;
    int32_t m_iPopupSide = -1;
    int32_t m_binding[3] = {-1, -1, -1};
    CTgxPopupMenu* m_pTypeMenu = nullptr;
    CTgxPopupMenu* m_pSourceMenu = nullptr;
    CTgxPopupMenu* m_pControllerMenu = nullptr;
    std::atomic<bool> m_bTempoChanged{false};
    std::atomic<int32_t> m_iPendingType{kFxNoType};
    std::atomic<int32_t> m_iPendingPanel{kFxNoType};
    std::atomic<CTgxPopupMenu*> m_pActiveMenu{nullptr};
    // Cancels under way on other threads (see ClearActivePopupMenu).
    std::atomic<int32_t> m_iMenuCancels{0};
    // Names for the source menu's controller items 9-12, for the next idle.
    std::atomic<const char*> m_pendingCcName[4] = {};
    std::atomic<uint8_t> m_dirty[64] = {};
    std::atomic<bool> m_bRedrawRequested{false};
    std::atomic<bool> m_bRateChanged{false};
    std::atomic<bool> m_bNameChanged{false};
    std::atomic<bool> m_bMidiSettingsChanged{false};
    std::atomic<int32_t> m_iLedState{-1};  // -1 none, 0 disable, 1 enable
    std::atomic<int32_t> m_iKeyFocusRequest{-1};  // -1 none, 0 hide, 1 show
    std::atomic<float> m_fSampleRate{0.0f};
    bool m_bKeyFocusShown = false;
    int32_t m_iX = 0, m_iY = 0;
    int32_t m_iElapsed = 0;
    uint32_t m_lastTick = 0;
    ERect m_rect{};
};

// Installs the effect editor as the editor every effect unit of the process
// builds (the plugin calls it once before it makes its units).
void InstallFxVstEditor();

}  // namespace trov::z7163
