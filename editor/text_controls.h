// The text controls of the synthesizer's pages:
// - CVQ6CtrlEditText, a value field that is also a one-line text editor. A
//   press starts a value drag (up raises the value, Shift drags by the fine
//   step); rows that allow it open the text for typing on the same press,
//   everything selected. The arrows step the value by the key step while the
//   field holds the key focus, and every key it gets while not editing
//   reports the (stepped) value, so the owner can act on any key. Enter ends
//   editing with the text reported, Esc without.
// - CVQ6CtrlTextSwitch, a switch with a label measured and drawn in a system
//   font, in a highlight colour while pressed or on. Its arrow keys ask the
//   owner to step it (OnNotify code 0 with -1 or +1); the switch never steps
//   itself.
// Both draw the synthesizer's bracket-shaped key-focus frame.
#pragma once

#include <cstdint>
#include <string>

#include "framework/TgxCtrlCharEditText.h"
#include "framework/TgxCtrlSwitch.h"

namespace trov::z7163 {

class CVQ6CtrlEditText : public CTgxCtrlCharEditText
{
public:
    CVQ6CtrlEditText();

    using CTgxCtrlCharEditText::Create;

    // The focus frame: brackets with arms of 4 x units around the rectangle
    // moved by the offsets; style 1 has vertical arms of 8 x units over a
    // tinted area, other styles 4 x units, -1 draws none.
    void DrawFocusFrame(CTgxDrawContext* ctx) override;
    // Hidden and, with redraw, erased at once.
    void Hide(bool redraw) override;
    bool OnKeyDown(int32_t key, int32_t reserved, int32_t modifiers) override;
    bool OnPress(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers) override;
    bool OnDrag(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers) override;
    bool OnCaptureLostNotify(CTgxMouse* mouse) override;

    // The tint of a style-1 frame.
    static constexpr uint32_t kFrameTint = 0x13FFFFFFu;

    int32_t m_iCornerUnits = 0;
    int32_t m_iFrameLeft = 0;
    int32_t m_iFrameTop = 0;
    int32_t m_iFrameRight = 0;
    int32_t m_iFrameBottom = 0;
    int32_t m_iFrameStyle = -1;
    // Not 0: a press only drags the value; 0: the press may also open the text
    // (with the edit-on-click flag, m_bEditable).
    int32_t m_iNoEditOnPress = 1;
    // Factor on the coarse drag step; 0 counts as 1.
    uint8_t m_uDragMultiplier = 1;
    uint32_t m_pressTime = 0;

private:
    // The drag's sum, in double: fractional steps (0.05 a pixel) that add up
    // to a whole number reach it.
    double m_dDragAccumulator = 0.0;
};

// The text switch's block: the framework's, then the label's highlight colour.
struct VQ6TextSwitchParam : TgxTextSwitchParam
{
    uint32_t highlightColour = 0;
};

class CVQ6CtrlTextSwitch : public CTgxCtrlTextSwitch
{
public:
    CVQ6CtrlTextSwitch();

    using CTgxCtrlTextSwitch::Create;
    // False without a block; otherwise as the framework's, keeping the label
    // colours and placement.
    bool Create(const VQ6TextSwitchParam* param, int32_t kind, int32_t index);

    void Draw(CTgxDrawContext* ctx) override;
    void DrawLabel(CTgxDrawContext* ctx) override;
    void DrawFocusFrame(CTgxDrawContext* ctx) override;
    bool OnKeyDown(int32_t key, int32_t reserved, int32_t modifiers) override;

    // The drag face: a drag over the switch is the owner's to judge; the
    // other local operations take the drag, the screen ones do not.
    bool OnDragEnter(void* token, CTgxDropData* data, int32_t x, int32_t y, int32_t modifiers,
                     int32_t* effect) override;
    bool OnDragOver(void* token, CTgxDropData* data, int32_t x, int32_t y, int32_t modifiers,
                    int32_t* effect) override;
    bool OnDragLeave(void* token) override;
    bool OnDrop(void* token, CTgxDropData* data, int32_t x, int32_t y, int32_t modifiers, int32_t* effect) override;

    // The label's font size as drawn: trunc(trunc(label size) x 0.8).
    int32_t LabelDrawSize() const;
    // The colour the label is drawn in now.
    uint32_t LabelColour() const;

    uint32_t m_highlightColour = 0;
    int32_t m_iCornerUnits = 0;
    int32_t m_iFrameLeft = 0;
    int32_t m_iFrameTop = 0;
    int32_t m_iFrameRight = 0;
    int32_t m_iFrameBottom = 0;
    float m_fLabelSize = 22.0f;
    std::string m_labelFont = "Consolas";

private:
    uint32_t m_labelColour = 0;
    int32_t m_iHAlign = 1;
    int32_t m_iVAlign = 1;
    int32_t m_iXOffset = 0;
    int32_t m_iYOffset = 0;
};

}  // namespace trov::z7163
