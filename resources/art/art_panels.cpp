// Painters of the backgrounds: the synthesizer's front panel and global page,
// the about picture, the effect panels and the modulation popup, and the
// small printed pieces the edit page lays over its panel. Every label, scale
// and field is placed from the pages' own position tables
// (editor/edit_page_layout.h, editor/global_page_layout.h,
// effects_editor/fx_panel_layout.h), so the printing lines up with the
// controls the pages put there.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "editor/global_page_layout.h"
#include "effects_editor/fx_panel_layout.h"
#include "resources/art/art_draw.h"
#include "resources/art/art_pictures.h"

namespace brevilon::art {

namespace {

using namespace VQ6;

bool Is(const ArtImage& image, const char* name)
{
    return std::strcmp(image.name, name) == 0;
}

const ArtImage& Skin(int id)
{
    return kSkinImages[id];
}

// A title set into a frame's top line at x.
void FrameTitle(cairo_t* cr, double x, double y, const std::string& title)
{
    const double size = 17;
    const double tw = TextWidth(cr, title, size);
    cairo_rectangle(cr, x - 7, y - 3, tw + 14, 6);
    SetColour(cr, palette::kSectionFill, 1.0);
    cairo_fill(cr);
    Text(cr, title, x, y + 6, size, palette::kTitle, Align::Left);
}

// A section's title inside its frame, under the top line.
void InnerTitle(cairo_t* cr, double x, double y, const std::string& title)
{
    Text(cr, title, x + 12, y + 20, 15, palette::kTitle, Align::Left);
}

// A display field behind an edit text of `columns` characters (12 units
// each): dark on the front panel, lit on the global page.
void TextField(cairo_t* cr, const PanelPlace& p, bool lit)
{
    const double w = p.width * 12 + 10;
    if (lit)
    {
        Well(cr, p.x - 5, p.y, w, 24, 4, Hex(0xB3C6D2));
        return;
    }
    Well(cr, p.x - 5, p.y, w, 24, 4, palette::kLcd);
}

// A knob's printed scale from its place and picture.
void ScaleAround(cairo_t* cr, const PanelPlace& p, int ticks = 11)
{
    const ArtImage& img = Skin(p.skin);
    const double s = img.frameWidth;
    const double cx = p.x + s / 2, cy = p.y + s / 2;
    const double r0 = s * 0.42, r1 = s * 0.49;
    KnobScale(cr, cx, cy, r0, r1, ticks, palette::kSilkDim);
}

// Small waveform icons for the selectors' positions.
void WaveIcon(cairo_t* cr, const char* wave, double cx, double cy, double s)
{
    cairo_set_line_width(cr, 2);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    SetColour(cr, palette::kSilk, 1.0);
    const double l = cx - s / 2, r = cx + s / 2, t = cy - s / 3, b = cy + s / 3;
    const std::string w = wave;
    if (w == "TRI")
    {
        cairo_move_to(cr, l, b);
        cairo_line_to(cr, l + s / 4, t);
        cairo_line_to(cr, l + s * 3 / 4, b);
        cairo_line_to(cr, r, t);
    }
    else if (w == "SAW" || w == "SAWDN")
    {
        cairo_move_to(cr, l, t);
        cairo_line_to(cr, l + s / 2, b);
        cairo_line_to(cr, l + s / 2, t);
        cairo_line_to(cr, r, b);
    }
    else if (w == "SAWUP")
    {
        cairo_move_to(cr, l, b);
        cairo_line_to(cr, l + s / 2, t);
        cairo_line_to(cr, l + s / 2, b);
        cairo_line_to(cr, r, t);
    }
    else if (w == "SQR" || w == "PWM")
    {
        cairo_move_to(cr, l, b);
        cairo_line_to(cr, l, t);
        cairo_line_to(cr, cx, t);
        cairo_line_to(cr, cx, b);
        cairo_line_to(cr, r, b);
        cairo_line_to(cr, r, t);
        if (w == "PWM")
        {
            cairo_stroke(cr);
            cairo_set_line_width(cr, 1.5);
            cairo_move_to(cr, cx - 4, cy);
            cairo_line_to(cr, cx + 4, cy);
        }
    }
    else if (w == "PULSE")
    {
        cairo_move_to(cr, l, b);
        cairo_line_to(cr, l, t);
        cairo_line_to(cr, l + s / 4, t);
        cairo_line_to(cr, l + s / 4, b);
        cairo_line_to(cr, r, b);
        cairo_line_to(cr, r, t);
    }
    else if (w == "SH")
    {
        cairo_move_to(cr, l, cy);
        cairo_line_to(cr, l + s / 4, cy);
        cairo_line_to(cr, l + s / 4, t);
        cairo_line_to(cr, cx, t);
        cairo_line_to(cr, cx, b);
        cairo_line_to(cr, l + s * 3 / 4, b);
        cairo_line_to(cr, l + s * 3 / 4, cy - s / 8);
        cairo_line_to(cr, r, cy - s / 8);
    }
    cairo_stroke(cr);
}

void SelectorMarks(cairo_t* cr, const PanelPlace& p, const char* const* waves, int n)
{
    const ArtImage& img = Skin(p.skin);
    const double s = img.frameWidth;
    const double cx = p.x + s / 2, cy = p.y + s / 2;
    for (int i = 0; i < n; ++i)
    {
        const double deg = kSelectorArcStartDeg + kSelectorArcSweepDeg * double(i) / (n - 1);
        cairo_set_line_width(cr, 3);
        SetColour(cr, palette::kSilkDim, 1.0);
        cairo_move_to(cr, PolarX(cx, s * 0.36, deg), PolarY(cy, s * 0.36, deg));
        cairo_line_to(cr, PolarX(cx, s * 0.40, deg), PolarY(cy, s * 0.40, deg));
        cairo_stroke(cr);
        const double reach = n == 4 ? s * 0.52 : s * 0.56;
        const double ix = PolarX(cx, reach, deg), iy = PolarY(cy, reach, deg);
        WaveIcon(cr, waves[i], ix, iy, 14);
    }
}

// The names of a slide switch's positions, beside its detents (highest
// value at the top, as the picture draws them).
void SlideLabels(cairo_t* cr, const PanelPlace& p, const char* const* names, int n, double size = 12)
{
    const ArtImage& img = Skin(p.skin);
    const double travel = img.frameHeight - 12 - 26;
    for (int v = 0; v < n; ++v)
    {
        if (!names[v])
            continue;
        const double py = p.y + 6 + 13 + travel * double(n - 1 - v) / (n - 1);
        Text(cr, names[v], p.x + img.frameWidth + 3, py + size * 0.36, size, palette::kSilk, Align::Left);
    }
}

// The label of a control from its place: above, centred on the picture.
void SilkFor(cairo_t* cr, const PanelPlace& p, double size = 15)
{
    if (!p.silk)
        return;
    SilkAbove(cr, p.silk, p.x + Skin(p.skin).frameWidth / 2.0, p.y, size);
}

// Text with extra space between the letters; answers its width.
double Spaced(cairo_t* cr, const std::string& text, double x, double y, double size, double gap, Rgb colour,
              double alpha = 1.0)
{
    double at = x;
    for (size_t i = 0; i < text.size(); ++i)
    {
        const std::string letter(1, text[i]);
        at += Text(cr, letter, at, y, size, colour, Align::Left, true, alpha) + (i + 1 < text.size() ? gap : 0);
    }
    return at - x;
}

// The front panel's logo: the product name, its baseline at y, and beside it
// an emblem of four oscillator traces, one per oscillator of a voice, the
// fourth brightest.
void Wordmark(cairo_t* cr, double x, double y, double size)
{
    const double w = Spaced(cr, "Brevilon", x, y, size, 1.5, palette::kSilk);
    const double left = x + w + 12, width = 46, top = y - size * 0.66;
    cairo_set_line_width(cr, 2.2);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int k = 0; k < 4; ++k)
    {
        const double cy = top + 3 + k * 5.5;
        SetColour(cr, palette::kTitle, 0.35 + 0.2 * k);
        for (int i = 0; i <= 24; ++i)
        {
            const double t = i / 24.0;
            const double px = left + t * width;
            const double py = cy + 2.6 * std::sin(t * 2 * kPi * (1.5 + 0.5 * k) + k);
            if (i == 0)
                cairo_move_to(cr, px, py);
            else
                cairo_line_to(cr, px, py);
        }
        cairo_stroke(cr);
    }
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
}

// The maker's mark: the name in spaced capitals in a thin rounded frame,
// set into the panel like an engraved badge.
void MakersMark(cairo_t* cr, const PanelArea& a)
{
    const double size = 17, gap = 4;
    double w = 0;
    for (char c : std::string("TROV"))
        w += TextWidth(cr, std::string(1, c), size) + gap;
    w -= gap;
    const double x = a.x + (a.w - w) / 2, base = a.y + a.h / 2 + size * 0.36;
    RoundRect(cr, x - 9, a.y + 3, w + 18, a.h - 6, 5);
    cairo_set_line_width(cr, 1.5);
    SetColour(cr, palette::kSilkDim, 0.8);
    cairo_stroke(cr);
    Spaced(cr, "TROV", x, base + 1, size, gap, {0, 0, 0}, 0.5);  // the engraving's shadow
    Spaced(cr, "TROV", x, base, size, gap, palette::kSilkDim);
}

}  // namespace

