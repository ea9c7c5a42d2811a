// cairo and fontconfig behind the shape and text interface of gfx.h.
//
// cairo draws premultiplied pixels, ours are straight. Each shape is drawn on a
// temporary premultiplied copy of the pixels under its bounding box, and only
// the pixels the shape changed are written back, un-premultiplied; all other
// pixels keep their exact values. Pixel centres lie on integers in our
// coordinates and on half-integers in cairo's, hence one translation by 0.5.

#include "platform/gfx/gfx.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <numbers>
#include <type_traits>

namespace brevilon::gfx {

// ---------------------------------------------------------------- paths

void Path::MoveTo(float x, float y)
{
    m_ops.push_back({OpKind::Move, {x, y, 0, 0, 0, 0}});
}

void Path::LineTo(float x, float y)
{
    m_ops.push_back({OpKind::Line, {x, y, 0, 0, 0, 0}});
}

void Path::ArcTo(float x, float y, float w, float h, float startDeg, float sweepDeg)
{
    // Written as !(w > 0) so that NaN sizes are rejected along with zero and negative ones.
    if (!(w > 0) || !(h > 0))
        return;
    m_ops.push_back({OpKind::Arc, {x, y, w, h, startDeg, sweepDeg}});
}

void Path::Close()
{
    m_ops.push_back({OpKind::Close, {0, 0, 0, 0, 0, 0}});
}

void Path::AddPie(float x, float y, float w, float h, float startDeg, float sweepDeg)
{
    // The same NaN-rejecting test; a zero sweep would give an empty pie, so nothing is stored.
    if (!(w > 0) || !(h > 0) || sweepDeg == 0)
        return;
    m_ops.push_back({OpKind::Pie, {x, y, w, h, startDeg, sweepDeg}});
}

void Path::AddRectangle(float x, float y, float w, float h)
{
    // Starts its own figure with MoveTo, so the rectangle is never joined to earlier ops; negative
    // sizes still give a closed four-corner figure.
    MoveTo(x, y);
    LineTo(x + w, y);
    LineTo(x + w, y + h);
    LineTo(x, y + h);
    Close();
}

namespace {

constexpr double kDegToRad = std::numbers::pi / 180.0;

// Any non-finite value makes BuildPath skip the whole op, so one bad coordinate drops only that op
// and not the path.
bool OpIsFinite(const Path::Op& op)
{
    for (float v : op.v)
        if (!std::isfinite(v))
            return false;
    return true;
}

// v holds the box (x, y, w, h), then start and sweep in degrees. Example: box (10, 20, 40, 20)
// gives centre (30, 30), rx 20 and ry 10. A sweep of 360 or more either way is clamped to one full
// turn, so 720 draws the ellipse once.
void AddArc(cairo_t* cr, const float* v, bool pie)
{
    const double rx = v[2] / 2.0, ry = v[3] / 2.0;
    const double cx = v[0] + rx, cy = v[1] + ry;
    const double sweep = v[5];
    const bool full = std::fabs(sweep) >= 360.0;
    const double start = v[4] * kDegToRad;
    const double end = start + (full ? std::copysign(2.0 * std::numbers::pi, sweep) : sweep * kDegToRad);
    if (pie)
    {
        // A partial pie starts at the centre so the arc is joined to it and closed back. A full
        // pie has no centre point and is just the ellipse.
        cairo_new_sub_path(cr);
        if (!full)
            cairo_move_to(cr, cx, cy);
    }
    // The scale turns the unit circle into the ellipse. The matrix is restored before the next op
    // so later points, and the pen width at stroke time, are not scaled.
    cairo_matrix_t saved;
    cairo_get_matrix(cr, &saved);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    // cairo_arc draws with increasing angles, which run clockwise when y points down, matching the
    // Path convention; negative sweeps need cairo_arc_negative.
    if (sweep > 0)
        cairo_arc(cr, 0, 0, 1, start, end);
    else
        cairo_arc_negative(cr, 0, 0, 1, start, end);
    cairo_set_matrix(cr, &saved);
    if (pie)
        cairo_close_path(cr);
}

void BuildPath(cairo_t* cr, const Path& path)
{
    // Clears any path left on the context, since Scratch and render contexts are reused for
    // building.
    cairo_new_path(cr);
    for (const Path::Op& op : path.Ops())
    {
        if (!OpIsFinite(op))
            continue;
        switch (op.kind)
        {
        case Path::OpKind::Move: cairo_move_to(cr, op.v[0], op.v[1]); break;
        case Path::OpKind::Line: cairo_line_to(cr, op.v[0], op.v[1]); break;
        case Path::OpKind::Arc: AddArc(cr, op.v, false); break;
        case Path::OpKind::Pie: AddArc(cr, op.v, true); break;
        case Path::OpKind::Close: cairo_close_path(cr); break;
        }
    }
}

// ---------------------------------------------------------------- rendering

// A 1 x 1 context for measuring paths and text.
class Scratch
{
public:
    Scratch()
        : m_surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1)), m_cr(cairo_create(m_surface))
    {
    }
    ~Scratch()
    {
        cairo_destroy(m_cr);
        cairo_surface_destroy(m_surface);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    cairo_t* get() const { return m_cr; }

private:
    cairo_surface_t* m_surface;
    cairo_t* m_cr;
};

bool SurfaceUsable(const Surface& s)
{
    // The stride must hold at least width 4-byte pixels, or rows would overlap.
    return s.pixels && s.width > 0 && s.height > 0 && s.stride >= s.width * 4;
}

// The pixel box around extents given in our coordinates, grown by a pixel on
// every side and clipped to the surface.
Box BoxAround(const Surface& s, double x1, double y1, double x2, double y2)
{
    if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2))
        return {};
    // Pixel i spans [i - 0.5, i + 0.5], so floor(x + 0.5) is the pixel containing x, widened by
    // one pixel. Example: extents 2.3 to 5.7 give l = 1 and r = 8, a box of pixels 1 to 7.
    const double l = std::clamp(std::floor(x1 + 0.5) - 1.0, 0.0, double(s.width));
    const double t = std::clamp(std::floor(y1 + 0.5) - 1.0, 0.0, double(s.height));
    const double r = std::clamp(std::ceil(x2 + 0.5) + 1.0, 0.0, double(s.width));
    const double b = std::clamp(std::ceil(y2 + 0.5) + 1.0, 0.0, double(s.height));
    Box box{int(l), int(t), int(r - l), int(b - t)};
    return box.Empty() ? Box{} : box;
}

