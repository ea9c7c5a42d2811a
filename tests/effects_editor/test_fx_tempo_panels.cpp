// The effect types' own panels in a window in memory, the effect editor
// attached to it as the synthesizer's editor attaches it and building each
// type's panel at its idle. Every registered panel is built in both slots
// (layout variants): its controls lie inside the panel and apart, and one
// mouse gesture on each of them, sent as window messages, reaches the unit's
// parameter and comes back to the control. Then the modulation, delay and
// reverb panels' tables: scales, tempo-sync switching, the base-note and
// times menus with their display texts, hint anchors per class and slot,
// rings and the reverb kind lamps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "effects/unit/fx_types.h"
#include "effects/unit/fx_vst.h"
#include "effects_editor/fx_control_layer.h"
#include "effects_editor/fx_kinetra_layer.h"
#include "effects_editor/fx_vst_editor.h"
#include "effects_editor/panels/fx_tempo_panel.h"
#include "effects_editor/panels/fx_type_panel.h"
#include "effects_editor/fx_panel_controls.h"
#include "framework/TgxCtrlCharLcd.h"
#include "framework/TgxCtrlEqGraph.h"
#include "framework/TgxCtrlKnob.h"
#include "framework/TgxPopupMenu.h"
#include "framework/TgxUtil.h"
#include "tests/effects/unit/fx_unit_kit.h"
#include "tests/framework/control_kit.h"
#include "tests/framework/scripted_menu_tracker.h"
#include "values/param_value.h"

using namespace brevilon::test;
using namespace trov::z7163;
using namespace trov::z7163::test;
using brevilon::window::MouseKind;

namespace {

constexpr int kWindowW = 900;
constexpr int kWindowH = 200;

FxUnitParts EditorParts()
{
    FxUnitParts parts;
    parts.createEditor = [](CZ7163FxVst* unit) -> AEffEditor* { return new CZ7163FxVstEditor(unit); };
    return parts;
}

int32_t Code(const char* s)
{
    return FourCc(s);
}

bool IsCommonKind(int32_t kind)
{
    return kind == kFxKindDryWet || kind == kFxKindFader || kind == kFxKindOnOff || kind == kFxKindMeter ||
           kind == kFxKindLcd || kind == kFxKindProgramButton;
}

std::string KindText(int32_t kind)
{
    const char s[5] = {char(kind >> 24), char(kind >> 16), char(kind >> 8), char(kind), 0};
    return s;
}

// One effect unit with its editor attached to a window in memory at (0, 0).
class Bench
{
public:
    explicit Bench(int variant)
    {
        window.CreateRootLayer();
        Unit().setParameter(13, variant ? 1.0f : 0.0f);
        Editor().Attach(0, 0, nullptr, window.GetRootLayer(), &window);
    }
    ~Bench() { Editor().Detach(); }

    CZ7163FxVst& Unit() { return unit.Unit(); }
    CZ7163FxVstEditor& Editor() { return *dynamic_cast<CZ7163FxVstEditor*>(Unit().getEditor()); }
    CZ7163FxControlLayer* Panel() { return Editor().GetPanel(); }
    CZ7163FxTypePanel* TypePanel() { return dynamic_cast<CZ7163FxTypePanel*>(Panel()); }
    // The panel's control of a kind and index, or null.
    CTgxControl* Control(const char* kind, int index)
    {
        for (CTgxControl* c : Panel()->GetControls())
            if (c->m_iKind == FourCc(kind) && c->m_iIndex == index)
                return c;
        return nullptr;
    }

    // The type and its panel, built at the editor's idle and drawn.
    bool Show(int32_t code)
    {
        Unit().SetEffectType(code, true);
        unit.Settle();
        for (int i = 0; i < 20 && !(Panel() && Panel()->GetTypeCode() == code); ++i)
            Idle();
        if (!Panel() || Panel()->GetTypeCode() != code)
            return false;
        Idle();
        return true;
    }
    void Idle()
    {
        Editor().idle();
        window.FlushDirtyRects();
    }
    void Mouse(MouseKind kind, int x, int y, int modifiers = 0)
    {
        native.Mouse(kind, x, y, modifiers);
        Idle();
    }
    void Click(int x, int y, int modifiers = 0)
    {
        Mouse(MouseKind::LButtonDown, x, y, modifiers);
        Mouse(MouseKind::LButtonUp, x, y, modifiers);
    }
    void Drag(int x, int y, int dx, int dy)
    {
        Mouse(MouseKind::LButtonDown, x, y);
        for (int i = 1; i <= 6; ++i)
            Mouse(MouseKind::Move, x + dx * i / 6, y + dy * i / 6);
        Mouse(MouseKind::LButtonUp, x + dx, y + dy);
    }

