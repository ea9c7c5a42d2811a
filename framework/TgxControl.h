// The base of every control: a rectangle inside a layer that draws itself
// into the layer's image, receives mouse, key and drag events from the layer
// and the window, and reports what the user does to one CTgxControlListener.
//
// The contract between a control and its owner: the control never changes its
// own value in answer to the user. It reports the value the user asks for
// (OnValueChanged) and the owner decides: it applies the value and calls the
// control's SetValue, which is what changes the picture. A gesture that
// changes a value is framed by OnBeginEdit and OnEndEdit. Before a control
// acts on a mouse event it offers the event to the listener's hook; a hook
// that answers true takes the event over. Presses of controls with a pressed
// state report the value with kTgxPressBit set; the release the plain value.
//
// Repaints are asked for with SetNeedsDraw (true); owners call Idle or Tick on
// their controls at every idle step, which draws them into the layer's image
// and recomposes that part of the window.
#pragma once

#include <cstdint>

#include "framework/TgxInput.h"
#include "framework/TgxRect.h"

class CTgxBmp;
class CTgxControl;
class CTgxDrawContext;
class CTgxWindowLayer;

// Marks a press (or a note on) in a reported value.
constexpr int32_t kTgxPressBit = static_cast<int32_t>(0x80000000u);

// Hears one or more controls. Every operation answers false, or does nothing,
// unless overridden. x and y are control-local.
class CTgxControlListener
{
public:
    virtual ~CTgxControlListener() = default;

    // The user asks for this value.
    virtual void OnValueChanged(CTgxControl*, int32_t /*value*/) {}
    // The user changed a text or a record.
    virtual void OnDataChanged(CTgxControl*, const void* /*data*/) {}
    // Ctrl+click: fills the control's default value and answers true when it has one.
    virtual bool QueryDefaultValue(CTgxControl*, int32_t* /*value*/) { return false; }
    virtual void OnBeginEdit(CTgxControl*) {}
    virtual void OnEndEdit(CTgxControl*) {}

    // Hooks: true takes the event over.
    virtual bool OnMouseDownHook(CTgxControl*, int32_t /*x*/, int32_t /*y*/, int32_t /*modifiers*/) { return false; }
    virtual bool OnDoubleClickHook(CTgxControl*, int32_t, int32_t, int32_t) { return false; }
    virtual bool OnMouseUpHook(CTgxControl*, int32_t, int32_t, int32_t) { return false; }
    virtual bool OnRightDownHook(CTgxControl*, int32_t, int32_t, int32_t) { return false; }
    virtual bool OnRightUpHook(CTgxControl*, int32_t, int32_t, int32_t) { return false; }
    // Every mouse move over or dragging on the control.
    virtual bool OnMouseMoveHook(CTgxControl*, int32_t, int32_t, int32_t) { return false; }
    virtual bool OnCaptureLostHook(CTgxControl*, CTgxMouse*) { return false; }
    virtual bool OnDragEnterHook(CTgxControl*, void* /*token*/, CTgxDropData*, int32_t /*x*/, int32_t /*y*/,
                                 int32_t /*modifiers*/, int32_t* /*effect*/)
    {
        return false;
    }
    virtual bool OnDragOverHook(CTgxControl*, void*, CTgxDropData*, int32_t, int32_t, int32_t, int32_t*)
    {
        return false;
    }
    virtual bool OnDragLeaveHook(CTgxControl*, void* /*token*/) { return false; }
    virtual bool OnDropHook(CTgxControl*, void*, CTgxDropData*, int32_t, int32_t, int32_t, int32_t*) { return false; }

    virtual void OnKeyFocusGained(CTgxControl*) {}
    virtual void OnKeyFocusLost(CTgxControl*) {}
    // Framework key codes; true: the key is taken and the control's own handling skipped.
    virtual bool OnKeyDownHook(CTgxControl*, int32_t /*key*/, int32_t /*reserved*/, int32_t /*modifiers*/)
    {
        return false;
    }
    virtual bool OnKeyRepeatHook(CTgxControl*, int32_t, int32_t, int32_t) { return false; }
    virtual bool OnKeyUpHook(CTgxControl*, int32_t, int32_t, int32_t) { return false; }
    virtual bool OnCharHook(CTgxControl*, int32_t /*character*/, intptr_t /*lParam*/) { return false; }
    // Control-specific notifications (lists).
    virtual bool OnNotify(CTgxControl*, int32_t /*code*/, int32_t /*index*/, void* /*data*/) { return false; }
};

