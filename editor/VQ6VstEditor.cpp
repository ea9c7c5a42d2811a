/*
 * Runs the plugin's editor window: it builds the edit page and the tool tip when the window opens,
 * and creates or removes the global, about, controller-map and browser pages from requests. Other
 * threads never touch the layers. The Mark, Notify and On methods only store atomic flags and
 * values. The idle tick takes the UI lock, tries the plugin's instance mutex without waiting,
 * copies every flagged value into a Snapshot and unlocks. It then applies the stored requests,
 * delivers the snapshot to the pages, adds or drops pages, steps the tool tip, idles every layer
 * and flushes the dirty rectangles. Activity counters decide how long the idle thread waits before
 * the next tick. Locks are taken UI lock first, then the plugin's lock.
 */
#include "editor/VQ6VstEditor.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "editor/VQ6LayerAbout.h"
#include "editor/VQ6LayerBrowser.h"
#include "editor/VQ6LayerCCMap.h"
#include "editor/VQ6LayerEdit.h"
#include "editor/VQ6LayerGlobal.h"
#include "editor/VQ6LayerToolTip.h"
#include "editor/skin_parts.h"
#include "effects/unit/fx_vst.h"
#include "effects/unit/fx_vst_editor.h"
#include "framework/TgxDropData.h"
#include "framework/TgxInput.h"
#include "framework/TgxScale.h"
#include "framework/TgxUtil.h"
#include "plugin/VQ6ParamTables.h"
#include "plugin/VQ6Preferences.h"
#include "plugin/VQ6Vst.h"

namespace VQ6 {

// ---------------------------------------------------------------- skin access

CTgxBmp* SkinBitmap(int32_t id)
{
    // Returns null for an id outside the decoded set and for a picture of zero width or height, so
    // callers fall back to their defaults.
    VQ6SkinBitmapSet* set = CurrentSkinBitmaps();
    if (!set || !set->bitmaps || id < 0 || id >= set->count)
        return nullptr;
    CTgxBmp* bitmap = &set->bitmaps[id];
    return bitmap->GetWidth() > 0 && bitmap->GetHeight() > 0 ? bitmap : nullptr;
}

int32_t EditorLogicalWidth()
{
    // Before the skin pictures are decoded this is the fixed kEditorWidth. Afterwards it is the
    // width of the main background.
    const CTgxBmp* main = SkinBitmap(kSkinMainBackground);
    return main ? main->GetWidth() : kEditorWidth;
}

int32_t EditorLogicalHeight()
{
    const CTgxBmp* main = SkinBitmap(kSkinMainBackground);
    return main ? main->GetHeight() : kEditorHeight;
}

namespace {

constexpr int32_t kNameBufferSize = 48;
constexpr int32_t kLineBufferSize = 64;
constexpr int32_t kMaxPadding = 32;

// Type and index share one 64-bit atomic, so a reader never pairs the type of one request with the
// index of another. For example, type 2 and index 5 pack to 0x0000000200000005, and an index of -1
// fills the low half with 0xFFFFFFFF and unpacks to -1 again.
int64_t PackParam(int32_t type, int32_t index)
{
    return (static_cast<int64_t>(type) << 32) | static_cast<uint32_t>(index);
}

void UnpackParam(int64_t packed, int32_t* type, int32_t* index)
{
    *type = static_cast<int32_t>(packed >> 32);
    *index = static_cast<int32_t>(static_cast<uint32_t>(packed & 0xFFFFFFFF));
}

// Holds the skin set's lock for a tick: the ticks of every open editor of
// the process run one after another.
class SkinTickLock
{
public:
    // When the wait fails, the object holds nothing and the tick runs without the skin lock. The
    // destructor releases only a lock that was taken, and copying is deleted so a release can
    // never happen twice.
    SkinTickLock()
    {
        VQ6SkinBitmapSet* set = CurrentSkinBitmaps();
        m_pLock = set ? set->lock : nullptr;
        if (m_pLock && !m_pLock->Wait())
            m_pLock = nullptr;
    }
    ~SkinTickLock()
    {
        if (m_pLock)
            m_pLock->Release();
    }
    SkinTickLock(const SkinTickLock&) = delete;
    SkinTickLock& operator=(const SkinTickLock&) = delete;

private:
    CTgxSemaphore* m_pLock = nullptr;
};

}  // namespace

// What a tick reads from the plugin under its instance lock.
struct CVQ6VstEditor::Snapshot
{
    // A step is delivered to the pages only when its flag was set in this tick's sweep.
    struct Value
    {
        bool flagged = false;
        int32_t step = 0;
    };
    Value program[kProgramFlags];
    Value extra[kExtraFlags];
    Value global[kGlobalFlags];
    Value microTune[kMicroTuneFlags];
    Value switches[kSwitchFlags];
    Value options[kOptionFlags];
    Value uiState[kUiStateFlags];
    bool anyFlag = false;

    bool toolTip = false;      // the tool tip's text is new
    bool toolTipHide = false;  // ... and it goes
    int32_t toolTipType = -1;
    int32_t toolTipIndex = -1;
    char toolTipName[kNameBufferSize] = {};
    char toolTipValue[kLineBufferSize] = {};