void PaintMainBackground(cairo_t* cr, const ArtImage& image, int)
{
    const double W = image.frameWidth, H = image.frameHeight;
    PanelSurface(cr, 0, 0, W, H, palette::kPanel);
    // Wooden-dark end cheeks.
    for (double x : {0.0, W - 30})
    {
        cairo_pattern_t* g = cairo_pattern_create_linear(x, 0, x + 30, 0);
        cairo_pattern_add_color_stop_rgb(g, 0, 0.10, 0.08, 0.07);
        cairo_pattern_add_color_stop_rgb(g, 0.5, 0.20, 0.15, 0.12);
        cairo_pattern_add_color_stop_rgb(g, 1, 0.10, 0.08, 0.07);
        cairo_rectangle(cr, x, 0, 30, H);
        cairo_set_source(cr, g);
        cairo_fill(cr);
        cairo_pattern_destroy(g);
    }

    // Logos.
    // The name's baseline stays above the controller map's boxes of the
    // lamps under it.
    Wordmark(cr, kEditPanelLogoArea.x + 2, kEditPanelLogoArea.y + 24, 32);
    MakersMark(cr, kEditMakerLogoArea);

    // Sections.
    SectionFrame(cr, 64, 104, 256, 386, "");
    FrameTitle(cr, 82, 104, "MG 1");
    FrameTitle(cr, 206, 104, "MG 2");
    // These two titles sit under their frames' top line: the controller
    // map's boxes of the controls above lie across the line.
    SectionFrame(cr, 64, 504, 256, 170, "");
    InnerTitle(cr, 64, 504, "ARPEGGIATOR");
    SectionFrame(cr, 322, 20, 362, 156, "PWM");
    SectionFrame(cr, 322, 184, 362, 306, "VCO MOD");
    SectionFrame(cr, 320, 504, 478, 170, "");
    InnerTitle(cr, 320, 504, "VIRTUAL PATCH");
    SectionFrame(cr, 690, 20, 118, 470, "PITCH");
    const char* vco[] = {"VCO 1", "VCO 2", "VCO 3", "VCO 4"};
    for (int i = 0; i < 4; ++i)
        SectionFrame(cr, 816, 20 + 164 * i + (i >= 2 ? 4 : 0), 484, 156, vco[i]);
    SectionFrame(cr, 1308, 20, 490, 156, "VCF");
    SectionFrame(cr, 1308, 184, 490, 160, "VCF EG");
    SectionFrame(cr, 1308, 352, 490, 160, "VCA EG");
    SectionFrame(cr, 1308, 516, 490, 160, "NOISE  /  PITCH BEND  /  OUTPUT");
    SectionFrame(cr, 938, 876, 452, 132, "KEY ASSIGN");
    SectionFrame(cr, 1392, 876, 288, 132, "");
    SectionFrame(cr, 1684, 876, 114, 132, "");

    // The effect bay behind the two effect panels.
    Well(cr, 52, 680, 1752, 188, 8, palette::kPanelDark);

    // Program display and keyboard bed.
    Well(cr, kEditProgramDisplayArea.x, kEditProgramDisplayArea.y, kEditProgramDisplayArea.w, kEditProgramDisplayArea.h,
         8, palette::kLcd);
    Well(cr, 160, 1052, 1680, 160, 6, Hex(0x121316));

    // Knobs: scale and label.
    for (int i = 0; i < 43; ++i)
    {
        const PanelPlace& p = kEditKnobPlaces[i];
        if (i == 34 || i == 35)
            continue;  // the MG Times knobs share the frequency knobs' places
        ScaleAround(cr, p);
        if (p.skin == kSkinSmallBeigeKnob || i == 42)
            Text(cr, p.silk, p.x + Skin(p.skin).frameWidth / 2.0,
                 p.y + Skin(p.skin).frameHeight + (i == 42 ? 10 : 13), 13, palette::kSilk, Align::Centre);
        else
            SilkFor(cr, p);
    }
    // Selectors.
    static const char* const kVcoWaves[] = {"TRI", "SAW", "PWM", "PULSE"};
    static const char* const kMgWaves[] = {"TRI", "SAWDN", "SAWUP", "SQR", "SH"};
    for (int i = 0; i < 6; ++i)
    {
        const PanelPlace& p = kEditSelectKnobPlaces[i];
        SelectorMarks(cr, p, i < 4 ? kVcoWaves : kMgWaves, i < 4 ? 4 : 5);
    }
    // Push switches.
    for (const PanelPlace& p : kEditSwitchPlaces)
        SilkFor(cr, p, p.y >= 900 ? 12 : 14);
    // Slide switches with their positions.
    for (int i = 0; i < 5; ++i)
    {
        const PanelPlace& p = kEditSlideSwitchPlaces[i];
        SilkFor(cr, p, 13);
        const int n = p.skin == kSkinSlideSwitch3 ? 3 : 2;
        SlideLabels(cr, p, kEditSlideSwitchPositions[i], n, i == 4 ? 11 : 12);
    }
    // Lamps with a label: the word right of the lamp.
    for (const PanelPlace& p : kEditLedPlaces)
        if (p.silk)
            Text(cr, p.silk, p.x + 32, p.y + 15, 12, palette::kSilk, Align::Left);
    // Panel buttons: the word in the clear band above the cap.
    for (const PanelPlace& p : kEditButtonPlaces)
        if (p.silk)
            Text(cr, p.silk, p.x + Skin(p.skin).frameWidth / 2.0, p.y + 15, 12, palette::kSilk, Align::Centre);
    // Edit texts: fields and labels.
    for (int i = 0; i < 37; ++i)
    {
        const PanelPlace& p = kEditTextPlaces[i];
        if (i >= 14 && i <= 25)
            continue;  // the second bank of virtual patches shares the first's fields
        if (i >= 30)
            continue;  // the program display's texts sit in its window
        if (i >= 2 && i <= 13 && i % 3 != 1)
        {
            // Source and destination of a routing: one display row with a divider.
            if (i % 3 == 2)
            {
                const PanelPlace& dest = kEditTextPlaces[i + 1];
                Well(cr, p.x - 5, p.y, dest.x + dest.width * 12 + 5 - (p.x - 5), 24, 4, palette::kLcd);
                cairo_set_line_width(cr, 1);
                SetColour(cr, palette::kSectionLine, 1.0);
                cairo_move_to(cr, dest.x - 4, p.y + 4);
                cairo_line_to(cr, dest.x - 4, p.y + 20);
                cairo_stroke(cr);
            }
        }
        else
            TextField(cr, p, false);
        if (!p.silk)
            continue;
        // Labels clear of the controller map's boxes: the voice count's under
        // its box, the unison count's beside its field, the range's right of
        // the box over its field.
        if (i == 28)
            Text(cr, p.silk, p.x - 4, p.y + 62, 10, palette::kSilk, Align::Left);
        else if (i == 29)
            Text(cr, p.silk, p.x + p.width * 12 + 12, p.y + 37, 9.5, palette::kSilk, Align::Left);
        else if (i == 26)
            Text(cr, p.silk, p.x + 43, p.y - 7, 10, palette::kSilk, Align::Left);
        else
            Text(cr, p.silk, p.x - 4, p.y - 7, 12, palette::kSilk, Align::Left);
    }
    // Wheels.
    for (const PanelPlace& p : kEditWheelPlaces)
        Text(cr, p.silk, p.x + Skin(p.skin).frameWidth / 2.0, p.y - 8, 12, palette::kSilk, Align::Centre);
}

