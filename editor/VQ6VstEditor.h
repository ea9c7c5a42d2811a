// CVQ6VstEditor: the synthesizer's editor. The plugin creates it once at its
// initialisation; the host opens it into its window. Its window shows a
// stack of pages, bottom to top: the edit page, the global page, the
// controller-map page, the program browser, the tool tip and the about page.
// The editor decides which pages exist, keeps their order, runs their idle
// work, follows the values changed elsewhere, shows the tool tip and applies
// the view scale (0.3 to 0.8 of the 1854 x 1216 logical art).
//
// Threads. The plugin tells the editor what changed through IVQ6EditorLink
// from any thread, the audio thread included: every such call only stores
// into atomics (flags, values, requests) and never touches a page. The idle
// tick (the editor's idle thread every 16 ms, under the UI lock) takes the
// plugin's instance lock without waiting to read the flagged values back
// (a tick that finds the plugin inside an audio block, or holding the lock,
// does nothing and the next one tries again), then hands them to the pages.
// Pages are created, reordered and removed only by the idle tick and by
// open and close, which the host's GUI thread runs under the UI lock.
#pragma once

#include <atomic>
#include <cstdint>

#include "editor/VQ6LayerBase.h"
#include "editor/browser_layer_callback.h"
#include "editor/skin_bitmap_set.h"
#include "framework/TgxVstEditor.h"
#include "plugin/VQ6EditorLink.h"

namespace trov::z7163 {
class CZ7163LayerBrowser;
class IFxEmbeddedEditor;
}  // namespace trov::z7163

namespace VQ6 {

class CVQ6LayerAbout;
class CVQ6LayerEdit;
class CVQ6LayerGlobal;
class CVQ6LayerToolTip;

// The editor's logical size when skin picture 0 is missing.
constexpr int32_t kEditorWidth = 1854;
constexpr int32_t kEditorHeight = 1216;
// Picture id of the process's skin set; null when there is no set or the
// picture is empty.
CTgxBmp* SkinBitmap(int32_t id);
// The size of skin picture 0: the editor's logical size.
int32_t EditorLogicalWidth();
int32_t EditorLogicalHeight();

class CVQ6VstEditor : public CTgxVstEditor, public IVQ6EditorLink, public BrowserLayerCallback
{
public:
    static constexpr int32_t kScaleSteps = 6;
    static constexpr float kZoomFactors[kScaleSteps] = {0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f};
    static constexpr int32_t kDefaultScalingIndex = 2;
    static constexpr const char* kScalingValueName = "ViewScalingIndex";
    static constexpr int32_t kToolTipWidth = 420;
    static constexpr int32_t kToolTipHeight = 80;
    static constexpr uint32_t kToolTipFill = 0xA000004Fu;
    static constexpr uint32_t kToolTipFrame = 0xFFFFFFFFu;
    // Where the effect editors sit.
    static constexpr int32_t kEffectX[2] = {58, 932};
    static constexpr int32_t kEffectY = 686;
    // Sizes of the dirty-flag arrays.
    static constexpr int32_t kProgramFlags = 109;
    static constexpr int32_t kExtraFlags = 4;
    static constexpr int32_t kGlobalFlags = 23;
    static constexpr int32_t kMicroTuneFlags = 12;
    static constexpr int32_t kSwitchFlags = 8;
    static constexpr int32_t kOptionFlags = 8;
    static constexpr int32_t kUiStateFlags = 32;
    // Page numbers of UpdateLayer.
    enum : int32_t
    {
        kLayerEdit = 0,
        kLayerGlobal = 1,
        kLayerBrowser = 2,
        kLayerAbout = 3,
        kLayerCCMap = 4,
        kLayerToolTip = 5,
    };

    explicit CVQ6VstEditor(CVQ6Vst* plugin);
    ~CVQ6VstEditor() override;

    // The second construction step: the logical size and scale; then the
    // editor hands itself to the plugin.
    bool Initialize();

    // ---- host calls
    bool open(void* parent) override;
    void close() override;
    // One tick of the idle loop.
    void OnIdle() override;
    // The edit page's program menu, due after a click on the program name.
    void OnHostIdle() override;
    bool CreateRootLayer() override;
    void DestroyLayers() override;

