// Message boxes drawn by the windowing system: a caption, an icon, a text of
// one or more lines and a row of buttons, shown modally above the owner window
// (or in the middle of the screen) until the user answers.
#pragma once

#include <cstdint>
#include <string>

namespace brevilon::window {

class NativeWindow;

enum class MessageBoxButtons : int32_t
{
    Ok,
    OkCancel,
    YesNo,
};

enum class MessageBoxIcon : int32_t
{
    NoIcon,  // not "None": the X11 headers make that a macro
    Information,
    Warning,
    Error,
};

enum class MessageBoxAnswer : int32_t
{
    NotShown,  // no display, or not the thread that runs the GUI
    OkYes,     // OK or Yes
    CancelNo,  // Cancel or No, the close button, and a box closed by CancelMessageBoxes
};

struct MessageBoxContent
{
    std::string text;  // "\n" breaks lines; long lines wrap between words
    std::string caption;
    MessageBoxButtons buttons = MessageBoxButtons::Ok;
    MessageBoxIcon icon = MessageBoxIcon::NoIcon;
};

// Shows the box and waits for the answer, pumping the GUI's events meanwhile
// (events of the process's other windows are held off: the box is modal).
// Only the thread that pumps the GUI's events may show one (before any
// pumping, the process's main thread); elsewhere, and without a display, the
// answer is NotShown at once.
MessageBoxAnswer ShowMessageBox(const MessageBoxContent& content, const NativeWindow* owner);

// Whether ShowMessageBox could show a box on the calling thread now.
bool CanShowMessageBox();

// Closes every box open now with CancelNo; any thread may call it.
void CancelMessageBoxes();

}  // namespace brevilon::window