    InputSingletons singletons;
    EventLog log;
    ProbeWindow window{&log, "W"};
    FakeNativeWindow native{&window, kWindowW, kWindowH};
    UnitInHost unit{EditorParts()};
    ScriptedMenuTracker menus;
};

bool Overlap(const TgxRect& a, const TgxRect& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Controls the types' layouts place so that their rectangles meet in a thin
// strip: the compressor's side-chain lamp and type switch in a 3 x 2 corner,
// the multi-tap panel's tap lamps under the tap editor's lower 4 rows.
struct KnownOverlap
{
    const char* code;
    const char* kindA;
    const char* kindB;
    int maxW, maxH;
};
constexpr KnownOverlap kKnownOverlaps[] = {
    {"cp1 ", "led ", "swit", 3, 2},
    {"mtd1", "led ", "mtap", 1000, 4},
};

bool KnownLayoutOverlap(int32_t code, const CTgxControl* a, const CTgxControl* b)
{
    const TgxRect& p = a->m_rect;
    const TgxRect& q = b->m_rect;
    const int w = std::min(p.right, q.right) - std::max(p.left, q.left);
    const int h = std::min(p.bottom, q.bottom) - std::max(p.top, q.top);
    for (const KnownOverlap& k : kKnownOverlaps)
    {
        if (code != Code(k.code))
            continue;
        const bool pair = (a->m_iKind == FourCc(k.kindA) && b->m_iKind == FourCc(k.kindB)) ||
                          (b->m_iKind == FourCc(k.kindA) && a->m_iKind == FourCc(k.kindB));
        if (pair && w <= k.maxW && h <= k.maxH)
            return true;
    }
    return false;
}

// What a gesture can change: every parameter of the unit, and each of the
// panel's own controls' parameter and value (a selection moves them).
std::vector<float> StateOf(CZ7163FxVst& unit, CZ7163FxControlLayer* panel, const std::vector<CTgxControl*>& own)
{
    std::vector<float> state;
    for (int32_t i = 0; i < 64; ++i)
        state.push_back(unit.getParameter(i));
    for (CTgxControl* c : own)
    {
        state.push_back(float(panel->ParameterOfControl(c->m_iKind, c->m_iIndex)));
        state.push_back(float(c->GetValue()));
    }
    return state;
}

// A gesture on the control that should change its parameter p; true when it did.
// Without a parameter of its own (p < 0), any change of the unit's
// parameters or of the panel's controls counts.
bool Gesture(Bench& bench, CTgxControl* c, int32_t p, const std::vector<CTgxControl*>& own)
{
    const float before = p >= 0 ? bench.Unit().getParameter(p) : 0.0f;
    const std::vector<float> state = StateOf(bench.Unit(), bench.Panel(), own);
    const TgxRect& r = c->m_rect;
    const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    auto changed = [&] {
        return p >= 0 ? bench.Unit().getParameter(p) != before : StateOf(bench.Unit(), bench.Panel(), own) != state;
    };
    if (auto* graph = dynamic_cast<CTgxCtrlEqGraph*>(c); graph && !graph->GetBands().empty())
    {
        // The first band's handle, dragged up and to the right.
        const auto& band = graph->GetBands().front();
        const int hx = r.left + int(graph->FreqToX(band.frequency) + 0.5f);
        const int hy = r.top + int(graph->GainToY(band.gain) + 0.5f);
        bench.Drag(hx, hy, 18, -12);
        return changed();
    }
    if (auto* taps = dynamic_cast<CZ7163FxCtrlMTap*>(c))
    {
        float tx = 0, ty = 0;
        taps->GetDrawnTapPosition(0, &tx, &ty);
        bench.Drag(r.left + int(tx + 0.5f), r.top + int(ty + 0.5f), -14, -10);
        return changed();
    }
    if (auto* knob = dynamic_cast<CTgxCtrlKnob*>(c))
    {
        const bool up = knob->GetValue() < (knob->GetMin() + knob->GetMax()) / 2;
        bench.Drag(cx, cy, 0, up ? -24 : 24);
        return changed();
    }
    if (dynamic_cast<CTgxCtrlCharLcd*>(c))
    {
        // The menu's user picks an item that is not checked.
        bench.menus.Script([](const brevilon::window::MenuModel& menu) {
            for (const auto& item : menu.items)
                if (!(item.flags & brevilon::window::kMenuChecked))
                    return item.id;
            return 0;
        });
        bench.Click(cx, cy);
        return changed();
    }
    // Lamps, switches and anything else: presses about the control until one writes.
    const int w = r.right - r.left, h = r.bottom - r.top;
    const TgxPoint points[] = {{cx, cy}, {r.left + w / 4, cy}, {r.right - w / 4, cy}, {cx, r.top + h / 4},
                               {cx, r.bottom - h / 4}};
    for (const TgxPoint& at : points)
    {
        bench.Click(at.x, at.y);
        if (changed())
            return true;
    }
    bench.Drag(cx, cy, 12, -12);
    return changed();
}

// The panels of all 22 types in both slots: placed inside the panel, apart,
// and each own control driven once through to its parameter and back.
TEST(FxEveryPanel, EveryPanelBuildsInBothSlotsAndEachControlReachesItsParameter)
{
    std::vector<std::string> skipped;
    int built = 0;
    for (int variant = 0; variant < 2; ++variant)
    {
        Bench bench(variant);
        for (int type = 0; type < kFxNumTypes; ++type)
        {
            const int32_t code = CZ7163FxVst::EffectTypeToCode(type);
            const std::string name = FxTypeTable[type].fullName;
            SCOPED_TRACE(name + " in slot " + std::to_string(variant + 1));
            ASSERT_TRUE(bench.Show(code));
            CZ7163FxControlLayer* panel = bench.Panel();
            if (dynamic_cast<CZ7163FxCommonOnlyLayer*>(panel))
            {
                if (variant == 0)
                    skipped.push_back(name);
                continue;
            }
            ++built;
            EXPECT_EQ(panel->GetLayoutVariant(), variant);
            std::vector<CTgxControl*> own, common;
            for (CTgxControl* c : panel->GetControls())
                (IsCommonKind(c->m_iKind) ? common : own).push_back(c);
            for (size_t i = 0; i < own.size(); ++i)
            {
                const TgxRect& r = own[i]->m_rect;
                const std::string what = KindText(own[i]->m_iKind) + " " + std::to_string(own[i]->m_iIndex);
                EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= kFxEditorWidth && r.bottom <= kFxEditorHeight)
                    << what << " lies outside the panel";
                EXPECT_TRUE(own[i]->IsVisible()) << what;
                for (size_t j = i + 1; j < own.size(); ++j)
                {
                    if (KnownLayoutOverlap(code, own[i], own[j]))
                        continue;
                    EXPECT_FALSE(Overlap(r, own[j]->m_rect))
                        << what << " overlaps " << KindText(own[j]->m_iKind) << " " << own[j]->m_iIndex;
                }
                for (CTgxControl* c : common)
                {
                    if (c->IsVisible())
                    {
                        EXPECT_FALSE(Overlap(r, c->m_rect)) << what << " overlaps the common " << KindText(c->m_iKind);
                    }
                }
            }
            // Last first: a selector chosen already is left for after the others.
            for (auto it = own.rbegin(); it != own.rend(); ++it)
            {
                CTgxControl* c = *it;
                const int32_t p = panel->ParameterOfControl(c->m_iKind, c->m_iIndex);
                const std::string what = KindText(c->m_iKind) + " " + std::to_string(c->m_iIndex);
                // A graph handle, a tap or a band selector edits several
                // parameters (or chooses which the knobs edit).
                EXPECT_TRUE(p == -1 || (p >= 32 && p <= 63)) << what << " edits parameter " << p;
                bool reached = Gesture(bench, c, p, own);
                if (!reached && p >= 0)
                {
                    // At the end the gesture went to: start from the other end.
                    const float now = bench.Unit().getParameter(p);
                    bench.Unit().setParameter(p, now < 0.5f ? 1.0f : 0.0f);
                    bench.Idle();
                    reached = Gesture(bench, c, p, own);
                }
                EXPECT_TRUE(reached) << what << " changed nothing (parameter " << p << ")";
                // Every edit the gesture began with the host has ended.
                if (auto* typed = dynamic_cast<CZ7163FxTypePanel*>(panel))
                {
                    EXPECT_TRUE(typed->GetOpenEdits().empty()) << what;
                }
                // The idle brought the value back: a full redraw shows the same.
                bench.Idle();
                const int32_t shown = c->GetValue();
                const std::string text = c->GetText() && dynamic_cast<CTgxCtrlCharLcd*>(c)
                                             ? static_cast<const char*>(c->GetText())
                                             : "";
                panel->RedrawAll();
                EXPECT_EQ(c->GetValue(), shown) << what << " follows its parameter";
                if (!text.empty())
                {
                    EXPECT_EQ(static_cast<const char*>(c->GetText()), text) << what;
                }
            }
        }
    }
    for (const std::string& name : skipped)
        std::printf("note: no panel of its own yet, skipped: %s\n", name.c_str());
    EXPECT_GE(built, 2 * 11) << "the modulation, delay and reverb panels at least";
}

// ---------------------------------------------------------------- tables

class FxTempoPanels : public ::testing::Test
{
protected:
    void Open(const char* code, int variant = 0)
    {
        bench.reset();  // one set of input singletons and one menu tracker at a time
        bench = std::make_unique<Bench>(variant);
        ASSERT_TRUE(bench->Show(Code(code)));
        panel = bench->TypePanel();
        ASSERT_NE(panel, nullptr);
        tempo = dynamic_cast<CZ7163FxTempoPanel*>(panel);
    }
    CZ7163FxVst& Unit() { return bench->Unit(); }
    CTgxControl* Own(const char* kind, int index)
    {
        CTgxControl* c = bench->Control(kind, index);
        EXPECT_NE(c, nullptr) << kind << index;
        return c;
    }
    // A gesture value reported by a control, as the panel hears it.
    void Report(const char* kind, int index, int32_t v) { panel->OnValueChanged(Own(kind, index), v); }
    // A value from elsewhere: set on the unit and carried to the panel by the idle.
    void Host(int32_t p, float x)
    {
        Unit().setParameter(p, x);
        bench->Idle();
    }

