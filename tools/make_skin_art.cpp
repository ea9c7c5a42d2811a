// Build-time generator of our skin art: draws every picture of the art list
// (resources/art/art_manifest.h) with the drawing code of resources/art/ and
// writes one PNG per picture, plus a resource manifest for embed_resources.
//
// Usage: make_skin_art <output folder> <resource manifest> [--scale 1|2] [--jobs N] [--verbose]
//   --scale 2 (the default) draws the double-resolution art that the library
//   embeds, as NAME_2x.png; --scale 1 draws the plain resolution (NAME.png),
//   for previews. Pictures are drawn on N threads (default: up to 4).

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <png.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "resources/art/art_draw.h"
#include "resources/art/art_manifest.h"
#include "resources/art/art_pictures.h"

namespace {

using brevilon::art::ArtImage;

// Every picture once; a name in two lists must have the same row in both.
bool CollectPictures(std::vector<const ArtImage*>& out)
{
    auto add = [&out](const ArtImage& image) {
        for (const ArtImage* seen : out)
        {
            if (std::strcmp(seen->name, image.name) != 0)
                continue;
            if (seen->frameWidth != image.frameWidth || seen->frameHeight != image.frameHeight ||
                seen->frames != image.frames || seen->layout != image.layout)
            {
                std::cerr << "make_skin_art: " << image.name << " has two different rows\n";
                return false;
            }
            return true;
        }
        out.push_back(&image);
        return true;
    };
    for (const ArtImage& i : brevilon::art::kSkinImages)
        if (!add(i))
            return false;
    for (const ArtImage& i : brevilon::art::kBrowserImages)
        if (!add(i))
            return false;
    for (const ArtImage& i : brevilon::art::kEffectImages)
        if (!add(i))
            return false;
    return true;
}

// Writes the surface's pixels (premultiplied native ARGB) as an 8-bit PNG:
// RGB when every pixel is opaque, otherwise RGBA with straight alpha.
bool WritePng(const std::string& path, cairo_surface_t* surface)
{
    cairo_surface_flush(surface);
    const int w = cairo_image_surface_get_width(surface);
    const int h = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    bool opaque = true;
    for (int y = 0; y < h && opaque; ++y)
    {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * stride);
        for (int x = 0; x < w; ++x)
            if ((row[x] >> 24) != 0xFF)
            {
                opaque = false;
                break;
            }
    }
    const int channels = opaque ? 3 : 4;
    std::vector<unsigned char> rows(size_t(w) * h * channels);
    for (int y = 0; y < h; ++y)
    {
        const uint32_t* src = reinterpret_cast<const uint32_t*>(data + size_t(y) * stride);
        unsigned char* dst = rows.data() + size_t(y) * w * channels;
        for (int x = 0; x < w; ++x)
        {
            const uint32_t p = src[x];
            const unsigned a = p >> 24;
            unsigned r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            if (a != 0 && a != 255)
            {
                r = std::min(255u, (r * 255 + a / 2) / a);
                g = std::min(255u, (g * 255 + a / 2) / a);
                b = std::min(255u, (b * 255 + a / 2) / a);
            }
            else if (a == 0)
                r = g = b = 0;
            dst[x * channels + 0] = static_cast<unsigned char>(r);
            dst[x * channels + 1] = static_cast<unsigned char>(g);
            dst[x * channels + 2] = static_cast<unsigned char>(b);
            if (channels == 4)
                dst[x * channels + 3] = static_cast<unsigned char>(a);
        }
    }

    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_compression_level(png, 6);
    // Only the filters that decode fast: the plugin decodes the art at start.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE | PNG_FILTER_SUB | PNG_FILTER_UP);  // level 9 takes five times as long for 5 % less
    png_set_IHDR(png, info, w, h, 8, opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < h; ++y)
        png_write_row(png, rows.data() + size_t(y) * w * channels);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(f) == 0;
}

