// Rotary controls drawn from a vertical strip of frames:
// - CTgxCtrlKnob, a knob whose value is dragged in one of three modes: the
//   process-wide knob mode the host chose (0 absolute circular: the value
//   follows the angle of the pointer; 1 relative circular: turning moves the
//   value; 2 linear: one step per pixel up or down). Alt held at the press
//   swaps linear and circular for that gesture; Shift drags linearly by 1.
// - CTgxCtrlAmtKnob, a knob inset in a larger rectangle with a ring of three
//   arcs around it: the whole range, the low..high ends and the amount.
// - CTgxCtrlSelectKnob, a stepped selector of a number of positions laid on
//   an arc given in degrees.
// A gesture runs from the press (OnBeginEdit, mouse captured) to the loss of
// the capture (OnEndEdit). Ctrl+click asks the listener for the default value
// and reports it. One mouse-wheel notch moves the value by one step as a
// gesture of its own. The knobs never change their value in answer to the
// user: the owner's SetValue does.
#pragma once

#include <cstdint>

#include "framework/TgxControl.h"

class CTgxBmp;

// The process-wide knob mode (0 circular, 1 relative circular, 2 linear;
// 2 until the host says otherwise). The editor base stores what the host
// sets; a knob reads it at every press.
int32_t TgxGetKnobMode();
void TgxSetKnobMode(int32_t mode);

struct TgxKnobParam
{
    int32_t x = 0, y = 0;
    int32_t w = 0, h = 0;  // 0: the strip's width, the strip's height / frames
    CTgxBmp* strip = nullptr;       // required
    CTgxBmp* background = nullptr;  // optional; the region at (bgX, bgY) is drawn under the knob
    int32_t bgX = 0, bgY = 0;
    int32_t frames = 1;
    int32_t min = 0, max = 1;
    int32_t step = 1;  // value units per pixel of a linear drag
};

struct TgxAmtKnobParam : TgxKnobParam
{
    int32_t insetX = 0, insetY = 0;  // between the control's edge and the knob picture
};

struct TgxSelectKnobParam
{
    int32_t x = 0, y = 0;
    int32_t w = 0, h = 0;  // 0: the strip's width, the strip's height / positions
    CTgxBmp* strip = nullptr;
    CTgxBmp* background = nullptr;
    int32_t bgX = 0, bgY = 0;
    int32_t positions = 1;
    int32_t pixelsPerStep = 1;  // linear mode
    // The arc of the positions, degrees counter-clockwise from the positive x
    // axis; a negative sweep runs clockwise.
    float startDeg = 0.0f, sweepDeg = 0.0f;
};

// Where the point lies along an arc: 0 at its start, 1 at its end. The gap
// outside the arc is split at its middle, its half next to the start giving 0
// and the half next to the end 1. The point is local to a w x h box whose
// centre is the arc's centre; angles are in radians.
float TgxArcPosition(int32_t x, int32_t y, int32_t w, int32_t h, float start, float sweep);

class CTgxCtrlKnob : public CTgxControl
{
public:
    CTgxCtrlKnob();

    using CTgxControl::Create;
    // False without a block or a strip. Created, enabled, still hidden.
    bool Create(const TgxKnobParam* param, int32_t kind, int32_t index);

    bool OnLButtonDown(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers) override;
    bool OnLButtonDblClk(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers) override;
    bool OnLButtonUp(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers) override;
    bool OnRButtonDown(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers) override;
    bool OnMouseMove(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers) override;
    bool OnMouseWheel(CTgxMouse* mouse, int32_t x, int32_t y, int32_t axis, int32_t delta,
                      int32_t modifiers) override;
    bool OnCaptureLost(CTgxMouse* mouse) override;

    void Draw(CTgxDrawContext* ctx) override;
    void SetBackgroundBitmap(CTgxBmp* bitmap, bool redraw) override;
    // Clamped to min..max; a change with redraw asks for a repaint.
    void SetValue(int32_t value, bool redraw) override;

