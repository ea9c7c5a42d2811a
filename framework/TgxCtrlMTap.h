// Editors of effect data drawn over a background:
// - CTgxCtrlMTap places a number of taps on an upper half disc: each tap has
//   an angle fraction (0 at the left end of the half circle, 1 at the right
//   end) and a radius fraction (0 on the inner radius, 1 on the outer one).
//   A press near a tap picks it and reports the pointer's fractions; a drag
//   moves it (a tenth as far with Shift).
// Both this control and the EQ graph (TgxCtrlEqGraph.h) exchange their data
// with the owner as TgxValueData records: the control reports with
// OnDataChanged and shows what the owner hands back through SetText.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "framework/TgxControl.h"

class CTgxBmp;

// {kind, index, values}. The multi-tap editor: kind 0 sets the angle
// fraction (value[0]) of tap index, 1 its radius fraction (value[0]), 2 both
// (value[0] angle, value[1] radius), 3 selects tap index. The EQ graph uses
// up to five values.
struct TgxValueData
{
    int32_t kind = 0;
    int32_t index = 0;
    float value[5] = {};
};

struct TgxMTapParam
{
    int32_t x = 0, y = 0, w = 100, h = 50;
    uint8_t reserved0[8] = {};
    CTgxBmp* background = nullptr;
    int32_t bgX = 0, bgY = 0;
    int32_t tapCount = 1;
    float centreX = 50.0f, centreY = 47.0f;  // control coordinates of the half disc's centre
    float innerRadius = 10.0f, outerRadius = 45.0f;
    float tapSize = 2.5f;     // the selected tap's pen width and base of the circles; NearestTap's reach
    float pickRadius = 5.0f;  // how near a press must be to a tap
    uint32_t selectedFill = 0xFFFFFFFFu, selectedPen = 0xFFFFFFFFu;
    float reserved1 = 2.0f;
    uint32_t fill = 0, pen = 0xFFFFFFFFu;  // the other taps
    float penWidth = 2.0f;
    uint32_t reserved2 = 0;
};
static_assert(sizeof(TgxMTapParam) == 96);
static_assert(offsetof(TgxMTapParam, tapCount) == 40);
static_assert(offsetof(TgxMTapParam, fill) == 80);

class CTgxCtrlMTap : public CTgxControl
{
public:
    struct Tap
    {
        float angle;   // 0 .. 1
        float radius;  // 0 .. 1
    };

    CTgxCtrlMTap();

    using CTgxControl::Create;
    // False without a block. Every tap starts at (0.5, 0.5).
    bool Create(const TgxMTapParam* param, int32_t kind, int32_t index);

    bool OnLButtonDown(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers) override;
    bool OnLButtonDblClk(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers) override;
    bool OnLButtonUp(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers) override;
    bool OnMouseMove(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers) override;
    bool OnCaptureLost(CTgxMouse* mouse) override;

    void Destroy() override;
    void Draw(CTgxDrawContext* ctx) override;
    // A TgxValueData for a tap that exists (fractions are kept within 0..1,
    // non-finite ones ignored); redraw asks for a repaint in any case.
    void SetText(const void* data, bool redraw) override;
    virtual void DrawTaps(CTgxDrawContext* ctx);

    // The fractions of a control-local point; points on or below the centre
    // line count as on it.
    void PointToTap(float x, float y, float* angle, float* radius) const;
    // The tap nearest to the point within the tap size, -1 when none.
    int32_t NearestTap(float x, float y) const;
    // A tap's place, control-local.
    void GetTapPosition(int32_t index, float* x, float* y) const;

    const std::vector<Tap>& GetTaps() const { return m_taps; }
    int32_t GetPickedTap() const { return m_iPickedTap; }
    int32_t GetSelectedTap() const { return m_iSelectedTap; }

private:
    // The nearest tap (the first on a tie) and its distance; -1 without taps.
    int32_t Nearest(float x, float y, float* distance) const;
    void ReportTapPoint();

    TgxMTapParam m_param;
    std::vector<Tap> m_taps;
    int32_t m_iPickedTap = -1;
    int32_t m_iSelectedTap = -1;
    float m_fTapX = 0.0f, m_fTapY = 0.0f;
    float m_fLastX = 0.0f, m_fLastY = 0.0f;
};
