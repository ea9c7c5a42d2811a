// Multi-state controls drawn from a vertical strip of frames:
// - CTgxCtrlSwitch shows one frame per state (two with the pressed look) and
//   reports presses rather than values: the value with kTgxPressBit at the
//   press, the plain value when the capture ends. The owner decides what a
//   press does (usually steps or toggles the value) and answers with SetValue.
//   The space key reports a press while the switch holds the window's key
//   focus.
// - CTgxCtrlTextSwitch adds a label drawn in a proportional bitmap font.
// - CTgxCtrlSlideSwitch selects one of several positions from where the
//   pointer is along its height (the top zone is the highest value);
//   CTgxCtrlHorizontalSlideSwitch does the same along its width (the left
//   zone is the highest value) and draws from a horizontal strip.
#pragma once

#include <cstdint>
#include <string>

#include "framework/TgxControl.h"

class CTgxBmp;
struct TgxBitmapFont;

struct TgxSwitchParam
{
    int32_t x = 0, y = 0;
    int32_t w = 0, h = 0;  // 0: from the strip
    CTgxBmp* strip = nullptr;       // required
    CTgxBmp* background = nullptr;  // optional
    int32_t bgX = 0, bgY = 0;
    int32_t states = 1;  // at least 1
    uint8_t singleFrame = 0;    // one frame per state instead of normal and pressed
    uint8_t disabledFrame = 0;  // one more state's frames after the last: the disabled look
};

struct TgxTextSwitchParam : TgxSwitchParam
{
    const TgxBitmapFont* font = nullptr;
    const char* label = nullptr;  // required
    uint32_t labelColour = 0;
    int32_t hAlign = 1;  // 0 left, 1 centred, 2 right
    int32_t xOffset = 0;
    int32_t vAlign = 1;  // 0 top, 1 centred, 2 bottom
    int32_t yOffset = 0;
};

struct TgxSlideSwitchParam
{
    int32_t x = 0, y = 0;
    int32_t w = 0, h = 0;
    CTgxBmp* strip = nullptr;  // required
    CTgxBmp* background = nullptr;
    int32_t bgX = 0, bgY = 0;
    int32_t positions = 1;
};

class CTgxCtrlSwitch : public CTgxControl
{
public:
    CTgxCtrlSwitch();

    using CTgxControl::Create;
    // Two frames per state.
    bool Create(const TgxSwitchParam* param, int32_t kind, int32_t index);
    // With the single-frame and disabled-frame options of the block.
    bool CreateEx(const TgxSwitchParam* param, int32_t kind, int32_t index);

    bool OnLButtonDown(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers) override;
    bool OnLButtonDblClk(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers) override;
    bool OnLButtonUp(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers) override;
    bool OnRButtonDown(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers) override;
    bool OnMouseMove(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers) override;
    bool OnCaptureLost(CTgxMouse* mouse) override;

    void Reset() override;
    void Destroy() override;
    void Draw(CTgxDrawContext* ctx) override;
    // kTgxPressBit in the value turns the pressed look on, its absence off;
    // then the value is clamped (a value with the bit is the minimum).
    void SetValue(int32_t value, bool redraw) override;
    bool OnChar(int32_t character) override;

    // The strip frame the switch shows now.
    int32_t CurrentFrame() const;
    bool IsPressed() const { return m_iPressed != 0; }
    int32_t GetFrameCount() const { return m_iFrames; }

protected:
    bool CreateFrom(const TgxSwitchParam* param, int32_t kind, int32_t index, bool options);

    CTgxBmp* m_pStrip = nullptr;
    CTgxBmp* m_pBackground = nullptr;
    int32_t m_iBgX = 0;
    int32_t m_iBgY = 0;
    int32_t m_iStates = 0;
    uint8_t m_bSingleFrame = 0;
    uint8_t m_bDisabledFrame = 0;
    uint8_t m_bKeyboardOperable = 0;
    int32_t m_iFrames = 0;
    int32_t m_iPressed = 0;
};

class CTgxCtrlTextSwitch : public CTgxCtrlSwitch
{
public:
    CTgxCtrlTextSwitch();

    using CTgxCtrlSwitch::Create;
    // False without a label; then as CreateEx.
    bool Create(const TgxTextSwitchParam* param, int32_t kind, int32_t index);

    void Draw(CTgxDrawContext* ctx) override;
    // A new label (a C string); null is ignored.
    void SetText(const void* text, bool redraw) override;
    const void* GetText() const override { return m_label.c_str(); }
    virtual void DrawLabel(CTgxDrawContext* ctx);
    // Where DrawLabel puts the label, control-local, and how wide it may run.
    void LabelPlace(int32_t* x, int32_t* y, int32_t* width) const;

private:
    const TgxBitmapFont* m_pFont = nullptr;
    std::string m_label;
    uint32_t m_labelColour = 0;
    int32_t m_iHAlign = 1;
    int32_t m_iVAlign = 1;
    int32_t m_iXOffset = 0;
    int32_t m_iYOffset = 0;
};

class CTgxCtrlSlideSwitch : public CTgxControl
{
public:
    CTgxCtrlSlideSwitch();
    ~CTgxCtrlSlideSwitch() override;

    using CTgxControl::Create;
    // Sized strip width x (strip height / positions) unless the block gives a size.
    bool Create(const TgxSlideSwitchParam* param, int32_t kind, int32_t index);

    bool OnLButtonDown(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers) override;
    bool OnLButtonDblClk(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers) override;
    bool OnLButtonUp(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers) override;
    bool OnRButtonDown(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers) override;
    bool OnMouseMove(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers) override;

    void Destroy() override;
    void Draw(CTgxDrawContext* ctx) override;
    void SetValue(int32_t value, bool redraw) override;

    // The position under a control-local point.
    virtual int32_t PositionAt(int32_t x, int32_t y) const;
    const TgxSlideSwitchParam& GetParam() const { return m_param; }
    CTgxBmp* GetScratch() const { return m_pScratch; }

protected:
    bool CreateSized(const TgxSlideSwitchParam* param, int32_t kind, int32_t index, bool horizontal);
    void ReportPositionAt(int32_t x, int32_t y);

    TgxSlideSwitchParam m_param;
    CTgxBmp* m_pScratch = nullptr;
    TgxPoint m_pressPoint;
    bool m_bHorizontal = false;
};

class CTgxCtrlHorizontalSlideSwitch : public CTgxCtrlSlideSwitch
{
public:
    using CTgxCtrlSlideSwitch::Create;
    // Sized (strip width / positions) x strip height unless the block gives a size.
    virtual bool Create(const TgxSlideSwitchParam* param, int32_t kind, int32_t index);
};
