// Build-time writer of the framework tests' resource files: small PNGs made
// with libpng and packed DIBs (see test_images.h).
//
// Usage: make_test_images <folder>

#include <cstdio>
#include <string>

#include "tests/framework/png_writer.h"
#include "tests/framework/test_images.h"

namespace {

// Gives true only when every byte was written and fclose succeeded; fclose still runs after a
// short write.
bool Write(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv)
{
    // Exit code 2 marks wrong usage, 1 a file that could not be made.
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: make_test_images <folder>\n");
        return 2;
    }
    using namespace brevilon::test;
    using namespace brevilon::test::images;
    const std::string dir = argv[1];

    // A 16 x 16 RGB image cut in the middle of its pixel data.
    PngImageDesc big;
    big.width = big.height = 16;
    // Colour type 2 is RGB, so each of the 16 rows takes 48 bytes; i * 37 kept to a byte gives
    // varied samples.
    big.colourType = 2;
    for (int i = 0; i < 16 * 16 * 3; ++i)
        big.rows.push_back(uint8_t(i * 37));
    std::vector<uint8_t> truncated = EncodePng(big);
    truncated.resize(truncated.size() / 2);

    const struct
    {
        const char* name;
        std::vector<uint8_t> bytes;
    } files[] = {
        {"skin_a.png", EncodeRgbaPng(2, 1, kSkinA)},
        {"skin_a_2x.png", EncodeRgbaPng(4, 2, kSkinA2x)},
        {"skin_b.png", EncodeRgbaPng(2, 1, kSkinB)},
        {"skin_c_2x.png", EncodeRgbaPng(2, 2, kSkinC2x)},
        {"truncated.png", truncated},
        {"not_png.bin", {'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g', '!'}},
        {"dib8.bin", Dib8()},
        {"dib24.bin", Dib24()},
        {"dib32.bin", Dib32TopDown()},
        {"dib24_truncated.bin", Dib24Truncated()},
        {"dib4.bin", Dib4()},
    };
    for (const auto& f : files)
    {
        // An empty byte vector is treated as a failure, because EncodePng returns empty when
        // libpng refuses a desc; this way a bad desc stops the run instead of leaving an empty
        // file.
        if (f.bytes.empty() || !Write(dir + "/" + f.name, f.bytes))
        {
            std::fprintf(stderr, "make_test_images: cannot write %s/%s\n", dir.c_str(), f.name);
            return 1;
        }
    }
    return 0;
}
