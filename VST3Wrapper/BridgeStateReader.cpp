// The bounded reader of a host's state stream.
#include "VST3Wrapper/BridgeStateReader.h"

#include <algorithm>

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

    // A stream that tells its length is read straight into a buffer of that
    // length, in pieces of at most a megabyte; one that does not, or that
    // holds more than it told, is read on a megabyte at a time.
    size_t told = 0;
    int64 end = 0;
    if (stream->seek(0, IBStream::kIBSeekEnd, &end) == kResultOk && end > 0 && static_cast<uint64_t>(end) <= limit)
        told = static_cast<size_t>(end);
    if (stream->seek(0, IBStream::kIBSeekSet, &position) != kResultOk)
        return StateReadResult::NotSeekable;

    size_t held = 0;
    for (;;)
    {
        uint8_t probe = 0;
        const bool atTold = told > 0 && held == told;
        const size_t want = atTold ? 1 : (held < told ? std::min<size_t>(kStateReadPiece, told - held) : kStateReadPiece);
        if (!atTold)
            bytes.resize(held + want);
        int32 got = 0;
        if (stream->read(atTold ? &probe : bytes.data() + held, static_cast<int32>(want), &got) != kResultOk ||
            got == 0)
            break;
        if (got < 0 || static_cast<size_t>(got) > want)
        {
            bytes.clear();
            return StateReadResult::BadStream;
        }
        if (static_cast<size_t>(got) > limit - held)
        {
            bytes.clear();
            bytes.shrink_to_fit();
            return StateReadResult::TooLarge;
        }
        if (atTold)
        {
            bytes.push_back(probe);  // longer than it told
            told = 0;
        }
        held += static_cast<size_t>(got);
    }
    bytes.resize(held);
    return StateReadResult::Read;
}

}  // namespace trov::vst3wrapper
