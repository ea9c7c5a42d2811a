// The edit page's commands in the real editor, opened by the test host into
// a window of the test on the X server: the page's menus are the commands'
// menus; the wheels and keyboard of the page play the plugin and incoming
// MIDI moves the wheels; a key-assign switch ends a chord edit; and through
// the server, a Ctrl+click resets a knob, a click on the utility button runs
// the chosen command, a right click on a knob offers the controller menu, a
// right click on a section copies and pastes it through the clipboard, and
// the write button's menu greys "Save" for a factory sound. Menus and boxes
// are answered by a script.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#undef CursorShape
#undef None
#undef Bool
#undef Status

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "editor/VQ6LayerEdit.h"
#include "editor/VQ6LayerEditCommands.h"
#include "editor/VQ6VstEditor.h"
#include "editor/edit_page_tables.h"
#include "editor/keyboard_controls.h"
#include "editor/text_controls.h"
#include "framework/TgxInput.h"
#include "framework/TgxPopupMenu.h"
#include "plugin/VQ6Records.h"
#include "plugin/VQ6SoundLibrary.h"
#include "tests/editor/editor_screen.h"
#include "tests/framework/scripted_menu_tracker.h"
#include "tests/framework/scripted_message_box.h"
#include "tests/plugin/plugin_test_kit.h"

using namespace VQ6;
using namespace VQ6::test;

namespace {

using brevilon::test::ScriptedMenuTracker;
using brevilon::window::kMenuGrayed;

class X11EditCommands : public OpenedEditorScreen
{
protected:
    // A click of button 1 or 3 at a page point, with Ctrl held when asked.
    void Click(int lx, int ly, int button = 1, bool ctrl = false)
    {
        int sx = 0, sy = 0;
        ToScreenRaised(child, lx, ly, &sx, &sy);
        const unsigned control = XKeysymToKeycode(dpy, XK_Control_L);
        XTestFakeMotionEvent(dpy, -1, sx, sy, 0);
        XSync(dpy, 0);
        Idle();
        if (ctrl)
            XTestFakeKeyEvent(dpy, control, 1, 0);
        XTestFakeButtonEvent(dpy, static_cast<unsigned>(button), 1, 0);
        XTestFakeButtonEvent(dpy, static_cast<unsigned>(button), 0, 0);
        if (ctrl)
            XTestFakeKeyEvent(dpy, control, 0, 0);
        XSync(dpy, 0);
    }
    int Step(int type, int index) { return static_cast<int>(Vst().GetParam(type, index, true)); }
    void Report(int kind, int row, int value) { page->OnValueChanged(Control(kind, row), value); }

