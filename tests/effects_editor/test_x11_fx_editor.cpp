// The effect editor on a real X server, hosted as the synthesizer's editor
// hosts it: two effect units, each with its editor attached into one host
// window at its own position, the host's idle calling theirs. XTest presses
// and drags on the common panel write the unit's parameters; the type LCD's
// menu and the program button's menu choose with the keyboard; a double-click
// on the dry/wet knob opens the modulation popup, whose source display picks
// a source from its menu and whose close box closes it. Meters follow the
// audio thread's peaks. The window is written to build/screenshots at 1x and
// 2x for a person to judge.

// The kit first: it includes gtest before Xlib.
#include "tests/effects_editor/fx_x11_host_kit.h"

#include <X11/keysym.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include "effects/unit/fx_vst.h"
#include "effects_editor/fx_control_layer.h"
#include "effects_editor/fx_kinetra_layer.h"
#include "effects_editor/fx_panel_layout.h"
#include "effects_editor/fx_shared_images.h"
#include "effects_editor/fx_vst_editor.h"
#include "effects_editor/panels/fx_panel_eq_graph.h"
#include "framework/TgxCtrlCharLcd.h"
#include "framework/TgxCtrlEqGraph.h"
#include "framework/TgxCtrlWheel.h"
#include "editor/text_controls.h"
#include "framework/TgxPopupMenu.h"
#include "framework/TgxUtil.h"
#include "tests/effects/unit/fx_unit_kit.h"
#include "tests/framework/text_contrast.h"
#include "tests/x11/x11_screen.h"
#include "values/param_value.h"

using namespace brevilon::test;
using namespace trov::z7163;
using namespace trov::z7163::test;

