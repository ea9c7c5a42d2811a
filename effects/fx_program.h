// Records of the multi-effect unit in the byte layout of its chunks and
// files: one effect program, the global block with the MIDI settings, and
// the whole bank. Integers and floats are little-endian, which is this
// machine's own order, so the records are used in place.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "effects/fx_dsp.h"
#include "effects/fx_registry.h"

namespace trov::z7163 {

static_assert(std::endian::native == std::endian::little, "the records are little-endian in memory");

constexpr int32_t kFxVersion = 0x02030000;
constexpr int32_t kFxNumPrograms = 128;
constexpr int32_t kFxProgramNameSize = 32;  // 31 characters and the terminator
constexpr int32_t kFxNumCcSlots = 4;

// One effect program: 296 bytes.
struct FxProgram
{
    char name[kFxProgramNameSize];
    int32_t typeCode;                 // four-character code of the effect type
    int32_t version;
    float params[kFxNumParameters];   // normalised, in parameter order
};
static_assert(sizeof(FxProgram) == 296);
static_assert(offsetof(FxProgram, typeCode) == 32);
static_assert(offsetof(FxProgram, params) == 40);
static_assert(std::is_trivially_copyable_v<FxProgram>);

// The unit's global settings: 1024 bytes.
struct FxGlobalBlock
{
    int32_t magic;             // 'glbl'; not read back
    int32_t size;              // bytes after the first 8; not read back
    int32_t version;
    int32_t reserved12;
    uint8_t ccSlot[kFxNumCcSlots];  // Kinetra CC sources 9-12: bits 0-6 controller (127 none), bit 7 bipolar
    uint8_t reserved20[12];
    uint8_t receive[4];        // controllers, program change, channel pressure, fourth switch (0/1)
    uint8_t reserved36[12];
    uint8_t keyFocus;
    uint8_t reserved49[975];
};
static_assert(sizeof(FxGlobalBlock) == 1024);
static_assert(offsetof(FxGlobalBlock, ccSlot) == 16);
static_assert(offsetof(FxGlobalBlock, receive) == 32);
static_assert(offsetof(FxGlobalBlock, keyFocus) == 48);

// The whole bank: 39,520 bytes.
struct FxBankChunk
{
    FxGlobalBlock global;
    FxProgram programs[kFxNumPrograms];
    int32_t currentProgram;
    int32_t modified;
    int32_t reserved[2];
    FxProgram editBuffer;
    FxProgram storedProgram;
};
static_assert(sizeof(FxBankChunk) == 39520);
static_assert(offsetof(FxBankChunk, programs) == 1024);
static_assert(offsetof(FxBankChunk, currentProgram) == 38912);
static_assert(offsetof(FxBankChunk, editBuffer) == 38928);
static_assert(offsetof(FxBankChunk, storedProgram) == 39224);

// The global block a new unit starts from: controllers 1 and 2 unipolar,
// 16 and 17 bipolar; controllers, program changes and channel pressure
// received; key focus off.
constexpr FxGlobalBlock FxDefaultGlobalBlock()
{
    FxGlobalBlock g{};
    g.magic = FxTypeCode("glbl");
    g.size = static_cast<int32_t>(sizeof(FxGlobalBlock) - 8);
    g.version = kFxVersion;
    g.ccSlot[0] = 0x01;
    g.ccSlot[1] = 0x02;
    g.ccSlot[2] = 0x90;
    g.ccSlot[3] = 0x91;
    g.receive[0] = 1;
    g.receive[1] = 1;
    g.receive[2] = 1;
    g.receive[3] = 0;
    return g;
}

}  // namespace trov::z7163
