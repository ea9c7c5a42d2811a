// Images and data from the module's resource table.

#include <cstdlib>
#include <cstring>
#include <string>

#include "framework/TgxBmp.h"
#include "framework/TgxUtil.h"

namespace {

using brevilon::sys::FindResource;
using brevilon::sys::ModuleResources;

// The header of a packed DIB: little-endian, as stored in bitmap resources.
struct TgxBitmapInfoHeader
{
    uint32_t biSize;
    int32_t biWidth;
    int32_t biHeight;  // positive: rows bottom-up; negative: top-down
    uint16_t biPlanes;
    uint16_t biBitCount;
    uint32_t biCompression;
    uint32_t biSizeImage;
    int32_t biXPelsPerMeter;
    int32_t biYPelsPerMeter;
    uint32_t biClrUsed;
    uint32_t biClrImportant;
};
static_assert(sizeof(TgxBitmapInfoHeader) == 40, "BITMAPINFOHEADER is 40 bytes");

// The only compression value accepted: uncompressed pixels.
constexpr uint32_t kBiRgb = 0;

// Converts a packed DIB into B, G, R, A words of w x h; null with the failure
// text in *error.
uint32_t* ConvertPackedDib(const unsigned char* data, size_t size, int32_t* w, int32_t* h, const char** error)
{
    TgxBitmapInfoHeader hdr;
    if (size < sizeof hdr)
        return *error = "The bitmap resource is too short.", nullptr;
    std::memcpy(&hdr, data, sizeof hdr);
    // biSize may exceed 40 for longer header versions; the colour table starts right after it,
    // wherever that is.
    if (hdr.biSize < sizeof hdr || hdr.biSize > size)
        return *error = "The bitmap resource is too short.", nullptr;
    const bool topDown = hdr.biHeight < 0;
    // Negating in 64 bits keeps a biHeight of INT32_MIN from overflowing.
    const int64_t height = topDown ? -int64_t(hdr.biHeight) : int64_t(hdr.biHeight);
    const int64_t width = hdr.biWidth;
    if (width <= 0 || height <= 0 || width > kTgxBmpMaxSide || height > kTgxBmpMaxSide)
        return *error = "Failed to create Bitmap object.", nullptr;
    const unsigned bits = hdr.biBitCount;
    if (hdr.biCompression != kBiRgb || (bits != 8 && bits != 24 && bits != 32))
        return *error = "The bitmap format is not supported.", nullptr;
    // The colour table: 256 entries for 8 bits unless the header names fewer.
    uint64_t colours = hdr.biClrUsed;
    // For 24 and 32 bits biClrUsed stays as read, so a table of that many entries is skipped
    // before the pixels.
    if (bits == 8 && (colours == 0 || colours > 256))
        colours = 256;
    const uint64_t tableOffset = hdr.biSize;
    const uint64_t pixelOffset = tableOffset + colours * 4;
    // Rows are padded to four bytes: width 5 at 24 bits gives 15 bytes, (15 + 3) & ~3 = 16.
    const uint64_t rowBytes = bits == 32 ? uint64_t(width) * 4 : (uint64_t(width) * (bits / 8) + 3) & ~uint64_t(3);
    // Compared as a subtraction from size so the sum cannot wrap; every term is 64-bit.
    if (pixelOffset > size || rowBytes * uint64_t(height) > size - pixelOffset)
        return *error = "The bitmap resource is truncated.", nullptr;

    uint32_t* out = static_cast<uint32_t*>(std::malloc(size_t(width) * size_t(height) * 4));
    if (!out)
        return *error = "Failed to create Bitmap object.", nullptr;
    const unsigned char* table = data + tableOffset;
    for (int64_t y = 0; y < height; ++y)
    {
        // Output row 0 is the top row, so bottom-up data is read from its last stored row.
        const int64_t sourceRow = topDown ? y : height - 1 - y;
        const unsigned char* src = data + pixelOffset + sourceRow * rowBytes;
        uint32_t* dst = out + y * width;
        for (int64_t x = 0; x < width; ++x)
        {
            // 32-bit pixels are copied byte for byte, keeping the fourth byte as alpha; 8 and 24
            // bits are made opaque.
            if (bits == 8)
            {
                const unsigned index = src[x];
                uint32_t bgr = 0;
                // Table entries are stored B, G, R, reserved; an index past the table gives opaque
                // black.
                if (index < colours)
                    bgr = uint32_t(table[index * 4]) | uint32_t(table[index * 4 + 1]) << 8 |
                          uint32_t(table[index * 4 + 2]) << 16;
                dst[x] = 0xFF000000u | bgr;
            }
            else if (bits == 24)
            {
                const unsigned char* p = src + x * 3;
                dst[x] = 0xFF000000u | uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
            }
            else
                std::memcpy(&dst[x], src + x * 4, 4);
        }
    }
    *w = int32_t(width);
    *h = int32_t(height);
    return out;
}

}  // namespace

bool CTgxBmp::LoadPngResource(const char* name)
{
    try
    {
        // Every failure throws its text, which the catch below traces before returning false.
        if (!name)
            throw "The specified resource is not found.";
        const brevilon::sys::ResourceData res = FindResource(ModuleResources(), "PNG", name);
        if (!res)
            throw "The specified resource is not found.";
        // The eight-byte PNG signature is checked before the bytes are decoded.
        static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
        if (res.size < sizeof kSignature || std::memcmp(res.data, kSignature, sizeof kSignature) != 0)
            throw "The data is not PNG format.";
        return LoadPngBytes(res.data, res.size, "CTgxBmp::LoadPngResource", false);
    }
    catch (const char* e)
    {
        TgxTrace("CTgxBmp::LoadPngResource - %s", e);
        return false;
    }
}

bool CTgxBmp::LoadBitmapResource(const char* name)
{
    try
    {
        // A null name yields an empty resource and so the same failure as a missing one.
        const brevilon::sys::ResourceData res =
            name ? FindResource(ModuleResources(), "BITMAP", name) : brevilon::sys::ResourceData{};
        if (!res)
            throw "Failed to load bitmap resource.";
        const char* error = nullptr;
        int32_t w = 0, h = 0;
        uint32_t* pixels = ConvertPackedDib(res.data, res.size, &w, &h, &error);
        // ConvertPackedDib set error when it returned null.
        if (!pixels)
            throw error;
        // Hands the malloc'd B, G, R, A buffer and its size to the bitmap.
        Adopt(pixels, w, h);
        return true;
    }
    catch (const char* e)
    {
        TgxTrace("CTgxBmp::LoadBitmapResource - %s", e);
        return false;
    }
}

bool TgxLoadSkinImage(CTgxBmp* bmp, const char* name)
{
    if (!bmp || !name)
        return false;
    // A "_2x" image is preferred ("knob" tries "knob_2x" first); otherwise the plain image is
    // loaded and doubled.
    if (bmp->LoadPngResource((std::string(name) + "_2x").c_str()))
        return true;
    if (!bmp->LoadPngResource(name))
        return false;
    bmp->Upscale(2);
    return true;
}

TgxResourceHandle TgxLoadResource(const char* type, int id)
{
    if (!type)
        return {};
    return FindResource(ModuleResources(), type, id);
}

const void* TgxLockResource(const TgxResourceHandle& handle)
{
    return handle.data;
}

size_t TgxSizeofResource(const TgxResourceHandle& handle)
{
    // A handle without data reports size 0 whatever its size field holds.
    return handle.data ? handle.size : 0;
}