class CTgxControl : public CTgxMouseRouter, public CTgxKeyListener, public CTgxKeyFocusListener, public CTgxDragListener
{
public:
    CTgxControl();
    // A control still created, or still in a layer, is taken down as Destroy does.
    ~CTgxControl() override;

    CTgxControl(const CTgxControl&) = delete;
    CTgxControl& operator=(const CTgxControl&) = delete;

    virtual void Reset() {}
    // rect = outer rect = (x, y, x + w, y + h); created, still invisible.
    virtual bool Create(int32_t x, int32_t y, int32_t w, int32_t h, int32_t kind);
    // Gives up the key focuses and the capture it holds and leaves its layer.
    virtual void Destroy();
    virtual bool Move(int32_t x, int32_t y, bool redraw);
    virtual bool Resize(int32_t w, int32_t h, bool redraw);
    // The base clears its rectangle (when visible).
    virtual void Draw(CTgxDrawContext* ctx);
    // Outlines growing into the margin, or corner marks without a margin.
    virtual void DrawFocusFrame(CTgxDrawContext* ctx);
    virtual void Erase(CTgxDrawContext* /*ctx*/) {}
    // Draws a visible control that needs it (or with force), erases a hidden
    // one that needs it, and recomposes its area (now with updateNow).
    virtual void Refresh(bool force, bool updateNow);
    virtual void SetNeedsDraw(bool needsDraw) { m_bNeedsDraw = needsDraw ? 1 : 0; }
    virtual bool NeedsDraw() const { return m_bNeedsDraw != 0; }
    virtual void Idle(int32_t elapsedMs) { Tick(elapsedMs); }
    virtual void Tick(int32_t /*elapsedMs*/) { Refresh(false, false); }
    virtual void SetBackgroundBitmap(CTgxBmp* /*bitmap*/, bool /*redraw*/) {}
    virtual void Show(bool redraw);
    virtual void Hide(bool redraw);

    // The base stores without clamping and leaves the needs-draw flag alone.
    virtual float GetFloatValue() const { return m_fValue; }
    virtual void SetFloatValue(float value, bool /*redraw*/) { m_fValue = value; }
    virtual float GetFloatMin() const { return m_fMin; }
    virtual void SetFloatMin(float value, bool /*redraw*/) { m_fMin = value; }
    virtual float GetFloatMax() const { return m_fMax; }
    virtual void SetFloatMax(float value, bool /*redraw*/) { m_fMax = value; }
    virtual int32_t GetValue() const { return m_iValue; }
    virtual void SetValue(int32_t value, bool /*redraw*/) { m_iValue = value; }
    virtual int32_t GetMin() const { return m_iMin; }
    virtual void SetMin(int32_t value, bool /*redraw*/) { m_iMin = value; }
    virtual int32_t GetMax() const { return m_iMax; }
    virtual void SetMax(int32_t value, bool /*redraw*/) { m_iMax = value; }
    virtual const void* GetText() const { return nullptr; }
    virtual void SetText(const void* /*data*/, bool /*redraw*/) {}
    virtual int32_t GetProperty(int32_t /*id*/) const { return 0; }
    virtual void SetProperty(int32_t /*id*/, int32_t /*value*/, void* /*pointer*/) {}
    // The layer lets the control go.
    virtual void DetachFromLayer(CTgxWindowLayer* /*layer*/) { m_pLayer = nullptr; }

    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void OnKeyFocusGained() {}
    virtual void OnKeyFocusLost() {}
    // The control's own key handling (framework key codes).
    virtual bool OnKeyDown(int32_t /*key*/, int32_t /*reserved*/, int32_t /*modifiers*/) { return false; }
    virtual bool OnKeyRepeat(int32_t /*key*/, int32_t /*reserved*/, int32_t /*modifiers*/) { return false; }
    virtual bool OnKeyUp(int32_t /*key*/, int32_t /*reserved*/, int32_t /*modifiers*/) { return false; }
    virtual bool OnChar(int32_t /*character*/) { return false; }

