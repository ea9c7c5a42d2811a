// The VST 2.4 preset file layout with an opaque chunk, as the effect unit
// reads and writes it: an fxp file holds one program chunk after a 60-byte
// header, an fxb file one bank chunk after a 160-byte header. Header fields
// are big-endian; the chunk keeps its own (little-endian) layout.
//
// Header only, so that the build-time bank generator writes the default
// bank with the same code the unit reads it with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "effects/dsp/fx_registry.h"

namespace trov::z7163 {

constexpr int32_t kFxpHeaderSize = 60;
constexpr int32_t kFxbHeaderSize = 160;
constexpr int32_t kFxpNameSize = 28;       // program name field of an fxp header
constexpr int32_t kFxpShownName = 16;      // characters of the name written there
// Chunks larger than this are not read from files.
constexpr int32_t kFxMaxFileChunk = 1 << 20;

constexpr uint32_t kFxChunkMagic = static_cast<uint32_t>(FxTypeCode("CcnK"));
constexpr uint32_t kFxProgramChunkMagic = static_cast<uint32_t>(FxTypeCode("FPCh"));
constexpr uint32_t kFxBankChunkMagic = static_cast<uint32_t>(FxTypeCode("FBCh"));

// Field offsets in both headers.
enum
{
    kFxHeaderMagic = 0,
    kFxHeaderByteSize = 4,
    kFxHeaderFxMagic = 8,
    kFxHeaderFormatVersion = 12,
    kFxHeaderFxId = 16,
    kFxHeaderFxVersion = 20,
    kFxHeaderCount = 24,            // parameters (fxp) or programs (fxb)
    kFxpHeaderName = 28,
    kFxpHeaderChunkSize = 56,
    kFxbHeaderCurrentProgram = 28,
    kFxbHeaderChunkSize = 156,
};

inline constexpr int32_t FxHeaderSize(bool isPreset)
{
    return isPreset ? kFxpHeaderSize : kFxbHeaderSize;
}

inline void FxPutBigEndian(unsigned char* at, uint32_t value)
{
    at[0] = static_cast<unsigned char>(value >> 24);
    at[1] = static_cast<unsigned char>(value >> 16);
    at[2] = static_cast<unsigned char>(value >> 8);
    at[3] = static_cast<unsigned char>(value);
}

inline uint32_t FxGetBigEndian(const unsigned char* at)
{
    return (static_cast<uint32_t>(at[0]) << 24) | (static_cast<uint32_t>(at[1]) << 16) |
           (static_cast<uint32_t>(at[2]) << 8) | static_cast<uint32_t>(at[3]);
}

// Writes the header of an fxp (isPreset) or fxb file into header, which
// takes FxHeaderSize(isPreset) bytes. The byte size and the count of
// parameters or programs are written as 0, as the unit always wrote them;
// an fxp carries at most the first 16 characters of programName.
inline void FxBuildHeader(unsigned char* header, bool isPreset, uint32_t fxId, const char* programName,
                          int32_t chunkSize)
{
    std::memset(header, 0, static_cast<size_t>(FxHeaderSize(isPreset)));
    FxPutBigEndian(header + kFxHeaderMagic, kFxChunkMagic);
    FxPutBigEndian(header + kFxHeaderFxMagic, isPreset ? kFxProgramChunkMagic : kFxBankChunkMagic);
    FxPutBigEndian(header + kFxHeaderFormatVersion, 1);
    FxPutBigEndian(header + kFxHeaderFxId, fxId);
    FxPutBigEndian(header + kFxHeaderFxVersion, 1);
    if (isPreset)
    {
        for (int32_t i = 0; programName && i < kFxpShownName && programName[i]; ++i)
            header[kFxpHeaderName + i] = static_cast<unsigned char>(programName[i]);
        FxPutBigEndian(header + kFxpHeaderChunkSize, static_cast<uint32_t>(chunkSize));
    }
    else
    {
        FxPutBigEndian(header + kFxbHeaderChunkSize, static_cast<uint32_t>(chunkSize));
    }
}

// What a reader takes from a header.
struct FxHeaderFields
{
    uint32_t fxId = 0;
    int32_t chunkSize = 0;  // as stored; negative when the field's top bit is set
};

// Checks the two magics of an fxp (isPreset) or fxb header of at least
// FxHeaderSize(isPreset) bytes and reads the identifier and the chunk size.
// Nothing else of the header is looked at.
inline bool FxParseHeader(const unsigned char* header, bool isPreset, FxHeaderFields* fields)
{
    if (FxGetBigEndian(header + kFxHeaderMagic) != kFxChunkMagic)
        return false;
    if (FxGetBigEndian(header + kFxHeaderFxMagic) != (isPreset ? kFxProgramChunkMagic : kFxBankChunkMagic))
        return false;
    fields->fxId = FxGetBigEndian(header + kFxHeaderFxId);
    fields->chunkSize = static_cast<int32_t>(
        FxGetBigEndian(header + (isPreset ? kFxpHeaderChunkSize : kFxbHeaderChunkSize)));
    return true;
}

}  // namespace trov::z7163
