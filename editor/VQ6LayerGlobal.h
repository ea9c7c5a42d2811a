// The global page: the global settings over the upper part of the editor
// (1854 x 868 page units at its top-left), shown while the mode is "Global".
// This is the page's frame, its background; the global controls join it
// from the page's control tables.
#pragma once

#include "editor/VQ6LayerBase.h"

namespace VQ6 {

class CVQ6LayerGlobal : public CVQ6LayerBase
{
public:
    static constexpr int32_t kHeight = 868;

    int32_t GetPageWidth() const override;
    int32_t GetPageHeight() const override;
    int32_t GetBackgroundBitmapId() const override { return kSkinGlobalBackground; }
    CTgxBmp* GetBackgroundBitmap() const override;
    void Refresh() override;
};

}  // namespace VQ6