void PaintGlobalBackground(cairo_t* cr, const ArtImage& image, int)
{
    const double W = image.frameWidth, H = image.frameHeight;
    PanelSurface(cr, 0, 0, W, H, palette::kPanel);
    Text(cr, "GLOBAL SETTINGS", 64, 40, 22, palette::kTitle, Align::Left);
    SectionFrame(cr, 64, 64, 588, 536, "VIRTUAL PATCH MIDI");
    SectionFrame(cr, 770, 66, 200, 92, "MASTER TUNE");
    SectionFrame(cr, 660, 196, 530, 86, "SCALE");
    SectionFrame(cr, 660, 330, 530, 124, "MICRO TUNE");
    SectionFrame(cr, 64, 628, 588, 170, "MIDI RECEIVE");
    SectionFrame(cr, 690, 540, 330, 160, "EFFECTS");
    SectionFrame(cr, 1060, 508, 190, 192, "OUTPUT");
    SectionFrame(cr, 1256, 36, 560, 152, "EDITOR");
    SectionFrame(cr, 1256, 266, 560, 572, "CATEGORY NAMES");

    // Master tune: one field around "A4=", the number and "Hz".
    Well(cr, 792, 110, 154, 24, 4, Hex(0xB3C6D2));
    for (int i = 3; i < 37; ++i)
    {
        const PanelPlace& p = kGlobalTextPlaces[i];
        TextField(cr, p, true);
        if (!p.silk)
            continue;
        const double size = i >= 5 && i <= 16 ? 13 : 12;
        Text(cr, p.silk, p.x - 4, p.y - 7, size, palette::kSilk, Align::Left);
    }
    for (int i = 0; i < 15; ++i)
    {
        const PanelPlace& p = kGlobalSlideSwitchPlaces[i];
        SilkFor(cr, p, 12);
        if (i < 4)
            SlideLabels(cr, p, kGlobalPolarityPositions, 2);
        else if (i < 14)
            SlideLabels(cr, p, kGlobalOnOffPositions, 2);
        else
        {
            const ArtImage& img = Skin(p.skin);
            const double travel = img.frameHeight - 12 - 26;
            for (int v = 0; v < 4; ++v)
                Text(cr, kGlobalOutputGainPositions[v], p.x + img.frameWidth + 3,
                     p.y + 19 + travel * double(3 - v) / 3 + 4, 12, palette::kSilk, Align::Left);
        }
    }
}

