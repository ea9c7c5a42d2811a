// A drawing context that writes down what is drawn through it, for geometry
// tests of frames, brackets and labels without reading pixels. It still draws
// into an image of its own. Texts are measured as 10 pixels per character and
// 20 high, so that placements do not depend on the fonts installed.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "framework/TgxDraw.h"

namespace brevilon::test {

class DrawRecorder : public CTgxOffscreenContext
{
public:
    DrawRecorder(int32_t w = 2000, int32_t h = 400) : CTgxOffscreenContext(w, h) {}

    // "Fill x,y wxh #AARRGGBB", "Clear x,y wxh", "Bitmap x,y wxh from sx,sy",
    // "BitmapAlpha x,y wxh from sx,sy at 0.30", "Frame x,y wxh #AARRGGBB",
    // "Text 'abc' x,y Font size #AARRGGBB", "Boxed 'abc' x,y wxh Font size #AARRGGBB align a".
    std::vector<std::string> calls;
    // The bitmaps of the Bitmap calls, in order.
    std::vector<const CTgxBmp*> bitmaps;

    std::vector<std::string> Take() { return std::exchange(calls, {}); }

    using CTgxOffscreenContext::ClearRect;
    using CTgxOffscreenContext::DrawBitmap;
    using CTgxOffscreenContext::DrawBitmapAlpha;
    using CTgxOffscreenContext::DrawRect;
    using CTgxOffscreenContext::FillRect;

    void ClearRect(float x, float y, float w, float h) override
    {
        Add("Clear %d,%d %dx%d", int(x), int(y), int(w), int(h));
        CTgxOffscreenContext::ClearRect(x, y, w, h);
    }
    void FillRect(int32_t x, int32_t y, int32_t w, int32_t h) override
    {
        Add("Fill %d,%d %dx%d #%08X", x, y, w, h, GetFillColour());
        CTgxOffscreenContext::FillRect(x, y, w, h);
    }
    void DrawRect(int32_t x, int32_t y, int32_t w, int32_t h) override
    {
        Add("Frame %d,%d %dx%d #%08X", x, y, w, h, GetPenColour());
        CTgxOffscreenContext::DrawRect(x, y, w, h);
    }
    void DrawBitmap(int32_t x, int32_t y, int32_t w, int32_t h, CTgxBmp* bmp, int32_t sx, int32_t sy) override
    {
        Add("Bitmap %d,%d %dx%d from %d,%d", x, y, w, h, sx, sy);
        bitmaps.push_back(bmp);
        CTgxOffscreenContext::DrawBitmap(x, y, w, h, bmp, sx, sy);
    }
    void DrawBitmapAlpha(int32_t x, int32_t y, int32_t w, int32_t h, CTgxBmp* bmp, float opacity, int32_t sx,
                         int32_t sy) override
    {
        Add("BitmapAlpha %d,%d %dx%d from %d,%d at %.2f", x, y, w, h, sx, sy, double(opacity));
        bitmaps.push_back(bmp);
        CTgxOffscreenContext::DrawBitmapAlpha(x, y, w, h, bmp, opacity, sx, sy);
    }
    void DrawTextAt(float x, float y, const std::string& text, const std::string& font, float size,
                    uint32_t colour) override
    {
        Add("Text '%s' %d,%d %s %g #%08X", text.c_str(), int(x), int(y), font.c_str(), double(size), colour);
    }
    void DrawTextAligned(int32_t x, int32_t y, int32_t w, int32_t h, const std::string& text,
                         const std::string& font, float size, uint32_t colour, int32_t align) override
    {
        Add("Boxed '%s' %d,%d %dx%d %s %g #%08X align %d", text.c_str(), x, y, w, h, font.c_str(), double(size),
            colour, align);
    }
    void MeasureText(int32_t out[2], const std::string& text, const std::string&, float, bool) override
    {
        out[0] = 10 * static_cast<int32_t>(text.size());
        out[1] = text.empty() ? 0 : 20;
    }

    // The calls that start with prefix.
    std::vector<std::string> Only(const std::string& prefix) const
    {
        std::vector<std::string> out;
        for (const std::string& c : calls)
            if (c.rfind(prefix, 0) == 0)
                out.push_back(c);
        return out;
    }

private:
    template <class... Args>
    void Add(const char* format, Args... args)
    {
        char line[512];
        std::snprintf(line, sizeof line, format, args...);
        calls.emplace_back(line);
    }
};

}  // namespace brevilon::test
