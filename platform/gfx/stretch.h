// Stretching an image by an exact fraction n/d for the screen: each target
// pixel is the area average of the source it covers when shrinking (every
// source pixel weighs exactly what the fraction gives it, so a uniform colour
// stays exact and a d x d block becomes its mean), bilinear when enlarging,
// and a plain copy at 1/1. The result is opaque: the alpha byte is 0xFF.
#pragma once

#include <cstdint>
#include <vector>

namespace brevilon::gfx {

// Top-down rows of B, G, R, A words. Pixels beyond width x height read as 0
// (black), so a stretched area may reach past the image.
struct StretchSource
{
    const uint32_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t stride = 0;  // bytes from one row to the next
};

// Writes the target pixels (0, 0) .. (outWidth - 1, outHeight - 1) of source
// stretched by numerator / denominator (both 1 .. 1000) into dst; target
// pixel i covers the source from i x d / n to (i + 1) x d / n. `scratch` holds
// working memory between calls. False (nothing written) for an unusable
// fraction or size.
bool StretchToOpaque(const StretchSource& source, int32_t numerator, int32_t denominator, int32_t outWidth,
                     int32_t outHeight, uint32_t* dst, int32_t dstStride, std::vector<uint32_t>& scratch);

}  // namespace brevilon::gfx
