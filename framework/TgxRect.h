// The framework's rectangle and point, in window, layer or control
// coordinates. Right and bottom are exclusive.
#pragma once

#include <algorithm>
#include <cstdint>

struct TgxRect
{
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    void Set(int32_t l, int32_t t, int32_t r, int32_t b)
    {
        left = l;
        top = t;
        right = r;
        bottom = b;
    }
    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
    // Whether the point lies inside (the right and bottom edges do not count).
    bool Holds(int32_t x, int32_t y) const { return x >= left && x < right && y >= top && y < bottom; }
    // The bounding rectangle of this one and r.
    void Union(const TgxRect& r)
    {
        left = std::min(left, r.left);
        top = std::min(top, r.top);
        right = std::max(right, r.right);
        bottom = std::max(bottom, r.bottom);
    }
    bool operator==(const TgxRect&) const = default;
};

struct TgxPoint
{
    int32_t x = 0;
    int32_t y = 0;

    void Set(int32_t px, int32_t py)
    {
        x = px;
        y = py;
    }
    bool operator==(const TgxPoint&) const = default;
};

static_assert(sizeof(TgxRect) == 16, "TgxRect is four 32-bit ints");
static_assert(sizeof(TgxPoint) == 8, "TgxPoint is two 32-bit ints");