    // The window key focus face: each event goes to the listener's hook
    // first, then to the control's own handling.
    void OnKeyFocusGained(CTgxKeyFocus* focus, intptr_t wParam, intptr_t lParam) override;
    void OnKeyFocusLost(CTgxKeyFocus* focus, intptr_t wParam, intptr_t lParam) override;
    bool OnKeyFocusKeyDown(CTgxKeyFocus* focus, int32_t key, int32_t reserved, int32_t modifiers) override;
    bool OnKeyFocusKeyRepeat(CTgxKeyFocus* focus, int32_t key, int32_t reserved, int32_t modifiers) override;
    bool OnKeyFocusKeyUp(CTgxKeyFocus* focus, int32_t key, int32_t reserved, int32_t modifiers) override;
    bool OnKeyFocusChar(CTgxKeyFocus* focus, int32_t character, intptr_t lParam) override;
    // The screen point lies inside the rectangle.
    bool HitTest(void* reserved, int32_t x, int32_t y) override;

    void Enable(bool redraw);
    void Disable(bool redraw);
    // margin = max(px, 0); the outer rect follows.
    void SetMargin(int32_t px);
    // -1 gives up the window's key focus; any other index takes it.
    void SetKeyFocus(int32_t index);
    // Gives up the window's key focus when holder holds it (anyone's with null).
    void KillKeyFocus(const CTgxKeyFocusListener* holder);
    void ReleaseKeyFocus();
    bool HasKeyFocus() const;
    bool LocalToScreen(TgxPoint& p) const;
    void ApplyCursor() const;
    // 50 / min(1600, ms since the last step) when the last step was more than
    // 100 ms ago, else 1.0: slow drags move in finer steps.
    float GetDragSpeedFactor();

    bool IsCreated() const { return m_bCreated != 0; }
    bool IsVisible() const { return m_bVisible != 0; }
    bool IsEnabled() const { return m_bEnabled != 0; }
    // The area a refresh recomposes: the outer rect with a margin, else the rect.
    const TgxRect& GetRedrawRect() const { return m_iMargin != 0 ? m_outerRect : m_rect; }

    // Public state: owners and subclasses set several of these after creation.
    TgxRect m_rect;
    TgxRect m_outerRect;
    int32_t m_iKind = 0;
    int32_t m_iIndex = 0;
    CTgxControlListener* m_pListener = nullptr;
    CTgxWindowLayer* m_pLayer = nullptr;
    float m_fValue = 0.0f;
    float m_fMin = 0.0f;
    float m_fMax = 1.0f;
    int32_t m_iValue = 0;
    int32_t m_iMin = 0;
    int32_t m_iMax = 1;
    uint8_t m_bCreated = 0;
    uint8_t m_bVisible = 0;
    uint8_t m_bEnabled = 0;
    uint8_t m_bKeyFocusOnClick = 0;
    uint8_t m_bNeedsDraw = 1;
    uint8_t m_bNeedsErase = 0;
    uint32_t m_backgroundColour = 0;
    int32_t m_iCursor = -1;
    uint8_t m_bDraggedOver = 0;
    uint32_t m_focusFrameColour = 0xFFBDFF00u;
    int32_t m_iKeyFocusIndex = -1;
    float m_fDisabledOpacity = 0.5f;
    uint32_t m_lastMoveTime = 0;
    int32_t m_iMargin = 0;
    uint8_t m_bFlatFocusFrame = 0;

protected:
    // Screen forms of the left button (only while enabled) and of the move
    // (always): made control-local and passed to the local form. The other
    // screen forms answer false.
    bool OnScreenMouse(TgxMouseEvent event, CTgxMouse* mouse, int32_t x, int32_t y, int32_t axis, int32_t delta,
                       int32_t modifiers) override;

private:
    // The screen point made control-local.
    TgxPoint ScreenToControl(int32_t x, int32_t y) const;
    void TakeDown();
    void SetEnabled(bool enabled, bool redraw);
    bool SetRect(const TgxRect& rect, bool redraw);
};
