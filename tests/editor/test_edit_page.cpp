// The edit page as the plugin shows it: the real editor opened by the test
// host into a window of the test on the X server.
// - One loop over every row of the control tables: a plugin-side change of
//   the bound parameter shows on the control after one idle tick, and a
//   gesture on the control (its keys) changes exactly that parameter by the
//   row's step through the plugin's edit path, nothing else.
// - Mouse gestures through the X server: a drag and a wheel notch on a knob,
//   a click on a switch.
// - Parameters without a control leave the page alone; the visibility table;
//   the tempo-sync knob swap; the virtual-patch bank swap.
// - Layout: every control lies inside one section of the panel and no two
//   controls shown together overlap, in every visibility state.
// - Screenshots of the page with a factory program at view scales 0.5 and 0.8.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "editor/VQ6LayerEdit.h"
#include "editor/VQ6VstEditor.h"
#include "editor/edit_page_layout.h"
#include "editor/edit_page_tables.h"
#include "editor/keyboard_controls.h"
#include "editor/synth_controls.h"
#include "editor/text_controls.h"
#include "framework/TgxBmp.h"
#include "framework/TgxCtrlWheel.h"
#include "framework/TgxInput.h"
#include "plugin/VQ6ParamTables.h"
#include "plugin/VQ6Records.h"
#include "plugin/VQ6SoundLibrary.h"
#include "tests/editor/draw_recorder.h"
#include "tests/editor/editor_screen.h"
#include "tests/framework/text_contrast.h"
#include "tonegen/TgEngine.h"
#include "values/param_value.h"

using namespace VQ6;
using namespace VQ6::test;