void PaintAbout(cairo_t* cr, const ArtImage& image, int)
{
    const double W = image.frameWidth, H = image.frameHeight;
    RoundRect(cr, 0, 0, W, H, 18);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, H);
    cairo_pattern_add_color_stop_rgb(g, 0, 0.17, 0.19, 0.23);
    cairo_pattern_add_color_stop_rgb(g, 1, 0.08, 0.09, 0.11);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    // A warm glow behind the name.
    cairo_pattern_t* glow = cairo_pattern_create_radial(W / 2, 300, 20, W / 2, 300, 460);
    cairo_pattern_add_color_stop_rgba(glow, 0, 0.91, 0.66, 0.28, 0.22);
    cairo_pattern_add_color_stop_rgba(glow, 1, 0.91, 0.66, 0.28, 0.0);
    cairo_rectangle(cr, 0, 0, W, H);
    cairo_set_source(cr, glow);
    cairo_fill(cr);
    cairo_pattern_destroy(glow);
    // Four oscillator traces, one per voice of the stack.
    for (int k = 0; k < 4; ++k)
    {
        cairo_set_line_width(cr, 2.5);
        const Rgb c = Mix(palette::kLcdLight, palette::kTitle, k / 3.0);
        SetColour(cr, c, 0.55);
        for (int x = 60; x <= W - 60; x += 2)
        {
            const double t = (x - 60) / (W - 120);
            const double env = std::sin(t * kPi);
            const double ph = t * (6 + k * 1.5) * 2 * kPi + k;
            double v = 0;
            switch (k)
            {
            case 0: v = std::sin(ph); break;
            case 1: v = 2 * std::fabs(std::fmod(ph / (2 * kPi), 1.0) * 2 - 1) - 1; break;
            case 2: v = std::fmod(ph / (2 * kPi), 1.0) * 2 - 1; break;
            default: v = std::sin(ph) + 0.3 * std::sin(3 * ph); break;
            }
            const double y = 470 + k * 9 + v * 34 * env;
            if (x == 60)
                cairo_move_to(cr, x, y);
            else
                cairo_line_to(cr, x, y);
        }
        cairo_stroke(cr);
    }
    Text(cr, "Brevilon", W / 2, 330, 150, palette::kSilk, Align::Centre);
    Text(cr, "POLYPHONIC SYNTHESIZER", W / 2, 390, 26, palette::kTitle, Align::Centre);
    Text(cr, "4 OSCILLATORS  \xC2\xB7  128 VOICES  \xC2\xB7  2 EFFECT UNITS", W / 2, 430, 17, palette::kSilkDim,
         Align::Centre);
    // The version line is drawn by the page at (579, 612): that band stays clear.
    Text(cr, "TROV", 60, H - 50, 30, palette::kSilkDim, Align::Left);
    cairo_set_line_width(cr, 2);
    SetColour(cr, palette::kSectionLine, 1.0);
    RoundRect(cr, 1, 1, W - 2, H - 2, 18);
    cairo_stroke(cr);
}