namespace {

class X11FxEditor : public X11FxHostFixture
{
};

TEST_F(X11FxEditor, TwoEditorsShareTheirPicturesAndSemaphore)
{
    EXPECT_EQ(CZ7163FxVstEditor::LiveEditorCount(), 2);
    CTgxBmp** images = CZ7163FxVstEditor::SharedImages();
    ASSERT_NE(images, nullptr);
    EXPECT_NE(CZ7163FxVstEditor::SharedSemaphore(), nullptr);
    EXPECT_TRUE(images[kFxImageKnob] && images[kFxImageKnob]->HasPixels()) << "the test carries the effect art";
    // A third editor loads nothing again; destroying the first of them
    // leaves the pictures in place.
    {
        UnitInHost third(EditorParts());
        EXPECT_EQ(CZ7163FxVstEditor::LiveEditorCount(), 3);
        EXPECT_EQ(CZ7163FxVstEditor::SharedImages(), images);
    }
    EXPECT_EQ(CZ7163FxVstEditor::SharedImages(), images);
    units[0].reset();
    EXPECT_EQ(CZ7163FxVstEditor::LiveEditorCount(), 1);
    EXPECT_EQ(CZ7163FxVstEditor::SharedImages(), images);
    EXPECT_TRUE(images[kFxImageKnob]->HasPixels());
    units[1].reset();
    EXPECT_EQ(CZ7163FxVstEditor::LiveEditorCount(), 0);
    EXPECT_EQ(CZ7163FxVstEditor::SharedSemaphore(), nullptr);
}

TEST(FxEditorPictures, AreDecodedWhenAPanelFirstNeedsThem)
{
    // Units with editors but no window: nothing is decoded.
    UnitInHost unit(EditorParts());
    ASSERT_EQ(CZ7163FxVstEditor::LiveEditorCount(), 1);
    EXPECT_FALSE(CZ7163FxVstEditor::SharedImagesDecoded());
    CTgxBmp** images = CZ7163FxVstEditor::SharedImages();
    ASSERT_NE(images, nullptr);
    EXPECT_TRUE(CZ7163FxVstEditor::SharedImagesDecoded());
    EXPECT_TRUE(images[kFxImageKnob] && images[kFxImageKnob]->HasPixels());
    EXPECT_EQ(CZ7163FxVstEditor::SharedImages(), images);
}

TEST_F(X11FxEditor, ClicksAndDragsOnTheCommonPanelWriteTheUnit)
{
    OpenHost(1.0f);
    CZ7163FxVst& unit = Unit(0);
    CZ7163FxControlLayer* panel = Fx(0).GetPanel();
    ASSERT_NE(panel, nullptr);

    // The on/off LED: a press toggles parameter 0 both ways.
    unit.setParameter(0, 0.3f);
    Click(0, 55, 12);
    EXPECT_TRUE(IdleUntil(*editor, [&] { return unit.getParameter(0) == 1.0f; }));
    Click(0, 55, 12);
    EXPECT_TRUE(IdleUntil(*editor, [&] { return unit.getParameter(0) == 0.0f; }));

    // The dry/wet knob: a linear drag up raises parameter 1 by 10 steps of
    // 1000 per pixel; the knob follows through the idle.
    unit.setParameter(1, 0.25f);
    ASSERT_TRUE(IdleUntil(*editor, [&] { return panel->GetDryWetKnob()->GetValue() == 250; }));
    MoveTo(0, 59, 132);
    Button(true);
    for (int i = 1; i <= 4; ++i)
        MoveTo(0, 59, 132 - 5 * i);
    Button(false);
    EXPECT_TRUE(IdleUntil(*editor, [&] { return unit.getParameter(1) > 0.4f; }));
    EXPECT_NEAR(unit.getParameter(1), StepToNormalized(450, 1001, 0), 1e-6f);
    EXPECT_TRUE(IdleUntil(*editor, [&] { return panel->GetDryWetKnob()->GetValue() == 450; }));

    // The input fader: a press beside its knob jumps there.
    unit.setParameter(2, 0.0f);
    ASSERT_TRUE(IdleUntil(*editor, [&] { return panel->GetFader(0)->GetValue() == 0; }));
    Click(0, 136 + 140, 98 + 10);
    EXPECT_TRUE(IdleUntil(*editor, [&] { return unit.getParameter(2) > 0.5f; }));
    EXPECT_GT(panel->GetFader(0)->GetValue(), 8192);

    // Ctrl-click on the output fader restores the stored program's value.
    const float stored = unit.GetProgramParameter(unit.getProgram(), 3);
    unit.setParameter(3, stored > 0.5f ? 0.1f : 0.9f);
    CtrlClick(0, 136 + 100, 148 + 12);
    EXPECT_TRUE(IdleUntil(*editor, [&] { return unit.getParameter(3) == stored; }));
    EXPECT_EQ(Fx(0).GetPopup(), nullptr);

    // The second slot's panel is its own: its unit is untouched.
    EXPECT_EQ(Unit(1).getParameter(2), Unit(1).GetProgramParameter(Unit(1).getProgram(), 2));
}

TEST_F(X11FxEditor, TypeChangesRebuildThePanelInItsStackSlot)
{
    OpenHost(1.0f);
    CZ7163FxVst& unit = Unit(0);
    CZ7163FxVstEditor& fx = Fx(0);
    // A page of the synthesizer above the effect panels.
    CTgxWindowLayer upper;
    ASSERT_TRUE(upper.Create(600, 300, 100, 50, editor.get()));
    upper.Show(false);
    const int32_t slot = editor->FindLayer(fx.GetPanel());
    ASSERT_GE(slot, 0);
    ASSERT_GT(editor->FindLayer(&upper), slot);

    // A type change made by the host: the panel follows at an idle.
    const int32_t compressor = CZ7163FxVst::EffectTypeToCode(2);
    unit.SetEffectType(compressor, true);
    units[0]->Settle();
    ASSERT_TRUE(IdleUntil(*editor, [&] { return fx.GetPanel() && fx.GetPanel()->GetTypeCode() == compressor; }));
    EXPECT_EQ(editor->FindLayer(fx.GetPanel()), slot);
    EXPECT_GT(editor->FindLayer(&upper), slot);

    // A type from the type LCD's menu: switched on, renamed, applied at the
    // next idle in the same place.
    unit.setParameter(0, 1.0f);
    MoveTo(0, 150, 50);
    {
        MenuHands hands(Choose(6));
        Button(true);
        EXPECT_TRUE(hands.Join()) << "the type menu opened";
        Button(false);
    }
    const int32_t eq = CZ7163FxVst::EffectTypeToCode(6);
    units[0]->Settle();
    ASSERT_TRUE(IdleUntil(*editor, [&] {
        units[0]->Settle();
        return fx.GetPanel() && fx.GetPanel()->GetTypeCode() == eq;
    }));
    EXPECT_EQ(unit.GetEffectType(), eq);
    EXPECT_EQ(unit.getParameter(0), 0.0f) << "choosing a type switches the effect on";
    char shortName[64] = {}, name[64] = {};
    CZ7163FxVst::GetEffectShortName(eq, shortName);
    unit.GetCurrentProgramName(name, sizeof name);
    EXPECT_STREQ(name, shortName);
    EXPECT_EQ(editor->FindLayer(fx.GetPanel()), slot);

    // A sample-rate change reaches the graph of the panel on screen.
    auto* graphPanel = dynamic_cast<CZ7163FxEqGraphPanel*>(fx.GetPanel());
    ASSERT_NE(graphPanel, nullptr);
    const float rate = unit.getSampleRate() == 96000.0f ? 48000.0f : 96000.0f;
    unit.DoSetSampleRate(rate);
    EXPECT_TRUE(IdleUntil(*editor, [&] { return graphPanel->GetGraph()->GetSampleRate() == rate; }))
        << "the graph draws at " << graphPanel->GetGraph()->GetSampleRate() << " Hz";
    EXPECT_EQ(fx.GetPanel(), graphPanel);

    // Detaching leaves the host's window and its other layers in place.
    const int32_t before = editor->GetLayerCount();
    fx.Detach();
    EXPECT_EQ(fx.GetPanel(), nullptr);
    EXPECT_EQ(editor->GetLayerCount(), before - 1);
    EXPECT_GE(editor->FindLayer(editor->GetRootLayer()), 0);
    EXPECT_GE(editor->FindLayer(&upper), 0);
    EXPECT_EQ(Children(host).size(), 1u);
    Pump();
    upper.Destroy();
}

// The program button's menu: a program chosen in a category's submenu is
// loaded and switches the effect on.
TEST_F(X11FxEditor, TheProgramMenuLoadsTheChosenProgramAndSwitchesTheEffectOn)
{
    OpenHost(1.0f);
    CZ7163FxVst& unit = Unit(0);
    unit.setParameter(0, 1.0f);
    ASSERT_NE(unit.getProgram(), 61);
    {
        // The second category ("Dynamics", programs 60-75), its second program.
        MenuHands hands({XK_Down, XK_Down, XK_Right, XK_Down, XK_Return});
        MoveTo(0, 280, 8);
        Button(true);
        Button(false);
        EXPECT_TRUE(hands.Join()) << "the program menu opened";
    }
    units[0]->Settle();
    EXPECT_TRUE(IdleUntil(*editor, [&] { return unit.getProgram() == 61; })) << unit.getProgram();
    EXPECT_EQ(unit.getParameter(0), 0.0f) << "choosing a program switches the effect on";
    char expected[64] = {}, name[64] = {};
    unit.CopyProgramName(61, expected, sizeof expected, false);
    unit.GetCurrentProgramName(name, sizeof name);
    EXPECT_STREQ(name, expected);
}

// One block of 256 samples of a 0.5 sine through the unit, as its host's
// audio thread sends it.
void RenderSineBlock(CZ7163FxVst& unit)
{
    std::vector<float> in(256), out(256);
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = 0.5f * std::sin(0.05f * float(i));
    float* ins[2] = {in.data(), in.data()};
    float* outs[2] = {out.data(), out.data()};
    unit.processReplacing(ins, outs, 256);
}

// Time stands still for the meters' decay: a tick's elapsed time is 0.
std::atomic<uint32_t> g_now{1000};
uint32_t FrozenClock()
{
    return g_now.load();
}

}  // namespace

