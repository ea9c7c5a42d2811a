// The pictures of our skin art, one painter per picture family. A painter
// draws one frame of a picture into the frame's box at the origin, in page
// units; DrawPicture runs it over every frame of the strip that the art list
// (art_manifest.h) gives for the picture.
#pragma once

#include <cairo.h>

#include "resources/art/art_manifest.h"

namespace brevilon::art {

using FramePainter = void (*)(cairo_t* cr, const ArtImage& image, int frame);

// The painter of a picture of the art list, or null for a name it lacks.
FramePainter FindPainter(const char* name);

// Draws every frame of the picture into cr (page units, origin at the strip's
// top-left corner). False when the picture has no painter.
bool DrawPicture(cairo_t* cr, const ArtImage& image);

// Painters by family (art_controls.cpp, art_fonts.cpp, art_panels.cpp).
void PaintKnob(cairo_t* cr, const ArtImage& image, int frame);
void PaintSelectKnob(cairo_t* cr, const ArtImage& image, int frame);
void PaintPushSwitch(cairo_t* cr, const ArtImage& image, int frame);
void PaintSlideSwitch(cairo_t* cr, const ArtImage& image, int frame);
void PaintButton(cairo_t* cr, const ArtImage& image, int frame);
void PaintLed(cairo_t* cr, const ArtImage& image, int frame);
void PaintWheel(cairo_t* cr, const ArtImage& image, int frame);
void PaintControllerKeyboard(cairo_t* cr, const ArtImage& image, int frame);
void PaintChordKeyboard(cairo_t* cr, const ArtImage& image, int frame);
void PaintFontSheet(cairo_t* cr, const ArtImage& image, int frame);
void PaintFader(cairo_t* cr, const ArtImage& image, int frame);
void PaintMeter(cairo_t* cr, const ArtImage& image, int frame);
void PaintMainBackground(cairo_t* cr, const ArtImage& image, int frame);
void PaintGlobalBackground(cairo_t* cr, const ArtImage& image, int frame);
void PaintAbout(cairo_t* cr, const ArtImage& image, int frame);
void PaintEffectBackground(cairo_t* cr, const ArtImage& image, int frame);
void PaintKinetraBackground(cairo_t* cr, const ArtImage& image, int frame);
void PaintSilk(cairo_t* cr, const ArtImage& image, int frame);
void PaintFx200Switch(cairo_t* cr, const ArtImage& image, int frame);

}  // namespace brevilon::art
