// Anti-aliased shapes and text drawn onto straight-alpha pixels.
//
// The framework does every exact pixel operation (copies, blends, clears)
// itself; it comes here only for what needs a rasteriser: filled and stroked
// paths, clearing a path, and text. Pixels are 32-bit words holding the bytes
// B, G, R, A in memory with alpha not premultiplied. Coordinates follow the
// framework's convention: pixel (i, j) is centred on the point (i, j), so a
// rectangle from (x - 0.5, y - 0.5) of size w x h covers exactly w x h pixels.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace brevilon::gfx {

struct Surface
{
    uint32_t* pixels = nullptr;  // first row
    int width = 0;
    int height = 0;
    int stride = 0;  // bytes from one row to the next
};

// A pixel rectangle; drawing calls return the part of the surface they may
// have changed (empty when nothing was drawn).
struct Box
{
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    bool Empty() const { return w <= 0 || h <= 0; }
};

// A path of lines and elliptical arcs. Angles are in degrees, measured
// clockwise on screen (y points down) from the positive x axis; a positive
// sweep runs clockwise.
class Path
{
public:
    enum class OpKind
    {
        Move,
        Line,
        Arc,   // v = box x, y, w, h, start, sweep
        Pie,   // the same, as a closed figure through the box centre
        Close,
    };
    struct Op
    {
        OpKind kind;
        float v[6];
    };

    void MoveTo(float x, float y);
    void LineTo(float x, float y);
    // An arc of the ellipse inscribed in the box, joined by a line to the
    // current point. Boxes without area add nothing.
    void ArcTo(float x, float y, float w, float h, float startDeg, float sweepDeg);
    void Close();
    // A closed pie of the ellipse inscribed in the box; a sweep of 360 or
    // more either way is the whole ellipse, a sweep of 0 adds nothing.
    void AddPie(float x, float y, float w, float h, float startDeg, float sweepDeg);
    void AddRectangle(float x, float y, float w, float h);

    const std::vector<Op>& Ops() const { return m_ops; }
    bool IsEmpty() const { return m_ops.empty(); }

private:
    std::vector<Op> m_ops;
};

enum class Blend
{
    Over,  // source over destination
    Copy,  // the shape's colour replaces the destination where it covers it
};

struct Style
{
    bool antialias = true;
    Blend blend = Blend::Over;
};

// Fills with the even-odd rule.
Box FillPath(const Surface& surface, const Path& path, uint32_t argb, const Style& style);
// Pen with flat caps, mitred joins (limit 10); widths of 0 or less draw 1 pixel wide.
Box StrokePath(const Surface& surface, const Path& path, uint32_t argb, float width, const Style& style);
// Sets every pixel whose centre lies inside the path (even-odd) to 0.
Box ClearPath(const Surface& surface, const Path& path);

// Text: UTF-8 (invalid bytes show as '?'), one line, regular style, anti-aliased
// without hinting. pixelSize is the em size in pixels.
struct TextMetrics
{
    float width = 0;   // advance of the whole string
    float height = 0;  // line spacing of the font
    float ascent = 0;  // from the top of the line to the baseline
};
TextMetrics MeasureText(std::string_view utf8, std::string_view family, float pixelSize);
// Draws with the top-left corner of the line box at (x, y).
Box DrawText(const Surface& surface, float x, float y, std::string_view utf8, std::string_view family,
             float pixelSize, uint32_t argb, const Style& style);

// The installed family that stands in for a requested one: the aliases
// "Arial" -> "Liberation Sans", "Consolas" -> "Liberation Mono",
// "Meiryo UI" -> "DejaVu Sans" (names compared ignoring ASCII case), then the
// name itself when that family is installed, else "sans-serif".
std::string ResolveFontFamily(std::string_view family);

}  // namespace brevilon::gfx
