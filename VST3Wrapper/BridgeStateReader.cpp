// The bounded reader of a host's state stream.
#include "VST3Wrapper/BridgeStateReader.h"

namespace trov::vst3wrapper {

using namespace Steinberg;

StateReadResult ReadWholeState(IBStream* stream, std::vector<uint8_t>& bytes, size_t limit)
{
    bytes.clear();
    if (!stream)
        return StateReadResult::NotSeekable;
    int64 position = 0;
    if (stream->seek(0, IBStream::kIBSeekSet, &position) != kResultOk)
        return StateReadResult::NotSeekable;

    std::vector<uint8_t> piece(static_cast<size_t>(kStateReadPiece));
    for (;;)
    {
        int32 got = 0;
        if (stream->read(piece.data(), kStateReadPiece, &got) != kResultOk || got == 0)
            break;
        if (got < 0 || got > kStateReadPiece)
        {
            bytes.clear();
            return StateReadResult::BadStream;
        }
        if (static_cast<size_t>(got) > limit - bytes.size())
        {
            bytes.clear();
            bytes.shrink_to_fit();
            return StateReadResult::TooLarge;
        }
        bytes.insert(bytes.end(), piece.begin(), piece.begin() + got);
    }
    return StateReadResult::Read;
}

}  // namespace trov::vst3wrapper