    brevilon::test::ScriptedMessageBox boxes;
    ScriptedMenuTracker menus;
};

TEST_F(X11EditCommands, ThePageShowsTheCommandsMenus)
{
    ASSERT_NE(page->GetMenus(), nullptr);
    EXPECT_EQ(page->Commands().GetMenu(kMenuUtility), &page->GetMenus()[kMenuUtility]);
    EXPECT_EQ(page->GetMenus()[kMenuScreenSize].GetMenu()->items[5].text, "Extended");
}

TEST_F(X11EditCommands, WheelsAndKeyboardPlayAndIncomingMidiMovesTheWheels)
{
    const MidiTrackingState& midi = Vst().GetMidiTracking();
    Report(kCtlWheel, kWheelPitch, 1270);
    EXPECT_EQ(midi.pitchBend, 16383);
    Report(kCtlWheel, kWheelPitch, 640);
    EXPECT_EQ(midi.pitchBend, 8192);
    Report(kCtlWheel, kWheelModulation, 1270);
    EXPECT_EQ(midi.controller[1], 127);
    Report(kCtlKeyboard, 0, 60 | kTgxPressBit);
    EXPECT_EQ(midi.keyDown[60], 1);
    Report(kCtlKeyboard, 0, 60);
    EXPECT_EQ(midi.keyDown[60], 0);
    // MIDI from the host moves the wheels at the next tick.
    Vst().ProcessMidiMessage(0xE0, 0x7F, 0x7F, 0);
    Vst().ProcessMidiMessage(0xB0, 1, 32, 0);
    EXPECT_TRUE(IdleUntil([&] { return Control(kCtlWheel, kWheelPitch)->GetValue() == 1270; }));
    EXPECT_TRUE(IdleUntil([&] { return Control(kCtlWheel, kWheelModulation)->GetValue() == 320; }));
}

TEST_F(X11EditCommands, AKeyAssignSwitchAwayFromChordMemoryEndsTheChordEdit)
{
    Report(kCtlSwitch, kSwitchKeyAssignFirst, kTgxPressBit);
    Idle(2);
    const std::vector<uint8_t> before(Vst().GetChordMemoryRecord(), Vst().GetChordMemoryRecord() + 128);
    Report(kCtlButton, kButtonChordEdit, 0);
    ASSERT_TRUE(IdleUntil([&] { return Vst().GetUiState(kUiChordMemoryEdit) == 1; }));
    const int note = before[62] ? 63 : 62;
    Report(kCtlChordMemory, 0, note | kTgxPressBit);
    EXPECT_NE(Vst().GetChordMemoryRecord()[note], 0);
    // The note under the pointer is shown.
    auto* keys = static_cast<CVQ6CtrlChordMemoryKeyboard*>(Control(kCtlChordMemory, 0));
    int32_t x = 0;
    const int32_t y = 60;  // on the white keys
    while (x < keys->m_rect.Width() && keys->NoteAt(x, y) > 127)
        x += 2;
    const int32_t shown = keys->NoteAt(x, y);
    ASSERT_LE(shown, 127);
    page->OnMouseMoveHook(keys, x, y, 0);
    EXPECT_EQ(std::string(static_cast<const char*>(Control(kCtlEditText, kTextNote)->GetText())),
              "NOTE:" + NoteName(shown));
    Report(kCtlSwitch, kSwitchKeyAssignFirst + 1, kTgxPressBit);
    EXPECT_EQ(Step(kParamProgram, 58), 1);
    EXPECT_TRUE(IdleUntil([&] { return Vst().GetUiState(kUiChordMemoryEdit) == 0; }));
    EXPECT_EQ(std::vector<uint8_t>(Vst().GetChordMemoryRecord(), Vst().GetChordMemoryRecord() + 128), before);
}

TEST_F(X11EditCommands, ClicksThroughTheServer)
{
    // Ctrl+click on the master tune knob takes back the stored value.
    const KnobRow& knob = EditKnobRows()[0];
    const int stored = Step(kParamProgram, 0);
    Vst().SetParamStep(kParamProgram, 0, stored == 700 ? 800 : 700);
    Idle(2);
    Click(knob.x + 50, knob.y + 50, 1, true);
    EXPECT_TRUE(IdleUntil([&] { return Step(kParamProgram, 0) == stored; })) << Step(kParamProgram, 0);

    // The utility button's menu runs the chosen command.
    Vst().SetParamStep(kParamProgram, 44, 100);
    Vst().SetParamStep(kParamProgram, 50, 700);
    Idle(2);
    menus.Choose({"Swap", "MG"});
    const ControlRow& utility = EditButtonRows()[kButtonUtility];
    Click(utility.x + 20, utility.y + 20);
    EXPECT_TRUE(IdleUntil([&] { return Step(kParamProgram, 44) == 700; }));
    EXPECT_EQ(Step(kParamProgram, 50), 100);

    // A right click on a knob offers its controller.
    const int tracked = menus.tracked;
    menus.Dismiss();
    Click(knob.x + 50, knob.y + 50, 3);
    ASSERT_TRUE(IdleUntil([&] { return menus.tracked > tracked; }));
    bool learn = false;
    for (const auto& item : menus.shown.items)
        learn = learn || item.text == "Learn";
    EXPECT_TRUE(learn);

    // The write button: "Save" is greyed for a factory sound.
    menus.Dismiss();
    const ControlRow& write = EditButtonRows()[kButtonWrite];
    const int beforeWrite = menus.tracked;
    Click(write.x + 20, write.y + 20);
    ASSERT_TRUE(IdleUntil([&] { return menus.tracked > beforeWrite; }));
    ASSERT_EQ(menus.shown.items.size(), 2u);
    EXPECT_NE(menus.shown.items[0].flags & kMenuGrayed, 0u);
    EXPECT_EQ(menus.shown.items[1].flags & kMenuGrayed, 0u);
}

TEST_F(X11EditCommands, HoldingTheNextButtonStepsAndTheProgramFieldWraps)
{
    page->Commands().ExecuteRestoreCommand(3000);
    ASSERT_EQ(Vst().GetSoundList()->GetSoundCount(), 128);
    ASSERT_TRUE(Vst().SelectSoundIndex(10));
    Idle(2);
    const ControlRow& next = EditButtonRows()[kButtonNext];
    int sx = 0, sy = 0;
    ToScreenRaised(child, next.x + 14, next.y + 14, &sx, &sy);
    XTestFakeMotionEvent(dpy, -1, sx, sy, 0);
    XTestFakeButtonEvent(dpy, 1, 1, 0);
    XSync(dpy, 0);
    // Held: the first repetition comes on the 20th tick, the next 20 later.
    ASSERT_TRUE(IdleUntil([&] { return Vst().GetCurrentSound() > 10; }));
    EXPECT_TRUE(IdleUntil([&] { return Vst().GetCurrentSound() >= 12; })) << Vst().GetCurrentSound();
    XTestFakeButtonEvent(dpy, 1, 0, 0);
    XSync(dpy, 0);
    Idle(2);
    const int after = Vst().GetCurrentSound();
    Idle(60);
    EXPECT_EQ(Vst().GetCurrentSound(), after);

    // The program field's keys wrap round at both ends.
    ASSERT_TRUE(Vst().SelectSoundIndex(127));
    Idle(2);
    CTgxControl* field = Control(kCtlEditText, kTextProgramName);
    ASSERT_EQ(field->GetValue(), 127);
    field->OnKeyDown(kTgxKeyUp, 0, 0);
    EXPECT_EQ(Vst().GetCurrentSound(), 0);
    Idle(2);
    ASSERT_EQ(field->GetValue(), 0);
    field->OnKeyDown(kTgxKeyDown, 0, 0);
    EXPECT_EQ(Vst().GetCurrentSound(), 127);
    Idle(2);
    field->OnKeyDown(kTgxKeyDown, 0, 0);
    EXPECT_EQ(Vst().GetCurrentSound(), 126);
}

// The program name: a double click through the server starts typing a new
// name (no menu opens); a single click opens the program menu once the time
// of a double click is over.
TEST_F(X11EditCommands, ADoubleClickRenamesTheProgramAndAClickOpensItsMenu)
{
    menus.Dismiss();
    CTgxControl* field = Control(kCtlEditText, kTextProgramName);
    const int cx = (field->m_rect.left + field->m_rect.right) / 2;
    const int cy = (field->m_rect.top + field->m_rect.bottom) / 2;
    int sx = 0, sy = 0;
    ToScreenRaised(child, cx, cy, &sx, &sy);
    XTestFakeMotionEvent(dpy, -1, sx, sy, 0);
    for (int press = 0; press < 2; ++press)
    {
        XTestFakeButtonEvent(dpy, 1, 1, 0);
        XTestFakeButtonEvent(dpy, 1, 0, 0);
    }
    XSync(dpy, 0);
    auto* text = static_cast<trov::z7163::CVQ6CtrlEditText*>(field);
    ASSERT_TRUE(IdleUntil([&] { return text->IsEditing(); })) << "the double click starts typing";
    ASSERT_TRUE(IdleUntil([&] {
        ::Window focused = 0;
        int revert = 0;
        XGetInputFocus(dpy, &focused, &revert);
        return focused == child;
    }));
    for (KeySym key : {XK_F, XK_r, XK_e, XK_s, XK_h, XK_Return})
    {
        const KeyCode code = XKeysymToKeycode(dpy, key);
        const bool upper = key == XK_F;
        const KeyCode shift = XKeysymToKeycode(dpy, XK_Shift_L);
        if (upper)
            XTestFakeKeyEvent(dpy, shift, 1, 0);
        XTestFakeKeyEvent(dpy, code, 1, 0);
        XTestFakeKeyEvent(dpy, code, 0, 0);
        if (upper)
            XTestFakeKeyEvent(dpy, shift, 0, 0);
    }
    XSync(dpy, 0);
    char name[64] = {};
    EXPECT_TRUE(IdleUntil([&] {
        Vst().getProgramName(name);
        return std::string(name) == "Fresh";
    })) << name;
    const auto later = std::chrono::steady_clock::now() + std::chrono::milliseconds(CVQ6EditCommands::kDoubleClickMs + 200);
    IdleUntil([&] { return std::chrono::steady_clock::now() > later; });
    EXPECT_EQ(menus.tracked, 0) << "no program menu after a double click";

    // A single click: the menu, once the double-click time is over.
    Click(cx, cy);
    EXPECT_TRUE(IdleUntil([&] { return menus.tracked == 1; }));
}

TEST_F(X11EditCommands, ASectionIsCopiedAndPastedFromItsRightClickMenu)
{
    // VCO 2 into VCO 3: parameters 4-7 onto 8-11.
    for (int k = 0; k < 4; ++k)
        Vst().SetParamValue(kParamProgram, 4 + k, 0.2f + 0.1f * static_cast<float>(k));
    Idle(2);
    menus.Choose({"Copy VCO 2 Settings"});
    int tracked = menus.tracked;
    Click(790, 180, 3);
    ASSERT_TRUE(IdleUntil([&] { return menus.tracked > tracked; }));
    EXPECT_TRUE(IdleUntil([&] { return page->Commands().GetClipboardKind() == 2; }));
    menus.Choose({"Paste VCO 3 Settings"});
    tracked = menus.tracked;
    Click(790, 340, 3);
    ASSERT_TRUE(IdleUntil([&] { return menus.tracked > tracked; }));
    EXPECT_EQ(menus.shown.items[1].text, "Paste VCO 3 Settings");
    EXPECT_TRUE(IdleUntil([&] { return Step(kParamProgram, 8) == Step(kParamProgram, 4); }));
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(Vst().GetParam(kParamProgram, 8 + k, false), Vst().GetParam(kParamProgram, 4 + k, false)) << k;
}

}  // namespace
