// Small helpers of the drawing tests: images from pixel lists and back.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "framework/TgxBmp.h"

namespace brevilon::test {

// Makes bmp a w x h image with the given B, G, R, A words (0xAARRGGBB).
inline void SetPixels(CTgxBmp& bmp, int w, int h, const std::vector<uint32_t>& pixels)
{
    bmp.Create(w, h);
    if (auto* p = static_cast<uint32_t*>(bmp.Lock()))
    {
        std::copy_n(pixels.begin(), std::min(pixels.size(), size_t(w) * h), p);
        bmp.Unlock();
    }
}

inline void FillPixels(CTgxBmp& bmp, uint32_t value)
{
    if (auto* p = static_cast<uint32_t*>(bmp.Lock()))
    {
        std::fill_n(p, size_t(bmp.GetWidth()) * bmp.GetHeight(), value);
        bmp.Unlock();
    }
}

inline std::vector<uint32_t> Pixels(CTgxBmp& bmp)
{
    std::vector<uint32_t> out;
    if (auto* p = static_cast<const uint32_t*>(bmp.Lock()))
    {
        out.assign(p, p + size_t(bmp.GetWidth()) * bmp.GetHeight());
        bmp.Unlock();
    }
    return out;
}

inline uint32_t PixelAt(CTgxBmp& bmp, int x, int y)
{
    uint32_t v = 0xDEADBEEF;
    if (auto* p = static_cast<const uint32_t*>(bmp.Lock()))
    {
        v = p[size_t(y) * bmp.GetWidth() + x];
        bmp.Unlock();
    }
    return v;
}

inline uint32_t AlphaAt(CTgxBmp& bmp, int x, int y)
{
    return PixelAt(bmp, x, y) >> 24;
}

}  // namespace brevilon::test
