// Reading the component state a host hands the bridge. The bytes are outside
// data: the stream's own answers (how much it read) are checked, and a state
// larger than any the plugin writes is refused before it is held in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "pluginterfaces/base/ibstream.h"

namespace trov::vst3wrapper {

// Far above the plugin's largest bank chunk.
constexpr size_t kMaxStateBytes = size_t{64} << 20;
// The stream is read in pieces of this size.
constexpr Steinberg::int32 kStateReadPiece = 0x100000;

enum class StateReadResult
{
    Read,       // `bytes` holds the stream from its start (possibly empty)
    NotSeekable,// the stream could not go back to its start; nothing read
    TooLarge,   // longer than the limit; nothing kept
    BadStream   // the stream claimed to read more than it was asked for
};

// Reads `stream` from its start until a read fails or gives no bytes.
StateReadResult ReadWholeState(Steinberg::IBStream* stream, std::vector<uint8_t>& bytes,
                               size_t limit = kMaxStateBytes);

}  // namespace trov::vst3wrapper