namespace {

using namespace fxlayout;

// The common part of every effect panel: surface, on/off lamp label, type
// display window, dry/wet knob, the two gain faders with their meters.
void EffectCommon(cairo_t* cr, double W, double H)
{
    RoundRect(cr, 1, 1, W - 2, H - 2, 8);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, H);
    cairo_pattern_add_color_stop_rgb(g, 0, 0.19, 0.21, 0.25);
    cairo_pattern_add_color_stop_rgb(g, 1, 0.14, 0.15, 0.18);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    cairo_set_line_width(cr, 2);
    SetColour(cr, palette::kSectionLine, 1.0);
    cairo_stroke(cr);
    // Divider between the common part and the type's own controls.
    cairo_set_line_width(cr, 2);
    SetColour(cr, {0, 0, 0}, 0.4);
    cairo_move_to(cr, kTypeAreaLeft - 8, 10);
    cairo_line_to(cr, kTypeAreaLeft - 8, H - 10);
    cairo_stroke(cr);
    SetColour(cr, {1, 1, 1}, 0.06);
    cairo_move_to(cr, kTypeAreaLeft - 6, 10);
    cairo_line_to(cr, kTypeAreaLeft - 6, H - 10);
    cairo_stroke(cr);

    Text(cr, "ON / OFF", kCommonOnOffLed.x + 32, kCommonOnOffLed.y + 21, 12, palette::kSilk, Align::Left);
    // Type display: a dark display window, so the pages' pale text reads on it.
    const Place& d = kCommonTypeDisplay;
    DisplayWindow(cr, d.x - 2, d.y - 1, d.w + 4, d.h + 2);
    // Dry/wet.
    const Place& k = kCommonDryWetKnob;
    Text(cr, k.silk, k.x + k.w / 2.0, k.y - 5, 11, palette::kSilk, Align::Centre);
    // Faders: slot, scale and label; meters above each.
    for (int i = 0; i < 2; ++i)
    {
        const Place& f = kCommonFaders[i];
        const double cy = f.y + f.h / 2.0;
        Well(cr, f.x + 8, cy - 3, kFaderTravel - 16, 6, 3, palette::kWell);
        for (int t = 0; t <= 10; ++t)
        {
            const double x = f.x + f.w / 2.0 + (kFaderTravel - f.w) * t / 10.0;
            cairo_set_line_width(cr, t % 5 == 0 ? 2 : 1);
            SetColour(cr, palette::kSilkDim, 0.8);
            cairo_move_to(cr, x, cy + 9);
            cairo_line_to(cr, x, cy + (t % 5 == 0 ? 15 : 12));
            cairo_stroke(cr);
        }
        Text(cr, f.silk, f.x - 6, cy + 4, 11, palette::kSilk, Align::Right);
        const Place& m = kCommonMeters[i * 2];
        Well(cr, m.x - 2, m.y - 2, m.w + 4, 8, 2, Hex(0x08090A));
    }
}

