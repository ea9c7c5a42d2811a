// Reading the X server's pixels back in tests, and writing what a person
// should judge as a PNG screenshot (tests that write them link
// tests/framework/png_writer.cpp; with BREVILON_SCREENSHOT_DIR defined they
// name only the file).
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/framework/png_writer.h"

namespace brevilon::test {

// The pixels of a rectangle of a window (or pixmap), as 0xRRGGBB words row
// by row; empty when the server refuses (the window is gone or off screen).
inline std::vector<uint32_t> GrabPixels(Display* dpy, Drawable from, int x, int y, int w, int h)
{
    std::vector<uint32_t> out;
    XImage* image = XGetImage(dpy, from, x, y, static_cast<unsigned>(w), static_cast<unsigned>(h), AllPlanes, ZPixmap);
    if (!image)
        return out;
    out.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            out[static_cast<size_t>(j) * static_cast<size_t>(w) + static_cast<size_t>(i)] =
                static_cast<uint32_t>(XGetPixel(image, i, j)) & 0xFFFFFFu;
    XDestroyImage(image);
    return out;
}

// The screen's pixels of a rectangle, after the server has done all asked of it.
inline std::vector<uint32_t> GrabScreen(Display* dpy, int x, int y, int w, int h)
{
    XSync(dpy, False);
    return GrabPixels(dpy, DefaultRootWindow(dpy), x, y, w, h);
}

// Writes w x h pixels (0xRRGGBB) as the PNG file path, making its folder.
inline void WriteScreenshotTo(const std::filesystem::path& path, int w, int h, const std::vector<uint32_t>& rgb)
{
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    std::vector<uint32_t> argb(rgb);
    for (uint32_t& p : argb)
        p |= 0xFF000000u;
    const std::vector<uint8_t> png = EncodeRgbaPng(w, h, argb);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
}

// How many distinct colours the pixels hold: a painted panel has many, an
// empty window one or two.
inline size_t Colours(std::vector<uint32_t> pixels)
{
    std::sort(pixels.begin(), pixels.end());
    return static_cast<size_t>(std::unique(pixels.begin(), pixels.end()) - pixels.begin());
}

#ifdef BREVILON_SCREENSHOT_DIR
// Writes w x h pixels (0xRRGGBB) as BREVILON_SCREENSHOT_DIR/name.
inline void WriteScreenshot(const std::string& name, int w, int h, const std::vector<uint32_t>& rgb)
{
    WriteScreenshotTo(std::filesystem::path(BREVILON_SCREENSHOT_DIR) / name, w, h, rgb);
}
#endif

}  // namespace brevilon::test