// The popup and the screenshot at one scale: slot 0 shows the Dynamic
// Compressor with the popup open over it, slot 1 the type without effect.
class X11FxEditorPopup : public X11FxEditor
{
protected:
    // A point of the popup (popup-local) in panel coordinates.
    void PopupClick(int px, int py) { Click(0, 117 + px, 4 + py); }

    void Go(float s, const std::string& shot)
    {
        CZ7163FxVst& unit = Unit(0);
        unit.SetEffectType(CZ7163FxVst::EffectTypeToCode(1), true);
        units[0]->Settle();
        Unit(1).SetEffectType(CZ7163FxVst::EffectTypeToCode(0), true);
        units[1]->Settle();
        OpenHost(s);
        CZ7163FxVstEditor& fx = Fx(0);
        ASSERT_TRUE(IdleUntil(*editor, [&] {
            return fx.GetPanel()->GetTypeCode() == CZ7163FxVst::EffectTypeToCode(1) &&
                   Fx(1).GetPanel()->GetTypeCode() == CZ7163FxVst::EffectTypeToCode(0);
        }));
        unit.setParameter(4, 0.0f);
        unit.setParameter(5, 0.994f);

        // A double-click on the dry/wet knob: the four button events reach
        // the server together.
        MoveTo(0, 59, 132);
        for (bool down : {true, false, true, false})
            XTestFakeButtonEvent(dpy, 1, down ? True : False, 0);
        XFlush(dpy);
        ASSERT_TRUE(IdleUntil(*editor, [&] { return fx.GetPopup() != nullptr; })) << "the popup opened";
        CZ7163FxKinetraLayer* popup = fx.GetPopup();
        EXPECT_EQ(popup->GetRect().left, kSlot[0].x + 57 + 60);
        EXPECT_EQ(popup->GetRect().top, kSlot[0].y + 4);
        EXPECT_EQ(popup->GetSourceParameter(), 4);
        EXPECT_EQ(popup->GetAmountParameter(), 5);
        EXPECT_EQ(popup->GetValueParameter(), 6);
        EXPECT_GT(editor->FindLayer(popup), editor->FindLayer(fx.GetPanel())) << "above the panel";
        ASSERT_TRUE(IdleUntil(*editor, [&] { return !popup->GetAmountField()->IsVisible() ? false : true; }));
        Pump();
        EXPECT_STREQ(static_cast<const char*>(popup->GetAmountField()->GetText()), "0.99");
        EXPECT_EQ(popup->GetAmountField()->GetValue(), 99);

        // The source display's menu picks source 5.
        MoveTo(0, 117 + 60, 4 + 94);
        {
            MenuHands hands(Choose(5));
            Button(true);
            EXPECT_TRUE(hands.Join()) << "the source menu opened";
            Button(false);
        }
        EXPECT_TRUE(IdleUntil(*editor, [&] { return Quantize(unit.getParameter(4), 13, 0) == 5; }));
        char name[64] = {};
        unit.GetKinetraSourceName(5, name);
        EXPECT_TRUE(IdleUntil(*editor, [&] {
            const char* shown = static_cast<const char*>(popup->GetSourceDisplay()->GetText());
            return shown && std::strncmp(shown, name, std::strlen(name)) == 0;
        }));

        // The window as it stands, with a level on the first slot's meters.
        std::vector<float> in(512), out(512);
        for (size_t i = 0; i < in.size(); ++i)
            in[i] = 0.5f * std::sin(0.05f * float(i));
        float* ins[2] = {in.data(), in.data()};
        float* outs[2] = {out.data(), out.data()};
        const TgxTickSource previous = TgxSetTickSource(&FrozenClock);
        unit.processReplacing(ins, outs, 512);
        IdleUntil(*editor, [&] { return fx.GetPanel()->GetMeter(0)->GetLevel() > -20.0f; });
        EXPECT_GT(fx.GetPanel()->GetMeter(0)->GetLevel(), -20.0f);
        editor->RedrawAll(true);
        Pump();
        const std::vector<uint32_t> pixels = Grab(child, w, h);
        ASSERT_EQ(pixels.size(), size_t(w) * h);
        WriteScreenshot(shot, w, h, pixels);
        TgxSetTickSource(previous);

        // The popup opened right of its knob: its pointer is on its left
        // edge, pointing back at the knob, and the right edge has none.
        EXPECT_EQ(popup->GetPointerSide(), 1);
        auto amber = [&](int px, int py) {
            const int x = static_cast<int>((popup->GetRect().left + px) * s);
            const int y = static_cast<int>((popup->GetRect().top + py) * s);
            const uint32_t p = pixels[static_cast<size_t>(y) * w + x];
            return ((p >> 16) & 0xFF) > 150 && (p & 0xFF) < 110;
        };
        EXPECT_TRUE(amber(5, 100)) << "the pointer towards the knob";
        EXPECT_FALSE(amber(kFxKinetraWidth - 6, 100)) << "no pointer away from the knob";

        // Every display that shows text reads at WCAG's 4.5:1 or better, as
        // drawn: the type display of both slots, the popup's source display
        // and amount field.
        for (int slot = 0; slot < 2; ++slot)
        {
            const TgxRect at = Fx(slot).GetPanel()->GetRect();
            const fxlayout::Place& d = fxlayout::kCommonTypeDisplay;
            const DrawnText text = MeasureDrawnText(pixels, w, static_cast<int>((at.left + d.x) * s),
                                                    static_cast<int>((at.top + d.y) * s),
                                                    static_cast<int>((at.left + d.x + d.w) * s),
                                                    static_cast<int>((at.top + d.y + d.h) * s));
            EXPECT_GE(text.ratio, 4.5) << "the type display of slot " << slot << std::hex << ": ink " << text.ink
                                       << " on " << text.ground << " at scale " << s;
        }
        const std::vector<std::pair<const CTgxWindowLayer*, const CTgxControl*>> displays = {
            {popup, popup->GetSourceDisplay()}, {popup, popup->GetAmountField()}};
        for (const auto& [layer, control] : displays)
        {
            if (!control->IsVisible() || !control->GetText() || !*static_cast<const char*>(control->GetText()))
                continue;
            const TgxRect r = control->m_rect;
            const TgxRect at = layer->GetRect();
            const DrawnText text =
                MeasureDrawnText(pixels, w, static_cast<int>((at.left + r.left) * s), static_cast<int>((at.top + r.top) * s),
                                 static_cast<int>((at.left + r.right) * s), static_cast<int>((at.top + r.bottom) * s));
            EXPECT_GE(text.ratio, 4.5) << static_cast<const char*>(control->GetText()) << std::hex << ": ink "
                                       << text.ink << " on " << text.ground << " at scale " << s;
        }

        // The close box closes it at the next idle.
        PopupClick(10, 10);
        EXPECT_TRUE(IdleUntil(*editor, [&] { return fx.GetPopup() == nullptr; })) << "the popup closed";
        EXPECT_FALSE(fx.IsPopupRequested());
    }
};

