// Painters of the controls' strips: knobs and selectors, push switches, slide
// switches, buttons, lamps, the wheels, the keyboards, the fader knob and
// the meter bars.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "resources/art/art_draw.h"
#include "resources/art/art_pictures.h"

namespace brevilon::art {

namespace {

bool Is(const ArtImage& image, const char* name)
{
    return std::strcmp(image.name, name) == 0;
}

// A push-button cap: rounded, lit from above, sunk by 2 units when pressed.
void ButtonCap(cairo_t* cr, double x, double y, double w, double h, Rgb colour, bool pressed, double radius = 6)
{
    const double sink = pressed ? 2.0 : 0.0;
    // The hole the cap sits in.
    RoundRect(cr, x - 2, y - 2, w + 4, h + 4, radius + 2);
    SetColour(cr, Hex(0x0D0E10), 1.0);
    cairo_fill(cr);
    y += sink;
    h -= sink;
    // Side of the cap (visible below its face when up).
    RoundRect(cr, x, y, w, h, radius);
    SetColour(cr, Darker(colour, 0.45), 1.0);
    cairo_fill(cr);
    const double face = pressed ? h - 1 : h - 4;
    cairo_pattern_t* g = cairo_pattern_create_linear(0, y, 0, y + face);
    const Rgb top = Lighter(colour, pressed ? 0.05 : 0.22), bottom = Darker(colour, pressed ? 0.18 : 0.08);
    cairo_pattern_add_color_stop_rgb(g, 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(g, 1, bottom.r, bottom.g, bottom.b);
    RoundRect(cr, x, y, w, face, radius);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    // A thin highlight on the upper edge of the face.
    RoundRect(cr, x + 1, y + 1, w - 2, face - 2, radius - 1);
    cairo_set_line_width(cr, 1.5);
    SetColour(cr, {1, 1, 1}, pressed ? 0.08 : 0.2);
    cairo_stroke(cr);
}

Rgb InkOn(Rgb cap)
{
    const double lum = 0.3 * cap.r + 0.59 * cap.g + 0.11 * cap.b;
    return lum > 0.55 ? Hex(0x1E2024) : palette::kSilk;
}

void Triangle(cairo_t* cr, double cx, double cy, double size, int direction /* 0 right, 1 left, 2 up, 3 down */)
{
    const double s = size / 2;
    switch (direction)
    {
    case 0:
        cairo_move_to(cr, cx - s * 0.8, cy - s);
        cairo_line_to(cr, cx + s, cy);
        cairo_line_to(cr, cx - s * 0.8, cy + s);
        break;
    case 1:
        cairo_move_to(cr, cx + s * 0.8, cy - s);
        cairo_line_to(cr, cx - s, cy);
        cairo_line_to(cr, cx + s * 0.8, cy + s);
        break;
    case 2:
        cairo_move_to(cr, cx - s, cy + s * 0.8);
        cairo_line_to(cr, cx, cy - s);
        cairo_line_to(cr, cx + s, cy + s * 0.8);
        break;
    default:
        cairo_move_to(cr, cx - s, cy - s * 0.8);
        cairo_line_to(cr, cx, cy + s);
        cairo_line_to(cr, cx + s, cy - s * 0.8);
        break;
    }
    cairo_close_path(cr);
    cairo_fill(cr);
}

void Padlock(cairo_t* cr, double cx, double cy, double s, Rgb ink, bool closed)
{
    SetColour(cr, ink, 1.0);
    RoundRect(cr, cx - s * 0.5, cy - s * 0.1, s, s * 0.75, s * 0.12);
    cairo_fill(cr);
    cairo_set_line_width(cr, s * 0.16);
    const double shift = closed ? 0 : s * 0.3;
    cairo_arc(cr, cx + shift, cy - s * 0.1, s * 0.3, kPi, 2 * kPi);
    if (!closed)
    {
        cairo_stroke(cr);
        return;
    }
    cairo_stroke(cr);
}

void Speaker(cairo_t* cr, double cx, double cy, double s, Rgb ink, bool playing)
{
    SetColour(cr, ink, 1.0);
    cairo_move_to(cr, cx - s * 0.55, cy - s * 0.18);
    cairo_line_to(cr, cx - s * 0.3, cy - s * 0.18);
    cairo_line_to(cr, cx, cy - s * 0.45);
    cairo_line_to(cr, cx, cy + s * 0.45);
    cairo_line_to(cr, cx - s * 0.3, cy + s * 0.18);
    cairo_line_to(cr, cx - s * 0.55, cy + s * 0.18);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_set_line_width(cr, s * 0.09);
    const int waves = playing ? 3 : 1;
    for (int i = 0; i < waves; ++i)
    {
        cairo_arc(cr, cx, cy, s * (0.25 + 0.2 * i), -kPi / 4, kPi / 4);
        cairo_stroke(cr);
    }
}

void Funnel(cairo_t* cr, double cx, double cy, double s, Rgb ink)
{
    SetColour(cr, ink, 1.0);
    cairo_move_to(cr, cx - s * 0.5, cy - s * 0.4);
    cairo_line_to(cr, cx + s * 0.5, cy - s * 0.4);
    cairo_line_to(cr, cx + s * 0.1, cy + s * 0.05);
    cairo_line_to(cr, cx + s * 0.1, cy + s * 0.45);
    cairo_line_to(cr, cx - s * 0.1, cy + s * 0.35);
    cairo_line_to(cr, cx - s * 0.1, cy + s * 0.05);
    cairo_close_path(cr);
    cairo_fill(cr);
}

}  // namespace

// Knobs: 99 frames of the pointer along the framework knob's arc.
void PaintKnob(cairo_t* cr, const ArtImage& image, int frame)
{
    const double size = image.frameWidth;
    const double cx = size / 2, cy = size / 2;
    const double t = image.frames > 1 ? double(frame) / (image.frames - 1) : 0.0;
    const double deg = kKnobArcStartDeg + kKnobArcSweepDeg * t;
    CapStyle style = CapStyle::White;
    double radius = size * 0.38;
    if (Is(image, "VQ6_Large_Beige_Knob") || Is(image, "VQ6_Small_Beige_Knob"))
        style = CapStyle::Beige;
    if (Is(image, "VQ6_Small_Beige_Knob"))
        radius = size * 0.38;
    if (Is(image, "VQ6_Effect_Knob"))
    {
        style = CapStyle::Black;
        radius = size * 0.36;
    }
    KnobCap(cr, cx, cy, radius, deg, style);
}

// Stepped selectors: a bar-shaped cap turned to position `frame` of n.
void PaintSelectKnob(cairo_t* cr, const ArtImage& image, int frame)
{
    const double size = image.frameWidth;
    const double cx = size / 2, cy = size / 2;
    const int n = image.frames;
    const double deg = kSelectorArcStartDeg + kSelectorArcSweepDeg * (n > 1 ? double(frame) / (n - 1) : 0.0);
    const Rgb cap = Is(image, "SelectKnobBeige4") ? palette::kBeigeCap : palette::kGrayCap;
    const double r = size * 0.30;
    // Round base.
    KnobCap(cr, cx, cy, r, deg, Is(image, "SelectKnobBeige4") ? CapStyle::Beige : CapStyle::Gray);
    // The bar across the cap, pointing at the position.
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, -Rad(deg));
    const double len = r * 1.25, half = r * 0.28;
    cairo_pattern_t* g = cairo_pattern_create_linear(0, -half, 0, half);
    const Rgb hi = Lighter(cap, 0.3), lo = Darker(cap, 0.3);
    cairo_pattern_add_color_stop_rgb(g, 0, hi.r, hi.g, hi.b);
    cairo_pattern_add_color_stop_rgb(g, 1, lo.r, lo.g, lo.b);
    cairo_move_to(cr, len, 0);
    cairo_line_to(cr, len - half * 1.2, -half);
    cairo_line_to(cr, -len * 0.7, -half);
    cairo_arc_negative(cr, -len * 0.7, 0, half, -kPi / 2, kPi / 2);
    cairo_line_to(cr, len - half * 1.2, half);
    cairo_close_path(cr);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    cairo_set_line_width(cr, 1.5);
    SetColour(cr, Darker(cap, 0.55), 1.0);
    cairo_stroke(cr);
    // Pointer line.
    cairo_set_line_width(cr, 3);
    SetColour(cr, Hex(0x202225), 1.0);
    cairo_move_to(cr, len * 0.25, 0);
    cairo_line_to(cr, len - 4, 0);
    cairo_stroke(cr);
    cairo_restore(cr);
}

// Push switches (56 x 90): a lamp over a square cap; frames off, off pressed,
// on, on pressed.
void PaintPushSwitch(cairo_t* cr, const ArtImage& image, int frame)
{
    const bool on = frame >= 2, pressed = frame % 2 == 1;
    Rgb cap = palette::kBeigeCap;
    if (Is(image, "SwitchLightGray"))
        cap = Hex(0xC9CDD2);
    else if (Is(image, "SwitchYellow"))
        cap = palette::kYellowCap;
    const double w = image.frameWidth;
    Lamp(cr, w / 2 - 10, 6, 20, 9, palette::kRed, palette::kRedOff, on ? 1.0 : 0.0);
    ButtonCap(cr, 6, 26, w - 12, 58, cap, pressed, 5);
}

// Slide switches: a slot with a ridged lever; frame = value, the highest
// value at the top.
void PaintSlideSwitch(cairo_t* cr, const ArtImage& image, int frame)
{
    const double w = image.frameWidth, h = image.frameHeight;
    const bool horizontal = image.layout == ArtLayout::Horizontal;
    const int n = image.frames;
    if (horizontal)
    {
        // Effect panel switch: a horizontal slot, drawn in the top 36 units so
        // that a 36-unit crop still shows it whole.
        const double slotY = 10, slotH = 16;
        Well(cr, 6, slotY, w - 12, slotH, 8, palette::kWell);
        const double leverW = (w - 12) / 2;
        const double lx = 6 + frame * leverW;
        ButtonCap(cr, lx + 1, slotY - 4, leverW - 2, slotH + 8, palette::kMetal, false, 4);
        Lamp(cr, lx + leverW / 2 - 5, slotY + 3, 10, 6, palette::kRed, palette::kRedOff, 1.0);
        return;
    }
    if (Is(image, "Vornex_SlideSwitchLedRed1"))
    {
        // Effect panel switch, vertical: slot at the left, a lamp beside each
        // position.
        const double slotX = 12, slotW = 18;
        Well(cr, slotX, 4, slotW, h - 8, 9, palette::kWell);
        const double leverH = (h - 8) / 2;
        const double ly = 4 + (n - 1 - frame) * leverH;
        ButtonCap(cr, slotX - 5, ly + 1, slotW + 10, leverH - 2, palette::kMetal, false, 4);
        for (int p = 0; p < n; ++p)
        {
            const double py = 4 + (n - 1 - p) * leverH + leverH / 2 - 4;
            Lamp(cr, slotX + slotW + 12, py, 12, 8, palette::kRed, palette::kRedOff, p == frame ? 1.0 : 0.0);
        }
        return;
    }
    const double slotX = w / 2 - 8, slotW = 16;
    const double top = 6, bottom = h - 6;
    Well(cr, slotX, top, slotW, bottom - top, 8, palette::kWell);
    // Detent marks beside the slot.
    const double travel = bottom - top - 26;
    for (int p = 0; p < n; ++p)
    {
        const double py = top + 13 + travel * (n > 1 ? double(n - 1 - p) / (n - 1) : 0.5);
        cairo_set_line_width(cr, 2);
        SetColour(cr, palette::kSilkDim, 1.0);
        cairo_move_to(cr, 4, py);
        cairo_line_to(cr, slotX - 4, py);
        cairo_move_to(cr, slotX + slotW + 4, py);
        cairo_line_to(cr, w - 4, py);
        cairo_stroke(cr);
    }
    const double cy = top + 13 + travel * (n > 1 ? double(n - 1 - frame) / (n - 1) : 0.5);
    const double lw = 34, lh = 22;
    ButtonCap(cr, w / 2 - lw / 2, cy - lh / 2, lw, lh, palette::kMetal, false, 4);
    // Ridges across the lever.
    cairo_set_line_width(cr, 1.5);
    for (int i = -1; i <= 1; ++i)
    {
        SetColour(cr, Hex(0x6E747D), 1.0);
        cairo_move_to(cr, w / 2 - lw / 2 + 6, cy - 2 + i * 5);
        cairo_line_to(cr, w / 2 + lw / 2 - 6, cy - 2 + i * 5);
        cairo_stroke(cr);
    }
}

// Buttons: frames off, off pressed, on, on pressed (two frames: normal and
// pressed).
void PaintButton(cairo_t* cr, const ArtImage& image, int frame)
{
    const double w = image.frameWidth, h = image.frameHeight;
    const bool twoFrames = image.frames == 2;
    const bool on = !twoFrames && frame >= 2;
    const bool pressed = frame % 2 == 1;
    const double sink = pressed ? 2 : 0;
    const std::string name = image.name;

    // The large panel buttons: the word is printed on the panel above them.
    if (name == "ButtonBlack" || name == "ButtonBlackLed" || name == "ButtonWhite" || name == "ButtonWhiteLed" ||
        name == "ButtonRed")
    {
        Rgb cap = palette::kBlackCap;
        if (name == "ButtonWhite" || name == "ButtonWhiteLed")
            cap = Hex(0xDCDAD3);
        if (name == "ButtonRed")
            cap = on ? Hex(0xE8483B) : palette::kRedCap;
        ButtonCap(cr, 6, 22, w - 12, h - 26, cap, pressed, 6);
        if (name.find("Led") != std::string::npos || name == "ButtonRed")
        {
            const Rgb lit = name == "ButtonRed" ? Hex(0xFFD8A0) : palette::kRed;
            Lamp(cr, w / 2 - 14, 30 + sink, 28, 7, lit, name == "ButtonRed" ? Hex(0x5A1F1A) : palette::kRedOff,
                 on ? 1.0 : 0.0);
        }
        return;
    }

    struct Face
    {
        const char* name;
        const char* word;
        Rgb cap;
    };
    static const Face kFaces[] = {
        {"ButtonBrowser", "BROWSER", palette::kBlackCap},
        {"ButtonUtility", "UTILITY", palette::kBlackCap},
        {"ButtonLoad", "LOAD", palette::kBlackCap},
        {"ButtonSave", "SAVE", palette::kBlackCap},
        {"ButtonCancel", "CANCEL", palette::kBlackCap},
        {"ButtonOKSmall", "OK", palette::kBlackCap},
        {"ButtonCancelSmall", "CANCEL", palette::kBlackCap},
        {"ButtonChordMemoryEdit", "EDIT", palette::kBlackCap},
        {"ButtonProgramInfoEdit", "INFO", palette::kBlackCap},
        {"ButtonMonochrome", "", Hex(0x3A3F47)},
        {"ButtonMonochrome2", "", Hex(0x4A505A)},
        {"ButtonMonochromeWrite", "WRITE", Hex(0x3A3F47)},
        {"GlobalButtonCloseLarge", "CLOSE", palette::kBlackCap},
        {"VQ6_ButtonTemplate", "", palette::kBlackCap},
        {"KinetraCloseBoxMain", "", Hex(0x3A3F47)},
    };
    Rgb cap = Hex(0x34383F);
    const char* word = nullptr;
    for (const Face& f : kFaces)
        if (name == f.name)
        {
            cap = f.cap;
            word = f.word;
        }
    if (name == "ButtonCategory")
    {
        // The category field: a display window, outlined in amber when the
        // filter is on; the page draws the text over it.
        Well(cr, 2, 2 + sink / 2, w - 4, h - 4, 5, palette::kLcd);
        RoundRect(cr, 2, 2 + sink / 2, w - 4, h - 4, 5);
        cairo_set_line_width(cr, 2);
        SetColour(cr, on ? palette::kTitle : palette::kSectionLine, 1.0);
        cairo_stroke(cr);
        return;
    }
    const double inset = std::min(w, h) < 32 ? 2 : 3;
    ButtonCap(cr, inset, inset, w - 2 * inset, h - 2 * inset, cap, pressed, std::min(6.0, h / 5));
    const Rgb ink = on ? palette::kTitle : InkOn(cap);
    const double cx = w / 2, cy = (h - 3) / 2 + sink;
    if (word && word[0])
    {
        double size = std::min(h * 0.42, 20.0);
        while (size > 9 && TextWidth(cr, word, size) > w - 2 * inset - 10 - (name == "ButtonUtility" ? 14 : 0) -
                                                          (name == "ButtonBrowser" ? 0 : 0))
            size -= 0.5;
        double tx = cx;
        if (name == "ButtonUtility")
        {
            tx -= 7;
            SetColour(cr, ink, 1.0);
            Triangle(cr, w - 16, cy, 9, 3);
        }
        Text(cr, word, tx, cy + size * 0.36, size, ink, Align::Centre);
        if (name == "ButtonBrowser")
            Lamp(cr, cx - 14, 10 + sink, 28, 6, palette::kRed, palette::kRedOff, on ? 1.0 : 0.0);
        return;
    }
    SetColour(cr, on ? palette::kTitle : palette::kSilk, 1.0);
    if (name == "ButtonArrowRight")
        Triangle(cr, cx, cy, 12, 0);
    else if (name == "ButtonArrowLeft")
        Triangle(cr, cx, cy, 12, 1);
    else if (name == "ButtonRiffArrow" || name == "VQ6_ButtonTemplate")
        Triangle(cr, cx, cy, 11, 3);
    else if (name == "SwitchScrollBarArrowWrite")
    {
        // Frames: up, up pressed, down, down pressed.
        SetColour(cr, palette::kSilk, 1.0);
        Triangle(cr, cx, cy, 9, frame >= 2 ? 3 : 2);
    }
    else if (name == "ButtonPlus" || name == "ButtonMinus")
    {
        cairo_set_line_width(cr, 3);
        cairo_move_to(cr, cx - 7, cy);
        cairo_line_to(cr, cx + 7, cy);
        if (name == "ButtonPlus")
        {
            cairo_move_to(cr, cx, cy - 7);
            cairo_line_to(cr, cx, cy + 7);
        }
        cairo_stroke(cr);
    }
    else if (name == "ButtonFilter")
        Funnel(cr, cx, cy, 18, on ? palette::kTitle : palette::kSilk);
    else if (name == "ButtonKeyLock")
        Padlock(cr, cx, cy + 2, 16, on ? palette::kTitle : palette::kSilk, on);
    else if (name == "ButtonSpeaker")
        Speaker(cr, cx + 2, cy, 22, on ? palette::kTitle : palette::kSilk, on);
    else if (name == "KinetraCloseBoxMain")
    {
        cairo_set_line_width(cr, 2.5);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_move_to(cr, cx - 5, cy - 5);
        cairo_line_to(cr, cx + 5, cy + 5);
        cairo_move_to(cr, cx + 5, cy - 5);
        cairo_line_to(cr, cx - 5, cy + 5);
        cairo_stroke(cr);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    }
    else if (name == "SwitchMonoSquare")
        Lamp(cr, cx - 6, cy - 4, 12, 8, palette::kTitle, Hex(0x3A2E1A), on ? 1.0 : 0.0);
}

// Lamps.
void PaintLed(cairo_t* cr, const ArtImage& image, int frame)
{
    const double h = image.frameHeight;
    if (Is(image, "LedRedBlue2"))
    {
        // 0 off, 1 red, 2 off (blue), 3 blue; centred in the first 29 units
        // so the narrowest crop (31) shows it whole.
        const bool blue = frame >= 2, lit = frame % 2 == 1;
        Lamp(cr, 6, h / 2 - 4, 22, 8, blue ? palette::kBlue : palette::kRed, blue ? palette::kBlueOff : palette::kRedOff,
             lit ? 1.0 : 0.0);
        return;
    }
    if (Is(image, "LedRedBlue8"))
    {
        // 0-7 red at levels 1..8, 8-15 blue.
        const bool blue = frame >= 8;
        const double level = (frame % 8 + 1) / 8.0;
        Lamp(cr, 5, 5, 14, 14, blue ? palette::kBlue : palette::kRed, blue ? palette::kBlueOff : palette::kRedOff,
             level);
        return;
    }
    if (Is(image, "CmnLedBlue"))
    {
        Lamp(cr, 10, h / 2 - 6, 12, 12, palette::kBlue, palette::kBlueOff, frame == 1 ? 1.0 : 0.0);
        return;
    }
    // Effect lamps: a lamp in the first 32 units, the rest left clear for the
    // panel's printing. The inverted strip is lit in frame 0.
    const bool lit = Is(image, "Vornex_LedRedInvert") ? frame == 0 : frame == 1;
    Lamp(cr, 8, h / 2 - 5, 16, 10, palette::kRed, palette::kRedOff, lit ? 1.0 : 0.0);
}

// The wheels: a ribbed wheel in its well, turned by frame (0 at the bottom of
// its travel); the white mark shows the rest position of the pitch wheel in
// the middle frame.
void PaintWheel(cairo_t* cr, const ArtImage& image, int frame)
{
    const double w = image.frameWidth, h = image.frameHeight;
    Well(cr, 0, 0, w, h, 6, Hex(0x0A0B0D));
    const double x = 6, y = 6, ww = w - 12, hh = h - 12;
    // The cylinder, shaded from its ends to the middle.
    cairo_pattern_t* g = cairo_pattern_create_linear(0, y, 0, y + hh);
    cairo_pattern_add_color_stop_rgb(g, 0.0, 0.05, 0.05, 0.06);
    cairo_pattern_add_color_stop_rgb(g, 0.5, 0.30, 0.31, 0.34);
    cairo_pattern_add_color_stop_rgb(g, 1.0, 0.05, 0.05, 0.06);
    RoundRect(cr, x, y, ww, hh, 4);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    // Ribs: equally spaced on the drum, projected on the curved face.
    const double turn = (frame / double(image.frames - 1) - 0.5) * 1.6;  // radians of drum turn
    const double radius = hh / 2;
    const double cy = y + hh / 2;
    for (int i = -12; i <= 12; ++i)
    {
        const double a = i * 0.13 + std::fmod(turn, 0.13);
        if (std::fabs(a) > 1.45)
            continue;
        const double py = cy - radius * std::sin(a);
        const double shade = std::cos(a);
        cairo_set_line_width(cr, 1.0 + 1.2 * shade);
        SetColour(cr, {0, 0, 0}, 0.55 * shade);
        cairo_move_to(cr, x + 2, py);
        cairo_line_to(cr, x + ww - 2, py);
        cairo_stroke(cr);
        SetColour(cr, {1, 1, 1}, 0.10 * shade);
        cairo_move_to(cr, x + 2, py + 1.5);
        cairo_line_to(cr, x + ww - 2, py + 1.5);
        cairo_stroke(cr);
    }
    // The mark, where it faces the player.
    if (std::fabs(turn) < 1.45)
    {
        const double py = cy - radius * std::sin(turn);
        cairo_set_line_width(cr, 3 * std::cos(turn));
        SetColour(cr, palette::kWhiteCap, 0.9 * std::cos(turn));
        cairo_move_to(cr, x + 3, py);
        cairo_line_to(cr, x + ww - 3, py);
        cairo_stroke(cr);
    }
}

namespace {

// The 88-key keyboard's geometry: white keys 30 wide from A0; black keys 16
// wide, the upper 96 units.
constexpr double kWhiteW = 30;
constexpr double kBlackW = 16;
constexpr double kBlackH = 96;

void WhiteKey(cairo_t* cr, double x, double y, double w, double h, bool lit)
{
    cairo_pattern_t* g = cairo_pattern_create_linear(0, y, 0, y + h);
    if (lit)
    {
        cairo_pattern_add_color_stop_rgb(g, 0, 0.62, 0.80, 0.95);
        cairo_pattern_add_color_stop_rgb(g, 1, 0.80, 0.90, 1.00);
    }
    else
    {
        cairo_pattern_add_color_stop_rgb(g, 0, 0.80, 0.80, 0.78);
        cairo_pattern_add_color_stop_rgb(g, 0.15, 0.96, 0.96, 0.94);
        cairo_pattern_add_color_stop_rgb(g, 1, 0.99, 0.99, 0.98);
    }
    RoundRect(cr, x + 1, y, w - 2, h - 1, 3);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    // Front lip.
    cairo_rectangle(cr, x + 1, y + h - 7, w - 2, 6);
    SetColour(cr, lit ? Hex(0x9CC4E6) : Hex(0xD6D6D2), 1.0);
    cairo_fill(cr);
}

void BlackKey(cairo_t* cr, double x, double y, double w, double h, bool lit)
{
    RoundRect(cr, x, y, w, h, 2.5);
    SetColour(cr, Hex(0x08090A), 1.0);
    cairo_fill(cr);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, y, 0, y + h);
    if (lit)
    {
        cairo_pattern_add_color_stop_rgb(g, 0, 0.16, 0.42, 0.66);
        cairo_pattern_add_color_stop_rgb(g, 1, 0.30, 0.62, 0.90);
    }
    else
    {
        cairo_pattern_add_color_stop_rgb(g, 0, 0.10, 0.10, 0.11);
        cairo_pattern_add_color_stop_rgb(g, 1, 0.24, 0.24, 0.26);
    }
    RoundRect(cr, x + 2, y, w - 4, h - 6, 2);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
}

}  // namespace