bool RenderPicture(const ArtImage& image, double scale, const std::string& path)
{
    const int w = int(image.StripWidth() * scale + 0.5);
    const int h = int(image.StripHeight() * scale + 0.5);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
    {
        cairo_surface_destroy(surface);
        return false;
    }
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, scale, scale);
    // The front panel's printing goes into a table beside its picture (page
    // units, one "left top right bottom text" line each): the tests keep the
    // controller map's boxes clear of it.
    const bool labelled = std::strcmp(image.name, "VQ6_Main_Background") == 0;
    std::vector<brevilon::art::LabelBox> labels;
    if (labelled)
        brevilon::art::RecordLabels(&labels);
    const bool drawn = brevilon::art::DrawPicture(cr, image);
    brevilon::art::RecordLabels(nullptr);
    bool ok = drawn && cairo_status(cr) == CAIRO_STATUS_SUCCESS && WritePng(path, surface);
    if (ok && labelled)
    {
        std::ofstream table(path.substr(0, path.rfind('.')) + ".labels", std::ios::trunc);
        for (const brevilon::art::LabelBox& l : labels)
            table << l.left / scale << ' ' << l.top / scale << ' ' << l.right / scale << ' ' << l.bottom / scale << ' '
                  << l.text << '\n';
        ok = static_cast<bool>(table);
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    if (!drawn)
        std::cerr << "make_skin_art: no drawing for " << image.name << "\n";
    return ok;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
    {
        std::cerr << "usage: make_skin_art <output folder> <resource manifest> [--scale 1|2] [--jobs N]\n";
        return 2;
    }
    const std::string folder = argv[1];
    const std::string manifestPath = argv[2];
    double scale = 1.0;  // page units are the double-resolution pixels
    bool plain = false;
    unsigned jobs = std::min(4u, std::max(1u, std::thread::hardware_concurrency()));
    bool verbose = false;
    for (int i = 3; i < argc; ++i)
    {
        const std::string a = argv[i];
        if (a == "--scale" && i + 1 < argc)
        {
            const std::string v = argv[++i];
            plain = v == "1";
            scale = plain ? 0.5 : 1.0;
        }
        else if (a == "--verbose")
            verbose = true;
        else if (a == "--jobs" && i + 1 < argc)
            jobs = unsigned(std::max(1, std::atoi(argv[++i])));
        else
        {
            std::cerr << "make_skin_art: unknown argument " << a << "\n";
            return 2;
        }
    }

    std::vector<const ArtImage*> pictures;
    if (!CollectPictures(pictures))
        return 1;
    // Largest first, so the threads finish together.
    std::stable_sort(pictures.begin(), pictures.end(), [](const ArtImage* a, const ArtImage* b) {
        return int64_t(a->StripWidth()) * a->StripHeight() > int64_t(b->StripWidth()) * b->StripHeight();
    });

    const auto start = std::chrono::steady_clock::now();
    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    std::vector<std::string> paths(pictures.size());
    auto work = [&] {
        for (size_t i = next++; i < pictures.size(); i = next++)
        {
            const ArtImage& image = *pictures[i];
            paths[i] = folder + "/" + image.name + (plain ? "" : brevilon::art::kDoubleResolutionSuffix) + ".png";
            const auto t0 = std::chrono::steady_clock::now();
            const bool ok = RenderPicture(image, scale, paths[i]);
            if (verbose)
                std::printf("  %-40s %6.0f ms\n", image.name,
                            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
            if (!ok)
            {
                std::cerr << "make_skin_art: failed to write " << paths[i] << "\n";
                failed = true;
            }
        }
    };
    std::vector<std::thread> threads;
    for (unsigned t = 1; t < jobs; ++t)
        threads.emplace_back(work);
    work();
    for (std::thread& t : threads)
        t.join();
    // Hand back the font caches, so that a leak check of the tool stays quiet.
    cairo_debug_reset_static_data();
    FcFini();
    if (failed)
        return 1;

    std::ofstream manifest(manifestPath, std::ios::trunc);
    for (size_t i = 0; i < pictures.size(); ++i)
        manifest << "PNG\t" << pictures[i]->name << (plain ? "" : brevilon::art::kDoubleResolutionSuffix) << "\t"
                 << paths[i] << "\n";
    if (!manifest)
    {
        std::cerr << "make_skin_art: cannot write " << manifestPath << "\n";
        return 1;
    }
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("make_skin_art: %zu pictures in %.0f ms\n", pictures.size(), ms);
    return 0;
}
