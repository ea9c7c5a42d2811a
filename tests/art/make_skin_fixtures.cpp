// Writes the tiny pictures of the skin-set fixture table: each has its own
// colours, so a test can tell which resource a bitmap came from.

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tests/framework/png_writer.h"

namespace {

bool Write(const std::string& path, int w, int h, const std::vector<uint32_t>& argb)
{
    const std::vector<uint8_t> png = brevilon::test::EncodeRgbaPng(w, h, argb);
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    return !png.empty() && bool(f);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: make_skin_fixtures <folder>\n");
        return 2;
    }
    const std::string dir = argv[1];
    bool ok = true;
    // Plain only: 2 x 2 of four colours.
    ok &= Write(dir + "/main_plain.png", 2, 2, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF});
    // Both resolutions: the plain one red, the double one green.
    ok &= Write(dir + "/about_plain.png", 1, 1, {0xFFFF0000});
    ok &= Write(dir + "/about_2x.png", 2, 2, {0xFF00FF00, 0xFF00FF00, 0xFF00FF00, 0xFF00FF00});
    ok &= Write(dir + "/filter_2x.png", 3, 1, {0xFF102030, 0xFF405060, 0xFF708090});
    ok &= Write(dir + "/lcd_2x.png", 1, 2, {0x80FFFFFF, 0xFF000000});
    return ok ? 0 : 1;
}