uint32_t Premultiply(uint32_t p)
{
    // Rounds to nearest. Example: channel 200 at alpha 128 gives (25600 + 127) / 255 = 100. Alpha
    // 0 drops the colour entirely.
    const uint32_t a = p >> 24;
    if (a == 255)
        return p;
    if (a == 0)
        return 0;
    auto ch = [a](uint32_t c) { return (c * a + 127) / 255; };
    return (a << 24) | (ch((p >> 16) & 255) << 16) | (ch((p >> 8) & 255) << 8) | ch(p & 255);
}

uint32_t Unpremultiply(uint32_t p)
{
    // Rounds to nearest and clamps at 255. Example: 100 at alpha 128 gives (25500 + 64) / 128 =
    // 199. A round trip can therefore change a channel, which is why Render writes back only
    // changed pixels.
    const uint32_t a = p >> 24;
    if (a == 255 || a == 0)
        return a == 0 ? 0 : p;
    auto ch = [a](uint32_t c) { return std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
    return (a << 24) | (ch((p >> 16) & 255) << 16) | (ch((p >> 8) & 255) << 8) | ch(p & 255);
}

uint32_t* Row(const Surface& s, int y)
{
    // Stride is in bytes, so the offset is taken on a byte pointer; ptrdiff_t keeps y * stride
    // from overflowing int.
    return reinterpret_cast<uint32_t*>(reinterpret_cast<unsigned char*>(s.pixels) + std::ptrdiff_t(y) * s.stride);
}

// Runs draw on a premultiplied copy of the box and writes back what changed.
template <class Draw>
Box Render(const Surface& s, Box box, const Style& style, Draw&& draw)
{
    if (box.Empty())
        return {};
    // If cairo cannot allocate the box, nothing is drawn and an empty box is returned.
    cairo_surface_t* tmp = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, box.w, box.h);
    if (cairo_surface_status(tmp) != CAIRO_STATUS_SUCCESS)
    {
        cairo_surface_destroy(tmp);
        return {};
    }
    unsigned char* data = cairo_image_surface_get_data(tmp);
    const int tmpStride = cairo_image_surface_get_stride(tmp);
    for (int y = 0; y < box.h; ++y)
    {
        const uint32_t* src = Row(s, box.y + y) + box.x;
        uint32_t* dst = reinterpret_cast<uint32_t*>(data + std::ptrdiff_t(y) * tmpStride);
        for (int x = 0; x < box.w; ++x)
            dst[x] = Premultiply(src[x]);
    }
    // mark_dirty tells cairo its data was written directly. The device offset lets the draw use
    // whole-surface coordinates that land at (x - box.x, y - box.y) in the copy.
    cairo_surface_mark_dirty(tmp);
    cairo_surface_set_device_offset(tmp, -box.x, -box.y);

    cairo_t* cr = cairo_create(tmp);
    cairo_translate(cr, 0.5, 0.5);
    cairo_set_antialias(cr, style.antialias ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
    cairo_set_operator(cr, style.blend == Blend::Copy ? CAIRO_OPERATOR_SOURCE : CAIRO_OPERATOR_OVER);
    draw(cr);
    cairo_destroy(cr);
    cairo_surface_flush(tmp);

    // A pixel is written back only if its drawn value differs from its premultiplied original.
    // Untouched pixels keep their exact straight values, including colour under alpha 0.
    for (int y = 0; y < box.h; ++y)
    {
        uint32_t* out = Row(s, box.y + y) + box.x;
        const uint32_t* drawn = reinterpret_cast<const uint32_t*>(data + std::ptrdiff_t(y) * tmpStride);
        for (int x = 0; x < box.w; ++x)
            if (drawn[x] != Premultiply(out[x]))
                out[x] = Unpremultiply(drawn[x]);
    }
    cairo_surface_destroy(tmp);
    return box;
}

void SetSource(cairo_t* cr, uint32_t argb)
{
    // cairo takes unpremultiplied components in 0 to 1, so the straight argb maps directly, alpha
    // from the top byte.
    cairo_set_source_rgba(cr, ((argb >> 16) & 255) / 255.0, ((argb >> 8) & 255) / 255.0, (argb & 255) / 255.0,
                          (argb >> 24) / 255.0);
}

void SetPen(cairo_t* cr, float width)
{
    // Zero, negative, NaN and infinite widths all fall back to a 1-pixel pen.
    cairo_set_line_width(cr, (width > 0 && std::isfinite(width)) ? width : 1.0);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    cairo_set_miter_limit(cr, 10.0);
}

// ---------------------------------------------------------------- text

std::string ValidUtf8(std::string_view in)
{
    std::string out;
    out.reserve(in.size());
    size_t i = 0;
    while (i < in.size())
    {
        const unsigned char c = static_cast<unsigned char>(in[i]);
        size_t n = 0;
        uint32_t cp = 0;
        uint32_t min = 0;
        if (c < 0x80)
            n = 1, cp = c;
        else if ((c & 0xE0) == 0xC0)
            n = 2, cp = c & 0x1F, min = 0x80;
        else if ((c & 0xF0) == 0xE0)
            n = 3, cp = c & 0x0F, min = 0x800;
        else if ((c & 0xF8) == 0xF0)
            n = 4, cp = c & 0x07, min = 0x10000;
        // A sequence cut off by the end of the input fails here and becomes '?'.
        bool ok = n > 0 && i + n <= in.size();
        for (size_t k = 1; ok && k < n; ++k)
        {
            const unsigned char d = static_cast<unsigned char>(in[i + k]);
            ok = (d & 0xC0) == 0x80;
            cp = (cp << 6) | (d & 0x3F);
        }
        ok = ok && cp >= min && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF) && cp != 0;
        if (ok)
        {
            out.append(in.substr(i, n));
            i += n;
        }
        else
        {
            // NUL bytes are dropped without a '?', since the text goes to cairo as a
            // NUL-terminated string.
            if (c != 0)
                out += '?';
            ++i;
        }
    }
    return out;
}

