// X input to framework messages, without a server: the key map, the keys that
// belong to the host's menus, characters, modifiers, buttons and the wheel,
// and the double-click rule.

#include <gtest/gtest.h>
// After gtest: X.h names constants (None) that gtest uses as identifiers.
#include <X11/X.h>
#include <X11/keysym.h>

#include "platform/x11/x11_input.h"

using namespace brevilon::x11;
using namespace brevilon::window;

namespace {

// Each row pairs an X keysym with the virtual-key code VirtualKeyOf must return. Letters give the
// upper-case character whichever case the keysym has, and keypad and main-keyboard variants of a
// key share a code. Keys with no mapping (punctuation, Alt, Caps Lock, NoSymbol) must give 0.
TEST(X11Input, KeySymbolsMapToVirtualKeyCodes)
{
    struct Case
    {
        KeySym keysym;
        int32_t code;
    };
    const Case cases[] = {
        {XK_a, 'A'},          {XK_Z, 'Z'},          {XK_q, 'Q'},          {XK_0, '0'},
        {XK_9, '9'},          {XK_BackSpace, 8},    {XK_Tab, 9},          {XK_ISO_Left_Tab, 9},
        {XK_Return, 13},      {XK_KP_Enter, 13},    {XK_Shift_L, 16},     {XK_Shift_R, 16},
        {XK_Control_L, 17},   {XK_Control_R, 17},   {XK_Escape, 27},      {XK_space, 32},
        {XK_Page_Up, 33},     {XK_Page_Down, 34},   {XK_End, 35},         {XK_Home, 36},
        {XK_Left, 37},        {XK_Up, 38},          {XK_Right, 39},       {XK_Down, 40},
        {XK_KP_Left, 37},     {XK_Insert, 45},      {XK_Delete, 46},      {XK_KP_Delete, 46},
        {XK_KP_0, 96},        {XK_KP_9, 105},       {XK_KP_Multiply, 106}, {XK_KP_Add, 107},
        {XK_KP_Subtract, 109}, {XK_KP_Decimal, 110}, {XK_KP_Divide, 111},  {XK_F1, 112},
        {XK_F5, 116},         {XK_F12, 123},        {XK_comma, 0},        {XK_period, 0},
        {XK_Alt_L, 0},        {XK_Caps_Lock, 0},    {NoSymbol, 0},
    };
    // The keysym is streamed in hex, so a failing row names its key.
    for (const Case& c : cases)
        EXPECT_EQ(VirtualKeyOf(c.keysym), c.code) << std::hex << c.keysym;
}

// The Alt keys and F10 on their own count as the host's, and so does any key held with Mod1Mask.
// Shift plus Control on a letter does not, and neither does another function key.
TEST(X11Input, AltAndF10BelongToTheHost)
{
    EXPECT_TRUE(IsHostMenuKey(XK_Alt_L, 0));
    EXPECT_TRUE(IsHostMenuKey(XK_Alt_R, 0));
    EXPECT_TRUE(IsHostMenuKey(XK_F10, 0));
    EXPECT_TRUE(IsHostMenuKey(XK_a, Mod1Mask));
    EXPECT_FALSE(IsHostMenuKey(XK_a, ShiftMask | ControlMask));
    EXPECT_FALSE(IsHostMenuKey(XK_F9, 0));
    // AltGr is another modifier: its characters reach the editor.
    EXPECT_FALSE(IsHostMenuKey(XK_at, Mod5Mask));
}

// CharacterOf takes the keysym, the text X produced for it and that text's length. Printable and
// control characters come from the text, Delete on either keyboard gives 0 although its text is
// 0x7f, and an empty text gives 0.
TEST(X11Input, CharactersComeFromTheTextButNotFromDelete)
{
    EXPECT_EQ(CharacterOf(XK_a, "a", 1), 'a');
    EXPECT_EQ(CharacterOf(XK_period, ".", 1), '.');
    EXPECT_EQ(CharacterOf(XK_BackSpace, "\b", 1), 8);
    EXPECT_EQ(CharacterOf(XK_Return, "\r", 1), 13);
    EXPECT_EQ(CharacterOf(XK_Escape, "\x1b", 1), 27);
    EXPECT_EQ(CharacterOf(XK_Tab, "\t", 1), 9);
    EXPECT_EQ(CharacterOf(XK_Delete, "\x7f", 1), 0);
    EXPECT_EQ(CharacterOf(XK_KP_Delete, "\x7f", 1), 0);
    EXPECT_EQ(CharacterOf(XK_Left, "", 0), 0);
    EXPECT_EQ(CharacterOf(XK_udiaeresis, "\xfc", 1), 0xFC);  // Latin-1 above 127
}

// Only Shift, Control and Mod1 are translated; Lock, Mod2 and the button bits in the state are
// dropped, as the last expectation shows.
TEST(X11Input, ModifierBits)
{
    EXPECT_EQ(ModifiersOf(0), 0);
    EXPECT_EQ(ModifiersOf(ShiftMask), kModShift);
    EXPECT_EQ(ModifiersOf(ControlMask), kModCtrl);
    EXPECT_EQ(ModifiersOf(Mod1Mask), kModAlt);
    EXPECT_EQ(ModifiersOf(ShiftMask | ControlMask | Mod1Mask | LockMask | Mod2Mask | Button1Mask),
              kModShift | kModCtrl | kModAlt);
}

// The second argument of ButtonKind tells a press from a release and the third asks for the
// double-click kind. The result comes back through the out parameter. Wheel buttons return false
// there and give +120 (Button4) or -120 (Button5) from WheelDeltaOf instead.
TEST(X11Input, ButtonsAndTheWheel)
{
    MouseKind kind;
    ASSERT_TRUE(ButtonKind(Button1, true, false, &kind));
    EXPECT_EQ(kind, MouseKind::LButtonDown);
    ASSERT_TRUE(ButtonKind(Button1, true, true, &kind));
    EXPECT_EQ(kind, MouseKind::LButtonDblClk);
    ASSERT_TRUE(ButtonKind(Button3, false, false, &kind));
    EXPECT_EQ(kind, MouseKind::RButtonUp);
    ASSERT_TRUE(ButtonKind(Button2, true, true, &kind));
    EXPECT_EQ(kind, MouseKind::MButtonDblClk);
    EXPECT_FALSE(ButtonKind(Button4, true, false, &kind));
    EXPECT_EQ(WheelDeltaOf(Button4), 120);
    EXPECT_EQ(WheelDeltaOf(Button5), -120);
    EXPECT_EQ(WheelDeltaOf(6), 0);  // horizontal wheel: ignored
    EXPECT_EQ(WheelDeltaOf(Button1), 0);
}

// From the cases, the window is 500 ms inclusive (1500 passes, 1501 fails) and the box is 2 pixels
// either way (dx 2 and dy -2 pass, dx 3 fails). A press that completes a double click starts a new
// pair, and a press of another button breaks the pair. In "clock wraps", 0xFFFFFF00 to 0x10 is 272
// ms on the 32-bit clock, so it still counts.
TEST(X11Input, DoubleClickRule)
{
    struct Press
    {
        unsigned int button;
        uint32_t time;
        int x, y;
        bool doubleClick;
    };
    struct Case
    {
        const char* what;
        std::vector<Press> presses;
    };
    const Case cases[] = {
        {"within time and box", {{1, 1000, 10, 10, false}, {1, 1500, 12, 8, true}}},
        {"too late", {{1, 1000, 10, 10, false}, {1, 1501, 10, 10, false}}},
        {"too far", {{1, 1000, 10, 10, false}, {1, 1100, 13, 10, false}}},
        {"other button", {{1, 1000, 10, 10, false}, {3, 1100, 10, 10, false}}},
        {"third press starts over", {{1, 1000, 5, 5, false}, {1, 1100, 5, 5, true}, {1, 1200, 5, 5, false},
                                     {1, 1300, 5, 5, true}}},
        {"other button between", {{1, 1000, 5, 5, false}, {2, 1050, 5, 5, false}, {1, 1100, 5, 5, false}}},
        {"clock wraps", {{1, 0xFFFFFF00u, 5, 5, false}, {1, 0x00000010u, 5, 5, true}}},
        {"right button", {{3, 1000, 5, 5, false}, {3, 1100, 4, 6, true}}},
    };
    for (const Case& c : cases)
    {
        // A fresh detector for each case, so no press carries over from one case to the next.
        DoubleClickDetector detector;
        for (const Press& p : c.presses)
            EXPECT_EQ(detector.Press(p.button, p.time, p.x, p.y), p.doubleClick) << c.what << " at " << p.time;
    }
}

}  // namespace
