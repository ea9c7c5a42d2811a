// Drawing contexts. Every picture of an editor is drawn through one:
// CTgxDrawContext draws into a window (a platform window surface),
// CTgxOffscreenContext into a CTgxBmp, which every layer owns as its image.
//
// Coordinates put pixel centres on integers: FillRect (x, y, w, h) covers
// exactly the pixels x .. x + w - 1, while shapes given by float edges, such as
// FillRoundRect, meet pixel centres on those edges and are softened there.
// Angles are in radians. Colours are 32-bit ARGB (0xAARRGGBB).
#pragma once

#include <cstdint>
#include <string>

#include "framework/TgxBmp.h"
#include "framework/TgxRect.h"
#include "platform/gfx/gfx.h"

namespace brevilon::gfx {
class WindowSurface;
}

// A proportional bitmap font: a strip of 128 glyphs of glyphHeight rows each,
// stacked vertically, with the drawn width and the advance of each glyph.
struct TgxBitmapFont
{
    CTgxBmp* strip;
    int32_t width[128];
    int32_t advance[128];
    int32_t glyphHeight;
    int32_t textHeight;

    // Sum of the advances of the string's characters; 0 for a null font.
    // Characters outside 0..127 count 0.
    static int32_t TextWidth(const TgxBitmapFont* font, const char* text);
};
static_assert(sizeof(TgxBitmapFont) == 1040);

// Where DrawTextAligned puts the layout origin of a text measured tw x th in
// the box (x, y, w, h): centred vertically; centred (align 0), right aligned
// (2) or left aligned (any other value) horizontally. Halves truncate.
TgxPoint TgxAlignText(int32_t x, int32_t y, int32_t w, int32_t h, int32_t tw, int32_t th, int32_t align);

// Font size in pixels for a size in points: size x 4/3, divided by the DPI
// scale when asked to.
float TgxFontPixelSize(float size, bool divideByDpi);

class CTgxDrawContext
{
public:
    // Draws into the window behind surface (borrowed; null: draws nothing).
    // Shapes replace the pixels they cover, without smoothing.
    explicit CTgxDrawContext(brevilon::gfx::WindowSurface* surface);
    virtual ~CTgxDrawContext();

    CTgxDrawContext(const CTgxDrawContext&) = delete;
    CTgxDrawContext& operator=(const CTgxDrawContext&) = delete;

    virtual void MoveTo(int32_t x, int32_t y);
    virtual void MoveTo(float x, float y);
    // A line with the pen from the current point; (x, y) becomes the current point.
    virtual void LineTo(int32_t x, int32_t y);
    virtual void LineTo(float x, float y);

    virtual void ClearRect(const TgxRect& rect);
    virtual void ClearRect(int32_t x, int32_t y, int32_t w, int32_t h);
    virtual void ClearRect(float x, float y, float w, float h);
    // FillRoundRect (left, top, width, height, 0): edges on pixel centres.
    virtual void FillRect(const TgxRect& rect);
    // Exactly the pixels x .. x + w - 1, y .. y + h - 1.
    virtual void FillRect(int32_t x, int32_t y, int32_t w, int32_t h);
    virtual void FillRoundRect(float x, float y, float w, float h, float radius);
    virtual void DrawRect(const TgxRect& rect);
    virtual void DrawRect(int32_t x, int32_t y, int32_t w, int32_t h);
    virtual void DrawRoundRect(float x, float y, float w, float h, float radius);
    virtual void FillCircle(float cx, float cy, float r);
    virtual void DrawCircle(float cx, float cy, float r);
    // start counts counter-clockwise from the positive x axis; a positive
    // sweep runs clockwise on screen.
    virtual void FillPie(float cx, float cy, float r, float start, float sweep);
    // start and end count clockwise on screen; the sweep end - start runs
    // clockwise when positive is true, else it is negated.
    virtual void FillPieFromTo(float cx, float cy, float r, float start, float end, bool positive);
    virtual void DrawArc(float cx, float cy, float r, float start, float sweep);
    virtual void DrawArcFromTo(float cx, float cy, float r, float start, float end, bool positive);
    // Makes the pixels whose centres lie in the pie transparent.
    virtual void ClearPie(float cx, float cy, float r, float start, float sweep);
    virtual void ClearPieFromTo(float cx, float cy, float r, float start, float end, bool positive);
    virtual void DrawBitmap(const TgxRect& rect, CTgxBmp* bmp, int32_t srcX, int32_t srcY);
    virtual void DrawBitmap(int32_t x, int32_t y, int32_t w, int32_t h, CTgxBmp* bmp, int32_t srcX, int32_t srcY);
    virtual void DrawBitmapAlpha(const TgxRect& rect, CTgxBmp* bmp, float opacity, int32_t srcX, int32_t srcY);
    virtual void DrawBitmapAlpha(int32_t x, int32_t y, int32_t w, int32_t h, CTgxBmp* bmp, float opacity,
                                 int32_t srcX, int32_t srcY);
    // Per byte the larger of destination and source where the source is not
    // transparent (offscreen only).
    virtual void Lighten(int32_t x, int32_t y, int32_t w, int32_t h, CTgxBmp* bmp, int32_t srcX, int32_t srcY);