    // ---- what the plugin tells (IVQ6EditorLink): stores only
    void MarkParamChanged(int32_t type, int32_t index) override;
    void MarkGlobalParamChanged(int32_t type, int32_t index) override;
    void MarkUiStateChanged(int32_t row, int32_t value) override;
    void OnParamSet(int32_t type, int32_t index, bool fromController, bool fromHost) override;
    void NotifyModified(bool modified) override;
    void NotifyEditorPage(int32_t value) override;
    void NotifyCategoryName(int32_t index) override;
    void NotifyMidiControlChange(int32_t controller, int32_t value) override;
    void NotifyControllerAssigned(int32_t param, int32_t controller) override;
    void ClearKeyboardDisplay() override;
    void OnTempoChanged(float bpm) override;
    bool HasBrowserPage() const override { return m_bHasBrowserPage.load(std::memory_order_relaxed); }
    void OnNoteOn(int32_t note, int32_t velocity) override;
    void OnNoteOff(int32_t note) override;
    void OnPitchBend(int32_t lsb, int32_t msb) override;
    void OnModulation(int32_t value) override;
    void UpdateAllLayers() override;
    void SetLayersBusy(bool busy) override;
    void OpenControllerMap() override;
    void ClearControllerAssignMode() override;
    void EnableKeyFocus() override;
    void DisableKeyFocus() override;
    void SetToolTipFadeOut(int32_t option) override;
    void RequestToolTip(int32_t type, int32_t index) override;
    void SetToolTipPosition(int32_t x, int32_t y) override;
    void SetKeyFocusActive(bool active) override;
    void EnableEffectKeyFocus() override;
    void DisableEffectKeyFocus() override;
    // Texts of the current program changed (read back at the next tick).
    void NotifyProgramTexts();
    void NotifyProgramName() override { NotifyProgramTexts(); }
    void NotifyProgramInfoText1() override { NotifyProgramTexts(); }
    void NotifyProgramInfoText2() override { NotifyProgramTexts(); }
    void NotifyProgramTag() override { NotifyProgramTexts(); }

    // ---- page operations (GUI thread or idle tick, under the UI lock)
    void UpdateAllLayers(bool now);
    void UpdateLayer(int32_t n, bool now);
    void SetPage(int32_t page, bool now);
    void SetToolTipText(const char* name, const char* value, const char* unit);
    // The tool tip goes at the next tick and forgets its parameter.
    void HideToolTip();
    void ClearToolTipShown() { m_bToolTipShown = false; }
    bool IsToolTipVisible() const;
    void RequestAboutPage(bool show) { m_bAboutRequested.store(show, std::memory_order_relaxed); }
    bool IsAboutPageRequested() const { return m_bAboutRequested.load(std::memory_order_relaxed); }
    void RequestGlobalPage(bool show) { m_bGlobalRequested.store(show, std::memory_order_relaxed); }
    void ShowControllerMapFor(int32_t param);
    int32_t GetCCMapSelection() const;
    // Releases the window's key focus (unless the key-focus-active mark
    // holds it) and any mouse capture; the plugin calls it before it applies
    // a chunk.
    void ReleaseInputFocus() override;
    // A message box owned by the editor's window while it is open.
    int32_t ShowMessageBox(const char* text, const char* caption, int32_t kind, int32_t icon) override;

    // ---- browser callback
    void OnBrowserClose() override;

    // ---- view scale
    float GetViewScale() const override { return m_fViewScale; }
    int32_t GetViewScalingIndex() const { return m_iViewScalingIndex; }
    void SetViewScalingIndex(int32_t index);
    // The view scale of a scaling index at the screen's DPI.
    static float ViewScaleOf(int32_t index);