    std::unique_ptr<Bench> bench;
    CZ7163FxTypePanel* panel = nullptr;
    CZ7163FxTempoPanel* tempo = nullptr;
};

TEST_F(FxTempoPanels, FrequencyAndReverbTimeScales)
{
    struct Row
    {
        const char* code;
        const char* kind;
        int index;
        int32_t parameter;
        int32_t v;        // knob position
        float written;    // the parameter the position writes
        float tolerance;
    };
    const Row gestures[] = {
        {"rvh1", "knob", 6, 32, 0, 0.0f, 1e-6f},       {"rvh1", "knob", 6, 32, 500, 0.0909f, 1e-4f},
        {"rvh1", "knob", 6, 32, 1000, 1.0f, 1e-5f},    {"rvh1", "knob", 5, 33, 0, 0.0f, 1e-6f},
        {"rvh1", "knob", 5, 33, 1000, 1.0f, 1e-5f},    {"rvp2", "knob", 2, 36, 600, 0.5f, 1e-6f},
        {"rvp2", "knob", 3, 38, 1500, 1.0f, 1e-6f},    {"rvp2", "knob", 4, 37, 750, 0.5f, 1e-6f},
        {"fl1 ", "knob", 5, 43, 500, 0.0307f, 1e-4f},  {"ps1 ", "knob", 4, 43, 500, 0.0307f, 1e-4f},
        {"dren", "knob", 0, 32, 500, 0.0307f, 1e-4f},  {"cd1 ", "knob", 3, 38, 0, 0.0f, 1e-6f},
        {"cd1 ", "knob", 3, 38, 500, 0.01355f, 1e-4f}, {"cd1 ", "knob", 3, 38, 1000, 1.0f, 1e-5f},
        {"bd1 ", "knob", 5, 45, 500, 0.01355f, 1e-4f}, {"fl1 ", "knob", 1, 35, 900, 0.5f, 1e-6f},
    };
    for (const Row& r : gestures)
    {
        SCOPED_TRACE(std::string(r.code) + " position " + std::to_string(r.v));
        Open(r.code);
        Report(r.kind, r.index, r.v);
        EXPECT_NEAR(Unit().getParameter(r.parameter), r.written, r.tolerance);
        EXPECT_EQ(panel->GetHintedParameter(), r.parameter);
    }
    struct Shown
    {
        const char* code;
        const char* kind;
        int index;
        int32_t parameter;
        float x;
        int32_t position;
    };
    const Shown shown[] = {
        {"rvh2", "knob", 6, 32, 0.5f, 852},  {"rvh2", "knob", 6, 32, 2.9f / 9.9f, 739},
        {"rvh2", "knob", 5, 33, 0.5f, 900},  {"rvh2", "knob", 2, 36, 1.0f, 1200},
        {"fl1 ", "knob", 5, 43, 0.5f, 900},  {"ps1 ", "knob", 4, 43, 0.5f, 900},
        {"dren", "knob", 0, 32, 0.5f, 900},  {"fl1 ", "knob", 1, 35, 0.5f, 900},
        {"bd1 ", "knob", 4, 44, 0.0f, 0},    {"bd1 ", "knob", 5, 45, 1.0f, 1000},
    };
    for (const Shown& s : shown)
    {
        SCOPED_TRACE(std::string(s.code) + " value " + std::to_string(s.x));
        Open(s.code);
        Host(s.parameter, s.x);
        // The unit may keep its own steps: show what it holds.
        panel->OnParameterChanged(s.parameter, s.x, false);
        EXPECT_EQ(Own(s.kind, s.index)->GetValue(), s.position);
    }
}

TEST_F(FxTempoPanels, TempoSyncSwitchesTheLfoKnobToTheTimesCount)
{
    Open("tm1 ");
    CTgxControl* lfo = Own("akno", 1);
    Host(35, 0.0f);
    Host(34, 0.3f);
    Host(38, 0.2f);
    EXPECT_EQ(panel->ParameterOfControl(FourCc("akno"), 1), 34);
    EXPECT_EQ(lfo->GetValue(), Quantize(Unit().getParameter(34), 1001, 0));
    const auto* ring = dynamic_cast<CTgxCtrlAmtKnob*>(lfo);
    ASSERT_NE(ring, nullptr);
    const int32_t centre = ring->GetRingValue(1);
    EXPECT_EQ(centre, Quantize(Unit().getParameter(34), 1001, 0));

    // The lamp's press switches Tempo Sync on; the knob moves over, the ring stays.
    Report("led ", 0, 0 | kTgxPressBit);
    EXPECT_EQ(Unit().getParameter(35), 1.0f);
    Report("led ", 0, 1);  // the release writes nothing
    EXPECT_EQ(Unit().getParameter(35), 1.0f);
    bench->Idle();
    EXPECT_EQ(Own("led ", 0)->GetValue(), 1);
    EXPECT_EQ(panel->ParameterOfControl(FourCc("akno"), 1), 38);
    EXPECT_EQ(lfo->GetValue(), Quantize(1.0f - Unit().getParameter(38), 1001, 0));
    EXPECT_EQ(ring->GetRingValue(1), centre);

    // The right end is the smallest count, the left end the largest.
    Report("akno", 1, 1000);
    EXPECT_EQ(Unit().getParameter(38), 0.0f);
    Report("akno", 1, 0);
    EXPECT_EQ(Unit().getParameter(38), 1.0f);
    EXPECT_EQ(panel->GetHintedParameter(), 38);
    bench->Idle();
    EXPECT_EQ(lfo->GetValue(), 1000 - Quantize(Unit().getParameter(38), 1001, 0));
    // A frequency change from the host leaves the knob and its ring alone while synced.
    Host(34, 0.9f);
    EXPECT_EQ(lfo->GetValue(), 0);
    EXPECT_EQ(ring->GetRingValue(1), centre);

    // Off again: the knob is back on the frequency.
    Report("led ", 0, 1 | kTgxPressBit);
    bench->Idle();
    EXPECT_EQ(Unit().getParameter(35), 0.0f);
    EXPECT_EQ(lfo->GetValue(), Quantize(Unit().getParameter(34), 1001, 0));
}

TEST_F(FxTempoPanels, StereoCrossDelayKnobsFollowTempoSync)
{
    Open("cd1 ");
    Host(41, 1.0f);
    EXPECT_EQ(panel->ParameterOfControl(FourCc("knob"), 0), 44);
    EXPECT_EQ(panel->ParameterOfControl(FourCc("knob"), 1), 45);
    bench->unit.host.calls.clear();
    Report("knob", 0, 680);
    const auto automated = bench->unit.HostCalls(audioMasterAutomate);
    ASSERT_FALSE(automated.empty());
    EXPECT_EQ(automated.back().index, 44);
    EXPECT_FLOAT_EQ(automated.back().opt, 0.5f) << "the unit keeps its own steps of the count";
    bench->Idle();
    EXPECT_EQ(Own("knob", 0)->GetValue(), Quantize(Unit().getParameter(44), 1361, 0));
    const int32_t synced = Own("knob", 0)->GetValue();
    Host(33, 0.1f);
    EXPECT_EQ(Own("knob", 0)->GetValue(), synced) << "the delay time waits until Tempo Sync goes off";
    // The lamp moves both knobs at once.
    Report("led ", 0, 1 | kTgxPressBit);
    bench->Idle();
    EXPECT_EQ(Unit().getParameter(41), 0.0f);
    EXPECT_EQ(Own("knob", 0)->GetValue(), Quantize(Unit().getParameter(33), 1361, 0));
    EXPECT_EQ(Own("knob", 1)->GetValue(), Quantize(Unit().getParameter(34), 1361, 0));
    EXPECT_EQ(panel->ParameterOfControl(FourCc("knob"), 1), 34);
    // The switch writes the inverse of its position.
    Report("slsw", 0, 1);
    EXPECT_EQ(Unit().getParameter(32), 0.0f);
    bench->Idle();
    EXPECT_EQ(Own("slsw", 0)->GetValue(), 1);
    Report("slsw", 0, 0);
    EXPECT_EQ(Unit().getParameter(32), 1.0f);
    // The status and tempo parameters change nothing on the panel.
    std::vector<int32_t> before;
    for (CTgxControl* c : panel->GetControls())
        before.push_back(c->GetValue());
    for (int32_t p : {42, 46})
        panel->OnParameterChanged(p, 0.77f, true);
    std::vector<int32_t> after;
    for (CTgxControl* c : panel->GetControls())
        after.push_back(c->GetValue());
    EXPECT_EQ(before, after);
}

TEST_F(FxTempoPanels, SweepModeWritesItsPositionAndTheWaveformSwitchesTheInverse)
{
    Open("tm1 ");
    Report("slsw", 0, 1);
    EXPECT_EQ(Unit().getParameter(32), 1.0f);
    Open("fl1 ");
    Report("slsw", 0, 1);
    EXPECT_EQ(Unit().getParameter(33), 0.0f);
    Open("ps1 ");
    Report("slsw", 0, 0);
    EXPECT_EQ(Unit().getParameter(32), 1.0f);
    bench->Idle();
    EXPECT_EQ(Own("slsw", 0)->GetValue(), 0);
}

TEST_F(FxTempoPanels, BaseNoteAndTimesMenusAndTheirTexts)
{
    // The tempo texts of the displays: the first four characters of the entry.
    const char* notes[8] = {"1/16", "1/8T", "1/8 ", "1/4T", "1/4 ", "1/2T", "1/2 ", "1/1 "};
    Open("bd1 ");
    for (int c = 0; c < 8; ++c)
    {
        Host(34, StepToNormalized(c, 8, 0));
        const char* shown = static_cast<const char*>(Own("lcd ", 0)->GetText());
        EXPECT_EQ(std::string(shown).substr(0, 4), notes[c]) << c;
    }
    for (int t = 1; t <= 16; ++t)
    {
        Host(41, StepToNormalized(t - 1, 16, 0));
        char want[8];
        std::snprintf(want, sizeof want, "%3d ", t);
        EXPECT_EQ(std::string(static_cast<const char*>(Own("lcd ", 5)->GetText())).substr(0, 4), want) << t;
    }

    // The menus' items.
    const auto& baseItems = tempo->GetBaseNoteMenu()->GetMenu()->items;
    ASSERT_EQ(baseItems.size(), 8u);
    const char* entries[8] = {"1/16 ", "1/8T ", "1/8  ", "1/4T ", "1/4  ", "1/2T ", "1/2  ", "1/1  "};
    for (int j = 0; j < 8; ++j)
    {
        EXPECT_EQ(baseItems[size_t(j)].text, entries[j]);
        EXPECT_EQ(baseItems[size_t(j)].id, j + 1);
    }
    const auto& timesItems = tempo->GetTimesMenu()->GetMenu()->items;
    ASSERT_EQ(timesItems.size(), 16u);
    EXPECT_EQ(timesItems[0].text, "  1 ");
    EXPECT_EQ(timesItems[15].text, " 16 ");
    EXPECT_EQ(timesItems[15].id, 16);

    // A times value of 1.0 checks the last item; choosing "  1 " by a press
    // writes 0.0 inside one host edit.
    ScriptedMenuTracker& menus = bench->menus;
    Host(41, 1.0f);
    menus.Choose({"  1 "});
    bench->unit.host.calls.clear();
    const TgxRect r5 = Own("lcd ", 5)->m_rect;
    bench->Click(r5.left + 4, r5.top + 4);
    std::string order;
    for (const HostCall& c : bench->unit.host.calls)
        if (c.index == 41)
            order += c.opcode == audioMasterBeginEdit ? "B" : c.opcode == audioMasterEndEdit ? "E"
                   : c.opcode == audioMasterAutomate  ? "W"
                                                      : "";
    EXPECT_EQ(order.substr(order.size() >= 3 ? order.size() - 3 : 0), "BWE") << order;
    EXPECT_TRUE(panel->GetOpenEdits().empty());
    EXPECT_EQ(menus.shown.items.size(), 16u);
    EXPECT_TRUE(menus.shown.items[15].flags & brevilon::window::kMenuChecked);
    EXPECT_FALSE(menus.shown.items[0].flags & brevilon::window::kMenuChecked);
    EXPECT_EQ(Unit().getParameter(41), 0.0f);
    menus.Choose({" 16 "});
    Report("lcd ", 3, kTgxPressBit);
    EXPECT_EQ(Unit().getParameter(38), 1.0f);
    EXPECT_EQ(panel->GetHintedParameter(), 38);

    // A value between the steps from the host: the unit keeps a step, so the
    // menu's check and the display name the same note.
    for (float x : {0.13f, 0.5f, 0.93f})
    {
        Host(40, x);
        const float held = Unit().getParameter(40);
        menus.Dismiss();
        Report("lcd ", 4, kTgxPressBit);
        int checked = -1;
        for (size_t j = 0; j < menus.shown.items.size(); ++j)
            if (menus.shown.items[j].flags & brevilon::window::kMenuChecked)
                checked = int(j);
        ASSERT_GE(checked, 0) << x;
        EXPECT_EQ(std::string(static_cast<const char*>(Own("lcd ", 4)->GetText())).substr(0, 4),
                  std::string(entries[checked]).substr(0, 4))
            << x << " held as " << held;
    }

    // The three base-note displays share one menu, checked anew on each press.
    Host(34, 0.0f);
    Host(37, 1.0f);
    menus.Choose({"1/1  "});
    Report("lcd ", 0, kTgxPressBit);
    EXPECT_TRUE(menus.shown.items[0].flags & brevilon::window::kMenuChecked);
    EXPECT_EQ(Unit().getParameter(34), 1.0f);
    menus.Choose({"1/16 "});
    Report("lcd ", 2, kTgxPressBit);
    EXPECT_TRUE(menus.shown.items[7].flags & brevilon::window::kMenuChecked);
    EXPECT_FALSE(menus.shown.items[0].flags & brevilon::window::kMenuChecked);
    EXPECT_EQ(Unit().getParameter(37), 0.0f);
    // Dismissed: nothing is written. A release opens nothing.
    const int tracked = menus.tracked;
    const float rightNote = Unit().getParameter(40);
    menus.Dismiss();
    Report("lcd ", 4, kTgxPressBit);
    Report("lcd ", 4, 0);
    EXPECT_EQ(menus.tracked, tracked + 1);
    EXPECT_EQ(Unit().getParameter(40), rightNote);
    // The menu opens at the display's place in the window.
    EXPECT_EQ(menus.lastPoint.x, 100 + 642);
    EXPECT_EQ(menus.lastPoint.y, 50 + 30);

    // The modulation panels' base note: the middle item writes its step.
    Open("ps1 ");
    bench->menus.Choose({"1/4T "});
    Report("lcd ", 0, kTgxPressBit);
    EXPECT_FLOAT_EQ(Unit().getParameter(38), 3.0f / 7.0f);
    bench->Idle();
    EXPECT_EQ(std::string(static_cast<const char*>(Own("lcd ", 0)->GetText())).substr(0, 4), "1/4T");
}

// Where the host is asked to show each parameter's hint: the control's place
// plus the class's offset for the slot.
TEST_F(FxTempoPanels, HintAnchorsPerClassAndSlot)
{
    struct Row
    {
        const char* code;
        int variant;
        const char* kind;
        int index;
        TgxPoint anchor;
    };
    const Row rows[] = {
        {"rvh1", 0, "knob", 6, {800, 100}}, {"rvh1", 1, "knob", 0, {386, 100}},
        {"rvh2", 0, "knob", 6, {796, 104}}, {"rvh2", 0, "knob", 0, {382, 104}},
        {"rvh2", 1, "knob", 6, {800, 100}}, {"rvh2", 1, "knob", 5, {800, 20}},
        {"rvh2", 1, "knob", 0, {382, 104}}, {"rvh2", 1, "knob", 1, {382, 24}},
        {"rvh2", 1, "knob", 2, {524, 100}}, {"rvp1", 1, "knob", 3, {662, 20}},
        {"rvp2", 0, "knob", 4, {658, 104}}, {"jfrv", 0, "led ", 3, {384, 30}},
        {"jfrv", 1, "knob", 2, {796, 66}},  {"dren", 0, "akno", 0, {692, 62}},
        {"dren", 1, "akno", 0, {696, 58}},  {"dren", 1, "knob", 1, {590, 66}},
        {"tm1 ", 0, "slsw", 0, {368, 27}},  {"tm1 ", 1, "lcd ", 0, {344, 117}},
        {"tm1 ", 0, "led ", 0, {430, 119}}, {"fl1 ", 0, "slsw", 0, {368, 31}},
        {"ps1 ", 1, "lcd ", 0, {500, 33}},  {"cd1 ", 0, "slsw", 0, {368, 29}},
        {"cd1 ", 0, "knob", 0, {490, 100}}, {"bd1 ", 1, "lcd ", 5, {642, 57}},
        {"bd1 ", 0, "akno", 1, {718, 16}},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(std::string(r.code) + " slot " + std::to_string(r.variant + 1) + " " + r.kind +
                     std::to_string(r.index));
        Open(r.code, r.variant);
        TgxPoint p{0, 0};
        panel->GetHintAnchor(FourCc(r.kind), r.index, &p);
        EXPECT_EQ(p, r.anchor);
    }
    // Synced, the LFO knob hints at the times count, where its row says.
    Open("tm1 ");
    Host(35, 1.0f);
    TgxPoint p{0, 0};
    panel->GetHintAnchor(FourCc("akno"), 1, &p);
    EXPECT_EQ(p, (TgxPoint{488, 96}));
}

// Hovering the displays: the type display and the program name (which
// stand for parameters) show the hand and post their hint, the name also
// while it is edited.
TEST_F(FxTempoPanels, TheDisplaysShowTheHandAndTheirHint)
{
    Open("tm1 ");
    auto hover = [&](CTgxControl* c) {
        const int x = c->m_rect.left + 4;
        const int y = c->m_rect.top + 4;
        bench->native.pointer = {100 + x, 50 + y};  // on the screen, where the idle looks
        bench->native.cursors.clear();
        bench->Mouse(MouseKind::Move, x, y);
        return bench->native.cursors.empty() ? brevilon::window::CursorShape::Wait : bench->native.cursors.back();
    };
    CTgxCtrlCharEditText* type = bench->Panel()->GetLcd(2);
    CTgxCtrlCharEditText* name = bench->Panel()->GetLcd(1);
    ASSERT_NE(type, nullptr);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(hover(type), brevilon::window::CursorShape::Hand);
    EXPECT_EQ(bench->Panel()->GetHintedParameter(), 15);
    ASSERT_TRUE(name->BeginEdit(nullptr));
    EXPECT_EQ(hover(name), brevilon::window::CursorShape::Hand);
    name->CancelEdit();
}

TEST_F(FxTempoPanels, RingsShowTheModulationSlots)
{
    // The manual voice control has no amount: a set source spans the range.
    Open("tm1 ");
    const auto* manual = dynamic_cast<CTgxCtrlAmtKnob*>(Own("akno", 0));
    ASSERT_NE(manual, nullptr);
    Host(16, 0.0f);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(manual->GetRingValue(i), 0) << i;
    Host(16, 0.5f);
    Host(18, 0.25f);
    EXPECT_EQ(manual->GetRingValue(0), 0);
    EXPECT_EQ(manual->GetRingValue(2), 1000);
    EXPECT_EQ(manual->GetRingValue(1), 0);
    EXPECT_EQ(manual->GetRingValue(3), 250);

    // A slot with an amount, as the dry/wet knob's: the phaser's depth on slot 1.
    Open("ps1 ");
    const auto* depth = dynamic_cast<CTgxCtrlAmtKnob*>(Own("akno", 1));
    Host(41, 0.5f);
    Host(20, 0.5f);
    Host(21, 0.75f);
    Host(22, 1.0f);
    EXPECT_EQ(depth->GetRingValue(0), 0);
    EXPECT_EQ(depth->GetRingValue(1), 500);
    EXPECT_EQ(depth->GetRingValue(2), 1000);
    EXPECT_EQ(depth->GetRingValue(3), 1000);

    // A double-click binds the popup to the knob's slot and opens it beside it.
    EXPECT_TRUE(panel->OnDoubleClickHook(Own("akno", 1), 1, 1, 0));
    EXPECT_TRUE(bench->Editor().IsPopupRequested());
    int32_t x = 0, y = 0;
    bench->Editor().GetPopupPosition(&x, &y);
    EXPECT_EQ(x, 694 - 196);
    EXPECT_EQ(y, 4);
    bench->Idle();
    ASSERT_NE(bench->Editor().GetPopup(), nullptr);
    EXPECT_EQ(bench->Editor().GetPopup()->GetSourceParameter(), 20);
    EXPECT_EQ(bench->Editor().GetPopup()->GetAmountParameter(), 21);
    // A double-click on a display opens its menu again, not the popup nor an editor.
    Open("bd1 ");
    bench->menus.Dismiss();
    CTgxControl* lcd = Own("lcd ", 0);
    const TgxRect r = lcd->m_rect;
    bench->Mouse(MouseKind::LButtonDown, r.left + 5, r.top + 5);
    bench->Mouse(MouseKind::LButtonUp, r.left + 5, r.top + 5);
    bench->Mouse(MouseKind::LButtonDblClk, r.left + 5, r.top + 5);
    bench->Mouse(MouseKind::LButtonUp, r.left + 5, r.top + 5);
    EXPECT_EQ(bench->menus.tracked, 2);
    EXPECT_FALSE(dynamic_cast<CTgxCtrlCharLcd*>(lcd)->IsEditing());
    EXPECT_FALSE(bench->Editor().IsPopupRequested());
}

TEST_F(FxTempoPanels, FeedbackReverbLampsChooseTheKind)
{
    Open("jfrv");
    Host(32, 0.0f);
    bench->unit.host.calls.clear();
    // Lamp 2 by the mouse: press and release both write 2/3.
    CTgxControl* lamp = Own("led ", 2);
    const TgxRect r = lamp->m_rect;
    bench->native.Mouse(MouseKind::LButtonDown, r.left + 5, r.top + 5);
    bench->native.Mouse(MouseKind::LButtonUp, r.left + 5, r.top + 5);
    int writes = 0;
    for (const HostCall& c : bench->unit.HostCalls(audioMasterAutomate))
        if (c.index == 32)
        {
            ++writes;
            EXPECT_NEAR(c.opt, 2.0f / 3.0f, 1e-6f);
        }
    EXPECT_EQ(writes, 2);
    EXPECT_TRUE(panel->IsRedrawRequested());
    bench->Idle();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Own("led ", i)->GetValue(), i == 2 ? 1 : 0) << i;
    // A host value of 0.5 lights lamp 1.
    Host(32, 0.5f);
    panel->OnParameterChanged(32, 0.5f, false);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Own("led ", i)->GetValue(), i == 1 ? 1 : 0) << i;
    EXPECT_FALSE(Own("led ", 0)->m_bKeyFocusOnClick);
    EXPECT_EQ(panel->ParameterOfControl(FourCc("led "), 3), 32);
}

