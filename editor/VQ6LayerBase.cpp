/*
 * Shared base of the editor's pages: it attaches a page to the editor and plugin, builds its
 * controls from row tables, and handles what every page has in common. Attach creates the layer in
 * the editor's window. OnCreate then prepares the tables and the controller-assignment menus,
 * which OnDestroy and the destructor free. Update(false) defers a redraw to the next Idle tick,
 * and a busy page postpones it. Each control factory goes through BuildControls, which allocates
 * an array, creates each control from its row and a skin bitmap, and makes the page its listener.
 * Dropped files are recognised by kind, confirmed one by one and read through the plugin's
 * loaders.
 */
#include "editor/VQ6LayerBase.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <strings.h>

#include "editor/VQ6VstEditor.h"
#include "editor/keyboard_controls.h"
#include "editor/synth_controls.h"
#include "editor/text_controls.h"
#include "framework/TgxCtrlWheel.h"
#include "framework/TgxBmp.h"
#include "framework/TgxDropData.h"
#include "framework/TgxFile.h"
#include "framework/TgxInput.h"
#include "framework/TgxPopupMenu.h"
#include "framework/TgxUtil.h"
#include "plugin/VQ6ParamTables.h"
#include "plugin/VQ6Vst.h"

namespace VQ6 {

namespace {

// Stages of press-and-hold repetition: idle ticks between repetitions and
// how many repetitions the stage gives.
struct RepeatStage
{
    // Idle ticks between two repetitions in this stage; the last stage has 0, which ends
    // repetition.
    int32_t ticks;
    // How many repetitions this stage gives before the next stage is loaded.
    int32_t repeats;
};
// Traced through IsButtonRepeatDue: three repetitions 20 ticks apart (the first 20 ticks after the
// press), three 15 apart, three 10 apart, three 4 apart, two 2 apart, then 10000 on every tick,
// and after that none while the button stays down.
constexpr RepeatStage kRepeatStages[] = {{20, 3}, {15, 3}, {10, 3}, {4, 3}, {2, 2}, {1, 5000}, {1, 5000}, {0, 0}};
// The terminating {0, 0} stage is counted too, which makes 8.
constexpr int32_t kRepeatStageCount = static_cast<int32_t>(sizeof kRepeatStages / sizeof kRepeatStages[0]);

// The order that KindOrdinal reports: a kind's position in this list is its ordinal.
constexpr int32_t kKindOrder[] = {kCtlEditText, kCtlKnob,  kCtlSelectKnob, kCtlSwitch,
                                  kCtlTextSwitch, kCtlSlideSwitch, kCtlButton, kCtlLed,
                                  kCtlGhost,    kCtlWheel, kCtlKeyboard,   kCtlChordMemory};

// The dropped file kinds by extension, in the order they are tested.
struct FileExtension
{
    // Compared without regard to case and without its dot.
    const char* extension;
    int32_t kind;
};
// The first entry whose extension matches wins.
constexpr FileExtension kExtensions[] = {{"fxb", kFileFxb},        {"fxp", kFileFxp},     {"vq6all", kFileAllData},
                                         {"vq6bank", kFileBank},   {"vq6prog", kFileProgram},
                                         {"vq6global", kFileGlobal}, {"cmap", kFileControllerMap}};

}  // namespace

// Linear search: kCtlKnob gives 1, and a kind not listed gives -1.
int32_t KindOrdinal(int32_t kind)
{
    for (int32_t i = 0; i < static_cast<int32_t>(sizeof kKindOrder / sizeof kKindOrder[0]); ++i)
        if (kKindOrder[i] == kind)
            return i;
    return -1;
}

const char* DropTitle(int32_t kind)
{
    static const char* const kTitles[] = {"Load All Data",           "Load Bank Data", "Load Program Data",
                                          "Load Global Data",        "Load Controller Map Data",
                                          "Load Fxb Data",           "Load Fxp Data"};
    // Indexed by kind; outside 0..6 the title is empty, which Confirm still shows because the
    // pointer is not null.
    return kind >= 0 && kind < 7 ? kTitles[kind] : "";
}

CVQ6LayerBase::CVQ6LayerBase() = default;

// The menus are freed here as well, so a page destroyed without OnDestroy still releases them.
CVQ6LayerBase::~CVQ6LayerBase()
{
    DestroyMenus();
}

bool CVQ6LayerBase::Attach(CVQ6VstEditor* editor, CVQ6Vst* plugin)
{
    // Runs before the null checks, so it happens even when the attach fails.
    ReleaseKeyFocus(this);
    if (!editor || !plugin)
        return false;
    m_pEditor = editor;
    m_pPlugin = plugin;
    // The layer is created inside the editor at the page's own position, with the size from the
    // overrides.
    return Create(GetX(), GetY(), GetPageWidth(), GetPageHeight(), editor);
}

bool CVQ6LayerBase::OnCreate()
{
    PrepareTables();
    // The CC menu is built first because the assign menu takes it as its submenu. If either fails,
    // both are freed and creation fails.
    if (!CreateCCMenu() || !CreateAssignMenu())
    {
        DestroyMenus();
        return false;
    }
    return true;
}

bool CVQ6LayerBase::OnDestroy()
{
    DestroyMenus();
    return true;
}

void CVQ6LayerBase::Idle(int32_t elapsedMs)
{
    // A busy page skips both its pending refresh and its OnIdle. The pending flag stays set, so
    // the refresh runs on the first idle tick afterwards.
    if (m_bBusy)
        return;
    if (m_bRefreshPending)
    {
        // Cleared before Refresh, so an Update(false) made during Refresh schedules another
        // refresh.
        m_bRefreshPending = false;
        Refresh();
        if (IsVisible())
            Redraw(false);
    }
    // Runs on every tick that is not busy, whether or not a refresh was due.
    OnIdle(elapsedMs);
}

void CVQ6LayerBase::Update(bool now)
{
    // Update(false) only marks the page and Idle does the work, so several changes in a row cost
    // one redraw.
    if (!now)
    {
        m_bRefreshPending = true;
        return;
    }
    // Clearing the mark keeps the next Idle from repeating this refresh.
    m_bRefreshPending = false;
    Refresh();
    if (IsVisible())
        Redraw(false);
}

bool CVQ6LayerBase::OnLButtonDown(CTgxMouse* mouse, int32_t, int32_t, int32_t)
{
    // The focused control's hold mark is dropped before focus is released, so a click on the
    // page's background ends keyboard focus.
    ClearKeyFocusActive();
    ReleaseKeyFocus(nullptr);
    // Capturing the mouse sends the matching button-up here even when the button is released
    // outside the layer.
    if (mouse)
        mouse->SetCapture(this, GetWindow());
    return true;
}

bool CVQ6LayerBase::OnLButtonUp(CTgxMouse* mouse, int32_t, int32_t, int32_t)
{
    // Released only when this layer holds the capture, so a capture taken by another target is
    // left alone.
    if (mouse && CTgxMouse::IsCaptureTarget(this))
        mouse->ReleaseCapture();
    return true;
}

// ---------------------------------------------------------------- key focus mark

bool CVQ6LayerBase::IsKeyFocusActive() const
{
    CTgxWindow* window = GetWindow();
    // The mark is the m_bHold flag of the window's focused control; without a window or a focused
    // control the result is false.
    return window && window->GetKeyFocus() && window->GetKeyFocus()->m_bHold;
}

void CVQ6LayerBase::SetKeyFocusActive()
{
    // Without a window or a focused control nothing is marked.
    if (CTgxWindow* window = GetWindow(); window && window->GetKeyFocus())
        window->GetKeyFocus()->m_bHold = true;
}

void CVQ6LayerBase::ClearKeyFocusActive()
{
    if (CTgxWindow* window = GetWindow(); window && window->GetKeyFocus())
        window->GetKeyFocus()->m_bHold = false;
}

// ---------------------------------------------------------------- helpers

void CVQ6LayerBase::SetControlEnabled(CTgxControl* control, bool enable, bool redraw)
{
    // Nothing happens when the state already matches, so no needless redraw is made.
    if (!control || control->IsEnabled() == enable)
        return;
    if (enable)
        control->Enable(redraw);
    else
        control->Disable(redraw);
}

void CVQ6LayerBase::SetControlVisible(CTgxControl* control, bool show, bool redraw)
{
    // As in SetControlEnabled, a control already in the requested state is left untouched.
    if (!control || control->IsVisible() == show)
        return;
    if (show)
        control->Show(redraw);
    else
        control->Hide(redraw);
}

void CVQ6LayerBase::RequestToolTip(int32_t type, int32_t index)
{
    // Tooltips belong to the editor; without one the request is dropped.
    if (m_pEditor)
        m_pEditor->RequestToolTip(type, index);
}

void CVQ6LayerBase::SetToolTipPosition(int32_t x, int32_t y)
{
    if (m_pEditor)
        m_pEditor->SetToolTipPosition(x, y);
}

bool CVQ6LayerBase::ResetParam(int32_t type, int32_t index)
{
    if (!m_pPlugin)
        return false;
    // Program and extra parameters go back to their stored values.
    if (type == kParamProgram || type == kParamExtra)
        return m_pPlugin->ResetParamToStored(type, index);
    // Types from kParamGlobal to kParamCategory inclusive use the global reset; any other type
    // gives false.
    if (type >= kParamGlobal && type <= kParamCategory)
        return m_pPlugin->ResetGlobalParam(type, index);
    return false;
}

int32_t CVQ6LayerBase::GetTextWidth(const char* text, const CTgxBmp* font)
{
    if (!text || !font)
        return 0;
    // Glyphs are fixed width: "ABC" with an 8-pixel-wide font sheet gives 24.
    return static_cast<int32_t>(std::strlen(text)) * font->GetWidth();
}

bool CVQ6LayerBase::Confirm(const char* title, const char* message, int32_t kind, int32_t icon)
{
    // A null title or message gives false without showing a box.
    if (!title || !message)
        return false;
    // Only the OK result counts as yes; cancelling or closing the box gives false.
    return TgxWindowMessageBox(message, title, m_pEditor, kind, icon) == kTgxMbResultOk;
}

void CVQ6LayerBase::HideToolTipWhenMouseOutside()
{
    CTgxMouse* mouse = CTgxMouse::Instance();
    // Skipped while any target holds the mouse capture, so a drag does not hide its own tooltip.
    if (!mouse || mouse->GetCaptureTarget() || !m_pEditor)
        return;
    TgxPoint p;
    // The cursor is turned into layer coordinates; if either step fails, nothing is hidden.
    if (!mouse->GetCursorPos(&p) || !ScreenToLayer(p))
        return;
    const TgxRect area = m_pEditor->GetLogicalRect();
    // Compared with the editor's logical size from 0: with a width of 1200, x = 1200 is already
    // outside.
    if (p.x < 0 || p.y < 0 || p.x >= area.Width() || p.y >= area.Height())
        m_pEditor->HideToolTip();
}

// ---------------------------------------------------------------- value formatting

void CVQ6LayerBase::FormatValueText(char* out, std::size_t size, int32_t format, bool zeroPadded, int32_t value,
                                    const char* virtualPatchText)
{
    // With a null or zero-size buffer nothing is written.
    if (!out || size == 0)
        return;
    // Zero counts as positive.
    const char* sign = value >= 0 ? "+" : "-";
    // The formats print the magnitude and add the sign themselves.
    const long magnitude = std::labs(static_cast<long>(value));
    // Formats 8 and 9 show hundredths: 1234 becomes 12.34.
    const double x = static_cast<double>(magnitude) / 100.0;
    switch (format)
    {
    // Format 1 shows the text it is given, or an empty string for null.
    case 1: std::snprintf(out, size, "%s", virtualPatchText ? virtualPatchText : ""); break;
    case 2: std::snprintf(out, size, "%1ld", magnitude); break;
    // Format 3 with value 7 gives "07" when zero padded, otherwise " 7".
    case 3: std::snprintf(out, size, zeroPadded ? "%02ld" : "%2ld", magnitude); break;
    case 4: std::snprintf(out, size, zeroPadded ? "%03ld" : "%3ld", magnitude); break;
    case 5: std::snprintf(out, size, "%s%1ld", sign, magnitude); break;
    // Format 6 with -7, zero padded, gives "-07".
    case 6: std::snprintf(out, size, zeroPadded ? "%s%02ld" : "%s%2ld", sign, magnitude); break;
    case 7: std::snprintf(out, size, zeroPadded ? "%s%03ld" : "%s%3ld", sign, magnitude); break;
    // Format 8 with -1234, zero padded, gives "-12.34".
    case 8: std::snprintf(out, size, zeroPadded ? "%s%05.2f" : "%s%5.2f ", sign, x); break;
    // Format 9 has no sign and always pads: 5 gives "000.05".
    case 9: std::snprintf(out, size, "%06.2f", x); break;
    // Unknown formats give an empty text.
    default: out[0] = 0; break;
    }
}

void CVQ6LayerBase::FormatValue(CTgxControl* control, int32_t value, bool redraw)
{
    if (!control)
        return;
    // The display format and the zero padding come from the control, not from the caller.
    const int32_t format = GetDisplayFormat(control);
    char source[kParamTextSize] = {};
    // Only format 1 asks the plugin, passing the value's magnitude; the other formats get the
    // empty source.
    if (format == 1 && m_pPlugin)
        m_pPlugin->FormatVirtualPatchSource(GetParamType(control), GetParamIndex(control),
                                            value >= 0 ? value : -value, source, sizeof source);
    char text[kParamTextSize];
    FormatValueText(text, sizeof text, format, IsZeroPadded(control), value, source);
    control->SetText(text, redraw);
}

// ---------------------------------------------------------------- press and hold

bool CVQ6LayerBase::IsButtonRepeatDue(int32_t state, int32_t index)
{
    // A call without the held state ends the hold only for the button that owns it; another
    // button's release leaves it running.
    if (state != kButtonHeld)
    {
        if (m_iHeldButton == index)
            m_iHeldButton = -1;
        return false;
    }
    // The first held call starts a new hold at stage 0; a loaded stage of -1 forces the first
    // stage's count to load.
    if (m_iHeldButton < 0)
    {
        m_iHeldButton = index;
        m_iRepeatStage = 0;
        m_iRepeatCountdown = 0;
        m_iRepeatsLeft = 0;
        m_iRepeatStageLoaded = -1;
    }
    // While one button repeats, any other held button gets false.
    if (m_iHeldButton != index || m_iRepeatStage >= kRepeatStageCount)
        return false;
    // A new interval starts when the countdown runs out. The stage's repeat count is loaded only
    // once per stage, after the previous count is used up.
    if (m_iRepeatCountdown == 0)
    {
        m_iRepeatCountdown = kRepeatStages[m_iRepeatStage].ticks;
        if (m_iRepeatsLeft == 0 && m_iRepeatStage != m_iRepeatStageLoaded)
        {
            m_iRepeatsLeft = kRepeatStages[m_iRepeatStage].repeats;
            m_iRepeatStageLoaded = m_iRepeatStage;
        }
    }
    if (m_iRepeatCountdown <= 0)
        return false;  // the last stage: no more repetitions while held
    // Each call is one tick, and only the call that brings the countdown to zero repeats: at stage
    // 0, the 20th held call after the press returns true.
    if (--m_iRepeatCountdown != 0)
        return false;
    // After the stage's last repetition the next stage follows: with 3 repeats, the third true
    // return moves stage 0 to stage 1.
    if (--m_iRepeatsLeft <= 0)
        m_iRepeatStage = m_iRepeatStageLoaded + 1;
    return true;
}

// ---------------------------------------------------------------- control factories

namespace {

// The cursor id set on every interactive control built here.
constexpr int32_t kHandCursor = 10;

CTgxBmp* SkinOf(SkinIds skins, int32_t i)
{
    // Without a skin list there is no bitmap.
    if (skins.empty())
        return nullptr;
    // A single id serves every control; with more ids, control i takes id i, and a list too short
    // gives no bitmap. For example, {5} gives 5 for all controls, while {5, 6} gives -1 for i = 2.
    const int32_t id = skins.size() == 1 ? skins[0] : (static_cast<size_t>(i) < skins.size() ? skins[i] : -1);
    VQ6SkinBitmapSet* set = CurrentSkinBitmaps();
    // The id must fall inside the current skin set, or the result is null.
    return set && set->bitmaps && id >= 0 && id < set->count ? &set->bitmaps[id] : nullptr;
}

// The position and background of a framework block from a row.
template <class Block>
void PlaceBlock(Block& block, const ControlRow& row, CTgxBmp* strip, CTgxBmp* background)
{
    block.x = row.x;
    block.y = row.y;
    block.strip = strip;
    block.background = background;
    // The background is cut at the control's own position, so the control repaints its area from
    // the page background.
    block.bgX = row.x;
    block.bgY = row.y;
}

}  // namespace

template <class Ctrl, class Row, class Make, class After>
bool CVQ6LayerBase::BuildControls(Ctrl*& array, const Row* rows, int32_t count, Make make, After after)
{
    // An array already built is never replaced; null rows or a count below 1 also give false.
    if (array || !rows || count <= 0)
        return false;
    // An allocation failure gives false rather than an exception.
    array = new (std::nothrow) Ctrl[static_cast<size_t>(count)];
    if (!array)
        return false;
    for (int32_t i = 0; i < count; ++i)
    {
        Ctrl& control = array[i];
        // The first control that fails ends the build with false, and the controls before it stay
        // added to the page.
        if (!make(control, rows[i], i))
        {
            TgxTrace("CVQ6LayerBase::BuildControls - %s", "a control could not be created");
            return false;
        }
        // Added before after() and Show, so the control belongs to the page when its extras are
        // set; the page becomes its listener last.
        AddControl(&control, false);
        after(control, rows[i]);
        control.Show(false);
        control.m_pListener = this;
    }
    return true;
}

bool CVQ6LayerBase::CreateKnobs(CVQ6CtrlKnob*& knobs, const KnobRow* rows, SkinIds skins, int32_t count,
                                int32_t kind)
{
    return BuildControls(
        knobs, rows, count,
        [&](CVQ6CtrlKnob& knob, const KnobRow& row, int32_t i) {
            TgxKnobParam block;
            PlaceBlock(block, row, SkinOf(skins, i), GetBackgroundBitmap());
            // A count of 0 means 127 frames.
            block.frames = row.count != 0 ? row.count : 127;
            block.min = row.min;
            block.max = row.max;
            block.step = row.step;
            return knob.Create(&block, kind, i);
        },
        [](CVQ6CtrlKnob& knob, const KnobRow& row) {
            ApplyFocusBlock(knob, row);
            knob.m_iCursor = kHandCursor;
            knob.m_iKeyStepCoarse = row.keyStepCoarse;
            knob.m_iKeyStepFine = row.keyStepFine;
        });
}

bool CVQ6LayerBase::CreateSelectKnobs(CVQ6CtrlSelectKnob*& knobs, const ControlRow* rows, SkinIds skins,
                                      int32_t count, int32_t kind)
{
    return BuildControls(
        knobs, rows, count,
        [&](CVQ6CtrlSelectKnob& knob, const ControlRow& row, int32_t i) {
            TgxSelectKnobParam block;
            PlaceBlock(block, row, SkinOf(skins, i), GetBackgroundBitmap());
            block.positions = row.count;
            // The same for every select knob: 16 pixels of drag per position, a start at 135
            // degrees and a sweep of -90 degrees.
            block.pixelsPerStep = 16;
            block.startDeg = 135.0f;
            block.sweepDeg = -90.0f;
            return knob.Create(&block, kind, i);
        },
        [](CVQ6CtrlSelectKnob& knob, const ControlRow& row) {
            ApplyFocusBlock(knob, row);
            knob.m_iCursor = kHandCursor;
        });
}

bool CVQ6LayerBase::CreateSwitches(trov::z7163::CVQ6CtrlSwitch*& switches, const ControlRow* rows, SkinIds skins,
                                   int32_t count, int32_t kind)
{
    return BuildControls(
        switches, rows, count,
        [&](trov::z7163::CVQ6CtrlSwitch& control, const ControlRow& row, int32_t i) {
            TgxSwitchParam block;
            PlaceBlock(block, row, SkinOf(skins, i), GetBackgroundBitmap());
            // The row's count is the number of switch states.
            block.states = row.count;
            return control.CreateEx(&block, kind, i);
        },
        [](trov::z7163::CVQ6CtrlSwitch& control, const ControlRow& row) {
            ApplyFocusBlock(control, row);
            control.m_iCursor = kHandCursor;
        });
}

bool CVQ6LayerBase::CreateSlideSwitches(CVQ6CtrlSlideSwitch*& switches, const ControlRow* rows, SkinIds skins,
                                        int32_t count, int32_t kind)
{
    return BuildControls(
        switches, rows, count,
        [&](CVQ6CtrlSlideSwitch& control, const ControlRow& row, int32_t i) {
            TgxSlideSwitchParam block;
            PlaceBlock(block, row, SkinOf(skins, i), GetBackgroundBitmap());
            block.positions = row.count;
            return control.Create(&block, kind, i);
        },
        [](CVQ6CtrlSlideSwitch& control, const ControlRow& row) {
            ApplyFocusBlock(control, row);
            control.m_iCursor = kHandCursor;
        });
}

bool CVQ6LayerBase::CreateButtons(trov::z7163::CVQ6CtrlButton*& buttons, const ControlRow* rows, SkinIds skins,
                                  int32_t count, int32_t kind)
{
    return BuildControls(
        buttons, rows, count,
        [&](trov::z7163::CVQ6CtrlButton& button, const ControlRow& row, int32_t i) {
            TgxButtonParam block;
            PlaceBlock(block, row, SkinOf(skins, i), GetBackgroundBitmap());
            block.states = row.count;
            return button.Create(&block, kind, i);
        },
        [](trov::z7163::CVQ6CtrlButton& button, const ControlRow& row) {
            ApplyFocusBlock(button, row);
            button.m_iCursor = kHandCursor;
            // Disabled buttons are drawn at 45 percent opacity.
            button.m_fDisabledOpacity = 0.45f;
        });
}

bool CVQ6LayerBase::CreateLeds(CVQ6CtrlLed*& leds, const SizedRow* rows, SkinIds skins, int32_t count, int32_t kind)
{
    return BuildControls(
        leds, rows, count,
        [&](CVQ6CtrlLed& led, const SizedRow& row, int32_t i) {
            TgxLedParam block;
            PlaceBlock(block, row, SkinOf(skins, i), GetBackgroundBitmap());
            block.w = row.w;
            block.h = row.h;
            block.colour = 0;
            block.frames = row.count;
            return led.Create(&block, kind, i);
        },
        [](CVQ6CtrlLed& led, const SizedRow& row) {
            ApplyFocusBlock(led, row);
            led.m_iCursor = kHandCursor;
            // Disabled LEDs are drawn at 80 percent opacity.
            led.m_fDisabledOpacity = 0.8f;
        });
}

bool CVQ6LayerBase::CreateGhosts(CVQ6CtrlGhost*& ghosts, const SizedRow* rows, int32_t count, int32_t kind)
{
    return BuildControls(
        ghosts, rows, count,
        [&](CVQ6CtrlGhost& ghost, const SizedRow& row, int32_t i) {
            // A ghost has only a rectangle: no skin and no background.
            const VQ6GhostParam block{row.x, row.y, row.w, row.h};
            return ghost.Create(&block, kind, i);
        },
        [](CVQ6CtrlGhost& ghost, const SizedRow&) { ghost.m_iCursor = kHandCursor; });
}

namespace {

CTgxBmp* SkinById(int32_t id)
{
    VQ6SkinBitmapSet* set = CurrentSkinBitmaps();
    // The same bounds check as in SkinOf.
    return set && set->bitmaps && id >= 0 && id < set->count ? &set->bitmaps[id] : nullptr;
}

// The glyph cell height of the pages' character sheets.
constexpr int32_t kGlyphCell = 16;

}  // namespace

bool CVQ6LayerBase::CreateEditTexts(trov::z7163::CVQ6CtrlEditText*& texts, const EditTextRow* rows, SkinIds skins,
                                    int32_t count, int32_t kind)
{
    return BuildControls(
        texts, rows, count,
        [&](trov::z7163::CVQ6CtrlEditText& text, const EditTextRow& row, int32_t i) {
            // Without a skin list, the row's own fontSkin is used; a missing or zero-width sheet
            // makes the build fail.
            CTgxBmp* sheet = skins.empty() ? SkinById(row.fontSkin) : SkinOf(skins, i);
            if (!sheet || sheet->GetWidth() <= 0)
                return false;
            TgxCharEditTextParam block;
            block.x = row.x;
            block.y = row.y;
            block.pBmpChar = sheet;
            block.pBackground = GetBackgroundBitmap();
            block.bgX = row.x;
            block.bgY = row.y;
            block.glyphH = kGlyphCell;
            block.lines = row.lines;
            block.columns = row.columns;
            // The size comes from the character grid: 2 lines and 10 columns with an 8-pixel-wide
            // sheet give 40 high (2 * 16 + 8) and 80 wide.
            block.h = row.lines * kGlyphCell + 8;
            block.w = row.columns * sheet->GetWidth();
            block.min = row.min;
            block.max = row.max;
            block.selectionColour = 0x7F3F7FFFu;
            block.backgroundColour = row.backgroundColour;
            block.caretColour = 0xFFFFFFFFu;
            block.dragSensitivity = row.drag;
            block.fineDragSensitivity = row.fineDrag;
            block.textColour = row.textColour;
            return text.Create(&block, kind, i);
        },
        [](trov::z7163::CVQ6CtrlEditText& text, const EditTextRow& row) {
            ApplyFocusBlock(text, row);
            // Rows that take key focus get frame style 0, the others -1.
            text.m_iFrameStyle = row.keyFocus ? 0 : -1;
            text.m_iCursor = kHandCursor;
            text.m_iKeyStep = row.keyStep;
            text.m_iNoEditOnPress = 1;
            // Typed entry is allowed only where the row asks for it.
            text.m_bEditable = row.textEntry != 0;
            text.m_textColour = row.textColour;
            // Without an allowed set, the engine's characters are left as they are.
            if (row.allowed)
                text.GetEngine()->SetAllowedChars(row.allowed);
        });
}

bool CVQ6LayerBase::CreateTextSwitches(trov::z7163::CVQ6CtrlTextSwitch*& switches, const TextSwitchRow* rows,
                                       SkinIds skins, SkinIds fonts, int32_t count, int32_t kind)
{
    return BuildControls(
        switches, rows, count,
        [&](trov::z7163::CVQ6CtrlTextSwitch& control, const TextSwitchRow& row, int32_t i) {
            trov::z7163::VQ6TextSwitchParam block;
            PlaceBlock(block, row, SkinOf(skins, i), GetBackgroundBitmap());
            block.states = row.count;
            block.singleFrame = 1;
            block.label = row.text ? row.text : "";
            block.labelColour = row.labelColour;
            block.highlightColour = row.highlightColour;
            block.hAlign = 0;
            block.xOffset = 12;
            (void)fonts;
            return control.Create(&block, kind, i);
        },
        [](trov::z7163::CVQ6CtrlTextSwitch& control, const TextSwitchRow& row) {
            ApplyFocusBlock(control, row);
            control.m_iCursor = kHandCursor;
            // Disabled text switches are drawn at 30 percent opacity.
            control.m_fDisabledOpacity = 0.3f;
        });
}

bool CVQ6LayerBase::CreateWheels(CTgxCtrlWheel*& wheels, const TgxWheelParam* blocks, SkinIds skins, int32_t count,
                                 int32_t kind)
{
    return BuildControls(
        wheels, blocks, count,
        [&](CTgxCtrlWheel& wheel, const TgxWheelParam& row, int32_t i) {
            // The row is copied, and only the strip and the background are set here.
            TgxWheelParam block = row;
            block.strip = SkinOf(skins, i);
            block.background = GetBackgroundBitmap();
            block.bgX = row.x;
            block.bgY = row.y;
            // A missing strip fails the build before Create runs.
            return block.strip && wheel.Create(&block, kind, i);
        },
        [](CTgxCtrlWheel& wheel, const TgxWheelParam& row) { wheel.SetValue(row.restValue, false); });
}

bool CVQ6LayerBase::CreateKeyboards(trov::z7163::CVQ6CtrlKeyboard*& keyboards, const TgxKeyboardParam* blocks,
                                    SkinIds skins, int32_t count, int32_t kind)
{
    return BuildControls(
        keyboards, blocks, count,
        [&](trov::z7163::CVQ6CtrlKeyboard& keyboard, const TgxKeyboardParam& row, int32_t i) {
            TgxKeyboardParam block = row;
            block.m_pBmpKeys = SkinOf(skins, i);
            // A missing key bitmap fails the build before Create runs.
            return block.m_pBmpKeys && keyboard.Create(&block, kind, i);
        },
        [](trov::z7163::CVQ6CtrlKeyboard&, const TgxKeyboardParam&) {});
}

bool CVQ6LayerBase::CreateChordMemoryKeyboard(CVQ6CtrlChordMemoryKeyboard*& keyboards,
                                              const VQ6ChordKeyboardParam* blocks, SkinIds skins, int32_t count,
                                              int32_t kind)
{
    return BuildControls(
        keyboards, blocks, count,
        [&](CVQ6CtrlChordMemoryKeyboard& keyboard, const VQ6ChordKeyboardParam& row, int32_t i) {
            VQ6ChordKeyboardParam block = row;
            block.keys = SkinOf(skins, i);
            return block.keys && keyboard.Create(&block, kind, i);
        },
        [](CVQ6CtrlChordMemoryKeyboard& keyboard, const VQ6ChordKeyboardParam&) { keyboard.ShiftBase(48); });
}

// ---------------------------------------------------------------- menus

bool CVQ6LayerBase::CreateCCMenu()
{
    // Built once; a second call keeps the existing menu.
    if (m_pCCMenu)
        return true;
    m_pCCMenu = new (std::nothrow) CTgxPopupMenu;
    // A menu whose Create fails stays in m_pCCMenu, and OnCreate then frees it through
    // DestroyMenus.
    if (!m_pCCMenu || !m_pCCMenu->Create())
        return false;
    // "None" sits at position 0, so controller c sits at position c + 1, which PrepareAssignMenu
    // relies on.
    m_pCCMenu->InsertItem(-1, kCmdControllerNone, "None", 0);
    // Controllers 0 to 95, 96 in all.
    for (int32_t controller = 0; controller < 96; ++controller)
    {
        m_pCCMenu->InsertItem(-1, kCmdControllerBase + controller, ControllerName(controller), 0);
        // Controllers 32 and 64 open the second and third column.
        if (controller == 32 || controller == 64)
            m_pCCMenu->SetItemColumnBreak(controller + 1, true);
    }
    return true;
}

bool CVQ6LayerBase::CreateAssignMenu()
{
    if (m_pAssignMenu)
        return true;
    m_pAssignMenu = new (std::nothrow) CTgxPopupMenu;
    if (!m_pAssignMenu || !m_pAssignMenu->Create())
        return false;
    // Position 0 carries the CC submenu and position 1 is Learn; PrepareAssignMenu renames
    // position 1.
    m_pAssignMenu->InsertItem(-1, 0, "Control Change", 0);
    // The submenu is the shared m_pCCMenu, so CreateCCMenu must have run first.
    m_pAssignMenu->SetSubMenu(0, m_pCCMenu);
    m_pAssignMenu->InsertItem(-1, kCmdLearn, "Learn", 0);
    return true;
}

void CVQ6LayerBase::DestroyMenus()
{
    // The assign menu goes before the CC menu it holds as its submenu.
    if (m_pAssignMenu)
    {
        m_pAssignMenu->Destroy();
        delete m_pAssignMenu;
        m_pAssignMenu = nullptr;
    }
    if (m_pCCMenu)
    {
        m_pCCMenu->Destroy();
        delete m_pCCMenu;
        m_pCCMenu = nullptr;
    }
}

void CVQ6LayerBase::PrepareAssignMenu(int32_t parameter)
{
    if (!m_pCCMenu || !m_pAssignMenu || !m_pPlugin)
        return;
    // All checks are cleared first, so only one controller shows as checked.
    m_pCCMenu->CheckAllItems(false);
    // The map is read under the plugin's lock (a chunk the host sets rewrites
    // it), not held while the menu tracks.
    int32_t controller = -1;
    {
        CVQ6Vst::InstanceLock lock(*m_pPlugin);
        controller = m_pPlugin->FindControllerForParam(parameter);
    }
    // Controller c checks position c + 1; -1, or any number outside 0..95, checks None.
    m_pCCMenu->CheckItem(controller >= 0 && controller < 96 ? controller + 1 : 0, true);
    const bool selected = m_pEditor && m_pEditor->GetCCMapSelection() == parameter;
    // The second item toggles: when learning is already on for this parameter, it offers to
    // cancel.
    m_pAssignMenu->SetItemText(1, selected ? "Cancel Learn Controller" : "Learn");
}

void CVQ6LayerBase::ApplyAssignCommand(int32_t command, int32_t parameter)
{
    if (!m_pPlugin)
        return;
    // Commands from kCmdControllerBase through kCmdControllerNone map to controller = command -
    // kCmdControllerBase.
    if (command >= kCmdControllerBase && command <= kCmdControllerNone)
    {
        const int32_t controller = command - kCmdControllerBase;
        m_pPlugin->AssignController(parameter, controller);
    }
    else if (command == kCmdLearn && m_pEditor)
    {
        const bool selected = m_pEditor->GetCCMapSelection() == parameter;
        // Learn toggles: for the selected parameter it passes -1, which ends learning; otherwise
        // learning starts for this parameter.
        m_pEditor->ShowControllerMapFor(selected ? -1 : parameter);
    }
}

bool CVQ6LayerBase::PopupAssignMenu(int32_t x, int32_t y, int32_t parameter)
{
    // -1 means no parameter, so the click is reported as not handled.
    if (parameter == -1)
        return false;
    // With no menu or editor, the click is still consumed.
    if (!m_pAssignMenu || !m_pEditor)
        return true;
    PrepareAssignMenu(parameter);
    // Layer coordinates are scaled to the view: x = 100 at scale 1.5 is tracked at 150.
    const float scale = m_pEditor->GetViewScale();
    const int32_t command = m_pAssignMenu->Track(static_cast<int32_t>(static_cast<float>(x) * scale),
                                                 static_cast<int32_t>(static_cast<float>(y) * scale), m_pEditor);
    ApplyAssignCommand(command, parameter);
    return true;
}

bool CVQ6LayerBase::CreateMenus(CTgxPopupMenu*& menus, const MenuTableRow* rows, int32_t count)
{
    // As in BuildControls, an existing array is not replaced, and empty input gives false.
    if (menus || !rows || count <= 0)
        return false;
    menus = new (std::nothrow) CTgxPopupMenu[static_cast<size_t>(count)];
    if (!menus)
        return false;
    for (int32_t m = 0; m < count; ++m)
    {
        const MenuTableRow& row = rows[m];
        // A menu that fails to create ends the build with false; the earlier menus stay in the
        // array for DestroyMenuArray.
        if (!menus[m].Create())
            return false;
        for (int32_t k = 0; k < row.itemCount; ++k)
        {
            // Without item texts, every item is an empty string.
            const char* text = row.items ? row.items[k] : "";
            // An item "-" becomes a separator but still takes its command id.
            const bool separator = text && std::strcmp(text, "-") == 0;
            // Item k gets command baseCommand + k + 1, so no item uses baseCommand itself.
            menus[m].InsertItem(-1, row.baseCommand + k + 1, text,
                                separator ? CTgxPopupMenu::kItemSeparator : 0u);
            // A new column starts every itemsPerColumn items: with 12, items 12 and 24 open
            // columns; 0 keeps a single column.
            if (k > 0 && row.itemsPerColumn > 0 && k % row.itemsPerColumn == 0)
                menus[m].SetItemColumnBreak(k, true);
        }
    }
    return true;
}

void CVQ6LayerBase::DestroyMenuArray(CTgxPopupMenu*& menus, int32_t count)
{
    // count must be the number the array was created with.
    if (!menus)
        return;
    for (int32_t m = 0; m < count; ++m)
        menus[m].Destroy();
    delete[] menus;
    menus = nullptr;
}

// ---------------------------------------------------------------- dropped files

int32_t CVQ6LayerBase::GetDroppedFileKind(const char* path) const
{
    if (!path)
        return -1;
    // Only '/' separates folders here. The extension is what follows the last dot of the file
    // name, or the whole name when it has no dot.
    const char* slash = std::strrchr(path, '/');
    const char* name = slash ? slash + 1 : path;
    const char* dot = std::strrchr(name, '.');
    const char* extension = dot ? dot + 1 : name;
    // With a plugin, its own GetFileKind decides and the table below is not consulted.
    if (m_pPlugin)
        return m_pPlugin->GetFileKind(path);
    // While the browser is open only banks and all data are taken.
    const bool browserOpen = m_pPlugin && m_pPlugin->GetUiState(kUiBrowser) >= 0;
    for (const FileExtension& e : kExtensions)
    {
        // Case is ignored: "FXP" and "fxp" give the same kind.
        if (strcasecmp(extension, e.extension) != 0)
            continue;
        if (browserOpen && e.kind != kFileFxb && e.kind != kFileAllData)
            return -1;
        return e.kind;
    }
    return -1;
}

bool CVQ6LayerBase::ReadDroppedFile(int32_t kind, const char* path)
{
    if (!m_pPlugin)
        return false;
    switch (kind)
    {
    // The user's own load: an all-data image of an older size is asked about.
    case kFileProgram: return m_pPlugin->LoadProgramFile(path, false);
    // These four kinds share one data reader, which gets the kind passed through.
    case kFileAllData:
    case kFileBank:
    case kFileGlobal:
    case kFileControllerMap: return m_pPlugin->ReadDataFile(kind, path, false, SizeQuestion::Ask);
    case kFileFxb: return m_pPlugin->LoadChunkFile(path, false, false, SizeQuestion::Ask);
    case kFileFxp: return m_pPlugin->LoadChunkFile(path, true);
    // Unknown kinds read nothing.
    default: return false;
    }
}

bool CVQ6LayerBase::FindDroppableFile(const CTgxDropData* data) const
{
    if (!data)
        return false;
    // One file item with a known kind is enough; the other items are ignored.
    for (int32_t i = 0; i < data->GetCount(); ++i)
    {
        const TgxDropItem* item = data->GetItem(i);
        if (item && item->format == kTgxDropFile && GetDroppedFileKind(item->path) >= 0)
            return true;
    }
    return false;
}

bool CVQ6LayerBase::OnDragEnter(void* token, CTgxDropData* data, int32_t x, int32_t y, int32_t modifiers,
                                int32_t* effect)
{
    // Entering is judged the same way as moving over.
    return OnDragOver(token, data, x, y, modifiers, effect);
}

bool CVQ6LayerBase::OnDragOver(void*, CTgxDropData* data, int32_t, int32_t, int32_t, int32_t* effect)
{
    // Without a droppable file the drag is refused and effect is left as it is.
    if (!data || !FindDroppableFile(data))
        return false;
    if (effect)
        *effect = 1;
    return true;
}

bool CVQ6LayerBase::OnDrop(void*, CTgxDropData* data, int32_t, int32_t, int32_t, int32_t* effect)
{
    // FindDroppableFile also rejects null data, so data is not null from here on.
    if (!FindDroppableFile(data))
        return false;
    bool handled = false;
    for (int32_t i = 0; i < data->GetCount(); ++i)
    {
        const TgxDropItem* item = data->GetItem(i);
        if (!item || item->format != kTgxDropFile)
            continue;
        const int32_t kind = GetDroppedFileKind(item->path);
        if (kind < 0)
            continue;
        // A file that cannot be opened ends the drop; earlier ones stay loaded.
        {
            CTgxFile file;
            // The file is opened only as a test and is closed at the end of the block, before the
            // load.
            if (!file.Open(item->path, kTgxFileRead | kTgxFileBinary))
                break;
        }
        // A file counts as handled once it opens, even when the user then cancels its load.
        handled = true;
        // Each file is confirmed on its own; cancelling skips only that file.
        if (!Confirm(DropTitle(kind), "Are you sure?", kTgxMbOkCancel, kTgxMbIconInformation))
            continue;
        ReadDroppedFile(kind, item->path);
    }
    if (effect)
        *effect = handled ? 1 : 0;
    return handled;
}

}  // namespace VQ6
