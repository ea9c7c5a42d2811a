// The messages a native window delivers to the framework window that owns it
// (NativeWindowClient::HandleMessage). The platform layer translates its own
// events (X11 events, for one) into these, so the framework never sees a
// platform event. Coordinates are window pixels relative to the window's
// client area unless a field says otherwise.
#pragma once

#include <cstdint>

namespace brevilon::window {

struct Point
{
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const Point&) const = default;
};

// Right and bottom are exclusive.
struct Rect
{
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
    bool operator==(const Rect&) const = default;
};

struct Size
{
    int32_t width = 0;
    int32_t height = 0;
    bool operator==(const Size&) const = default;
};

// Modifier bits of mouse and key messages: the state of the keys while the
// event happened (for a key message of Shift, Ctrl or Alt itself, the state
// the event leaves behind is fine too).
enum : int32_t
{
    kModShift = 1 << 0,
    kModCtrl = 1 << 1,
    kModAlt = 1 << 2,
};

// Key codes of key-down and key-up messages: the virtual-key numbering the
// framework's key listeners expect. Letters are their upper-case character
// (65-90), digits theirs (48-57); keys without a code here are not sent.
enum : int32_t
{
    kVkBack = 8,
    kVkTab = 9,
    kVkReturn = 13,  // Enter and the keypad's Enter
    kVkShift = 16,
    kVkControl = 17,
    kVkEscape = 27,
    kVkSpace = 32,
    kVkPrior = 33,  // Page Up
    kVkNext = 34,   // Page Down
    kVkEnd = 35,
    kVkHome = 36,
    kVkLeft = 37,
    kVkUp = 38,
    kVkRight = 39,
    kVkDown = 40,
    kVkInsert = 45,
    kVkDelete = 46,
    kVkNumpad0 = 96,  // to 105 for the keypad's 9 (with Num Lock)
    kVkMultiply = 106,
    kVkAdd = 107,
    kVkSubtract = 109,
    kVkDecimal = 110,
    kVkDivide = 111,
    kVkF1 = 112,  // to 123 for F12
};

enum class MouseKind : int32_t
{
    LButtonDown,
    LButtonDblClk,
    LButtonUp,
    RButtonDown,
    RButtonDblClk,
    RButtonUp,
    MButtonDown,
    MButtonDblClk,
    MButtonUp,
    Move,
    Wheel,
};

// A pointer event. A second press of the same button within 500 ms and
// 4 x 4 pixels of the first arrives as the button's DblClk instead of Down.
struct MouseMessage
{
    MouseKind kind = MouseKind::Move;
    int32_t x = 0;  // client point
    int32_t y = 0;
    int32_t modifiers = 0;   // kMod... bits
    int32_t wheelDelta = 0;  // Wheel: 120 per notch away from the user, -120 towards; vertical only
    uint32_t time = 0;       // milliseconds, wrapping
};

enum class KeyKind : int32_t
{
    Down,
    Up,
    Char,
};

// A key event. A key press gives Down and then, when the key makes a
// character, Char with that character (Backspace 8, Enter 13 and Esc 27 make
// one; the arrows, Delete and the function keys do not). Holding a key repeats
// Down (and Char) with repeat set; releasing it gives Up. Alt, F10 and keys
// pressed while Alt is held are not sent: they belong to the host's menus.
struct KeyMessage
{
    KeyKind kind = KeyKind::Down;
    int32_t code = 0;  // Down, Up: a kVk... code; Char: the character (Latin-1)
    int32_t modifiers = 0;
    bool repeat = false;  // Down and Char: sent because the key is held
    uint32_t time = 0;
};

enum class SizeKind : int32_t
{
    Restored,
    Minimized,
    Maximized,
    MaxShow,
    MaxHide,
};

// Which edge or corner a user drags while resizing a top-level window.
enum class SizingEdge : int32_t
{
    Left = 1,
    Right,
    Top,
    TopLeft,
    TopRight,
    Bottom,
    BottomLeft,
    BottomRight,
};

enum class MessageKind : int32_t
{
    Create,          // the native window exists; a failed answer (-1) makes its creation fail
    Destroy,         // the native window is about to go
    Move,            // point: the client origin's new position in the parent
    Size,            // size, sizeKind
    Activate,        // active
    SetFocus,        // the native window received the keyboard focus
    KillFocus,       // it lost the keyboard focus to a window outside the framework (not through ReleaseKeyFocus)
    Paint,           // rect: the part of the client area to draw again
    Close,           // the user asks to close a top-level window
    Key,             // key
    Mouse,           // mouse
    Sizing,          // edge, geometry: the outer window rectangle the user drags, adjustable in place
    Moving,          // geometry: the outer window rectangle being moved, adjustable in place
    CaptureChanged,  // the mouse capture was taken away (not through ReleaseCapture)
};

struct Message
{
    MessageKind kind = MessageKind::Paint;
    MouseMessage mouse;
    KeyMessage key;
    Point point;
    Size size;
    SizeKind sizeKind = SizeKind::Restored;
    bool active = false;
    Rect rect;
    SizingEdge edge = SizingEdge::Right;
    Rect* geometry = nullptr;  // screen coordinates

    static Message Of(MessageKind kind)
    {
        Message m;
        m.kind = kind;
        return m;
    }
    static Message Mouse(const MouseMessage& mouse)
    {
        Message m = Of(MessageKind::Mouse);
        m.mouse = mouse;
        return m;
    }
    static Message Key(const KeyMessage& key)
    {
        Message m = Of(MessageKind::Key);
        m.key = key;
        return m;
    }
    static Message Paint(const Rect& rect)
    {
        Message m = Of(MessageKind::Paint);
        m.rect = rect;
        return m;
    }
};

}  // namespace brevilon::window