TEST_F(FxTempoPanels, CtrlClickRestoresTheStoredValue)
{
    Open("cd1 ");
    const float stored = Unit().GetProgramParameter(Unit().getProgram(), 36);
    Host(36, stored > 0.5f ? 0.1f : 0.9f);
    const TgxRect r = Own("akno", 1)->m_rect;
    bench->Click(r.left + 30, r.top + 30, kTgxModCtrl);
    EXPECT_EQ(Unit().getParameter(36), stored);
    EXPECT_EQ(bench->Editor().GetPopup(), nullptr);

    Open("rvp1");
    const float time = Unit().GetProgramParameter(Unit().getProgram(), 32);
    Host(32, time > 0.5f ? 0.2f : 0.8f);
    const TgxRect k = Own("knob", 6)->m_rect;
    bench->Click(k.left + 30, k.top + 30, kTgxModCtrl);
    EXPECT_EQ(Unit().getParameter(32), time);
    // On the program button it does nothing (and opens no menu).
    const int tracked = bench->menus.tracked;
    const TgxRect b = panel->GetProgramButton()->m_rect;
    bench->Click(b.left + 5, b.top + 5, kTgxModCtrl);
    EXPECT_EQ(bench->menus.tracked, tracked);
}

TEST_F(FxTempoPanels, KeyFocusFollowsTheDisplaySetting)
{
    // The algorithmic reverbs' knobs follow it as the feedback reverb's do;
    // the kind lamps never take the key focus; the displays only while it is shown.
    for (const char* code : {"rvh1", "jfrv", "bd1 ", "tm1 "})
    {
        SCOPED_TRACE(code);
        Open(code);
        const auto own = [&] {
            std::vector<CTgxControl*> out;
            for (CTgxControl* c : panel->GetControls())
                if (!IsCommonKind(c->m_iKind))
                    out.push_back(c);
            return out;
        };
        const bool lamps = std::string(code) == "jfrv";
        for (CTgxControl* c : own())
        {
            if (c->m_iKind == FourCc("lcd "))
            {
                EXPECT_FALSE(c->m_bKeyFocusOnClick) << "a display until the key focus is shown";
            }
        }
        panel->ShowKeyFocus();
        for (CTgxControl* c : own())
            EXPECT_EQ(c->m_bKeyFocusOnClick != 0, !(lamps && c->m_iKind == FourCc("led ")))
                << KindText(c->m_iKind) << c->m_iIndex;
        panel->HideKeyFocus();
        for (CTgxControl* c : own())
            EXPECT_FALSE(c->m_bKeyFocusOnClick) << KindText(c->m_iKind) << c->m_iIndex;
    }
}

}  // namespace
