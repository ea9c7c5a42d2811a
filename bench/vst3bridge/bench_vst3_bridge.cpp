// The VST3 bridge's cost over the instrument alone.
//
// BM_BridgeOverhead/voices: two instances of the instrument from its
// library, one driven directly as a VST 2.4 host drives it and one through
// the bridge as a VST3 host drives it (process with the tempo in a process
// context, output parameter changes, blocks of 256 at 48 kHz), block by
// block in turn (which one goes first alternating) so that both see the
// same load, timed in thread CPU time.
// Each plays `voices` held notes with the program's voice count set to
// match. Counters: direct_rt and bridge_rt, the fraction of real time one
// core needs for each; overhead_pct, what the bridge adds in percent of the
// direct instance.
//
// BM_StateRestore: restoring a whole bank, the plugin's own chunk of an
// image whose 1024 programs hold distinct values, on the instrument
// directly (effSetChunk, as a VST 2.4 host restores it) and through the
// bridge as JUCE's VST3 hosting restores it (IComponent::setState,
// IEditController::setComponentState and IEditController::setState on the
// one object, each from a stream of the same bytes). Two such banks take
// turns, so that every restore hands over a state the plugin does not hold.
// Timed in thread CPU time, the two ways in turn. Counters: vst2_ms and
// vst3_ms per restore, ratio (goal: at most 1.2), chunk_kb.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <dlfcn.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/common/bench_home.h"
#include "bench/common/thread_time.h"
#include "VST3Wrapper/Vst2To3BridgePlugin.h"
#include "plugin/VQ6Records.h"
#include "pluginterfaces/vst/ivstprocesscontext.h"
#include "public.sdk/source/common/memorystream.h"
#include "public.sdk/source/vst/hosting/hostclasses.h"

namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;
using trov::vst3wrapper::Vst2To3BridgePlugin;

constexpr int kRate = 48000;
constexpr int kBlock = 256;
constexpr VstInt32 kTotalVoicesParam = 88;

VstTimeInfo g_time = [] {
    VstTimeInfo t{};
    t.tempo = 120.0;
    t.flags = kVstTempoValid;
    return t;
}();

VstIntPtr VSTCALLBACK DirectHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
{
    switch (opcode)
    {
    case audioMasterVersion: return 2400;
    case audioMasterGetTime: return reinterpret_cast<VstIntPtr>(&g_time);
    default: return 0;
    }
}

// A host's event list and output changes, without allocation once sized.
class Events : public IEventList
{
public:
    std::vector<Event> list;
    int32 PLUGIN_API getEventCount() override { return static_cast<int32>(list.size()); }
    tresult PLUGIN_API getEvent(int32 index, Event& e) override
    {
        if (index < 0 || index >= getEventCount())
            return kResultFalse;
        e = list[static_cast<size_t>(index)];
        return kResultOk;
    }
    tresult PLUGIN_API addEvent(Event& e) override
    {
        list.push_back(e);
        return kResultOk;
    }
    tresult PLUGIN_API queryInterface(const TUID, void** obj) override
    {
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }
};

class Queue : public IParamValueQueue
{
public:
    ParamID id = 0;
    int32 count = 0;
    ParamValue value = 0.0;
    ParamID PLUGIN_API getParameterId() override { return id; }
    int32 PLUGIN_API getPointCount() override { return count; }
    tresult PLUGIN_API getPoint(int32 index, int32& offset, ParamValue& v) override
    {
        if (index != 0 || count == 0)
            return kResultFalse;
        offset = 0;
        v = value;
        return kResultOk;
    }
    tresult PLUGIN_API addPoint(int32, ParamValue v, int32& index) override
    {
        value = v;
        count = 1;
        index = 0;
        return kResultOk;
    }
    tresult PLUGIN_API queryInterface(const TUID, void** obj) override
    {
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }
};

class Changes : public IParameterChanges
{
public:
    Changes() : queues(512) {}
    std::vector<Queue> queues;
    int32 used = 0;
    int32 PLUGIN_API getParameterCount() override { return used; }
    IParamValueQueue* PLUGIN_API getParameterData(int32 index) override
    {
        return index >= 0 && index < used ? &queues[static_cast<size_t>(index)] : nullptr;
    }
    IParamValueQueue* PLUGIN_API addParameterData(const ParamID& id, int32& index) override
    {
        if (used >= static_cast<int32>(queues.size()))
            return nullptr;
        index = used;
        Queue& q = queues[static_cast<size_t>(used++)];
        q.id = id;
        q.count = 0;
        return &q;
    }
    tresult PLUGIN_API queryInterface(const TUID, void** obj) override
    {
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }
};

int Note(int k)
{
    return (24 + k * 7) % 100 + 12;
}

