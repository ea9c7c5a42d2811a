// A window surface in memory that records what each drawing operation
// reported, for the window drawing context and the window's paints.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/gfx/window_surface.h"

namespace brevilon::test {

class MemorySurface : public brevilon::gfx::WindowSurface
{
public:
    MemorySurface(int w, int h) : width(w), height(h), pixels(size_t(w) * h, 0xFF808080) {}
    bool BeginDraw(brevilon::gfx::Surface* out) override
    {
        ++begun;
        if (!available)
            return false;
        *out = brevilon::gfx::Surface{pixels.data(), width, height, width * 4};
        return true;
    }
    void EndDraw(const brevilon::gfx::Box& changed) override { ended.push_back(changed); }

    uint32_t At(int x, int y) const { return pixels[size_t(y) * width + x]; }

    int width, height;
    std::vector<uint32_t> pixels;
    bool available = true;
    int begun = 0;
    std::vector<brevilon::gfx::Box> ended;
};

inline bool SameBox(const brevilon::gfx::Box& b, int x, int y, int w, int h)
{
    return b.x == x && b.y == y && b.w == w && b.h == h;
}

}  // namespace brevilon::test
