// MIDI event lists from hosts into the synthesizer, between blocks of audio:
// notes, controllers (with the controller map and the mode messages),
// program changes, bend, pressure, SysEx and events of other types, with
// byte sizes and sample offsets as the input gives them, in blocks of any
// length. Whatever arrives, every output sample is finite. Between inputs
// the plugin goes back to its first state and is suspended and resumed.
//
// Input, per block: the block length (byte + 1 frames), the event count, then
// per event a kind byte (0xF0: SysEx, 0xFF: an event of another type, else
// the status of a MIDI message), a signed 16-bit sample offset (low byte
// first), a signed change to the struct's byte size, and the payload: for
// SysEx a length and the dump, for another type its type byte and 16 bytes,
// for a message its two data bytes.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "plugin/VQ6Vst.h"

namespace {

constexpr size_t kMaxEvents = 48;
constexpr int kMaxBlocks = 8;
constexpr VstInt32 kMaxFrames = 256;

VstIntPtr VSTCALLBACK QuietHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
{
    return opcode == audioMasterVersion ? 2400 : 0;
}

AEffect* g_effect = nullptr;
VQ6::CVQ6Vst* g_plugin = nullptr;
std::vector<uint8_t> g_baseline;  // the first state, as a bank chunk

std::vector<uint8_t> BankChunk()
{
    void* data = nullptr;
    const VstInt32 size = g_plugin->GetChunkData(&data, false);
    const auto* bytes = static_cast<const uint8_t*>(data);
    return bytes ? std::vector<uint8_t>(bytes, bytes + size) : std::vector<uint8_t>();
}

void Render(VstInt32 frames)
{
    static std::vector<float> left(kMaxFrames), right(kMaxFrames);
    std::fill(left.begin(), left.end(), 0.0f);
    std::fill(right.begin(), right.end(), 0.0f);
    float* outputs[2] = {left.data(), right.data()};
    g_plugin->processReplacing(nullptr, outputs, frames);
    for (VstInt32 i = 0; i < frames; ++i)
        FUZZ_CHECK(std::isfinite(left[size_t(i)]) && std::isfinite(right[size_t(i)]), "the output is not finite");
}

// The event list of one block, in storage that lives as long as the block.
struct EventBlock
{
    // Every event in a buffer of its own byte size, so that reading past an
    // event is seen.
    std::vector<std::vector<uint8_t>> storage;
    std::vector<std::vector<char>> dumps;
    std::vector<uint8_t> list = std::vector<uint8_t>(sizeof(VstEvents) + kMaxEvents * sizeof(VstEvent*));

    VstEvents* Read(brevilon::fuzz::ByteReader& in)
    {
        const size_t count = in.Byte() % (kMaxEvents + 1);
        storage.assign(count, {});
        dumps.assign(count, {});
        auto* events = reinterpret_cast<VstEvents*>(list.data());
        // The list runs past the struct's declared two entries.
        VstEvent** entries = &events->events[0];
        events->numEvents = 0;
        for (size_t e = 0; e < count && in.Left() > 0; ++e)
        {
            const uint8_t kind = in.Byte();
            const uint8_t low = in.Byte();
            const auto delta = VstInt32(int16_t(uint16_t(low | in.Byte() << 8)));
            const auto sizeChange = VstInt32(int8_t(in.Byte()));
            std::vector<uint8_t>& bytes = storage[e];
            if (kind == 0xF0)
            {
                const size_t length = std::min<size_t>(in.Byte(), in.Left());
                dumps[e].assign(in.Here(), in.Here() + length);
                in.Skip(length);
                bytes.assign(sizeof(VstMidiSysexEvent), 0);
                auto* s = reinterpret_cast<VstMidiSysexEvent*>(bytes.data());
                s->type = kVstSysExType;
                s->byteSize = VstInt32(sizeof *s) + sizeChange;
                s->deltaFrames = delta;
                s->dumpBytes = VstInt32(length);
                s->sysexDump = dumps[e].data();
            }
            else if (kind == 0xFF)
            {
                bytes.assign(sizeof(VstEvent), 0);
                auto* v = reinterpret_cast<VstEvent*>(bytes.data());
                // Any type but SysEx, whose struct holds a pointer.
                const VstInt32 type = in.Byte();
                v->type = type == kVstSysExType ? 0 : type;
                v->byteSize = VstInt32(sizeof *v) + sizeChange;
                v->deltaFrames = delta;
                for (char& c : v->data)
                    c = char(in.Byte());
            }
            else
            {
                bytes.assign(sizeof(VstMidiEvent), 0);
                auto* m = reinterpret_cast<VstMidiEvent*>(bytes.data());
                m->type = kVstMidiType;
                m->byteSize = VstInt32(sizeof *m) + sizeChange;
                m->deltaFrames = delta;
                m->midiData[0] = char(kind);
                m->midiData[1] = char(in.Byte());
                m->midiData[2] = char(in.Byte());
            }
            entries[e] = reinterpret_cast<VstEvent*>(bytes.data());
            events->numEvents = VstInt32(e + 1);
        }
        return events;
    }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    brevilon::fuzz::UsePrivateHome();
    g_effect = VQ6::PluginEntry(&QuietHost);
    FUZZ_CHECK(g_effect != nullptr, "the plugin was not made");
    g_effect->dispatcher(g_effect, effOpen, 0, 0, nullptr, 0.0f);
    g_effect->dispatcher(g_effect, effSetSampleRate, 0, 0, nullptr, 48000.0f);
    g_effect->dispatcher(g_effect, effSetBlockSize, 0, kMaxFrames, nullptr, 0.0f);
    g_effect->dispatcher(g_effect, effMainsChanged, 0, 1, nullptr, 0.0f);
    g_plugin = static_cast<VQ6::CVQ6Vst*>(AudioEffect::fromAEffect(g_effect));
    g_baseline = BankChunk();
    FUZZ_CHECK(!g_baseline.empty(), "the plugin hands out no bank chunk");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    brevilon::fuzz::ByteReader in(data, size);
    EventBlock block;
    for (int round = 0; round < kMaxBlocks && in.Left() > 0; ++round)
    {
        const VstInt32 frames = VstInt32(in.Byte()) + 1;
        VstEvents* events = block.Read(in);
        g_effect->dispatcher(g_effect, effProcessEvents, 0, 0, events, 0.0f);
        Render(frames);
    }
    // What still sounds, and the effects' tails, stay finite too.
    for (int i = 0; i < 8; ++i)
        Render(kMaxFrames);

    FUZZ_CHECK(g_plugin->SetChunkData(g_baseline.data(), VstInt32(g_baseline.size()), false) == 1,
               "the first state does not load again");
    g_effect->dispatcher(g_effect, effMainsChanged, 0, 0, nullptr, 0.0f);
    g_effect->dispatcher(g_effect, effMainsChanged, 0, 1, nullptr, 0.0f);
    return 0;
}
