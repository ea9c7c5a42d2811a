// What the plugin keeps of the MIDI it received: keys held and sounding
// (for the edit page's keyboard), the last value of every controller, and
// the channel pressure, pitch bend and RPN/NRPN numbers.
#pragma once

#include <cstdint>

namespace VQ6 {

struct MidiTrackingState
{
    int32_t keysDown = 0;          // keys held by a finger
    int32_t keyDown[128] = {};     // per key
    int32_t notesSounding = 0;     // keys held by a finger or the damper
    int32_t keySounding[128] = {};
    uint8_t velocity[128] = {};    // last velocity of a held key
    uint8_t controller[128] = {};  // last value of every controller
    int32_t channelPressure = 0;
    int32_t pitchBend = 8192;
    int32_t parameterNumber[4] = {255, 255, 255, 255};  // RPN LSB, MSB, NRPN LSB, MSB; 255 none
};

}  // namespace VQ6
