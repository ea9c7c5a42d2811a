// PNG data into the framework's images (skins, dropped or chosen files). A
// refused stream leaves the image exactly as it was; an accepted one gives an
// image within the size limits that survives writing out and reading back.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "framework/TgxBmp.h"
#include "fuzz/fuzz_support.h"
#include "tests/framework/png_writer.h"

namespace {

// Copies the visible pixels into a packed vector of width times height entries, one row at a time,
// leaving out any padding the stride adds after a row. An image without pixels gives an empty
// vector.
std::vector<uint32_t> PixelsOf(CTgxBmp& bmp)
{
    std::vector<uint32_t> pixels;
    if (!bmp.HasPixels())
        return pixels;
    const auto* first = static_cast<const uint8_t*>(bmp.Lock());
    const int32_t stride = bmp.GetStride();
    // Width and height are widened to size_t before they are multiplied, so a large product does
    // not overflow int32_t.
    pixels.resize(size_t(bmp.GetWidth()) * size_t(bmp.GetHeight()));
    for (int32_t y = 0; y < bmp.GetHeight(); ++y)
        std::memcpy(&pixels[size_t(y) * size_t(bmp.GetWidth())], first + ptrdiff_t(y) * stride,
                    size_t(bmp.GetWidth()) * 4);
    bmp.Unlock();
    return pixels;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CTgxBmp image;
    FUZZ_CHECK(image.Create(3, 2), "cannot make the starting image");
    {
        auto* row = static_cast<uint32_t*>(image.Lock());
        // The stride is given in bytes, so it is divided by 4 to index 32-bit pixels.
        const int32_t stride = image.GetStride() / 4;
        // Each of the six pixels gets its own value so that a change to any one shows in the
        // comparison. Pixel x=2, y=1 gets 0x80102030 + 5 = 0x80102035.
        for (int32_t y = 0; y < 2; ++y)
            for (int32_t x = 0; x < 3; ++x)
                row[y * stride + x] = 0x80102030u + uint32_t(y * 3 + x);
        image.Unlock();
    }
    const std::vector<uint32_t> before = PixelsOf(image);

    // A refused stream must leave the size, the pixels and the lock count as they were.
    if (!image.LoadPngMemory(data, size))
    {
        FUZZ_CHECK(image.GetWidth() == 3 && image.GetHeight() == 2, "a refused stream changed the size");
        FUZZ_CHECK(PixelsOf(image) == before, "a refused stream changed the pixels");
        FUZZ_CHECK(image.GetLockCount() == 0, "a refused stream left a lock");
        return 0;
    }
    FUZZ_CHECK(image.GetWidth() > 0 && image.GetHeight() > 0, "an accepted stream without pixels");
    FUZZ_CHECK(image.GetWidth() <= kTgxBmpMaxSide && image.GetHeight() <= kTgxBmpMaxSide,
               "an accepted stream beyond the size limit");
    const std::vector<uint32_t> pixels = PixelsOf(image);

    // The decoded pixels are encoded again and decoded again, and the second decode must match the
    // first in size and in every pixel.
    const std::vector<uint8_t> written = brevilon::test::EncodeRgbaPng(image.GetWidth(), image.GetHeight(), pixels);
    FUZZ_CHECK(!written.empty(), "the decoded image cannot be written");
    CTgxBmp reread;
    FUZZ_CHECK(reread.LoadPngMemory(written.data(), written.size()), "the written image is refused");
    FUZZ_CHECK(reread.GetWidth() == image.GetWidth() && reread.GetHeight() == image.GetHeight(),
               "the written image reads back at another size");
    FUZZ_CHECK(PixelsOf(reread) == pixels, "the written image reads back with other pixels");
    return 0;
}
