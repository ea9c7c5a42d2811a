// Sliding controls and a meter:
// - CTgxCtrlWheel, a pitch or modulation wheel dragged vertically (the step
//   of the block per pixel, 1 with Shift) that can spring back to a rest value
//   when released; drawn from a vertical strip, optionally inverted or cut to
//   a visible height.
// - CTgxCtrlHorizontalFader, a knob bitmap sliding over a track: a click
//   beside the knob puts its centre under the pointer, a drag moves it by the
//   step per pixel (the fine step with Shift).
// - CTgxCtrlHorizontalVuMeter, a horizontal level meter in decibels: the
//   level rises at once (SetFloatValue) and falls in Tick by the decay rate,
//   with a peak marker held for a while.
// Gestures are framed by OnBeginEdit and OnEndEdit; Ctrl+click reports the
// listener's default value; a mouse-wheel notch moves the wheel (one that
// does not spring back) and the fader by one step.
#pragma once

#include <cstdint>

#include "framework/TgxControl.h"

class CTgxBmp;

struct TgxWheelParam
{
    int32_t x = 0, y = 0;
    int32_t w = 0, h = 0;  // 0: strip width, strip height / frames
    CTgxBmp* strip = nullptr;  // required
    CTgxBmp* background = nullptr;
    int32_t bgX = 0, bgY = 0;
    int32_t frames = 1;
    int32_t min = 0, max = 127;
    int32_t step = 1;
    int32_t restValue = 0;
    uint8_t springBack = 0;
};

struct TgxHorizontalFaderParam
{
    int32_t x = 0, y = 0;
    int32_t extraW = 0, extraH = 0;
    CTgxBmp* knob = nullptr;  // required
    CTgxBmp* background = nullptr;
    int32_t bgX = 0, bgY = 0;
    int32_t knobX = 0, knobY = 0;  // where the knob's travel starts inside the control
    int32_t knobW = 0, knobH = 0;  // the grip; 0: the knob bitmap's size
    int32_t travel = 0;            // pixels
    int32_t min = 0, max = 1, initial = 0;
    int32_t step = 1, fineStep = 1;  // value units per pixel of drag
};

struct TgxVuMeterParam
{
    int32_t x = 0, y = 0;
    int32_t w = 0, h = 0;  // 0: the meter bitmap's size
    CTgxBmp* meter = nullptr;  // required: the fully lit meter
    CTgxBmp* background = nullptr;
    int32_t bgX = 0, bgY = 0;
    float minDb = -40.0f, maxDb = 0.0f;
    float inputIsDb = 0.0f;  // 0: the owner passes linear amplitudes
    float decayDbPerSecond = 20.0f;
    int32_t holdMs = 1000;
};

class CTgxCtrlWheel : public CTgxControl
{
public:
    CTgxCtrlWheel();

    using CTgxControl::Create;
    bool Create(const TgxWheelParam* param, int32_t kind, int32_t index);

    bool OnLButtonDown(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers) override;
    bool OnLButtonDblClk(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers) override;
    bool OnLButtonUp(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers) override;
    bool OnMouseMove(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers) override;
    bool OnMouseWheel(CTgxMouse* mouse, int32_t x, int32_t y, int32_t axis, int32_t delta,
                      int32_t modifiers) override;
    bool OnCaptureLost(CTgxMouse* mouse) override;

    void Destroy() override;
    void Draw(CTgxDrawContext* ctx) override;
    void SetValue(int32_t value, bool redraw) override;
    // Shows max at frame 0 and min at the last frame.
    virtual void SetInverted(int32_t inverted);
    // Draws only the top px of each frame (-1: all of it).
    virtual void SetVisibleHeight(int32_t px);

    int32_t FrameOf(int32_t value) const;

private:
    TgxWheelParam m_param;
    TgxPoint m_lastPoint;
    int64_t m_iAccumulator = 0;
    int32_t m_iLastReported = 0;
    int32_t m_iInverted = 0;
    int32_t m_iVisibleHeight = -1;
};

class CTgxCtrlHorizontalFader : public CTgxControl
{
public:
    CTgxCtrlHorizontalFader();

    using CTgxControl::Create;
    bool Create(const TgxHorizontalFaderParam* param, int32_t kind, int32_t index);

    bool OnLButtonDown(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers) override;
    bool OnLButtonDblClk(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers) override;
    bool OnLButtonUp(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers) override;
    bool OnMouseMove(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers) override;
    bool OnMouseWheel(CTgxMouse* mouse, int32_t x, int32_t y, int32_t axis, int32_t delta,
                      int32_t modifiers) override;

    void Destroy() override;
    void Draw(CTgxDrawContext* ctx) override;
    // Clamped; a change moves the knob.
    void SetValue(int32_t value, bool redraw) override;

    // Pixels of the knob from knobX.
    int32_t GetKnobOffset() const { return m_iKnobOffset; }
    const TgxHorizontalFaderParam& GetParam() const { return m_param; }

private:
    int32_t OffsetOf(int32_t value) const;
    void Report(int64_t value);

    TgxHorizontalFaderParam m_param;
    int32_t m_iKnobOffset = 0;
    int64_t m_iDragValue = 0;
    int32_t m_iLastX = 0;
    int32_t m_bDragging = 0;
    bool m_bEditing = false;  // an OnBeginEdit waits for its OnEndEdit
};

class CTgxCtrlHorizontalVuMeter : public CTgxControl
{
public:
    CTgxCtrlHorizontalVuMeter();

    using CTgxControl::Create;
    bool Create(const TgxVuMeterParam* param, int32_t kind, int32_t index);

    bool OnLButtonDown(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers) override;
    bool OnLButtonDblClk(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers) override;
    bool OnLButtonUp(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers) override;

    void Draw(CTgxDrawContext* ctx) override;
    // Decay of the level and of the peak marker's hold, then the base refresh.
    void Tick(int32_t elapsedMs) override;
    void SetFloatValue(float value, bool redraw) override { SetLevel(value, redraw); }

    // The level rises to x (dB, or a linear amplitude) at once and never falls
    // here; non-finite input is ignored.
    void SetLevel(float x, bool redraw);
    float GetLevel() const { return m_fValue; }
    float GetPeak() const { return m_fPeak; }
    int32_t GetHoldCountdown() const { return m_iHoldMs; }

private:
    TgxVuMeterParam m_param;
    float m_fPeak = -40.0f;
    int32_t m_iHoldMs = 0;
};
