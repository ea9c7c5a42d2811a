// Effect preset files (fxp for a program, fxb for the bank) read from disk or
// from a drop. The first byte picks the kind (bit 0 set: program), the rest is
// the file. A refused file leaves the unit as it was; an accepted one saves
// to a file that reads back to the same state.
#include <cstddef>
#include <cstdint>
#include <string>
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

    // Checking alone never changes anything, and agrees with loading.
    const bool valid = unit.LoadFxData(data + 1, size - 1, isPreset, true);
    FUZZ_CHECK(unit.Chunk(true) == program && unit.Chunk(false) == bank, "checking a file changed the unit");
    if (!unit.LoadFxData(data + 1, size - 1, isPreset, false))
    {
        FUZZ_CHECK(unit.Chunk(true) == program, "a refused file changed the program");
        FUZZ_CHECK(unit.Chunk(false) == bank, "a refused file changed the bank");
        return 0;
    }
    FUZZ_CHECK(valid, "a file that fails its check loads");
    const std::vector<uint8_t> image = unit.FxImage(isPreset);
    FUZZ_CHECK(!image.empty(), "the loaded state cannot be written");
    const std::vector<uint8_t> state = unit.Chunk(isPreset);
    FUZZ_CHECK(unit.LoadFxData(image.data(), image.size(), isPreset, false), "the written file is refused");
    FUZZ_CHECK(unit.Chunk(isPreset) == state, "the written file reads back to another state");
    return 0;
}
