/*
 * Builds one fixed table of 93 controller-map boxes, then keeps one small two-character display
 * per row over the edit page. BuildRows places the 69 fixed boxes from kBoxPlaces and computes the
 * 24 virtual-patch boxes; Rows() makes that table once and every query reads it. OnCreate makes
 * the page image first, then the menus, then the boxes, because each box takes its erase
 * background from that image. Refresh, SelectParam and OnControllerAssigned read the plugin's
 * controller map under its lock and write the text through ShowBoxText. OnControlChange closes a
 * learn by assigning the controller to the selected row's parameter.
 */
#include "editor/VQ6LayerCCMap.h"

#include <array>
#include <cstdio>
#include <new>

#include "editor/VQ6VstEditor.h"
#include "editor/keyboard_controls.h"
#include "framework/TgxBmp.h"
#include "framework/TgxDraw.h"
#include "framework/TgxLocks.h"
#include "framework/TgxUtil.h"
#include "plugin/VQ6ControllerMap.h"
#include "plugin/VQ6ParamTables.h"
#include "plugin/VQ6Vst.h"

namespace VQ6 {

namespace {

// The page image must be exactly this size; OnCreate treats an image of any other size as a
// failure.
constexpr int32_t kPageWidth = CVQ6LayerCCMap::kWidth;
constexpr int32_t kPageHeight = CVQ6LayerCCMap::kHeight;
// Two glyphs per box, enough for "%02d" of a controller below 100 or for "--".
constexpr int32_t kBoxCharacters = 2;
// The longest time OnControlChange waits for the plugin's lock; past it, that control change is
// dropped and the selection stays for the next one.
constexpr uint32_t kLearnLockWaitMs = 250;

// The boxes that are not virtual-patch boxes: program parameter and place.
struct BoxPlace
{
    // The slot in the 93-row table this entry fills.
    int16_t row;
    // The program parameter the box edits; from row 48 on it no longer equals the row (row 48
    // edits 49), so lookups by parameter go through RowOfParam.
    int16_t param;
    // Top-left of the box on the page; CreateCCDisplays also uses this point as the box's source
    // point in the background image.
    int16_t x;
    int16_t y;
};
// Rows 0..60 and 85..92 only; rows 61..84 are the virtual-patch boxes, which BuildRows computes.
constexpr BoxPlace kBoxPlaces[] = {
    {0, 0, 854, 152},     {1, 1, 978, 152},     {2, 2, 1102, 152},    {3, 3, 1226, 152},
    {4, 4, 854, 320},     {5, 5, 978, 320},     {6, 6, 1102, 320},    {7, 7, 1226, 320},
    {8, 8, 854, 484},     {9, 9, 978, 484},     {10, 10, 1102, 484},  {11, 11, 1226, 484},
    {12, 12, 854, 654},   {13, 13, 978, 654},   {14, 14, 1102, 654},  {15, 15, 1226, 654},
    {16, 16, 730, 152},   {17, 17, 730, 320},   {18, 18, 730, 484},   {19, 19, 424, 42},
    {20, 20, 336, 152},   {21, 21, 484, 152},   {22, 22, 608, 152},   {23, 23, 1350, 654},
    {24, 24, 1350, 152},  {25, 25, 1474, 152},  {26, 26, 1598, 152},  {27, 27, 1720, 152},
    {28, 28, 1350, 320},  {29, 29, 1474, 320},  {30, 30, 1598, 320},  {31, 31, 1720, 320},
    {32, 32, 1350, 484},  {33, 33, 1474, 484},  {34, 34, 1598, 484},  {35, 35, 1720, 484},
    {36, 36, 358, 484},   {37, 37, 456, 484},   {38, 38, 578, 484},   {39, 39, 360, 320},
    {40, 40, 668, 190},   {41, 41, 578, 320},   {42, 42, 484, 320},   {43, 43, 112, 484},
    {44, 44, 112, 320},   {45, 45, 90, 56},     {46, 46, 152, 56},    {47, 47, 106, 170},
    {48, 49, 234, 484},   {49, 50, 234, 320},   {50, 51, 214, 56},    {51, 52, 276, 56},
    {52, 53, 232, 170},   {53, 55, 1474, 654},  {54, 56, 1300, 1004}, {55, 58, 1120, 1004},
    {56, 59, 952, 1004},  {57, 60, 244, 630},   {58, 61, 244, 566},   {59, 62, 92, 654},
    {60, 63, 160, 654},   {85, 88, 1400, 914},  {86, 89, 1400, 980},  {87, 90, 1470, 974},
    {88, 91, 1542, 974},  {89, 92, 1616, 974},  {90, 93, 1598, 654},  {91, 94, 1720, 654},
    {92, 96, 1720, 1004},
};
// 69 fixed entries plus 24 computed ones fill all 93 rows, so a lost or added entry fails the
// build here.
static_assert(sizeof kBoxPlaces / sizeof kBoxPlaces[0] == 69);

// Every row gets type kParamProgram, no menu, reset type 1 and editable 1; only the index and
// position differ from row to row.
std::array<CCMapRow, CVQ6LayerCCMap::kNumBoxes> BuildRows()
{
    std::array<CCMapRow, CVQ6LayerCCMap::kNumBoxes> rows{};
    // fill leaves assignable, toolTip, skipRefresh and modeChange at their default values.
    auto fill = [&](int32_t row, int32_t param, int32_t x, int32_t y) {
        CCMapRow& r = rows[static_cast<size_t>(row)];
        r.type = kParamProgram;
        r.index = param;
        r.x = x;
        r.y = y;
        r.menuIndex = -1;
        r.resetType = 1;
        r.editable = 1;
    };
    for (const BoxPlace& p : kBoxPlaces)
        fill(p.row, p.param, p.x, p.y);
    // The virtual patches: source, destination and intensity of patch k + 1
    // on the line of its routing; the two banks share the four lines.
    const int32_t columnX[3] = {314, 480, 680};
    // Patch k + 1, column j: row 61 + 3k + j, parameter 64 + 8j + k. For example k = 2, j = 1
    // gives row 68, parameter 74, x 480, y 548 + 52 = 600. Because of k % 4, patch 7 (k = 6) lands
    // on the same line as patch 3.
    for (int32_t k = 0; k < 8; ++k)
        for (int32_t j = 0; j < 3; ++j)
            fill(CVQ6LayerCCMap::kFirstPatchRow + 3 * k + j, 64 + 8 * j + k, columnX[j], 548 + 26 * (k % 4));
    return rows;
}

const std::array<CCMapRow, CVQ6LayerCCMap::kNumBoxes>& Rows()
{
    // Built on the first call and shared by every page and by the static Row and RowOfParam.
    static const auto rows = BuildRows();
    return rows;
}

// The skin of every box (only its glyph size is read).
std::array<int32_t, CVQ6LayerCCMap::kNumBoxes> g_boxSkins{};
// Set by the first constructor; later pages keep whatever the array then holds.
bool g_boxSkinsFilled = false;

bool IsRow(int32_t row)
{
    // Valid rows are 0..kNumBoxes-1; every lookup by row checks this first, except Row.
    return row >= 0 && row < CVQ6LayerCCMap::kNumBoxes;
}

// Rows hidden while the global page covers the upper part of the edit page.
bool IsUnderGlobalPage(int32_t row)
{
    // What stays visible is rows 54..56, 85..89 and 92: nine boxes.
    return row <= 53 || (row >= 57 && row <= 84) || row == 90 || row == 91;
}

}  // namespace

CVQ6LayerCCMap::CVQ6LayerCCMap(int32_t mode) : m_iMode(mode)
{
    // Process-wide: only the first page constructed fills the skins.
    if (!g_boxSkinsFilled)
    {
        g_boxSkins.fill(kSkinFontCc);
        g_boxSkinsFilled = true;
    }
}

CVQ6LayerCCMap::~CVQ6LayerCCMap()
{
    // Covers a page destroyed without OnDestroy; after OnDestroy both pointers are already null.
    DestroyDisplays();
    delete m_pImage;
}

const CCMapRow& CVQ6LayerCCMap::Row(int32_t row)
{
    // No range check: the caller must pass a row in 0..92.
    return Rows()[static_cast<size_t>(row)];
}

int32_t CVQ6LayerCCMap::RowOfParam(int32_t param)
{
    // Linear search that returns the first row with this parameter; -1 when no row edits it.
    for (int32_t row = 0; row < kNumBoxes; ++row)
        if (Rows()[static_cast<size_t>(row)].index == param)
            return row;
    return -1;
}

CTgxBmp* CVQ6LayerCCMap::GetBackgroundBitmap() const
{
    // Null before OnCreate makes the image, so boxes created then would get no background.
    return m_pImage ? m_pImage->GetBitmap() : nullptr;
}

CVQ6CtrlCCDisplay* CVQ6LayerCCMap::GetDisplay(int32_t row) const
{
    // Null while the boxes are not made or when the row is out of range.
    return m_pDisplays && IsRow(row) ? &m_pDisplays[row] : nullptr;
}

bool CVQ6LayerCCMap::IsAssignModeOn() const
{
    // With no plugin, assign mode counts as off.
    return m_pPlugin && m_pPlugin->IsControllerAssignMode();
}

// ---------------------------------------------------------------- life cycle

bool CVQ6LayerCCMap::OnCreate()
{
    // Each failing step sets a message, and a single cleanup path below handles all of them.
    const char* failure = nullptr;
    // The image is only made when none exists; OnDestroy deletes it, so a later OnCreate makes a
    // new one.
    if (!m_pImage)
    {
        m_pImage = new (std::nothrow) CTgxOffscreenContext(kPageWidth, kPageHeight);
        // An allocation that succeeds but yields another size is rejected too, since the boxes
        // copy their background from fixed coordinates.
        if (!m_pImage || m_pImage->GetWidth() != kPageWidth || m_pImage->GetHeight() != kPageHeight)
            failure = "the page's image could not be made";
    }
    if (!failure)
    {
        // A transparent page: the image holds nothing but what the boxes draw.
        if (CTgxOffscreenContext* surface = GetImage())
            surface->ClearRect(0, 0, kPageWidth, kPageHeight);
        // The boxes come after the image because each one is given the image's bitmap as the
        // background it erases with.
        if (!CVQ6LayerBase::OnCreate())
            failure = "the menus could not be made";
        else if (!CreateCCDisplays())
            failure = "the boxes could not be made";
    }
    if (failure)
    {
        TgxTrace("CVQ6LayerCCMap::OnCreate - %s", failure);
        // DestroyDisplays skips boxes that were never created, so a failure partway through the
        // boxes is undone as well.
        DestroyDisplays();
        DestroyMenus();
        return false;
    }
    return true;
}

bool CVQ6LayerCCMap::OnDestroy()
{
    // Marks the page busy before its controls go away.
    m_bBusy = true;
    DestroyDisplays();
    delete m_pImage;
    m_pImage = nullptr;
    return CVQ6LayerBase::OnDestroy();
}

bool CVQ6LayerCCMap::CreateCCDisplays()
{
    // Refuses a second build, so the existing array is never replaced or leaked.
    if (m_pDisplays)
        return false;
    m_pDisplays = new (std::nothrow) CVQ6CtrlCCDisplay[kNumBoxes];
    if (!m_pDisplays)
        return false;
    VQ6SkinBitmapSet* set = CurrentSkinBitmaps();
    for (int32_t i = 0; i < kNumBoxes; ++i)
    {
        const CCMapRow& row = Rows()[static_cast<size_t>(i)];
        const int32_t skin = g_boxSkins[static_cast<size_t>(i)];
        VQ6CCDisplayParam block;
        block.x = row.x;
        block.y = row.y;
        block.w = kBoxWidth;
        block.h = kBoxHeight;
        // No glyphs when there is no skin set or the box's skin id is outside it.
        block.glyphs = set && set->bitmaps && skin >= 0 && skin < set->count ? &set->bitmaps[skin] : nullptr;
        block.background = GetBackgroundBitmap();
        // The background offset equals the box position, so a box erases to exactly the pixels
        // under it.
        block.bgX = row.x;
        block.bgY = row.y;
        block.characters = kBoxCharacters;
        block.borderColour = kBorderColour;
        block.normalFill = kNormalFill;
        block.blinkFill = kBlinkFill;
        CVQ6CtrlCCDisplay& box = m_pDisplays[i];
        // On failure the boxes made so far stay registered; OnCreate then removes them through
        // DestroyDisplays.
        if (!box.Create(&block, kCtlCcDisplay, i))
            return false;
        AddControl(&box, false);
        // Placeholder text while hidden; ShowBoxText writes the real controller before the box is
        // shown.
        box.SetText("34", true);
        box.Hide(false);
        box.m_pListener = this;
    }
    return true;
}

void CVQ6LayerCCMap::DestroyDisplays()
{
    if (!m_pDisplays)
        return;
    for (int32_t i = 0; i < kNumBoxes; ++i)
    {
        CVQ6CtrlCCDisplay& box = m_pDisplays[i];
        if (!box.IsCreated())
            continue;
        RemoveControl(&box);
        box.Destroy();
    }
    delete[] m_pDisplays;
    m_pDisplays = nullptr;
    // The selection is an index into the array just freed, so it is cleared with it.
    m_iSelection = -1;
}

// ---------------------------------------------------------------- table queries

int32_t CVQ6LayerCCMap::GetParamType(int32_t kind, int32_t index) const
{
    // This query and the ones after it answer only for this page's box kind and a valid row;
    // otherwise they return -1 or false.
    return kind == kCtlCcDisplay && IsRow(index) ? Rows()[static_cast<size_t>(index)].type : -1;
}

int32_t CVQ6LayerCCMap::GetParamIndex(int32_t kind, int32_t index) const
{
    return kind == kCtlCcDisplay && IsRow(index) ? Rows()[static_cast<size_t>(index)].index : -1;
}

int32_t CVQ6LayerCCMap::GetMenuIndex(int32_t kind, int32_t index) const
{
    return kind == kCtlCcDisplay && IsRow(index) ? Rows()[static_cast<size_t>(index)].menuIndex : -1;
}

int32_t CVQ6LayerCCMap::GetResetType(int32_t kind, int32_t index) const
{
    return kind == kCtlCcDisplay && IsRow(index) ? Rows()[static_cast<size_t>(index)].resetType : -1;
}

bool CVQ6LayerCCMap::IsAssignable(int32_t kind, int32_t index) const
{
    return kind == kCtlCcDisplay && IsRow(index) && Rows()[static_cast<size_t>(index)].assignable;
}

bool CVQ6LayerCCMap::ShowsToolTip(int32_t kind, int32_t index) const
{
    return kind == kCtlCcDisplay && IsRow(index) && Rows()[static_cast<size_t>(index)].toolTip;
}

bool CVQ6LayerCCMap::IsSkippedByRefresh(int32_t kind, int32_t index) const
{
    return kind == kCtlCcDisplay && IsRow(index) && Rows()[static_cast<size_t>(index)].skipRefresh;
}

int32_t CVQ6LayerCCMap::GetModeChangeFlag(int32_t kind, int32_t index) const
{
    return kind == kCtlCcDisplay && IsRow(index) ? Rows()[static_cast<size_t>(index)].modeChange : -1;
}

// ---------------------------------------------------------------- the boxes

void CVQ6LayerCCMap::ShowBoxText(int32_t row, bool redraw)
{
    CVQ6CtrlCCDisplay* box = GetDisplay(row);
    if (!box || !m_pPlugin)
        return;
    int32_t controller = -1;
    {
        // The map is written under the plugin's lock (a host's chunk too).
        CVQ6Vst::InstanceLock lock(*m_pPlugin);
        // Takes the plugin's lock just long enough to look up the controller that drives the row's
        // parameter.
        controller = m_pPlugin->FindControllerForParam(Rows()[static_cast<size_t>(row)].index);
    }
    char text[8] = "--";
    // Controller 7 becomes "07". A result of -1 or one of kNumAssignableControllers and up keeps
    // "--".
    if (controller >= 0 && controller < kNumAssignableControllers)
        std::snprintf(text, sizeof text, "%02d", static_cast<int>(controller));
    box->SetText(text, redraw);
}

void CVQ6LayerCCMap::ShowAllDisplays()
{
    if (!m_pDisplays)
        return;
    for (int32_t row = 0; row < kNumBoxes; ++row)
    {
        // Shows the box without a redraw, because ShowBoxText redraws it with its fresh text.
        m_pDisplays[row].Show(false);
        ShowBoxText(row, true);
    }
}

void CVQ6LayerCCMap::HideOtherDisplays()
{
    if (!m_pDisplays)
        return;
    for (int32_t row = 0; row < kNumBoxes; ++row)
        if (row != m_iSelection)
            m_pDisplays[row].Hide(false);
}

void CVQ6LayerCCMap::SetMode(int32_t mode)
{
    // Mode 0 shows nothing here; the boxes come back on the next Refresh.
    m_iMode = mode;
    if (mode != 0)
        HideOtherDisplays();
}

void CVQ6LayerCCMap::Refresh()
{
    // The image is cleared even when there is nothing to draw, so stale boxes never remain on it.
    if (CTgxOffscreenContext* surface = GetImage())
        surface->ClearRect(0, 0, kPageWidth, kPageHeight);
    if (!m_pDisplays || !m_pPlugin)
        return;
    // Held for the whole refresh, so every box reads the same state of the map.
    CVQ6Vst::InstanceLock lock(*m_pPlugin);
    for (int32_t row = 0; row < kNumBoxes; ++row)
        ShowBoxText(row, true);
    if (m_iMode == 0)
    {
        ShowAllDisplays();
        // The bank of virtual patches the edit page does not show.
        const bool secondBank = static_cast<int32_t>(m_pPlugin->GetParam(kParamExtra, 0, true)) != 0;
        // The bank parameter is not 0: rows 61..72 (patches 1-4) are hidden. It is 0: rows 73..84
        // (patches 5-8) are hidden.
        const int32_t hiddenFirst = secondBank ? kFirstPatchRow : kFirstPatchRow + 12;
        for (int32_t row = hiddenFirst; row < hiddenFirst + 12; ++row)
            m_pDisplays[row].Hide(false);
        // Under the global page only the boxes below it stay.
        if (m_pPlugin->GetUiState(kUiMode) == 1)
            for (int32_t row = 0; row < kNumBoxes; ++row)
                if (IsUnderGlobalPage(row))
                    m_pDisplays[row].Hide(false);
    }
    // Hidden boxes are marked as well, so each one's erase is carried out.
    for (int32_t row = 0; row < kNumBoxes; ++row)
        m_pDisplays[row].SetNeedsDraw(true);
    Redraw(false);
}

void CVQ6LayerCCMap::OnIdle(int32_t elapsedMs)
{
    HideToolTipWhenMouseOutside();
    if (!m_pDisplays)
        return;
    // The boxes of the two banks of virtual patches share their places: the
    // hidden ones are erased first, so that the shown ones are drawn over.
    for (int32_t pass = 0; pass < 2; ++pass)
        for (int32_t row = 0; row < kNumBoxes; ++row)
            if (m_pDisplays[row].IsVisible() == (pass == 1))
                m_pDisplays[row].Tick(elapsedMs);
}

void CVQ6LayerCCMap::EnableKeyFocus()
{
    if (m_pDisplays)
        for (int32_t row = 0; row < kNumBoxes; ++row)
            m_pDisplays[row].m_bKeyFocusOnClick = 1;
}

void CVQ6LayerCCMap::DisableKeyFocus()
{
    if (m_pDisplays)
        for (int32_t row = 0; row < kNumBoxes; ++row)
            m_pDisplays[row].m_bKeyFocusOnClick = 0;
}

void CVQ6LayerCCMap::OnUiStateChanged(int32_t row, int32_t, bool)
{
    // Only a change of the editor's mode matters, and only while a box is selected.
    if (row != kUiMode || !IsRow(m_iSelection))
        return;
    if (Rows()[static_cast<size_t>(m_iSelection)].modeChange)
        SelectParam(-1);
}

void CVQ6LayerCCMap::OnControllerAssigned(int32_t param, int32_t)
{
    // The map as it stands now: the lowest controller that drives the
    // parameter (another may still drive it when one lets go).
    for (int32_t row = 0; row < kNumBoxes; ++row)
        if (Rows()[static_cast<size_t>(row)].index == param)
            ShowBoxText(row, true);
}

void CVQ6LayerCCMap::SelectParam(int32_t param)
{
    // The old box stops blinking. It stays shown only while assign mode shows the whole map.
    if (IsRow(m_iSelection) && m_pDisplays)
    {
        CVQ6CtrlCCDisplay& box = m_pDisplays[m_iSelection];
        box.SetValue(0, true);
        if (!IsAssignModeOn())
            box.Hide(false);
    }
    m_iSelection = -1;
    // A negative parameter only clears the selection; so does one that no row edits.
    if (param < 0 || !m_pDisplays)
        return;
    const int32_t row = RowOfParam(param);
    if (row < 0)
        return;
    m_iSelection = row;
    CVQ6CtrlCCDisplay& box = m_pDisplays[row];
    // Shows the box, sets it to value 1 (the blinking state) and writes its current controller.
    box.Show(false);
    box.SetValue(1, true);
    ShowBoxText(row, true);
}

int32_t CVQ6LayerCCMap::GetSelectedParam() const
{
    // -1 when nothing is selected.
    return IsRow(m_iSelection) ? Rows()[static_cast<size_t>(m_iSelection)].index : -1;
}

void CVQ6LayerCCMap::OnControlChange(int32_t controller, int32_t)
{
    // Ignored without a selection or for a controller outside 0..kNumAssignableControllers-1.
    if (!IsRow(m_iSelection) || controller < 0 || controller >= kNumAssignableControllers || !m_pPlugin)
        return;
    const int32_t param = Rows()[static_cast<size_t>(m_iSelection)].index;
    // Under the plugin's lock, as the audio thread reads the map. A lock
    // that stays taken for long is not waited for: the learn then goes on,
    // and the controller's next change assigns it.
    CTgxMutex& mutex = m_pPlugin->InstanceMutex();
    // After the wait runs out, the change is dropped and the learn carries on.
    if (!mutex.TryLockFor(kLearnLockWaitMs))
        return;
    m_pPlugin->AssignController(param, controller);
    mutex.Unlock();
    // The learn is over: the selection goes, and a learning page closes.
    if (m_pEditor)
        m_pEditor->ShowControllerMapFor(-1);
    else
        SelectParam(-1);
}

}  // namespace VQ6
