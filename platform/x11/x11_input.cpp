/*
 * Translates X key symbols, button numbers and state bits into the framework's message codes.
 * DoubleClickDetector is the only part that keeps state: the last press it was given, so it can
 * compare the next press against it.
 */
#include "platform/x11/x11_input.h"

#include <X11/keysym.h>

#include <cstdlib>

using namespace brevilon::window;

namespace brevilon::x11 {

// Only Shift, Control and Mod1 are mapped. Lock, the other modifiers and the button bits of the
// state are dropped.
int32_t ModifiersOf(unsigned int state)
{
    int32_t bits = 0;
    if (state & ShiftMask)
        bits |= kModShift;
    if (state & ControlMask)
        bits |= kModCtrl;
    if (state & Mod1Mask)
        bits |= kModAlt;
    return bits;
}

int32_t VirtualKeyOf(KeySym k)
{
    // Both cases of a letter give the upper-case code, so XK_q and XK_Q both yield 'Q'.
    if (k >= XK_a && k <= XK_z)
        return static_cast<int32_t>(k - XK_a) + 'A';
    if (k >= XK_A && k <= XK_Z)
        return static_cast<int32_t>(k - XK_A) + 'A';
    if (k >= XK_0 && k <= XK_9)
        return static_cast<int32_t>(k - XK_0) + '0';
    // Keypad digits are offsets from kVkNumpad0, so XK_KP_7 gives kVkNumpad0 + 7.
    if (k >= XK_KP_0 && k <= XK_KP_9)
        return static_cast<int32_t>(k - XK_KP_0) + kVkNumpad0;
    // Only F1 to F12 are mapped; F13 and above return 0.
    if (k >= XK_F1 && k <= XK_F12)
        return static_cast<int32_t>(k - XK_F1) + kVkF1;
    switch (k)
    {
    case XK_BackSpace: return kVkBack;
    case XK_Tab:
    // XK_ISO_Left_Tab is the symbol Shift+Tab gives once modifiers are applied, so it is also Tab.
    case XK_ISO_Left_Tab: return kVkTab;
    case XK_Return:
    case XK_KP_Enter: return kVkReturn;
    case XK_Shift_L:
    case XK_Shift_R: return kVkShift;
    case XK_Control_L:
    case XK_Control_R: return kVkControl;
    case XK_Escape: return kVkEscape;
    case XK_space:
    case XK_KP_Space: return kVkSpace;
    case XK_Page_Up:
    case XK_KP_Page_Up: return kVkPrior;
    case XK_Page_Down:
    case XK_KP_Page_Down: return kVkNext;
    case XK_End:
    case XK_KP_End: return kVkEnd;
    case XK_Home:
    case XK_KP_Home: return kVkHome;
    case XK_Left:
    case XK_KP_Left: return kVkLeft;
    case XK_Up:
    case XK_KP_Up: return kVkUp;
    case XK_Right:
    case XK_KP_Right: return kVkRight;
    case XK_Down:
    case XK_KP_Down: return kVkDown;
    case XK_Insert:
    case XK_KP_Insert: return kVkInsert;
    case XK_Delete:
    case XK_KP_Delete: return kVkDelete;
    case XK_KP_Multiply: return kVkMultiply;
    case XK_KP_Add: return kVkAdd;
    case XK_KP_Subtract: return kVkSubtract;
    case XK_KP_Decimal:
    // The keypad's separator key is treated the same as its decimal point.
    case XK_KP_Separator: return kVkDecimal;
    case XK_KP_Divide: return kVkDivide;
    default: return 0;
    }
}

bool IsHostMenuKey(KeySym k, unsigned int state)
{
    switch (k)
    {
    case XK_Alt_L:
    case XK_Alt_R:
    case XK_Meta_L:
    case XK_Meta_R:
    case XK_F10:
        return true;
    default:
        // Any other key counts when Mod1, the Alt bit mapped by ModifiersOf, is set in the state.
        return (state & Mod1Mask) != 0;
    }
}

int32_t CharacterOf(KeySym k, const char* text, int length)
{
    // Only a lookup that produced exactly one byte gives a character. Delete is excluded by symbol
    // because its single byte would otherwise count as one.
    if (length != 1 || k == XK_Delete || k == XK_KP_Delete)
        return 0;
    const auto c = static_cast<unsigned char>(text[0]);
    // A single zero byte also counts as no character.
    return c == 0 ? 0 : c;
}

bool DoubleClickDetector::Press(unsigned int button, uint32_t time, int32_t x, int32_t y)
{
    // half is 2, so the second press must land within 2 pixels of the first on both axes,
    // inclusive. The subtraction is unsigned: a time earlier than the first press wraps to a huge
    // value and fails the test. Example: a press at t=1000, (10,10) followed by one at t=1400,
    // (12,9) is a double click.
    const int32_t half = kDoubleClickBox / 2;
    if (m_armed && button == m_button && time - m_time <= kDoubleClickMs && std::abs(x - m_x) <= half &&
        std::abs(y - m_y) <= half)
    {
        // Disarming makes a third quick press start a new pair instead of counting as another
        // double click.
        m_armed = false;
        return true;
    }
    // Any press that does not complete a pair becomes the first press of the next one.
    m_armed = true;
    m_button = button;
    m_time = time;
    m_x = x;
    m_y = y;
    return false;
}

bool ButtonKind(unsigned int button, bool press, bool doubleClick, MouseKind* kind)
{
    switch (button)
    {
    case Button1:
        *kind = !press ? MouseKind::LButtonUp : doubleClick ? MouseKind::LButtonDblClk : MouseKind::LButtonDown;
        return true;
    case Button2:
        *kind = !press ? MouseKind::MButtonUp : doubleClick ? MouseKind::MButtonDblClk : MouseKind::MButtonDown;
        return true;
    case Button3:
        *kind = !press ? MouseKind::RButtonUp : doubleClick ? MouseKind::RButtonDblClk : MouseKind::RButtonDown;
        return true;
    default:
        return false;
    }
}

int32_t WheelDeltaOf(unsigned int button)
{
    switch (button)
    {
    // Each wheel press is one notch of 120.
    case Button4: return 120;
    case Button5: return -120;
    default: return 0;
    }
}

}  // namespace brevilon::x11
