// The tool tip: a small box of up to three lines (parameter name, value,
// unit) that the editor shows beside the control being edited. It is a plain
// layer, not a page: the editor creates it once per opened window, keeps it
// on top of the pages, moves, shows and hides it and hands it the texts; the
// layer sizes its box to the text, paints it, and fades it out when the
// editor's "Tool Tip Fade-Out" option is on.
//
// Only the editor's idle tick (and the window's creation and destruction)
// touch it, under the UI lock.
#pragma once

#include <cstdint>

#include "framework/TgxWindowLayer.h"

class CTgxBmp;

namespace VQ6 {

class CVQ6LayerToolTip : public CTgxWindowLayer
{
public:
    static constexpr int32_t kLineCount = 3;
    static constexpr int32_t kLineSize = 64;  // bytes, terminator included
    static constexpr const char* kFontName = "Consolas";
    static constexpr float kFontSize = 18.0f;
    static constexpr int32_t kMarginLeft = 10;
    static constexpr int32_t kMarginTop = 6;
    static constexpr int32_t kMarginRight = 6;
    static constexpr int32_t kMarginBottom = 6;
    static constexpr uint32_t kTextColour = 0xFFFFFFFFu;

    // fontSheet (not owned) sets the line advance: its height / 128 + 2.
    CVQ6LayerToolTip(CTgxBmp* fontSheet, uint32_t fillColour, uint32_t frameColour);
    ~CVQ6LayerToolTip() override;

    bool OnCreate() override;

    // Measures the lines, sizes the box (and the layer, when the box would
    // not fit it), draws it and redraws the layer (deferred).
    virtual void Paint();
    virtual void MarkDirty(int32_t flag) { m_bDirty = static_cast<uint8_t>(flag); }
    // One idle tick: the fade, or a pending repaint.
    virtual void Idle();
    // Line index (0-2) takes text, cut to 63 bytes on a character boundary;
    // line 0 is upper-cased. With redraw the tip repaints at the next idle.
    virtual void SetLine(int32_t index, const char* text, bool redraw);
    // Replaces each line that differs, as given (no upper-casing).
    virtual void SetLines(const char* text0, const char* text1, const char* text2, bool redraw);
    // The content width used when no line could be measured: min(n, 64).
    void SetMinWidth(int32_t n, bool redraw);
    // True once a fade has run out (opacity 0, counter 0, fading): the
    // opacity goes back to 1 and the fading flag is cleared.
    bool FinishFadeOut();

    const char* GetLine(int32_t index) const;
    int32_t GetLineAdvance() const { return m_iLineAdvance; }
    int32_t GetMeasuredWidth() const { return m_iMeasuredWidth; }
    int32_t GetMeasuredHeight() const { return m_iMeasuredHeight; }
    int32_t GetFallbackWidth() const { return m_iFallbackWidth; }
    uint32_t GetFillColour() const { return m_fillColour; }
    uint32_t GetFrameColour() const { return m_frameColour; }
    // A colour with its alpha scaled by the opacity (truncated).
    static uint32_t FadeColour(uint32_t argb, float opacity);

    // Fields the editor sets and reads directly.
    int32_t m_iFadeMode = 0;     // 0 hidden at once, 1 fades out
    uint8_t m_bRefresh = 0;      // a full repaint at the next idle
    uint8_t m_bBusy = 0;         // the idle does nothing while set
    float m_fOpacity = 1.0f;     // of the frame and the fill
    uint8_t m_bFading = 0;       // a fade-out runs
    int32_t m_iTickCounter = 0;  // idle ticks of a running fade

    // Measures the box of the current lines (the measured width and height).
    void Measure(int32_t* w, int32_t* h);

private:

    CTgxBmp* m_pFontSheet;
    uint32_t m_fillColour;
    uint32_t m_frameColour;
    int32_t m_iLineAdvance = 20;
    int32_t m_iFallbackWidth = 64;
    char m_lines[kLineCount][kLineSize] = {};
    uint8_t m_bDirty = 0;
    int32_t m_iMeasuredWidth = 420;
    int32_t m_iMeasuredHeight = 80;
};

}  // namespace VQ6
