// The modulation (Kinetra) popup: a small layer above the effect panel in
// which the user sets one modulation slot of an effect, which source drives
// it (a menu of 13: off, the gates, note, velocity, aftertouch, pitch bend,
// four assignable controllers) and how much (the amount, typed as a number).
// A slot is three effect parameters: source, amount and value; a slot
// without an amount shows the background without the amount field.
//
// The effect editor owns it: binds it (Setup), opens it near the control
// that asked, and closes it at the idle after its close button, a type
// change or a detach.
#pragma once

#include <cstdint>

#include "framework/TgxControl.h"
#include "framework/TgxWindowLayer.h"

class CTgxBmp;
class CTgxDrawContext;
class CTgxCtrlButton;
class CTgxCtrlCharLcd;

namespace trov::z7163 {

class CZ7163FxVst;
class CZ7163FxVstEditor;
class CVQ6CtrlEditText;

inline constexpr int32_t kFxKinetraWidth = 200;
inline constexpr int32_t kFxKinetraHeight = 182;

class CZ7163FxKinetraLayer : public CTgxWindowLayer, public CTgxControlListener
{
public:
    // value: unused (the editor passes 0).
    CZ7163FxKinetraLayer(CZ7163FxVst* unit, int32_t value, CTgxBmp** images);
    ~CZ7163FxKinetraLayer() override;

    // Binds the slot; the amount field shows only for a slot with an amount.
    void Setup(int32_t source, int32_t amount, int32_t value);
    // The side of its knob the popup opened on (0: left of it, 1: right of
    // it, anything else: over it): the popup's pointer points back at the
    // knob.
    void SetPointerSide(int32_t side) { m_iPointerSide = side; }
    int32_t GetPointerSide() const { return m_iPointerSide; }

    virtual bool Open(int32_t x, int32_t y, CTgxWindow* window);
    virtual int32_t ParameterOfControl(int32_t kind, int32_t index);
    virtual void Idle(int32_t elapsedMs);
    virtual void RequestRedraw(bool now);
    virtual void Tick(int32_t elapsedMs);
    virtual void RedrawAll();
    virtual void OnParameterChanged(int32_t index, float value, bool redraw);
    virtual void ShowKeyFocus() {}
    virtual void HideKeyFocus() {}

    bool OnCreate() override;
    bool OnDestroy() override;

    void OnValueChanged(CTgxControl* control, int32_t value) override;
    void OnDataChanged(CTgxControl* control, const void* data) override;
    bool OnMouseDownHook(CTgxControl* control, int32_t x, int32_t y, int32_t modifiers) override;
    bool OnMouseMoveHook(CTgxControl* control, int32_t x, int32_t y, int32_t modifiers) override;

    // The background: with or without amount, by layout variant.
    CTgxBmp* GetBackground() const;
    CVQ6CtrlEditText* GetAmountField() const { return m_pAmount; }
    CTgxCtrlCharLcd* GetSourceDisplay() const { return m_pSource; }
    CTgxCtrlButton* GetCloseButton() const { return m_pClose; }
    int32_t GetSourceParameter() const { return m_iSource; }
    int32_t GetAmountParameter() const { return m_iAmount; }
    int32_t GetValueParameter() const { return m_iValue; }

protected:
    // Presses and moves on the background stop here, not in the panel below.
    bool OnLocalMouse(TgxMouseEvent event, CTgxMouse* mouse, int32_t x, int32_t y, int32_t axis, int32_t delta,
                      int32_t modifiers) override;

private:
    static constexpr uint32_t kPointerColour = 0xCCE9A948u;
    int32_t GetLayoutVariant() const;
    void DrawPointer(CTgxDrawContext* image) const;
    CTgxBmp* GetImage(int32_t index) const;

    CZ7163FxVst* m_pUnit;
    CZ7163FxVstEditor* m_pEditor;
    CTgxBmp** m_ppImages;
    bool m_bRedrawRequested = false;
    int32_t m_iSource = -1;
    int32_t m_iAmount = -1;
    int32_t m_iValue = -1;
    int32_t m_iPointerSide = -1;
    CVQ6CtrlEditText* m_pAmount = nullptr;
    CTgxCtrlCharLcd* m_pSource = nullptr;
    CTgxCtrlButton* m_pClose = nullptr;
};

}  // namespace trov::z7163