namespace {

class EditPage : public OpenedEditorScreen
{
protected:
    int Step(int type, int index) { return static_cast<int>(std::lround(Vst().GetParam(type, index, true))); }
    // The plugin's own rounding of a requested step.
    int Settled(int type, int index, int step)
    {
        if (type == kParamExtra)
        {
            const ParamInfo* row = FindParamInfo(type, index);
            return std::clamp(step, static_cast<int>(row->minimum), static_cast<int>(row->maximum));
        }
        return Vst().GetParamStep(type, index, Vst().GetParamValueFromStep(type, index, step));
    }
    // A change made elsewhere: the host for program parameters, the plugin's
    // setter for the extra values (which a host never sees).
    void SetFromOutside(int type, int index, int step)
    {
        if (type == kParamProgram)
            plugin->host.SetParameter(index, Vst().GetParamValueFromStep(type, index, step));
        else
            Vst().SetParamStep(type, index, step);
    }
    std::vector<int> Snapshot()
    {
        std::vector<int> out;
        for (int i = 0; i < 109; ++i)
            out.push_back(Step(kParamProgram, i));
        for (int i = 0; i < 4; ++i)
            out.push_back(Step(kParamExtra, i));
        return out;
    }
};

// ---------------------------------------------------------------- the row loop

std::string Name(int32_t kind, int32_t index)
{
    const char code[5] = {static_cast<char>(kind >> 24), static_cast<char>(kind >> 16), static_cast<char>(kind >> 8),
                          static_cast<char>(kind), 0};
    return std::string(code) + " " + std::to_string(index);
}

struct BoundRow
{
    int32_t kind;
    int32_t index;
    const ControlRow* row;
};

std::vector<BoundRow> ParameterRows()
{
    std::vector<BoundRow> rows;
    for (int32_t kind : {kCtlKnob, kCtlSelectKnob, kCtlSwitch, kCtlSlideSwitch, kCtlLed, kCtlEditText})
        for (int32_t i = 0; i < EditRowCount(kind); ++i)
        {
            const ControlRow* row = EditRowHeader(kind, i);
            if (row->editable && (row->type == kParamProgram || row->type == kParamExtra) && row->index >= 0)
                rows.push_back({kind, i, row});
        }
    return rows;
}

// The range of a control's value for its row.
void RangeOf(const BoundRow& b, int* lo, int* hi)
{
    *lo = 0;
    *hi = b.row->count - 1;
    if (b.kind == kCtlKnob)
    {
        const KnobRow& k = EditKnobRows()[static_cast<size_t>(b.index)];
        *lo = k.min;
        *hi = k.max;
    }
    else if (b.kind == kCtlEditText)
    {
        const EditTextRow& e = EditTextRows()[static_cast<size_t>(b.index)];
        *lo = e.min;
        *hi = e.max;
    }
    else if (b.kind == kCtlSwitch || b.kind == kCtlLed)
        *hi = 1;
}

bool IsKeyAssign(const BoundRow& b)
{
    return b.kind == kCtlSwitch && b.index >= kSwitchKeyAssignFirst && b.index < kSwitchKeyAssignFirst + 4;
}
bool IsPatchLed(const BoundRow& b)
{
    return b.kind == kCtlLed && (b.index == kLedPatchA || b.index == kLedPatchB);
}

// What the control shows of a step.
bool Shows(CVQ6LayerEdit* page, const BoundRow& b, int step)
{
    if (IsKeyAssign(b))
        return page->GetControl(kCtlSwitch, kSwitchKeyAssignFirst + step)->GetValue() == 1;
    if (IsPatchLed(b))
        return page->GetControl(kCtlLed, kLedPatchA + step)->GetValue() == 1 &&
               page->GetControl(kCtlLed, kLedPatchB - step)->GetValue() == 0;
    return page->GetControl(b.kind, b.index)->GetValue() == step;
}

TEST_F(EditPage, EveryRowShowsItsParameterAndItsGestureChangesExactlyThatParameter)
{
    const std::vector<BoundRow> rows = ParameterRows();
    ASSERT_GT(rows.size(), 100u);
    for (const BoundRow& b : rows)
    {
        const int type = b.row->type;
        const int index = b.row->index;
        SCOPED_TRACE(std::string("kind ") + static_cast<char>(b.kind >> 24) + static_cast<char>(b.kind >> 16) +
                     static_cast<char>(b.kind >> 8) + static_cast<char>(b.kind) + " row " + std::to_string(b.index) +
                     " parameter " + std::to_string(type) + ":" + std::to_string(index));
        CTgxControl* control = Control(b.kind, b.index);
        ASSERT_NE(control, nullptr);
        int lo = 0;
        int hi = 0;
        RangeOf(b, &lo, &hi);
        const int original = Step(type, index);

        // The gesture of the kind and the step it asks for, from a start value.
        int start = Settled(type, index, lo + (hi - lo) / 2);
        int32_t key = kTgxKeyUp;
        int requested = 0;
        if (b.kind == kCtlKnob)
            requested = std::min(start + EditKnobRows()[static_cast<size_t>(b.index)].keyStepCoarse, hi);
        else if (b.kind == kCtlEditText)
            requested = std::min(start + EditTextRows()[static_cast<size_t>(b.index)].keyStep, hi);
        else if (b.kind == kCtlSelectKnob || b.kind == kCtlSlideSwitch)
        {
            start = 0;
            requested = 1;
        }
        else if (IsKeyAssign(b))
        {
            key = kVQ6KeySpace;
            requested = b.index - kSwitchKeyAssignFirst;
            start = (requested + 1) % 4;
        }
        else if (IsPatchLed(b))
        {
            key = kVQ6KeySpace;
            requested = b.index - kLedPatchA;
            start = 1 - requested;
        }
        else
        {
            key = kVQ6KeySpace;
            start = 0;
            requested = 1;
        }

        // Changed elsewhere: the control shows it after one tick.
        SetFromOutside(type, index, start);
        Idle();
        ASSERT_EQ(Step(type, index), start);
        EXPECT_TRUE(Shows(page, b, start)) << "value " << control->GetValue() << ", step " << start;

        // The gesture changes exactly the bound parameter by the row's step.
        const std::vector<int> before = Snapshot();
        plugin->host.calls.clear();
        // Space is also a character: the control leaves it unhandled as a key.
        EXPECT_EQ(control->OnKeyDown(key, 0, 0), key != kVQ6KeySpace);
        const int expected = Settled(type, index, requested);
        EXPECT_NE(expected, start) << "the gesture must move the value";
        EXPECT_EQ(Step(type, index), expected);
        std::vector<int> after = Snapshot();
        const size_t slot = type == kParamProgram ? static_cast<size_t>(index) : static_cast<size_t>(109 + index);
        after[slot] = before[slot];
        EXPECT_EQ(after, before) << "only the bound parameter changes";
        // A program parameter reaches the host as automation.
        if (type == kParamProgram)
        {
            const auto automated = plugin->host.CallsWith(audioMasterAutomate);
            ASSERT_FALSE(automated.empty());
            EXPECT_EQ(automated.back().index, index);
        }
        // And the control follows at the next tick.
        Idle();
        EXPECT_TRUE(Shows(page, b, expected));

        // A knob also takes a wheel notch: down by its wheel step.
        if (b.kind == kCtlKnob)
        {
            const int step = EditKnobRows()[static_cast<size_t>(b.index)].step;
            EXPECT_TRUE(control->OnMouseWheel(nullptr, 50, 50, 1, -120, 0));
            EXPECT_EQ(Step(type, index), Settled(type, index, std::max(expected - step, lo)));
            Idle();
        }

        SetFromOutside(type, index, original);
        Idle(2);
    }
}

TEST_F(EditPage, EveryProgramParameterButTheHiddenOnesHasItsControl)
{
    for (int i = 0; i < 109; ++i)
    {
        const bool hidden = i == 57 || i == 95 || i >= 97;
        EXPECT_EQ(page->GetControlKindForParam(kParamProgram, i) == -1, hidden) << i;
    }
    // The exceptions of the reverse map.
    EXPECT_EQ(page->GetControlKindForParam(kParamProgram, 46), kCtlLed);
    EXPECT_EQ(page->GetControlIndexForParam(kParamProgram, 46), kLedMg1TempoSync);
    EXPECT_EQ(page->GetControlIndexForParam(kParamProgram, 52), kLedMg2TempoSync);
    EXPECT_EQ(page->GetControlIndexForParam(kParamProgram, 58), kSwitchKeyAssignFirst);
    EXPECT_EQ(page->GetControlIndexForParam(kParamExtra, 0), kLedPatchA);
    EXPECT_EQ(page->GetControlIndexForParam(kParamExtra, 1), kTextRiff);
    EXPECT_EQ(page->GetControlIndexForParam(kParamExtra, 2), kTextTranspose);
    const int ui[][2] = {{kUiMode, kButtonEdit},       {kUiBrowser, kButtonBrowser}, {kUiFileMode, kButtonFileMode},
                         {kUiCompare, kButtonCompare}, {kUiAudition, kButtonAudition},
                         {kUiChordMemoryEdit, kButtonChordEdit}};
    for (const auto& u : ui)
    {
        EXPECT_EQ(page->GetControlKindForParam(kParamUiState, u[0]), kCtlButton) << u[0];
        EXPECT_EQ(page->GetControlIndexForParam(kParamUiState, u[0]), u[1]) << u[0];
    }
    EXPECT_EQ(page->GetControlKindForParam(kParamGlobal, 0), -1);
    EXPECT_EQ(page->GetControlKindForParam(kParamFx1, 0), -1);
    // The MG Times knobs offer their MG frequency's controller and tool tip.
    EXPECT_EQ(page->GetToolTipParamIndex(kCtlKnob, kKnobMg1Times), 44);
    EXPECT_EQ(page->GetToolTipParamIndex(kCtlKnob, kKnobMg2Times), 50);
    EXPECT_EQ(page->GetToolTipParamIndex(kCtlKnob, 0), 0);

    // Every value control's range is its parameter's range of display steps.
    for (const BoundRow& b : ParameterRows())
    {
        if (b.kind == kCtlSwitch || b.kind == kCtlLed)
            continue;
        int lo = 0;
        int hi = 0;
        ParamStepRange(b.row->type, *FindParamInfo(b.row->type, b.row->index), lo, hi);
        CTgxControl* c = Control(b.kind, b.index);
        EXPECT_EQ(c->GetMin(), lo) << b.kind << " " << b.index;
        EXPECT_EQ(c->GetMax(), hi) << b.kind << " " << b.index;
    }
}

TEST_F(EditPage, ParametersWithoutAControlLeaveThePageAlone)
{
    auto values = [&] {
        std::vector<int> out;
        for (int32_t kind : {kCtlEditText, kCtlKnob, kCtlSelectKnob, kCtlSwitch, kCtlSlideSwitch, kCtlLed, kCtlButton})
            for (int32_t i = 0; i < EditRowCount(kind); ++i)
                if (!(kind == kCtlLed && i < 6))  // the voice lamps and MG meters live
                    out.push_back(Control(kind, i)->GetValue());
        return out;
    };
    Idle(2);
    const std::vector<int> before = values();
    for (int index : {57, 95, 97, 100, 108})
    {
        plugin->host.SetParameter(index, plugin->host.GetParameter(index) > 0.5f ? 0.1f : 0.9f);
        Idle();
        EXPECT_EQ(values(), before) << index;
    }
}

TEST_F(EditPage, TheNewFactoriesGiveEachKindItsRowsSettings)
{
    // Wheels at their rest values, springing back or not.
    auto* pitch = static_cast<CTgxCtrlWheel*>(Control(kCtlWheel, kWheelPitch));
    auto* modulation = static_cast<CTgxCtrlWheel*>(Control(kCtlWheel, kWheelModulation));
    EXPECT_EQ(pitch->GetValue(), 640);
    EXPECT_EQ(modulation->GetValue(), 0);
    EXPECT_EQ(pitch->GetMax(), 1270);
    EXPECT_EQ(pitch->m_rect.left, 171);
    EXPECT_EQ(pitch->m_rect.top, 1090);
    // The chord keyboard's view starts four octaves up.
    EXPECT_EQ(static_cast<CVQ6CtrlChordMemoryKeyboard*>(Control(kCtlChordMemory, 0))->GetBaseNote(), 48);
    // The keyboard covers its picture.
    EXPECT_EQ(Control(kCtlKeyboard, 0)->m_rect.Width(), kKeyboardWidth);
    EXPECT_EQ(Control(kCtlKeyboard, 0)->m_rect.Height(), kKeyboardHeight);
    // Edit texts: 16-pixel cells, one line plus 8 high, columns wide; text
    // entry and its filter only where the row allows typing.
    for (int32_t i = 0; i < kEditTextCount; ++i)
    {
        const EditTextRow& row = EditTextRows()[static_cast<size_t>(i)];
        auto* text = static_cast<trov::z7163::CVQ6CtrlEditText*>(Control(kCtlEditText, i));
        EXPECT_EQ(text->m_rect.Height(), 24) << i;
        EXPECT_EQ(text->m_rect.Width(), row.columns * SkinBitmap(row.fontSkin)->GetWidth()) << i;
        EXPECT_EQ(text->m_bEditable, row.textEntry != 0) << i;
        EXPECT_EQ(text->m_textColour, 0xFFC7DAEEu) << i;
        EXPECT_EQ(text->m_fontName, "Arial") << i;
    }
    auto* amount = static_cast<trov::z7163::CVQ6CtrlEditText*>(Control(kCtlEditText, 4));
    ASSERT_TRUE(amount->BeginEdit(""));
    for (int c : {'-', '5', 'x', '.', 'a', '5'})
        amount->OnChar(c);
    EXPECT_EQ(std::string(static_cast<const char*>(amount->GetText())), "-5.5");
    amount->CancelEdit();
    // The category switch: Arial 19, no key focus, dimmed to 0.3 when disabled.
    auto* category = static_cast<trov::z7163::CVQ6CtrlTextSwitch*>(Control(kCtlTextSwitch, 0));
    EXPECT_EQ(category->m_labelFont, "Arial");
    EXPECT_EQ(category->m_fLabelSize, 19.0f);
    EXPECT_FALSE(category->m_bKeyFocusOnClick);
    EXPECT_FLOAT_EQ(category->m_fDisabledOpacity, 0.3f);
    // A factory called again for a kind that exists fails and keeps the first array.
    CTgxCtrlWheel* again = pitch;
    EXPECT_FALSE(page->CreateWheels(again, EditWheelBlocks().data(), {}, kEditWheelCount, kCtlWheel));
    EXPECT_EQ(again, pitch);
}

// ---------------------------------------------------------------- mouse gestures on the X server

TEST_F(EditPage, AMouseDragAWheelNotchAndAClickEditThroughTheServer)
{
    XRaiseWindow(dpy, parent);
    Idle(2);
    // Resonance (knob 19, parameter 25): a drag upwards raises it.
    const KnobRow& knob = EditKnobRows()[19];
    SetFromOutside(kParamProgram, 25, 500);
    Idle();
    int sx = 0;
    int sy = 0;
    ToScreenRaised(child, knob.x + 50, knob.y + 50, &sx, &sy);
    XTestFakeMotionEvent(dpy, -1, sx, sy, 0);
    XTestFakeButtonEvent(dpy, 1, 1, 0);
    XSync(dpy, 0);
    for (int d = 1; d <= 10; ++d)
    {
        XTestFakeMotionEvent(dpy, -1, sx, sy - 4 * d, 0);
        XSync(dpy, 0);
        Idle();
    }
    XTestFakeButtonEvent(dpy, 1, 0, 0);
    XSync(dpy, 0);
    // The drag is one edit for the host, begun and ended around its steps
    // (the end comes with the release, after every motion).
    EXPECT_TRUE(IdleUntil([&] { return !plugin->host.CallsWith(audioMasterEndEdit).empty(); }));
    EXPECT_GT(Step(kParamProgram, 25), 500);
    const auto begun = plugin->host.CallsWith(audioMasterBeginEdit);
    ASSERT_FALSE(begun.empty());
    EXPECT_EQ(begun.front().index, 25);
    EXPECT_EQ(plugin->host.CallsWith(audioMasterEndEdit).back().index, 25);
    const int dragged = Step(kParamProgram, 25);
    EXPECT_TRUE(IdleUntil([&] { return Control(kCtlKnob, 19)->GetValue() == dragged; }));

    // A wheel notch down lowers it by the knob's wheel step.
    Click(child, knob.x + 50, knob.y + 50, 5);
    EXPECT_TRUE(IdleUntil([&] { return Step(kParamProgram, 25) == dragged - knob.step; }))
        << Step(kParamProgram, 25) << " after " << dragged;

    // A click on the VCO Modulation switch (switch 0, parameter 36) toggles it.
    const ControlRow& sw = EditSwitchRows()[0];
    const int was = Step(kParamProgram, 36);
    Click(child, sw.x + 28, sw.y + 45);
    EXPECT_TRUE(IdleUntil([&] { return Step(kParamProgram, 36) == (was ^ 1); }));
    EXPECT_TRUE(IdleUntil([&] { return Control(kCtlSwitch, 0)->GetValue() == (was ^ 1); }));
}

TEST_F(EditPage, AnEditShowsTheToolTipAtItsRowsPointWhenTheOptionIsOn)
{
    Vst().SetGlobalParamStep(kParamOption, 1, 1);
    Idle();
    CTgxControl* knob = Control(kCtlKnob, kKnobMg1Times);
    SetFromOutside(kParamProgram, 46, 1);
    Idle(2);
    SetFromOutside(kParamProgram, 48, 500);
    Idle();
    knob->OnKeyDown(kTgxKeyUp, 0, 0);
    Idle(2);
    EXPECT_TRUE(editor->IsToolTipShown());
    EXPECT_EQ(editor->GetToolTipParamType(), kParamProgram);
    EXPECT_EQ(editor->GetToolTipParamIndex(), 48);
    // The pointer over the panel's background takes it away.
    page->OnMouseMove(nullptr, 10, 10, 0);
    Idle(2);
    EXPECT_FALSE(editor->IsToolTipShown());

    // Off: an edit asks for none.
    Vst().SetGlobalParamStep(kParamOption, 1, 0);
    Idle();
    Control(kCtlKnob, 19)->OnKeyDown(kTgxKeyUp, 0, 0);
    Idle(2);
    EXPECT_FALSE(editor->IsToolTipShown());
}

TEST_F(EditPage, TheProgramDisplayShowsTheSoundAndItsFieldEndsAtTheLastSound)
{
    ASSERT_TRUE(Vst().LoadFactoryProgram(3));
    Idle(2);
    editor->UpdateAllLayers(true);
    CTgxControl* name = Control(kCtlEditText, kTextProgramName);
    char expected[64] = {};
    Vst().GetSoundName(0, 0, expected, true);
    EXPECT_EQ(std::string(static_cast<const char*>(name->GetText())), expected);
    EXPECT_EQ(name->GetValue(), Vst().GetCurrentSound());
    const trov::z7163::SoundDatasource* list = Vst().GetSoundList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(name->GetMax(), std::max(0, list->GetSoundCount() - 1));
    char tag[CVQ6Vst::kTagNameSize] = {};
    Vst().GetCurrentTagName(tag);
    EXPECT_EQ(std::string(static_cast<const char*>(Control(kCtlTextSwitch, 0)->GetText())),
              std::string("Category : ") + tag);
    EXPECT_EQ(std::string(static_cast<const char*>(Control(kCtlEditText, kTextModified)->GetText())),
              Vst().IsModified() ? "*" : " ");
}

TEST_F(EditPage, LampsFollowTheVoicesAndTheMgLevelsInTwoColours)
{
    // MG 1 free, MG 2 following the tempo.
    SetFromOutside(kParamProgram, 46, 0);
    SetFromOutside(kParamProgram, 52, 1);
    plugin->NoteOn(60, 100);
    plugin->NoteOn(64, 100);
    for (int block = 0; block < 6; ++block)
    {
        plugin->Render(512);
        Idle();
        auto* tg = Vst().GetToneGenerator();
        ASSERT_NE(tg, nullptr);
        EXPECT_EQ(Control(kCtlLed, kLedMg1Meter)->GetValue(), trov::z7163::Quantize(tg->GetMg1Level(), 8, 0));
        EXPECT_EQ(Control(kCtlLed, kLedMg2Meter)->GetValue(), trov::z7163::Quantize(tg->GetMg2Level(), 8, 0) + 8);
        for (int v = 0; v < 4; ++v)
            EXPECT_EQ(Control(kCtlLed, v)->GetValue(), Vst().GetVoiceActivity(v)) << v;
    }
    int active = 0;
    for (int v = 0; v < 4; ++v)
        active += Control(kCtlLed, v)->GetValue();
    EXPECT_GT(active, 0) << "two held notes light a voice lamp";
}

TEST_F(EditPage, KeyFocusIsGivenToTheRowsThatTakeItAndTakenFromAll)
{
    Vst().EditorLink().DisableKeyFocus();
    Idle();
    for (int32_t kind : {kCtlEditText, kCtlKnob, kCtlSwitch, kCtlLed, kCtlWheel, kCtlKeyboard})
        for (int32_t i = 0; i < EditRowCount(kind); ++i)
            EXPECT_FALSE(Control(kind, i)->m_bKeyFocusOnClick) << Name(kind, i);
    Vst().EditorLink().EnableKeyFocus();
    Idle();
    for (int32_t kind : {kCtlEditText, kCtlKnob, kCtlSwitch, kCtlLed, kCtlWheel, kCtlKeyboard})
        for (int32_t i = 0; i < EditRowCount(kind); ++i)
            EXPECT_EQ(Control(kind, i)->m_bKeyFocusOnClick, page->TakesKeyFocus(kind, i)) << Name(kind, i);
    EXPECT_TRUE(Control(kCtlKnob, 0)->m_bKeyFocusOnClick);
    EXPECT_FALSE(Control(kCtlSwitch, kSwitchKeyAssignFirst)->m_bKeyFocusOnClick);
    EXPECT_TRUE(Control(kCtlWheel, 0)->m_bKeyFocusOnClick);
}

// ---------------------------------------------------------------- visibility

struct PageState
{
    const char* name;
    int chordEdit, keyAssign, fileMode, riffEdit, infoEdit, bank, mg1Sync, mg2Sync, arp;
};
constexpr PageState kStates[] = {
    {"plain", 0, 3, 0, 0, 0, 0, 0, 0, 0},
    {"tempo sync and bank B", 0, 3, 0, 0, 0, 1, 1, 1, 0},
    {"file mode", 0, 3, 1, 0, 0, 0, 0, 1, 0},
    {"riff edit", 0, 3, 0, 1, 0, 0, 0, 0, 1},
    {"info edit", 0, 3, 0, 0, 1, 0, 0, 0, 0},
    {"riff and info edit", 0, 3, 0, 1, 1, 0, 0, 0, 0},
    {"chord memory mode", 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {"chord edit", 1, 0, 0, 1, 1, 0, 0, 0, 0},
    {"chord edit flag in another mode", 1, 2, 0, 0, 0, 1, 0, 0, 0},
};

// Sets the state. The plugin keeps riff edit, info edit and file mode
// exclusive (the later one wins), and the page ends a chord edit when the
// mode is not CHORD MEMORY: ReadState answers the state as it became.
void ApplyState(CVQ6Vst& vst, const PageState& s)
{
    vst.SetParamStep(kParamProgram, 58, s.keyAssign);
    vst.SetUiState(kUiChordMemoryEdit, s.chordEdit, true);
    vst.SetUiState(kUiFileMode, s.fileMode, true);
    vst.SetUiState(kUiAuditionRiffEdit, s.riffEdit, true);
    vst.SetUiState(kUiProgramInfoEdit, s.infoEdit, true);
    vst.SetParamStep(kParamExtra, 0, s.bank);
    vst.SetParamStep(kParamProgram, 46, s.mg1Sync);
    vst.SetParamStep(kParamProgram, 52, s.mg2Sync);
    vst.SetParamStep(kParamProgram, 62, s.arp);
}
PageState ReadState(CVQ6Vst& vst, const PageState& s)
{
    PageState now = s;
    now.chordEdit = vst.GetUiState(kUiChordMemoryEdit);
    now.fileMode = vst.GetUiState(kUiFileMode);
    now.riffEdit = vst.GetUiState(kUiAuditionRiffEdit);
    now.infoEdit = vst.GetUiState(kUiProgramInfoEdit);
    return now;
}

// The texts and the dimmed pictures (as "x,y at opacity") the page draws
// over its background, through a recording context.
struct Drawn
{
    std::vector<std::string> texts, overlays;
};
Drawn DrawnLabels(CVQ6LayerEdit& page)
{
    brevilon::test::DrawRecorder rec(kEditorWidth, kEditorHeight);
    {
        CTgxUiLock guard;
        page.DrawLabels(&rec);
    }
    Drawn d;
    for (const std::string& call : rec.Take())
    {
        if (call.rfind("Text '", 0) == 0)
            d.texts.push_back(call.substr(6, call.find('\'', 6) - 6));
        else if (call.rfind("BitmapAlpha ", 0) == 0)
        {
            const std::string place = call.substr(12, call.find(' ', 12) - 12);
            d.overlays.push_back(place + " at " + call.substr(call.rfind(' ') + 1));
        }
    }
    return d;
}
std::string Overlay(const PanelPlace& place, const char* opacity)
{
    return std::to_string(place.x) + "," + std::to_string(place.y) + " at " + opacity;
}

TEST_F(EditPage, ControlsShowAndEnableByTheVisibilityRules)
{
    for (const PageState& wanted : kStates)
    {
        SCOPED_TRACE(wanted.name);
        ApplyState(Vst(), wanted);
        Idle(2);
        const PageState s = ReadState(Vst(), wanted);
        auto shown = [&](int32_t kind, int32_t i) { return Control(kind, i)->IsVisible(); };
        auto enabled = [&](int32_t kind, int32_t i) { return Control(kind, i)->IsEnabled(); };
        EXPECT_EQ(shown(kCtlKnob, kKnobMg1Frequency), !s.mg1Sync);
        EXPECT_EQ(shown(kCtlKnob, kKnobMg1Times), s.mg1Sync != 0);
        EXPECT_EQ(enabled(kCtlEditText, kTextMg1BaseNote), s.mg1Sync != 0);
        EXPECT_EQ(shown(kCtlKnob, kKnobMg2Frequency), !s.mg2Sync);
        EXPECT_EQ(shown(kCtlKnob, kKnobMg2Times), s.mg2Sync != 0);
        EXPECT_EQ(enabled(kCtlEditText, kTextMg2BaseNote), s.mg2Sync != 0);
        for (int i = 0; i < 12; ++i)
        {
            EXPECT_EQ(shown(kCtlEditText, 2 + i), s.bank == 0) << i;
            EXPECT_EQ(shown(kCtlEditText, 14 + i), s.bank == 1) << i;
        }
        EXPECT_EQ(shown(kCtlButton, kButtonUtility), !s.chordEdit);
        for (int b : {kButtonCompare, kButtonFileMode, kButtonWrite})
            EXPECT_EQ(enabled(kCtlButton, b), !s.chordEdit) << b;
        for (int b : {kButtonLoad, kButtonSave, kButtonFileCancel})
            EXPECT_EQ(shown(kCtlButton, b), s.fileMode && !s.chordEdit) << b;
        const bool riff = s.riffEdit && !s.chordEdit && !s.fileMode;
        EXPECT_EQ(shown(kCtlEditText, kTextRiff), riff);
        EXPECT_EQ(shown(kCtlEditText, kTextTranspose), riff);
        EXPECT_EQ(shown(kCtlButton, kButtonRiffNext), riff);
        const bool info = s.infoEdit && !s.chordEdit && !s.fileMode && !riff;
        EXPECT_EQ(shown(kCtlEditText, kTextInfo1), info);
        EXPECT_EQ(shown(kCtlEditText, kTextInfo2), info);
        const bool chord = s.chordEdit && s.keyAssign == 0;
        EXPECT_EQ(shown(kCtlChordMemory, 0), chord);
        EXPECT_EQ(shown(kCtlEditText, kTextNote), chord);
        for (int b = kButtonChordOk; b <= kButtonOctaveDown; ++b)
            EXPECT_EQ(shown(kCtlButton, b), chord) << b;
        EXPECT_EQ(shown(kCtlTextSwitch, 0), !chord);
        EXPECT_EQ(shown(kCtlEditText, kTextProgramName), !chord);
        EXPECT_EQ(shown(kCtlButton, kButtonChordEdit), !chord);
        EXPECT_EQ(shown(kCtlButton, kButtonNext), !chord && !riff);
        EXPECT_EQ(enabled(kCtlButton, kButtonChordEdit), !s.chordEdit && s.keyAssign == 0);
        EXPECT_EQ(enabled(kCtlSwitch, kSwitchKeyAssignHold), !s.arp);
        // The key-assign switches show the mode as a group.
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(Control(kCtlSwitch, kSwitchKeyAssignFirst + k)->GetValue(), k == s.keyAssign ? 1 : 0) << k;

        // What the page draws over its background: the texts, and the
        // pictures it dims (the times scales unless synced, the Hold note).
        std::vector<std::string> texts = {s.chordEdit ? "Chord Edit" : "Main Edit"};
        if (s.fileMode)
            texts.push_back("(File)");
        if (riff)
            texts.insert(texts.end(), {"Audition Riff :", "Transpose :"});
        else if (info)
            texts.insert(texts.end(), {"Author :", "Type :"});
        if (s.chordEdit)
            texts.push_back("OCTAVE");
        std::vector<std::string> overlays;
        for (int m = 0; m < 2; ++m)
            overlays.push_back(Overlay(kEditScaleTimesPlaces[m], (m == 0 ? s.mg1Sync : s.mg2Sync) ? "0.80" : "0.25"));
        if (s.arp)
            overlays.push_back(Overlay(kEditDisabledHoldPlace, "0.25"));
        const Drawn drawn = DrawnLabels(*page);
        EXPECT_EQ(drawn.texts, texts);
        EXPECT_EQ(drawn.overlays, overlays);
    }
    // The global mode's title.
    Vst().SetUiState(kUiMode, 1, true);
    EXPECT_EQ(DrawnLabels(*page).texts.at(0), "Global");
    Vst().SetUiState(kUiMode, 0, true);
}

TEST_F(EditPage, TempoSyncFromMidiSwapsTheFrequencyKnobForTheTimesKnob)
{
    SetFromOutside(kParamProgram, 46, 0);
    Idle(2);
    ASSERT_TRUE(Control(kCtlKnob, kKnobMg1Frequency)->IsVisible());
    ASSERT_FALSE(Control(kCtlKnob, kKnobMg1Times)->IsVisible());
    Vst().AssignController(46, 80);
    plugin->host.SendMidi({{0, 0xB0, 80, 127}});
    plugin->Render(256);
    Idle();
    EXPECT_EQ(Step(kParamProgram, 46), 1);
    EXPECT_FALSE(Control(kCtlKnob, kKnobMg1Frequency)->IsVisible());
    EXPECT_TRUE(Control(kCtlKnob, kKnobMg1Times)->IsVisible());
    EXPECT_TRUE(Control(kCtlEditText, kTextMg1BaseNote)->IsEnabled());
    EXPECT_EQ(Control(kCtlLed, kLedMg1TempoSync)->GetValue(), 1);
    // The Times knob takes the frequency knob's place.
    EXPECT_EQ(Control(kCtlKnob, kKnobMg1Times)->m_rect.left, Control(kCtlKnob, kKnobMg1Frequency)->m_rect.left);
    EXPECT_EQ(Control(kCtlKnob, kKnobMg1Times)->m_rect.top, Control(kCtlKnob, kKnobMg1Frequency)->m_rect.top);
    // MG 2 stays as it was.
    EXPECT_TRUE(Control(kCtlKnob, kKnobMg2Frequency)->IsVisible());

    plugin->host.SendMidi({{0, 0xB0, 80, 0}});
    plugin->Render(256);
    Idle();
    EXPECT_TRUE(Control(kCtlKnob, kKnobMg1Frequency)->IsVisible());
    EXPECT_FALSE(Control(kCtlKnob, kKnobMg1Times)->IsVisible());
}

TEST_F(EditPage, VirtualPatchBankBShowsRoutingsFiveToEightInThePlacesOfOneToFour)
{
    for (int n = 0; n < 8; ++n)
        Vst().SetParamStep(kParamProgram, 80 + n, 100 * (n + 1));
    Vst().SetParamStep(kParamExtra, 0, 1);
    Idle();
    EXPECT_EQ(Control(kCtlLed, kLedPatchA)->GetValue(), 0);
    EXPECT_EQ(Control(kCtlLed, kLedPatchB)->GetValue(), 1);
    for (int r = 0; r < 4; ++r)
    {
        CTgxControl* shown = Control(kCtlEditText, 14 + 3 * r + 2);
        CTgxControl* hidden = Control(kCtlEditText, 2 + 3 * r + 2);
        EXPECT_TRUE(shown->IsVisible());
        EXPECT_FALSE(hidden->IsVisible());
        EXPECT_EQ(shown->m_rect.left, hidden->m_rect.left);
        EXPECT_EQ(shown->m_rect.top, hidden->m_rect.top);
        EXPECT_EQ(shown->GetValue(), 100 * (r + 5));
        EXPECT_EQ(std::string(static_cast<const char*>(shown->GetText())),
                  "+0" + std::to_string(r + 5) + ".00") << r;
    }
    // A press on LED A goes back to the first bank.
    Control(kCtlLed, kLedPatchA)->OnKeyDown(kVQ6KeySpace, 0, 0);
    EXPECT_EQ(Step(kParamExtra, 0), 0);
    Idle();
    EXPECT_EQ(Control(kCtlLed, kLedPatchA)->GetValue(), 1);
    EXPECT_TRUE(Control(kCtlEditText, 4)->IsVisible());
    EXPECT_FALSE(Control(kCtlEditText, 16)->IsVisible());
}

TEST_F(EditPage, KeyAssignAwayFromChordMemoryEndsAChordEdit)
{
    Vst().SetParamStep(kParamProgram, 58, 0);
    Idle();
    const std::vector<uint8_t> kept(Vst().GetChordMemoryRecord(), Vst().GetChordMemoryRecord() + 128);
    Vst().SetUiState(kUiChordMemoryEdit, 1, true);
    Vst().SetChordMemoryNote(70, kept[70] ? 0 : 127);
    Idle();
    ASSERT_TRUE(Control(kCtlChordMemory, 0)->IsVisible());
    // The chord keyboard shows the chord memory's notes.
    auto* keys = static_cast<CVQ6CtrlChordMemoryKeyboard*>(Control(kCtlChordMemory, 0));
    const uint8_t* chord = Vst().GetChordMemoryRecord();
    for (int n = 0; n < 128; ++n)
        EXPECT_EQ(keys->IsNoteOn(n), chord[n] != 0) << n;
    Control(kCtlSwitch, kSwitchKeyAssignFirst + 3)->OnKeyDown(kVQ6KeySpace, 0, 0);
    EXPECT_EQ(Step(kParamProgram, 58), 3);
    Idle(2);
    EXPECT_EQ(Vst().GetUiState(kUiChordMemoryEdit), 0);
    EXPECT_EQ(std::vector<uint8_t>(Vst().GetChordMemoryRecord(), Vst().GetChordMemoryRecord() + 128), kept);
    EXPECT_FALSE(Control(kCtlChordMemory, 0)->IsVisible());
}

// ---------------------------------------------------------------- layout

bool Inside(const TgxRect& r, const PanelArea& a)
{
    return r.left >= a.x && r.top >= a.y && r.right <= a.x + a.w && r.bottom <= a.y + a.h;
}
bool Overlap(const TgxRect& a, const TgxRect& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

TEST_F(EditPage, EveryControlLiesInItsSectionAndNoTwoShownControlsOverlap)
{
    // A lamp shows a window of its strip no wider than the strip.
    for (int32_t i = 0; i < kEditLedCount; ++i)
    {
        const SizedRow& row = EditLedRows()[static_cast<size_t>(i)];
        const CTgxBmp* strip = SkinBitmap(EditRowSkin(kCtlLed, i));
        ASSERT_NE(strip, nullptr);
        EXPECT_LE(row.w, strip->GetWidth()) << i;
        EXPECT_EQ(Control(kCtlLed, i)->m_rect.Width(), row.w > 0 ? row.w : strip->GetWidth()) << i;
    }
    for (const PageState& s : kStates)
    {
        SCOPED_TRACE(s.name);
        ApplyState(Vst(), s);
        Idle(2);
        struct Placed
        {
            std::string name;
            TgxRect rect;
        };
        std::vector<Placed> shown;
        for (int32_t kind : {kCtlEditText, kCtlKnob, kCtlSelectKnob, kCtlSwitch, kCtlTextSwitch, kCtlSlideSwitch,
                             kCtlButton, kCtlLed, kCtlGhost, kCtlWheel, kCtlKeyboard, kCtlChordMemory})
            for (int32_t i = 0; i < EditRowCount(kind); ++i)
            {
                CTgxControl* c = Control(kind, i);
                ASSERT_NE(c, nullptr) << Name(kind, i);
                // Ghosts are never drawn but take clicks: they count.
                if (!c->IsVisible() && kind != kCtlGhost)
                    continue;
                const TgxRect r = c->m_rect;
                EXPECT_GT(r.Width(), 0) << Name(kind, i);
                EXPECT_GT(r.Height(), 0) << Name(kind, i);
                const bool placed = std::any_of(std::begin(kEditPanelSections), std::end(kEditPanelSections),
                                                [&](const PanelSection& p) { return Inside(r, p.area); });
                EXPECT_TRUE(placed) << Name(kind, i) << " at " << r.left << "," << r.top << " " << r.Width() << "x"
                                    << r.Height() << " lies in no section";
                shown.push_back({Name(kind, i), r});
            }
        for (size_t a = 0; a < shown.size(); ++a)
            for (size_t b = a + 1; b < shown.size(); ++b)
                EXPECT_FALSE(Overlap(shown[a].rect, shown[b].rect)) << shown[a].name << " overlaps " << shown[b].name;
    }
}

// ---------------------------------------------------------------- screenshots

TEST_F(EditPage, ScreenshotsWithAFactoryProgram)
{
    ASSERT_TRUE(Vst().LoadFactoryProgram(7));
    for (int scaling : {2, 5})
    {
        editor->SetViewScalingIndex(scaling);
        Idle(3);
        int w = 0;
        int h = 0;
        WindowSize(&w, &h);
        ASSERT_GT(w, 0);
        ASSERT_GT(h, 0);
        XWindowAttributes attributes{};
        ASSERT_TRUE(IdleUntil([&] {
            XGetWindowAttributes(dpy, child, &attributes);
            return attributes.width == w && attributes.height == h;
        }));
        editor->UpdateAllLayers(true);
        editor->RedrawAll(true);
        const std::vector<uint32_t> pixels = Grab(child, w, h);
        ASSERT_EQ(pixels.size(), static_cast<size_t>(w) * h);
        const int percent = static_cast<int>(CVQ6VstEditor::ViewScaleOf(scaling) * 100 + 0.5f);
        WriteScreenshot("edit_page_factory_program_scale_" + std::to_string(percent) + ".png", w, h, pixels);
    }

    // The other face of the page at 0.8: tempo sync, the second bank of
    // routings, the arpeggiator on (Hold's note) and the audition riff fields.
    ApplyState(Vst(), {"review", 0, 3, 0, 1, 0, 1, 1, 1, 1});
    Idle(2);
    editor->UpdateAllLayers(true);
    editor->RedrawAll(true);
    int w = 0;
    int h = 0;
    WindowSize(&w, &h);
    const std::vector<uint32_t> pixels = Grab(child, w, h);
    ASSERT_EQ(pixels.size(), static_cast<size_t>(w) * h);
    WriteScreenshot("edit_page_sync_bank_b_arp_riff.png", w, h, pixels);
}

}  // namespace

// ---------------------------------------------------------------- the routing rows on screen

namespace {

// Pixels of the edit texts' light text colour in a control's rectangle of a
// frame grabbed at the editor's scale: a shown text has dozens, an empty
// display none.
int TextPixelsIn(const std::vector<uint32_t>& pixels, int w, int h, const CTgxControl* c, float scale)
{
    const int l = std::max(0, static_cast<int>(static_cast<float>(c->m_rect.left) * scale));
    const int t = std::max(0, static_cast<int>(static_cast<float>(c->m_rect.top) * scale));
    const int r = std::min(w, static_cast<int>(static_cast<float>(c->m_rect.right) * scale));
    const int b = std::min(h, static_cast<int>(static_cast<float>(c->m_rect.bottom) * scale));
    int count = 0;
    for (int y = t; y < b; ++y)
        for (int x = l; x < r; ++x)
        {
            const uint32_t p = pixels[static_cast<size_t>(y) * w + x];
            const int red = (p >> 16) & 0xFF, green = (p >> 8) & 0xFF, blue = p & 0xFF;
            if (red > 110 && green > 120 && blue > 130)
                ++count;
        }
    return count;
}

}  // namespace

// The routing rows are drawn at every full refresh: at open, after the window
// is hidden and shown again, after a size change and after a bank switch, the
// rows of the shown bank carry text in the frame on screen.
TEST_F(EditPage, TheRoutingRowsAreOnScreenAfterEveryFullRefresh)
{
    // As a host runs it: with the editor's idle thread, which presents what
    // the server asks to have drawn again.
    plugin->host.Dispatch(effEditClose);
    child = OpenEditor(true);
    ASSERT_NE(child, 0u);
    page = editor->GetEditPage();
    // Each event's frame is given the time a loaded server takes (its
    // exposures arrive when they do); blank rows never fill in.
    auto rowsShown = [&](const char* when) {
        int w = 0;
        int h = 0;
        std::vector<int> counts(12, 0);
        auto measure = [&] {
            const int bank = Step(kParamExtra, 0);
            WindowSize(&w, &h);
            XWindowAttributes attributes{};
            XGetWindowAttributes(dpy, child, &attributes);
            if (attributes.width != w || attributes.height != h || attributes.map_state != IsViewable)
                return false;
            const std::vector<uint32_t> pixels = Grab(child, w, h);
            if (pixels.size() != static_cast<size_t>(w) * h)
                return false;
            for (int row = 0; row < 12; ++row)
                counts[static_cast<size_t>(row)] = TextPixelsIn(
                    pixels, w, h, Control(kCtlEditText, kTextFirstPatchRow + 12 * bank + row), editor->GetViewScale());
            return std::all_of(counts.begin(), counts.end(), [](int n) { return n > 6; });
        };
        for (int attempt = 0; attempt < 200 && !measure(); ++attempt)
        {
            Idle();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        const int bank = Step(kParamExtra, 0);
        for (int row = 0; row < 12; ++row)
            EXPECT_GT(counts[static_cast<size_t>(row)], 6)
                << when << ": routing row " << row / 3 + 1 + 4 * bank << " field " << row % 3;
    };
    rowsShown("at open");

    XUnmapWindow(dpy, parent);
    XSync(dpy, False);
    Idle(3);
    XMapWindow(dpy, parent);
    XSync(dpy, False);
    rowsShown("after hiding and showing the window");

    editor->SetViewScalingIndex(5);
    rowsShown("after a size change");

    Vst().SetParamStep(kParamExtra, 0, 1);
    rowsShown("after switching to bank B");
    Vst().SetParamStep(kParamExtra, 0, 0);
    rowsShown("after switching back to bank A");
}

// Every edit text that shows text on the page (program name, routings,
// tempo and base-note fields) reads at WCAG's 4.5:1 or better as drawn.
TEST_F(EditPage, EveryShownTextReadsAtFourAndAHalfToOne)
{
    ASSERT_TRUE(Vst().LoadFactoryProgram(7));
    Vst().SetParamStep(kParamProgram, 46, 1);  // MG 1 follows the tempo: its base-note field is enabled
    int w = 0;
    int h = 0;
    WindowSize(&w, &h);
    Idle(3);
    editor->RedrawAll(true);
    const std::vector<uint32_t> pixels = Grab(child, w, h);
    ASSERT_EQ(pixels.size(), static_cast<size_t>(w) * h);
    const float scale = editor->GetViewScale();
    int measured = 0;
    for (int32_t i = 0; i < EditRowCount(kCtlEditText); ++i)
    {
        const CTgxControl* c = Control(kCtlEditText, i);
        const char* text = static_cast<const char*>(c->GetText());
        if (!c->IsVisible() || !c->IsEnabled() || !text || !*text || std::string(text) == " ")
            continue;
        const brevilon::test::DrawnText drawn = brevilon::test::MeasureDrawnText(
            pixels, w, static_cast<int>(c->m_rect.left * scale), static_cast<int>(c->m_rect.top * scale),
            static_cast<int>(c->m_rect.right * scale), static_cast<int>(c->m_rect.bottom * scale));
        EXPECT_GE(drawn.ratio, 4.5) << "edit text " << i << " \"" << text << "\"" << std::hex << " ink " << drawn.ink
                                    << " on " << drawn.ground;
        ++measured;
    }
    EXPECT_GE(measured, 15);
}