    // ---- state, for the pages and for tests
    CVQ6Vst* GetPlugin() const { return m_pPlugin; }
    CVQ6LayerEdit* GetEditPage() const { return m_pEditPage; }
    CVQ6LayerGlobal* GetGlobalPage() const { return m_pGlobalPage; }
    CVQ6LayerAbout* GetAboutPage() const { return m_pAboutPage; }
    CVQ6LayerBase* GetCCMapPage() const { return m_pCCMapPage; }
    trov::z7163::CZ7163LayerBrowser* GetBrowserPage() const { return m_pBrowserPage; }
    // The editor of effect slot 0 or 1 when it is one this window can show.
    trov::z7163::IFxEmbeddedEditor* GetEffectEditor(int32_t slot) const;
    CVQ6LayerToolTip* GetToolTip() const { return m_pToolTip; }
    int32_t GetCurrentPage() const { return m_iCurrentPage; }
    int32_t GetRequestedPage() const { return m_iRequestedPage.load(std::memory_order_relaxed); }
    bool IsToolTipShown() const { return m_bToolTipShown; }
    int32_t GetToolTipParamType() const { return m_iToolTipShownType.load(std::memory_order_relaxed); }
    int32_t GetToolTipParamIndex() const { return m_iToolTipShownIndex.load(std::memory_order_relaxed); }
    int32_t GetElapsedMs() const { return m_iElapsedMs; }
    // Ticks that found the plugin busy and did nothing.
    uint64_t GetSkippedTicks() const { return m_iSkippedTicks.load(std::memory_order_relaxed); }
    uint64_t GetIdleTicks() const { return m_iIdleTicks.load(std::memory_order_relaxed); }

protected:
    // The idle loop sleeps while nothing can change the display: a tick that
    // found no audio rendered since the one before, no value, request or
    // window message, nothing presented, no tool tip and no page but the
    // edit page, and no mouse capture, counts as quiet; after
    // kQuietTicksToSleep of them the thread waits kSleepWaitMs between ticks,
    // and the host's next idle call wakes it as soon as something happens.
    // While only the audio moves the display (the lamps and meters) and
    // nobody works the editor, the ticks come every kCalmWaitMs, which
    // presents what changed in two 16 ms steps at once; input, a value or a
    // request brings the 16 ms pace back at the host's next idle call.
    static constexpr int32_t kQuietTicksToSleep = 8;
    static constexpr int32_t kSleepWaitMs = 250;
    static constexpr int32_t kCalmTicks = 8;
    static constexpr int32_t kCalmWaitMs = 33;
    int32_t IdleWaitMs() override;
    bool IdleWakeWanted() override;
    bool IsIdleSleeping() const { return m_iQuietTicks.load(std::memory_order_relaxed) >= kQuietTicksToSleep; }
    bool IsIdleCalm() const { return m_iCalmTicks.load(std::memory_order_relaxed) >= kCalmTicks; }

    // The edit page this editor shows.
    virtual CVQ6LayerEdit* NewEditPage();
    // Page factories of the pages that come and go; null: the page cannot be
    // made (the request stays and the next tick tries again).
    virtual CVQ6LayerBase* NewCCMapPage(int32_t mode);
    // The program browser, made in this window; null when it cannot be made.
    virtual trov::z7163::CZ7163LayerBrowser* NewBrowserPage();

private:
    struct Snapshot;

    bool CreateEditLayer();
    bool CreateGlobalLayer();
    bool CreateAboutLayer();
    bool CreateCCMapLayer(int32_t mode);
    bool CreateToolTipLayer();
    void UpdateBrowserLayer();
    bool AddPage(CVQ6LayerBase* page, bool toTop);
    void RemovePage(CTgxWindowLayer*& page, bool markBusy);
    // Adds a new page (null when it could not be made); one that cannot be
    // added is taken down again and false returned.
    bool AddOrDropPage(CVQ6LayerBase* page, bool toTop, bool markBusy);
    // The tool tip stays above a page that joins the stack.
    void KeepToolTipOnTop();
    void RemoveEditLayer();
    void RemoveGlobalLayer();
    void RemoveAboutLayer();
    void RemoveCCMapLayer();
    void RemoveBrowserLayer();
    void RemoveToolTipLayer();
    // The tick's reading of the plugin, under its instance lock; false when
    // the lock could not be had at once.
    bool TakeSnapshot(Snapshot& snapshot);
    void DeliverSnapshot(const Snapshot& snapshot);
    void ApplyRequests();
    void StepToolTip();
    void SetEffectEditorsScale();
    void IdleEffectEditors();
    // Joins both effect slots' editors to this window (false when one
    // refuses); a slot without such an editor is passed over.
    bool AttachEffectEditors();
    void DetachEffectEditors();
    // Every page that exists (edit, global, about, controller map).
    template <class Fn>
    void ForEachPage(Fn fn);

    CVQ6Vst* m_pPlugin;
    CVQ6LayerEdit* m_pEditPage = nullptr;
    CVQ6LayerGlobal* m_pGlobalPage = nullptr;
    trov::z7163::CZ7163LayerBrowser* m_pBrowserPage = nullptr;
    CVQ6LayerAbout* m_pAboutPage = nullptr;
    CVQ6LayerBase* m_pCCMapPage = nullptr;
    int32_t m_iCCMapMode = 1;
    CVQ6LayerToolTip* m_pToolTip = nullptr;