bool UsableFontSize(float px)
{
    return std::isfinite(px) && px > 0 && px <= 4096;
}

void SetFont(cairo_t* cr, std::string_view family, float pixelSize)
{
    // Hinting is off for both glyphs and metrics, and measuring and drawing both set the font
    // here. The measured width therefore matches what DrawText lays out.
    const std::string resolved = ResolveFontFamily(family);
    cairo_select_font_face(cr, resolved.c_str(), CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, pixelSize);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
}

std::string AsciiLower(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool FamilyInstalled(const std::string& family)
{
    // The family counts as installed when fontconfig lists at least one font for a pattern that
    // names only that family.
    FcPattern* pattern = FcPatternCreate();
    if (!pattern)
        return false;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* fonts = objects ? FcFontList(nullptr, pattern, objects) : nullptr;
    const bool found = fonts && fonts->nfont > 0;
    if (fonts)
        FcFontSetDestroy(fonts);
    if (objects)
        FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return found;
}

// The families resolved so far, by lower-case name. Fixed arrays without a
// destructor: the editors' idle threads resolve families while they draw,
// and at process exit they may still be drawing when static objects are
// destroyed. Names too long for an entry, and names past the last entry,
// are looked up each time.
struct ResolvedFamily
{
    char key[64];
    char family[64];
};
constexpr std::size_t kMaxResolvedFamilies = 32;
static_assert(std::is_trivially_destructible_v<std::mutex>);
std::mutex g_resolvedMutex;
ResolvedFamily g_resolved[kMaxResolvedFamilies];
std::size_t g_resolvedCount = 0;

}  // namespace

