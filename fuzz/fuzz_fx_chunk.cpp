// Program and bank chunks from hosts into the effect unit. The first byte
// picks the kind (bit 0 set: program), the rest is the chunk. A refused chunk
// leaves program and bank byte for byte as they were; an accepted one hands
// itself out again in a form that loads to the same chunk.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "fuzz/fx_unit_rig.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    auto& unit = brevilon::fuzz::EffectUnit();
    unit.Restore();
    const bool isPreset = data[0] & 1;
    const std::vector<uint8_t> program = unit.Chunk(true);
    const std::vector<uint8_t> bank = unit.Chunk(false);

    if (unit.SetChunk(data + 1, VstInt32(size - 1), isPreset) == 0)
    {
        FUZZ_CHECK(unit.Chunk(true) == program, "a refused chunk changed the program");
        FUZZ_CHECK(unit.Chunk(false) == bank, "a refused chunk changed the bank");
        return 0;
    }
    const std::vector<uint8_t> first = unit.Chunk(isPreset);
    FUZZ_CHECK(unit.SetChunk(first.data(), VstInt32(first.size()), isPreset) == 1,
               "the unit refuses the chunk it handed out");
    FUZZ_CHECK(unit.Chunk(isPreset) == first, "a chunk does not load back to itself");
    return 0;
}