    // Dirty flags: 1 = changed since the last tick.
    std::atomic<uint8_t> m_programFlags[kProgramFlags] = {};
    std::atomic<uint8_t> m_extraFlags[kExtraFlags] = {};
    std::atomic<uint8_t> m_globalFlags[kGlobalFlags] = {};
    std::atomic<uint8_t> m_microTuneFlags[kMicroTuneFlags] = {};
    std::atomic<uint8_t> m_switchFlags[kSwitchFlags] = {};
    std::atomic<uint8_t> m_optionFlags[kOptionFlags] = {};
    std::atomic<uint8_t> m_uiStateFlags[kUiStateFlags] = {};
    std::atomic<bool> m_bAnyFlag{false};

    // Notices for the edit page, applied by the tick.
    std::atomic<uint8_t> m_noteVelocity[128] = {};
    std::atomic<uint8_t> m_noteChanged[128] = {};
    std::atomic<bool> m_bNotesChanged{false};
    std::atomic<int32_t> m_iPitchBend{-1};       // -1: no news
    std::atomic<int32_t> m_iModulation{-1};
    std::atomic<float> m_fTempo{0.0f};
    std::atomic<bool> m_bTempoChanged{false};
    std::atomic<int32_t> m_iModified{-1};
    std::atomic<int32_t> m_iEditorPageValue{0};
    std::atomic<bool> m_bEditorPageChanged{false};
    std::atomic<uint32_t> m_categoryFlags{0};
    std::atomic<bool> m_bProgramTexts{false};
    std::atomic<int8_t> m_controlChange[128];    // -1: no news
    std::atomic<bool> m_bControlChanges{false};
    static constexpr int32_t kAssignSlots = 256;
    std::atomic<int16_t> m_assigned[kAssignSlots];  // -1: no news
    std::atomic<bool> m_bAssignments{false};
    std::atomic<bool> m_bUpdateAll{false};
    std::atomic<bool> m_bLayersBusy{false};
    std::atomic<int32_t> m_iKeyFocusRequest{-1};   // 0 disable, 1 enable
    std::atomic<int32_t> m_iKeyFocusActive{-1};    // 0 clear, 1 set
    std::atomic<int32_t> m_iFadeMode{-1};
    std::atomic<bool> m_bAssignModeEnded{false};

    // Requests.
    std::atomic<bool> m_bGlobalRequested{false};
    std::atomic<bool> m_bAboutRequested{false};
    std::atomic<int32_t> m_iBrowserRequested{-1};
    std::atomic<bool> m_bBrowserNotice{false};
    std::atomic<bool> m_bCCMapRequested{false};
    std::atomic<int32_t> m_iPendingCCMapParam{-1};
    std::atomic<bool> m_bHasBrowserPage{false};

    // Tool tip.
    bool m_bToolTipShown = false;
    std::atomic<bool> m_bToolTipVisible{false};
    std::atomic<int32_t> m_iToolTipX{0};
    std::atomic<int32_t> m_iToolTipY{0};
    std::atomic<int32_t> m_iToolTipShownType{-1};
    std::atomic<int32_t> m_iToolTipShownIndex{-1};
    std::atomic<int64_t> m_toolTipRequest{-1};  // type and index packed
    std::atomic<bool> m_bToolTipPositionPending{false};
    std::atomic<bool> m_bToolTipParamPending{false};

    int32_t m_iCurrentPage = -1;
    std::atomic<int32_t> m_iRequestedPage{0};
    int32_t m_iElapsedMs = 0;
    uint32_t m_iLastIdleTime = 0;
    int32_t m_iCurrentBrowserState = -1;
    int32_t m_iViewScalingIndex = kDefaultScalingIndex;
    float m_fViewScale = 0.5f;
    std::atomic<uint64_t> m_iSkippedTicks{0};
    std::atomic<uint64_t> m_iIdleTicks{0};

    // What the last tick saw, for the sleeping idle loop.
    void NoteTickActivity(bool delivered);
    std::atomic<int32_t> m_iQuietTicks{0};
    std::atomic<int32_t> m_iCalmTicks{0};
    std::atomic<uint32_t> m_iTickBlocks{0};
    std::atomic<uint64_t> m_iTickMessages{0};
    uint64_t m_iTickPresents = 0;
};

// Installs the editor and its skin pictures as the parts every plugin
// instance of the process gets (see plugin/VQ6EditorLink.h).
void InstallVQ6EditorParts();

}  // namespace VQ6