std::string ResolveFontFamily(std::string_view family)
{
    static const std::pair<const char*, const char*> kAliases[] = {
        {"arial", "Liberation Sans"},
        {"consolas", "Liberation Mono"},
        {"meiryo ui", "DejaVu Sans"},
    };
    // The lower-cased key makes alias matching and the cache ignore ASCII case, while wanted keeps
    // the caller's spelling for fontconfig.
    const std::string key = AsciiLower(family);
    std::string wanted(family);
    for (const auto& [from, to] : kAliases)
        if (key == from)
            wanted = to;
    // An empty name, or one with an embedded NUL that c_str would cut short, resolves to
    // sans-serif without touching the cache.
    if (wanted.empty() || wanted.find('\0') != std::string::npos)
        return "sans-serif";

    // Both strings need room for their terminating NUL, so names of up to 63 bytes are cached and
    // a 64-byte name is looked up every time.
    const bool keeps = key.size() < sizeof ResolvedFamily::key && wanted.size() < sizeof ResolvedFamily::family;
    std::lock_guard lock(g_resolvedMutex);
    // A hit returns the first answer for that key, even if installed fonts have changed since.
    for (std::size_t i = 0; keeps && i < g_resolvedCount; ++i)
        if (key == g_resolved[i].key)
            return g_resolved[i].family;
    // The fontconfig lookup runs under the lock, so concurrent first resolutions are serialized.
    std::string found = FamilyInstalled(wanted) ? wanted : std::string("sans-serif");
    if (keeps && g_resolvedCount < kMaxResolvedFamilies)
    {
        ResolvedFamily& entry = g_resolved[g_resolvedCount++];
        std::memcpy(entry.key, key.c_str(), key.size() + 1);
        std::memcpy(entry.family, found.c_str(), found.size() + 1);
    }
    return found;
}

TextMetrics MeasureText(std::string_view utf8, std::string_view family, float pixelSize)
{
    // An unusable size yields all-zero metrics without touching fontconfig.
    if (!UsableFontSize(pixelSize))
        return {};
    Scratch scratch;
    cairo_t* cr = scratch.get();
    SetFont(cr, family, pixelSize);
    cairo_font_extents_t fe;
    cairo_font_extents(cr, &fe);
    const std::string text = ValidUtf8(utf8);
    cairo_text_extents_t te;
    cairo_text_extents(cr, text.c_str(), &te);
    TextMetrics m;
    // Width is the advance, not the ink extent, so overhanging glyphs can draw past it.
    m.width = static_cast<float>(te.x_advance);
    m.height = static_cast<float>(fe.height);
    m.ascent = static_cast<float>(fe.ascent);
    return m;
}

