// Encodes small PNG images with libpng for the bitmap tests and their
// resource table.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace brevilon::test {

struct PngImageDesc
{
    int width = 0;
    int height = 0;
    int bitDepth = 8;
    int colourType = 2;  // PNG colour types: 0 grey, 2 RGB, 3 palette, 4 grey + alpha, 6 RGBA
    bool interlaced = false;
    // Rows exactly as stored: packed samples, 16-bit samples big-endian.
    std::vector<uint8_t> rows;
    std::vector<std::array<uint8_t, 3>> palette;  // R, G, B
    std::vector<uint8_t> paletteAlpha;            // tRNS of a palette image
    bool hasTransparentColour = false;            // tRNS of a grey or RGB image
    uint16_t transparentGrey = 0;
    std::array<uint16_t, 3> transparentRgb{};
};

// The PNG stream, or an empty vector when libpng refuses the desc.
std::vector<uint8_t> EncodePng(const PngImageDesc& desc);

// 8-bit RGBA from B, G, R, A words (0xAARRGGBB).
std::vector<uint8_t> EncodeRgbaPng(int width, int height, const std::vector<uint32_t>& argb);

}  // namespace brevilon::test
