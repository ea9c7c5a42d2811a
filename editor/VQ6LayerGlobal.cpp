#include "editor/VQ6LayerGlobal.h"

#include "editor/VQ6VstEditor.h"
#include "framework/TgxBmp.h"
#include "framework/TgxDraw.h"

namespace VQ6 {

int32_t CVQ6LayerGlobal::GetPageWidth() const
{
    const CTgxBmp* background = GetBackgroundBitmap();
    return background && background->GetWidth() > 0 ? background->GetWidth() : EditorLogicalWidth();
}

int32_t CVQ6LayerGlobal::GetPageHeight() const
{
    const CTgxBmp* background = GetBackgroundBitmap();
    return background && background->GetHeight() > 0 ? background->GetHeight() : kHeight;
}

CTgxBmp* CVQ6LayerGlobal::GetBackgroundBitmap() const
{
    return SkinBitmap(GetBackgroundBitmapId());
}

void CVQ6LayerGlobal::Refresh()
{
    CTgxOffscreenContext* ctx = GetImage();
    if (!ctx)
        return;
    ctx->ClearRect(0, 0, GetWidth(), GetHeight());
    if (CTgxBmp* background = GetBackgroundBitmap(); background && background->GetWidth() > 0)
        ctx->DrawBitmap(0, 0, background->GetWidth(), background->GetHeight(), background, 0, 0);
}

}  // namespace VQ6