// The 88-key keyboard, eight rows: bit 0 lights every white key, bit 1 the
// black keys C#, F#, A# (and the low A#), bit 2 the black keys D#, G#.
void PaintControllerKeyboard(cairo_t* cr, const ArtImage& image, int frame)
{
    const double h = image.frameHeight;
    cairo_rectangle(cr, 0, 0, image.frameWidth, h);
    SetColour(cr, Hex(0x101114), 1.0);
    cairo_fill(cr);
    const bool whiteLit = frame & 1;
    for (int i = 0; i < 52; ++i)
        WhiteKey(cr, i * kWhiteW, 0, kWhiteW, h, whiteLit);
    // Black keys: A#0 at 26, then per octave of 210 from x 60.
    struct Black
    {
        double x;
        int bit;
    };
    auto drawBlack = [&](double x, int bit) { BlackKey(cr, x, 0, kBlackW, kBlackH, frame & (1 << bit)); };
    drawBlack(26, 1);
    static const Black kOctave[] = {{18, 1}, {56, 2}, {108, 1}, {142, 2}, {176, 1}};
    for (int o = 0; o < 7; ++o)
        for (const Black& b : kOctave)
            drawBlack(60 + o * 210 + b.x, b.bit);
    // Felt strip along the top.
    cairo_pattern_t* felt = cairo_pattern_create_linear(0, 0, 0, 6);
    cairo_pattern_add_color_stop_rgba(felt, 0, 0.45, 0.08, 0.08, 1.0);
    cairo_pattern_add_color_stop_rgba(felt, 1, 0.45, 0.08, 0.08, 0.0);
    cairo_rectangle(cr, 0, 0, image.frameWidth, 6);
    cairo_set_source(cr, felt);
    cairo_fill(cr);
    cairo_pattern_destroy(felt);
}

