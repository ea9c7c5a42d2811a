// Presenting a full frame of the synthesizer's editor (1854 x 1216 logical
// pixels) at the view scales users pick most: the exact stretch alone, and
// the whole present into a real X11 window (stretch, XPutImage and the round
// trip that waits for the server) when a display is there. A 60 Hz idle loop
// costs under a quarter of a core while a frame stays under 4 ms.

#include <benchmark/benchmark.h>

#include <X11/Xlib.h>
#undef CursorShape

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/TgxScale.h"
#include "platform/gfx/stretch.h"
#include "platform/window/native_window.h"
#include "platform/x11/x11_window.h"

namespace {

constexpr int kWidth = 1854;
constexpr int kHeight = 1216;

std::vector<uint32_t> EditorImage()
{
    std::vector<uint32_t> pixels(static_cast<size_t>(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            pixels[static_cast<size_t>(y) * kWidth + x] =
                0xFF000000u | static_cast<uint32_t>((x * 7) & 0xFF) << 16 | static_cast<uint32_t>((y * 3) & 0xFF) << 8 |
                static_cast<uint32_t>((x ^ y) & 0xFF);
    return pixels;
}

// The present region of the whole image, as the editor aligns it.
brevilon::window::PresentRegion FullFrame(const std::vector<uint32_t>& pixels, float scale)
{
    const TgxSnappedScale snapped = TgxSnapScale(scale);
    const int d = snapped.denominator;
    const int n = TgxScaleNumerator(snapped.scale, d);
    const int w = kWidth - kWidth % d + d;
    const int h = kHeight - kHeight % d + d;
    brevilon::window::PresentRegion region;
    region.pixels = pixels.data();
    region.width = kWidth;
    region.height = kHeight;
    region.stride = kWidth * 4;
    region.target = brevilon::window::Rect{0, 0, w * n / d, h * n / d};
    region.numerator = n;
    region.denominator = d;
    return region;
}

void BM_StretchFullFrame(benchmark::State& state)
{
    const float scale = static_cast<float>(state.range(0)) / 100.0f;
    const std::vector<uint32_t> pixels = EditorImage();
    const brevilon::window::PresentRegion region = FullFrame(pixels, scale);
    const int w = static_cast<int>(static_cast<float>(kWidth) * scale);
    const int h = static_cast<int>(static_cast<float>(kHeight) * scale);
    std::vector<uint32_t> out(static_cast<size_t>(w) * h);
    std::vector<uint32_t> scratch;
    for (auto _ : state)
    {
        brevilon::gfx::StretchToOpaque({region.pixels, region.width, region.height, region.stride},
                                       region.numerator, region.denominator, w, h, out.data(), w * 4, scratch);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_StretchFullFrame)->Arg(50)->Arg(80)->Unit(benchmark::kMillisecond);

class NullClient : public brevilon::window::NativeWindowClient
{
public:
    void SetNativeWindow(brevilon::window::NativeWindow*) override {}
    int64_t HandleMessage(const brevilon::window::Message&) override { return 0; }
};

void BM_PresentFullFrameToX11(benchmark::State& state)
{
    const float scale = static_cast<float>(state.range(0)) / 100.0f;
    const int w = static_cast<int>(static_cast<float>(kWidth) * scale);
    const int h = static_cast<int>(static_cast<float>(kHeight) * scale);
    NullClient client;
    brevilon::x11::WindowParams params;
    params.rect = brevilon::window::Rect{0, 0, w, h};
    params.overrideRedirect = true;
    std::unique_ptr<brevilon::x11::X11Window> window = brevilon::x11::X11Window::Create(params, &client);
    if (!window)
    {
        state.SkipWithError("no X display");
        return;
    }
    const std::vector<uint32_t> pixels = EditorImage();
    const brevilon::window::PresentRegion region = FullFrame(pixels, scale);
    for (auto _ : state)
        window->Present(region);  // waits for the server to take the frame
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_PresentFullFrameToX11)->Arg(50)->Arg(80)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
