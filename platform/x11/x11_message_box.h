// Message boxes drawn by us in an override-redirect top-level window above
// the owner (never a child of the host's window): a caption bar with a close
// button, an icon, the text wrapped between words, and the buttons. The box
// takes the keyboard focus and holds off every pointer and key event of the
// process's other windows until it is answered.
//
// Keys: Tab and Shift+Tab (and Left, Right) move the focus between the
// buttons, Enter and Space press the focused one (the first at the start), Y
// and N answer Yes and No, Escape and the close button give the box's safe
// answer (OK for a box with only OK, else Cancel or No).
//
// The layout is a pure function, tested without a server.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx/gfx.h"
#include "platform/window/message_box.h"
#include "platform/window/window_messages.h"

namespace brevilon::x11 {

// The ground of a message box's text (the skin's dark palette).
inline constexpr uint32_t kMessageBoxBodyColour = 0xFF262A31u;

struct MessageBoxLayout
{
    brevilon::window::Size size;
    brevilon::window::Rect caption;  // the caption bar
    brevilon::window::Rect close;    // its close button
    brevilon::window::Rect icon;     // empty without an icon
    std::vector<std::string> lines;  // the text, wrapped
    brevilon::window::Point text;    // top-left corner of the first line
    float lineHeight = 0;
    std::vector<std::string> labels;  // of the buttons, left to right, with their "&" marks
    std::vector<brevilon::window::Rect> buttons;
    std::vector<brevilon::window::MessageBoxAnswer> answers;  // of each button
    brevilon::window::MessageBoxAnswer escape = brevilon::window::MessageBoxAnswer::CancelNo;
};

MessageBoxLayout LayoutMessageBox(const brevilon::window::MessageBoxContent& content);

// Splits the text at "\n" and wraps each line between words so that no line
// is wider than maxWidth pixels (a single word wider than that stays whole).
std::vector<std::string> WrapText(const std::string& text, const std::string& family, float pixelSize, float maxWidth);

// Draws the box; `focus` is the focused button and `pressed` the one held
// down (-1: none).
void DrawMessageBox(const brevilon::gfx::Surface& surface, const brevilon::window::MessageBoxContent& content,
                    const MessageBoxLayout& layout, int32_t focus, int32_t pressed);

}  // namespace brevilon::x11
