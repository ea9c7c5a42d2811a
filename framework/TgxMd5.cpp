/*
 * Hashes in a single call: whole 64-byte blocks of the input go straight through Transform, then
 * the leftover bytes are copied into a padded tail of one or two blocks ending with the bit
 * length, and the four state words become the digest. The state starts from kStandardState or the
 * caller's words; either way the length padded in counts only this call's bytes.
 */
#include "framework/TgxMd5.h"

#include <cstring>

namespace {

constexpr uint32_t kStandardState[4] = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u};

// The sine-derived constants: floor(abs(sin(i + 1)) * 2^32).
constexpr uint32_t kT[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

// Shift amounts, four per round.
constexpr int kShift[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

// Every n comes from kShift, so it lies between 4 and 23 and neither shift reaches 32 bits.
inline uint32_t RotateLeft(uint32_t x, int n)
{
    return (x << n) | (x >> (32 - n));
}

void Transform(uint32_t state[4], const unsigned char block[64])
{
    // The block is read as sixteen little-endian words, so the result does not depend on the
    // host's byte order.
    uint32_t x[16];
    for (int i = 0; i < 16; ++i)
        x[i] = static_cast<uint32_t>(block[4 * i]) | (static_cast<uint32_t>(block[4 * i + 1]) << 8) |
               (static_cast<uint32_t>(block[4 * i + 2]) << 16) | (static_cast<uint32_t>(block[4 * i + 3]) << 24);
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (int i = 0; i < 64; ++i)
    {
        const int round = i / 16;
        uint32_t f;
        int k;
        // Each group of 16 steps has its own mixing function and word order; step 17 is round 1
        // with k = (85 + 1) % 16 = 6, and step 33 is round 2 with k = 104 % 16 = 8.
        switch (round)
        {
        case 0: f = (b & c) | (~b & d); k = i; break;
        case 1: f = (b & d) | (c & ~d); k = (5 * i + 1) % 16; break;
        case 2: f = b ^ c ^ d; k = (3 * i + 5) % 16; break;
        default: f = c ^ (b | ~d); k = (7 * i) % 16; break;
        }
        const uint32_t sum = a + f + x[k] + kT[i];
        a = d;
        d = c;
        c = b;
        b = b + RotateLeft(sum, kShift[round][i % 4]);
    }
    // The block's result is added to the incoming state rather than stored over it.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

}  // namespace

void TgxMd5(const void* data, size_t length, uint8_t digest[16], const uint32_t* initialState)
{
    if (!digest)
        return;
    // A null buffer is hashed as zero bytes, whatever length says.
    if (!data)
        length = 0;
    uint32_t state[4];
    std::memcpy(state, initialState ? initialState : kStandardState, sizeof state);

    const auto* bytes = static_cast<const unsigned char*>(data);
    size_t left = length;
    for (; left >= 64; left -= 64, bytes += 64)
        Transform(state, bytes);

    // Padding: 0x80, zeros up to 56 bytes modulo 64, then the length in bits
    // as a 64-bit little-endian number; one or two final blocks.
    unsigned char tail[128] = {};
    if (left > 0)
        std::memcpy(tail, bytes, left);
    tail[left] = 0x80;
    // Example: 60 bytes left put 0x80 at byte 60, leaving no room for the 8 length bytes before
    // 64, so 128 bytes are used with the bit count 480 at bytes 120 to 127; 3 bytes left fit in
    // 64, with 24 at bytes 56 to 63.
    const size_t tailSize = left < 56 ? 64 : 128;
    const uint64_t bits = static_cast<uint64_t>(length) << 3;
    for (int i = 0; i < 8; ++i)
        tail[tailSize - 8 + i] = static_cast<unsigned char>(bits >> (8 * i));
    for (size_t offset = 0; offset < tailSize; offset += 64)
        Transform(state, tail + offset);

    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            digest[4 * i + j] = static_cast<uint8_t>(state[i] >> (8 * j));
}

void TgxMd5String(const char* text, uint8_t digest[16], const uint32_t* initialState)
{
    TgxMd5(text, text ? std::strlen(text) : 0, digest, initialState);
}