void EffectPlace(cairo_t* cr, const Place& p)
{
    const double size = 11;
    switch (p.kind)
    {
    case kKnob:
    {
        const double c = kKnobSize / 2.0;
        KnobScale(cr, p.x + c, p.y + c, 27, 31, 11, palette::kSilkDim);
        if (p.silk)
            Text(cr, p.silk, p.x + c, p.y - 3, size, palette::kSilk, Align::Centre);
        return;
    }
    case kAmountKnob:
        if (p.silk)
            Text(cr, p.silk, p.x + kAmountKnobSize / 2.0, p.y - 1, size, palette::kSilk, Align::Centre);
        return;
    case kLed:
        return;  // placed by the panel's own rule below
    case kEqGraph:
    case kMultiTap:
        Well(cr, p.x - 2, p.y - 2, p.w + 4, p.h + 4, 5, Hex(0x0A1116));
        return;
    case kLcd:
        DisplayWindow(cr, p.x - 1, p.y - 1, p.w + 2, p.h + 2);
        if (p.silk)
            Text(cr, p.silk, p.x + p.w / 2.0, p.y - 6, size, palette::kSilk, Align::Centre);
        return;
    default:
        if (p.silk)
        {
            const double w = p.w ? p.w : 56;
            Text(cr, p.silk, p.x + w / 2.0, p.y - 5, size, palette::kSilk, Align::Centre);
        }
        return;
    }
}

