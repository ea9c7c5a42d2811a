/*
 * Draws the about page and closes it on a click. Refresh repaints the whole layer each time: it
 * clears it, covers it with the translucent kShade so the pages below show darkened, centres the
 * about picture, and writes the version text at a fixed point. A left press or double click asks
 * the editor to drop the page. The header's other mouse handlers all return true, so nothing
 * passes through to the pages below.
 */
#include "editor/VQ6LayerAbout.h"

#include <cstdio>

#include "editor/VQ6VstEditor.h"
#include "editor/skin_bitmap_set.h"
#include "framework/TgxDraw.h"
#include "framework/TgxInput.h"
#include "plugin/VQ6Vst.h"

namespace VQ6 {

int32_t CVQ6LayerAbout::GetPageWidth() const
{
    return EditorLogicalWidth();
}

int32_t CVQ6LayerAbout::GetPageHeight() const
{
    return EditorLogicalHeight();
}

CTgxBmp* CVQ6LayerAbout::GetBackgroundBitmap() const
{
    return SkinBitmap(GetBackgroundBitmapId());
}

void CVQ6LayerAbout::VersionText(char* out, std::size_t size)
{
    // The format gives the product name followed by " Ver. 2.3.0".
    std::snprintf(out, size, "%s Ver. %d.%d.%d", kEffectName, 2, 3, 0);
}

void CVQ6LayerAbout::Refresh()
{
    CTgxOffscreenContext* ctx = GetImage();
    if (!ctx)
        return;
    const int32_t w = GetWidth();
    const int32_t h = GetHeight();
    ctx->ClearRect(0, 0, w, h);
    ctx->SetFillColour(kShade);
    ctx->FillRect(0, 0, w, h);
    // A missing or zero-width picture is skipped, and the shade and version are still drawn.
    // Centring example: a 1200-wide layer and an 800-wide picture give x = 200.
    if (CTgxBmp* picture = GetBackgroundBitmap(); picture && picture->GetWidth() > 0)
    {
        const int32_t pw = picture->GetWidth();
        const int32_t ph = picture->GetHeight();
        ctx->DrawBitmap((w - pw) / 2, (h - ph) / 2, pw, ph, picture, 0, 0);
    }
    char version[64];
    VersionText(version, sizeof version);
    ctx->DrawTextAt(static_cast<float>(kVersionX), static_cast<float>(kVersionY), version, "Arial",
                    kVersionFontSize, 0xFFFFFFFFu);
    // Any tooltip shown over the pages below is cleared while the page is up.
    if (m_pEditor)
        m_pEditor->ClearToolTipShown();
    if (CTgxMouse* mouse = CTgxMouse::Instance())
        mouse->SetCursor(0);
}

bool CVQ6LayerAbout::OnLButtonDown(CTgxMouse*, int32_t, int32_t, int32_t)
{
    if (m_pEditor)
        m_pEditor->RequestAboutPage(false);
    return true;
}

bool CVQ6LayerAbout::OnLButtonDblClk(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers)
{
    return OnLButtonDown(mouse, x, y, modifiers);
}

}  // namespace VQ6
