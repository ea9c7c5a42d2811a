// Shared pieces of the fuzz targets: a check that stops the run with a
// message (a finding, like a sanitizer report), a private HOME so targets that
// touch files never reach the user's own, and a byte reader over the input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#define FUZZ_CHECK(cond, what)                                                                  \
    do                                                                                          \
    {                                                                                           \
        if (!(cond))                                                                            \
        {                                                                                       \
            std::fprintf(stderr, "fuzz check failed at %s:%d: %s (%s)\n", __FILE__, __LINE__, \
                         what, #cond);                                                          \
            std::abort();                                                                       \
        }                                                                                       \
    } while (0)

namespace brevilon::fuzz {

// Points HOME and the XDG folders at a fresh temporary folder for the rest of
// the process; the folder's path.
std::string UsePrivateHome();

// Reads the fuzz input front to back; past the end every read gives zeros.
class ByteReader
{
public:
    ByteReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    uint8_t Byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }
    uint32_t Word()
    {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= uint32_t(Byte()) << (8 * i);
        return v;
    }
    size_t Left() const { return m_size - m_pos; }
    const uint8_t* Here() const { return m_data + m_pos; }
    void Skip(size_t n) { m_pos += n < Left() ? n : Left(); }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
};

// A seed file for a target: <dir>/<name>.
bool WriteSeed(const std::string& dir, const std::string& name, const void* data, size_t size);
inline bool WriteSeed(const std::string& dir, const std::string& name, const std::vector<uint8_t>& bytes)
{
    return WriteSeed(dir, name, bytes.data(), bytes.size());
}

}  // namespace brevilon::fuzz
