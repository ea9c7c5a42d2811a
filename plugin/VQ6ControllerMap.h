// The controller map: which program parameter each MIDI controller drives.
//
// The map is 128 bytes in the global data, one per controller number,
// holding a program parameter (0-108) or kNoParameter. Controllers 0-95
// can be assigned; a byte above the last program parameter means none,
// whatever a loaded file put there.
#pragma once

#include <cstdint>

namespace VQ6 {

constexpr int32_t kNumAssignableControllers = 96;
constexpr int32_t kLastProgramParam = 108;

// The entry of controller `cc` in the default map; kNoParameter (255) for
// none and for a controller outside 0..127.
uint8_t DefaultControllerMapEntry(int32_t cc);

}  // namespace VQ6
