// The edit page's command handlers: what a press on a button, a change of
// the program display's fields, the category switch, the wheels, the
// on-screen keyboard and the chord keyboard do. The plain parameter path
// and the binding of values are in VQ6LayerEdit.cpp.
#include "editor/VQ6LayerEdit.h"

#include "editor/VQ6VstEditor.h"
#include "editor/edit_page_tables.h"
#include "framework/TgxControl.h"
#include "plugin/VQ6Records.h"
#include "plugin/VQ6Vst.h"

namespace VQ6 {

void CVQ6LayerEdit::OnButtonValue(int32_t row, int32_t value)
{
    if (!m_pPlugin || (value & kTgxPressBit) == 0 || value == kButtonHeld)
        return;
    switch (row)
    {
    case kButtonEdit:
    case kButtonGlobal: m_pPlugin->SetUiState(kUiMode, row, true); break;
    default: break;
    }
}

void CVQ6LayerEdit::OnEditTextSpecial(int32_t, int32_t) {}

void CVQ6LayerEdit::OnWheelValue(int32_t, int32_t) {}

void CVQ6LayerEdit::OnKeyboardValue(int32_t) {}

void CVQ6LayerEdit::OnChordKeyValue(int32_t) {}

void CVQ6LayerEdit::OnTextSwitchValue(int32_t) {}

}  // namespace VQ6
