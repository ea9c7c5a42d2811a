// Turning X input into the framework's mouse and key messages: the key map
// (key symbols to virtual-key codes), modifier bits, and the double-click
// rule X does not have (a second press of the same button within 500 ms and
// 4 x 4 pixels of the first is a double click; a third press starts over).
// Pure functions of their arguments, so they are tested without a server.
#pragma once

#include <X11/X.h>
// X.h names a constant CursorShape, which the window interface uses as a type.
#undef CursorShape

#include <cstdint>

#include "platform/window/window_messages.h"

namespace brevilon::x11 {

constexpr uint32_t kDoubleClickMs = 500;
constexpr int32_t kDoubleClickBox = 4;  // pixels, centred on the first press

// kMod... bits of an X event's state field.
int32_t ModifiersOf(unsigned int state);

// The virtual-key code of a key symbol (with the modifiers already applied,
// as XLookupString gives it), 0 for a key that has none.
int32_t VirtualKeyOf(KeySym keysym);

// Keys that belong to the host's menus and are never sent: Alt and F10
// themselves, and any key pressed while Alt is held.
bool IsHostMenuKey(KeySym keysym, unsigned int state);

// The character a key press gives, from the bytes XLookupString produced
// (Latin-1): 0 when it makes none (Delete and the keypad's Delete make none;
// Backspace, Tab, Enter and Esc make theirs).
int32_t CharacterOf(KeySym keysym, const char* text, int length);

class DoubleClickDetector
{
public:
    // A press of button (1 left, 2 middle, 3 right) at time and (x, y): true
    // when it completes a double click.
    bool Press(unsigned int button, uint32_t time, int32_t x, int32_t y);
    void Reset() { m_armed = false; }

private:
    bool m_armed = false;
    unsigned int m_button = 0;
    uint32_t m_time = 0;
    int32_t m_x = 0;
    int32_t m_y = 0;
};

// The framework message kind of a press or release of buttons 1-3 (double
// click for a press that completes one); false for other buttons.
bool ButtonKind(unsigned int button, bool press, bool doubleClick, brevilon::window::MouseKind* kind);

// Wheel notches of a press of buttons 4 (away from the user, +120) and 5
// (towards, -120); 0 for others (the horizontal wheel, 6 and 7, is ignored).
int32_t WheelDeltaOf(unsigned int button);

}  // namespace brevilon::x11