// The chord-memory keyboard: 37 keys from x 9, white keys 20 wide (y 6..69),
// black keys 10 wide (y 6..45); the control lights keys by drawing over it.
void PaintChordKeyboard(cairo_t* cr, const ArtImage& image, int)
{
    Well(cr, 1, 1, image.frameWidth - 2, image.frameHeight - 2, 5, Hex(0x0B0C0E));
    for (int i = 0; i < 22; ++i)
        WhiteKey(cr, 9 + i * 20, 6, 20, 64, false);
    static const double kBlack[] = {23, 45, 83, 104, 125};
    for (int o = 0; o < 3; ++o)
        for (double x : kBlack)
            BlackKey(cr, x + o * 140, 6, 11, 40, false);
}

// The effect fader knob: a grooved metal cap.
void PaintFader(cairo_t* cr, const ArtImage& image, int)
{
    const double w = image.frameWidth, h = image.frameHeight;
    ButtonCap(cr, 2, 2, w - 4, h - 4, Hex(0xB9BEC6), false, 3);
    cairo_set_line_width(cr, 2.5);
    SetColour(cr, Hex(0x1E2024), 1.0);
    cairo_move_to(cr, w / 2, 5);
    cairo_line_to(cr, w / 2, h - 7);
    cairo_stroke(cr);
}

