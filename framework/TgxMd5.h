// MD5 digests (RFC 1321) of byte buffers and texts, with an optional set of
// starting words in place of the standard ones.
#pragma once

#include <cstddef>
#include <cstdint>

// The digest of length bytes at data: the final words A, B, C and D, each
// stored little-endian. initialState, when given, holds the four starting
// words A, B, C, D; null means the standard ones. A null data pointer counts
// as an empty buffer.
void TgxMd5(const void* data, size_t length, uint8_t digest[16], const uint32_t* initialState = nullptr);

// TgxMd5 of the text without its terminator (null counts as "").
void TgxMd5String(const char* text, uint8_t digest[16], const uint32_t* initialState = nullptr);