TEST_F(X11FxEditorPopup, OpensPicksASourceAndClosesAt1x)
{
    Go(0.5f, "fx_editor_1x.png");
}

TEST_F(X11FxEditorPopup, OpensPicksASourceAndClosesAt2x)
{
    Go(1.0f, "fx_editor_2x.png");
}

// The meters read the DSP's peaks, which the audio thread writes, while the
// idle runs on another thread: lock-free values only.
TEST_F(X11FxEditor, MetersFollowTheAudioThread)
{
    OpenHost(0.5f);
    CZ7163FxVst& unit = Unit(0);
    const TgxTickSource previous = TgxSetTickSource(&FrozenClock);
    editor->idle();
    EXPECT_LE(Fx(0).GetPanel()->GetMeter(0)->GetLevel(), -40.0f) << "dark before any audio";
    std::atomic<bool> done{false};
    std::thread audio([&] {
        for (int block = 0; block < 200; ++block)
            RenderSineBlock(unit);
        done = true;
    });
    float highest = -100.0f;
    while (!done)
    {
        editor->idle();
        highest = std::max(highest, Fx(0).GetPanel()->GetMeter(0)->GetLevel());
    }
    audio.join();
    for (int i = 0; i < 5; ++i)
    {
        editor->idle();
        highest = std::max(highest, Fx(0).GetPanel()->GetMeter(0)->GetLevel());
    }
    TgxSetTickSource(previous);
    EXPECT_GT(highest, -20.0f) << "a 0.5 sine shows about -6 dB";
}