// Lamp labels: right of the lamp, except where the panel is too tight.
void EffectLedLabel(cairo_t* cr, const char* panel, const Place& p)
{
    if (!p.silk)
        return;
    const std::string name = panel;
    const std::string silk = p.silk;
    const double size = 11;
    const double lampCx = p.x + 16, lampCy = p.y + 16;
    if (name == "VQ6_Effect_Background_FbReverb" || silk == "SC")
        Text(cr, silk, lampCx, lampCy + 20, size, palette::kSilk, Align::Centre);
    else if (silk == "WAH")
        Text(cr, silk, p.x + 6, lampCy + 4, size, palette::kSilk, Align::Right);
    else
        Text(cr, silk, p.x + 30, lampCy + 4, size, palette::kSilk, Align::Left);
}

}  // namespace

void PaintEffectBackground(cairo_t* cr, const ArtImage& image, int)
{
    const double W = image.frameWidth, H = image.frameHeight;
    EffectCommon(cr, W, H);
    if (Is(image, "VQ6_Effect1_Common_Background2") || Is(image, "VQ6_Effect2_Common_Background2"))
    {
        // The empty slot: a dashed bay with an arrow back to the type
        // display and what to do.
        const char* slot = Is(image, "VQ6_Effect1_Common_Background2") ? "EFFECT 1" : "EFFECT 2";
        const double l = kTypeAreaLeft + 14, t = 18, r = W - 16, b = H - 18;
        RoundRect(cr, l, t, r - l, b - t, 10);
        const double dash[] = {8, 6};
        cairo_set_dash(cr, dash, 2, 0);
        cairo_set_line_width(cr, 2);
        SetColour(cr, palette::kSilkDim, 0.45);
        cairo_stroke(cr);
        cairo_set_dash(cr, nullptr, 0, 0);
        const double cx = (l + r) / 2, cy = H / 2;
        // The arrow, pointing left at the type display.
        cairo_set_line_width(cr, 4);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        SetColour(cr, palette::kTitle, 0.9);
        const double ax = l + 40;
        cairo_move_to(cr, ax + 46, cy);
        cairo_line_to(cr, ax, cy);
        cairo_move_to(cr, ax + 14, cy - 14);
        cairo_line_to(cr, ax, cy);
        cairo_line_to(cr, ax + 14, cy + 14);
        cairo_stroke(cr);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
        const double tx = cx + 30;
        Text(cr, std::string(slot) + "  \xC2\xB7  EMPTY", tx, cy - 8, 18, palette::kTitle, Align::Centre);
        Text(cr, "Click the type display to choose an effect", tx, cy + 20, 15, palette::kSilk, Align::Centre, false);
        return;
    }
    for (const PanelLayout& panel : kPanels)
    {
        if (!Is(image, panel.background))
            continue;
        for (int i = 0; i < panel.count; ++i)
        {
            EffectPlace(cr, panel.places[i]);
            if (panel.places[i].kind == kLed)
                EffectLedLabel(cr, panel.background, panel.places[i]);
        }
    }
}

