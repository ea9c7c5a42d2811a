/*
 * Keeps up to three text lines in fixed 64-byte buffers, sizes a framed box to them, paints it
 * into the layer's offscreen image and runs a fade-out over idle ticks. The setters only copy text
 * and raise the dirty flag. Idle either steps a running fade, lowering the opacity and repainting
 * every second tick, or repaints once when a refresh or dirty flag is pending. Paint measures
 * first and grows the layer when the box would not fit. The editor drives the fade through the
 * public fields (fade mode, fading, opacity, tick counter, busy, refresh), and FinishFadeOut ends
 * it.
 */
#include "editor/VQ6LayerToolTip.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string_view>

#include "framework/TgxBmp.h"
#include "framework/TgxDraw.h"
#include "framework/TgxUtf8.h"

namespace VQ6 {

namespace {

// text into a line buffer, cut on a character boundary.
void CopyLine(char* line, const char* text)
{
    // A null text gives an empty line. The prefix is at most kLineSize - 1 bytes, so the
    // terminator written after it always fits the buffer.
    const std::string_view cut = TgxUtf8Prefix(text ? text : "", CVQ6LayerToolTip::kLineSize - 1, CVQ6LayerToolTip::kLineSize);
    std::memcpy(line, cut.data(), cut.size());
    line[cut.size()] = 0;
}

}  // namespace

CVQ6LayerToolTip::CVQ6LayerToolTip(CTgxBmp* fontSheet, uint32_t fillColour, uint32_t frameColour)
    : m_pFontSheet(fontSheet), m_fillColour(fillColour), m_frameColour(frameColour)
{
    // For example, a sheet 2304 high gives 2304 / 128 + 2 = 20. Without a sheet, or with one of
    // height 0, the default advance of 20 stays.
    if (m_pFontSheet && m_pFontSheet->GetHeight() > 0)
        m_iLineAdvance = m_pFontSheet->GetHeight() / 128 + 2;
}

CVQ6LayerToolTip::~CVQ6LayerToolTip() = default;

bool CVQ6LayerToolTip::OnCreate()
{
    // The lines are emptied without a redraw, and the refresh flag makes the first Idle paint the
    // empty box.
    for (int32_t i = 0; i < kLineCount; ++i)
        SetLine(i, "", false);
    m_bRefresh = 1;
    return true;
}

const char* CVQ6LayerToolTip::GetLine(int32_t index) const
{
    // An index outside 0-2 reads an empty string instead of a row past the array.
    return index >= 0 && index < kLineCount ? m_lines[index] : "";
}

uint32_t CVQ6LayerToolTip::FadeColour(uint32_t argb, float opacity)
{
    // The last step of a fade leaves the opacity a hair below 0.
    const float o = std::clamp(opacity, 0.0f, 1.0f);
    // The alpha byte is scaled and the colour bits are kept. For example, alpha 0xC0 (192) at
    // opacity 0.5 gives 96 (0x60). The clamp above keeps a negative opacity from producing a huge
    // unsigned alpha.
    const auto alpha = static_cast<uint32_t>(static_cast<float>(argb >> 24) * o);
    return (std::min<uint32_t>(alpha, 255u) << 24) | (argb & 0x00FFFFFFu);
}

void CVQ6LayerToolTip::SetLine(int32_t index, const char* text, bool redraw)
{
    if (index < 0 || index >= kLineCount)
        return;
    CopyLine(m_lines[index], text);
    if (index == 0)
        for (char* p = m_lines[0]; *p; ++p)
            *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
    if (redraw)
        MarkDirty(1);
}

void CVQ6LayerToolTip::SetLines(const char* text0, const char* text1, const char* text2, bool redraw)
{
    const char* texts[kLineCount] = {text0, text1, text2};
    bool changed = false;
    for (int32_t i = 0; i < kLineCount; ++i)
    {
        char line[kLineSize];
        CopyLine(line, texts[i]);
        // A line is only rewritten when its cut copy differs, and the tip is only marked dirty
        // when at least one line changed. Unlike SetLine, nothing is upper-cased here.
        if (std::strncmp(line, m_lines[i], kLineSize) != 0)
        {
            std::memcpy(m_lines[i], line, kLineSize);
            changed = true;
        }
    }
    if (redraw && changed)
        MarkDirty(1);
}

void CVQ6LayerToolTip::SetMinWidth(int32_t n, bool redraw)
{
    // The width is capped at 64 and has no lower bound. A changed width marks the tip dirty even
    // without redraw.
    const int32_t width = std::min(n, 64);
    if (width != m_iFallbackWidth || redraw)
        MarkDirty(1);
    m_iFallbackWidth = width;
}

bool CVQ6LayerToolTip::FinishFadeOut()
{
    // All three conditions hold only after Idle has run the opacity down (setting it to exactly 0,
    // zeroing the counter and clearing fading) and the editor has set fading again. In that state
    // the tip is made whole again for its next showing.
    if (m_fOpacity == 0.0f && m_iTickCounter == 0 && m_bFading)
    {
        m_fOpacity = 1.0f;
        m_bFading = 0;
        return true;
    }
    return false;
}

void CVQ6LayerToolTip::Measure(int32_t* w, int32_t* h)
{
    int32_t maxW = -1;
    int32_t maxH = -1;
    CTgxOffscreenContext* ctx = GetImage();
    // When the layer has no image the loop never runs, so both maxima stay -1 and the fallbacks
    // below are used. Empty lines are measured too.
    for (int32_t i = 0; i < kLineCount && ctx; ++i)
    {
        int32_t size[2] = {0, 0};
        ctx->MeasureText(size, m_lines[i], kFontName, kFontSize, true);
        maxW = std::max(maxW, size[0]);
        maxH = std::max(maxH, size[1]);
    }
    // The height counts lines only up to the first empty one. For example, the lines "A", "" and
    // "C" give n = 1.
    int32_t n = 3;
    if (m_lines[0][0] == 0)
        n = 0;
    else if (m_lines[1][0] == 0)
        n = 1;
    else if (m_lines[2][0] == 0)
        n = 2;
    if (maxW < 0)
        maxW = m_iFallbackWidth;
    if (maxH < 0)
        maxH = m_iLineAdvance;
    *w = kMarginLeft + maxW + kMarginRight;
    *h = kMarginTop + n * maxH + kMarginBottom;
    m_iMeasuredWidth = *w;
    m_iMeasuredHeight = *h;
}

void CVQ6LayerToolTip::Paint()
{
    if (!GetImage())
        return;
    int32_t w = 0;
    int32_t h = 0;
    Measure(&w, &h);
    // The frame's pen reaches one unit past the box on each side. A box
    // larger than the layer makes the layer grow, so long lines are never
    // cut off.
    const int32_t needW = std::max(GetWidth(), w + 2);
    const int32_t needH = std::max(GetHeight(), h + 2);
    if (needW != GetWidth() || needH != GetHeight())
        Resize(needW, needH, false);
    CTgxOffscreenContext* ctx = GetImage();
    ctx->ClearRect(0, 0, GetWidth(), GetHeight());
    ctx->SetPenWidth(2.0f);
    // The opacity fades the frame and the fill only; the text is always drawn in kTextColour at
    // full alpha.
    ctx->SetPenColour(FadeColour(m_frameColour, m_fOpacity));
    ctx->DrawRoundRect(1.0f, 1.0f, static_cast<float>(w), static_cast<float>(h), 0.0f);
    ctx->SetFillColour(FadeColour(m_fillColour, m_fOpacity));
    ctx->FillRoundRect(2.0f, 2.0f, static_cast<float>(w - 2), static_cast<float>(h - 2), 0.0f);
    for (int32_t i = 0; i < kLineCount; ++i)
        if (m_lines[i][0])
            ctx->DrawTextAt(static_cast<float>(kMarginLeft), static_cast<float>(kMarginTop + i * m_iLineAdvance),
                            m_lines[i], kFontName, kFontSize, kTextColour);
    Redraw(false);
}

void CVQ6LayerToolTip::Idle()
{
    // A fade only runs in mode 1. While it runs, each tick returns here, so pending refresh or
    // dirty repaints wait until the fade ends.
    if (m_iFadeMode == 1 && m_bFading)
    {
        if (m_fOpacity > 0.0f)
        {
            // The opacity drops by 0.1 every second tick, so a full fade from 1 takes about 20
            // ticks, plus one more that pins the values to zero.
            if (++m_iTickCounter % 2 == 0)
            {
                m_fOpacity -= 0.1f;
                Paint();
            }
        }
        else
        {
            m_fOpacity = 0.0f;
            m_iTickCounter = 0;
            m_bFading = 0;
        }
        return;
    }
    if (m_iFadeMode != 0 && m_iFadeMode != 1)
        return;
    if (m_bBusy)
        return;
    // A refresh takes precedence and leaves the dirty flag set, so a tick that follows repaints
    // once more.
    if (m_bRefresh)
    {
        m_bRefresh = 0;
        Paint();
    }
    else if (m_bDirty)
    {
        MarkDirty(0);
        Paint();
    }
}

}  // namespace VQ6
