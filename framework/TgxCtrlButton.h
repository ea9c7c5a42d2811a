// Clickable controls:
// - CTgxCtrlButton, a push button drawn from a strip of two frames per state
//   (normal, then pressed): it looks pressed while the mouse is held down
//   over it and reports its value only when released over it.
// - CTgxCtrlTextButton behaves the same and draws itself as a filled rounded
//   rectangle with a centred caption.
// - CTgxCtrlLed shows one frame per value (an indicator) and reports presses
//   as a switch does: the value with kTgxPressBit at the press (after
//   OnBeginEdit), the plain value and OnEndEdit when the capture ends.
// None of them changes its value in answer to the mouse.
#pragma once

#include <cstdint>
#include <string>

#include "framework/TgxControl.h"

class CTgxBmp;

struct TgxButtonParam
{
    int32_t x = 0, y = 0;
    int32_t w = 0, h = 0;  // 0: strip width, strip height / (states x 2)
    CTgxBmp* strip = nullptr;
    CTgxBmp* background = nullptr;
    int32_t bgX = 0, bgY = 0;
    int32_t states = 1;
};

struct TgxTextButtonParam
{
    int32_t x = 0, y = 0, w = 0, h = 0;
    float cornerRadius = 0.0f;
    const char* fontName = "Arial";  // required
    int32_t textSize = 20;
    uint32_t normalFill = 0xFFFFFFFFu;
    uint32_t pressedFill = 0xFF000000u;
    uint32_t normalCaption = 0xFF000000u;
    uint32_t pressedCaption = 0xFF000000u;
    CTgxBmp* background = nullptr;
    const char* caption = nullptr;  // required
    int32_t bgX = 0, bgY = 0;
};

struct TgxLedParam
{
    int32_t x = 0, y = 0;
    int32_t w = 0, h = 0;  // 0: strip width, strip height / frames
    CTgxBmp* strip = nullptr;  // required
    CTgxBmp* background = nullptr;
    int32_t bgX = 0, bgY = 0;
    int32_t colour = 0;  // kept for the owner
    int32_t frames = 1;
};

class CTgxCtrlButton : public CTgxControl
{
public:
    CTgxCtrlButton();

    using CTgxControl::Create;
    // False without a block, or without a strip when the block leaves the size to it.
    bool Create(const TgxButtonParam* param, int32_t kind, int32_t index);

    bool OnLButtonDown(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers) override;
    bool OnLButtonDblClk(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers) override;
    bool OnLButtonUp(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers) override;
    bool OnMouseMove(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers) override;
    bool OnCaptureLost(CTgxMouse* mouse) override;

    void Destroy() override;
    void Draw(CTgxDrawContext* ctx) override;
    // Clamped to 0 .. states - 1.
    void SetValue(int32_t value, bool redraw) override;

    // A colour filled under the button (0: none).
    void SetBackgroundColour(uint32_t argb);
    bool IsPressed() const { return m_iPressed != 0; }
    int32_t CurrentFrame() const { return m_iValue * 2 + (m_iPressed ? 1 : 0); }

protected:
    // The highest value the button takes.
    virtual int32_t HighestValue() const { return m_param.states - 1; }

    TgxButtonParam m_param;
    int32_t m_iPressed = 0;
    uint32_t m_fillColour = 0;
};

class CTgxCtrlTextButton : public CTgxCtrlButton
{
public:
    CTgxCtrlTextButton();

    using CTgxCtrlButton::Create;
    // False without a block, a font name or a caption; the size is the block's.
    bool Create(const TgxTextButtonParam* param, int32_t kind, int32_t index);

    void Destroy() override;
    void Draw(CTgxDrawContext* ctx) override;
    const void* GetText() const override { return m_caption.c_str(); }

    // The caption's size: 82 percent of the text size, whole points.
    float CaptionSize() const { return static_cast<float>(static_cast<int32_t>(m_textParam.textSize * 0.82)); }
    // The fill the rectangle gets now.
    uint32_t CurrentFill() const;

protected:
    int32_t HighestValue() const override { return 1; }

private:
    void ResetText();

    TgxTextButtonParam m_textParam;
    std::string m_fontName;
    std::string m_caption;
};

class CTgxCtrlLed : public CTgxControl
{
public:
    CTgxCtrlLed();

    using CTgxControl::Create;
    // False without a block or a strip. The range is 0 .. frames - 1.
    bool Create(const TgxLedParam* param, int32_t kind, int32_t index);

    bool OnLButtonDown(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers) override;
    bool OnLButtonDblClk(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers) override;
    bool OnLButtonUp(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers) override;
    bool OnRButtonDown(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers) override;
    bool OnMouseMove(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers) override;
    bool OnCaptureLost(CTgxMouse* mouse) override;

    void Destroy() override;
    void Draw(CTgxDrawContext* ctx) override;
    void SetValue(int32_t value, bool redraw) override;
    // Block fields by id: 0 x, 1 y, 2 w, 3 h, 4 strip (set only, pointer),
    // 5 background (set only, pointer), 6 bgX, 7 bgY, 8 colour, 9 frames.
    // They change the stored block only.
    int32_t GetProperty(int32_t id) const override;
    void SetProperty(int32_t id, int32_t value, void* pointer) override;

private:
    TgxLedParam m_param;
};
