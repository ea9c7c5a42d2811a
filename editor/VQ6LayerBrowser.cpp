/*
 * Runs the program browser page: a bank list, a type list and a program list, each with its own
 * scroll bar, plus a phrase field and four buttons for previewing sounds through an audition
 * player. Create stores the sound, list and audition providers; OnCreate builds a backdrop from
 * the page's art and then the controls, menus last. Selecting a bank or type only marks a refresh
 * as pending, and the next Idle rebuilds every list through RefreshAll. Each program row owns a
 * heap copy of its sound in the item's userData, and RemoveProgramRows or the name filter frees
 * it. Control events come back through OnNotify and OnValueChanged, which drive the player, the
 * library's favourites and program-change map, and the browser callback.
 */
#include "editor/VQ6LayerBrowser.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "editor/browser_layer_callback.h"
#include "editor/skin_bitmap_set.h"
#include "editor/synth_controls.h"
#include "editor/text_controls.h"
#include "framework/TgxBmp.h"
#include "framework/TgxDraw.h"
#include "framework/TgxWindow.h"
#include "framework/TgxPopupMenu.h"
#include "framework/TgxUtil.h"
#include "plugin/VQ6AuditionPlayer.h"
#include "plugin/VQ6ProgramTags.h"
#include "plugin/VQ6SoundLibrary.h"

