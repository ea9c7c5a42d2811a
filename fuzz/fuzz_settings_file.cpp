// Per-user settings files (written by other instances, other versions or by
// hand). Reading never changes the file or the values; writing one value
// keeps every other value as it read before, and reads back as written.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "framework/TgxPreferences.h"
#include "fuzz/fuzz_support.h"

namespace {

const char* const kNames[] = {"Value", "value", "Scale", "Last Page", "x", "Skin Set", "Ünïcode"};

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    brevilon::fuzz::UsePrivateHome();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CTgxPreferences prefs;
    FUZZ_CHECK(prefs.Open("Fuzz\\Settings"), "cannot open the key");
    const std::string path = prefs.GetFilePath();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    int32_t values[std::size(kNames)];
    for (size_t i = 0; i < std::size(kNames); ++i)
        values[i] = prefs.ReadInt(kNames[i], -12345);
    FUZZ_CHECK(ReadAll(path) == std::string(reinterpret_cast<const char*>(data), size), "reading changed the file");
    for (size_t i = 0; i < std::size(kNames); ++i)
        FUZZ_CHECK(prefs.ReadInt(kNames[i], -12345) == values[i], "a second read gives another value");

    // "Scale" and "scale" are one name; every name but the written one keeps its value.
    prefs.WriteInt("Scale", 150);
    FUZZ_CHECK(prefs.ReadInt("Scale", 0) == 150, "a written value does not read back");
    FUZZ_CHECK(prefs.ReadInt("SCALE", 0) == 150, "names are not case-blind");
    for (size_t i = 0; i < std::size(kNames); ++i)
        if (std::string(kNames[i]) != "Scale")
            FUZZ_CHECK(prefs.ReadInt(kNames[i], -12345) == values[i], "writing one value changed another");
    return 0;
}
