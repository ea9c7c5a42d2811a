// MIDI from the host into the effect unit (controllers, Kinetra sources,
// program changes, notes, bend, pressure, SysEx), between blocks of audio.
// Whatever arrives, the output stays finite.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "fuzz/fx_unit_rig.h"

namespace {

// Frames per block of audio; the 40 blocks after the rounds make 2560 frames.
constexpr int32_t kBlock = 64;
constexpr size_t kMaxEvents = 64;

// Feeds one block of a sine into both channels and processes it in place, with the same buffers as
// input and output. The phase carries over between calls so the sine runs on; taking it modulo
// 100000 keeps the argument below about 6270 radians.
void RunBlock(brevilon::fuzz::FuzzEffectUnit& unit, uint32_t& phase)
{
    float left[kBlock], right[kBlock];
    for (int32_t i = 0; i < kBlock; ++i, ++phase)
        left[i] = right[i] = 0.5f * std::sin(0.0627f * float(phase % 100000u));
    float* buffers[2] = {left, right};
    unit.DoProcessReplacing(buffers, buffers, kBlock);
    for (int32_t i = 0; i < kBlock; ++i)
        FUZZ_CHECK(std::isfinite(left[i]) && std::isfinite(right[i]), "the output is not finite");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto& unit = brevilon::fuzz::EffectUnit();
    unit.Restore();
    brevilon::fuzz::ByteReader in(data, size);
    uint32_t phase = 0;
    std::vector<VstMidiEvent> midi(kMaxEvents);
    std::vector<VstMidiSysexEvent> sysex(kMaxEvents);
    std::vector<std::vector<char>> dumps(kMaxEvents);
    // Room for the header and 64 event pointers, past the entries the VstEvents struct declares.
    std::vector<uint8_t> list(sizeof(VstEvents) + kMaxEvents * sizeof(VstEvent*));
    for (int round = 0; round < 16 && in.Left() > 0; ++round)
    {
        // Gives 0..63 events per round.
        const size_t count = in.Byte() % kMaxEvents;
        auto* events = reinterpret_cast<VstEvents*>(list.data());
        VstEvent** entries = &events->events[0];
        // Counted up as each event is filled, so a list cut short by the end of the input names
        // only built entries.
        events->numEvents = 0;
        for (size_t e = 0; e < count && in.Left() > 0; ++e)
        {
            const uint8_t kind = in.Byte();
            // Bytes 0..255 give offsets -8..247, which fall before and well past the 64-frame
            // block.
            const int32_t delta = int32_t(in.Byte()) - 8;  // a few offsets outside the block too
            if (kind == 0xF0)
            {
                const size_t length = in.Byte();
                dumps[e].assign(in.Here(), in.Here() + std::min(length, in.Left()));
                in.Skip(length);
                VstMidiSysexEvent& s = sysex[e];
                std::memset(&s, 0, sizeof s);
                s.type = kVstSysExType;
                s.byteSize = sizeof s;
                s.deltaFrames = delta;
                // The copied size, which is less than the declared length when the input ends
                // early.
                s.dumpBytes = VstInt32(dumps[e].size());
                s.sysexDump = dumps[e].data();
                entries[e] = reinterpret_cast<VstEvent*>(&s);
            }
            else
            {
                VstMidiEvent& m = midi[e];
                std::memset(&m, 0, sizeof m);
                m.type = kVstMidiType;
                m.byteSize = sizeof m;
                m.deltaFrames = delta;
                m.midiData[0] = char(kind);
                m.midiData[1] = char(in.Byte());
                m.midiData[2] = char(in.Byte());
                entries[e] = reinterpret_cast<VstEvent*>(&m);
            }
            events->numEvents = VstInt32(e + 1);
        }
        // The events go in before the block they belong to.
        unit.processEvents(events);
        RunBlock(unit, phase);
    }
    // The unit settles after a type change's fade.
    for (int i = 0; i < 40; ++i)
        RunBlock(unit, phase);
    return 0;
}