void SetVoices(AEffect* effect, int voices)
{
    effect->setParameter(effect, kTotalVoicesParam, static_cast<float>(voices - 1) / 127.0f);
}

std::string Display(AEffect* effect, VstInt32 index)
{
    char text[128] = {};
    effect->dispatcher(effect, effGetParamDisplay, index, 0, text, 0.0f);
    std::string s(text);
    s.erase(0, s.find_first_not_of(' '));
    return s;
}

void BM_BridgeOverhead(benchmark::State& state)
{
    const int voices = static_cast<int>(state.range(0));
    brevilon::bench::UseBenchHome("vst3-bridge");
    setenv("BREVILON_PLUGIN_DIR", BREVILON_PLUGIN_FOLDER, 1);

    // The instrument driven directly.
    void* library = dlopen(BREVILON_PLUGIN_FOLDER "/Brevilon.so", RTLD_NOW | RTLD_LOCAL);
    auto entry = library ? reinterpret_cast<AEffect* (*)(audioMasterCallback)>(dlsym(library, "VSTPluginMain"))
                         : nullptr;
    AEffect* direct = entry ? entry(&DirectHost) : nullptr;
    if (!direct)
    {
        state.SkipWithError("no plugin library");
        return;
    }
    direct->dispatcher(direct, effOpen, 0, 0, nullptr, 0.0f);
    direct->dispatcher(direct, effSetSampleRate, 0, 0, nullptr, static_cast<float>(kRate));
    direct->dispatcher(direct, effSetBlockSize, 0, kBlock, nullptr, 0.0f);
    direct->dispatcher(direct, effMainsChanged, 0, 1, nullptr, 0.0f);
    SetVoices(direct, voices);

    // The instrument through the bridge.
    auto* bridge =
        static_cast<Vst2To3BridgePlugin*>(static_cast<IAudioProcessor*>(Vst2To3BridgePlugin::createInstance(nullptr)));
    static HostApplication host;
    bridge->initialize(&host);
    ProcessSetup setup{kRealtime, kSample32, kBlock, static_cast<SampleRate>(kRate)};
    bridge->setupProcessing(setup);
    bridge->setActive(true);
    bridge->setProcessing(true);
    AEffect* bridged = bridge->vst2Effect();
    if (!bridged)
    {
        state.SkipWithError("the bridge found no plugin library");
        return;
    }
    SetVoices(bridged, voices);
    if (Display(direct, kTotalVoicesParam) != std::to_string(voices) ||
        Display(bridged, kTotalVoicesParam) != std::to_string(voices))
    {
        state.SkipWithError(("voice count not set: " + Display(direct, kTotalVoicesParam)).c_str());
        return;
    }

    std::vector<float> dl(kBlock), dr(kBlock), bl(kBlock), br(kBlock);
    float* directOut[2] = {dl.data(), dr.data()};
    float* bridgeOut[2] = {bl.data(), br.data()};
    AudioBusBuffers out{};
    out.numChannels = 2;
    out.channelBuffers32 = bridgeOut;
    Events events;
    Changes in, reported;
    ProcessContext context{};
    context.state = ProcessContext::kTempoValid | ProcessContext::kPlaying;
    context.tempo = 120.0;
    context.sampleRate = kRate;
    ProcessData data{};
    data.processMode = kRealtime;
    data.symbolicSampleSize = kSample32;
    data.numOutputs = 1;
    data.outputs = &out;
    data.inputParameterChanges = &in;
    data.outputParameterChanges = &reported;
    data.inputEvents = &events;
    data.processContext = &context;

    auto directBlock = [&](int frames) { direct->processReplacing(direct, nullptr, directOut, frames); };
    auto bridgeBlock = [&](int frames) {
        reported.used = 0;
        data.numSamples = frames;
        bridge->process(data);
        events.list.clear();
    };

    // Hold the notes on both.
    std::vector<VstMidiEvent> midi(static_cast<size_t>(voices));
    std::vector<VstEvent*> pointers;
    for (int k = 0; k < voices; ++k)
    {
        VstMidiEvent& m = midi[static_cast<size_t>(k)];
        m.type = kVstMidiType;
        m.byteSize = sizeof m;
        m.midiData[0] = static_cast<char>(0x90);
        m.midiData[1] = static_cast<char>(Note(k));
        m.midiData[2] = 100;
        pointers.push_back(reinterpret_cast<VstEvent*>(&m));
        Event e{};
        e.type = Event::kNoteOnEvent;
        e.noteOn.pitch = static_cast<int16>(Note(k));
        e.noteOn.velocity = 100.0f / 127.0f;
        e.noteOn.noteId = -1;
        events.list.push_back(e);
    }
    std::vector<char> listBytes(sizeof(VstEvents) + pointers.size() * sizeof(VstEvent*));
    auto* list = reinterpret_cast<VstEvents*>(listBytes.data());
    list->numEvents = voices;
    std::memcpy(list->events, pointers.data(), pointers.size() * sizeof(VstEvent*));
    direct->dispatcher(direct, effProcessEvents, 0, 0, list, 0.0f);
    events.list.reserve(static_cast<size_t>(voices));

    double directEnergy = 0.0, bridgeEnergy = 0.0;
    for (int i = 0; i < kRate / 10; i += kBlock)
    {
        directBlock(kBlock);
        bridgeBlock(kBlock);
    }
    for (int s = 0; s < kBlock; ++s)
    {
        directEnergy += double(dl[static_cast<size_t>(s)]) * dl[static_cast<size_t>(s)];
        bridgeEnergy += double(bl[static_cast<size_t>(s)]) * bl[static_cast<size_t>(s)];
    }
    if (!(directEnergy > 0.0) || !(bridgeEnergy > 0.0))
    {
        state.SkipWithError("silent");
        return;
    }

    double directSeconds = 0.0, bridgeSeconds = 0.0;
    for (auto _ : state)
    {
        for (int i = 0; i < kRate; i += kBlock)
        {
            const int frames = std::min(kBlock, kRate - i);
            const bool directFirst = (i / kBlock) % 2 == 0;
            const double t0 = brevilon::bench::ThreadCpuSeconds();
            directFirst ? directBlock(frames) : bridgeBlock(frames);
            const double t1 = brevilon::bench::ThreadCpuSeconds();
            directFirst ? bridgeBlock(frames) : directBlock(frames);
            const double t2 = brevilon::bench::ThreadCpuSeconds();
            directSeconds += directFirst ? t1 - t0 : t2 - t1;
            bridgeSeconds += directFirst ? t2 - t1 : t1 - t0;
        }
    }
    const double it = static_cast<double>(state.iterations());
    state.counters["direct_rt"] = directSeconds / it;
    state.counters["bridge_rt"] = bridgeSeconds / it;
    state.counters["overhead_pct"] = directSeconds > 0.0 ? 100.0 * (bridgeSeconds - directSeconds) / directSeconds : 0.0;

    bridge->setProcessing(false);
    bridge->setActive(false);
    bridge->terminate();
    bridge->release();
    direct->dispatcher(direct, effClose, 0, 0, nullptr, 0.0f);
}
BENCHMARK(BM_BridgeOverhead)->Arg(1)->Arg(32)->Unit(benchmark::kMillisecond);

