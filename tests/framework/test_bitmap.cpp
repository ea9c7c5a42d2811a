/*
 * Tests CTgxBmp, a bitmap of 32-bit 0xAARRGGBB pixels. They cover lock counting and Reset, size
 * limits on Create, whole-number upscaling, tinted copies, exported DIB sections, and PNG decoding
 * from memory, files and named resources. They also cover the choice between plain and double-size
 * skin images, and packed DIB and numbered resources. Inputs are built with helpers such as
 * SetPixels, EncodePng and PngHeaderOnly, and results are read back through Pixels and PixelAt.
 * Several tests check that a failed load leaves the image that was already there.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "framework/TgxBmp.h"
#include "tests/common/temp_home.h"
#include "tests/framework/bitmap_util.h"
#include "tests/framework/png_writer.h"
#include "tests/framework/test_images.h"

namespace {

using namespace brevilon::test;

// Lock is counted: each Lock adds one and returns the same pointer, and only the Unlock that
// brings the count to zero clears scan0.
TEST(TgxBmp, LocksNestAndUnlockAtZeroDoesNothing)
{
    CTgxBmp bmp;
    EXPECT_EQ(bmp.Lock(), nullptr);  // no pixels yet
    EXPECT_EQ(bmp.GetLockCount(), 0);

    ASSERT_TRUE(bmp.Create(3, 2));
    void* first = bmp.Lock();
    ASSERT_NE(first, nullptr);
    // Three pixels of four bytes each give a row of 12 bytes.
    EXPECT_EQ(bmp.GetStride(), 12);
    EXPECT_EQ(bmp.GetBitmapData().width, 3u);
    EXPECT_EQ(bmp.GetBitmapData().height, 2u);
    EXPECT_EQ(bmp.Lock(), first);
    EXPECT_EQ(bmp.GetLockCount(), 2);
    bmp.Unlock();
    EXPECT_EQ(bmp.GetLockCount(), 1);
    EXPECT_EQ(bmp.GetBitmapData().scan0, first);  // still locked
    bmp.Unlock();
    EXPECT_EQ(bmp.GetLockCount(), 0);
    EXPECT_EQ(bmp.GetBitmapData().scan0, nullptr);
    // An Unlock with no lock held leaves the count at zero rather than going negative.
    bmp.Unlock();
    EXPECT_EQ(bmp.GetLockCount(), 0);

    // Reset forgets the size and the locks: nothing to lock afterwards.
    bmp.Lock();
    // Reset drops a held lock along with the pixels, so the count goes straight from 1 to 0.
    bmp.Reset();
    EXPECT_EQ(bmp.GetLockCount(), 0);
    EXPECT_EQ(bmp.GetWidth(), 0);
    EXPECT_EQ(bmp.Lock(), nullptr);
}

TEST(TgxBmp, CreateSizes)
{
    // w and h go to Create; result is its expected return, pixels whether a buffer should exist,
    // and width and height the size expected afterwards.
    struct Case
    {
        int w, h;
        bool result, pixels;
        int width, height;
    } cases[] = {
        {3, 2, true, true, 3, 2},
        {0, 5, true, false, 0, 5},       // an empty image is valid
        {-1, 2, false, false, 0, 0},
        {16385, 1, false, false, 0, 0},  // above the largest side
        {16384, 1, true, true, 16384, 1},
    };
    for (const Case& c : cases)
    {
        CTgxBmp bmp;
        // Each bitmap starts with a 1 x 1 white image, so the failing cases show that a refused
        // Create still clears it to 0 x 0.
        SetPixels(bmp, 1, 1, {0xFFFFFFFF});
        EXPECT_EQ(bmp.Create(c.w, c.h), c.result) << c.w << "x" << c.h;
        EXPECT_EQ(bmp.HasPixels(), c.pixels) << c.w << "x" << c.h;
        EXPECT_EQ(bmp.GetWidth(), c.width);
        EXPECT_EQ(bmp.GetHeight(), c.height);
        EXPECT_EQ(bmp.Lock() != nullptr, c.pixels);
        if (c.pixels)
        {
            // A zero in the last pixel shows that the new buffer is cleared rather than keeping
            // the earlier white pixel.
            EXPECT_EQ(PixelAt(bmp, c.width - 1, c.height - 1), 0u);  // transparent black
            bmp.Unlock();
        }
    }
}

TEST(TgxBmp, UpscaleReplicatesPixels)
{
    const uint32_t A = 0xFF112233, B = 0x80445566;
    CTgxBmp bmp;
    SetPixels(bmp, 2, 1, {A, B});
    // Each pixel becomes a 2 x 2 block, so the 2 x 1 row A B turns into two rows of A A B B.
    bmp.Upscale(2);
    ASSERT_EQ(bmp.GetWidth(), 4);
    ASSERT_EQ(bmp.GetHeight(), 2);
    EXPECT_EQ(Pixels(bmp), (std::vector<uint32_t>{A, A, B, B, A, A, B, B}));

    SetPixels(bmp, 1, 1, {A});
    bmp.Upscale(3);
    EXPECT_EQ(Pixels(bmp), std::vector<uint32_t>(9, A));

    bmp.Upscale(0);  // ignored
    EXPECT_EQ(bmp.GetWidth(), 3);
    SetPixels(bmp, 16000, 1, {});
    // Doubling 16000 gives 32000, past the largest side of 16384 that CreateSizes accepts, so the
    // image keeps its size.
    bmp.Upscale(2);  // would pass the largest side: ignored
    EXPECT_EQ(bmp.GetWidth(), 16000);
}

TEST(TgxBmp, TintedCopyMultipliesEveryByte)
{
    CTgxBmp src;
    SetPixels(src, 3, 2, {0xFFFFFFFF, 0x80402010, 0x00000000,  //
                          0xFF804020, 0xFFFFFFFF, 0x12345678});
    CTgxBmp dst;
    dst.Create(2, 2);

    // Alpha byte 0x80 halves alpha; colour bytes 0xFF keep colour at 255/256.
    dst.TintedCopy(0x80FFFFFF, &src, 0, 0);
    EXPECT_EQ(Pixels(dst), (std::vector<uint32_t>{0x7FFEFEFE, 0x403F1F0F, 0x7F7F3F1F, 0x7FFEFEFE}));

    // Each byte by its own factor; the region starts at (1, 0).
    dst.TintedCopy(0xFF804020, &src, 1, 0);
    EXPECT_EQ(Pixels(dst), (std::vector<uint32_t>{0x7F200802, 0x00000000, 0xFE7F3F1F, 0x111A150F}));

    // Pixels whose source lies outside src become transparent.
    dst.TintedCopy(0xFFFFFFFF, &src, 2, 1);
    EXPECT_EQ(Pixels(dst), (std::vector<uint32_t>{0x11335577, 0, 0, 0}));
    dst.TintedCopy(0xFFFFFFFF, nullptr, 0, 0);  // nothing happens
    EXPECT_EQ(PixelAt(dst, 0, 0), 0x11335577u);
}

TEST(TgxBmp, DibSectionExportsARegionWithZerosOutside)
{
    const uint32_t p0 = 0xFF000001, p1 = 0xFF000002, p2 = 0xFF000003, p3 = 0xFF000004;
    CTgxBmp bmp;
    SetPixels(bmp, 4, 1, {p0, p1, p2, p3});

    // With x = -2 and width 4, the first two columns fall left of the image and read as zero, and
    // the last two take p0 and p1.
    const TgxDibSection* dib = bmp.CreateDibSection(-2, 0, 4, 1);
    ASSERT_NE(dib, nullptr);
    ASSERT_EQ(dib->width, 4);
    ASSERT_EQ(dib->height, 1);
    EXPECT_EQ(std::vector<uint32_t>(dib->bits, dib->bits + 4), (std::vector<uint32_t>{0, 0, p0, p1}));

    // A second section is refused while the first is held; ReleaseDibSection frees it, and a
    // repeat release is harmless.
    EXPECT_EQ(bmp.CreateDibSection(0, 0, 4, 1), nullptr);  // one at a time
    bmp.ReleaseDibSection();
    bmp.ReleaseDibSection();  // without a section: nothing happens

    // Row -1 lies above the image and row 1 below it, so only the middle row has data: columns 2
    // and 3 hold p2 and p3, and column 4 is outside.
    dib = bmp.CreateDibSection(2, -1, 3, 3);
    ASSERT_NE(dib, nullptr);
    EXPECT_EQ(std::vector<uint32_t>(dib->bits, dib->bits + 9), (std::vector<uint32_t>{0, 0, 0, p2, p3, 0, 0, 0, 0}));
    bmp.Reset();  // releases the section
    EXPECT_NE(bmp.CreateDibSection(0, 0, 1, 1), nullptr);
    EXPECT_EQ(bmp.CreateDibSection(0, 0, 0, 1), nullptr) << "no section without area";
}

// ---------------------------------------------------------------- PNG

struct PngCase
{
    // Label printed with a failing expectation, so the case can be identified.
    const char* what;
    PngImageDesc desc;
    // Decoded pixels in 0xAARRGGBB order, row by row.
    std::vector<uint32_t> expected;
};

// Each int is cut to its low byte, so binary and character literals can be mixed in one list.
std::vector<uint8_t> Bytes(std::initializer_list<int> values)
{
    std::vector<uint8_t> out;
    for (int v : values)
        out.push_back(uint8_t(v));
    return out;
}

// add returns a reference into the cases vector. Each block must finish setting palette or
// transparency before the next add, because push_back may reallocate the vector and leave the
// reference dangling.
std::vector<PngCase> PngCases()
{
    std::vector<PngCase> cases;
    auto add = [&](const char* what, int w, int h, int depth, int type, std::vector<uint8_t> rows,
                   std::vector<uint32_t> expected) -> PngImageDesc& {
        PngCase c{what, {}, std::move(expected)};
        c.desc.width = w;
        c.desc.height = h;
        c.desc.bitDepth = depth;
        c.desc.colourType = type;
        c.desc.rows = std::move(rows);
        cases.push_back(std::move(c));
        return cases.back().desc;
    };
    {
        // 2-bit palette, entries 0 and 1 partly transparent, entry 2 opaque.
        PngImageDesc& s = add("palette with transparency", 4, 1, 2, 3, Bytes({0b00011001}),
                         {0x00FF0000, 0x8000FF00, 0xFF0000FF, 0x8000FF00});
        // The 2-bit indices in 0b00011001 are 0, 1, 2, 1. Entry 2 has no alpha in paletteAlpha, so
        // it decodes opaque.
        s.palette = {{{255, 0, 0}}, {{0, 255, 0}}, {{0, 0, 255}}};
        s.paletteAlpha = {0, 128};
    }
    {
        // Indices 1 and 0 pick the second and then the first palette colour, with full alpha.
        PngImageDesc& s = add("8-bit palette, no transparency", 2, 1, 8, 3, Bytes({1, 0}), {0xFF040506, 0xFF010203});
        s.palette = {{{1, 2, 3}}, {{4, 5, 6}}};
    }
    // Colour type 2 is RGB with no alpha channel, so each pixel gets alpha 0xFF.
    add("RGB", 2, 1, 8, 2, Bytes({10, 20, 30, 255, 128, 0}), {0xFF0A141E, 0xFFFF8000});
    {
        PngImageDesc& s = add("RGB with a transparent colour", 2, 1, 8, 2, Bytes({10, 20, 30, 1, 2, 3}),
                         {0x000A141E, 0xFF010203});
        // Only the pixel equal to the transparent colour loses its alpha; its colour bytes are
        // kept.
        s.hasTransparentColour = true;
        s.transparentRgb = {10, 20, 30};
    }
    // Alpha 4 leaves the colour bytes 1, 2, 3 as they are, so the output is straight alpha, not
    // premultiplied.
    add("RGBA", 1, 1, 8, 6, Bytes({1, 2, 3, 4}), {0x04010203});
    add("grey 8-bit", 2, 1, 8, 0, Bytes({77, 255}), {0xFF4D4D4D, 0xFFFFFFFF});
    // The bits 1, 0, 1 give white, black, white; the five bits after them are row padding.
    add("grey 1-bit", 3, 1, 1, 0, Bytes({0b10100000}), {0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF});
    // A 4-bit grey is scaled by 17: 0x5 becomes 0x55 and 0xF becomes 0xFF.
    add("grey 4-bit", 2, 1, 4, 0, Bytes({0x5F}), {0xFF555555, 0xFFFFFFFF});
    {
        PngImageDesc& s = add("grey with a transparent value", 2, 1, 8, 0, Bytes({9, 10}), {0x00090909, 0xFF0A0A0A});
        s.hasTransparentColour = true;
        s.transparentGrey = 9;
    }
    add("grey with alpha", 1, 1, 8, 4, Bytes({100, 50}), {0x32646464});
    add("grey 16-bit keeps the high byte", 2, 1, 16, 0, Bytes({0x12, 0x34, 0xAB, 0xFF}), {0xFF121212, 0xFFABABAB});
    // Each 16-bit channel keeps its high byte: R 0xAB, G 0x01, B 0xFF and A 0x80 give 0x80AB01FF.
    add("RGBA 16-bit", 1, 1, 16, 6, Bytes({0xAB, 0xCD, 0x01, 0x02, 0xFF, 0x00, 0x80, 0x81}), {0x80AB01FF});
    add("RGB 16-bit", 1, 1, 16, 2, Bytes({0x10, 0xFF, 0x20, 0xFF, 0x30, 0xFF}), {0xFF102030});
    {
        std::vector<uint8_t> rows;
        std::vector<uint32_t> expected;
        // Pixel i of the 5 x 5 image holds RGBA (i, 2i, 3i, 255 - i), so any pixel put in the
        // wrong place by the interlace passes shows up.
        for (int i = 0; i < 25; ++i)
        {
            rows.insert(rows.end(), {uint8_t(i), uint8_t(i * 2), uint8_t(i * 3), uint8_t(255 - i)});
            expected.push_back(uint32_t(255 - i) << 24 | uint32_t(i) << 16 | uint32_t(i * 2) << 8 | uint32_t(i * 3));
        }
        PngImageDesc& s = add("interlaced RGBA", 5, 5, 8, 6, rows, expected);
        // The PNG interlace spreads the 25 pixels over several passes, and the decoder must put
        // them back in raster order.
        s.interlaced = true;
    }
    return cases;
}

TEST(TgxBmpPng, DecodesEveryColourTypeToStraightBgra)
{
    for (const PngCase& c : PngCases())
    {
        const std::vector<uint8_t> png = EncodePng(c.desc);
        ASSERT_FALSE(png.empty()) << c.what;
        CTgxBmp bmp;
        ASSERT_TRUE(bmp.LoadPngMemory(png.data(), png.size())) << c.what;
        EXPECT_EQ(bmp.GetWidth(), c.desc.width) << c.what;
        EXPECT_EQ(bmp.GetHeight(), c.desc.height) << c.what;
        EXPECT_EQ(Pixels(bmp), c.expected) << c.what;
    }
}

// A PNG stream of just the signature and a header, for dimensions whose
// pixels are never written.
std::vector<uint8_t> PngHeaderOnly(uint32_t width, uint32_t height)
{
    // The eight signature bytes are followed by the IHDR chunk's length of 13 and its type.
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    auto put32 = [&](uint32_t v) {
        for (int k = 3; k >= 0; --k)
            out.push_back(uint8_t(v >> (8 * k)));
    };
    put32(width);
    put32(height);
    // The three zeros are the compression, filter and interlace methods.
    out.insert(out.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA, not interlaced
    // The CRC covers the chunk type and data: 4 + 13 = 17 bytes starting after the signature and
    // the length.
    put32(uint32_t(crc32(0, out.data() + 12, 17)));
    return out;
}

TEST(TgxBmpPng, DamagedOrHugeStreamsFailAndChangeNothing)
{
    PngImageDesc desc = PngCases()[0].desc;
    const std::vector<uint8_t> good = EncodePng(desc);
    CTgxBmp bmp;
    // Each failure below is checked against this 2 x 1 image, which must survive all of them.
    SetPixels(bmp, 2, 1, {0xFF123456, 0xFF654321});

    // Every truncation of a valid stream fails.
    for (size_t n = 0; n < good.size(); ++n)
    {
        std::vector<uint8_t> cut(good.begin(), good.begin() + n);  // its own block, so overruns are caught
        EXPECT_FALSE(bmp.LoadPngMemory(cut.data(), cut.size())) << "cut at " << n;
    }
    std::vector<uint8_t> damaged = good;
    // A single flipped byte in the middle of the stream must make the load fail.
    damaged[damaged.size() / 2] ^= 0x55;
    EXPECT_FALSE(bmp.LoadPngMemory(damaged.data(), damaged.size())) << "checksum";
    const std::vector<uint8_t> text = Bytes({'n', 'o', 't', ' ', 'p', 'n', 'g', '.', '.', '.'});
    EXPECT_FALSE(bmp.LoadPngMemory(text.data(), text.size()));
    EXPECT_FALSE(bmp.LoadPngMemory(nullptr, 100));
    // The sizes sit just past the limits that ImagesUpToTheCapsDecode accepts: width 4097, height
    // 16385, 4096 x 2049 over 4096 x 2048, and 2897 squared = 8,392,609 over 8,388,608. 0 x 1 has
    // no area at all.
    for (auto [w, h] : {std::pair{20000u, 20000u}, {100000u, 1u}, {16384u, 16384u}, {0u, 1u}, {4097u, 1u},
                        {1u, 16385u}, {4096u, 2049u}, {2897u, 2897u}, {8192u, 8192u}})
    {
        const std::vector<uint8_t> huge = PngHeaderOnly(w, h);
        EXPECT_FALSE(bmp.LoadPngMemory(huge.data(), huge.size())) << w << "x" << h;
    }

    EXPECT_EQ(bmp.GetWidth(), 2);
    EXPECT_EQ(Pixels(bmp), (std::vector<uint32_t>{0xFF123456, 0xFF654321}));
    // The good stream still loads after all the failures, so none of them left the bitmap
    // unusable.
    EXPECT_TRUE(bmp.LoadPngMemory(good.data(), good.size()));
    EXPECT_EQ(bmp.GetWidth(), 4);
}

// The caps refuse what no picture of the editor needs (a header asking for
// more is refused before any row is read, above), yet take the largest ones
// with room to spare: a wide image, a tall frame strip and one of the full
// 8 M pixels decode.
TEST(TgxBmpPng, ImagesUpToTheCapsDecode)
{
    for (auto [w, h] : {std::pair{4096, 1}, {48, 16384}, {4096, 2048}})
    {
        // Every size here reaches at least one limit: the widest row, the tallest strip, or the
        // full 4096 x 2048 area.
        std::vector<uint32_t> argb(size_t(w) * size_t(h), 0xFF204060);
        argb.back() = 0x80FFFFFF;
        const std::vector<uint8_t> png = EncodeRgbaPng(w, h, argb);
        ASSERT_FALSE(png.empty());
        CTgxBmp bmp;
        ASSERT_TRUE(bmp.LoadPngMemory(png.data(), png.size())) << w << "x" << h;
        EXPECT_EQ(bmp.GetWidth(), w);
        EXPECT_EQ(bmp.GetHeight(), h);
    }
}

TEST(TgxBmpPng, LoadsFiles)
{
    TempHome home;
    const std::vector<uint8_t> png = EncodeRgbaPng(2, 1, images::kSkinB);
    auto write = [&](const char* name, size_t bytes) {
        const std::string p = (home.Root() / name).string();
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(bytes));
        return p;
    };
    const std::string path = write("image.png", png.size());
    const std::string cutPath = write("cut.png", 40);

    // A file far larger than any image: refused before it is read (sparse, so
    // it costs no disk space).
    const std::string hugePath = write("huge.png", png.size());
    // The file is grown to 1 GiB, so it has to be refused by its size.
    std::filesystem::resize_file(hugePath, uint64_t(1) << 30);

    // The 8-byte buffer is smaller than the PNG, and the 4096-byte buffer holds it.
    std::vector<uint8_t> small(8), large(4096);
    struct Case
    {
        const char* what;
        const char* path;
        void* buffer;
        // With a null buffer and a size of 0, LoadPngFile reads into storage of its own.
        int64_t size;
        bool result;
    } cases[] = {
        {"own buffer", path.c_str(), nullptr, 0, true},
        {"caller's buffer too small", path.c_str(), small.data(), int64_t(small.size()), true},
        {"caller's buffer", path.c_str(), large.data(), int64_t(large.size()), true},
        {"truncated file", cutPath.c_str(), large.data(), int64_t(large.size()), false},
        {"truncated file, own buffer", cutPath.c_str(), nullptr, 0, false},
        {"oversized file", hugePath.c_str(), nullptr, 0, false},
        {"missing file", "/nonexistent/image.png", nullptr, 0, false},
        {"a folder", home.Root().c_str(), nullptr, 0, false},
        {"no path", nullptr, nullptr, 0, false},
    };
    for (const Case& c : cases)
    {
        CTgxBmp bmp;
        // The caller's 8-byte buffer is too small, yet that load is still expected to succeed,
        // decoding the same pixels as the other successful cases.
        EXPECT_EQ(bmp.LoadPngFile(c.path, c.buffer, c.size), c.result) << c.what;
        if (c.result)
            EXPECT_EQ(Pixels(bmp), images::kSkinB) << c.what;
        else
            EXPECT_FALSE(bmp.HasPixels()) << c.what;
    }
}

// ---------------------------------------------------------------- resources

TEST(TgxBmpResources, PngResourcesByNameIgnoringCase)
{
    CTgxBmp bmp;
    // Lower-case "skina" finds the "SkinA" resource.
    EXPECT_TRUE(bmp.LoadPngResource("skina"));
    EXPECT_EQ(Pixels(bmp), images::kSkinA);
    // Loading a _2x name directly gives the double-size image, 4 pixels wide, with no scaling
    // involved.
    EXPECT_TRUE(bmp.LoadPngResource("SKINA_2x"));
    EXPECT_EQ(bmp.GetWidth(), 4);
    EXPECT_EQ(Pixels(bmp), images::kSkinA2x);

    // The list includes an empty name and a null pointer, and each of these must fail like a name
    // that does not exist.
    for (const char* name : {"NotPng", "Truncated", "Missing", "", static_cast<const char*>(nullptr)})
    {
        EXPECT_FALSE(bmp.LoadPngResource(name)) << (name ? name : "null");
        EXPECT_EQ(Pixels(bmp), images::kSkinA2x) << "a failed load changes nothing";
    }
}

TEST(TgxBmpResources, SkinImagesPreferTheDoubleSizeResource)
{
    // a and b are the two pixels of the 2 x 1 plain SkinB image; doubling it gives two rows of a a
    // b b.
    const uint32_t a = images::kSkinB[0], b = images::kSkinB[1];
    struct Case
    {
        const char* name;
        int width, height;
        std::vector<uint32_t> pixels;
    } cases[] = {
        {"SkinA", 4, 2, images::kSkinA2x},           // "SkinA_2X" wins over "SkinA"
        {"sKiNa", 4, 2, images::kSkinA2x},
        {"SKINB", 4, 2, {a, a, b, b, a, a, b, b}},   // only the plain image: doubled
        {"skinc", 2, 2, images::kSkinC2x},           // only the double-size image
    };
    for (const Case& c : cases)
    {
        CTgxBmp bmp;
        ASSERT_TRUE(TgxLoadSkinImage(&bmp, c.name)) << c.name;
        EXPECT_EQ(bmp.GetWidth(), c.width) << c.name;
        EXPECT_EQ(bmp.GetHeight(), c.height) << c.name;
        EXPECT_EQ(Pixels(bmp), c.pixels) << c.name;
    }
    CTgxBmp bmp;
    // All three calls fail, and the bitmap ends with no pixels.
    EXPECT_FALSE(TgxLoadSkinImage(&bmp, "Missing"));
    EXPECT_FALSE(TgxLoadSkinImage(&bmp, nullptr));
    EXPECT_FALSE(TgxLoadSkinImage(nullptr, "SkinA"));
    EXPECT_FALSE(bmp.HasPixels());
}

TEST(TgxBmpResources, PackedDibResources)
{
    const uint32_t red = 0xFFFF0000, blue = 0xFF0000FF;
    struct Case
    {
        const char* name;
        bool result;
        int width, height;
        std::vector<uint32_t> pixels;
    } cases[] = {
        // Bottom-up rows: the last stored row is the top one.
        {"Dib8", true, 3, 2, {red, red, blue, blue, red, blue}},
        {"dib24", true, 3, 2, {0xFF0C0B0A, 0xFF0F0E0D, 0xFF121110, 0xFF030201, 0xFF060504, 0xFF090807}},
        {"Dib32", true, 2, 2, {0x04030201, 0x08070605, 0x0C0B0A09, 0x100F0E0D}},  // top-down, alpha kept
        {"Dib24Truncated", false, 0, 0, {}},
        {"Dib4", false, 0, 0, {}},
        {"Missing", false, 0, 0, {}},
    };
    for (const Case& c : cases)
    {
        CTgxBmp bmp;
        EXPECT_EQ(bmp.LoadBitmapResource(c.name), c.result) << c.name;
        // A failed load leaves the bitmap at 0 x 0, with no pixels.
        EXPECT_EQ(bmp.GetWidth(), c.width) << c.name;
        EXPECT_EQ(bmp.GetHeight(), c.height) << c.name;
        EXPECT_EQ(Pixels(bmp), c.pixels) << c.name;
    }
}

TEST(TgxBmpResources, NumberedResources)
{
    const std::vector<uint8_t> expected = images::Dib8();
    // A resource is found by its type name and number; its bytes must match the Dib8 image byte
    // for byte.
    const TgxResourceHandle res = TgxLoadResource("AFxB", 400);
    ASSERT_TRUE(res);
    ASSERT_EQ(TgxSizeofResource(res), expected.size());
    EXPECT_EQ(std::memcmp(TgxLockResource(res), expected.data(), expected.size()), 0);

    EXPECT_FALSE(TgxLoadResource("AFxB", 401));
    EXPECT_FALSE(TgxLoadResource("AFxP", 400));
    EXPECT_FALSE(TgxLoadResource(nullptr, 400));
    // Lock and size on the handle of a missing resource give null and 0 rather than failing.
    EXPECT_EQ(TgxLockResource(TgxLoadResource("AFxB", 401)), nullptr);
    EXPECT_EQ(TgxSizeofResource(TgxLoadResource("AFxB", 401)), 0u);
}

}  // namespace
