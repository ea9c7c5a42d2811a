// The magnitude response of a chain of biquad bands over a logarithmic
// frequency axis and a linear dB axis, with a square handle per band at its
// frequency and gain. Dragging a handle reports a new frequency and gain for
// its band (kind 0), or with Alt a new Q (kind 1), as TgxValueData records
// (TgxCtrlMTap.h). The owner turns them into parameters and hands frequency,
// gain, Q and the band's coefficients back through SetText; the curve then
// shows the new response, computed from those coefficients.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "framework/TgxControl.h"
#include "framework/TgxCtrlMTap.h"

class CTgxBmp;

struct TgxEqGraphParam
{
    int32_t x = 0, y = 0;
    int32_t w = 120, h = 61;
    uint8_t reserved0[8] = {};
    CTgxBmp* background = nullptr;
    int32_t bgX = 0, bgY = 0;
    int32_t reserved1 = 0;
    int32_t bandCount = 4;
    float viewMinHz = 16.0f, viewMaxHz = 24000.0f;  // the x axis
    float bandMinHz = 20.0f, bandMaxHz = 20000.0f;  // limits of a reported frequency
    float viewMinDb = -18.0f, viewMaxDb = 18.0f;    // the y axis
    float bandMinDb = -18.0f, bandMaxDb = 18.0f;    // limits of a reported gain
    uint32_t curveColour = 0xFF7F7F7Fu;
    uint32_t selectedFill = 0xFFFF0000u, selectedOutline = 0xFFFFFFFFu;
    uint32_t handleFill = 0xFF000000u, handleOutline = 0xFFFFFFFFu;
    uint32_t reserved2 = 0;
};
static_assert(sizeof(TgxEqGraphParam) == 104);
static_assert(offsetof(TgxEqGraphParam, bandCount) == 44);
static_assert(offsetof(TgxEqGraphParam, curveColour) == 80);

class CTgxCtrlEqGraph : public CTgxControl
{
public:
    // Q = 0.5 + 9.5 x q. The coefficients are those of
    // y = b0 x + b1 x1 + b2 x2 - a1 y1 - a2 y2.
    struct Band
    {
        float frequency, q, gain;
        float b0, b1, b2, a1, a2;
    };

    CTgxCtrlEqGraph();

    using CTgxControl::Create;
    // False without a block. Every band starts flat at 1 kHz.
    bool Create(const TgxEqGraphParam* param, int32_t kind, int32_t index);

    bool OnLButtonDown(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers) override;
    bool OnLButtonDblClk(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers) override;
    bool OnLButtonUp(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers) override;
    bool OnMouseMove(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers) override;
    bool OnCaptureLost(CTgxMouse* mouse) override;

    void Destroy() override;
    void Draw(CTgxDrawContext* ctx) override;
    // A TgxValueData for a band that exists: kind 0 frequency, 1 normalised
    // Q, 2 gain, 3 the five coefficients b0 b1 b2 a1 a2, 4 the sample rate,
    // 5 selects the band. Records with non-finite values are ignored.
    void SetText(const void* data, bool redraw) override;

    // -1 outside the view.
    float FreqToX(float hz) const;
    float XToFreq(float x) const;
    float GainToY(float db) const;
    float YToGain(float y) const;
    // The chain's gain in dB at hz (0 without bands); with clamp limited to the view.
    float Response(float hz, bool clamp) const;
    // The band whose handle is nearest to the point within 6 pixels, -1 when none.
    int32_t BandAt(int32_t x, int32_t y) const;

    void DrawCurve(CTgxDrawContext* ctx);
    void DrawHandles(CTgxDrawContext* ctx);

    const std::vector<Band>& GetBands() const { return m_bands; }
    float GetSampleRate() const { return m_fSampleRate; }
    int32_t GetPickedBand() const { return m_iPickedBand; }

private:
    void Report(int32_t kind, float a, float b);
    void ReportPoint(float x, float y);

    TgxEqGraphParam m_param;
    std::vector<Band> m_bands;
    float m_fLogViewMin = 0.0f, m_fLogViewMax = 0.0f;
    float m_fLogBandMin = 0.0f, m_fLogBandMax = 0.0f;
    int32_t m_iWidth = 0, m_iHeight = 0;
    float m_fSampleRate = 44100.0f;
    int32_t m_iPickedBand = -1;
    int32_t m_iSelectedBand = -1;
    float m_fAccX = 0.0f, m_fAccY = 0.0f, m_fAccQ = 0.0f;
    TgxPoint m_lastPoint;
};