    void SetFillColour(uint32_t argb) { m_fillColour = argb; }
    void SetPenColour(uint32_t argb) { m_penColour = argb; }
    void SetPenWidth(float width) { m_fPenWidth = width; }
    uint32_t GetFillColour() const { return m_fillColour; }
    uint32_t GetPenColour() const { return m_penColour; }
    float GetPenWidth() const { return m_fPenWidth; }

    // One line of text measured and placed in the box (TgxAlignText).
    virtual void DrawTextAligned(int32_t x, int32_t y, int32_t w, int32_t h, const std::string& text,
                                 const std::string& fontName, float size, uint32_t colour, int32_t align);
    // Text with the top-left corner of its line at (x, y).
    virtual void DrawTextAt(float x, float y, const std::string& text, const std::string& fontName, float size,
                            uint32_t colour);
    // Width and height of the text's box, truncated.
    virtual void MeasureText(int32_t out[2], const std::string& text, const std::string& fontName, float size,
                             bool divideByDpi);
    // Monospaced bitmap text: glyph c is the strip's row glyphH x c (glyphW 0:
    // the strip's width, glyphH 0: its height / 128). Characters outside the
    // strip draw nothing; every character advances x by glyphW.
    void DrawFixedText(int32_t x, int32_t y, const char* text, int32_t length, CTgxBmp* strip, int32_t glyphW,
                       int32_t glyphH);
    // Proportional bitmap text tinted with colour, cut off after maxWidth pixels
    // of advance. Characters outside 0..127 are skipped.
    void DrawBitmapFontText(int32_t x, int32_t y, const char* text, int32_t maxWidth, const TgxBitmapFont* font,
                            uint32_t colour);

protected:
    // For CTgxOffscreenContext: no window surface; shapes are anti-aliased and
    // blend over what is there.
    CTgxDrawContext();

    virtual void ClearRectImpl(float x, float y, float w, float h);
    virtual void FillRectImpl(float x, float y, float w, float h);
    virtual void BlitBitmap(int32_t x, int32_t y, int32_t w, int32_t h, CTgxBmp* bmp, int32_t srcX, int32_t srcY);
    virtual void BlitBitmapAlpha(int32_t x, int32_t y, int32_t w, int32_t h, CTgxBmp* bmp, float opacity,
                                 int32_t srcX, int32_t srcY);

    // The pixels of the target for one drawing operation; EndTarget gets the
    // part that may have changed.
    virtual bool BeginTarget(brevilon::gfx::Surface* out);
    virtual void EndTarget(const brevilon::gfx::Box& changed);

    bool m_bAntialias = false;   // smoothing of shapes (text is always smoothed)
    bool m_bCopyMode = true;     // shapes replace pixels instead of blending

private:
    enum class ShapeOp
    {
        Fill,
        Stroke,
        Clear,
    };
    void DrawPath(ShapeOp op, const brevilon::gfx::Path& path);
    void Pie(ShapeOp op, float cx, float cy, float r, float gdiStart, float gdiSweep, bool shifted);
    void Text(float x, float y, const std::string& text, const std::string& fontName, float pixelSize,
              uint32_t colour);

    brevilon::gfx::WindowSurface* m_pSurface = nullptr;
    float m_fCurX = 0.0f;
    float m_fCurY = 0.0f;
    uint32_t m_fillColour = 0xFF000000u;
    uint32_t m_penColour = 0xFF000000u;
    float m_fPenWidth = 1.0f;
};

class CTgxOffscreenContext : public CTgxDrawContext
{
public:
    // Creates and owns a w x h image.
    CTgxOffscreenContext(int32_t w, int32_t h);
    // Draws into a lent image, which it never deletes.
    explicit CTgxOffscreenContext(CTgxBmp* bmp);
    ~CTgxOffscreenContext() override;

    void Lighten(int32_t x, int32_t y, int32_t w, int32_t h, CTgxBmp* bmp, int32_t srcX, int32_t srcY) override;

    // Moves the pixels of the area (clipped to the image) by (dx, dy); the
    // destination is clipped to the image, the uncovered strip keeps its pixels.
    virtual void ScrollRect(const TgxRect& area, int32_t dx, int32_t dy);
    // target's DrawBitmap (x, y, w, h, this image, srcX, srcY).
    virtual void DrawTo(CTgxDrawContext* target, int32_t x, int32_t y, int32_t w, int32_t h, int32_t srcX,
                        int32_t srcY);
    virtual void DrawAllTo(CTgxDrawContext* target);

    // Re-creates the image at the new size; its contents are lost.
    bool Resize(int32_t w, int32_t h);
    CTgxBmp* GetBitmap() const { return m_pBitmap; }
    int32_t GetWidth() const { return m_pBitmap ? m_pBitmap->GetWidth() : 0; }
    int32_t GetHeight() const { return m_pBitmap ? m_pBitmap->GetHeight() : 0; }

protected:
    void ClearRectImpl(float x, float y, float w, float h) override;
    void BlitBitmap(int32_t x, int32_t y, int32_t w, int32_t h, CTgxBmp* bmp, int32_t srcX, int32_t srcY) override;
    void BlitBitmapAlpha(int32_t x, int32_t y, int32_t w, int32_t h, CTgxBmp* bmp, float opacity, int32_t srcX,
                         int32_t srcY) override;
    bool BeginTarget(brevilon::gfx::Surface* out) override;
    void EndTarget(const brevilon::gfx::Box& changed) override;

private:
    CTgxBmp* m_pBitmap = nullptr;
    bool m_bOwnsBitmap = false;
};
