// The 16-bit shift-register generator of the sample-and-hold modulation
// generators and of the arpeggiator's random order.
#pragma once

#include <cstdint>

namespace brevilon::tonegen {

// One step of a generator's 16-bit shift register; returns the drawn byte
// (bits 8..15 of the new value as a signed number).
inline int LfsrStep(uint16_t& state)
{
    const unsigned x = state;
    const unsigned y = (x << 1) & 0xFFFFu;
    const unsigned z = (y << 3) & 0xFFFFu;
    const unsigned rot = ((z << 8) | (z >> 8)) & 0xFFFFu;
    const unsigned feedback = ((x ^ y ^ z ^ rot) >> 15) & 1u;
    state = static_cast<uint16_t>(y | feedback);
    return static_cast<int8_t>(static_cast<uint8_t>(state >> 8));
}

}  // namespace brevilon::tonegen