// The meters and the EQ graphs read what the unit published while the audio
// thread renders and changes the type under them (the DSPs rebind their
// state blocks, reinitialise and run): the editor's idle never reads a DSP.
// Once the audio stops, the graph draws the running DSP's own filters.
TEST_F(X11FxEditor, MetersAndGraphsWhileTheAudioThreadChangesTypes)
{
    OpenHost(0.5f);
    CZ7163FxVst& unit = Unit(0);
    const TgxTickSource previous = TgxSetTickSource(&FrozenClock);
    const int32_t eq = CodeOf("eq1 ");
    const int32_t codes[] = {eq, CodeOf("odw1"), CZ7163FxVst::EffectTypeToCode(1), eq};
    std::atomic<bool> done{false};
    std::thread audio([&] {
        for (int block = 0; block < 600; ++block)
        {
            if (block % 15 == 0)
                unit.SetEffectType(codes[(block / 15) % 4], true);
            RenderSineBlock(unit);
        }
        done = true;
    });
    int graphIdles = 0;
    while (!done)
    {
        editor->idle();
        if (Fx(0).GetPanel() && Fx(0).GetPanel()->GetTypeCode() != CZ7163FxVst::EffectTypeToCode(1))
            ++graphIdles;
    }
    audio.join();
    EXPECT_GT(graphIdles, 0) << "the idle ran beside a graph panel";

    unit.SetEffectType(eq, true);
    units[0]->Settle();
    ASSERT_TRUE(IdleUntil(*editor, [&] { return Fx(0).GetPanel() && Fx(0).GetPanel()->GetTypeCode() == eq; }));
    auto* panel = dynamic_cast<CZ7163FxEqGraphPanel*>(Fx(0).GetPanel());
    ASSERT_NE(panel, nullptr);
    panel->RedrawAll();
    BiquadCoefficients own[CZ7163FxVst::kMaxShownBands] = {};
    ASSERT_EQ(unit.GetCurrentDsp()->GetGraphBands(own, CZ7163FxVst::kMaxShownBands), 4);
    const auto& drawn = panel->GetGraph()->GetBands();
    ASSERT_EQ(drawn.size(), 4u);
    for (size_t b = 0; b < drawn.size(); ++b)
    {
        EXPECT_EQ(drawn[b].b0, own[b].b0) << b;
        EXPECT_EQ(drawn[b].a1, -own[b].a1) << b;
    }
    TgxSetTickSource(previous);
}