    bool programTexts = false;
    char programName[kProgramNameSize] = {};
    char info1[kInfoTextSize] = {};
    char info2[kInfoTextSize] = {};
    // -1 until the program texts are read. The categories mask holds one bit per category name
    // copied in this tick.
    int32_t tag = -1;
    uint32_t categories = 0;
    char categoryNames[kNumCategoryNames][kCategoryNameSize] = {};
};

// ---------------------------------------------------------------- life cycle

CVQ6VstEditor::CVQ6VstEditor(CVQ6Vst* plugin) : CTgxVstEditor(plugin), m_pPlugin(plugin)
{
    // -1 marks "nothing pending" in both tables. ApplyRequests skips those entries and puts -1
    // back after each delivery.
    for (auto& value : m_controlChange)
        value.store(-1, std::memory_order_relaxed);
    for (auto& value : m_assigned)
        value.store(-1, std::memory_order_relaxed);
    int32_t index = kDefaultScalingIndex;
    if (CTgxPreferences* preferences = GetPluginPreferences())
        index = preferences->ReadInt(kScalingValueName, kDefaultScalingIndex);
    // A stored index outside 0..kScaleSteps-1 falls back to the default instead of indexing
    // kZoomFactors out of range.
    m_iViewScalingIndex = index >= 0 && index < kScaleSteps ? index : kDefaultScalingIndex;
    m_fViewScale = ViewScaleOf(m_iViewScalingIndex);
    // The effect editors get the scale before any window is opened.
    SetEffectEditorsScale();
}

CVQ6VstEditor::~CVQ6VstEditor()
{
    // The pages go while this object is still whole.
    close();
    // This pairs with the TgxDropInitialize in Initialize.
    TgxDropUninitialize();
}

bool CVQ6VstEditor::Initialize()
{
    // The timing starts here, so the first tick's elapsed time is measured from the editor's
    // creation.
    m_iElapsedMs = 0;
    m_iLastIdleTime = TgxGetTickCount();
    TgxDropInitialize();
    SetSize(EditorLogicalWidth(), EditorLogicalHeight(), m_fViewScale);
    return true;
}

float CVQ6VstEditor::ViewScaleOf(int32_t index)
{
    if (index < 0 || index >= kScaleSteps)
        index = kDefaultScalingIndex;
    // The DPI scale times the zoom factor of the step, snapped by TgxSnapScale. An index out of
    // range uses the default step.
    return TgxSnapScale(TgxGetDpiScale() * kZoomFactors[index]).scale;
}

bool CVQ6VstEditor::open(void* parent)
{
    // The pictures come in with the first editor the process opens.
    if (!isOpen() && !DecodeSkinBitmaps())
    {
        TgxTrace("CVQ6VstEditor::open() - %s", "The skin pictures did not load.");
        return false;
    }
    // Initialize may have run before the pictures were decoded and so set the fallback size. Once
    // the skin is loaded, the size is reset to the main background's.
    if (GetLogicalRect().Width() != EditorLogicalWidth() || GetLogicalRect().Height() != EditorLogicalHeight())
        SetSize(EditorLogicalWidth(), EditorLogicalHeight(), m_fViewScale);
    if (!CTgxVstEditor::open(parent))
        return false;
    // The effect editors need the native window and the root layer, so they are attached only
    // after the base window exists. On failure, close() detaches those already attached and shuts
    // the window.
    if (!AttachEffectEditors())
    {
        TgxTrace("CVQ6VstEditor::open() - %s", "Failed to attach an effect editor.");
        close();
        return false;
    }
    return true;
}

void CVQ6VstEditor::close()
{
    // The effect editors are detached before the base class closes the window they are attached
    // to.
    DetachEffectEditors();
    CTgxVstEditor::close();
}

trov::z7163::IFxEmbeddedEditor* CVQ6VstEditor::GetEffectEditor(int32_t slot) const
{
    trov::z7163::CZ7163FxVst* unit = m_pPlugin->GetFxUnit(slot);
    // Null when the slot has no unit or the unit's editor does not implement IFxEmbeddedEditor.
    return unit ? dynamic_cast<trov::z7163::IFxEmbeddedEditor*>(unit->getEditor()) : nullptr;
}

bool CVQ6VstEditor::AttachEffectEditors()
{
    // Under the plugin's lock, so a slot's editor does not change meanwhile;
    // the window's lock first, in the order the idle tick takes them.
    CTgxUiLock guard;
    CVQ6Vst::InstanceLock lock(*m_pPlugin);
    for (int32_t slot = 0; slot < kNumFxUnits; ++slot)
    {
        trov::z7163::IFxEmbeddedEditor* fx = GetEffectEditor(slot);
        if (!fx)
            continue;
        fx->SetViewScale(m_fViewScale);
        // The first failing slot ends the loop with false. Earlier slots stay attached until
        // open's close() detaches them.
        if (!fx->Attach(kEffectX[slot], kEffectY, GetNativeWindow(), GetRootLayer(), this))
            return false;
        // The key-focus frames follow option 0, as the pages do.
        fx->ShowKeyFocusFrames(m_pPlugin->GetGlobalParam(kParamOption, 0, true) != 0.0f);
    }
    return true;
}

void CVQ6VstEditor::DetachEffectEditors()
{
    // The idle thread may still be running its tick.
    CTgxUiLock guard;
    for (int32_t slot = 0; slot < kNumFxUnits; ++slot)
        if (trov::z7163::IFxEmbeddedEditor* fx = GetEffectEditor(slot); fx && fx->IsAttached())
            fx->Detach();
}

bool CVQ6VstEditor::CreateRootLayer()
{
    CTgxUiLock guard;
    // The DPI is read again before the scale is computed, so a window opened on another display
    // gets that display's scale.
    TgxRefreshDpiScale();
    m_fViewScale = ViewScaleOf(m_iViewScalingIndex);
    if (!CTgxVstEditor::CreateRootLayer())
        return false;
    // Only the edit page and the tool tip are made here; the other pages come from requests that
    // the idle tick handles.
    if (!CreateEditLayer() || !CreateToolTipLayer())
        return false;
    // Read under the plugin's lock: a chunk the host sets meanwhile rewrites
    // both; the pages are made without it.
    bool assignMode = false;
    bool keyFocus = false;
    {
        CVQ6Vst::InstanceLock lock(*m_pPlugin);
        assignMode = m_pPlugin->IsControllerAssignMode();
        keyFocus = m_pPlugin->GetGlobalParam(kParamOption, 0, true) != 0.0f;
    }
    // This only raises the request flag; the map page is made by the next tick, in assign mode
    // (mode 0).
    if (assignMode)
        OpenControllerMap();
    if (!keyFocus)
    {
        // With option 0 off, key focus is turned off on each page and each effect editor.
        ForEachPage([](CVQ6LayerBase* page) { page->DisableKeyFocus(); });
        DisableEffectKeyFocus();
    }
    m_iElapsedMs = 0;
    m_iLastIdleTime = TgxGetTickCount();
    // The quiet and calm counters start at zero, so a new window ticks at the full rate.
    m_iQuietTicks.store(0, std::memory_order_relaxed);
    m_iCalmTicks.store(0, std::memory_order_relaxed);
    // This shows the page saved by DestroyLayers when the window last closed.
    SetPage(m_iRequestedPage.load(std::memory_order_relaxed), false);
    SetScale(m_fViewScale);
    SetEffectEditorsScale();
    return true;
}

void CVQ6VstEditor::DestroyLayers()
{
    CTgxUiLock guard;
    // The saving and resetting below only happen when a window's layers existed, not on a second
    // call with nothing built.
    const bool hadPages = m_pEditPage || m_pToolTip || m_iCurrentPage >= 0;
    // Each Remove call below takes its layer out again, deletes the object and nulls its pointer.
    // The tool tip goes first and the edit page last.
    RemoveAllLayers(false);
    RemoveToolTipLayer();
    RemoveCCMapLayer();
    RemoveAboutLayer();
    RemoveBrowserLayer();
    RemoveGlobalLayer();
    RemoveEditLayer();
    if (hadPages)
    {
        // Closing and opening again shows the page that was shown.
        if (m_iCurrentPage >= 0)
            m_iRequestedPage.store(m_iCurrentPage, std::memory_order_relaxed);
        m_iCurrentPage = -1;
        m_bAboutRequested.store(false, std::memory_order_relaxed);
        m_iElapsedMs = 0;
        m_iLastIdleTime = TgxGetTickCount();
        m_bToolTipVisible.store(false, std::memory_order_relaxed);
        // Under the plugin's lock, which a chunk the host sets holds too.
        m_pPlugin->SetUiState(kUiAudition, 0, true);
    }
    CTgxVstEditor::DestroyLayers();
}

// ---------------------------------------------------------------- page creation

template <class Fn>
void CVQ6VstEditor::ForEachPage(Fn fn)
{
    // The browser and the tool tip are not in this list. Null pointers are skipped.
    CVQ6LayerBase* pages[] = {m_pEditPage, m_pGlobalPage, m_pAboutPage, m_pCCMapPage};
    for (CVQ6LayerBase* page : pages)
        if (page)
            fn(page);
}

bool CVQ6VstEditor::AddPage(CVQ6LayerBase* page, bool toTop)
{
    // A page that fails to attach is never added. AddOrDropPage then deletes it.
    if (!page->Attach(this, m_pPlugin))
        return false;
    AddLayer(page, false);  // Create put it on top already
    // Position 0 is the top of the stack; a page not sent to the top goes one below it.
    ReorderLayer(page, toTop ? 0 : 1, false);
    page->Show(false);
    page->Update(false);
    return true;
}

bool CVQ6VstEditor::AddOrDropPage(CVQ6LayerBase* page, bool toTop, bool markBusy)
{
    if (!page)
        return false;
    if (AddPage(page, toTop))
        return true;
    // A local copy is passed because RemovePage nulls the pointer it is given.
    CTgxWindowLayer* layer = page;
    RemovePage(layer, markBusy);
    return false;
}

void CVQ6VstEditor::KeepToolTipOnTop()
{
    if (m_pToolTip)
        ReorderLayer(m_pToolTip, 0, false);
}

void CVQ6VstEditor::RemovePage(CTgxWindowLayer*& page, bool markBusy)
{
    if (!page)
        return;
    // The order is: out of the layer list, the busy mark so its own handlers do nothing, Destroy,
    // delete, and null the caller's copy through the reference.
    RemoveLayer(page, false);
    if (markBusy)
        if (auto* base = dynamic_cast<CVQ6LayerBase*>(page))
            base->m_bBusy = true;
    page->Destroy();
    delete page;
    page = nullptr;
}

bool CVQ6VstEditor::CreateEditLayer()
{
    // A second call fails rather than building a second page, which also makes CreateRootLayer
    // fail.
    if (m_pEditPage)
        return false;
    CVQ6LayerEdit* page = NewEditPage();
    const char* failure = nullptr;
    if (!page)
        failure = "Out of memory.";
    else if (!AddOrDropPage(page, false, true))
        failure = "Failed to create layer.";
    if (failure)
    {
        TgxTrace("CVQ6VstEditor::CreateEditLayer() - %s", failure);
        return false;
    }
    // The member is set only after the page was added, so a failure leaves it null.
    m_pEditPage = page;
    // Each page put on the stack is followed by lifting the tool tip above it.
    KeepToolTipOnTop();
    return true;
}

bool CVQ6VstEditor::CreateGlobalLayer()
{
    if (m_pGlobalPage)
        return false;
    // A null from nothrow new is rejected by AddOrDropPage.
    auto* page = new (std::nothrow) CVQ6LayerGlobal;
    if (!AddOrDropPage(page, true, true))
        return false;
    m_pGlobalPage = page;
    KeepToolTipOnTop();
    return true;
}

bool CVQ6VstEditor::CreateAboutLayer()
{
    if (m_pAboutPage)
        return false;
    auto* page = new (std::nothrow) CVQ6LayerAbout;
    // The about page is not marked busy when dropped, and the tool tip is not lifted over it, so
    // it stays above the tip.
    if (!AddOrDropPage(page, true, false))
        return false;
    m_pAboutPage = page;
    return true;
}

CVQ6LayerEdit* CVQ6VstEditor::NewEditPage()
{
    return new (std::nothrow) CVQ6LayerEdit;
}

CVQ6LayerBase* CVQ6VstEditor::NewCCMapPage(int32_t mode)
{
    return new (std::nothrow) CVQ6LayerCCMap(mode);
}

trov::z7163::CZ7163LayerBrowser* CVQ6VstEditor::NewBrowserPage()
{
    auto* page = new (std::nothrow) CVQ6LayerBrowserProg;
    if (!page)
        return nullptr;
    // The plugin is passed for three roles. A page that fails to create is deleted here, because
    // no layer list holds it yet.
    if (!page->Create(0, 0, this, m_pPlugin, m_pPlugin, m_pPlugin, this))
    {
        delete page;
        return nullptr;
    }
    return page;
}

bool CVQ6VstEditor::CreateCCMapLayer(int32_t mode)
{
    if (m_pCCMapPage)
        return false;
    CVQ6LayerBase* page = NewCCMapPage(mode);
    if (!AddOrDropPage(page, true, true))
        return false;
    m_pCCMapPage = page;
    m_iCCMapMode = mode;
    const int32_t pending = m_iPendingCCMapParam.load(std::memory_order_relaxed);
    // A learn that was pending when the map was last removed is resumed only by a learning page
    // (mode 1). In assign mode it stays pending.
    if (pending >= 0 && mode == 1)
    {
        page->SelectParam(pending);
        m_iPendingCCMapParam.store(-1, std::memory_order_relaxed);
    }
    return true;
}

bool CVQ6VstEditor::CreateToolTipLayer()
{
    if (m_pToolTip)
        return false;
    // The font sheet may be null; the tip then keeps its default line advance of 20.
    auto* tip = new (std::nothrow) CVQ6LayerToolTip(SkinBitmap(kSkinFontWhite), kToolTipFill, kToolTipFrame);
    if (!tip)
        return false;
    if (!tip->Create(0, 0, kToolTipWidth, kToolTipHeight, this))
    {
        delete tip;
        return false;
    }
    // Hidden before it joins the stack, so it never appears before text has been set.
    tip->Hide(false);
    AddLayer(tip, false);
    {
        CVQ6Vst::InstanceLock lock(*m_pPlugin);
        // The fade mode comes from option 2, read under the plugin's lock.
        tip->m_iFadeMode = static_cast<int32_t>(m_pPlugin->GetGlobalParam(kParamOption, 2, true));
    }
    // The first idle tick paints the new tip.
    tip->m_bRefresh = 1;
    tip->m_bBusy = 0;
    m_pToolTip = tip;
    return true;
}

void CVQ6VstEditor::UpdateBrowserLayer()
{
    const int32_t requested = m_iBrowserRequested.load(std::memory_order_relaxed);
    // A request of -1 removes the browser and 0 creates it. Other values make no page but are
    // still recorded below as the state.
    if (requested == -1 && m_pBrowserPage)
    {
        RemoveBrowserLayer();
        m_iCurrentBrowserState = -1;
        UpdateAllLayers(false);
    }
    else if (requested >= 0 && !m_pBrowserPage)
    {
        if (requested == 0)
        {
            if (trov::z7163::CZ7163LayerBrowser* page = NewBrowserPage())
            {
                m_pBrowserPage = page;
                AddLayer(page, false);
                // The browser goes on top, the tool tip is lifted over it, and the browser is
                // lifted once more, so it ends above the tip.
                ReorderLayer(page, 0, false);
                page->Show(false);
                page->Update(false);
                KeepToolTipOnTop();
                ReorderLayer(page, 0, false);
            }
        }
    }
    // The request is recorded even when creation failed, so IdleWakeWanted does not count it as
    // pending. Each tick that runs still tries the creation again.
    m_iCurrentBrowserState = requested;
    m_bHasBrowserPage.store(m_pBrowserPage != nullptr, std::memory_order_relaxed);
}

void CVQ6VstEditor::RemoveEditLayer()
{
    // RemovePage nulls only this local copy, so the member is cleared separately.
    CTgxWindowLayer* layer = m_pEditPage;
    RemovePage(layer, true);
    m_pEditPage = nullptr;
}

void CVQ6VstEditor::RemoveGlobalLayer()
{
    CTgxWindowLayer* layer = m_pGlobalPage;
    RemovePage(layer, true);
    m_pGlobalPage = nullptr;
}

void CVQ6VstEditor::RemoveAboutLayer()
{
    if (!m_pAboutPage)
        return;
    CTgxWindowLayer* layer = m_pAboutPage;
    RemovePage(layer, false);
    m_pAboutPage = nullptr;
    // The about page lies above everything, so the whole window is redrawn after it goes.
    RedrawAll(false);
}

void CVQ6VstEditor::RemoveCCMapLayer()
{
    // A learn still waiting (the window closes) goes on when the page comes back.
    if (m_pCCMapPage && m_iCCMapMode == 1 && m_pCCMapPage->GetSelectedParam() >= 0)
        m_iPendingCCMapParam.store(m_pCCMapPage->GetSelectedParam(), std::memory_order_relaxed);
    CTgxWindowLayer* layer = m_pCCMapPage;
    RemovePage(layer, true);
    m_pCCMapPage = nullptr;
}

void CVQ6VstEditor::RemoveBrowserLayer()
{
    CTgxWindowLayer* layer = m_pBrowserPage;
    RemovePage(layer, true);
    m_pBrowserPage = nullptr;
    m_bHasBrowserPage.store(false, std::memory_order_relaxed);
}

void CVQ6VstEditor::RemoveToolTipLayer()
{
    if (!m_pToolTip)
        return;
    RemoveLayer(m_pToolTip, false);
    // This mirrors RemovePage. Clearing the visible flag stops OnParamSet from requesting tool
    // tips for a tip that no longer exists.
    m_pToolTip->m_bBusy = 1;
    m_pToolTip->Destroy();
    delete m_pToolTip;
    m_pToolTip = nullptr;
    m_bToolTipVisible.store(false, std::memory_order_relaxed);
}

// ---------------------------------------------------------------- page operations

void CVQ6VstEditor::UpdateAllLayers(bool now)
{
    CTgxUiLock guard;
    // While the browser is open, nothing is updated or reordered.
    if (m_pBrowserPage)
        return;
    ForEachPage([now](CVQ6LayerBase* page) { page->Update(now); });
    if (m_pToolTip)
    {
        m_pToolTip->m_bRefresh = 1;
        // With now, the tip is painted at once and its refresh flag is cleared, so the idle tick
        // does not paint it again.
        if (now)
        {
            m_pToolTip->m_bRefresh = 0;
            m_pToolTip->Paint();
        }
    }
    if (m_pEditPage)
        ReorderLayer(m_pEditPage, 1, now);
    // Each present layer is lifted to the top in turn, so the stack ends, from the top: about,
    // tool tip, browser, controller map, global, then the edit page at position 1.
    CTgxWindowLayer* onTop[] = {m_pGlobalPage, m_pCCMapPage, m_pBrowserPage, m_pToolTip, m_pAboutPage};
    for (CTgxWindowLayer* layer : onTop)
        if (layer)
            ReorderLayer(layer, 0, now);
}

void CVQ6VstEditor::UpdateLayer(int32_t n, bool now)
{
    CTgxUiLock guard;
    // n maps 0 to the edit page, 1 to the global page, 3 to about and 4 to the controller map.
    // Index 2 is empty here; the browser and the tool tip have their own ids.
    CVQ6LayerBase* pages[] = {m_pEditPage, m_pGlobalPage, nullptr, m_pAboutPage, m_pCCMapPage};
    if (n >= 0 && n < 5 && pages[n])
        pages[n]->Update(now);
    else if (n == kLayerBrowser && m_pBrowserPage)
        m_pBrowserPage->Update(now);
    else if (n == kLayerToolTip && m_pToolTip)
    {
        m_pToolTip->m_bRefresh = 1;
        if (now)
        {
            m_pToolTip->m_bRefresh = 0;
            m_pToolTip->Paint();
        }
    }
}

void CVQ6VstEditor::SetPage(int32_t page, bool now)
{
    CTgxUiLock guard;
    // The request is stored even when unchanged, so the tick's comparison with the current page
    // stays equal.
    m_iRequestedPage.store(page, std::memory_order_relaxed);
    if (page == m_iCurrentPage)
        return;
    m_iCurrentPage = page;
    // A page change hides the tool tip. Choosing page 1 requests the global page and page 0 drops
    // it; the next tick makes or removes it.
    SetToolTipText(nullptr, nullptr, nullptr);
    if (page == 1 && !m_pGlobalPage)
        m_bGlobalRequested.store(true, std::memory_order_relaxed);
    else if (page == 0 && m_pGlobalPage)
        m_bGlobalRequested.store(false, std::memory_order_relaxed);
    AddDirtyRect(nullptr);
    UpdateAllLayers(now);
}

void CVQ6VstEditor::SetToolTipText(const char* name, const char* value, const char* unit)
{
    // Only the shown flag is cleared. StepToolTip then hides or fades the tip, and the lines keep
    // their old text while it fades.
    if (!name && !value && !unit)
    {
        m_bToolTipShown = false;
        return;
    }
    char lines[3][kLineBufferSize];
    // Each line is cut to 63 bytes here, and the tool tip cuts it again on a character boundary.
    std::snprintf(lines[0], sizeof lines[0], "%s", name ? name : "");
    std::snprintf(lines[1], sizeof lines[1], "%s", value ? value : "");
    std::snprintf(lines[2], sizeof lines[2], "%s", unit ? unit : "");
    // While the browser is open, the tip is not marked shown, but its text is still updated.
    if (!m_pBrowserPage)
        m_bToolTipShown = true;
    if (!m_pToolTip)
        return;
    // The longest line's byte count becomes the fallback width, capped at 64 by SetMinWidth.
    const size_t longest = std::max({std::strlen(lines[0]), std::strlen(lines[1]), std::strlen(lines[2])});
    m_pToolTip->SetMinWidth(static_cast<int32_t>(longest), false);
    m_pToolTip->SetLine(0, lines[0], false);
    m_pToolTip->SetLine(1, lines[1], false);
    m_pToolTip->SetLine(2, lines[2], true);
}

void CVQ6VstEditor::HideToolTip()
{
    SetToolTipText(nullptr, nullptr, nullptr);
    // Forgetting the shown parameter stops OnParamSet from bringing the tip back for it.
    m_iToolTipShownType.store(-1, std::memory_order_relaxed);
    m_iToolTipShownIndex.store(-1, std::memory_order_relaxed);
}

bool CVQ6VstEditor::IsToolTipVisible() const
{
    return m_pToolTip && m_pToolTip->IsVisible();
}

void CVQ6VstEditor::ShowControllerMapFor(int32_t param)
{
    // Outside assign mode, an open map selects the parameter. When the selection comes out as -1,
    // the request is dropped and the next tick removes the page. Without a page, the parameter
    // waits for CreateCCMapLayer to pick it up.
    if (!m_pPlugin->IsControllerAssignMode())
    {
        if (m_pCCMapPage)
        {
            m_pCCMapPage->SelectParam(param);
            if (m_pCCMapPage->GetSelectedParam() == -1)
                m_bCCMapRequested.store(false, std::memory_order_relaxed);
        }
        else
        {
            m_iPendingCCMapParam.store(param, std::memory_order_relaxed);
            m_bCCMapRequested.store(true, std::memory_order_relaxed);
        }
    }
    else if (m_pCCMapPage)
        m_pCCMapPage->SelectParam(param);
}

int32_t CVQ6VstEditor::GetCCMapSelection() const
{
    return m_pCCMapPage ? m_pCCMapPage->GetSelectedParam() : -1;
}

void CVQ6VstEditor::ReleaseInputFocus()
{
    CTgxUiLock guard;
    ReleaseKeyFocus(nullptr);
    CTgxMouse* mouse = CTgxMouse::Instance();
    if (mouse && mouse->GetCaptureTarget())
        mouse->ReleaseCapture();
}

int32_t CVQ6VstEditor::ShowMessageBox(const char* text, const char* caption, int32_t kind, int32_t icon)
{
    // The message box gets this editor as its owner only while a native window exists.
    return TgxWindowMessageBox(text, caption, GetNativeWindow() ? this : nullptr, kind, icon);
}

void CVQ6VstEditor::OnBrowserClose()
{
    // Audition playback is stopped before the browser goes.
    if (trov::z7163::AuditionPlayer* player = m_pPlugin->GetAuditionPlayer(); player && player->IsPlaying())
        player->Stop(true);
    // The edit page's audition button no longer shows a phrase playing.
    m_pPlugin->SetUiState(kUiAudition, 0, true);
    // The next tick removes the browser page.
    m_iBrowserRequested.store(-1, std::memory_order_relaxed);
    if (m_pEditPage)
        m_pEditPage->OnBrowserStateChanged(false);
    // The plugin's interface state says so too, so that what it decides by
    // the open browser (the files it takes) and a reopened editor agree.
    m_pPlugin->SetUiState(kUiBrowser, -1, true);
}

// ---------------------------------------------------------------- view scale

void CVQ6VstEditor::SetViewScalingIndex(int32_t index)
{
    CTgxUiLock guard;
    if (index < 0 || index >= kScaleSteps)
        index = kDefaultScalingIndex;
    // An unchanged index returns before the preferences are written or anything is rescaled.
    if (index == m_iViewScalingIndex)
        return;
    m_iViewScalingIndex = index;
    if (CTgxPreferences* preferences = GetPluginPreferences())
        preferences->WriteInt(kScalingValueName, index);
    m_fViewScale = ViewScaleOf(index);
    SetScale(m_fViewScale);
    SetEffectEditorsScale();
}

void CVQ6VstEditor::SetEffectEditorsScale()
{
    for (int32_t slot = 0; slot < kNumFxUnits; ++slot)
        if (trov::z7163::IFxEmbeddedEditor* fx = GetEffectEditor(slot))
            fx->SetViewScale(m_fViewScale);
}

void CVQ6VstEditor::IdleEffectEditors()
{
    // A rise in the layer count across the effect editors' idle calls means one of them added a
    // layer.
    const int32_t layers = GetLayerCount();
    for (int32_t unit = 0; unit < kNumFxUnits; ++unit)
        if (trov::z7163::CZ7163FxVst* fx = m_pPlugin->GetFxUnit(unit))
            if (AEffEditor* editor = fx->getEditor())
                editor->idle();
    // A modulation popup joined above everything: the tool tip of the knob
    // that opened it has done its work and would only lie under the popup.
    if (GetLayerCount() > layers && IsToolTipVisible())
        HideToolTip();
    // The tool tip is lifted back above any added layer.
    if (GetLayerCount() > layers)
        KeepToolTipOnTop();
}

// ---------------------------------------------------------------- what the plugin tells

void CVQ6VstEditor::MarkParamChanged(int32_t type, int32_t index)
{
    // Other types and out-of-range indices are ignored without raising the summary flag.
    if (type == kParamProgram && index >= 0 && index < kProgramFlags)
        m_programFlags[index].store(1, std::memory_order_relaxed);
    else if (type == kParamExtra && index >= 0 && index < kExtraFlags)
        m_extraFlags[index].store(1, std::memory_order_relaxed);
    else
        return;
    // The release store pairs with the acquiring exchange in TakeSnapshot, so a tick that sees the
    // summary flag also sees every index flag stored before it.
    m_bAnyFlag.store(true, std::memory_order_release);
}

void CVQ6VstEditor::MarkGlobalParamChanged(int32_t type, int32_t index)
{
    std::atomic<uint8_t>* flags = nullptr;
    int32_t size = 0;
    switch (type)
    {
    // The comma operator sets both the array and its size.
    case kParamGlobal: flags = m_globalFlags, size = kGlobalFlags; break;
    case kParamMicroTune: flags = m_microTuneFlags, size = kMicroTuneFlags; break;
    case kParamSwitch: flags = m_switchFlags, size = kSwitchFlags; break;
    case kParamOption: flags = m_optionFlags, size = kOptionFlags; break;
    default: return;
    }
    if (index < 0 || index >= size)
        return;
    flags[index].store(1, std::memory_order_relaxed);
    m_bAnyFlag.store(true, std::memory_order_release);
}

void CVQ6VstEditor::MarkUiStateChanged(int32_t row, int32_t value)
{
    if (row < 0 || row >= kUiStateFlags)
        return;
    m_uiStateFlags[row].store(1, std::memory_order_relaxed);
    m_bAnyFlag.store(true, std::memory_order_release);
    // The mode row sets the global page request directly, besides being delivered as a UI state. A
    // browser value of -1 or 0 also raises the notice that tells the edit page whether the browser
    // is open.
    if (row == kUiMode)
        m_bGlobalRequested.store(value != 0, std::memory_order_relaxed);
    else if (row == kUiBrowser)
    {
        m_iBrowserRequested.store(value, std::memory_order_relaxed);
        if (value == -1 || value == 0)
            m_bBrowserNotice.store(true, std::memory_order_release);
    }
}

void CVQ6VstEditor::OnParamSet(int32_t type, int32_t index, bool fromController, bool fromHost)
{
    // The tip is refreshed only while it is visible, only for changes that come from a controller
    // or the host, and only when the changed parameter is the one shown.
    if (!m_bToolTipVisible.load(std::memory_order_relaxed) || !(fromController || fromHost))
        return;
    if (type == m_iToolTipShownType.load(std::memory_order_relaxed) &&
        index == m_iToolTipShownIndex.load(std::memory_order_relaxed))
        RequestToolTip(type, index);
}

void CVQ6VstEditor::RequestToolTip(int32_t type, int32_t index)
{
    // A type of -1, or a negative index, reaches TakeSnapshot as a request to hide the tip.
    if (type < -1 || type > kParamCategory)
        return;
    m_toolTipRequest.store(PackParam(type, index), std::memory_order_relaxed);
    m_bToolTipParamPending.store(true, std::memory_order_release);
}

void CVQ6VstEditor::SetToolTipPosition(int32_t x, int32_t y)
{
    m_iToolTipX.store(x, std::memory_order_relaxed);
    m_iToolTipY.store(y, std::memory_order_relaxed);
    // The position has its own pending flag, separate from the text.
    m_bToolTipPositionPending.store(true, std::memory_order_release);
}

void CVQ6VstEditor::NotifyModified(bool modified)
{
    // 1 or 0 is taken by the tick, which puts back -1 to mean "nothing pending".
    m_iModified.store(modified ? 1 : 0, std::memory_order_release);
}

void CVQ6VstEditor::NotifyEditorPage(int32_t value)
{
    m_iEditorPageValue.store(value, std::memory_order_relaxed);
    m_bEditorPageChanged.store(true, std::memory_order_release);
}

void CVQ6VstEditor::NotifyCategoryName(int32_t index)
{
    // The mask is 32 bits wide, so only names 0-31 are tracked. fetch_or lets several names pile
    // up between ticks.
    if (index >= 0 && index < kNumCategoryNames && index < 32)
        m_categoryFlags.fetch_or(1u << index, std::memory_order_release);
}

void CVQ6VstEditor::NotifyProgramTexts()
{
    m_bProgramTexts.store(true, std::memory_order_release);
}

void CVQ6VstEditor::NotifyMidiControlChange(int32_t controller, int32_t value)
{
    // Only the latest value of each controller survives until the tick; earlier values in between
    // are overwritten.
    if (controller < 0 || controller > 127 || value < 0 || value > 127)
        return;
    m_controlChange[controller].store(static_cast<int8_t>(value), std::memory_order_relaxed);
    m_bControlChanges.store(true, std::memory_order_release);
}

void CVQ6VstEditor::NotifyControllerAssigned(int32_t param, int32_t controller)
{
    // Controllers up to 255 fit the 16-bit slot, and -1 stays free to mean "empty".
    if (param < 0 || param >= kAssignSlots || controller < 0 || controller > 255)
        return;
    m_assigned[param].store(static_cast<int16_t>(controller), std::memory_order_relaxed);
    m_bAssignments.store(true, std::memory_order_release);
}

void CVQ6VstEditor::ClearKeyboardDisplay()
{
    // Every note gets velocity 0 and is marked changed, so the tick sends a note-off for each of
    // the 128 keys.
    for (int32_t note = 0; note < 128; ++note)
    {
        m_noteVelocity[note].store(0, std::memory_order_relaxed);
        m_noteChanged[note].store(1, std::memory_order_relaxed);
    }
    m_bNotesChanged.store(true, std::memory_order_release);
}

void CVQ6VstEditor::OnNoteOn(int32_t note, int32_t velocity)
{
    if (note < 0 || note > 127)
        return;
    // The velocity is clamped to 0..127. A note-off is the same call with velocity 0.
    m_noteVelocity[note].store(static_cast<uint8_t>(std::clamp(velocity, 0, 127)), std::memory_order_relaxed);
    m_noteChanged[note].store(1, std::memory_order_relaxed);
    m_bNotesChanged.store(true, std::memory_order_release);
}

void CVQ6VstEditor::OnNoteOff(int32_t note)
{
    OnNoteOn(note, 0);
}

void CVQ6VstEditor::OnPitchBend(int32_t lsb, int32_t msb)
{
    // The two 7-bit halves form a 14-bit value. For example, lsb 0x00 and msb 0x40 give 8192. The
    // tick takes it back to -1.
    m_iPitchBend.store(((msb & 0x7F) << 7) | (lsb & 0x7F), std::memory_order_release);
}

void CVQ6VstEditor::OnModulation(int32_t value)
{
    m_iModulation.store(std::clamp(value, 0, 127), std::memory_order_release);
}

void CVQ6VstEditor::OnTempoChanged(float bpm)
{
    m_fTempo.store(bpm, std::memory_order_relaxed);
    m_bTempoChanged.store(true, std::memory_order_release);
}

void CVQ6VstEditor::UpdateAllLayers()
{
    // Only a flag is set. The update runs at the end of the next tick's ApplyRequests.
    m_bUpdateAll.store(true, std::memory_order_release);
}

void CVQ6VstEditor::SetLayersBusy(bool busy)
{
    m_bLayersBusy.store(busy, std::memory_order_release);
}

void CVQ6VstEditor::OpenControllerMap()
{
    if (m_bCCMapRequested.load(std::memory_order_relaxed))
    {
        // Opened already for learning: it changes to assign mode at the tick.
        return;
    }
    m_bCCMapRequested.store(true, std::memory_order_release);
}

void CVQ6VstEditor::ClearControllerAssignMode()
{
    // The end of assign mode closes the map only when it shows the whole map (mode 0); a learning
    // page stays open.
    m_bAssignModeEnded.store(true, std::memory_order_release);
}

void CVQ6VstEditor::EnableKeyFocus()
{
    // The pages get the change at the next tick, while the effect editors get it at once.
    m_iKeyFocusRequest.store(1, std::memory_order_release);
    EnableEffectKeyFocus();
}

void CVQ6VstEditor::DisableKeyFocus()
{
    m_iKeyFocusRequest.store(0, std::memory_order_release);
    DisableEffectKeyFocus();
}

void CVQ6VstEditor::EnableEffectKeyFocus()
{
    for (int32_t slot = 0; slot < kNumFxUnits; ++slot)
        if (trov::z7163::IFxEmbeddedEditor* fx = GetEffectEditor(slot))
            fx->ShowKeyFocusFrames(true);
}

void CVQ6VstEditor::DisableEffectKeyFocus()
{
    for (int32_t slot = 0; slot < kNumFxUnits; ++slot)
        if (trov::z7163::IFxEmbeddedEditor* fx = GetEffectEditor(slot))
            fx->ShowKeyFocusFrames(false);
}

void CVQ6VstEditor::SetToolTipFadeOut(int32_t option)
{
    // -1 means no fade request is pending. The tick passes any other value to the tool tip.
    m_iFadeMode.store(option, std::memory_order_release);
}

void CVQ6VstEditor::SetKeyFocusActive(bool active)
{
    m_iKeyFocusActive.store(active ? 1 : 0, std::memory_order_release);
}

// ---------------------------------------------------------------- the idle tick

bool CVQ6VstEditor::TakeSnapshot(Snapshot& s)
{
    // Nothing while the plugin renders a block or holds its lock.
    if (m_pPlugin->IsInProcess())
        return false;
    CTgxMutex& mutex = m_pPlugin->InstanceMutex();
    // A zero timeout means a held lock skips the tick instead of blocking the window's thread.
    if (!mutex.TryLockFor(0))
        return false;

    // The summary flag is cleared before the index flags. A change marked during the sweep sets it
    // again and is read next tick.
    if (m_bAnyFlag.exchange(false, std::memory_order_acquire))
    {
        s.anyFlag = true;
        // Each flag is cleared as it is read, so several changes between ticks give one delivery
        // with the latest value, cast to an integer step.
        auto sweep = [](std::atomic<uint8_t>* flags, Snapshot::Value* values, int32_t count, auto read) {
            for (int32_t i = 0; i < count; ++i)
                if (flags[i].exchange(0, std::memory_order_relaxed))
                    values[i] = {true, read(i)};
        };
        CVQ6Vst& plugin = *m_pPlugin;
        sweep(m_programFlags, s.program, kProgramFlags,
              [&](int32_t i) { return static_cast<int32_t>(plugin.GetParam(kParamProgram, i, true)); });
        sweep(m_extraFlags, s.extra, kExtraFlags,
              [&](int32_t i) { return static_cast<int32_t>(plugin.GetParam(kParamExtra, i, true)); });
        sweep(m_globalFlags, s.global, kGlobalFlags,
              [&](int32_t i) { return static_cast<int32_t>(plugin.GetGlobalParam(kParamGlobal, i, true)); });
        sweep(m_microTuneFlags, s.microTune, kMicroTuneFlags,
              [&](int32_t i) { return static_cast<int32_t>(plugin.GetGlobalParam(kParamMicroTune, i, true)); });
        sweep(m_switchFlags, s.switches, kSwitchFlags,
              [&](int32_t i) { return static_cast<int32_t>(plugin.GetGlobalParam(kParamSwitch, i, true)); });
        sweep(m_optionFlags, s.options, kOptionFlags,
              [&](int32_t i) { return static_cast<int32_t>(plugin.GetGlobalParam(kParamOption, i, true)); });
        sweep(m_uiStateFlags, s.uiState, kUiStateFlags, [&](int32_t i) { return plugin.GetUiState(i); });
    }

    if (m_bToolTipParamPending.exchange(false, std::memory_order_acquire))
    {
        s.toolTip = true;
        UnpackParam(m_toolTipRequest.load(std::memory_order_relaxed), &s.toolTipType, &s.toolTipIndex);
        if (s.toolTipType < 0 || s.toolTipIndex < 0)
            s.toolTipHide = true;
        else
        {
            // For index 15 of types 1 and 2 under an AAX host, the name line gets a fixed text
            // instead of GetParamName's.
            if (m_pPlugin->IsHostAax() && s.toolTipIndex == 15 && (s.toolTipType == 1 || s.toolTipType == 2))
                std::snprintf(s.toolTipName, sizeof s.toolTipName, "%s",
                              s.toolTipType == 1 ? "FX1 EFFECT TYPE" : "FX2 EFFECT TYPE");
            else
                m_pPlugin->GetParamName(s.toolTipType, s.toolTipIndex, s.toolTipName, sizeof s.toolTipName);
            char text[kParamTextSize] = {};
            char label[kParamTextSize] = {};
            char detail[kParamTextSize] = {};
            m_pPlugin->FormatParam(s.toolTipType, s.toolTipIndex, text, sizeof text);
            m_pPlugin->GetParamLabel(s.toolTipType, s.toolTipIndex, label, sizeof label);
            if (s.toolTipType == kParamProgram)
                m_pPlugin->FormatParamDetail(s.toolTipIndex, detail, sizeof detail);
            // The value line is the formatted value, its label and, for program parameters, the
            // detail, all cut to 64 bytes.
            std::snprintf(s.toolTipValue, sizeof s.toolTipValue, "%s%s%s", text, label, detail);
        }
    }

    if (m_bProgramTexts.exchange(false, std::memory_order_acquire))
    {
        const ProgramRecord& edit = m_pPlugin->Data().edit;
        s.programTexts = true;
        std::memcpy(s.programName, edit.name, sizeof s.programName);
        std::memcpy(s.info1, edit.info1, sizeof s.info1);
        std::memcpy(s.info2, edit.info2, sizeof s.info2);
        // Each copy ends with a terminator even when the source filled its buffer.
        s.programName[sizeof s.programName - 1] = 0;
        s.info1[sizeof s.info1 - 1] = 0;
        s.info2[sizeof s.info2 - 1] = 0;
        s.tag = edit.tag;
    }
    // Only the names whose bits were set are copied, and the mask is cleared in the same step.
    s.categories = m_categoryFlags.exchange(0, std::memory_order_acquire);
    for (int32_t n = 0; n < kNumCategoryNames && n < 32; ++n)
        if (s.categories & (1u << n))
        {
            std::memcpy(s.categoryNames[n], m_pPlugin->Data().global.categoryNames[n], kCategoryNameSize);
            s.categoryNames[n][kCategoryNameSize - 1] = 0;
        }
    // The lock is released before delivery, so the pages run without the plugin's lock.
    mutex.Unlock();
    return true;
}

void CVQ6VstEditor::DeliverSnapshot(const Snapshot& s)
{
    if (s.anyFlag)
    {
        // Program and extra steps go to the edit, global and browser pages. Global types go to the
        // edit and global pages only. UI states also reach the controller map.
        auto deliverProgram = [&](int32_t type, const Snapshot::Value* values, int32_t count) {
            for (int32_t i = 0; i < count; ++i)
                if (values[i].flagged)
                {
                    if (m_pEditPage)
                        m_pEditPage->OnProgramParamChanged(type, i, values[i].step, true);
                    if (m_pGlobalPage)
                        m_pGlobalPage->OnProgramParamChanged(type, i, values[i].step, true);
                    if (m_pBrowserPage)
                        m_pBrowserPage->OnParamChanged(type, i, values[i].step, true);
                }
        };
        deliverProgram(kParamProgram, s.program, kProgramFlags);
        deliverProgram(kParamExtra, s.extra, kExtraFlags);
        auto deliverGlobal = [&](int32_t type, const Snapshot::Value* values, int32_t count) {
            for (int32_t i = 0; i < count; ++i)
                if (values[i].flagged)
                {
                    if (m_pEditPage)
                        m_pEditPage->OnGlobalParamChanged(type, i, values[i].step, true);
                    if (m_pGlobalPage)
                        m_pGlobalPage->OnGlobalParamChanged(type, i, values[i].step, true);
                }
        };
        deliverGlobal(kParamGlobal, s.global, kGlobalFlags);
        deliverGlobal(kParamMicroTune, s.microTune, kMicroTuneFlags);
        deliverGlobal(kParamSwitch, s.switches, kSwitchFlags);
        deliverGlobal(kParamOption, s.options, kOptionFlags);
        for (int32_t row = 0; row < kUiStateFlags; ++row)
            if (s.uiState[row].flagged)
            {
                if (m_pEditPage)
                    m_pEditPage->OnUiStateChanged(row, s.uiState[row].step, true);
                if (m_pGlobalPage)
                    m_pGlobalPage->OnUiStateChanged(row, s.uiState[row].step, true);
                if (m_pBrowserPage)
                    m_pBrowserPage->OnUiStateChanged(row, s.uiState[row].step, true);
                if (m_pCCMapPage)
                    m_pCCMapPage->OnUiStateChanged(row, s.uiState[row].step, true);
            }
    }

    if (s.toolTip)
    {
        if (s.toolTipHide)
            SetToolTipText(nullptr, nullptr, nullptr);
        else
        {
            // The value line stands right-aligned under a longer name.
            const size_t width = std::max(std::strlen(s.toolTipName), std::strlen(s.toolTipValue));
            const size_t length = std::strlen(s.toolTipValue);
            char value[kLineBufferSize];
            if (length > 0 && length < width)
            {
                const int pad = static_cast<int>(std::min<size_t>(width - length, kMaxPadding));
                std::snprintf(value, sizeof value, "%*s%s", pad, "", s.toolTipValue);
            }
            else
                std::snprintf(value, sizeof value, "%s", s.toolTipValue);
            // The unit line is empty, so the box measures two lines.
            SetToolTipText(s.toolTipName, value, "");
        }
        // A hide stores a negative type or index, which OnParamSet never matches.
        m_iToolTipShownType.store(s.toolTipType, std::memory_order_relaxed);
        m_iToolTipShownIndex.store(s.toolTipIndex, std::memory_order_relaxed);
    }

    if (s.programTexts)
    {
        // Only the edit and global pages show the program's name, tag and info texts.
        CVQ6LayerBase* pages[] = {m_pEditPage, m_pGlobalPage};
        for (CVQ6LayerBase* page : pages)
            if (page)
            {
                page->OnProgramNameChanged(s.programName, true);
                page->OnProgramTagChanged(s.tag, true);
                page->OnProgramInfoText1Changed(s.info1, true);
                page->OnProgramInfoText2Changed(s.info2, true);
            }
    }
    for (int32_t n = 0; n < kNumCategoryNames && n < 32; ++n)
        if (s.categories & (1u << n))
        {
            if (m_pEditPage)
                m_pEditPage->OnCategoryNameChanged(n, s.categoryNames[n], true);
            if (m_pGlobalPage)
                m_pGlobalPage->OnCategoryNameChanged(n, s.categoryNames[n], true);
        }
}

void CVQ6VstEditor::ApplyRequests()
{
    // The busy flag is copied to each page and the tool tip on every tick, whether it changed or
    // not.
    const bool busy = m_bLayersBusy.load(std::memory_order_acquire);
    ForEachPage([busy](CVQ6LayerBase* page) { page->m_bBusy = busy; });
    if (m_pToolTip)
        m_pToolTip->m_bBusy = busy ? 1 : 0;

    // Each request is exchanged back to -1, so it is applied only once.
    const int32_t keyFocus = m_iKeyFocusRequest.exchange(-1, std::memory_order_acquire);
    if (keyFocus == 1)
        ForEachPage([](CVQ6LayerBase* page) { page->EnableKeyFocus(); });
    else if (keyFocus == 0)
        ForEachPage([](CVQ6LayerBase* page) { page->DisableKeyFocus(); });
    const int32_t active = m_iKeyFocusActive.exchange(-1, std::memory_order_acquire);
    // The hold flag goes to the control that holds the key focus, if any.
    if (active >= 0 && GetKeyFocus())
        GetKeyFocus()->m_bHold = active != 0;
    const int32_t fade = m_iFadeMode.exchange(-1, std::memory_order_acquire);
    if (fade >= 0 && m_pToolTip)
        m_pToolTip->m_iFadeMode = fade;
    if (m_bAssignModeEnded.exchange(false, std::memory_order_acquire) && m_iCCMapMode == 0)
        m_bCCMapRequested.store(false, std::memory_order_relaxed);

    // The edit page learns that the browser is open when the request is 0.
    if (m_bBrowserNotice.exchange(false, std::memory_order_acquire) && m_pEditPage)
        m_pEditPage->OnBrowserStateChanged(m_iBrowserRequested.load(std::memory_order_relaxed) == 0);
    const int32_t modified = m_iModified.exchange(-1, std::memory_order_acquire);
    if (modified >= 0 && m_pEditPage)
        m_pEditPage->OnModifiedChanged(modified != 0, true);
    if (m_bEditorPageChanged.exchange(false, std::memory_order_acquire))
    {
        const int32_t value = m_iEditorPageValue.load(std::memory_order_relaxed);
        if (m_pEditPage)
            m_pEditPage->OnCategoryFilterChanged(value, true);
        if (m_pGlobalPage)
            m_pGlobalPage->OnCategoryFilterChanged(value, true);
    }
    if (m_bNotesChanged.exchange(false, std::memory_order_acquire))
        for (int32_t note = 0; note < 128; ++note)
            if (m_noteChanged[note].exchange(0, std::memory_order_relaxed) && m_pEditPage)
            {
                const int32_t velocity = m_noteVelocity[note].load(std::memory_order_relaxed);
                if (velocity > 0)
                    m_pEditPage->OnNoteOn(note, velocity);
                else
                    m_pEditPage->OnNoteOff(note);
            }
    const int32_t bend = m_iPitchBend.exchange(-1, std::memory_order_acquire);
    if (bend >= 0 && m_pEditPage)
        m_pEditPage->OnPitchBend(bend);
    const int32_t modulation = m_iModulation.exchange(-1, std::memory_order_acquire);
    if (modulation >= 0 && m_pEditPage)
        m_pEditPage->OnModulation(true, modulation);
    if (m_bTempoChanged.exchange(false, std::memory_order_acquire) && m_pEditPage)
        m_pEditPage->OnTempoChanged(m_fTempo.load(std::memory_order_relaxed));
    if (m_bControlChanges.exchange(false, std::memory_order_acquire))
        for (int32_t controller = 0; controller < 128; ++controller)
        {
            // Each controller's value is taken back to -1, and empty entries are skipped.
            const int32_t value = m_controlChange[controller].exchange(-1, std::memory_order_relaxed);
            if (value < 0)
                continue;
            if (m_pEditPage)
                m_pEditPage->OnControlChange(controller, value);
            if (m_pCCMapPage)
                m_pCCMapPage->OnControlChange(controller, value);
        }
    if (m_bAssignments.exchange(false, std::memory_order_acquire))
        for (int32_t param = 0; param < kAssignSlots; ++param)
        {
            const int32_t controller = m_assigned[param].exchange(-1, std::memory_order_relaxed);
            if (controller < 0)
                continue;
            if (m_pEditPage)
                m_pEditPage->OnControllerAssigned(param, controller);
            if (m_pCCMapPage)
                m_pCCMapPage->OnControllerAssigned(param, controller);
        }
    // The full update runs last, after every other request has been applied.
    if (m_bUpdateAll.exchange(false, std::memory_order_acquire))
        UpdateAllLayers(false);
}

void CVQ6VstEditor::StepToolTip()
{
    CVQ6LayerToolTip* tip = m_pToolTip;
    if (!tip)
        return;
    if (m_bToolTipShown && !m_pBrowserPage)
    {
        // A tip shown again during a fade is made whole and repainted.
        if (tip->m_iFadeMode == 1 && (tip->m_fOpacity < 1.0f || tip->m_bFading))
        {
            // Shown again while fading: the fade stops and the tip is whole.
            tip->m_fOpacity = 1.0f;
            tip->m_bFading = 0;
            tip->m_iTickCounter = 0;
            tip->m_bRefresh = 1;
        }
        if ((tip->m_iFadeMode == 0 || tip->m_iFadeMode == 1) && !tip->IsVisible())
            tip->Show(false);
        if (m_bToolTipPositionPending.exchange(false, std::memory_order_acquire))
        {
            int32_t x = m_iToolTipX.load(std::memory_order_relaxed);
            const int32_t y = m_iToolTipY.load(std::memory_order_relaxed);
            const int32_t editWidth = m_pEditPage ? m_pEditPage->GetWidth() : EditorLogicalWidth();
            // The box of the text it is about to show, not of the last one.
            int32_t boxW = 0;
            int32_t boxH = 0;
            // The tip is measured now, so the clamp uses the box of the text it is about to show.
            tip->Measure(&boxW, &boxH);
            // The box's right edge is kept at the edit page's width. For example, with x 1800, a
            // measured width of 216 and a width of 1900, the tip moves to 1684.
            if (x + tip->GetMeasuredWidth() > editWidth)
                x = editWidth - tip->GetMeasuredWidth();
            tip->Move(x, y, false);
        }
        ReorderLayer(tip, 0, false);
    }
    else if (!m_bToolTipShown && tip->IsVisible())
    {
        // Mode 0 hides the tip at once. Mode 1 marks it fading, the tip's Idle runs the opacity
        // down, and once FinishFadeOut reports the end, it is hidden. Other modes do nothing.
        if (tip->m_iFadeMode == 0)
            tip->Hide(false);
        else if (tip->m_iFadeMode == 1)
        {
            tip->m_bFading = 1;
            if (tip->FinishFadeOut())
                tip->Hide(false);
        }
    }
}

void CVQ6VstEditor::OnHostIdle()
{
    CTgxUiLock guard;
    // The edit page's due menu is run with the current tick time, under the UI lock.
    if (CVQ6LayerEdit* page = GetEditPage())
        page->RunDueMenu(TgxGetTickCount());
}

void CVQ6VstEditor::OnIdle()
{
    CTgxUiLock guard;
    Snapshot snapshot;
    // A skipped tick counts as a busy one, so the quiet counter is reset.
    if (!TakeSnapshot(snapshot))
    {
        // The plugin renders or holds its lock: it is busy, so the display may change.
        m_iSkippedTicks.fetch_add(1, std::memory_order_relaxed);
        m_iQuietTicks.store(0, std::memory_order_relaxed);
        return;
    }
    m_iIdleTicks.fetch_add(1, std::memory_order_relaxed);
    // The skin lock is held from here to the end of the tick.
    SkinTickLock skins;

    // Busy flags and key-focus requests are applied before the pages get this tick's values.
    ApplyRequests();
    DeliverSnapshot(snapshot);

    const uint32_t now = TgxGetTickCount();
    // The unsigned difference survives a wrap of the tick counter. For example, a last time of
    // 0xFFFFFFF0 and a new time of 0x10 give 32 ms.
    m_iElapsedMs = static_cast<int32_t>(now - m_iLastIdleTime);
    m_iLastIdleTime = now;

    const int32_t requested = m_iRequestedPage.load(std::memory_order_relaxed);
    if (requested != m_iCurrentPage)
        SetPage(requested, false);

    StepToolTip();

    const bool globalRequested = m_bGlobalRequested.load(std::memory_order_relaxed);
    if (globalRequested && !m_pGlobalPage)
    {
        // Every page that appears puts the stack in order (the controller
        // map included, which filters its boxes by the pages it lies on).
        if (CreateGlobalLayer())
            UpdateAllLayers(false);
    }
    else if (!globalRequested && m_pGlobalPage)
    {
        RemoveGlobalLayer();
        UpdateAllLayers(false);
    }

    UpdateBrowserLayer();

    const bool aboutRequested = m_bAboutRequested.load(std::memory_order_relaxed);
    // Making the about page does not reorder the stack; removing it does.
    if (aboutRequested && !m_pAboutPage)
        CreateAboutLayer();
    else if (!aboutRequested && m_pAboutPage)
    {
        RemoveAboutLayer();
        UpdateAllLayers(false);
    }

    const bool ccMapRequested = m_bCCMapRequested.load(std::memory_order_relaxed);
    if (ccMapRequested && !m_pCCMapPage)
    {
        // In assign mode the map opens whole (mode 0); otherwise it opens for learning (mode 1).
        if (CreateCCMapLayer(m_pPlugin->IsControllerAssignMode() ? 0 : 1))
            UpdateAllLayers(false);
    }
    else if (!ccMapRequested && m_pCCMapPage)
    {
        RemoveCCMapLayer();
        UpdateAllLayers(false);
    }
    else if (m_pCCMapPage && m_iCCMapMode == 1 && m_pPlugin->IsControllerAssignMode())
    {
        // A learning page becomes the whole map when the assign mode comes on.
        if (auto* map = dynamic_cast<CVQ6LayerCCMap*>(m_pCCMapPage))
            map->SetMode(0);
        m_iCCMapMode = 0;
        UpdateAllLayers(false);
    }

    CVQ6LayerBase* pages[] = {m_pEditPage, m_pGlobalPage};
    for (CVQ6LayerBase* page : pages)
        if (page)
            page->Idle(m_iElapsedMs);
    if (m_pBrowserPage)
        m_pBrowserPage->Idle(m_iElapsedMs);
    if (m_pAboutPage)
        m_pAboutPage->Idle(m_iElapsedMs);
    if (m_pCCMapPage)
        m_pCCMapPage->Idle(m_iElapsedMs);
    if (m_pToolTip)
        m_pToolTip->Idle();
    // The visibility is mirrored into an atomic for OnParamSet.
    m_bToolTipVisible.store(IsToolTipVisible(), std::memory_order_relaxed);

    // The effect editors get their idle calls only while neither the global nor the browser page
    // is open.
    if (!m_pGlobalPage && !m_pBrowserPage)
        IdleEffectEditors();

    FlushDirtyRects();
    // A tick counts as having delivered something when it passed values, tool tip text or program
    // texts.
    NoteTickActivity(snapshot.anyFlag || snapshot.toolTip || snapshot.programTexts);
}

void CVQ6VstEditor::NoteTickActivity(bool delivered)
{
    const uint32_t blocks = m_pPlugin->BlocksRendered();
    const uint64_t messages = GetMessageCount();
    const uint64_t presents = GetPresentCount();
    CTgxMouse* mouse = CTgxMouse::Instance();
    // Worked means interface activity: a delivery, new window messages, an open overlay page, a
    // shown or visible tip, or a mouse capture. Busy adds newly rendered audio blocks and new
    // presents.
    const bool worked = delivered || messages != m_iTickMessages.load(std::memory_order_relaxed) || m_pGlobalPage ||
                        m_pBrowserPage || m_pAboutPage || m_pCCMapPage || m_bToolTipShown || IsToolTipVisible() ||
                        (mouse && mouse->GetCaptureTarget());
    const bool busy = worked || blocks != m_iTickBlocks.load(std::memory_order_relaxed) || presents != m_iTickPresents;
    m_iTickBlocks.store(blocks, std::memory_order_relaxed);
    m_iTickMessages.store(messages, std::memory_order_relaxed);
    m_iTickPresents = presents;
    const int32_t quiet = m_iQuietTicks.load(std::memory_order_relaxed);
    // The quiet counter rises by one for each tick without busy, up to kQuietTicksToSleep, and the
    // calm counter does the same for ticks without work, up to kCalmTicks. Either counter goes
    // back to 0 at the first such activity.
    m_iQuietTicks.store(busy ? 0 : std::min(quiet + 1, kQuietTicksToSleep), std::memory_order_relaxed);
    const int32_t calm = m_iCalmTicks.load(std::memory_order_relaxed);
    m_iCalmTicks.store(worked ? 0 : std::min(calm + 1, kCalmTicks), std::memory_order_relaxed);
}

int32_t CVQ6VstEditor::IdleWaitMs()
{
    // A sleeping idle waits kSleepWaitMs and a calm one kCalmWaitMs; otherwise the normal interval
    // applies.
    if (IsIdleSleeping())
        return kSleepWaitMs;
    return IsIdleCalm() ? kCalmWaitMs : GetIdleInterval();
}

bool CVQ6VstEditor::IdleWakeWanted()
{
    const bool sleeping = IsIdleSleeping();
    // An idle that is neither sleeping nor calm already ticks at the full rate, so no wake is
    // needed.
    if (!sleeping && !IsIdleCalm())
        return false;
    CTgxUiLock guard;
    // News is anything a tick would act on: new messages, a repaint or dirty area, flagged values,
    // tool tip requests, or a page or browser request that differs from what exists.
    const bool news =
        GetMessageCount() != m_iTickMessages.load(std::memory_order_relaxed) || IsRepaintRequested() ||
        GetDirtyRect().Width() > 0 || m_bAnyFlag.load(std::memory_order_relaxed) ||
        m_bToolTipParamPending.load(std::memory_order_relaxed) ||
        m_bToolTipPositionPending.load(std::memory_order_relaxed) ||
        m_iRequestedPage.load(std::memory_order_relaxed) != m_iCurrentPage ||
        m_bGlobalRequested.load(std::memory_order_relaxed) != (m_pGlobalPage != nullptr) ||
        m_bAboutRequested.load(std::memory_order_relaxed) != (m_pAboutPage != nullptr) ||
        m_bCCMapRequested.load(std::memory_order_relaxed) != (m_pCCMapPage != nullptr) ||
        m_iBrowserRequested.load(std::memory_order_relaxed) != m_iCurrentBrowserState;
    const bool audio = m_pPlugin->BlocksRendered() != m_iTickBlocks.load(std::memory_order_relaxed);
    if (news)
        m_iCalmTicks.store(0, std::memory_order_relaxed);
    // News ends calm and sleep. New audio blocks wake only a sleeping idle and leave the calm
    // count alone.
    if (news || (sleeping && audio))
    {
        m_iQuietTicks.store(0, std::memory_order_relaxed);
        return true;
    }
    return false;
}

// ---------------------------------------------------------------- the parts

void InstallVQ6EditorParts()
{
    VQ6EditorParts parts;
    // The factory returns null when allocation fails, and deletes the editor when Initialize
    // fails.
    parts.createEditor = [](CVQ6Vst* plugin) -> AEffEditor* {
        auto* editor = new (std::nothrow) CVQ6VstEditor(plugin);
        if (editor && !editor->Initialize())
        {
            delete editor;
            editor = nullptr;
        }
        return editor;
    };
    // The skin parts are added before the parts are installed.
    ProvideSkinParts(&parts);
    SetVQ6EditorParts(&parts);
}

}  // namespace VQ6
