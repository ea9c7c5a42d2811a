// The host side of a benchmark that opens the plugin (or an effect unit) as
// a VST 2.4 host does.
#pragma once

#include "platform/vst2/vst2_abi.h"

namespace brevilon::bench {

// A host callback that answers the host's version and the sample rate and
// block size the benchmark plays at, and nothing else.
template <int SampleRate, int BlockSize>
VstIntPtr VSTCALLBACK BenchHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
{
    switch (opcode)
    {
    case audioMasterVersion: return 2400;
    case audioMasterGetSampleRate: return SampleRate;
    case audioMasterGetBlockSize: return BlockSize;
    default: return 0;
    }
}

}  // namespace brevilon::bench
