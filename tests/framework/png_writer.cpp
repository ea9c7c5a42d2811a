/*
 * Turns a PngImageDesc into a PNG stream held in memory, using libpng. EncodePng checks the sizes
 * and splits a copy of the row bytes into equal rows. Encode then points libpng's output at the
 * result vector and writes the header, an optional palette and transparency chunk, and the image.
 * When libpng reports an error it jumps back to Encode's setjmp, which frees the libpng
 * structures, so EncodePng returns an empty vector. EncodeRgbaPng first turns ARGB words into RGBA
 * bytes.
 */
#include "tests/framework/png_writer.h"

#include <png.h>

#include <csetjmp>

namespace brevilon::test {
namespace {

// libpng's write callback: the I/O pointer is the vector passed to png_set_write_fn, and each
// block is appended to it.
void Append(png_structp png, png_bytep data, size_t size)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + size);
}

// The output is in memory, so there is nothing to flush.
void Flush(png_structp)
{
}

// libpng needs the image rows as pointers; written in the C manner around setjmp.
bool Encode(const PngImageDesc& desc, std::vector<uint8_t>* out, png_bytep* rows)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    // setjmp returns nonzero when a libpng error jumps back here; both paths free whatever was
    // created.
    if (!info || setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, out, Append, Flush);
    png_set_IHDR(png, info, desc.width, desc.height, desc.bitDepth, desc.colourType,
                 desc.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!desc.palette.empty())
    {
        png_color colours[256];
        const int n = int(desc.palette.size());
        for (int i = 0; i < n; ++i)
            colours[i] = png_color{desc.palette[i][0], desc.palette[i][1], desc.palette[i][2]};
        png_set_PLTE(png, info, colours, n);
    }
    if (!desc.paletteAlpha.empty())
        png_set_tRNS(png, info, desc.paletteAlpha.data(), int(desc.paletteAlpha.size()), nullptr);
    if (desc.hasTransparentColour)
    {
        png_color_16 c{};
        c.gray = desc.transparentGrey;
        c.red = desc.transparentRgb[0];
        c.green = desc.transparentRgb[1];
        c.blue = desc.transparentRgb[2];
        // Grey and RGB fields are both filled; the image's colour type decides which one libpng
        // uses.
        png_set_tRNS(png, info, nullptr, 0, &c);
    }
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

std::vector<uint8_t> EncodePng(const PngImageDesc& desc)
{
    std::vector<uint8_t> out;
    // The row width is inferred from the byte count. Example: 16 rows and 768 bytes give 48 bytes
    // per row. A count that does not divide evenly gives an empty result.
    if (desc.width <= 0 || desc.height <= 0 || desc.rows.size() % size_t(desc.height) != 0)
        return out;
    const size_t rowBytes = desc.rows.size() / size_t(desc.height);
    // libpng takes non-const row pointers, so they point into this copy, which lives until Encode
    // returns.
    std::vector<uint8_t> copy = desc.rows;
    std::vector<png_bytep> rows(size_t(desc.height));
    for (int y = 0; y < desc.height; ++y)
        rows[size_t(y)] = copy.data() + size_t(y) * rowBytes;
    if (!Encode(desc, &out, rows.data()))
        out.clear();
    return out;
}

std::vector<uint8_t> EncodeRgbaPng(int width, int height, const std::vector<uint32_t>& argb)
{
    PngImageDesc desc;
    desc.width = width;
    desc.height = height;
    desc.colourType = PNG_COLOR_TYPE_RGBA;
    for (uint32_t p : argb)
    {
        // Example: 0x80112233 becomes the bytes 0x11, 0x22, 0x33, 0x80 (R, G, B, A).
        desc.rows.push_back(uint8_t(p >> 16));
        desc.rows.push_back(uint8_t(p >> 8));
        desc.rows.push_back(uint8_t(p));
        desc.rows.push_back(uint8_t(p >> 24));
    }
    return EncodePng(desc);
}

}  // namespace brevilon::test
