#include "tests/framework/png_writer.h"

#include <png.h>

#include <csetjmp>

namespace brevilon::test {
namespace {

void Append(png_structp png, png_bytep data, size_t size)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + size);
}

void Flush(png_structp)
{
}

// libpng needs the spec's rows as pointers; written in the C manner around setjmp.
bool Encode(const PngSpec& spec, std::vector<uint8_t>* out, png_bytep* rows)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, out, Append, Flush);
    png_set_IHDR(png, info, spec.width, spec.height, spec.bitDepth, spec.colourType,
                 spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!spec.palette.empty())
    {
        png_color colours[256];
        const int n = int(spec.palette.size());
        for (int i = 0; i < n; ++i)
            colours[i] = png_color{spec.palette[i][0], spec.palette[i][1], spec.palette[i][2]};
        png_set_PLTE(png, info, colours, n);
    }
    if (!spec.paletteAlpha.empty())
        png_set_tRNS(png, info, spec.paletteAlpha.data(), int(spec.paletteAlpha.size()), nullptr);
    if (spec.hasTransparentColour)
    {
        png_color_16 c{};
        c.gray = spec.transparentGrey;
        c.red = spec.transparentRgb[0];
        c.green = spec.transparentRgb[1];
        c.blue = spec.transparentRgb[2];
        png_set_tRNS(png, info, nullptr, 0, &c);
    }
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

std::vector<uint8_t> EncodePng(const PngSpec& spec)
{
    std::vector<uint8_t> out;
    if (spec.width <= 0 || spec.height <= 0 || spec.rows.size() % size_t(spec.height) != 0)
        return out;
    const size_t rowBytes = spec.rows.size() / size_t(spec.height);
    std::vector<uint8_t> copy = spec.rows;
    std::vector<png_bytep> rows(size_t(spec.height));
    for (int y = 0; y < spec.height; ++y)
        rows[size_t(y)] = copy.data() + size_t(y) * rowBytes;
    if (!Encode(spec, &out, rows.data()))
        out.clear();
    return out;
}

std::vector<uint8_t> EncodeRgbaPng(int width, int height, const std::vector<uint32_t>& argb)
{
    PngSpec spec;
    spec.width = width;
    spec.height = height;
    spec.colourType = PNG_COLOR_TYPE_RGBA;
    for (uint32_t p : argb)
    {
        spec.rows.push_back(uint8_t(p >> 16));
        spec.rows.push_back(uint8_t(p >> 8));
        spec.rows.push_back(uint8_t(p));
        spec.rows.push_back(uint8_t(p >> 24));
    }
    return EncodePng(spec);
}

}  // namespace brevilon::test
