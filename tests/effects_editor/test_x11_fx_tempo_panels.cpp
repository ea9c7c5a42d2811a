// The tempo controls of the modulation and delay panels on a real X server,
// hosted as the synthesizer's editor hosts them (two units, two slots): a
// press on a base-note or times display opens its menu on the screen, whose
// keyboard choice is written and shown, and Esc writes nothing; a drag on a
// synced LFO knob writes the times count, its right end the shortest; a
// Ctrl+click on a display restores the stored value without a menu.

// The kit first: it includes gtest before Xlib.
#include "tests/effects_editor/fx_x11_host_kit.h"

#include <X11/keysym.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "effects/unit/fx_vst.h"
#include "effects_editor/fx_control_layer.h"
#include "effects_editor/fx_vst_editor.h"
#include "effects_editor/panels/fx_tempo_panel.h"
#include "framework/TgxCtrlCharLcd.h"
#include "tests/effects/unit/fx_unit_kit.h"
#include "values/param_value.h"

using namespace brevilon::test;
using namespace trov::z7163;
using namespace trov::z7163::test;

namespace {

class X11FxTempoPanels : public X11FxHostFixture
{
protected:
    void SetUp() override
    {
        X11FxHostFixture::SetUp();
        if (!HasFatalFailure())
            UseSecondVariantInSlot1();
    }

    CZ7163FxTempoPanel* Panel(int i) { return dynamic_cast<CZ7163FxTempoPanel*>(Fx(i).GetPanel()); }

    // Both units run the type; the editor opens and both panels show it.
    void Open(const char* type)
    {
        SetTypeInBothSlots(type);
        OpenHost();
        if (!HasFatalFailure())
            WaitForTypeInBothSlots(type);
    }
    // A press on a display of a slot, answered by keys on the menu it opens.
    bool PressWithMenu(int slot, const TgxRect& r, std::vector<KeySym> keys)
    {
        MoveTo(slot, r.left + 6, r.top + 6);
        MenuHands hands(std::move(keys));
        Button(true);
        const bool opened = hands.Join();
        Button(false);
        return opened;
    }
    std::string LcdText(int slot, int index)
    {
        const char* text = static_cast<const char*>(Panel(slot)->GetTempoLcd(index)->GetText());
        return std::string(text ? text : "").substr(0, 4);
    }
};

TEST_F(X11FxTempoPanels, BaseNoteAndTimesMenusChooseOnTheScreen)
{
    Open("bd1 ");
    const float other = Unit(0).getParameter(35);
    // The right slot's L times display: " 16 " is the last of 16 items.
    CZ7163FxTempoPanel* panel = Panel(1);
    const TgxRect times = panel->GetTempoLcd(1)->m_rect;
    ASSERT_TRUE(PressWithMenu(1, times, Choose(15))) << "the times menu opened";
    EXPECT_TRUE(IdleUntil(*editor, [&] { return Unit(1).getParameter(35) == 1.0f; }));
    EXPECT_TRUE(IdleUntil(*editor, [&] { return LcdText(1, 1) == " 16 "; })) << LcdText(1, 1);
    EXPECT_EQ(Unit(0).getParameter(35), other) << "the other slot's unit is untouched";

    // The left slot's C base note: "1/4T " is the fourth item; the display follows.
    const TgxRect note = Panel(0)->GetTempoLcd(2)->m_rect;
    ASSERT_TRUE(PressWithMenu(0, note, Choose(3))) << "the base-note menu opened";
    EXPECT_TRUE(IdleUntil(*editor, [&] { return std::fabs(Unit(0).getParameter(37) - 3.0f / 7.0f) < 1e-6f; }));
    EXPECT_TRUE(IdleUntil(*editor, [&] { return LcdText(0, 2) == "1/4T"; })) << LcdText(0, 2);
    EXPECT_FALSE(Fx(0).IsMenuTracked());

    // Esc closes the menu and writes nothing (a quick second press, taken
    // for a double-click, opens the menu as well).
    const float before = Unit(0).getParameter(37);
    units[0]->host.calls.clear();
    ASSERT_TRUE(PressWithMenu(0, note, {XK_Down, XK_Down, XK_Escape}));
    Pump();
    EXPECT_EQ(Unit(0).getParameter(37), before);
    for (const HostCall& c : units[0]->HostCalls(audioMasterAutomate))
        EXPECT_NE(c.index, 37);

    // Ctrl+click restores the stored value and opens no menu.
    const float stored = Unit(1).GetProgramParameter(Unit(1).getProgram(), 35);
    ASSERT_NE(Unit(1).getParameter(35), stored);
    CtrlClick(1, times.left + 6, times.top + 6);
    EXPECT_TRUE(IdleUntil(*editor, [&] { return Unit(1).getParameter(35) == stored; }));
    EXPECT_FALSE(Fx(1).IsMenuTracked());
}

TEST_F(X11FxTempoPanels, ADragOnTheSyncedLfoKnobWritesTheTimesCount)
{
    Open("ps1 ");
    CZ7163FxVst& unit = Unit(0);
    CZ7163FxTempoPanel* panel = Panel(0);
    // Tempo Sync on by its lamp; the knob now edits the LFO times count.
    unit.setParameter(36, 0.0f);
    unit.setParameter(39, 1.0f);  // the longest count: the knob's left end
    Pump();
    const TgxRect lamp = panel->GetControl(fxlayout::kLed, 0)->m_rect;
    MoveTo(0, lamp.left + 10, lamp.top + 10);
    Button(true);
    Button(false);
    ASSERT_TRUE(IdleUntil(*editor, [&] { return unit.getParameter(36) == 1.0f; }));
    CTgxControl* knob = panel->GetControl(fxlayout::kAmountKnob, 0);
    ASSERT_TRUE(IdleUntil(*editor, [&] { return knob->GetValue() == 0; })) << knob->GetValue();
    EXPECT_EQ(panel->ParameterOfControl(knob->m_iKind, 0), 39);

    // Up by 20 pixels: 200 positions toward the shortest count.
    const int cx = (knob->m_rect.left + knob->m_rect.right) / 2, cy = (knob->m_rect.top + knob->m_rect.bottom) / 2;
    units[0]->host.calls.clear();
    MoveTo(0, cx, cy);
    Button(true);
    for (int i = 1; i <= 4; ++i)
        MoveTo(0, cx, cy - 5 * i);
    Button(false);
    EXPECT_TRUE(IdleUntil(*editor, [&] { return unit.getParameter(39) < 1.0f; }));
    EXPECT_LT(unit.getParameter(39), 0.9f);
    const float freq = unit.getParameter(35);
    bool wroteTimes = false, wroteFreq = false;
    for (const HostCall& c : units[0]->HostCalls(audioMasterAutomate))
    {
        wroteTimes |= c.index == 39;
        wroteFreq |= c.index == 35;
    }
    EXPECT_TRUE(wroteTimes);
    EXPECT_FALSE(wroteFreq);
    EXPECT_EQ(unit.getParameter(35), freq);
    EXPECT_TRUE(IdleUntil(*editor, [&] {
        return knob->GetValue() == 1000 - Quantize(unit.getParameter(39), 1001, 0);
    }));
}

}  // namespace