AEffect* OpenDirect(void** library)
{
    *library = dlopen(BREVILON_PLUGIN_FOLDER "/Brevilon.so", RTLD_NOW | RTLD_LOCAL);
    auto entry = *library ? reinterpret_cast<AEffect* (*)(audioMasterCallback)>(dlsym(*library, "VSTPluginMain"))
                          : nullptr;
    AEffect* effect = entry ? entry(&DirectHost) : nullptr;
    if (effect)
        effect->dispatcher(effect, effOpen, 0, 0, nullptr, 0.0f);
    return effect;
}

std::vector<uint8_t> BankChunk(AEffect* effect)
{
    void* data = nullptr;
    const VstIntPtr size = effect->dispatcher(effect, effGetChunk, 0, 0, &data, 0.0f);
    const auto* bytes = static_cast<const uint8_t*>(data);
    return size > 0 && bytes ? std::vector<uint8_t>(bytes, bytes + size) : std::vector<uint8_t>();
}

// The plugin's own bank chunk after its 1024 programs were given distinct
// values drawn from `seed`: the chunk is inflated, filled, deflated, set and
// read back, so that the bytes are what the plugin writes.
std::vector<uint8_t> FilledBank(AEffect* effect, uint32_t seed)
{
    using VQ6::AllDataRecord;
    const std::vector<uint8_t> chunk = BankChunk(effect);
    constexpr size_t kHeader = sizeof(VQ6::DataFileHeader);
    auto image = std::make_unique<AllDataRecord>();
    uLongf length = sizeof(AllDataRecord) - kHeader;
    if (chunk.size() <= kHeader ||
        uncompress(reinterpret_cast<Bytef*>(image.get()) + kHeader, &length, chunk.data() + kHeader,
                   static_cast<uLong>(chunk.size() - kHeader)) != Z_OK ||
        length != sizeof(AllDataRecord) - kHeader)
        return {};
    for (VQ6::BankRecord& bank : image->banks)
        for (VQ6::ProgramRecord& program : bank.programs)
            for (float& value : program.params)
            {
                seed = seed * 1664525u + 1013904223u;
                value = static_cast<float>(seed >> 8) / 16777216.0f;
            }
    std::vector<uint8_t> filled(kHeader + compressBound(length));
    uLongf packed = static_cast<uLongf>(filled.size() - kHeader);
    if (compress(filled.data() + kHeader, &packed, reinterpret_cast<const Bytef*>(image.get()) + kHeader, length) !=
        Z_OK)
        return {};
    filled.resize(kHeader + packed);
    std::memcpy(filled.data(), chunk.data(), kHeader);
    const int32_t sizeField = static_cast<int32_t>(filled.size() - 8);
    std::memcpy(filled.data() + 4, &sizeField, sizeof sizeField);
    effect->dispatcher(effect, effSetChunk, 0, static_cast<VstIntPtr>(filled.size()), filled.data(), 0.0f);
    return BankChunk(effect);
}

