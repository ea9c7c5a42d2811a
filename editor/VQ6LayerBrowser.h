// The program browser: a page of the synthesizer's editor laid over the edit
// page. It lists the sound library by bank ("All", "Favorite", "Program
// Change", then the library's banks) and by type (the program tags), shows
// the programs of the chosen bank and type with their tag and info text, and
// loads a sound when its row is chosen (Enter or a double-click also closes
// the page). A context menu on a program row edits the favourites and the
// program-change map. The page reaches the plugin only through the sound,
// sound-list and audition providers and the editor only through its
// BrowserLayerCallback; it takes no lock of its own (the plugin locks inside
// SelectSound).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "editor/browser_lists.h"
#include "framework/TgxControl.h"
#include "framework/TgxWindowLayer.h"

class CTgxBmp;
class CTgxOffscreenContext;
class CZ7163BrowserResource;

namespace VQ6 {
class BrowserLayerCallback;
}

namespace trov::z7163 {


class QBSoundProvider;
class QBSoundListProvider;
class QBAuditionPlayerProvider;
class SoundDatasource;
struct SoundItem;

class CZ7163LayerBrowser : public CTgxWindowLayer, public CTgxControlListener
{
public:
    enum List : int32_t
    {
        kProgramList = 0,
        kBankList = 1,
        kTypeList = 2,
        kListCount = 3,
    };
    // Fixed rows of the bank list; the library's banks follow from row 4.
    enum BankRow : int32_t
    {
        kBankAll = 0,
        kBankFavorite = 1,
        kBankProgramChange = 2,
        kBankGap = 3,
        kFirstBank = 4,
    };
    // Commands of the program menu.
    enum Command : int32_t
    {
        kCmdFavorite = 1,
        kCmdRemoveFavorite = 2,
        kCmdRemoveProgramChange = 3,
        kCmdAddProgramChange = 10,
        kCmdProgramChangeBase = 1000,
    };
    static constexpr int32_t kVisibleRows = 13;
    static constexpr uint32_t kBackdropColour = 0xDD000000u;
    static constexpr uint32_t kPanelColour = 0xFF0F1012u;

    // One entry of the program menu as it is built (a submenu's items in sub).
    struct MenuItem
    {
        std::string text;
        int32_t command = 0;
        bool enabled = true;
        std::vector<MenuItem> sub;
    };

    CZ7163LayerBrowser();
    ~CZ7163LayerBrowser() override;

    // Stores the providers and the callback and makes the layer of the page
    // size at (x, y) of the window; false when the layer or its controls
    // cannot be made.
    bool Create(int32_t x, int32_t y, CTgxWindow* window, QBSoundProvider* sounds, QBSoundListProvider* lists,
                QBAuditionPlayerProvider* audition, VQ6::BrowserLayerCallback* callback);
    using CTgxWindowLayer::Create;
    bool OnCreate() override;
    bool OnDestroy() override;

    // The editor's idle hook: a pending refresh, then the controls' ticks.
    void Idle(int32_t elapsedMs);
    // now: refreshes at once; otherwise at the next idle.
    void Update(bool now);
    void RefreshAll(bool now);
    // The page's art: backdrop, panels, titles and the rule under the phrase.
    void Paint();

    void FillBankList(bool redraw);
    void FillTypeList(bool redraw);
    void RefillProgramList(bool redraw);
    // Adds the rows of the bank row and type filter; true when it added any.
    bool FillProgramList(int32_t bankRow, int32_t typeFilter, int32_t* rowCounter);
    void SelectSound(const SoundItem& item);
    // The context menu of a program row as it would be shown; empty when the
    // view shows none there.
    std::vector<MenuItem> BuildProgramMenu(int32_t row);
    // What a command of the program menu does to the row's sound.
    void RunProgramCommand(int32_t row, int32_t command);

    virtual int32_t GetPageWidth() const { return 2048; }
    virtual int32_t GetPageHeight() const { return 1240; }

    // The controls' reports.
    void OnValueChanged(CTgxControl* control, int32_t value) override;
    bool OnNotify(CTgxControl* control, int32_t code, int32_t index, void* data) override;
    bool OnMouseMoveHook(CTgxControl*, int32_t, int32_t, int32_t) override { return false; }

    CVQ6CtrlList* GetList(int32_t n) const { return n >= 0 && n < kListCount ? m_pLists[n] : nullptr; }
    CVQ6CtrlScrollBar* GetScrollBar(int32_t n) const { return n >= 0 && n < kListCount ? m_pScrollBars[n] : nullptr; }
    int32_t GetCurrentSound() const { return m_iCurrentSound; }
    int32_t GetBankRow() const { return m_iBankRow; }
    int32_t GetTypeFilter() const { return m_iTypeFilter; }
    bool IsRefreshPending() const { return m_bRefreshPending; }
    // Scrolls list n and its bar to line (tests and owners).
    void ScrollListToForTest(int32_t line) { ScrollListTo(kProgramList, line); }
    // Layer rectangle of a program list row (control-local top-left in *x, *y).
    bool GetListRowPoint(int32_t list, int32_t row, int32_t* x, int32_t* y) const;

protected:
    bool CreateControls();
    void DestroyControls();
    bool CreateLists();
    bool CreateScrollBars();
    void OnListSelect(int32_t list, int32_t state, TgxListItem* item);
    void OnListScroll(int32_t list, int32_t line);
    void ShowProgramMenu(int32_t row, const TgxPoint& point);
    // A row of the program list with its own copy of the sound.
    void AddProgramRow(int32_t row, const SoundItem& sound, const std::string& text);
    void RemoveProgramRows();
    // Selects the row whose key matches, or scrolls to the top.
    void SelectRowWithKey(int32_t list, int32_t key);
    void ScrollListTo(int32_t list, int32_t line);
    SoundDatasource* Library() const;
    const SoundItem* RowSound(int32_t row) const;
    CTgxBmp* ListFont() const;
    void PaintPageArt(CTgxOffscreenContext* image) const;

    CTgxOffscreenContext* m_pBackdrop = nullptr;
    std::unique_ptr<CTgxOffscreenContext> m_pPageArt;
    CVQ6CtrlList* m_pLists[kListCount] = {};
    CVQ6CtrlScrollBar* m_pScrollBars[kListCount] = {};
    int32_t m_iCurrentSound = -1;
    int32_t m_iSelectedProgramRow = -1;
    int32_t m_iTypeFilter = -2;
    int32_t m_iBankRow = 0;
    QBSoundProvider* m_pSounds = nullptr;
    QBSoundListProvider* m_pSoundLists = nullptr;
    QBAuditionPlayerProvider* m_pAudition = nullptr;
    VQ6::BrowserLayerCallback* m_pCallback = nullptr;
    bool m_bRefreshPending = false;
    std::unique_ptr<CZ7163BrowserResource> m_pImages;
    // A blank glyph sheet for the lists when the image set has no font.
    std::unique_ptr<CTgxBmp> m_pBlankFont;
};

}  // namespace trov::z7163

namespace VQ6 {

// The synthesizer's browser page, smaller than the base's.
class CVQ6LayerBrowserProg : public trov::z7163::CZ7163LayerBrowser
{
public:
    int32_t GetPageWidth() const override { return 1854; }
    int32_t GetPageHeight() const override { return 1060; }
};

}  // namespace VQ6
