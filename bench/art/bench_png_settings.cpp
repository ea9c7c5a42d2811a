// What the libpng and zlib settings do to decoding the skin: every picture
// of the skin set, decoded one after another on one thread (what a host
// pinned to one core pays when the editor first opens), in these variants:
//
//   0 as shipped, decoded as the product decodes it (checksums checked)
//   1 as shipped, with libpng's CRC and zlib's Adler-32 checks turned off
//   2 re-encoded with zlib level 1, no row filters
//   3 re-encoded with zlib level 9, no row filters
//   4 re-encoded with zlib level 6, every row filter (libpng's default)
//   5 re-encoded with zlib level 9, every row filter
//
// Counters: png_mb, the encoded size of the set; decoded_mb, its pixels.
#include <benchmark/benchmark.h>
#include <png.h>

#include <cstring>
#include <string>
#include <vector>

#include "editor/skin_bitmap_set.h"
#include "platform/sys/resources.h"

namespace {

struct Png
{
    std::vector<unsigned char> bytes;
};

struct Cursor
{
    const unsigned char* data;
    size_t size;
    size_t at;
};

void Read(png_structp png, png_bytep out, size_t count)
{
    auto* c = static_cast<Cursor*>(png_get_io_ptr(png));
    if (count > c->size - c->at)
        png_error(png, "short");
    std::memcpy(out, c->data + c->at, count);
    c->at += count;
}

void Write(png_structp png, png_bytep data, size_t count)
{
    auto* out = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + count);
}

void Flush(png_structp) {}

// Decodes to BGRA rows as the product does; false on any error.
bool Decode(const std::vector<unsigned char>& bytes, bool checks, std::vector<uint32_t>* pixels, int* w, int* h)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info)
        return false;
    std::vector<png_bytep> rows;
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    Cursor cursor{bytes.data(), bytes.size(), 0};
    png_set_read_fn(png, &cursor, Read);
    if (!checks)
    {
        png_set_crc_action(png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
#ifdef PNG_IGNORE_ADLER32
        png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
    }
    png_read_info(png, info);
    png_uint_32 width = 0, height = 0;
    int depth = 0, type = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &type, nullptr, nullptr, nullptr);
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(png);
    if (type == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (depth == 16)
        png_set_strip_16(png);
    if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    if (!(type & PNG_COLOR_MASK_ALPHA))
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_bgr(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    pixels->resize(size_t(width) * height);
    rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y)
        rows[y] = reinterpret_cast<png_bytep>(pixels->data() + size_t(y) * width);
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    *w = int(width);
    *h = int(height);
    return true;
}

// RGBA pixels (from BGRA) encoded with the given zlib level and filters.
std::vector<unsigned char> Encode(const std::vector<uint32_t>& pixels, int w, int h, int level, int filters)
{
    std::vector<unsigned char> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info)
        return out;
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, Write, Flush);
    png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, level);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, filters);
    png_set_bgr(png);
    png_write_info(png, info);
    for (int y = 0; y < h; ++y)
        png_write_row(png, reinterpret_cast<png_const_bytep>(pixels.data() + size_t(y) * w));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// The skin's pictures as shipped, and their decoded size.
const std::vector<Png>& Shipped()
{
    static const std::vector<Png> set = [] {
        std::vector<Png> out;
        for (int32_t id = 0; id < VQ6::kSkinTableSize; ++id)
        {
            const std::string name = std::string(VQ6::SkinImageName(id)) + "_2x";
            const auto res = brevilon::sys::FindResource(brevilon::sys::ModuleResources(), "PNG", name);
            if (res)
                out.push_back(Png{std::vector<unsigned char>(res.data, res.data + res.size)});
        }
        return out;
    }();
    return set;
}

std::vector<Png> Variant(int variant)
{
    if (variant <= 1)
        return Shipped();
    static const int levels[] = {1, 9, 6, 9};
    static const int filters[] = {PNG_FILTER_NONE, PNG_FILTER_NONE, PNG_ALL_FILTERS, PNG_ALL_FILTERS};
    std::vector<Png> out;
    for (const Png& png : Shipped())
    {
        std::vector<uint32_t> pixels;
        int w = 0, h = 0;
        if (Decode(png.bytes, true, &pixels, &w, &h))
            out.push_back(Png{Encode(pixels, w, h, levels[variant - 2], filters[variant - 2])});
    }
    return out;
}

void BM_DecodeSkinPngs(benchmark::State& state)
{
    const int variant = static_cast<int>(state.range(0));
    const std::vector<Png> set = Variant(variant);
    if (set.empty())
    {
        state.SkipWithError("no skin pictures");
        return;
    }
    double encoded = 0.0, decoded = 0.0;
    for (auto _ : state)
    {
        encoded = decoded = 0.0;
        for (const Png& png : set)
        {
            std::vector<uint32_t> pixels;
            int w = 0, h = 0;
            if (!Decode(png.bytes, variant != 1, &pixels, &w, &h))
            {
                state.SkipWithError("a picture did not decode");
                return;
            }
            benchmark::DoNotOptimize(pixels.data());
            encoded += static_cast<double>(png.bytes.size());
            decoded += 4.0 * w * h;
        }
    }
    state.counters["png_mb"] = encoded / (1024.0 * 1024.0);
    state.counters["decoded_mb"] = decoded / (1024.0 * 1024.0);
}
BENCHMARK(BM_DecodeSkinPngs)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

}  // namespace