// What JUCE's VST3 hosting does with a saved state: the component's stream
// to IComponent::setState, then to IEditController::setComponentState, and
// the edit controller's stream (the same bytes, as the one object saved
// both) to IEditController::setState.
void RestoreAsJuce(Vst2To3BridgePlugin* bridge, const std::vector<uint8_t>& bytes)
{
    auto* component = static_cast<IComponent*>(bridge);
    auto* controller = static_cast<IEditController*>(bridge);
    MemoryStream componentStream(const_cast<uint8_t*>(bytes.data()), static_cast<TSize>(bytes.size()));
    component->setState(&componentStream);
    int64 position = 0;
    componentStream.seek(0, IBStream::kIBSeekSet, &position);
    controller->setComponentState(&componentStream);
    MemoryStream controllerStream(const_cast<uint8_t*>(bytes.data()), static_cast<TSize>(bytes.size()));
    controller->setState(&controllerStream);
}

void BM_StateRestore(benchmark::State& state)
{
    brevilon::bench::UseBenchHome("vst3-state");
    setenv("BREVILON_PLUGIN_DIR", BREVILON_PLUGIN_FOLDER, 1);
    void* library = nullptr;
    AEffect* direct = OpenDirect(&library);
    if (!direct)
    {
        state.SkipWithError("no plugin library");
        return;
    }
    const std::vector<uint8_t> banks[2] = {FilledBank(direct, 12345), FilledBank(direct, 54321)};
    auto* bridge =
        static_cast<Vst2To3BridgePlugin*>(static_cast<IAudioProcessor*>(Vst2To3BridgePlugin::createInstance(nullptr)));
    static HostApplication host;
    bridge->initialize(&host);
    AEffect* bridged = bridge->vst2Effect();
    if (banks[0].empty() || banks[1].empty() || banks[0] == banks[1] || !bridged)
    {
        state.SkipWithError("no filled banks");
        return;
    }

    double vst2Seconds = 0.0, vst3Seconds = 0.0;
    size_t turn = 0;
    for (auto _ : state)
    {
        const std::vector<uint8_t>& bank = banks[turn % 2];
        const bool directFirst = turn % 4 < 2;
        ++turn;
        auto vst2 = [&] {
            const double t0 = brevilon::bench::ThreadCpuSeconds();
            direct->dispatcher(direct, effSetChunk, 0, static_cast<VstIntPtr>(bank.size()),
                               const_cast<uint8_t*>(bank.data()), 0.0f);
            vst2Seconds += brevilon::bench::ThreadCpuSeconds() - t0;
        };
        auto vst3 = [&] {
            const double t0 = brevilon::bench::ThreadCpuSeconds();
            RestoreAsJuce(bridge, bank);
            vst3Seconds += brevilon::bench::ThreadCpuSeconds() - t0;
        };
        if (directFirst)
        {
            vst2();
            vst3();
        }
        else
        {
            vst3();
            vst2();
        }
    }
    const double it = static_cast<double>(state.iterations());
    state.counters["vst2_ms"] = 1000.0 * vst2Seconds / it;
    state.counters["vst3_ms"] = 1000.0 * vst3Seconds / it;
    state.counters["ratio"] = vst2Seconds > 0.0 ? vst3Seconds / vst2Seconds : 0.0;
    state.counters["chunk_kb"] = static_cast<double>(banks[0].size()) / 1024.0;
    // Both ended on the same bank and hold it the same.
    if (BankChunk(direct) != BankChunk(bridged))
        state.SkipWithError("the two instances hold different states");

    bridge->terminate();
    bridge->release();
    direct->dispatcher(direct, effClose, 0, 0, nullptr, 0.0f);
}
BENCHMARK(BM_StateRestore)->Unit(benchmark::kMillisecond)->Iterations(40);

}  // namespace