// Meter bars (2 units high): lit green to amber to red, or unlit.
void PaintMeter(cairo_t* cr, const ArtImage& image, int)
{
    const double w = image.frameWidth, h = image.frameHeight;
    const bool lit = Is(image, "CmnVuMeter");
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, w, 0);
    if (lit)
    {
        cairo_pattern_add_color_stop_rgb(g, 0.0, 0.20, 0.85, 0.45);
        cairo_pattern_add_color_stop_rgb(g, 0.7, 0.55, 0.95, 0.30);
        cairo_pattern_add_color_stop_rgb(g, 0.85, 1.00, 0.75, 0.20);
        cairo_pattern_add_color_stop_rgb(g, 1.0, 1.00, 0.25, 0.20);
    }
    else
    {
        cairo_pattern_add_color_stop_rgb(g, 0, 0.10, 0.16, 0.13);
        cairo_pattern_add_color_stop_rgb(g, 1, 0.18, 0.10, 0.09);
    }
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    // Segment gaps every 8 units.
    for (double x = 7; x < w; x += 8)
    {
        cairo_rectangle(cr, x, 0, 1, h);
        SetColour(cr, Hex(0x0A0B0C), 1.0);
        cairo_fill(cr);
    }
}

// The Compressor's state switches (56 x 48): a row of lamps over a cap, the
// lamp of the state lit; frames state x 2 + pressed.
void PaintFx200Switch(cairo_t* cr, const ArtImage& image, int frame)
{
    const int states = image.frames / 2;
    const int state = frame / 2;
    const bool pressed = frame % 2 == 1;
    const double w = image.frameWidth;
    const double pitch = 11;
    const double x0 = w / 2 - pitch * states / 2 + 1.5;
    for (int s = 0; s < states; ++s)
        Lamp(cr, x0 + s * pitch, 4, 8, 6, palette::kRed, palette::kRedOff, s == state ? 1.0 : 0.0);
    ButtonCap(cr, 8, 16, w - 16, image.frameHeight - 20, palette::kBlackCap, pressed, 4);
}

}  // namespace brevilon::art
