#include "editor/VQ6LayerEdit.h"

#include "editor/VQ6VstEditor.h"
#include "editor/edit_page_layout.h"
#include "framework/TgxBmp.h"
#include "framework/TgxDraw.h"

namespace VQ6 {

namespace {

bool Holds(const PanelArea& area, int32_t x, int32_t y)
{
    return x >= area.x && y >= area.y && x < area.x + area.w && y < area.y + area.h;
}

void DrawPicture(CTgxOffscreenContext* ctx, const PanelPlace& place)
{
    CTgxBmp* picture = SkinBitmap(place.skin);
    if (picture && picture->GetWidth() > 0)
        ctx->DrawBitmap(place.x, place.y, picture->GetWidth(), picture->GetHeight(), picture, 0, 0);
}

}  // namespace

int32_t CVQ6LayerEdit::GetPageWidth() const
{
    return EditorLogicalWidth();
}

int32_t CVQ6LayerEdit::GetPageHeight() const
{
    return EditorLogicalHeight();
}

CTgxBmp* CVQ6LayerEdit::GetBackgroundBitmap() const
{
    return SkinBitmap(kSkinMainBackground);
}

bool CVQ6LayerEdit::IsOnLogo(int32_t x, int32_t y)
{
    return Holds(kEditPanelLogoArea, x, y) || Holds(kEditMakerLogoArea, x, y);
}

void CVQ6LayerEdit::Refresh()
{
    CTgxOffscreenContext* ctx = GetImage();
    if (!ctx)
        return;
    ctx->ClearRect(0, 0, GetWidth(), GetHeight());
    if (CTgxBmp* background = GetBackgroundBitmap(); background && background->GetWidth() > 0)
        ctx->DrawBitmap(0, 0, background->GetWidth(), background->GetHeight(), background, 0, 0);
    DrawPicture(ctx, kEditEffect1Place);
    DrawPicture(ctx, kEditEffect2Place);
}

void CVQ6LayerEdit::OnIdle(int32_t)
{
    HideToolTipWhenMouseOutside();
}

bool CVQ6LayerEdit::OnLButtonDown(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers)
{
    if (IsOnLogo(x, y) && m_pEditor)
    {
        m_pEditor->RequestAboutPage(true);
        return true;
    }
    return CVQ6LayerBase::OnLButtonDown(mouse, x, y, modifiers);
}

}  // namespace VQ6
