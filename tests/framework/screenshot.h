// Screens a person should judge: tests write them as PNG files into the
// build tree's screenshots folder (found from the test program's own path).
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "framework/TgxBmp.h"
#include "tests/framework/png_writer.h"

namespace brevilon::test {

// The build tree: the nearest folder above the running program that holds a CMakeCache.txt.
inline std::filesystem::path BuildTree()
{
    std::error_code error;
    std::filesystem::path dir = std::filesystem::read_symlink("/proc/self/exe", error).parent_path();
    while (!error && !dir.empty() && dir != dir.root_path())
    {
        if (std::filesystem::exists(dir / "CMakeCache.txt"))
            return dir;
        dir = dir.parent_path();
    }
    return std::filesystem::temp_directory_path();
}

// Writes the image as <build>/screenshots/<name>.png; true when written.
inline bool WriteScreenshot(const std::string& name, CTgxBmp& image)
{
    const int w = image.GetWidth();
    const int h = image.GetHeight();
    const auto* pixels = static_cast<const uint32_t*>(image.Lock());
    if (!pixels)
        return false;
    const std::vector<uint32_t> argb(pixels, pixels + size_t(w) * h);
    image.Unlock();
    const std::vector<uint8_t> png = EncodeRgbaPng(w, h, argb);
    const std::filesystem::path dir = BuildTree() / "screenshots";
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    std::ofstream out(dir / (name + ".png"), std::ios::binary);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    return !png.empty() && out.good();
}

}  // namespace brevilon::test
