// Records of the multi-effect unit in the byte layout of its chunks and
// files: one effect program, the global block with the MIDI settings, and
// the whole bank. Integers and floats are little-endian, which is this
// machine's own order, so the records are used in place.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "effects/dsp/fx_dsp.h"
#include "effects/dsp/fx_registry.h"

namespace trov::z7163 {

static_assert(std::endian::native == std::endian::little, "the records are little-endian in memory");

constexpr int32_t kFxVersion = 0x02030000;
// Records older than this store parameter 15 as index / 19 (19 types then).
constexpr int32_t kFxVersionTypeIndex21 = 0x02000000;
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

// Controller bytes of the Kinetra CC sources.
constexpr int32_t kFxNoController = 127;      // bits 0-6: no controller
constexpr uint8_t kFxCcBipolar = 0x80;        // bit 7: bipolar source
constexpr int32_t kFxNamedControllers = 96;   // controllers 0-95 have names

// A controller byte of a MIDI setting: its low byte, as the setting stores
// it. Controllers 96 to 126 have no name but may still drive a source (the
// general-purpose ones among them); those with a handler of their own (data
// entry, parameter numbers, the channel mode messages) never reach one.
constexpr uint8_t FxCcSlotByte(int32_t value)
{
    return static_cast<uint8_t>(value & 0xFF);
}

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

// The "Init Program" record: no effect, fully wet, both gains at 0.77, the
// Kinetra amounts at their centre. The synthesizer's initial programs carry it.
constexpr FxProgram FxInitProgram()
{
    FxProgram p{};
    const char name[] = "Init Program";
    for (size_t i = 0; i < sizeof name; ++i)
        p.name[i] = name[i];
    p.typeCode = FxTypeCode("nofx");
    p.version = kFxVersion;
    p.params[1] = 1.0f;
    p.params[2] = 0.77f;
    p.params[3] = 0.77f;
    for (int32_t k = 0; k < kFxNumSlots; ++k)
        p.params[17 + 4 * k] = 0.5f;
    return p;
}

// Whole-record copies for records that parameter writes read without the
// unit's lock: parameter words, type code and the MIDI setting bytes go word
// by word as relaxed atomics. Names and reserved bytes are only touched under
// the lock.
inline void FxCopyProgram(FxProgram& dst, const FxProgram& src)
{
    for (size_t i = 0; i < sizeof dst.name; ++i)
        dst.name[i] = src.name[i];
    FxStore(dst.typeCode, FxLoad(src.typeCode));
    FxStore(dst.version, FxLoad(src.version));
    for (int32_t i = 0; i < kFxNumParameters; ++i)
        FxStore(dst.params[i], FxLoad(src.params[i]));
}

inline void FxCopyGlobalBlock(FxGlobalBlock& dst, const FxGlobalBlock& src)
{
    dst.magic = src.magic;
    dst.size = src.size;
    dst.version = src.version;
    dst.reserved12 = src.reserved12;
    for (int32_t i = 0; i < kFxNumCcSlots; ++i)
        FxStore(dst.ccSlot[i], FxLoad(src.ccSlot[i]));
    for (size_t i = 0; i < sizeof dst.reserved20; ++i)
        dst.reserved20[i] = src.reserved20[i];
    for (size_t i = 0; i < sizeof dst.receive; ++i)
        FxStore(dst.receive[i], FxLoad(src.receive[i]));
    for (size_t i = 0; i < sizeof dst.reserved36; ++i)
        dst.reserved36[i] = src.reserved36[i];
    FxStore(dst.keyFocus, FxLoad(src.keyFocus));
    for (size_t i = 0; i < sizeof dst.reserved49; ++i)
        dst.reserved49[i] = src.reserved49[i];
}

}  // namespace trov::z7163