// The modulation popup (200 x 182): a raised card with a source display and,
// in the "with amount" pictures, the amount field; a notch on the side that
// faces the knob it belongs to.
void PaintKinetraBackground(cairo_t* cr, const ArtImage& image, int)
{
    const double W = image.frameWidth, H = image.frameHeight;
    const bool withAmount = std::strstr(image.name, "NoAmt") == nullptr;
    RoundRect(cr, 2, 2, W - 4, H - 4, 10);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, H);
    cairo_pattern_add_color_stop_rgb(g, 0, 0.23, 0.25, 0.30);
    cairo_pattern_add_color_stop_rgb(g, 1, 0.15, 0.16, 0.19);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    cairo_set_line_width(cr, 2);
    SetColour(cr, palette::kTitle, 0.8);
    cairo_stroke(cr);
    // The pointer towards the knob is the popup's own: it knows the side.
    Text(cr, "MODULATION", 36, 22, 14, palette::kTitle, Align::Left);
    Text(cr, "SOURCE", 16, 76, 12, palette::kSilk, Align::Left);
    DisplayWindow(cr, 15, 83, 152, 22);
    cairo_move_to(cr, 176, 90);
    cairo_line_to(cr, 186, 90);
    cairo_line_to(cr, 181, 97);
    cairo_close_path(cr);
    SetColour(cr, palette::kSilk, 1.0);
    cairo_fill(cr);
    if (withAmount)
    {
        Text(cr, "AMOUNT", 16, 140, 12, palette::kSilk, Align::Left);
        Well(cr, 12, 146, 174, 28, 4, palette::kLcd);
    }
}

// Small printed pieces the edit page lays over its panel.
void PaintSilk(cairo_t* cr, const ArtImage& image, int)
{
    const double W = image.frameWidth, H = image.frameHeight;
    if (Is(image, "VQ6_VirtualPatch_1234") || Is(image, "VQ6_VirtualPatch_5678"))
    {
        const int first = Is(image, "VQ6_VirtualPatch_1234") ? 1 : 5;
        for (int i = 0; i < 4; ++i)
        {
            const double cy = kEditTextPlaces[2 + 3 * i].y - kEditVirtualPatchNumbersPlace.y + 12;
            RoundRect(cr, 4, cy - 10, 22, 20, 4);
            SetColour(cr, palette::kTitle, first == 1 ? 0.9 : 0.6);
            cairo_fill(cr);
            Text(cr, std::to_string(first + i), 15, cy + 6, 15, Hex(0x1E2024), Align::Centre);
        }
        return;
    }
    if (Is(image, "SilkKnobScaleTimes"))
    {
        Text(cr, "NOTE", W - 4, H / 2 + 5, 13, palette::kSilk, Align::Right);
        return;
    }
    if (Is(image, "SilkDisabledHold"))
    {
        RoundRect(cr, 1, 1, W - 2, H - 2, 5);
        SetColour(cr, palette::kRed, 0.35);
        cairo_fill(cr);
        Text(cr, "HOLD OFF IN ARP", W / 2, H / 2 + 4, 11, palette::kWhiteCap, Align::Centre);
    }
}

}  // namespace brevilon::art