    // The position along the knob's arc (246 degrees clockwise through 312) of
    // a control-local point.
    float AngleToValue(int32_t x, int32_t y) const;
    // The strip frame a value shows: its place in min..max spread over the
    // frames, 0 for an empty range or a single frame.
    int32_t FrameOf(int32_t value) const;
    int32_t GetDragMode() const { return m_iDragMode; }
    const TgxKnobParam& GetParam() const { return m_param; }

protected:
    // The knob picture (frame of the value) at (x, y) in w x frame height.
    void DrawKnobFrame(CTgxDrawContext* ctx, int32_t x, int32_t y, int32_t w);
    // The drag mode of a press with these modifiers.
    static int32_t PressMode(int32_t modifiers);
    void Report(int32_t value);

    TgxKnobParam m_param;
    TgxPoint m_lastPoint;
    int64_t m_iAccumulator = 0;
    float m_fPosition = 0.0f;
    int32_t m_iLastReported = 0;
    int32_t m_iDragMode = 2;
    float m_fArcStart = 4.2935100f;   // 246 degrees
    float m_fArcSweep = -5.4454274f;  // -312 degrees
    int32_t m_iFrameHeight = 0;
};

class CTgxCtrlAmtKnob : public CTgxCtrlKnob
{
public:
    CTgxCtrlAmtKnob();

    using CTgxCtrlKnob::Create;
    bool Create(const TgxAmtKnobParam* param, int32_t kind, int32_t index);

    void Draw(CTgxDrawContext* ctx) override;
    // data: const int32_t[2] = {which, value}, as SetRingValue.
    void SetText(const void* data, bool redraw) override;

    // The three arcs: colour B over the whole range, colour A from the low to
    // the high end, colour B over the amount.
    void DrawRing(CTgxDrawContext* ctx);
    // which: 0 low end, 1 amount start, 2 high end, 3 amount end.
    void SetRingValue(const int32_t data[2], bool redraw);
    int32_t GetRingValue(int32_t which) const;

    int32_t m_iRingRadius = 24;
    uint32_t m_colourA = 0xFF000000u;
    uint32_t m_colourB = 0xFF00CFFFu;

private:
    int32_t m_iInsetX = 0;
    int32_t m_iInsetY = 0;
    int32_t m_iPictureWidth = 0;
    int32_t m_ring[4] = {0, 0, 1, 0};  // low end, amount start, high end, amount end
};

class CTgxCtrlSelectKnob : public CTgxControl
{
public:
    CTgxCtrlSelectKnob();

    using CTgxControl::Create;
    // False without a block or a strip. The range is 0 .. positions - 1.
    virtual bool Create(const TgxSelectKnobParam* param, int32_t kind, int32_t index);

    bool OnLButtonDown(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers) override;
    bool OnLButtonDblClk(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers) override;
    bool OnLButtonUp(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers) override;
    bool OnRButtonDown(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers) override;
    bool OnMouseMove(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers) override;
    bool OnMouseWheel(CTgxMouse* mouse, int32_t x, int32_t y, int32_t axis, int32_t delta,
                      int32_t modifiers) override;
    bool OnCaptureLost(CTgxMouse* mouse) override;

    void Draw(CTgxDrawContext* ctx) override;
    void SetValue(int32_t value, bool redraw) override;

    // offset + the index of count positions that a fraction 0..1 falls on.
    static int32_t PositionToIndex(float fraction, int32_t count, int32_t offset);
    // The fraction 0..1 of index among count positions.
    static float IndexToPosition(int32_t index, int32_t count, int32_t offset);

    int32_t GetDragMode() const { return m_iDragMode; }

private:
    void Report(int32_t value);

    TgxSelectKnobParam m_param;
    TgxPoint m_lastPoint;
    int64_t m_iAccumulator = 0;
    float m_fPosition = 0.0f;
    int32_t m_iLastReported = 0;
    int32_t m_iDragMode = 2;
    float m_fArcStart = 0.0f;
    float m_fArcSweep = 0.0f;
};
