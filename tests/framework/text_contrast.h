// The contrast of text as it reaches the screen, measured from the drawn
// pixels of a rectangle of a grabbed frame: the ground is the rectangle's
// most common colour, the ink what the glyphs' most covered pixels show. The
// ratio is WCAG's: (L1 + 0.05) / (L2 + 0.05) of the two relative luminances.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <vector>

namespace brevilon::test {

inline double RelativeLuminance(uint32_t rgb)
{
    auto channel = [](uint32_t c) {
        const double v = static_cast<double>(c & 0xFF) / 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(rgb >> 16) + 0.7152 * channel(rgb >> 8) + 0.0722 * channel(rgb);
}

inline double ContrastRatio(uint32_t a, uint32_t b)
{
    const double la = RelativeLuminance(a);
    const double lb = RelativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

struct DrawnText
{
    uint32_t ground = 0;
    uint32_t ink = 0;
    double ratio = 1.0;  // 1 when the rectangle holds no text
};

// The text in the rectangle (l, t)-(r, b) of a frame w pixels wide. The ink
// is the colour of the third pixel in order of contrast to the ground, so a
// stray pixel or two cannot stand for the text.
inline DrawnText MeasureDrawnText(const std::vector<uint32_t>& pixels, int w, int l, int t, int r, int b)
{
    std::map<uint32_t, int> counts;
    const int h = w > 0 ? static_cast<int>(pixels.size() / static_cast<size_t>(w)) : 0;
    for (int y = std::max(0, t); y < std::min(h, b); ++y)
        for (int x = std::max(0, l); x < std::min(w, r); ++x)
            ++counts[pixels[static_cast<size_t>(y) * w + x] & 0xFFFFFFu];
    DrawnText out;
    int most = 0;
    for (const auto& [colour, n] : counts)
        if (n > most)
        {
            most = n;
            out.ground = colour;
        }
    std::vector<std::pair<double, uint32_t>> byContrast;
    for (const auto& [colour, n] : counts)
        for (int i = 0; i < std::min(n, 3); ++i)
            byContrast.emplace_back(ContrastRatio(colour, out.ground), colour);
    std::sort(byContrast.begin(), byContrast.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    out.ink = out.ground;
    if (byContrast.size() >= 3)
    {
        out.ratio = byContrast[2].first;
        out.ink = byContrast[2].second;
    }
    return out;
}

}  // namespace brevilon::test
