/*
 * Checks TgxMd5 and TgxMd5String against fixed hex digests: the standard test strings, inputs
 * whose lengths sit on either side of the 64-byte block edges, and digests started from
 * caller-given state words. The helpers hash a byte vector or a C string, each with an optional
 * state pointer, and print the 16-byte digest as lowercase hex so results compare as plain
 * strings.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "framework/TgxMd5.h"

namespace {

// Each byte gives two hex digits, high nibble first: 0x9a gives "9" from 0x9a >> 4 = 9, then "a"
// from 0x9a & 15 = 10.
std::string Hex(const uint8_t digest[16])
{
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (int i = 0; i < 16; ++i)
    {
        out += digits[digest[i] >> 4];
        out += digits[digest[i] & 15];
    }
    return out;
}

// A null state is passed through as is; OwnStartingWords checks that it gives the same digest as
// the standard starting words.
std::string Md5(const std::vector<uint8_t>& data, const uint32_t* state = nullptr)
{
    uint8_t digest[16];
    TgxMd5(data.data(), data.size(), digest, state);
    return Hex(digest);
}

std::string Md5String(const char* text, const uint32_t* state = nullptr)
{
    uint8_t digest[16];
    TgxMd5String(text, digest, state);
    return Hex(digest);
}

// Bytes (7 i + 3) mod 256, so every block differs from the next.
std::vector<uint8_t> Pattern(size_t n)
{
    std::vector<uint8_t> out(n);
    // The product is cut to a byte: i = 37 gives 262, stored as 6.
    for (size_t i = 0; i < n; ++i)
        out[i] = static_cast<uint8_t>(i * 7 + 3);
    return out;
}

TEST(TgxMd5, Rfc1321TestSuite)
{
    const struct
    {
        const char* text;
        const char* digest;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    // Every case runs through both entry points, the C-string one and the byte-buffer one, so the
    // two must agree.
    for (const auto& c : cases)
    {
        EXPECT_EQ(Md5String(c.text), c.digest) << '"' << c.text << '"';
        const std::string s(c.text);
        EXPECT_EQ(Md5(std::vector<uint8_t>(s.begin(), s.end())), c.digest);
    }
    EXPECT_EQ(Md5String(nullptr), "d41d8cd98f00b204e9800998ecf8427e");
    uint8_t digest[16];
    TgxMd5(nullptr, 100, digest, nullptr);  // no data counts as empty
    EXPECT_EQ(Hex(digest), "d41d8cd98f00b204e9800998ecf8427e");
}

// The message gets a 0x80 byte and an 8-byte length, so 55 bytes fill one 64-byte block exactly
// (55 + 1 + 8 = 64) while 56 spill into a second; the same edge recurs at 119 and 120, one block
// later.
TEST(TgxMd5, LengthsAroundBlockBoundaries)
{
    // Padding fits the last block up to 55 bytes and needs another from 56.
    const struct
    {
        size_t length;
        const char* digest;
    } cases[] = {
        {1, "8666683506aacd900bbd5a74ac4edf68"},    {55, "52c0e574e1198de5fe3f8f11440dcb1b"},
        {56, "46c9907fc908ee68b1e7b8e71286a518"},   {57, "1c805dd236c35cab25fcb1bc73802c51"},
        {63, "a62f6d59e837867693f042f5b8f5a236"},   {64, "7160b8fb5e9e4023d549c3971fbaeead"},
        {65, "70bd662e7aefbda85a0f7244167b7897"},   {119, "e84905d4214f4d1ca56c2cdcc152b143"},
        {120, "e3eb5a6c8669ea01a8c185b8abc8a5dc"},  {127, "acce2474d6cc8302120d09c818d17ef7"},
        {128, "10b2da1a82f16d99a81a7203fe9f02cb"},  {129, "03fefbbcebe2959cf2270241aafe0250"},
        {1000, "10046f077f2082ac19676b8079f1cb1a"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Md5(Pattern(c.length)), c.digest) << c.length << " bytes";
}

TEST(TgxMd5, OwnStartingWords)
{
    // Passing the standard starting words must match passing none; other words, all zeros
    // included, are accepted and change the digest.
    const uint32_t standard[4] = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u};
    const uint32_t own[4] = {0x01234567u, 0x89ABCDEFu, 0xFEDCBA98u, 0x76543210u};
    const uint32_t zero[4] = {0, 0, 0, 0};

    EXPECT_EQ(Md5String("abc", standard), Md5String("abc"));
    // Reference values from an independent implementation with these words.
    EXPECT_EQ(Md5String("", own), "d67dfb7e907840deee15560e9657e40f");
    EXPECT_EQ(Md5String("Brevilon", own), "96500881346e96c0fa7ab60955f0a1fd");
    EXPECT_EQ(Md5(Pattern(64), own), "2cf8d340195c5db32d78a6a480bfc3df");
    EXPECT_EQ(Md5String("Brevilon", zero), "04837a505d0db5539bcd259e1306a61e");
    EXPECT_NE(Md5String("Brevilon", own), Md5String("Brevilon"));
    EXPECT_EQ(Md5String("Brevilon", own), Md5String("Brevilon", own));
}

}  // namespace
