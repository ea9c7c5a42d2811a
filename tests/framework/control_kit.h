// What the value-control tests share: strips whose frames say which frame
// was drawn (frame k is one colour that encodes k), a listener that writes
// every report into a list, a window with one layer to place controls in and
// drive with real mouse messages, and the screenshot folder.
#pragma once

#include <unistd.h>

#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "framework/TgxBmp.h"
#include "framework/TgxControl.h"
#include "framework/TgxDraw.h"
#include "framework/TgxWindowLayer.h"
#include "tests/framework/bitmap_util.h"
#include "tests/framework/fake_native_window.h"
#include "tests/framework/png_writer.h"
#include "tests/framework/window_probes.h"

namespace brevilon::test {

// A four-character code, as owners pass for a control's kind.
constexpr int32_t FourCc(const char* s)
{
    return int32_t(uint32_t(uint8_t(s[0])) << 24 | uint32_t(uint8_t(s[1])) << 16 | uint32_t(uint8_t(s[2])) << 8 |
                   uint32_t(uint8_t(s[3])));
}

// The colour of frame k of a test strip: opaque, k in the green and blue bytes.
constexpr uint32_t FrameColour(int k)
{
    return 0xFF800000u | (uint32_t(k & 0xFFFF) << 0);
}
// The frame a pixel of a test strip shows, -1 for any other pixel.
inline int FrameOfPixel(uint32_t argb)
{
    return (argb & 0xFFFF0000u) == 0xFF800000u ? int(argb & 0xFFFF) : -1;
}

// A strip of `frames` frames of w x h, stacked vertically (or side by side).
inline void MakeStrip(CTgxBmp& bmp, int w, int h, int frames, bool horizontal = false)
{
    const int sw = horizontal ? w * frames : w;
    const int sh = horizontal ? h : h * frames;
    std::vector<uint32_t> px(size_t(sw) * sh);
    for (int y = 0; y < sh; ++y)
        for (int x = 0; x < sw; ++x)
            px[size_t(y) * sw + x] = FrameColour(horizontal ? x / w : y / h);
    SetPixels(bmp, sw, sh, px);
}

// Records the reports of controls: "Begin", "Value 5", "Press 5" (a value
// with kTgxPressBit), "End", "Data ..." (through dataText), "Right 1,2".
class ReportLog : public CTgxControlListener
{
public:
    std::vector<std::string> events;
    bool hasDefault = false;
    int32_t defaultValue = 0;
    bool mouseDownAnswer = false;
    bool mouseMoveAnswer = false;
    std::string (*dataText)(const void*) = nullptr;

    std::vector<std::string> Take() { return std::exchange(events, {}); }

    void OnValueChanged(CTgxControl*, int32_t value) override
    {
        if (value & kTgxPressBit)
            events.push_back("Press " + std::to_string(value & INT32_MAX));
        else
            events.push_back("Value " + std::to_string(value));
    }
    void OnDataChanged(CTgxControl*, const void* data) override
    {
        events.push_back("Data " + (dataText ? dataText(data) : std::string()));
    }
    bool QueryDefaultValue(CTgxControl*, int32_t* value) override
    {
        if (hasDefault)
            *value = defaultValue;
        return hasDefault;
    }
    void OnBeginEdit(CTgxControl*) override { events.push_back("Begin"); }
    void OnEndEdit(CTgxControl*) override { events.push_back("End"); }
    bool OnMouseDownHook(CTgxControl*, int32_t, int32_t, int32_t) override { return mouseDownAnswer; }
    bool OnMouseMoveHook(CTgxControl*, int32_t, int32_t, int32_t) override { return mouseMoveAnswer; }
    bool OnRightDownHook(CTgxControl*, int32_t x, int32_t y, int32_t) override
    {
        events.push_back("Right " + std::to_string(x) + "," + std::to_string(y));
        return false;
    }
};

// One step of a gesture, in control-local coordinates: 'D' press, 'C'
// double-click, 'M' move, 'U' release, 'W' wheel (delta), 'R' right press.
struct Gesture
{
    char what;
    int x = 0, y = 0;
    int modifiers = 0;
    int delta = 0;
};

// A 400 x 300 window with one shown layer at (10, 20) whose image starts
// transparent; controls are placed in it and driven through the window.
// Controls are declared after the bench, so they leave the layer first.
class ControlBench
{
public:
    ControlBench()
    {
        window.CreateRootLayer();
        layer.Create(10, 20, 380, 270, &window);
        layer.Show(true);
    }

    // Listener set, added, shown and drawn.
    void Place(CTgxControl* c)
    {
        c->m_pListener = &reports;
        layer.AddControl(c, false);
        c->Show(true);
        c->Refresh(true, false);
    }
    // The steps, as mouse messages to the window at the control's points.
    void Run(CTgxControl* c, const std::vector<Gesture>& steps)
    {
        using brevilon::window::MouseKind;
        for (const Gesture& g : steps)
        {
            const int x = 10 + c->m_rect.left + g.x;
            const int y = 20 + c->m_rect.top + g.y;
            switch (g.what)
            {
            case 'D': native.Mouse(MouseKind::LButtonDown, x, y, g.modifiers); break;
            case 'C': native.Mouse(MouseKind::LButtonDblClk, x, y, g.modifiers); break;
            case 'M': native.Mouse(MouseKind::Move, x, y, g.modifiers); break;
            case 'U': native.Mouse(MouseKind::LButtonUp, x, y, g.modifiers); break;
            case 'W': native.Mouse(MouseKind::Wheel, x, y, g.modifiers, g.delta); break;
            case 'R': native.Mouse(MouseKind::RButtonDown, x, y, g.modifiers); break;
            default: break;
            }
        }
    }
    CTgxBmp& Image() { return *layer.GetImage()->GetBitmap(); }
    // The frame of a test strip drawn at a control-local point (after a refresh).
    int FrameAt(CTgxControl* c, int x, int y)
    {
        c->Refresh(false, false);
        return FrameOfPixel(PixelAt(Image(), c->m_rect.left + x, c->m_rect.top + y));
    }

    InputSingletons singletons;
    EventLog log;
    ProbeWindow window{&log, "W"};
    FakeNativeWindow native{&window, 400, 300};
    ProbeLayer layer{&log, "L"};
    ReportLog reports;
};

// build/screenshots, found from the test program's own place (build/tests/<dir>/).
inline std::filesystem::path ScreenshotDir()
{
    char self[PATH_MAX] = {};
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    std::filesystem::path dir = n > 0 ? std::filesystem::path(std::string(self, size_t(n))).parent_path()
                                      : std::filesystem::current_path();
    dir = dir.parent_path().parent_path() / "screenshots";
    std::filesystem::create_directories(dir);
    return dir;
}

inline void WriteScreenshot(CTgxBmp& bmp, const std::string& name)
{
    const std::vector<uint8_t> png = EncodeRgbaPng(bmp.GetWidth(), bmp.GetHeight(), Pixels(bmp));
    std::ofstream out(ScreenshotDir() / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
}

}  // namespace brevilon::test
