// The drawing kit: palette helpers, text, panels, frames, knob caps and lamps.

#include "resources/art/art_draw.h"

#include <algorithm>
#include <cmath>

#include "resources/art/art_manifest.h"

namespace brevilon::art {

// Gray antialiasing, no hinting and unhinted metrics keep glyph shapes and advances from snapping
// to device pixels, so the same text measures the same under the 0.5 scale; the context keeps its
// own copy of the options, so the object can be destroyed straight away.
void SetStableFontOptions(cairo_t* cr)
{
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_subpixel_order(options, CAIRO_SUBPIXEL_ORDER_DEFAULT);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
}

void SetColour(cairo_t* cr, Rgb c, double alpha)
{
    cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
}

// Linear blend per channel with no clamping: t 0 gives a, t 1 gives b, and t outside 0..1 goes
// past either end. For a red of 0.2 mixed towards 1.0 at t 0.25, the result is 0.2 + 0.8 × 0.25 =
// 0.4.
Rgb Mix(Rgb a, Rgb b, double t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Rgb Lighter(Rgb c, double amount)
{
    return Mix(c, {1, 1, 1}, amount);
}

Rgb Darker(Rgb c, double amount)
{
    return Mix(c, {0, 0, 0}, amount);
}

void RoundRect(cairo_t* cr, double x, double y, double w, double h, double r)
{
    // The radius is capped at half the shorter side, so a large r gives a pill. For w 20, h 10, r
    // 8, r becomes 5 and both ends are half circles. The path starts at the top-right corner and
    // goes clockwise on screen. It is left on the context for the caller to fill, stroke or clip.
    r = std::min({r, w / 2, h / 2});
    // Starts a new sub-path so the first arc is not joined by a line to any current point.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
    cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
    cairo_arc(cr, x + r, y + r, r, kPi, 3 * kPi / 2);
    cairo_close_path(cr);
}

// The face and size stay selected on the context after the call; Text relies on this for its
// second extents call.
static void SelectFont(cairo_t* cr, double size, bool bold, const char* family)
{
    cairo_select_font_face(cr, family, CAIRO_FONT_SLANT_NORMAL, bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
}

double TextWidth(cairo_t* cr, const std::string& text, double size, bool bold, const char* family)
{
    SelectFont(cr, size, bold, family);
    cairo_text_extents_t e;
    cairo_text_extents(cr, text.c_str(), &e);
    // Returns the pen advance, not the ink width, so trailing spaces count and glyph overhangs do
    // not.
    return e.x_advance;
}

namespace {
// Null means nothing is recorded. Each thread has its own pointer, and the vector it points to
// belongs to the caller.
thread_local std::vector<LabelBox>* g_labels = nullptr;
}  // namespace

void RecordLabels(std::vector<LabelBox>* into)
{
    // The caller keeps the vector alive until it passes null again; Text pushes into whatever this
    // points at.
    g_labels = into;
}

double Text(cairo_t* cr, const std::string& text, double x, double y, double size, Rgb colour, Align align, bool bold,
            double alpha, const char* family)
{
    const double w = TextWidth(cr, text, size, bold, family);
    double left = x;
    // Shifts the start by the advance width. Centre at x 100 with width 40 starts at 80; Right
    // starts at 60.
    if (align == Align::Centre)
        left = x - w / 2;
    else if (align == Align::Right)
        left = x - w;
    if (g_labels && !text.empty())
    {
        cairo_text_extents_t e;
        // The font chosen by TextWidth is still selected. The bearings give the ink box relative
        // to the pen; y_bearing is negative for ink above the baseline.
        cairo_text_extents(cr, text.c_str(), &e);
        double x0 = left + e.x_bearing, y0 = y + e.y_bearing;
        double x1 = x0 + e.width, y1 = y0 + e.height;
        // Only these two corners are mapped, giving the box in the surface's pixels whatever scale
        // the picture is drawn under.
        cairo_user_to_device(cr, &x0, &y0);
        cairo_user_to_device(cr, &x1, &y1);
        // Text with no ink, such as a run of spaces, adds no box.
        if (e.width > 0 && e.height > 0)
            g_labels->push_back({x0, y0, x1, y1, text});
    }
    SetColour(cr, colour, alpha);
    cairo_move_to(cr, left, y);
    cairo_show_text(cr, text.c_str());
    // Clears the current point that show_text leaves at the end of the text, so later drawing does
    // not begin there.
    cairo_new_path(cr);
    return w;
}

void PanelSurface(cairo_t* cr, double x, double y, double w, double h, Rgb base)
{
    // The gradient runs down the panel's height, from 3.5% towards white at the top to 12% towards
    // black at the bottom.
    cairo_pattern_t* g = cairo_pattern_create_linear(0, y, 0, y + h);
    const Rgb top = Lighter(base, 0.035), bottom = Darker(base, 0.12);
    cairo_pattern_add_color_stop_rgb(g, 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(g, 1, bottom.r, bottom.g, bottom.b);
    cairo_rectangle(cr, x, y, w, h);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    // Hairline bevel: light along the top and left, dark along the bottom and right.
    cairo_set_line_width(cr, 2);
    SetColour(cr, {1, 1, 1}, 0.06);
    // The 2-unit lines run 1 unit inside each edge, so their whole width stays within the
    // rectangle.
    cairo_move_to(cr, x + 1, y + h - 1);
    cairo_line_to(cr, x + 1, y + 1);
    cairo_line_to(cr, x + w - 1, y + 1);
    cairo_stroke(cr);
    SetColour(cr, {0, 0, 0}, 0.35);
    cairo_move_to(cr, x + w - 1, y + 1);
    cairo_line_to(cr, x + w - 1, y + h - 1);
    cairo_line_to(cr, x + 1, y + h - 1);
    cairo_stroke(cr);
}

void SectionFrame(cairo_t* cr, double x, double y, double w, double h, const std::string& title)
{
    RoundRect(cr, x, y, w, h, 8);
    SetColour(cr, palette::kSectionFill, 1.0);
    // Keeps the outline path so the same shape can be stroked next.
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 2);
    SetColour(cr, palette::kSectionLine, 1.0);
    cairo_stroke(cr);
    if (title.empty())
        return;
    const double size = 17;
    const double tw = TextWidth(cr, title, size);
    const double tx = x + 18;
    // Set the title into the top line.
    cairo_rectangle(cr, tx - 7, y - 3, tw + 14, 6);
    SetColour(cr, palette::kSectionFill, 1.0);
    cairo_fill(cr);
    // A baseline 6 units below the frame's top makes the bold title straddle the gap cut into the
    // line.
    Text(cr, title, tx, y + 6, size, palette::kTitle, Align::Left);
}

void Well(cairo_t* cr, double x, double y, double w, double h, double r, Rgb fill)
{
    RoundRect(cr, x, y, w, h, r);
    SetColour(cr, fill, 1.0);
    cairo_fill(cr);
    // Inner shadow along the top, highlight along the bottom lip.
    cairo_save(cr);
    RoundRect(cr, x, y, w, h, r);
    cairo_clip(cr);
    // The shadow fades from 0.55 black at the top edge to clear 8 units down.
    cairo_pattern_t* g = cairo_pattern_create_linear(0, y, 0, y + 8);
    cairo_pattern_add_color_stop_rgba(g, 0, 0, 0, 0, 0.55);
    cairo_pattern_add_color_stop_rgba(g, 1, 0, 0, 0, 0.0);
    cairo_rectangle(cr, x, y, w, 8);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    cairo_restore(cr);
    // The highlight ring sits 1 unit outside the well, with the radius grown by 1 so it stays
    // concentric, and is stroked around the whole outline.
    RoundRect(cr, x - 1, y - 1, w + 2, h + 2, r + 1);
    cairo_set_line_width(cr, 2);
    SetColour(cr, {1, 1, 1}, 0.07);
    cairo_stroke(cr);
}

void DisplayWindow(cairo_t* cr, double x, double y, double w, double h)
{
    // The bezel reaches 3 units beyond the glass on every side.
    RoundRect(cr, x - 3, y - 3, w + 6, h + 6, 4);
    SetColour(cr, Hex(0x08090B), 1.0);
    cairo_fill(cr);
    RoundRect(cr, x, y, w, h, 2);
    cairo_pattern_t* glass = cairo_pattern_create_linear(0, y, 0, y + h);
    cairo_pattern_add_color_stop_rgb(glass, 0, 0.055, 0.105, 0.135);
    cairo_pattern_add_color_stop_rgb(glass, 1, 0.035, 0.075, 0.100);
    cairo_set_source(cr, glass);
    cairo_fill(cr);
    cairo_pattern_destroy(glass);
    // A faint reflection along the top edge of the glass.
    cairo_rectangle(cr, x + 2, y + 1, w - 4, 1);
    SetColour(cr, palette::kLcdLight, 0.18);
    cairo_fill(cr);
}

void SilkAbove(cairo_t* cr, const char* text, double cx, double top, double size)
{
    // A null or empty label draws nothing.
    if (!text || !text[0])
        return;
    // The label is centred on cx, with its baseline 7 units above the control's top.
    Text(cr, text, cx, top - 7, size, palette::kSilk, Align::Centre);
}

void KnobScale(cairo_t* cr, double cx, double cy, double r0, double r1, int ticks, Rgb colour)
{
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int i = 0; i < ticks; ++i)
    {
        // This needs at least two ticks. With 11 ticks, t steps by 0.1, and tick 5 sits at 246 -
        // 312 × 0.5 = 90°, straight up.
        const double t = double(i) / (ticks - 1);
        const double deg = kKnobArcStartDeg + kKnobArcSweepDeg * t;
        // The middle tick only counts as major when ticks is odd; with an even count, only the two
        // ends are major.
        const bool major = i == 0 || i == ticks - 1 || i * 2 == ticks - 1;
        // Minor ticks reach 60% of the way from r0 to r1.
        const double outer = major ? r1 : r0 + (r1 - r0) * 0.6;
        cairo_set_line_width(cr, major ? 3.0 : 2.0);
        SetColour(cr, colour, major ? 1.0 : 0.75);
        cairo_move_to(cr, PolarX(cx, r0, deg), PolarY(cy, r0, deg));
        cairo_line_to(cr, PolarX(cx, outer, deg), PolarY(cy, outer, deg));
        cairo_stroke(cr);
    }
    // Restores butt caps, which the other shapes here are drawn with.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
}

Rgb CapColour(CapStyle style)
{
    switch (style)
    {
    case CapStyle::White:
        return palette::kWhiteCap;
    case CapStyle::Beige:
        return palette::kBeigeCap;
    case CapStyle::Gray:
        return palette::kGrayCap;
    case CapStyle::Black:
        return palette::kBlackCap;
    }
    // Reached only for values outside the four named styles.
    return palette::kWhiteCap;
}

// The layers are painted back to front: shadow, skirt, skirt indicator, cap, sheen, rim, then
// pointer. Each covers the one before, so their order matters. The cap's radius is 0.74 of the
// skirt's.
void KnobCap(cairo_t* cr, double cx, double cy, double radius, double deg, CapStyle style)
{
    const Rgb cap = CapColour(style);
    const double skirt = radius;
    const double top = radius * 0.74;
    // Soft drop shadow.
    cairo_pattern_t* sh = cairo_pattern_create_radial(cx, cy + radius * 0.12, skirt * 0.8, cx, cy + radius * 0.12,
                                                      skirt * 1.12);
    cairo_pattern_add_color_stop_rgba(sh, 0, 0, 0, 0, 0.55);
    cairo_pattern_add_color_stop_rgba(sh, 1, 0, 0, 0, 0.0);
    cairo_arc(cr, cx, cy + radius * 0.12, skirt * 1.12, 0, 2 * kPi);
    cairo_set_source(cr, sh);
    cairo_fill(cr);
    cairo_pattern_destroy(sh);
    // The dark skirt with a ring of light along its upper edge.
    cairo_pattern_t* sk = cairo_pattern_create_linear(cx, cy - skirt, cx, cy + skirt);
    cairo_pattern_add_color_stop_rgb(sk, 0, 0.26, 0.27, 0.29);
    cairo_pattern_add_color_stop_rgb(sk, 1, 0.07, 0.075, 0.08);
    cairo_arc(cr, cx, cy, skirt, 0, 2 * kPi);
    cairo_set_source(cr, sk);
    cairo_fill(cr);
    cairo_pattern_destroy(sk);
    // The skirt's indicator line, in the cap's colour.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, std::max(2.0, radius * 0.075));
    SetColour(cr, style == CapStyle::Black ? palette::kSilk : Lighter(cap, 0.3), 1.0);
    // This line runs on the skirt outside the cap, from top + 0.06r to 0.95r, which for a radius
    // of 40 is 32 to 38.
    cairo_move_to(cr, PolarX(cx, top + radius * 0.06, deg), PolarY(cy, top + radius * 0.06, deg));
    cairo_line_to(cr, PolarX(cx, skirt * 0.95, deg), PolarY(cy, skirt * 0.95, deg));
    cairo_stroke(cr);
    // The cap: lit from the top left, whatever the knob's turn.
    cairo_pattern_t* cg = cairo_pattern_create_linear(cx - top, cy - top, cx + top, cy + top);
    const Rgb hi = Lighter(cap, 0.35), lo = Darker(cap, 0.28);
    cairo_pattern_add_color_stop_rgb(cg, 0, hi.r, hi.g, hi.b);
    cairo_pattern_add_color_stop_rgb(cg, 1, lo.r, lo.g, lo.b);
    cairo_arc(cr, cx, cy, top, 0, 2 * kPi);
    cairo_set_source(cr, cg);
    cairo_fill(cr);
    cairo_pattern_destroy(cg);
    // A soft sheen on the cap's face.
    cairo_pattern_t* sheen =
        cairo_pattern_create_radial(cx - top * 0.3, cy - top * 0.35, 0, cx - top * 0.3, cy - top * 0.35, top * 0.9);
    cairo_pattern_add_color_stop_rgba(sheen, 0, 1, 1, 1, style == CapStyle::Black ? 0.12 : 0.35);
    cairo_pattern_add_color_stop_rgba(sheen, 1, 1, 1, 1, 0.0);
    cairo_arc(cr, cx, cy, top * 0.92, 0, 2 * kPi);
    cairo_set_source(cr, sheen);
    cairo_fill(cr);
    cairo_pattern_destroy(sheen);
    cairo_arc(cr, cx, cy, top, 0, 2 * kPi);
    cairo_set_line_width(cr, 1.5);
    SetColour(cr, Darker(cap, 0.45), 0.8);
    cairo_stroke(cr);
    // The pointer line on the cap.
    cairo_set_line_width(cr, std::max(2.5, radius * 0.1));
    // The pointer contrasts with the cap: white on black caps, near black on the others.
    SetColour(cr, style == CapStyle::Black ? palette::kWhiteCap : Hex(0x202225), 1.0);
    cairo_move_to(cr, PolarX(cx, top * 0.25, deg), PolarY(cy, top * 0.25, deg));
    cairo_line_to(cr, PolarX(cx, top * 0.9, deg), PolarY(cy, top * 0.9, deg));
    cairo_stroke(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
}

void Lamp(cairo_t* cr, double x, double y, double w, double h, Rgb lit, Rgb dark, double level)
{
    // Levels below 0 or above 1 are clamped, so every brightness term below stays within 0..1.
    level = std::clamp(level, 0.0, 1.0);
    // Half the shorter side: a square lamp is round and an oblong one is a pill.
    const double r = std::min(w, h) / 2;
    // Glow around a lit lamp.
    if (level > 0)
    {
        const double cx = x + w / 2, cy = y + h / 2;
        // For a 20 × 20 lamp, r is 10 and the glow reaches 22 + 10 = 32 from the centre.
        const double reach = r * 2.2 + std::max(w, h) / 2;
        cairo_pattern_t* glow = cairo_pattern_create_radial(cx, cy, r * 0.5, cx, cy, reach);
        cairo_pattern_add_color_stop_rgba(glow, 0, lit.r, lit.g, lit.b, 0.45 * level);
        cairo_pattern_add_color_stop_rgba(glow, 1, lit.r, lit.g, lit.b, 0.0);
        cairo_save(cr);
        cairo_arc(cr, cx, cy, reach, 0, 2 * kPi);
        cairo_set_source(cr, glow);
        cairo_fill(cr);
        cairo_pattern_destroy(glow);
        cairo_restore(cr);
    }
    // Bezel.
    RoundRect(cr, x - 1.5, y - 1.5, w + 3, h + 3, r + 1.5);
    SetColour(cr, Hex(0x0B0C0E), 1.0);
    cairo_fill(cr);
    // Lens.
    const Rgb body = Mix(dark, lit, level);
    cairo_pattern_t* g = cairo_pattern_create_linear(x, y, x, y + h);
    // The top ranges from 25% towards white when dark to 60% when fully lit; the bottom is
    // darkened by 20% when dark and not at all when lit.
    const Rgb top = Lighter(body, 0.25 + 0.35 * level), bottom = Darker(body, 0.2 * (1 - level));
    cairo_pattern_add_color_stop_rgb(g, 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(g, 1, bottom.r, bottom.g, bottom.b);
    RoundRect(cr, x, y, w, h, r);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    // The hot core of a lit lamp.
    if (level > 0)
    {
        const double cx = x + w / 2, cy = y + h / 2;
        cairo_save(cr);
        RoundRect(cr, x, y, w, h, r);
        cairo_clip(cr);
        // The scale maps the unit circle onto the lamp's box, so the round core stretches to an
        // oval lamp. Its radius of 1.1 runs just past the edge and is clipped to the lens; restore
        // undoes both the transform and the clip.
        cairo_translate(cr, cx, cy);
        cairo_scale(cr, w / 2, h / 2);
        cairo_pattern_t* core = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1.1);
        const Rgb hot = Lighter(lit, 0.75);
        cairo_pattern_add_color_stop_rgba(core, 0, hot.r, hot.g, hot.b, level);
        cairo_pattern_add_color_stop_rgba(core, 1, lit.r, lit.g, lit.b, 0.0);
        cairo_arc(cr, 0, 0, 1.1, 0, 2 * kPi);
        cairo_set_source(cr, core);
        cairo_fill(cr);
        cairo_pattern_destroy(core);
        cairo_restore(cr);
    }
    // Specular dot.
    RoundRect(cr, x + w * 0.2, y + h * 0.15, w * 0.6, h * 0.3, r * 0.4);
    SetColour(cr, {1, 1, 1}, 0.18 + 0.3 * level);
    cairo_fill(cr);
}

}  // namespace brevilon::art
