// The edit page: the synthesizer's front panel at the bottom of the
// editor's stack, as large as the editor. This is the page's frame: its
// background, the two effect panels' backgrounds (drawn by the page while no
// effect editor covers them) and the two logo areas that open the about
// page. The synthesizer's controls join it from the page's control tables.
#pragma once

#include "editor/VQ6LayerBase.h"

namespace VQ6 {

class CVQ6LayerEdit : public CVQ6LayerBase
{
public:
    int32_t GetPageWidth() const override;
    int32_t GetPageHeight() const override;
    CTgxBmp* GetBackgroundBitmap() const override;
    void Refresh() override;
    void OnIdle(int32_t elapsedMs) override;

    // A press on a logo asks for the about page; elsewhere the base's
    // handling (the key focus goes, the page holds the mouse).
    bool OnLButtonDown(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers) override;

    // The logical point lies on one of the two logos.
    static bool IsOnLogo(int32_t x, int32_t y);
};

}  // namespace VQ6
