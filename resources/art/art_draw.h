// The drawing kit of our skin art: one palette, one type family, and the
// shapes every picture is built from (panels, section frames, printed
// labels, knob caps, lamps, buttons). Everything is drawn with cairo in page
// units (the pixels of the double-resolution art); a picture drawn for the
// plain resolution is the same drawing under a 0.5 scale.
//
// The pictures themselves are drawn by the functions of art_pictures.h, one
// per picture family, from the rows of art_manifest.h.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <string>
#include <vector>

namespace brevilon::art {

struct Rgb
{
    double r, g, b;
};

constexpr Rgb Hex(uint32_t rgb)
{
    return {double((rgb >> 16) & 0xFF) / 255.0, double((rgb >> 8) & 0xFF) / 255.0, double(rgb & 0xFF) / 255.0};
}

// The palette: a deep slate panel, pale blue printing (the pages' own text
// colour 0xFFC7DAEE), amber section titles, warm knob caps and bright lamps.
namespace palette {
inline constexpr Rgb kPanel = Hex(0x262A31);
inline constexpr Rgb kPanelLight = Hex(0x2E333B);
inline constexpr Rgb kPanelDark = Hex(0x1C1F24);
inline constexpr Rgb kSectionLine = Hex(0x4B5361);
inline constexpr Rgb kSectionFill = Hex(0x2A2F37);
inline constexpr Rgb kSilk = Hex(0xC7DAEE);
inline constexpr Rgb kSilkDim = Hex(0x8391A3);
inline constexpr Rgb kTitle = Hex(0xE9A948);
inline constexpr Rgb kWell = Hex(0x15171B);
inline constexpr Rgb kLcd = Hex(0x0C171E);
inline constexpr Rgb kLcdText = Hex(0x9FDCFF);
inline constexpr Rgb kLcdLight = Hex(0x5BB8F0);
inline constexpr Rgb kRed = Hex(0xFF4032);
inline constexpr Rgb kRedOff = Hex(0x4A1D1A);
inline constexpr Rgb kBlue = Hex(0x3FB0FF);
inline constexpr Rgb kBlueOff = Hex(0x182C3D);
inline constexpr Rgb kWhiteCap = Hex(0xEDEBE4);
inline constexpr Rgb kBeigeCap = Hex(0xD8C7A0);
inline constexpr Rgb kGrayCap = Hex(0xA7ADB5);
inline constexpr Rgb kYellowCap = Hex(0xE8C23C);
inline constexpr Rgb kBlackCap = Hex(0x2B2D31);
inline constexpr Rgb kRedCap = Hex(0xC8372C);
inline constexpr Rgb kMetal = Hex(0xC9CED6);
}  // namespace palette

// The type family: Liberation Sans (the pages' "Arial"), regular and bold.
inline constexpr const char* kFontFamily = "Liberation Sans";
inline constexpr const char* kMonoFamily = "Liberation Mono";

// Font options that do not depend on the machine's settings, so the same
// fonts give the same pixels.
void SetStableFontOptions(cairo_t* cr);

void SetColour(cairo_t* cr, Rgb c, double alpha = 1.0);
Rgb Mix(Rgb a, Rgb b, double t);     // a + (b - a) t
Rgb Lighter(Rgb c, double amount);   // towards white
Rgb Darker(Rgb c, double amount);    // towards black

void RoundRect(cairo_t* cr, double x, double y, double w, double h, double r);

enum class Align
{
    Left,
    Centre,
    Right,
};
// One line of text with its baseline at y; x is the left edge, the centre or
// the right edge. Answers the text's advance width.
double Text(cairo_t* cr, const std::string& text, double x, double y, double size, Rgb colour, Align align,
            bool bold = true, double alpha = 1.0, const char* family = kFontFamily);
double TextWidth(cairo_t* cr, const std::string& text, double size, bool bold = true,
                 const char* family = kFontFamily);

// The art's own table of its printing: while a list is given (to the calling
// thread), every Text call adds the box its ink covers, in device units of
// the surface drawn on.
struct LabelBox
{
    double left, top, right, bottom;
    std::string text;
};
void RecordLabels(std::vector<LabelBox>* into);

// A panel surface: a faint vertical gradient and a hairline bevel.
void PanelSurface(cairo_t* cr, double x, double y, double w, double h, Rgb base);
// A section frame with its title set into the top line.
void SectionFrame(cairo_t* cr, double x, double y, double w, double h, const std::string& title);
// A recessed dark window (displays, wells) with an inner shadow.
void Well(cairo_t* cr, double x, double y, double w, double h, double r, Rgb fill);
// A display window of the effect panels and the popup: a black bezel round
// the display's dark glass (x, y, w, h is the glass), on which the pages'
// pale text colour reads well.
void DisplayWindow(cairo_t* cr, double x, double y, double w, double h);
// A small printed label centred above (x, y) — the control's top centre.
void SilkAbove(cairo_t* cr, const char* text, double cx, double top, double size = 15.0);

// A knob's printed scale: ticks around (cx, cy) from radius r0 to r1 along
// the framework knob's arc, longer ticks at both ends and the middle.
void KnobScale(cairo_t* cr, double cx, double cy, double r0, double r1, int ticks, Rgb colour);
// A knob cap with its pointer at angle deg (counter-clockwise from +x).
enum class CapStyle
{
    White,
    Beige,
    Gray,
    Black,
};
void KnobCap(cairo_t* cr, double cx, double cy, double radius, double deg, CapStyle style);
// A round or oblong lamp; level 0 is dark, 1 fully lit.
void Lamp(cairo_t* cr, double x, double y, double w, double h, Rgb lit, Rgb dark, double level);

// The colour of a cap style.
Rgb CapColour(CapStyle style);

constexpr double kPi = 3.14159265358979323846;
inline double Rad(double deg)
{
    return deg * kPi / 180.0;
}
// A point at angle deg (counter-clockwise from +x, screen y downwards).
inline double PolarX(double cx, double r, double deg)
{
    return cx + r * __builtin_cos(Rad(deg));
}
inline double PolarY(double cy, double r, double deg)
{
    return cy - r * __builtin_sin(Rad(deg));
}

}  // namespace brevilon::art
