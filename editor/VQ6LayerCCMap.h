// The controller-map page: which MIDI controller drives each program
// parameter, and the learning of a new assignment from the next control
// change. A transparent page over the whole edit page that shows nothing but
// one small box per parameter a controller can drive (93 of them), placed
// just under that parameter's control; a box reads its controller as two
// digits, or "--".
//
// Two modes, set by the editor:
// - 0, the map: while the plugin's controller-assign mode is on, every box
//   shows (but those of the virtual-patch bank the edit page hides, and all
//   but the nine below the global page while that page is open);
// - 1, learning: only the box of the parameter that waits for a controller.
// The selected box blinks until a control change of controller 0..95
// arrives; that controller is then assigned to the parameter, and in mode 1
// the page closes.
//
// Clicks on the page fall through to the pages beneath: the boxes only show.
// Everything here runs on the editor's idle tick or the host's GUI thread,
// under the UI lock; control changes and assignments reach the page through
// the editor's tick, never from the audio thread.
#pragma once

#include <cstdint>

#include "editor/VQ6LayerBase.h"

class CTgxOffscreenContext;

namespace VQ6 {

class CVQ6CtrlCCDisplay;

// A box's row: the common header (program parameter, position), then its own
// two fields.
struct CCMapRow : ControlRow
{
    uint8_t skipRefresh = 0;
    int32_t modeChange = 0;  // a change of the editor's mode clears the selection
};

class CVQ6LayerCCMap : public CVQ6LayerBase
{
public:
    static constexpr int32_t kWidth = 1854;
    static constexpr int32_t kHeight = 1216;
    static constexpr int32_t kNumBoxes = 93;
    static constexpr int32_t kBoxWidth = 32;
    static constexpr int32_t kBoxHeight = 24;
    static constexpr uint32_t kBorderColour = 0xFFFFFFFFu;
    static constexpr uint32_t kNormalFill = 0xAF000000u;
    static constexpr uint32_t kBlinkFill = 0x80FFFFFFu;
    // The rows of the virtual-patch boxes: 61 + 3 x (patch - 1) + column.
    static constexpr int32_t kFirstPatchRow = 61;

    explicit CVQ6LayerCCMap(int32_t mode);
    ~CVQ6LayerCCMap() override;

    // ---- page interface
    int32_t GetPageWidth() const override { return kWidth; }
    int32_t GetPageHeight() const override { return kHeight; }
    CTgxBmp* GetBackgroundBitmap() const override;
    bool OnCreate() override;
    bool OnDestroy() override;
    void Refresh() override;
    void OnIdle(int32_t elapsedMs) override;
    void EnableKeyFocus() override;
    void DisableKeyFocus() override;
    void OnUiStateChanged(int32_t row, int32_t value, bool redraw) override;
    void OnControllerAssigned(int32_t param, int32_t controller) override;
    void OnControlChange(int32_t controller, int32_t value) override;
    void SelectParam(int32_t param) override;
    int32_t GetSelectedParam() const override;

    // ---- table queries ('lern' only)
    using CVQ6LayerBase::GetParamType;
    using CVQ6LayerBase::GetParamIndex;
    using CVQ6LayerBase::GetMenuIndex;
    using CVQ6LayerBase::GetResetType;
    using CVQ6LayerBase::IsAssignable;
    using CVQ6LayerBase::ShowsToolTip;
    int32_t GetParamType(int32_t kind, int32_t index) const override;
    int32_t GetParamIndex(int32_t kind, int32_t index) const override;
    int32_t GetMenuIndex(int32_t kind, int32_t index) const override;
    int32_t GetResetType(int32_t kind, int32_t index) const override;
    bool IsAssignable(int32_t kind, int32_t index) const override;
    bool ShowsToolTip(int32_t kind, int32_t index) const override;
    bool IsSkippedByRefresh(int32_t kind, int32_t index) const override;
    int32_t GetModeChangeFlag(int32_t kind, int32_t index) const;

    // Clicks go to the pages beneath.
    bool OnLButtonDown(CTgxMouse*, int32_t, int32_t, int32_t) override { return false; }
    bool OnLButtonDblClk(CTgxMouse*, int32_t, int32_t, int32_t) override { return false; }
    bool OnLButtonUp(CTgxMouse*, int32_t, int32_t, int32_t) override { return false; }

    // Every box shown, with its text; the selection stays.
    void ShowAllDisplays();
    // Every box but the selected one hidden.
    void HideOtherDisplays();
    // The editor switches a learning page to the map and back.
    void SetMode(int32_t mode);
    int32_t GetMode() const { return m_iMode; }

    // ---- for tests
    CVQ6CtrlCCDisplay* GetDisplay(int32_t row) const;
    static const CCMapRow& Row(int32_t row);
    // The row that edits program parameter param, -1 for none.
    static int32_t RowOfParam(int32_t param);

private:
    bool CreateCCDisplays();
    void DestroyDisplays();
    // "%02d" of the lowest controller that drives the row's parameter, "--"
    // for none.
    void ShowBoxText(int32_t row, bool redraw);
    bool IsAssignModeOn() const;

    int32_t m_iSelection = -1;
    int32_t m_iMode = 0;
    CTgxOffscreenContext* m_pImage = nullptr;
    CVQ6CtrlCCDisplay* m_pDisplays = nullptr;
};

}  // namespace VQ6
