// Private HOME and seed files for the fuzz targets.
#include "fuzz/fuzz_support.h"

#include <filesystem>
#include <fstream>

namespace brevilon::fuzz {

std::string UsePrivateHome()
{
    // mkdtemp replaces the trailing six X's in place and creates the folder, so the pattern must
    // be a writable array and not a string literal.
    char pattern[] = "/tmp/brevilon-fuzz-XXXXXX";
    const char* root = mkdtemp(pattern);
    FUZZ_CHECK(root != nullptr, "cannot create a temporary HOME");
    const std::string home = root;
    // The folders exist before the variables point at them, so code that follows the environment
    // finds real directories.
    for (const char* sub : {"/config", "/data", "/common", "/documents"})
        std::filesystem::create_directories(home + sub);
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
    setenv("XDG_DOCUMENTS_DIR", (home + "/documents").c_str(), 1);
    setenv("BREVILON_COMMON_DATA", (home + "/common").c_str(), 1);
    return home;
}

bool WriteSeed(const std::string& dir, const std::string& name, const void* data, size_t size)
{
    std::filesystem::create_directories(dir);
    std::ofstream out(dir + "/" + name, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    // The stream tests false if opening or any write failed, so a failed save reports false.
    return bool(out);
}

}  // namespace brevilon::fuzz
