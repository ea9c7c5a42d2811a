// Whole-file reads and writes for tests.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace brevilon::test {

// Reads the bytes untranslated; a missing or unreadable file yields an empty string.
inline std::string ReadFileText(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void WriteFileText(const std::filesystem::path& p, const std::string& text)
{
    // Writes through a temporary stream; a failed open or write is not reported.
    std::ofstream(p, std::ios::binary) << text;
}

}  // namespace brevilon::test
