// The about page: the product's picture and version over the whole editor,
// the editor underneath darkened. The edit page asks for it; the editor
// creates it on top of every page at its next idle tick; a left click
// anywhere closes it, and nothing else on it reaches the pages below.
#pragma once

#include "editor/VQ6LayerBase.h"

namespace VQ6 {

class CVQ6LayerAbout : public CVQ6LayerBase
{
public:
    static constexpr uint32_t kShade = 0x90000000u;
    static constexpr int32_t kVersionX = 1006;
    static constexpr int32_t kVersionY = 845;
    static constexpr float kVersionFontSize = 24.0f;

    int32_t GetPageWidth() const override;
    int32_t GetPageHeight() const override;
    int32_t GetBackgroundBitmapId() const override { return kSkinAboutBackground; }
    CTgxBmp* GetBackgroundBitmap() const override;
    void Refresh() override;

    bool OnLButtonDown(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers) override;
    bool OnLButtonDblClk(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers) override;
    bool OnLButtonUp(CTgxMouse*, int32_t, int32_t, int32_t) override { return true; }
    bool OnRButtonDown(CTgxMouse*, int32_t, int32_t, int32_t) override { return true; }
    bool OnRButtonDblClk(CTgxMouse*, int32_t, int32_t, int32_t) override { return true; }
    bool OnRButtonUp(CTgxMouse*, int32_t, int32_t, int32_t) override { return true; }
    bool OnMouseMove(CTgxMouse*, int32_t, int32_t, int32_t) override { return true; }

    // "Brevilon Ver. 2.3.0".
    static void VersionText(char* out, std::size_t size);
};

}  // namespace VQ6
