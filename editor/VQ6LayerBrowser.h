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
class CTgxPopupMenu;
class CZ7163BrowserResource;

namespace VQ6 {
class BrowserLayerCallback;
}

namespace trov::z7163 {


class AuditionPlayer;
class CVQ6CtrlButton;
class CVQ6CtrlEditText;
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
    // The preview's buttons.
    enum Button : int32_t
    {
        kButtonPlay = 0,
        kButtonLock = 1,
        kButtonClose = 2,
        kButtonPhraseMenu = 3,
        kButtonCount = 4,
    };
    // Kinds of the page's controls, as their rows name them.
    static constexpr int32_t kKindButton = 0x6274746E;    // 'bttn'
    static constexpr int32_t kKindEditText = 0x65647478;  // 'edtx'
    static constexpr int32_t kKindList = 0x6C697374;      // 'list'
    static constexpr int32_t kKindScrollBar = 0x73636272; // 'scbr'
    // The extra value the phrase field shows (the program's audition phrase)
    // and the interface row of the play button.
    static constexpr int32_t kPhraseParamType = 3;
    static constexpr int32_t kPhraseParamIndex = 1;
    static constexpr int32_t kAuditionUiRow = 5;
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

    // The editor's notices: the program's audition phrase (extra value 1)
    // and the audition's play state (interface row 5); others are ignored.
    void OnParamChanged(int32_t type, int32_t index, int32_t value, bool redraw);
    void OnUiStateChanged(int32_t row, int32_t value, bool redraw);

    // The preview: the phrase field shows the player's phrase (number and
    // short name), play and lock follow the player.
    void UpdatePhraseField(bool redraw);
    void UpdatePlayButton(bool redraw);
    void UpdateLockButton(bool redraw);
    void UpdatePreviewControls(bool redraw);
    void ShowPreviewControls(bool redraw);
    // Every control drawn again (force), at once or when flushed.
    void RefreshControls(bool force, bool now);
    // The phrase menu below the control: categories with their phrases, the
    // current one checked. True when the menu exists.
    bool ShowRiffMenu(CTgxControl* control);
    // What choosing phrase p in the phrase menu does: nothing for the
    // current phrase; otherwise it becomes current (through the lock, which
    // stays as it was) and a playing phrase starts again from its beginning.
    void ChoosePhrase(int32_t phrase);
    // The phrase becomes current even while the lock is on.
    void SelectPhraseIgnoringLock(int32_t phrase);
    // Keeps only the program rows whose sound's name holds text (bytes,
    // case mattering); an empty text shows every row again.
    void FilterProgramsByName(CTgxControl* control, const char* text);

    // The controls' reports.
    void OnValueChanged(CTgxControl* control, int32_t value) override;
    bool OnNotify(CTgxControl* control, int32_t code, int32_t index, void* data) override;
    bool OnMouseMoveHook(CTgxControl*, int32_t, int32_t, int32_t) override { return false; }
    // A press on the phrase field opens the phrase menu instead of editing.
    bool OnMouseDownHook(CTgxControl* control, int32_t x, int32_t y, int32_t modifiers) override;

    // Rows of the page's controls by kind and index: the page-local top-left
    // of the control; false for a control the page does not have.
    bool GetControlPosition(int32_t kind, int32_t index, int32_t* x, int32_t* y) const;
    // The control of a row, or null.
    CTgxControl* FindControl(int32_t kind, int32_t index) const;

    CVQ6CtrlEditText* GetPhraseField() const { return m_pPhraseField; }
    CVQ6CtrlButton* GetButton(int32_t n) const { return n >= 0 && n < kButtonCount ? m_pButtons[n] : nullptr; }
    CTgxPopupMenu* GetPhraseMenu() const { return m_pPhraseMenu; }
    int32_t GetSelectedProgramRow() const { return m_iSelectedProgramRow; }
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
    // Mouse events on the page outside its controls stop here; a left press
    // releases the key focus a control of the page holds.
    bool OnLocalMouse(TgxMouseEvent event, CTgxMouse* mouse, int32_t x, int32_t y, int32_t axis, int32_t delta,
                      int32_t modifiers) override;
    bool CreateControls();
    bool CreateEditTexts();
    bool CreateButtons();
    bool CreateMenus();
    void DestroyMenus();
    AuditionPlayer* Player() const;
    void OnLockButton(int32_t shownValue);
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
    CVQ6CtrlEditText* m_pPhraseField = nullptr;
    CVQ6CtrlButton* m_pButtons[kButtonCount] = {};
    CTgxPopupMenu* m_pPhraseMenu = nullptr;
    std::vector<CTgxPopupMenu*> m_phraseSubmenus;
    // The program's own phrase (the extra value), selected again when the
    // lock comes off.
    int32_t m_iProgramPhrase = -1;
    bool m_bFiltered = false;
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