Box DrawText(const Surface& surface, float x, float y, std::string_view utf8, std::string_view family,
             float pixelSize, uint32_t argb, const Style& style)
{
    if (!SurfaceUsable(surface) || !UsableFontSize(pixelSize) || !std::isfinite(x) || !std::isfinite(y))
        return {};
    const std::string text = ValidUtf8(utf8);
    // Text that is empty after cleaning draws nothing and returns an empty box.
    if (text.empty())
        return {};
    Scratch scratch;
    SetFont(scratch.get(), family, pixelSize);
    cairo_font_extents_t fe;
    cairo_font_extents(scratch.get(), &fe);
    cairo_text_extents_t te;
    cairo_text_extents(scratch.get(), text.c_str(), &te);
    // (x, y) is the line box's top-left corner, so the baseline lies one ascent below y. The box
    // covers both the line box and the ink extents, with 2 pixels of margin on top of BoxAround's
    // one.
    const double baseline = y + fe.ascent;
    const double x1 = std::min<double>(x, x + te.x_bearing) - 2;
    const double x2 = std::max<double>(x + te.x_advance, x + te.x_bearing + te.width) + 2;
    const double y1 = std::min<double>(y, baseline + te.y_bearing) - 2;
    const double y2 = std::max<double>(y + fe.height, baseline + te.y_bearing + te.height) + 2;
    // The font is set again because the render context is separate from the scratch context used
    // for measuring.
    return Render(surface, BoxAround(surface, x1, y1, x2, y2), style, [&](cairo_t* cr) {
        SetFont(cr, family, pixelSize);
        SetSource(cr, argb);
        cairo_move_to(cr, x, baseline);
        cairo_show_text(cr, text.c_str());
    });
}

// ---------------------------------------------------------------- shapes

namespace {

// The pixel box a path touches when filled (no pen) or stroked with a pen of
// penWidth.
Box PathBox(const Surface& surface, const Path& path, const float* penWidth)
{
    // With a pen, its width is set before the path is built, so stroke extents include half the
    // width and any mitres.
    Scratch scratch;
    if (penWidth)
        SetPen(scratch.get(), *penWidth);
    BuildPath(scratch.get(), path);
    double x1, y1, x2, y2;
    if (penWidth)
        cairo_stroke_extents(scratch.get(), &x1, &y1, &x2, &y2);
    else
        cairo_fill_extents(scratch.get(), &x1, &y1, &x2, &y2);
    return BoxAround(surface, x1, y1, x2, y2);
}

}  // namespace

Box FillPath(const Surface& surface, const Path& path, uint32_t argb, const Style& style)
{
    if (!SurfaceUsable(surface) || path.IsEmpty())
        return {};
    return Render(surface, PathBox(surface, path, nullptr), style, [&](cairo_t* cr) {
        BuildPath(cr, path);
        SetSource(cr, argb);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        cairo_fill(cr);
    });
}

Box StrokePath(const Surface& surface, const Path& path, uint32_t argb, float width, const Style& style)
{
    if (!SurfaceUsable(surface) || path.IsEmpty())
        return {};
    return Render(surface, PathBox(surface, path, &width), style, [&](cairo_t* cr) {
        SetPen(cr, width);
        BuildPath(cr, path);
        SetSource(cr, argb);
        cairo_stroke(cr);
    });
}

Box ClearPath(const Surface& surface, const Path& path)
{
    if (!SurfaceUsable(surface) || path.IsEmpty())
        return {};
    // Antialiasing is forced off so each pixel is cleared entirely or not at all, by whether its
    // centre is inside. CLEAR overrides the style's Over, and the zeroed premultiplied pixel
    // unpremultiplies to 0.
    const Style aliased{false, Blend::Over};
    return Render(surface, PathBox(surface, path, nullptr), aliased, [&](cairo_t* cr) {
        BuildPath(cr, path);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_fill(cr);
    });
}

}  // namespace brevilon::gfx