namespace trov::z7163 {

namespace {

// Packs four characters into one value, first character in the top byte; "list" gives 0x6C697374.
// It is used as the kind of the lists and scroll bars.
constexpr int32_t FourCc(const char* s)
{
    return static_cast<int32_t>(uint32_t(uint8_t(s[0])) << 24 | uint32_t(uint8_t(s[1])) << 16 |
                                uint32_t(uint8_t(s[2])) << 8 | uint32_t(uint8_t(s[3])));
}
// Top edge shared by every list and its scroll bar, 67 px below the top of the panels drawn at y
// 128.
constexpr int32_t kListTop = 195;
// Cursor id given to every control the page makes.
constexpr int32_t kCursorHand = 10;
constexpr const char* kPageFont = "Arial";

// Copies every pixel of one image into another of the same size, as it is.
bool CopyImage(CTgxBmp* to, CTgxBmp* from)
{
    // A false result makes Paint draw the art straight into the target, so a size mismatch costs
    // only speed.
    if (!to || !from || to->GetWidth() != from->GetWidth() || to->GetHeight() != from->GetHeight())
        return false;
    // The target is locked first, so it is the one unlocked by hand if the source then fails to
    // lock.
    auto* target = static_cast<uint8_t*>(to->Lock());
    if (!target)
        return false;
    auto* source = static_cast<const uint8_t*>(from->Lock());
    if (!source)
    {
        to->Unlock();
        return false;
    }
    // Four bytes per pixel are assumed; rows are copied one by one because the two images may have
    // different strides.
    const size_t row = static_cast<size_t>(to->GetWidth()) * 4;
    for (int32_t y = 0; y < to->GetHeight(); ++y)
        std::memcpy(target + static_cast<ptrdiff_t>(y) * to->GetStride(),
                    source + static_cast<ptrdiff_t>(y) * from->GetStride(), row);
    from->Unlock();
    to->Unlock();
    return true;
}

// Owner of the sound copies attached to program rows.
SoundItem* RowSoundOf(TgxListItem* item)
{
    // A null item yields null, so callers can pass GetItem results that do not exist.
    return item ? static_cast<SoundItem*>(item->userData) : nullptr;
}

}  // namespace

// The image set is made and loaded once and kept for the object's whole life, across any number of
// layer creations.
CZ7163LayerBrowser::CZ7163LayerBrowser() : m_pImages(std::make_unique<CZ7163BrowserResource>())
{
    m_pImages->Load();
}

CZ7163LayerBrowser::~CZ7163LayerBrowser()
{
    // A layer still made is taken down while this object is whole.
    if (IsCreated())
        Destroy();
    // DestroyControls nulls every pointer it frees, so it does no harm when the layer's teardown
    // has already run it.
    DestroyControls();
    // The backdrop outlives OnDestroy; only the destructor frees it.
    delete m_pBackdrop;
}

bool CZ7163LayerBrowser::Create(int32_t x, int32_t y, CTgxWindow* window, QBSoundProvider* sounds,
                                QBSoundListProvider* lists, QBAuditionPlayerProvider* audition,
                                VQ6::BrowserLayerCallback* callback)
{
    // The providers are stored before the layer is made, since OnCreate reads them through Library
    // and Player.
    m_pSounds = sounds;
    m_pSoundLists = lists;
    m_pAudition = audition;
    m_pCallback = callback;
    // The layer takes its size from the page, not from the caller.
    if (!CTgxWindowLayer::Create(x, y, GetPageWidth(), GetPageHeight(), window))
    {
        TgxTrace("%s", "Failed to create the layer.");
        return false;
    }
    return true;
}

bool CZ7163LayerBrowser::OnCreate()
{
    if (SoundDatasource* library = Library())
    {
        if (m_pSounds)
        {
            // The provider's current sound is taken only when it indexes a sound the library
            // holds; otherwise the earlier value stays.
            const int32_t current = m_pSounds->GetCurrentSound();
            if (current >= 0 && current < library->GetSoundCount())
                m_iCurrentSound = current;
        }
        // The type filter starts from the library's, so the browser opens on the type already
        // chosen there.
        m_iTypeFilter = library->tagFilter;
    }
    if (AuditionPlayer* player = Player())
        m_iProgramPhrase = player->GetPhraseIndex();
    // If this page holds the window's key focus when it is made, the focus is let go.
    if (CTgxWindow* window = GetWindow(); window && window->GetKeyFocus())
    {
        CTgxKeyFocusListener* holder = window->GetKeyFocus()->GetListener();
        if (holder == this)
            ReleaseKeyFocus(holder);
    }
    // The backdrop is made only once; a later OnCreate reuses the one drawn before.
    if (!m_pBackdrop)
    {
        // The controls erase to the page's own art: the lists' ground is the
        // opaque panel under them, so nothing of the page beneath shows
        // between or below their rows.
        m_pBackdrop = new CTgxOffscreenContext(GetPageWidth(), GetPageHeight());
        PaintPageArt(m_pBackdrop);
    }
    if (!CreateControls())
    {
        TgxTrace("%s", "Failed to call CreateControls().");
        return false;
    }
    return true;
}

bool CZ7163LayerBrowser::OnDestroy()
{
    DestroyControls();
    return true;
}

SoundDatasource* CZ7163LayerBrowser::Library() const
{
    return m_pSoundLists ? m_pSoundLists->GetSoundList() : nullptr;
}

CTgxBmp* CZ7163LayerBrowser::ListFont() const
{
    // A missing font resource falls back to the blank bitmap that CreateEditTexts or CreateLists
    // makes.
    if (CTgxBmp* font = m_pImages ? m_pImages->GetBitmap(CZ7163BrowserResource::kFontGeneva9) : nullptr)
        return font;
    return m_pBlankFont.get();
}

// Controls made before a failing step stay in place; DestroyControls frees them later.
bool CZ7163LayerBrowser::CreateControls()
{
    // In this order; the first that fails ends the page's making.
    static constexpr struct
    {
        // Pointer to the member function that makes one group of controls.
        bool (CZ7163LayerBrowser::*create)();
        const char* failure;
    } kSteps[] = {
        {&CZ7163LayerBrowser::CreateEditTexts, "Failed to create edit texts."},
        {&CZ7163LayerBrowser::CreateButtons, "Failed to create buttons."},
        {&CZ7163LayerBrowser::CreateLists, "Failed to create list."},
        {&CZ7163LayerBrowser::CreateScrollBars, "Failed to create scroll bar."},
        {&CZ7163LayerBrowser::CreateMenus, "Failed to create menus."},
    };
    for (const auto& step : kSteps)
        if (!(this->*step.create)())
        {
            TgxTrace("%s", step.failure);
            return false;
        }
    return true;
}

bool CZ7163LayerBrowser::CreateEditTexts()
{
    // A field already there means the controls were made before; the second call fails and stops
    // CreateControls.
    if (m_pPhraseField)
    {
        TgxTrace("%s", "Edit Texts have already been created.");
        return false;
    }
    TgxCharEditTextParam p;
    // The field sits under the "Preview" heading, with the separator line drawn at y 91 just below
    // its bottom edge at 87.
    p.x = 1064;
    p.y = 53;
    p.w = 260;
    p.h = 34;
    p.pBmpChar = m_pImages ? m_pImages->GetBitmap(CZ7163BrowserResource::kLcdCharGray) : nullptr;
    // Without the gray LCD glyphs the field uses the list font, making the 1x128 blank bitmap
    // first if that is missing too.
    if (!p.pBmpChar)
    {
        if (!ListFont())
        {
            m_pBlankFont = std::make_unique<CTgxBmp>();
            m_pBlankFont->Create(1, 128);
        }
        p.pBmpChar = ListFont();
    }
    // The field's background is cut from the backdrop at its own position, so erasing it redraws
    // exactly the page beneath.
    p.pBackground = m_pBackdrop ? m_pBackdrop->GetBitmap() : nullptr;
    p.bgX = p.x;
    p.bgY = p.y;
    p.glyphH = 30;
    p.lines = 1;
    p.columns = 30;
    p.min = 0;
    p.max = 0;
    p.textColour = 0xFFFFFFFFu;
    auto* field = new CVQ6CtrlEditText;
    if (!field->Create(&p, kKindEditText, 0))
    {
        delete field;
        TgxTrace("%s", "Failed to create a char edit text.");
        return false;
    }
    m_pPhraseField = field;
    field->m_fontName = kPageFont;
    field->m_textColour = 0xFFFFFFFFu;
    field->GetEngine()->m_textColour = 0xFFFFFFFFu;
    field->m_iFrameStyle = -1;
    field->m_iNoEditOnPress = -1;
    // The field only shows the phrase name; pressing it opens the phrase menu through
    // OnMouseDownHook instead of editing.
    field->m_bEditable = false;
    field->m_uDragMultiplier = 0;
    field->m_focusFrameColour = 0;
    field->m_bKeyFocusOnClick = 0;
    field->m_iCursor = kCursorHand;
    field->m_pListener = this;
    AddControl(field, false);
    // Show takes a redraw flag here, so the field is shown without drawing at once; RefreshAll
    // draws it later.
    field->Show(false);
    return true;
}

bool CZ7163LayerBrowser::CreateButtons()
{
    // Slot 0 set means every button was made before.
    if (m_pButtons[0])
    {
        TgxTrace("%s", "Buttons have already been created.");
        return false;
    }
    const struct
    {
        // Place, image id and number of states of one button; two states make a toggle, one a
        // plain push button.
        int32_t x, y, image, states;
    } rows[kButtonCount] = {
        {950, 55, CZ7163BrowserResource::kButtonSpeaker, 2},
        {994, 55, CZ7163BrowserResource::kButtonKeyLock, 2},
        {GetPageWidth() - 204, 39, CZ7163BrowserResource::kButtonCloseLarge, 1},
        {1330, 58, CZ7163BrowserResource::kButtonRiffArrow, 2},
    };
    // The loop index is both the button's slot in m_pButtons and its control index, so
    // OnValueChanged can match slots by pointer.
    for (int32_t n = 0; n < kButtonCount; ++n)
    {
        TgxButtonParam p;
        p.x = rows[n].x;
        p.y = rows[n].y;
        p.strip = m_pImages ? m_pImages->GetBitmap(rows[n].image) : nullptr;
        if (!p.strip)
        {
            // Without its picture the button keeps a size to be pressed at.
            p.w = 40;
            p.h = 40;
        }
        // As with the field, each button erases to the backdrop at its own place.
        p.background = m_pBackdrop ? m_pBackdrop->GetBitmap() : nullptr;
        p.bgX = p.x;
        p.bgY = p.y;
        p.states = rows[n].states;
        auto* button = new CVQ6CtrlButton;
        if (!button->Create(&p, kKindButton, n))
        {
            delete button;
            TgxTrace("%s", "Failed to create a button.");
            return false;
        }
        m_pButtons[n] = button;
        button->m_iCursor = kCursorHand;
        button->m_bracket.arm = 0;
        button->m_bNoFocusOnPress = true;
        button->m_pListener = this;
        AddControl(button, false);
        button->Show(false);
    }
    return true;
}

bool CZ7163LayerBrowser::CreateMenus()
{
    // With no player the menu is still made, but empty, so ShowRiffMenu can find it yet returns
    // early for want of a player.
    AuditionPlayer* player = Player();
    auto menu = std::make_unique<CTgxPopupMenu>();
    if (!menu->Create())
        return false;
    // Phrase numbers run on across categories, and each item's command is its phrase number plus
    // one so that 0 is left free for no choice: with three phrases in the first category, the
    // second phrase of the second category gets phrase 4 and command 5.
    int32_t phrase = 0;
    const int32_t categories = player ? player->GetCategoryCount() : 0;
    for (int32_t c = 0; c < categories; ++c)
    {
        // Submenus are owned through m_phraseSubmenus and freed by DestroyMenus, not by the top
        // menu.
        auto* sub = new CTgxPopupMenu;
        sub->Create();
        m_phraseSubmenus.push_back(sub);
        for (int32_t i = 0; i < player->GetPhraseCountInCategory(c); ++i, ++phrase)
        {
            const char* name = player->GetPhraseDisplayName(c, i);
            sub->InsertItem(i, phrase + 1, name ? name : "", 0);
        }
        const char* name = player->GetCategoryName(c);
        // Category items carry command 0; they only open their submenus.
        menu->InsertItem(c, 0, name ? name : "", 0);
        menu->SetSubMenu(c, sub);
    }
    // The top menu passes from the unique_ptr to the raw member only once all categories are in.
    m_pPhraseMenu = menu.release();
    return true;
}

void CZ7163LayerBrowser::DestroyMenus()
{
    if (m_pPhraseMenu)
    {
        m_pPhraseMenu->Destroy();
        delete m_pPhraseMenu;
        m_pPhraseMenu = nullptr;
    }
    // Submenus are freed after the menu that held them.
    for (CTgxPopupMenu* sub : m_phraseSubmenus)
    {
        sub->Destroy();
        delete sub;
    }
    m_phraseSubmenus.clear();
}

bool CZ7163LayerBrowser::CreateLists()
{
    // The list font falls back to a 1x128 blank bitmap so the lists can still be made without the
    // resource.
    if (!ListFont())
    {
        m_pBlankFont = std::make_unique<CTgxBmp>();
        m_pBlankFont->Create(1, 128);
    }
    const int32_t W = GetPageWidth();
    const int32_t H = GetPageHeight();
    const struct
    {
        int32_t x, w;
    } places[kListCount] = {{807, W - 933}, {80, 270}, {440, 270}};
    for (int32_t n = 0; n < kListCount; ++n)
    {
        VQ6ListParam param;
        param.x = places[n].x;
        param.y = kListTop;
        param.w = places[n].w;
        // With y 195 this leaves each list's bottom at H-60, inside the panels that end at H-20.
        param.h = H - 255;
        param.bgX = param.x;
        param.bgY = param.y;
        param.pBackground = m_pBackdrop ? m_pBackdrop->GetBitmap() : nullptr;
        param.pFont = ListFont();
        param.rows = kVisibleRows;
        // The list at kProgramList is made with the program-list class; the other two use the
        // plain list.
        auto* list = n == kProgramList ? new CVQ6CtrlProgramList : new CVQ6CtrlList;
        if (!list->Create(&param, FourCc("list"), n))
        {
            delete list;
            TgxTrace("%s", "Failed to create a knob.");
            return false;
        }
        m_pLists[n] = list;
        list->m_iCursor = kCursorHand;
        list->SetMargin(4);
        list->m_fTextSize = 20.0f;
        // Only the program list takes key focus when clicked.
        list->m_bKeyFocusOnClick = n == kProgramList ? 1 : 0;
        list->m_pListener = this;
        AddControl(list, false);
        list->Show(false);
    }
    return true;
}

bool CZ7163LayerBrowser::CreateScrollBars()
{
    const int32_t W = GetPageWidth();
    const int32_t H = GetPageHeight();
    // Each bar sits 22 px right of its list: the bank list ends at 350 and its bar starts at 372,
    // the type list ends at 710 and its bar at 732, the program list ends at W-126 and its bar at
    // W-106.
    const int32_t xs[kListCount] = {W - 106, 372, 732};
    for (int32_t n = 0; n < kListCount; ++n)
    {
        VQ6ScrollBarParam param;
        param.x = xs[n];
        param.y = kListTop;
        param.w = 20;
        param.h = H - 255;
        // The backdrop under the bar is the bar's own place.
        param.bgX = param.x;
        param.bgY = param.y;
        param.pBackground = m_pBackdrop ? m_pBackdrop->GetBitmap() : nullptr;
        param.pArrows = m_pImages ? m_pImages->GetBitmap(CZ7163BrowserResource::kScrollBarArrows) : nullptr;
        // The bar's page is the list's visible row count, the same value its maximum is later
        // reduced by.
        param.page = kVisibleRows;
        auto* bar = new CVQ6CtrlScrollBar;
        if (!bar->Create(&param, FourCc("scbr"), n))
        {
            delete bar;
            TgxTrace("%s", "Failed to create a knob.");
            return false;
        }
        m_pScrollBars[n] = bar;
        bar->m_iCursor = kCursorHand;
        // The range starts empty at 0 to 0; SelectRowWithKey, AddProgramRow and the filter widen
        // it once the list has rows.
        bar->SetMin(0, false);
        bar->SetMax(0, false);
        bar->SetValue(0, false);
        bar->m_pListener = this;
        AddControl(bar, false);
        bar->Show(false);
    }
    return true;
}

void CZ7163LayerBrowser::DestroyControls()
{
    // Program rows are freed first, while the program list that holds their sound copies still
    // exists.
    RemoveProgramRows();
    if (m_pPhraseField)
    {
        // Each control leaves the layer before it is deleted, and its pointer is nulled so the
        // Create methods and a repeated call see it gone.
        RemoveControl(m_pPhraseField);
        delete m_pPhraseField;
        m_pPhraseField = nullptr;
    }
    for (auto*& button : m_pButtons)
    {
        if (button)
        {
            RemoveControl(button);
            delete button;
            button = nullptr;
        }
    }
    for (auto*& list : m_pLists)
    {
        if (list)
        {
            RemoveControl(list);
            delete list;
            list = nullptr;
        }
    }
    for (auto*& bar : m_pScrollBars)
    {
        if (bar)
        {
            RemoveControl(bar);
            delete bar;
            bar = nullptr;
        }
    }
    DestroyMenus();
}

void CZ7163LayerBrowser::Idle(int32_t elapsedMs)
{
    // A refresh asked for by Update(false) or by a list selection runs here, on the next idle
    // call, and only redraws if the layer is visible.
    if (m_bRefreshPending)
    {
        m_bRefreshPending = false;
        RefreshAll(false);
        if (IsVisible())
            Redraw(false);
    }
    // Every control gets the elapsed time for its own timed behaviour.
    if (m_pPhraseField)
        m_pPhraseField->Tick(elapsedMs);
    for (CVQ6CtrlButton* button : m_pButtons)
        if (button)
            button->Tick(elapsedMs);
    for (CVQ6CtrlList* list : m_pLists)
        if (list)
            list->Tick(elapsedMs);
    for (CVQ6CtrlScrollBar* bar : m_pScrollBars)
        if (bar)
            bar->Tick(elapsedMs);
}

void CZ7163LayerBrowser::Update(bool now)
{
    // A deferred update only sets the flag; Idle does the work.
    if (!now)
    {
        m_bRefreshPending = true;
        return;
    }
    // An immediate update clears any pending request so Idle does not repeat it.
    m_bRefreshPending = false;
    RefreshAll(true);
    if (IsVisible())
        Redraw(true);
}

void CZ7163LayerBrowser::PaintPageArt(CTgxOffscreenContext* image) const
{
    const int32_t W = GetPageWidth();
    const int32_t H = GetPageHeight();
    // The image is cleared and then filled with the backdrop colour, so the result does not depend
    // on what it held.
    image->ClearRect(0, 0, W, H);
    image->SetFillColour(kBackdropColour);
    image->FillRect(0, 0, W, H);
    image->SetFillColour(kPanelColour);
    // Three panels of equal top and height, one for each list and its scroll bar; the third grows
    // with the page width.
    image->FillRect(58, 128, 348, H - 148);
    image->FillRect(420, 128, 348, H - 148);
    image->FillRect(782, 128, W - 854, H - 148);
    image->DrawTextAt(68.0f, 44.0f, "Program Browser", kPageFont, 40.0f, 0xFFFFFFFFu);
    image->DrawTextAt(68.0f, 142.0f, "Banks", kPageFont, 24.0f, 0xFFFFFFFFu);
    image->DrawTextAt(430.0f, 142.0f, "Types", kPageFont, 24.0f, 0xFFFFFFFFu);
    image->DrawTextAt(818.0f, 142.0f, "Programs", kPageFont, 24.0f, 0xFFFFFFFFu);
    image->DrawTextAt(818.0f, 53.0f, "Preview", kPageFont, 24.0f, 0xFFFFFFFFu);
    // Thin light line under the phrase field.
    image->SetFillColour(0xFFF0F0F0u);
    image->FillRect(1055, 91, 300, 2);
}

void CZ7163LayerBrowser::Paint()
{
    CTgxOffscreenContext* image = GetImage();
    if (!image)
        return;
    // The page's art depends on nothing that changes: it is drawn once and
    // copied on every later paint.
    if (!m_pPageArt)
    {
        auto art = std::make_unique<CTgxOffscreenContext>(GetPageWidth(), GetPageHeight());
        PaintPageArt(art.get());
        m_pPageArt = std::move(art);
    }
    // The cached art is copied over the layer image; if that fails the art is drawn straight into
    // it instead.
    if (!CopyImage(image->GetBitmap(), m_pPageArt->GetBitmap()))
        PaintPageArt(image);
}

// Steps run in order: art first, then the bank and type lists, then the program list, which reads
// the bank row and type filter those kept, then the preview controls, and last a forced refresh of
// every control.
void CZ7163LayerBrowser::RefreshAll(bool now)
{
    Paint();
    FillBankList(true);
    FillTypeList(true);
    RefillProgramList(false);
    UpdatePhraseField(false);
    UpdatePlayButton(false);
    UpdateLockButton(false);
    UpdatePreviewControls(false);
    RefreshControls(true, now);
}

void CZ7163LayerBrowser::RefreshControls(bool force, bool now)
{
    for (CTgxControl* control : GetControls())
        control->Refresh(force, now);
}

void CZ7163LayerBrowser::ScrollListTo(int32_t n, int32_t line)
{
    CVQ6CtrlList* list = GetList(n);
    CVQ6CtrlScrollBar* bar = GetScrollBar(n);
    if (!list || !bar)
        return;
    // The list may clamp the line, so the bar is set from the list's resulting top line, not from
    // the line asked for.
    list->ScrollToLine(line);
    list->InvalidateItems();
    bar->SetValue(list->GetTopLine(), true);
}

void CZ7163LayerBrowser::SelectRowWithKey(int32_t n, int32_t key)
{
    CVQ6CtrlList* list = GetList(n);
    CVQ6CtrlScrollBar* bar = GetScrollBar(n);
    if (!list || !bar)
        return;
    // The bar's maximum is the first line at which the last row is still visible; a list with
    // fewer rows than fit gives 0.
    bar->SetMax(std::max(list->GetCount() - kVisibleRows, 0), true);
    for (int32_t i = 0; i < list->GetCount(); ++i)
    {
        // Rows are matched by their key in userValue, not by their position.
        if (list->GetItem(i)->userValue == key)
        {
            list->SetItemSelected(i, true);
            list->EnsureVisible(i, 0);
            list->InvalidateItems();
            bar->SetValue(list->GetTopLine(), true);
            return;
        }
    }
    // A key that no row holds leaves nothing selected and the list at its top.
    ScrollListTo(n, 0);
}

void CZ7163LayerBrowser::FillBankList(bool redraw)
{
    CVQ6CtrlList* list = GetList(kBankList);
    CVQ6CtrlScrollBar* bar = GetScrollBar(kBankList);
    if (!list || !bar)
        return;
    list->RemoveAllItems();
    bar->SetMax(0, redraw);
    bar->SetValue(0, redraw);
    // The fourth entry is the separator at kBankGap, kept in the list but hidden and disabled so
    // it cannot be chosen.
    const char* fixed[] = {"All", "Favorite", "Program Change", "--------"};
    for (int32_t row = 0; row < 4; ++row)
    {
        TgxListItem* item = list->InsertItem(row);
        item->SetText(fixed[row]);
        // Fixed rows are keyed 0 to 3 by their position.
        item->userValue = row;
        item->SetVisible(row != kBankGap);
        item->SetEnabled(row != kBankGap);
    }
    if (SoundDatasource* library = Library())
    {
        for (int32_t b = 0; b < library->GetBankCount(); ++b)
        {
            TgxListItem* item = list->InsertItem(list->GetCount());
            // A failed insert stops the fill; the banks added so far stay.
            if (!item)
                break;
            item->SetText(library->GetBankName(b).c_str());
            // Bank b is keyed kFirstBank + b, which FillProgramList turns back into a bank number.
            item->userValue = kFirstBank + b;
        }
    }
    SelectRowWithKey(kBankList, m_iBankRow);
}

void CZ7163LayerBrowser::FillTypeList(bool redraw)
{
    CVQ6CtrlList* list = GetList(kTypeList);
    CVQ6CtrlScrollBar* bar = GetScrollBar(kTypeList);
    if (!list || !bar)
        return;
    list->RemoveAllItems();
    bar->SetMax(0, redraw);
    bar->SetValue(0, redraw);
    TgxListItem* all = list->InsertItem(0);
    all->SetText("All");
    // The "All" row's key is the library's all-tags value, which FillProgramList takes as matching
    // every sound.
    all->userValue = SoundDatasource::kAllTags;
    for (int32_t position = 0; position < VQ6::GetProgramTagCount(); ++position)
    {
        const char* name = VQ6::GetProgramTagLongName(position);
        // Each tag's id is looked up from its long name; a name with no id gets no row.
        const int32_t id = VQ6::FindProgramTagIdByLongName(name);
        if (id < 0)
            continue;
        TgxListItem* item = list->InsertItem(list->GetCount());
        item->SetText(name);
        item->userValue = id;
    }
    // Selection goes by the type filter, which holds a tag id or the all-tags value.
    SelectRowWithKey(kTypeList, m_iTypeFilter);
}

void CZ7163LayerBrowser::AddProgramRow(int32_t row, const SoundItem& sound, const std::string& text)
{
    CVQ6CtrlList* list = GetList(kProgramList);
    if (!list)
        return;
    TgxListItem* item = list->InsertItem(row);
    if (!item)
        return;
    // The row owns this copy of the sound; RemoveProgramRows or the name filter deletes it.
    item->userData = new SoundItem(sound);
    item->SetText(text.c_str());
    item->SetEnabled(true);
    // The bar grows as rows come in, without redrawing, so filling many rows draws nothing yet.
    if (CVQ6CtrlScrollBar* bar = GetScrollBar(kProgramList))
        bar->SetMax(std::max(list->GetCount() - kVisibleRows, 0), false);
}

void CZ7163LayerBrowser::RemoveProgramRows()
{
    CVQ6CtrlList* list = GetList(kProgramList);
    if (!list)
        return;
    for (int32_t i = 0; i < list->GetCount(); ++i)
    {
        TgxListItem* item = list->GetItem(i);
        // The copy is freed and the pointer cleared before the items themselves are removed.
        delete RowSoundOf(item);
        item->userData = nullptr;
    }
    list->RemoveAllItems();
}

bool CZ7163LayerBrowser::FillProgramList(int32_t bankRow, int32_t typeFilter, int32_t* rowCounter)
{
    SoundDatasource* library = Library();
    if (!library)
        return false;
    // Rows are inserted from the caller's counter onward, and the counter is written back
    // afterward, so callers can chain fills.
    int32_t counter = rowCounter ? *rowCounter : 0;
    const int32_t before = counter;
    auto typeMatches = [typeFilter](const SoundItem& s) {
        return typeFilter == SoundDatasource::kAllTags || s.tag == typeFilter;
    };
    SoundItem sound;
    // The program-change bank lists every slot from 0 to kNumProgramChanges - 1 whatever the type
    // filter, so row n is slot n when the fill starts at 0.
    if (bankRow == kBankProgramChange)
    {
        const SoundIndexList* map = library->GetList(SoundDatasource::kListProgramChange);
        for (int32_t n = 0; n < SoundDatasource::kNumProgramChanges; ++n)
        {
            const int32_t index = map ? map->Get(n) : -1;
            if (index >= 0 && library->GetItem(index, sound))
            {
                // Slot 5 mapped to a sound named "Pad" reads "5 : Pad".
                AddProgramRow(counter++, sound, std::to_string(n) + " : " + sound.name);
            }
            else
            {
                // An empty or unreadable slot gets a placeholder whose index is -1, which later
                // disables the row and makes selection ignore it.
                SoundItem empty;
                empty.index = -1;
                empty.name = "(empty)";
                AddProgramRow(counter++, empty, std::to_string(n) + " : (empty)");
            }
        }
    }
    else if (bankRow == kBankAll || bankRow == kBankFavorite)
    {
        const SoundIndexList* keys =
            library->GetList(bankRow == kBankAll ? SoundDatasource::kListAll : SoundDatasource::kListFavorites);
        for (int32_t i = 0; keys && i < keys->Size(); ++i)
            if (library->GetItem(keys->Get(i), sound) && typeMatches(sound))
                AddProgramRow(counter++, sound, sound.name);
    }
    else if (bankRow >= kFirstBank)
    {
        const SoundIndexList* keys = library->GetList(SoundDatasource::kListAll);
        // A bank row shows each sound of the whole library whose bank equals the row's key minus
        // kFirstBank and whose tag passes the filter; other rows, such as the separator, add
        // nothing.
        for (int32_t i = 0; keys && i < keys->Size(); ++i)
            if (library->GetItem(keys->Get(i), sound) && sound.bank == bankRow - kFirstBank && typeMatches(sound))
                AddProgramRow(counter++, sound, sound.name);
    }
    if (rowCounter)
        *rowCounter = counter;
    // True only when at least one row was added.
    return counter > before;
}

void CZ7163LayerBrowser::RefillProgramList(bool redraw)
{
    CVQ6CtrlList* list = GetList(kProgramList);
    CVQ6CtrlScrollBar* bar = GetScrollBar(kProgramList);
    if (!list || !bar)
        return;
    RemoveProgramRows();
    bar->SetMax(0, redraw);
    bar->SetValue(0, redraw);
    int32_t counter = 0;
    if (!FillProgramList(m_iBankRow, m_iTypeFilter, &counter))
        RemoveProgramRows();
    // The first enabled row whose sound is the current one becomes the selection; only rows with a
    // real sound are enabled.
    m_iSelectedProgramRow = -1;
    for (int32_t i = 0; i < list->GetCount(); ++i)
    {
        TgxListItem* item = list->GetItem(i);
        const SoundItem* sound = RowSoundOf(item);
        item->SetEnabled(sound && sound->index >= 0);
        if (sound && sound->index >= 0 && sound->index == m_iCurrentSound && m_iSelectedProgramRow < 0)
            m_iSelectedProgramRow = i;
    }
    if (m_iSelectedProgramRow >= 0)
    {
        list->SetItemSelected(m_iSelectedProgramRow, true);
        list->EnsureVisible(m_iSelectedProgramRow, 0);
        list->InvalidateItems();
        bar->SetValue(list->GetTopLine(), redraw);
    }
    else
        ScrollListTo(kProgramList, 0);
}

const SoundItem* CZ7163LayerBrowser::RowSound(int32_t row) const
{
    CVQ6CtrlList* list = GetList(kProgramList);
    return list ? RowSoundOf(list->GetItem(row)) : nullptr;
}

void CZ7163LayerBrowser::SelectSound(const SoundItem& item)
{
    m_iCurrentSound = item.index;
    AuditionPlayer* player = m_pAudition ? m_pAudition->GetAuditionPlayer() : nullptr;
    // A playing audition is stopped before the sound changes and started again after, so the
    // preview goes on with the new sound.
    const bool playing = player && player->IsPlaying();
    if (playing)
        player->Stop(true);
    if (m_pSounds)
        m_pSounds->SelectSound(item.index);
    if (playing)
        player->Play(true);
}

void CZ7163LayerBrowser::OnListSelect(int32_t n, int32_t state, TgxListItem* item)
{
    CVQ6CtrlList* list = GetList(n);
    if (!list || !item)
        return;
    if (n == kProgramList)
    {
        const SoundItem* sound = RowSoundOf(item);
        // Placeholder rows of empty program-change slots cannot be chosen.
        if (!sound || sound->index < 0)
            return;
        m_iSelectedProgramRow = item->index;
        // State 0 clears the row's selection without changing the current sound.
        if (state == 0)
        {
            list->SetItemSelected(item->index, false);
            return;
        }
        // The sound is chosen, and the lock and phrase field updated, only when the list reports
        // no selected row.
        if (list->GetFirstSelected() < 0)
        {
            list->SetItemSelected(item->index, true);
            SelectSound(*sound);
            UpdateLockButton(true);
            UpdatePhraseField(true);
        }
        return;
    }
    // The bank and type lists act only on state 1.
    if (state != 1)
        return;
    if (n == kTypeList)
    {
        m_iTypeFilter = item->userValue;
        if (SoundDatasource* library = Library())
        {
            // The library's filter is changed only to the all-tags value or an id among its own
            // tags; the browser's filter follows the row either way.
            bool known = m_iTypeFilter == SoundDatasource::kAllTags;
            for (const SoundTag& tag : library->tags)
                known = known || tag.id == m_iTypeFilter;
            if (known)
                library->tagFilter = m_iTypeFilter;
        }
        // Selection is made exclusive by hand, leaving only the chosen row selected.
        for (int32_t i = 0; i < list->GetCount(); ++i)
            list->SetItemSelected(i, i == item->index);
        if (m_pCallback)
            m_pCallback->OnBrowserTypeChanged();
        // The program list is rebuilt on the next Idle, not here.
        m_bRefreshPending = true;
    }
    else if (n == kBankList)
    {
        // The bank is stored as the row's position in the list.
        m_iBankRow = item->index;
        for (int32_t i = 0; i < list->GetCount(); ++i)
            list->SetItemSelected(i, i == item->index);
        m_bRefreshPending = true;
    }
}

void CZ7163LayerBrowser::OnListScroll(int32_t n, int32_t line)
{
    CVQ6CtrlScrollBar* bar = GetScrollBar(n);
    // A line outside the bar's range is ignored.
    if (!bar || line < bar->GetMin() || line > bar->GetMax())
        return;
    ScrollListTo(n, line);
}

void CZ7163LayerBrowser::OnValueChanged(CTgxControl* control, int32_t value)
{
    // A scroll bar's new value scrolls the list of the same index.
    for (int32_t n = 0; n < kListCount; ++n)
        if (control == m_pScrollBars[n])
            OnListScroll(n, value);
    if (!control)
        return;
    if (control == m_pButtons[kButtonPlay])
    {
        if (AuditionPlayer* player = Player())
        {
            // A value of 1 stops the player and any other value starts it; the button is then set
            // back from the player's real state.
            if (value == 1)
                player->Stop(true);
            else
                player->Play(true);
        }
        UpdatePlayButton(true);
    }
    else if (control == m_pButtons[kButtonLock])
        OnLockButton(value);
    else if (control == m_pButtons[kButtonClose])
    {
        if (m_pCallback)
            m_pCallback->OnBrowserClose();
    }
    else if (control == m_pButtons[kButtonPhraseMenu])
        ShowRiffMenu(control);
}

bool CZ7163LayerBrowser::OnMouseDownHook(CTgxControl* control, int32_t, int32_t, int32_t)
{
    // Only presses on the phrase field are taken; returning true keeps the field from handling the
    // press itself.
    if (!control || control != m_pPhraseField)
        return false;
    ShowRiffMenu(control);
    return true;
}

AuditionPlayer* CZ7163LayerBrowser::Player() const
{
    return m_pAudition ? m_pAudition->GetAuditionPlayer() : nullptr;
}

void CZ7163LayerBrowser::OnParamChanged(int32_t type, int32_t index, int32_t value, bool redraw)
{
    // Only the phrase parameter matters here; the value is kept as the program's phrase, which
    // OnLockButton restores when the lock comes off.
    if (type != kPhraseParamType || index != kPhraseParamIndex)
        return;
    m_iProgramPhrase = value;
    // The field names the phrase the player has: the program's own while
    // the lock is off, the locked one while it is on.
    UpdatePhraseField(redraw);
}

void CZ7163LayerBrowser::OnUiStateChanged(int32_t row, int32_t value, bool redraw)
{
    // A nonzero state of the audition row turns the play button on, and zero turns it off.
    if (row == kAuditionUiRow && m_pButtons[kButtonPlay])
        m_pButtons[kButtonPlay]->SetValue(value != 0 ? 1 : 0, redraw);
}

void CZ7163LayerBrowser::UpdatePhraseField(bool redraw)
{
    AuditionPlayer* player = Player();
    if (!m_pPhraseField || !player)
        return;
    // The field's value is the phrase index and its text the phrase's short name, or empty text
    // when the player has none.
    const int32_t phrase = player->GetPhraseIndex();
    m_pPhraseField->SetValue(phrase, redraw);
    const char* name = player->GetPhraseShortName(phrase);
    m_pPhraseField->SetText(name ? name : "", redraw);
}

void CZ7163LayerBrowser::UpdatePlayButton(bool redraw)
{
    AuditionPlayer* player = Player();
    if (m_pButtons[kButtonPlay])
        m_pButtons[kButtonPlay]->SetValue(player && player->IsPlaying() ? 1 : 0, redraw);
}

void CZ7163LayerBrowser::UpdateLockButton(bool redraw)
{
    AuditionPlayer* player = Player();
    // The lock button shows whether the player is suspended.
    if (m_pButtons[kButtonLock])
        m_pButtons[kButtonLock]->SetValue(player && player->IsSuspended() ? 1 : 0, redraw);
}

void CZ7163LayerBrowser::UpdatePreviewControls(bool redraw)
{
    ShowPreviewControls(redraw);
}

void CZ7163LayerBrowser::ShowPreviewControls(bool redraw)
{
    if (m_pPhraseField)
        m_pPhraseField->Show(redraw);
    for (CVQ6CtrlButton* button : m_pButtons)
        if (button)
            button->Show(redraw);
}

void CZ7163LayerBrowser::OnLockButton(int32_t shownValue)
{
    // A shown value of 0 turns the lock on and the button to 1; any other value turns it off.
    const bool lock = shownValue == 0;
    if (m_pButtons[kButtonLock])
        m_pButtons[kButtonLock]->SetValue(lock ? 1 : 0, true);
    AuditionPlayer* player = Player();
    if (!player)
        return;
    if (lock)
    {
        // Locking only suspends the player; the phrase in use stays.
        player->SetSuspended(true);
        return;
    }
    // Whether the player was playing is read before the suspension is lifted, and play resumes
    // afterward only if it was.
    const bool playing = player->IsPlaying();
    player->SetSuspended(false);
    // The program's own phrase comes back.
    const int32_t phrase = m_iProgramPhrase >= 0 ? m_iProgramPhrase : player->GetPhraseIndex();
    player->SelectPhrase(phrase, true);
    if (playing)
        player->Play(true);
    // The whole page refreshes on the next Idle to show the restored phrase.
    m_bRefreshPending = true;
}

void CZ7163LayerBrowser::SelectPhraseIgnoringLock(int32_t phrase)
{
    AuditionPlayer* player = Player();
    // Out-of-range phrases and the phrase already in use are ignored.
    if (!player || phrase < 0 || phrase >= player->GetPhraseCount() || phrase == player->GetPhraseIndex())
        return;
    // The suspension is lifted only around the selection and put back, so the phrase changes while
    // the lock stays on.
    if (player->IsSuspended())
    {
        player->SetSuspended(false);
        player->SelectPhrase(phrase, true);
        player->SetSuspended(true);
    }
    else
        player->SelectPhrase(phrase, true);
}

void CZ7163LayerBrowser::ChoosePhrase(int32_t phrase)
{
    AuditionPlayer* player = Player();
    if (!player || phrase < 0 || phrase >= player->GetPhraseCount() || phrase == player->GetPhraseIndex())
        return;
    // Playback resumes after the change only if it was running before.
    const bool playing = player->IsPlaying();
    SelectPhraseIgnoringLock(phrase);
    if (playing)
        player->Play(true);
    UpdatePhraseField(true);
}

bool CZ7163LayerBrowser::ShowRiffMenu(CTgxControl* control)
{
    AuditionPlayer* player = Player();
    if (!m_pPhraseMenu || !player)
        return false;
    int32_t x = 0;
    int32_t y = 0;
    // The menu opens at the control's top-left corner, or at the layer's corner when no control is
    // given.
    if (control)
        GetControlPosition(control->m_iKind, control->m_iIndex, &x, &y);
    const float scale = m_pCallback ? m_pCallback->GetViewScale() : 1.0f;
    // Layer-local coordinates are moved to window coordinates and multiplied by the view scale: a
    // control at 1330, 58 in a layer at 0, 0 with scale 0.5 opens the menu at 665, 29.
    x = static_cast<int32_t>(static_cast<float>(GetRect().left + x) * scale);
    y = static_cast<int32_t>(static_cast<float>(GetRect().top + y) * scale);

    // All check marks are cleared, and then the player's current category and its phrase in that
    // category are marked.
    m_pPhraseMenu->CheckAllItems(false);
    for (CTgxPopupMenu* sub : m_phraseSubmenus)
        sub->CheckAllItems(false);
    int32_t category = -1;
    int32_t index = -1;
    player->GetPhrasePosition(&category, &index);
    if (category >= 0 && category < static_cast<int32_t>(m_phraseSubmenus.size()))
    {
        m_pPhraseMenu->CheckItem(category, true);
        m_phraseSubmenus[static_cast<size_t>(category)]->CheckItem(index, true);
    }
    const int32_t command = m_pPhraseMenu->Track(x, y, GetWindow());
    // A command of 0 means nothing was chosen; any other is the phrase number plus one, as built
    // in CreateMenus.
    if (command > 0)
        ChoosePhrase(command - 1);
    return true;
}

void CZ7163LayerBrowser::FilterProgramsByName(CTgxControl* control, const char* text)
{
    CVQ6CtrlList* list = GetList(kProgramList);
    CVQ6CtrlScrollBar* bar = GetScrollBar(kProgramList);
    if (!list || !bar)
        return;
    // A filter starts from the full list again, so typing "Pad" after "P" does not search only
    // what "P" left.
    if (m_bFiltered)
        RefillProgramList(false);
    const std::string wanted = text ? text : "";
    // Empty text leaves the list unfiltered.
    m_bFiltered = !wanted.empty();
    if (m_bFiltered)
    {
        // Rows go from last to first so that removing one does not move the rows still to be
        // checked; names must contain the text exactly, case included.
        for (int32_t i = list->GetCount() - 1; i >= 0; --i)
        {
            TgxListItem* item = list->GetItem(i);
            const SoundItem* sound = RowSoundOf(item);
            if (sound && sound->name.find(wanted) != std::string::npos)
                continue;
            // The removed row's sound copy is freed here, since RemoveProgramRows never sees it.
            delete sound;
            item->userData = nullptr;
            list->RemoveItem(i);
        }
        bar->SetMax(std::max(list->GetCount() - kVisibleRows, 0), true);
        // The selection is set again on the remaining rows, picking the first that holds the
        // current sound.
        m_iSelectedProgramRow = -1;
        for (int32_t i = 0; i < list->GetCount(); ++i)
        {
            const SoundItem* sound = RowSoundOf(list->GetItem(i));
            list->SetItemSelected(i, false);
            if (sound && sound->index >= 0 && sound->index == m_iCurrentSound && m_iSelectedProgramRow < 0)
                m_iSelectedProgramRow = i;
        }
        if (m_iSelectedProgramRow >= 0)
        {
            list->SetItemSelected(m_iSelectedProgramRow, true);
            list->EnsureVisible(m_iSelectedProgramRow, 0);
            list->InvalidateItems();
            bar->SetValue(list->GetTopLine(), true);
        }
        else
            ScrollListTo(kProgramList, 0);
    }
    // The field gets back the text the filter used.
    if (control)
        control->SetText(wanted.c_str(), true);
}

CTgxControl* CZ7163LayerBrowser::FindControl(int32_t kind, int32_t index) const
{
    // The first control with this kind and index is returned.
    for (CTgxControl* control : GetControls())
        if (control->m_iKind == kind && control->m_iIndex == index)
            return control;
    return nullptr;
}

bool CZ7163LayerBrowser::GetControlPosition(int32_t kind, int32_t index, int32_t* x, int32_t* y) const
{
    const CTgxControl* control = FindControl(kind, index);
    if (!control || !x || !y)
        return false;
    *x = control->m_rect.left;
    *y = control->m_rect.top;
    return true;
}

bool CZ7163LayerBrowser::OnLocalMouse(TgxMouseEvent event, CTgxMouse*, int32_t, int32_t, int32_t, int32_t, int32_t)
{
    if (event == TgxMouseEvent::LButtonDown)
    {
        CTgxWindow* window = GetWindow();
        // A left press anywhere on the page lets go of the key focus if the page or one of its own
        // controls holds it.
        CTgxKeyFocusListener* holder = window && window->GetKeyFocus() ? window->GetKeyFocus()->GetListener() : nullptr;
        bool ours = holder && holder == static_cast<CTgxKeyFocusListener*>(this);
        for (CTgxControl* control : GetControls())
            ours = ours || (holder && holder == static_cast<CTgxKeyFocusListener*>(control));
        if (ours)
            ReleaseKeyFocus(holder);
    }
    // Nothing under the page sees the pointer.
    return true;
}

bool CZ7163LayerBrowser::OnNotify(CTgxControl* control, int32_t code, int32_t index, void* data)
{
    // Notices from controls other than the three lists return false and are left to other
    // handlers.
    int32_t n = -1;
    for (int32_t i = 0; i < kListCount; ++i)
        if (control == m_pLists[i])
            n = i;
    if (n < 0)
        return false;
    switch (code)
    {
    case kTgxListSelect: OnListSelect(n, index, static_cast<TgxListItem*>(data)); break;
    case kTgxListActivate:
        // Activating a program row that holds a real sound closes the browser through the
        // callback.
        if (n == kProgramList)
        {
            const SoundItem* sound = RowSound(index);
            if (sound && sound->index >= 0 && m_pCallback)
                m_pCallback->OnBrowserClose();
        }
        break;
    // The list scrolled by itself, so the bar is brought to the new line.
    case kTgxListMovedOutOfView: OnListScroll(n, index); break;
    case kTgxListContextMenu:
        // A context menu is offered only on the program list, and only with a pointer position
        // attached.
        if (n == kProgramList && data)
            ShowProgramMenu(index, *static_cast<const TgxPoint*>(data));
        break;
    default: break;
    }
    return true;
}

std::vector<CZ7163LayerBrowser::MenuItem> CZ7163LayerBrowser::BuildProgramMenu(int32_t row)
{
    std::vector<MenuItem> menu;
    SoundDatasource* library = Library();
    // With no library the menu is empty, and ShowProgramMenu then shows nothing.
    if (!library)
        return menu;
    const SoundItem* sound = RowSound(row);
    const int32_t index = sound ? sound->index : -1;
    const SoundIndexList* favourites = library->GetList(SoundDatasource::kListFavorites);
    // A sound already in the favourites gets a disabled "Already favorited" item instead of
    // "Favorite".
    const bool favourite = favourites && index >= 0 && favourites->Contains(index);
    auto favouriteItem = [&] {
        return favourite ? MenuItem{"Already favorited", kCmdFavorite, false, {}}
                         : MenuItem{"Favorite", kCmdFavorite, true, {}};
    };
    auto programChangeItem = [&] {
        // The submenu lists every program-change slot with the sound it holds; slot n carries
        // command kCmdProgramChangeBase + n.
        MenuItem item{"Add to Program Change", kCmdAddProgramChange, true, {}};
        SoundItem mapped;
        for (int32_t n = 0; n < SoundDatasource::kNumProgramChanges; ++n)
        {
            const int32_t at = library->GetProgramChangeSound(n);
            std::string text = std::to_string(n + 1);
            text += at >= 0 && library->GetItem(at, mapped) ? " " + mapped.name : " (empty)";
            item.sub.push_back(MenuItem{text, kCmdProgramChangeBase + n, true, {}});
        }
        return item;
    };
    // The menu depends on the chosen bank: the All and Favorite banks get two items each, a filled
    // program-change slot gets two, and every other bank none.
    switch (m_iBankRow)
    {
    case kBankAll:
        menu.push_back(favouriteItem());
        menu.push_back(programChangeItem());
        break;
    case kBankFavorite:
        menu.push_back(MenuItem{"Remove from Favorite", kCmdRemoveFavorite, true, {}});
        menu.push_back(programChangeItem());
        break;
    case kBankProgramChange:
        if (index >= 0)
        {
            menu.push_back(favouriteItem());
            menu.push_back(MenuItem{"Remove from Program Change", kCmdRemoveProgramChange, true, {}});
        }
        break;
    default: break;
    }
    return menu;
}

void CZ7163LayerBrowser::RunProgramCommand(int32_t row, int32_t command)
{
    SoundDatasource* library = Library();
    const SoundItem* sound = RowSound(row);
    const int32_t index = sound ? sound->index : -1;
    // Without a library no command is run.
    if (!library)
        return;
    SoundIndexList* favourites = library->GetList(SoundDatasource::kListFavorites);
    if (command == kCmdFavorite)
    {
        // A sound already in the favourites is not added twice.
        if (favourites && index >= 0 && !favourites->Contains(index))
            favourites->Add(index);
    }
    else if (command == kCmdRemoveFavorite)
    {
        // Only the first matching entry is removed; the list is then rebuilt so the row leaves a
        // Favorite bank view.
        for (int32_t i = 0; favourites && i < favourites->Size(); ++i)
            if (favourites->Get(i) == index)
            {
                favourites->RemoveAt(i);
                break;
            }
        RefillProgramList(false);
    }
    else if (command == kCmdRemoveProgramChange)
    {
        // The row number is used as the slot, which holds as long as the program-change rows were
        // filled from 0.
        library->SetProgramChangeSound(row, -1);
        RefillProgramList(false);
    }
    else if (command >= kCmdProgramChangeBase && command < kCmdProgramChangeBase + SoundDatasource::kNumProgramChanges)
    {
        // Choosing a slot maps the row's sound there; placeholder rows have nothing to map.
        if (index >= 0)
            library->SetProgramChangeSound(command - kCmdProgramChangeBase, index);
    }
}

void CZ7163LayerBrowser::ShowProgramMenu(int32_t row, const TgxPoint& point)
{
    CVQ6CtrlList* list = GetList(kProgramList);
    if (!list)
        return;
    // Where no row lies under the pointer there is nothing to act on: no menu.
    TgxListItem* item = list->GetItem(row);
    if (!item)
        return;
    const std::vector<MenuItem> model = BuildProgramMenu(row);
    if (model.empty())
        return;
    // The row stays highlighted while the menu is open, drawn at once so it shows before tracking
    // starts.
    item->SetHighlighted(true);
    list->Refresh(true, true);

    std::vector<std::unique_ptr<CTgxPopupMenu>> subs;  // outlive the menu that shows them
    // Declared after subs, so it is destroyed first and the submenus outlive it.
    CTgxPopupMenu menu;
    menu.Create();
    for (size_t i = 0; i < model.size(); ++i)
    {
        const auto position = static_cast<int32_t>(i);
        menu.InsertItem(position, model[i].command, model[i].text.c_str(), 0);
        menu.EnableItem(position, model[i].enabled);
        if (!model[i].sub.empty())
        {
            auto sub = std::make_unique<CTgxPopupMenu>();
            sub->Create();
            for (size_t k = 0; k < model[i].sub.size(); ++k)
                sub->InsertItem(static_cast<int32_t>(k), model[i].sub[k].command, model[i].sub[k].text.c_str(), 0);
            menu.SetSubMenu(position, sub.get());
            subs.push_back(std::move(sub));
        }
    }
    const float scale = m_pCallback ? m_pCallback->GetViewScale() : 1.0f;
    const auto x = static_cast<int32_t>(static_cast<float>(GetRect().left + point.x) * scale);
    const auto y = static_cast<int32_t>(static_cast<float>(GetRect().top + point.y) * scale);
    // The pointer position is moved to window coordinates and scaled as in ShowRiffMenu before the
    // menu is tracked.
    const int32_t command = menu.Track(x, y, GetWindow());

    // The list and row are looked up again after tracking, and the highlight is cleared only if
    // the row is still there.
    if (CVQ6CtrlList* again = GetList(kProgramList); again && again->GetItem(row))
    {
        again->GetItem(row)->SetHighlighted(false);
        again->SetNeedsDraw(true);
    }
    // The chosen command is passed on as it is; RunProgramCommand ignores commands it does not
    // know.
    RunProgramCommand(row, command);
}

bool CZ7163LayerBrowser::GetListRowPoint(int32_t n, int32_t row, int32_t* x, int32_t* y) const
{
    CVQ6CtrlList* list = GetList(n);
    // Only rows on screen have a point; a row above the top line, past the visible rows or past
    // the end gives false.
    if (!list || row < list->GetTopLine() || row >= list->GetTopLine() + kVisibleRows || row >= list->GetCount())
        return false;
    *x = list->m_rect.left + 40;
    *y = list->m_rect.top + static_cast<int32_t>(list->m_fCellHeight) * (row - list->GetTopLine()) +
         static_cast<int32_t>(list->m_fCellHeight) / 2;
    return true;
}

}  // namespace trov::z7163
