/*
 * Provides draw contexts that paint shapes, bitmaps and text into a window surface or into an
 * offscreen CTgxBmp. Shapes become gfx paths, and DrawPath runs every path between BeginTarget,
 * which yields a pixel surface, and EndTarget, which receives the changed box. The offscreen
 * context supplies its own BeginTarget and EndTarget that lock and unlock its bitmap, and its own
 * clear and blit routines. Bitmap copies are clipped per axis by ClipRun and walked row by row by
 * CopyRows. The window copies pixels verbatim while the offscreen bitmap blends source-over. Text
 * is measured and placed through the gfx library, or drawn glyph by glyph from bitmap strips.
 */
#include "framework/TgxDraw.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "framework/TgxScale.h"
#include "framework/TgxUtil.h"
#include "platform/gfx/window_surface.h"

using brevilon::gfx::Box;
using brevilon::gfx::Path;
using brevilon::gfx::Style;
using brevilon::gfx::Surface;

namespace {

// 180/pi and 2 pi in single precision.
constexpr float kRadToDeg = 57.29578f;
constexpr float kTwoPi = 6.2831855f;

float Degrees(float radians)
{
    return radians * kRadToDeg;
}

// A float truncated toward zero, NaN as 0, kept within the int range.
int32_t Truncate(float v)
{
    if (std::isnan(v))
        return 0;
    // The clamp is done in double because float cannot hold INT32_MAX exactly. Example: 3e9f
    // becomes INT32_MAX instead of an out-of-range cast.
    return static_cast<int32_t>(std::clamp(double(v), double(INT32_MIN), double(INT32_MAX)));
}

int32_t ClampToInt(int64_t v)
{
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// One axis of a copy of n pixels from source position s to destination
// position p: whatever lies before either start is cut off in front, then the
// run is cut to both images.
struct Run
{
    int64_t dst;
    int64_t src;
    int64_t len;
};

bool ClipRun(int64_t p, int64_t n, int64_t s, int64_t dstLen, int64_t srcLen, Run* out)
{
    // Example: destination start -3, source start 2, n 10, image widths 100 and 8. The cut is 3,
    // giving destination 0 and source 5, and the length is min(7, 100, 3) = 3.
    const int64_t cut = std::max<int64_t>({-p, -s, 0});
    out->dst = p + cut;
    out->src = s + cut;
    out->len = std::min({n - cut, dstLen - out->dst, srcLen - out->src});
    return out->len > 0;
}

// A rectangle of pixels clipped to a w x h image.
bool ClipRect(int64_t x, int64_t y, int64_t w, int64_t h, int64_t width, int64_t height, Box* out)
{
    const int64_t l = std::max<int64_t>(x, 0), t = std::max<int64_t>(y, 0);
    const int64_t r = std::min<int64_t>(x + w, width), b = std::min<int64_t>(y + h, height);
    // An empty result covers both a rectangle wholly outside and a zero or negative width or
    // height.
    if (r <= l || b <= t)
        return false;
    *out = Box{int(l), int(t), int(r - l), int(b - t)};
    return true;
}

// A rectangle given by float position and size, each truncated toward zero
// (NaN as 0), clipped to a w x h image.
bool ClipFloatRect(float x, float y, float w, float h, int width, int height, Box* out)
{
    auto trunc = [](float v) { return std::isnan(v) ? 0.0 : std::trunc(double(v)); };
    const double l = std::max(trunc(x), 0.0), t = std::max(trunc(y), 0.0);
    // Position and size are truncated separately before adding. Example: x 2.7 and w 3.9 give 2 +
    // 3, so columns 2 up to 5, a box 3 wide.
    const double r = std::min(trunc(x) + trunc(w), double(width)), b = std::min(trunc(y) + trunc(h), double(height));
    if (!(r > l) || !(b > t))
        return false;
    *out = Box{int(l), int(t), int(r - l), int(b - t)};
    return true;
}

uint32_t* RowOf(const Surface& s, int64_t y)
{
    // Stride is in bytes and may exceed width * 4, so rows are stepped through a byte pointer.
    return reinterpret_cast<uint32_t*>(reinterpret_cast<unsigned char*>(s.pixels) + y * s.stride);
}

// Source-over of straight-alpha pixels. sa is the source alpha the colours
// are weighed with (the pixel's own, or scaled by an opacity); the alpha
// becomes min(255, sa + da + 1).
inline uint32_t Blend(uint32_t src, uint32_t dst, uint32_t sa)
{
    // Each channel is widened to 16 bits with +255 so that 255 maps to 65535. The weighted sum is
    // shifted back to 8 bits. Example: sa 255 gives a = 65535 and ia = 0, so source 255 stays 255.
    const uint32_t a = sa * 256 + 255;
    const uint32_t ia = 65535 - a;
    auto ch = [&](int shift) {
        const uint32_t s = ((src >> shift) & 255) * 256 + 255;
        const uint32_t d = ((dst >> shift) & 255) * 256 + 255;
        return ((s * a + d * ia) >> 24) << shift;
    };
    const uint32_t alpha = std::min<uint32_t>(255, sa + (dst >> 24) + 1);
    return alpha << 24 | ch(16) | ch(8) | ch(0);
}

inline uint32_t LightenPixel(uint32_t src, uint32_t dst)
{
    // A fully transparent source leaves the destination; otherwise each of the four bytes, alpha
    // included, takes the larger of the two.
    if ((src >> 24) == 0)
        return dst;
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
        out |= std::max((src >> shift) & 255, (dst >> shift) & 255) << shift;
    return out;
}

// Locks a bitmap for reading as a surface for the life of the object.
class LockedBitmap
{
public:
    explicit LockedBitmap(CTgxBmp* bmp) : m_pBmp(bmp)
    {
        // A failed lock nulls m_pBmp, so the object tests false and the destructor never unlocks
        // what was not locked.
        void* first = bmp ? bmp->Lock() : nullptr;
        if (first)
            m_surface = Surface{static_cast<uint32_t*>(first), bmp->GetWidth(), bmp->GetHeight(), bmp->GetStride()};
        else
            m_pBmp = nullptr;
    }
    ~LockedBitmap()
    {
        if (m_pBmp)
            m_pBmp->Unlock();
    }
    // Copying is disabled so that each successful lock is unlocked exactly once.
    LockedBitmap(const LockedBitmap&) = delete;
    LockedBitmap& operator=(const LockedBitmap&) = delete;
    explicit operator bool() const { return m_pBmp != nullptr; }
    const Surface& surface() const { return m_surface; }

private:
    CTgxBmp* m_pBmp;
    Surface m_surface{};
};

// Runs op (dstRow, srcRow, n) over every row of a clipped copy and returns the
// destination box.
template <class RowOp>
Box CopyRows(const Surface& dst, const Surface& src, int32_t x, int32_t y, int32_t w, int32_t h, int32_t srcX,
             int32_t srcY, RowOp&& op)
{
    Run rx, ry;
    // If either axis clips to nothing, the empty box tells EndTarget that nothing changed.
    if (!ClipRun(x, w, srcX, dst.width, src.width, &rx) || !ClipRun(y, h, srcY, dst.height, src.height, &ry))
        return {};
    for (int64_t row = 0; row < ry.len; ++row)
        op(RowOf(dst, ry.dst + row) + rx.dst, RowOf(src, ry.src + row) + rx.src, int(rx.len));
    return Box{int(rx.dst), int(ry.dst), int(rx.len), int(ry.len)};
}

}  // namespace

// ---------------------------------------------------------------- helpers

int32_t TgxBitmapFont::TextWidth(const TgxBitmapFont* font, const char* text)
{
    if (!font || !text)
        return 0;
    int64_t width = 0;
    // Only chars with a positive code add their advance. Negative chars (bytes of 128 or more
    // where char is signed) add nothing, the same rule DrawBitmapFontText follows. The sum is kept
    // in 64 bits and then clamped.
    for (const char* p = text; *p; ++p)
        if (*p > 0)
            width += font->advance[int(*p)];
    return ClampToInt(width);
}

TgxPoint TgxAlignText(int32_t x, int32_t y, int32_t w, int32_t h, int32_t tw, int32_t th, int32_t align)
{
    TgxPoint p;
    // Text is always centred vertically. align 0 centres it horizontally, 2 right-aligns it and
    // any other value left-aligns it. Example: w 100 and tw 40 with align 0 give x + 30.
    p.y = h / 2 + y - th / 2;
    if (align == 0)
        p.x = x + (w - tw) / 2;
    else if (align == 2)
        p.x = x + w - tw;
    else
        p.x = x;
    return p;
}

float TgxFontPixelSize(float size, bool divideByDpi)
{
    if (divideByDpi)
        size /= TgxGetDpiScale();
    // After the optional division by the DPI scale, the size is multiplied by 4/3, so 12 becomes
    // 16.
    return size * 4.0f / 3.0f;
}

// ---------------------------------------------------------------- window context

CTgxDrawContext::CTgxDrawContext(brevilon::gfx::WindowSurface* surface) : m_pSurface(surface)
{
}

CTgxDrawContext::CTgxDrawContext() : m_bAntialias(true), m_bCopyMode(false)
{
}

CTgxDrawContext::~CTgxDrawContext() = default;

bool CTgxDrawContext::BeginTarget(Surface* out)
{
    // Drawing proceeds only with a surface, a successful BeginDraw, a pixel pointer and a positive
    // size. Every caller returns without calling EndTarget otherwise.
    return m_pSurface && m_pSurface->BeginDraw(out) && out->pixels && out->width > 0 && out->height > 0;
}

void CTgxDrawContext::EndTarget(const Box& changed)
{
    if (m_pSurface)
        m_pSurface->EndDraw(changed);
}

void CTgxDrawContext::MoveTo(int32_t x, int32_t y)
{
    MoveTo(static_cast<float>(x), static_cast<float>(y));
}

void CTgxDrawContext::MoveTo(float x, float y)
{
    m_fCurX = x;
    m_fCurY = y;
}

void CTgxDrawContext::LineTo(int32_t x, int32_t y)
{
    LineTo(static_cast<float>(x), static_cast<float>(y));
}

void CTgxDrawContext::LineTo(float x, float y)
{
    Path path;
    path.MoveTo(m_fCurX, m_fCurY);
    path.LineTo(x, y);
    DrawPath(ShapeOp::Stroke, path);
    // The pen moves to the end point, so successive LineTo calls draw a connected polyline.
    MoveTo(x, y);
}

void CTgxDrawContext::ClearRect(const TgxRect& rect)
{
    ClearRect(static_cast<float>(rect.left), static_cast<float>(rect.top), static_cast<float>(rect.Width()),
              static_cast<float>(rect.Height()));
}

void CTgxDrawContext::ClearRect(int32_t x, int32_t y, int32_t w, int32_t h)
{
    ClearRect(static_cast<float>(x), static_cast<float>(y), static_cast<float>(w), static_cast<float>(h));
}

void CTgxDrawContext::ClearRect(float x, float y, float w, float h)
{
    ClearRectImpl(x, y, w, h);
}

void CTgxDrawContext::FillRect(const TgxRect& rect)
{
    // Unlike FillRect with integers, which goes through FillRectImpl's half-pixel shift, this form
    // fills a radius-0 round-rect path at the unshifted edges.
    FillRoundRect(static_cast<float>(rect.left), static_cast<float>(rect.top), static_cast<float>(rect.Width()),
                  static_cast<float>(rect.Height()), 0.0f);
}

void CTgxDrawContext::FillRect(int32_t x, int32_t y, int32_t w, int32_t h)
{
    FillRectImpl(static_cast<float>(x), static_cast<float>(y), static_cast<float>(w), static_cast<float>(h));
}

// The rounded rectangle as one closed figure: top edge, top-right corner,
// right edge, bottom-right corner, bottom edge, bottom-left corner, left edge,
// top-left corner. Radius 0 leaves the plain rectangle.
static Path RoundRectPath(float x, float y, float w, float h, float radius)
{
    // A negative radius counts as 0. Each corner arc has diameter d = 2r and sweeps 90 degrees,
    // starting at 270, 0, 90 and 180 in turn around the figure.
    const float r = radius > 0 ? radius : 0.0f;
    const float d = 2 * r;
    Path path;
    path.MoveTo(x + r, y);
    path.LineTo(x + w - d, y);
    path.ArcTo(x + w - d, y, d, d, 270, 90);
    path.LineTo(x + w, y + r);
    path.LineTo(x + w, y + h - d);
    path.ArcTo(x + w - d, y + h - d, d, d, 0, 90);
    path.LineTo(x + w - d, y + h);
    path.LineTo(x + r, y + h);
    path.ArcTo(x, y + h - d, d, d, 90, 90);
    path.LineTo(x, y + h - d);
    path.LineTo(x, y + r);
    path.ArcTo(x, y, d, d, 180, 90);
    path.Close();
    return path;
}

void CTgxDrawContext::FillRoundRect(float x, float y, float w, float h, float radius)
{
    DrawPath(ShapeOp::Fill, RoundRectPath(x, y, w, h, radius));
}

void CTgxDrawContext::DrawRect(const TgxRect& rect)
{
    DrawRoundRect(static_cast<float>(rect.left), static_cast<float>(rect.top), static_cast<float>(rect.Width()),
                  static_cast<float>(rect.Height()), 0.0f);
}

void CTgxDrawContext::DrawRect(int32_t x, int32_t y, int32_t w, int32_t h)
{
    DrawRoundRect(static_cast<float>(x), static_cast<float>(y), static_cast<float>(w), static_cast<float>(h), 0.0f);
}

void CTgxDrawContext::DrawRoundRect(float x, float y, float w, float h, float radius)
{
    DrawPath(ShapeOp::Stroke, RoundRectPath(x, y, w, h, radius));
}

void CTgxDrawContext::FillCircle(float cx, float cy, float r)
{
    // A full turn in the from-to form, so the circle's box is (cx - r, cy - r) without the
    // half-pixel shift.
    FillPieFromTo(cx, cy, r, 0.0f, kTwoPi, false);
}

void CTgxDrawContext::DrawCircle(float cx, float cy, float r)
{
    DrawArcFromTo(cx, cy, r, 0.0f, kTwoPi, false);
}

namespace {

// Start angle counted counter-clockwise in radians -> clockwise degrees in [0, 360).
float StartFromCounterClockwise(float start)
{
    // Example: a counter-clockwise start of pi/2 gives 360 - 90 = 270.
    float a = 360.0f - Degrees(start);
    // Infinite or NaN angles return as they are, since the reduction loops below would never
    // finish on infinity.
    if (!std::isfinite(a))
        return a;
    // Huge angles are reduced with fmod first, so the loops below run only a few times.
    if (std::fabs(a) > 1.0e6f)
        a = std::fmod(a, 360.0f);
    while (a >= 360.0f)
        a -= 360.0f;
    while (a < 0.0f)
        a += 360.0f;
    return a;
}

float SweepFromTo(float start, float end, bool positive)
{
    // Example: start 0 and end pi give a sweep of 180 degrees, or -180 when positive is false.
    const float sweep = Degrees(end) - Degrees(start);
    return positive ? sweep : -sweep;
}

}  // namespace

void CTgxDrawContext::FillPie(float cx, float cy, float r, float start, float sweep)
{
    Pie(ShapeOp::Fill, cx, cy, r, StartFromCounterClockwise(start), Degrees(sweep), true);
}

void CTgxDrawContext::FillPieFromTo(float cx, float cy, float r, float start, float end, bool positive)
{
    Pie(ShapeOp::Fill, cx, cy, r, Degrees(start), SweepFromTo(start, end, positive), false);
}

void CTgxDrawContext::DrawArc(float cx, float cy, float r, float start, float sweep)
{
    Pie(ShapeOp::Stroke, cx, cy, r, StartFromCounterClockwise(start), Degrees(sweep), true);
}

void CTgxDrawContext::DrawArcFromTo(float cx, float cy, float r, float start, float end, bool positive)
{
    Pie(ShapeOp::Stroke, cx, cy, r, Degrees(start), SweepFromTo(start, end, positive), false);
}

void CTgxDrawContext::ClearPie(float cx, float cy, float r, float start, float sweep)
{
    m_bAntialias = true;  // high-quality smoothing stays on for later shapes
    Pie(ShapeOp::Clear, cx, cy, r, StartFromCounterClockwise(start), Degrees(sweep), true);
}

void CTgxDrawContext::ClearPieFromTo(float cx, float cy, float r, float start, float end, bool positive)
{
    Pie(ShapeOp::Clear, cx, cy, r, Degrees(start), SweepFromTo(start, end, positive), false);
}

// Pies and arcs of the circle (cx, cy, r). The counter-clockwise form uses the
// box (cx - r - 0.5, cy - r - 0.5, 2r + 1, 2r + 1), the from-to form the box
// (cx - r, cy - r, 2r + 1, 2r + 1).
void CTgxDrawContext::Pie(ShapeOp op, float cx, float cy, float r, float gdiStart, float gdiSweep, bool shifted)
{
    const float shift = shifted ? 0.5f : 0.0f;
    // The box is 2r + 1 wide, so r 10 gives 21.
    const float x = cx - r - shift, y = cy - r - shift, size = 2 * r + 1;
    Path path;
    // Strokes use an open arc; fills and clears use a closed pie wedge back to the centre.
    if (op == ShapeOp::Stroke)
        path.ArcTo(x, y, size, size, gdiStart, gdiSweep);
    else
        path.AddPie(x, y, size, size, gdiStart, gdiSweep);
    DrawPath(op, path);
}

void CTgxDrawContext::DrawPath(ShapeOp op, const Path& path)
{
    Surface target;
    if (!BeginTarget(&target))
        return;
    // Copy mode replaces the destination pixels; otherwise shapes blend over them. Antialiasing
    // follows m_bAntialias.
    const Style style{m_bAntialias, m_bCopyMode ? brevilon::gfx::Blend::Copy : brevilon::gfx::Blend::Over};
    Box changed;
    switch (op)
    {
    case ShapeOp::Fill: changed = brevilon::gfx::FillPath(target, path, m_fillColour, style); break;
    case ShapeOp::Stroke: changed = brevilon::gfx::StrokePath(target, path, m_penColour, m_fPenWidth, style); break;
    case ShapeOp::Clear: changed = brevilon::gfx::ClearPath(target, path); break;
    }
    EndTarget(changed);
}

void CTgxDrawContext::DrawBitmap(const TgxRect& rect, CTgxBmp* bmp, int32_t srcX, int32_t srcY)
{
    DrawBitmap(rect.left, rect.top, rect.Width(), rect.Height(), bmp, srcX, srcY);
}

void CTgxDrawContext::DrawBitmap(int32_t x, int32_t y, int32_t w, int32_t h, CTgxBmp* bmp, int32_t srcX,
                                 int32_t srcY)
{
    // Routed through BlitBitmap, which the offscreen context replaces with a blending copy.
    BlitBitmap(x, y, w, h, bmp, srcX, srcY);
}

void CTgxDrawContext::DrawBitmapAlpha(const TgxRect& rect, CTgxBmp* bmp, float opacity, int32_t srcX, int32_t srcY)
{
    DrawBitmapAlpha(rect.left, rect.top, rect.Width(), rect.Height(), bmp, opacity, srcX, srcY);
}

void CTgxDrawContext::DrawBitmapAlpha(int32_t x, int32_t y, int32_t w, int32_t h, CTgxBmp* bmp, float opacity,
                                      int32_t srcX, int32_t srcY)
{
    BlitBitmapAlpha(x, y, w, h, bmp, opacity, srcX, srcY);
}

void CTgxDrawContext::Lighten(int32_t, int32_t, int32_t, int32_t, CTgxBmp*, int32_t, int32_t)
{
}

// The window is cleared to opaque white.
void CTgxDrawContext::ClearRectImpl(float x, float y, float w, float h)
{
    Surface target;
    if (!BeginTarget(&target))
        return;
    Box box;
    if (!ClipFloatRect(x, y, w, h, target.width, target.height, &box))
        box = Box{};  // nothing inside the window
    for (int row = 0; row < box.h; ++row)
        std::fill_n(RowOf(target, box.y + row) + box.x, box.w, 0xFFFFFFFFu);
    EndTarget(box);
}

// Exactly the pixels from (x, y) of size w x h: the rectangle's edges lie half
// a pixel before the first and after the last pixel centre.
void CTgxDrawContext::FillRectImpl(float x, float y, float w, float h)
{
    Path path;
    // Example: x 10 and w 3 give edges at 9.5 and 12.5, covering the pixel centres 10, 11 and 12.
    path.AddRectangle(x - 0.5f, y - 0.5f, w, h);
    DrawPath(ShapeOp::Fill, path);
}

// The window copies the bitmap's pixels as they are.
void CTgxDrawContext::BlitBitmap(int32_t x, int32_t y, int32_t w, int32_t h, CTgxBmp* bmp, int32_t srcX,
                                 int32_t srcY)
{
    // The source is locked before the target, and its unlock in the destructor comes after
    // EndTarget.
    LockedBitmap source(bmp);
    if (!source)
        return;
    Surface target;
    if (!BeginTarget(&target))
        return;
    const Box changed = CopyRows(target, source.surface(), x, y, w, h, srcX, srcY,
                                 [](uint32_t* d, const uint32_t* s, int n) { std::memmove(d, s, size_t(n) * 4); });
    EndTarget(changed);
}

void CTgxDrawContext::BlitBitmapAlpha(int32_t x, int32_t y, int32_t w, int32_t h, CTgxBmp* bmp, float,
                                      int32_t srcX, int32_t srcY)
{
    // The window form applies no opacity; it copies exactly as BlitBitmap does.
    BlitBitmap(x, y, w, h, bmp, srcX, srcY);
}

// ---------------------------------------------------------------- text

void CTgxDrawContext::Text(float x, float y, const std::string& text, const std::string& fontName, float pixelSize,
                           uint32_t colour)
{
    Surface target;
    if (!BeginTarget(&target))
        return;
    // Text is always antialiased, whatever m_bAntialias says; only the copy mode is honoured.
    const Style style{true, m_bCopyMode ? brevilon::gfx::Blend::Copy : brevilon::gfx::Blend::Over};
    EndTarget(brevilon::gfx::DrawText(target, x, y, text, fontName, pixelSize, colour, style));
}

void CTgxDrawContext::DrawTextAligned(int32_t x, int32_t y, int32_t w, int32_t h, const std::string& text,
                                      const std::string& fontName, float size, uint32_t colour, int32_t align)
{
    const float px = TgxFontPixelSize(size, true);
    const brevilon::gfx::TextMetrics m = brevilon::gfx::MeasureText(text, fontName, px);
    // Metrics are truncated to whole pixels before alignment, so the origin is an integer
    // position.
    const TgxPoint origin = TgxAlignText(x, y, w, h, Truncate(m.width), Truncate(m.height), align);
    Text(static_cast<float>(origin.x), static_cast<float>(origin.y), text, fontName, px, colour);
}

void CTgxDrawContext::DrawTextAt(float x, float y, const std::string& text, const std::string& fontName, float size,
                                 uint32_t colour)
{
    Text(x, y, text, fontName, TgxFontPixelSize(size, true), colour);
}

void CTgxDrawContext::MeasureText(int32_t out[2], const std::string& text, const std::string& fontName, float size,
                                  bool divideByDpi)
{
    if (!out)
        return;
    const brevilon::gfx::TextMetrics m =
        brevilon::gfx::MeasureText(text, fontName, TgxFontPixelSize(size, divideByDpi));
    out[0] = Truncate(m.width);
    out[1] = Truncate(m.height);
}

void CTgxDrawContext::DrawFixedText(int32_t x, int32_t y, const char* text, int32_t length, CTgxBmp* strip,
                                    int32_t glyphW, int32_t glyphH)
{
    if (!text || !strip)
        return;
    if (glyphW == 0)
        glyphW = strip->GetWidth();
    if (glyphH == 0)
        glyphH = strip->GetHeight() / 128;
    int64_t px = x;
    // Drawing stops at length chars or at the first NUL, whichever comes first.
    for (int32_t i = 0; i < length && text[i] != '\0'; ++i)
    {
        // A char of 128 or more is negative: its row lies before the strip.
        const int64_t row = int64_t(glyphH) * static_cast<signed char>(text[i]);
        DrawBitmap(ClampToInt(px), y, glyphW, glyphH, strip, 0, ClampToInt(row));
        px += glyphW;
    }
}

void CTgxDrawContext::DrawBitmapFontText(int32_t x, int32_t y, const char* text, int32_t maxWidth,
                                         const TgxBitmapFont* font, uint32_t colour)
{
    if (!text || !font || !font->strip)
        return;
    CTgxBmp scratch;
    // The scratch bitmap is one glyph row tall. Each glyph is tinted into it and then drawn, so
    // the strip itself is never recoloured.
    if (!scratch.Create(font->strip->GetWidth(), font->glyphHeight) || !scratch.HasPixels())
        return;
    int64_t px = x;
    int64_t remaining = maxWidth;
    for (const char* p = text; *p; ++p)
    {
        if (*p < 0)
            continue;
        const int c = *p;
        scratch.TintedCopy(colour, font->strip, 0, ClampToInt(int64_t(c) * font->glyphHeight));
        // The last glyph is cut to the width left. Example: maxWidth 20 and advances of 8 draw two
        // whole glyphs, cut the third to 4 px, then stop.
        DrawBitmap(ClampToInt(px), y, ClampToInt(std::min<int64_t>(remaining, font->width[c])), font->glyphHeight,
                   &scratch, 0, 0);
        px += font->advance[c];
        remaining -= font->advance[c];
        if (remaining <= 0)
            break;
    }
}

// ---------------------------------------------------------------- offscreen context

CTgxOffscreenContext::CTgxOffscreenContext(int32_t w, int32_t h)
    : m_pBitmap(new CTgxBmp), m_bOwnsBitmap(true)
{
    // Creation failure only shows a message box. The context still exists, and later draws end
    // early when the bitmap cannot be locked.
    if (!m_pBitmap->Create(w, h))
        TgxMessageBox("Failed to create offscreen bitmap.", "TGX Error", kTgxMbOk, kTgxMbIconNone);
}

CTgxOffscreenContext::CTgxOffscreenContext(CTgxBmp* bmp) : m_pBitmap(bmp), m_bOwnsBitmap(false)
{
    if (!bmp)
        TgxMessageBox("Failed to create a Graphics object.", "TGX Error", kTgxMbOk, kTgxMbIconNone);
}

CTgxOffscreenContext::~CTgxOffscreenContext()
{
    // A bitmap passed in by the caller stays the caller's; only one this context created is reset
    // and deleted.
    if (m_bOwnsBitmap && m_pBitmap)
    {
        m_pBitmap->Reset();
        delete m_pBitmap;
    }
}

bool CTgxOffscreenContext::Resize(int32_t w, int32_t h)
{
    return m_pBitmap && m_pBitmap->Resize(w, h);
}

bool CTgxOffscreenContext::BeginTarget(Surface* out)
{
    void* first = m_pBitmap ? m_pBitmap->Lock() : nullptr;
    if (!first)
        return false;
    *out = Surface{static_cast<uint32_t*>(first), m_pBitmap->GetWidth(), m_pBitmap->GetHeight(),
                   m_pBitmap->GetStride()};
    return true;
}

void CTgxOffscreenContext::EndTarget(const Box&)
{
    // This unlocks unconditionally, so it must follow a successful BeginTarget. Each caller here
    // returns early instead of calling it after a failed lock.
    m_pBitmap->Unlock();
}

// Transparent black.
void CTgxOffscreenContext::ClearRectImpl(float x, float y, float w, float h)
{
    Surface target;
    if (!BeginTarget(&target))
        return;
    Box box;
    if (ClipFloatRect(x, y, w, h, target.width, target.height, &box))
        for (int row = 0; row < box.h; ++row)
            std::fill_n(RowOf(target, box.y + row) + box.x, box.w, 0u);
    EndTarget(box);
}

void CTgxOffscreenContext::BlitBitmap(int32_t x, int32_t y, int32_t w, int32_t h, CTgxBmp* bmp, int32_t srcX,
                                      int32_t srcY)
{
    LockedBitmap source(bmp);
    Surface target;
    if (!source || !BeginTarget(&target))
        return;
    const Box changed = CopyRows(target, source.surface(), x, y, w, h, srcX, srcY,
                                 [](uint32_t* d, const uint32_t* s, int n) {
                                     for (int i = 0; i < n; ++i)
                                         d[i] = Blend(s[i], d[i], s[i] >> 24);
                                 });
    EndTarget(changed);
}

// The blend with the source alpha scaled by opacity (0 to 1; NaN counts 0).
void CTgxOffscreenContext::BlitBitmapAlpha(int32_t x, int32_t y, int32_t w, int32_t h, CTgxBmp* bmp, float opacity,
                                           int32_t srcX, int32_t srcY)
{
    // Example: source alpha 200 at opacity 0.5 blends with weight 100.
    const float o = std::isnan(opacity) ? 0.0f : std::clamp(opacity, 0.0f, 1.0f);
    LockedBitmap source(bmp);
    Surface target;
    if (!source || !BeginTarget(&target))
        return;
    const Box changed = CopyRows(target, source.surface(), x, y, w, h, srcX, srcY,
                                 [o](uint32_t* d, const uint32_t* s, int n) {
                                     for (int i = 0; i < n; ++i)
                                         d[i] = Blend(s[i], d[i], uint32_t(float(s[i] >> 24) * o));
                                 });
    EndTarget(changed);
}

void CTgxOffscreenContext::Lighten(int32_t x, int32_t y, int32_t w, int32_t h, CTgxBmp* bmp, int32_t srcX,
                                   int32_t srcY)
{
    // Positions and lengths in device pixels (the pixel scale is 1).
    const int32_t scale = static_cast<int32_t>(GetScale());
    LockedBitmap source(bmp);
    Surface target;
    if (!source || !BeginTarget(&target))
        return;
    // Every position and length is multiplied by the scale in 64 bits, then clamped. Example:
    // scale 2 turns x 5 into 10.
    const Box changed = CopyRows(target, source.surface(), ClampToInt(int64_t(x) * scale),
                                 ClampToInt(int64_t(y) * scale), ClampToInt(int64_t(w) * scale),
                                 ClampToInt(int64_t(h) * scale), ClampToInt(int64_t(srcX) * scale),
                                 ClampToInt(int64_t(srcY) * scale), [](uint32_t* d, const uint32_t* s, int n) {
                                     for (int i = 0; i < n; ++i)
                                         d[i] = LightenPixel(s[i], d[i]);
                                 });
    EndTarget(changed);
}

void CTgxOffscreenContext::ScrollRect(const TgxRect& area, int32_t dx, int32_t dy)
{
    Surface target;
    if (!BeginTarget(&target))
        return;
    // The area within the image, then the part whose destination is inside it too.
    Box src;
    Run rx, ry;
    Box changed;
    // The area is first cut to the image. Then ClipRun keeps the part whose moved position also
    // lies inside. Example: area 0..100 in a 100-wide image with dx 10 copies 90 columns from 0 to
    // 10.
    if (ClipRect(area.left, area.top, int64_t(area.right) - area.left, int64_t(area.bottom) - area.top, target.width,
                 target.height, &src) &&
        ClipRun(int64_t(src.x) + dx, src.w, src.x, target.width, target.width, &rx) &&
        ClipRun(int64_t(src.y) + dy, src.h, src.y, target.height, target.height, &ry))
    {
        // Rows top to bottom when moving up, else bottom to top; memmove copies
        // within a row in the safe direction.
        for (int64_t i = 0; i < ry.len; ++i)
        {
            // Moving up copies top rows first and moving down copies bottom rows first, so no row
            // is overwritten before it is read.
            const int64_t row = dy < 0 ? i : ry.len - 1 - i;
            std::memmove(RowOf(target, ry.dst + row) + rx.dst, RowOf(target, ry.src + row) + rx.src,
                         size_t(rx.len) * 4);
        }
        // Only the destination is reported as changed; the strip the content left behind keeps its
        // old pixels.
        changed = Box{int(rx.dst), int(ry.dst), int(rx.len), int(ry.len)};
    }
    EndTarget(changed);
}

void CTgxOffscreenContext::DrawTo(CTgxDrawContext* target, int32_t x, int32_t y, int32_t w, int32_t h, int32_t srcX,
                                  int32_t srcY)
{
    if (target)
        target->DrawBitmap(x, y, w, h, m_pBitmap, srcX, srcY);
}

void CTgxOffscreenContext::DrawAllTo(CTgxDrawContext* target)
{
    DrawTo(target, 0, 0, GetWidth(), GetHeight(), 0, 0);
}
