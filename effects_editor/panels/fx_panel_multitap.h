// The multi-tap chorus/delay panel: four taps, each with delay time,
// depth, level and pan. Four knobs show the tap chosen with four LEDs (or
// last dragged); a half-disc tap editor places all four taps, the angle of
// a tap being its pan and its distance from the centre its delay time.
// Dragging a tap writes both and chooses it; the host's edit of the two
// parameters is paired around the drag.
#pragma once

#include "effects_editor/panels/fx_type_panel.h"

namespace trov::z7163 {

extern const FxPanelTable kFx018PanelTable;

inline constexpr int32_t kFxKindMultiTap = static_cast<int32_t>(fxlayout::kMultiTap);

// "MultiTap Chs/Dly".
class CFx018ControlLayer : public CZ7163FxTypePanel
{
public:
    CFx018ControlLayer(CZ7163FxVst* unit, int32_t typeCode, CTgxBmp** images);

    void RedrawAll() override;
    void OnParameterChanged(int32_t index, float value, bool redraw) override;
    void ShowKeyFocus() override;
    void HideKeyFocus() override;
    void OnValueChanged(CTgxControl* control, int32_t value) override;
    void OnDataChanged(CTgxControl* control, const void* data) override;
    bool OnMouseDownHook(CTgxControl* control, int32_t x, int32_t y, int32_t modifiers) override;
    bool OnMouseUpHook(CTgxControl* control, int32_t x, int32_t y, int32_t modifiers) override;
    bool OnMouseMoveHook(CTgxControl* control, int32_t x, int32_t y, int32_t modifiers) override;

    // Tap t becomes the one the knobs show (force: even when it is already).
    void SelectTap(int32_t tap, bool force);
    int32_t GetSelectedTap() const { return m_iTap; }
    CZ7163FxCtrlMTap* GetTapEditor() const { return m_pTaps; }
    int32_t GetExtraControlCount() const override { return 1; }
    CTgxControl* GetExtraControl(int32_t i) const override { return i == 0 ? m_pTaps : nullptr; }

protected:
    int32_t RowParameter(int32_t row) const override;
    bool CreateExtraControls() override;
    void DestroyExtraControls() override;

private:
    int32_t m_iTap = 0;
    CZ7163FxCtrlMTap* m_pTaps = nullptr;
};

}  // namespace trov::z7163
