// The edit page's command handlers: what a press on a button, a change of
// the program display's fields, the category switch, the wheels, the
// on-screen keyboard and the chord keyboard do, the menus, Ctrl+click and
// the right click, and incoming MIDI shown on the keyboard and wheels. They
// are carried out by the page's commands object (VQ6LayerEditCommands.h);
// the plain parameter path and the binding of values are in
// VQ6LayerEdit.cpp.
#include "editor/VQ6LayerEdit.h"

#include "editor/VQ6LayerEditCommands.h"
#include "editor/edit_page_tables.h"
#include "framework/TgxControl.h"

namespace VQ6 {

CVQ6EditCommands& CVQ6LayerEdit::Commands()
{
    if (!m_pCommands)
        m_pCommands = std::make_unique<CVQ6EditCommands>(this);
    return *m_pCommands;
}

void CVQ6LayerEdit::OnButtonValue(int32_t row, int32_t value)
{
    if (CTgxControl* button = GetControl(kCtlButton, row))
        Commands().OnSpecialValue(button, value);
}

void CVQ6LayerEdit::OnEditTextSpecial(int32_t row, int32_t value)
{
    if (CTgxControl* text = GetControl(kCtlEditText, row))
        Commands().OnSpecialValue(text, value);
}

void CVQ6LayerEdit::OnWheelValue(int32_t row, int32_t value)
{
    if (CTgxControl* wheel = GetControl(kCtlWheel, row))
        Commands().OnSpecialValue(wheel, value);
}

void CVQ6LayerEdit::OnKeyboardValue(int32_t value)
{
    if (CTgxControl* keys = GetControl(kCtlKeyboard, 0))
        Commands().OnSpecialValue(keys, value);
}

void CVQ6LayerEdit::OnChordKeyValue(int32_t value)
{
    if (CTgxControl* keys = GetControl(kCtlChordMemory, 0))
        Commands().OnSpecialValue(keys, value);
}

void CVQ6LayerEdit::OnTextSwitchValue(int32_t value)
{
    if (CTgxControl* category = GetControl(kCtlTextSwitch, 0))
        Commands().OnSpecialValue(category, value);
}

void CVQ6LayerEdit::OnDataChanged(CTgxControl* control, const void* data)
{
    Commands().OnDataChanged(control, data);
}

bool CVQ6LayerEdit::OnMouseDownHook(CTgxControl* control, int32_t x, int32_t y, int32_t modifiers)
{
    return Commands().OnMouseDownHook(control, x, y, modifiers);
}

bool CVQ6LayerEdit::OnRightDownHook(CTgxControl* control, int32_t x, int32_t y, int32_t modifiers)
{
    return Commands().OnRightDownHook(control, x, y, modifiers);
}

bool CVQ6LayerEdit::OnDoubleClickHook(CTgxControl* control, int32_t x, int32_t y, int32_t modifiers)
{
    return Commands().OnDoubleClickHook(control, x, y, modifiers);
}

bool CVQ6LayerEdit::RunDueMenu(uint32_t now)
{
    return Commands().IsMenuDue() && Commands().RunDueMenu(now);
}

bool CVQ6LayerEdit::OnMouseMoveHook(CTgxControl* control, int32_t x, int32_t y, int32_t modifiers)
{
    return Commands().OnMouseMoveHook(control, x, y, modifiers);
}

bool CVQ6LayerEdit::OnNotify(CTgxControl* control, int32_t code, int32_t index, void* data)
{
    return Commands().OnNotify(control, code, index, data);
}

bool CVQ6LayerEdit::OnRButtonDown(CTgxMouse*, int32_t x, int32_t y, int32_t)
{
    Commands().OnPageRightDown(x, y);
    return true;
}

void CVQ6LayerEdit::OnNoteOn(int32_t note, int32_t velocity)
{
    Commands().OnNoteOn(note, velocity);
}

void CVQ6LayerEdit::OnNoteOff(int32_t note)
{
    Commands().OnNoteOff(note);
}

void CVQ6LayerEdit::OnAllNotesOff()
{
    Commands().OnAllNotesOff();
}

void CVQ6LayerEdit::OnPitchBend(int32_t value)
{
    Commands().OnPitchBend(value);
}

void CVQ6LayerEdit::OnModulation(bool controller, int32_t value)
{
    Commands().OnModulation(controller, value);
}

}  // namespace VQ6
