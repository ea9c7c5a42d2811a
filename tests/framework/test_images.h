// The images of the framework tests' resource table: written at build time by
// make_test_images, checked by the tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

namespace brevilon::test::images {

// B, G, R, A words (0xAARRGGBB), rows top to bottom.
inline const std::vector<uint32_t> kSkinA = {0xFF102030, 0xFF405060};  // 2 x 1, also as "SkinA_2X"
inline const std::vector<uint32_t> kSkinA2x = {0x80A0B0C0, 0xFF000001, 0xFF000002, 0xFF000003,
                                               0xFF000004, 0xFF000005, 0xFF000006, 0x00000000};  // 4 x 2
inline const std::vector<uint32_t> kSkinB = {0xFFAA0000, 0x8000BB00};  // 2 x 1, no "_2x"
inline const std::vector<uint32_t> kSkinC2x = {0xFF111111, 0xFF222222, 0xFF333333, 0xFF444444};  // 2 x 2, only "_2x"

// A packed DIB as bitmap resources hold it: the 40-byte header, the colour
// table (B, G, R, 0 per entry), then the rows as stored (4-byte padded).
inline std::vector<uint8_t> PackedDib(int32_t width, int32_t height, uint16_t bits, uint32_t compression,
                                      const std::vector<uint32_t>& colourTable, uint32_t coloursUsed,
                                      const std::vector<uint8_t>& rows)
{
    std::vector<uint8_t> out(40);
    auto put32 = [&](size_t at, uint32_t v) { std::memcpy(out.data() + at, &v, 4); };
    auto put16 = [&](size_t at, uint16_t v) { std::memcpy(out.data() + at, &v, 2); };
    put32(0, 40);
    put32(4, uint32_t(width));
    put32(8, uint32_t(height));
    put16(12, 1);
    put16(14, bits);
    put32(16, compression);
    put32(32, coloursUsed);
    for (uint32_t c : colourTable)
        for (int k = 0; k < 4; ++k)
            out.push_back(uint8_t(k < 3 ? c >> (8 * k) : 0));
    out.insert(out.end(), rows.begin(), rows.end());
    return out;
}

// 8 bits, 3 x 2 bottom-up, two colours: stored rows (bottom first) 0 1 0 and 1 1 0.
inline std::vector<uint8_t> Dib8()
{
    return PackedDib(3, 2, 8, 0, {0x0000FF, 0xFF0000}, 2, {0, 1, 0, 0, 1, 1, 0, 0});
}
// 24 bits, 3 x 2 bottom-up; each row padded from 9 to 12 bytes.
inline std::vector<uint8_t> Dib24()
{
    return PackedDib(3, 2, 24, 0, {}, 0,
                     {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0,  //
                      10, 11, 12, 13, 14, 15, 16, 17, 18, 0, 0, 0});
}
// 32 bits, 2 x 2 top-down, alpha kept.
inline std::vector<uint8_t> Dib32TopDown()
{
    return PackedDib(2, -2, 32, 0, {}, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
}
// The header promises 100 x 100 pixels that are not there.
inline std::vector<uint8_t> Dib24Truncated()
{
    return PackedDib(100, 100, 24, 0, {}, 0, {1, 2, 3});
}
// 4 bits per pixel: not a format the loader takes.
inline std::vector<uint8_t> Dib4()
{
    return PackedDib(2, 2, 4, 0, std::vector<uint32_t>(16, 0), 0, {0x12, 0, 0, 0, 0x34, 0, 0, 0});
}

}  // namespace brevilon::test::images
