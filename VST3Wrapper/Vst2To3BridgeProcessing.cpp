// The bridge's audio side: activation and process setup, and per block the
// host tempo, parameter changes (plugin parameters directly, controller and
// program-change parameters as MIDI at their sample offsets), note and SysEx
// events as MIDI, the plugin's replacing process on the host's buffers, and
// the values the plugin changed on its own back to the host.
//
// Nothing here allocates once processing is set up: the scratch buffer is
// sized by setupProcessing and grows only for a host that sends blocks
// longer than it announced.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "VST3Wrapper/Vst2To3BridgePlugin.h"
#include "pluginterfaces/vst/ivstprocesscontext.h"

namespace trov::vst3wrapper {

using namespace Steinberg;
using namespace Steinberg::Vst;

// The plugin reads these records as the VST 2.4 interface lays them out.
static_assert(sizeof(VstMidiEvent) == 32, "VstMidiEvent layout");
static_assert(sizeof(VstMidiSysexEvent) == 48, "VstMidiSysexEvent layout");

int32 NormalizedToStep(double v, int32 steps)
{
    const double scaled = v * steps;
    if (!(scaled > 0.0))
        return 0;
    if (scaled >= steps)
        return steps - 1;
    return static_cast<int32>(scaled);
}

namespace {

// NormalizedToStep(v, 128) in single precision, for note velocities and pressure.
int32 Scaled7(float v)
{
    const float scaled = v * 128.0f;
    if (!(scaled > 0.0f))
        return 0;
    if (scaled >= 128.0f)
        return 127;
    return static_cast<int32>(scaled);
}

// A sample offset inside a block of `numSamples` (0 for an empty block).
int32 OffsetInBlock(int32 offset, int32 numSamples)
{
    return std::clamp(offset, 0, std::max(numSamples - 1, 0));
}

}  // namespace

tresult PLUGIN_API Vst2To3BridgePlugin::setActive(TBool state)
{
    dispatch(effMainsChanged, 0, state ? 1 : 0);
    return kResultOk;
}

tresult PLUGIN_API Vst2To3BridgePlugin::setupProcessing(ProcessSetup& setup)
{
    // 32-bit samples only: the plugin has no double-precision process.
    if (canProcessSampleSize(setup.symbolicSampleSize) != kResultTrue)
        return kResultFalse;
    processSetup = setup;
    processMode_ = setup.processMode;
    dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(setup.sampleRate));
    dispatch(effSetBlockSize, 0, setup.maxSamplesPerBlock);
    growScratch(static_cast<size_t>(std::max(setup.maxSamplesPerBlock, 0)));
    return kResultOk;
}

tresult PLUGIN_API Vst2To3BridgePlugin::setProcessing(TBool /*state*/)
{
    return kResultOk;
}

void Vst2To3BridgePlugin::growScratch(size_t samplesPerChannel)
{
    const size_t needed =
        static_cast<size_t>(numInputChannels_ + numOutputChannels_) * samplesPerChannel;
    if (scratch_.size() < needed)
        scratch_.resize(needed);
}

tresult PLUGIN_API Vst2To3BridgePlugin::process(ProcessData& data)
{
    ProcessingScope scope(context_);
    const int32 numSamples = std::max(data.numSamples, 0);

    // 1. The host's tempo; the last one stays when a block brings none.
    if (context_ && data.processContext && (data.processContext->state & ProcessContext::kTempoValid) &&
        data.processContext->tempo > 0.0)
    {
        context_->timeInfo.tempo = data.processContext->tempo;
        context_->timeInfo.flags = kVstTempoValid;
        context_->sharedTempo.store(data.processContext->tempo, std::memory_order_relaxed);
    }
    // 2. and 3. Parameter changes and events.
    if (context_ && ((data.inputParameterChanges && data.inputParameterChanges->getParameterCount() > 0) ||
                     (data.inputEvents && data.inputEvents->getEventCount() > 0)))
        context_->noteChange();
    if (data.inputParameterChanges)
        processParameterChanges(data.inputParameterChanges, numSamples);
    if (data.inputEvents)
        processEvents(data.inputEvents, numSamples);
    // 4. Audio, in 32-bit samples only.
    if (context_ && data.symbolicSampleSize == kSample32)
        processAudio(data);
    // 5. What the plugin changed on its own.
    if (processMode_ != -1 && context_ && data.outputParameterChanges)
        reportParameterChanges(data.outputParameterChanges, numSamples);
    return kResultOk;
}

void Vst2To3BridgePlugin::processParameterChanges(IParameterChanges* changes, int32 numSamples)
{
    AEffect* effect = vst2Effect();
    const int32 queues = changes->getParameterCount();
    for (int32 q = 0; q < queues; ++q)
    {
        IParamValueQueue* queue = changes->getParameterData(q);
        if (!queue)
            continue;
        // Only the last point counts; the plugin smooths on its own.
        const int32 points = queue->getPointCount();
        int32 offset = 0;
        ParamValue v = 0.0;
        if (points <= 0 || queue->getPoint(points - 1, offset, v) != kResultOk)
            continue;
        offset = OffsetInBlock(offset, numSamples);
        const ParamID id = queue->getParameterId();

        const int64 index = static_cast<int64>(id) - paramIdOffset_;
        if (index >= 0 && index < numVst2Params_)
        {
            if (effect && index < effect->numParams)
            {
                const auto i = static_cast<VstInt32>(index);
                effect->setParameter(effect, i, static_cast<float>(v));
                // The host's own change is not reported back.
                if (static_cast<size_t>(i) < context_->parameterCache.size())
                    context_->parameterCache[static_cast<size_t>(i)] = {false, effect->getParameter(effect, i)};
            }
            continue;
        }

        const int64 midiIndex = static_cast<int64>(id) - midiParamBase_;
        if (midiIndex >= 0 && midiIndex < kMidiParamCount)
        {
            const MidiSource& source = midiSources_[static_cast<size_t>(midiIndex)];
            if (source.channel < 0 || source.controller < 0)
                continue;
            // A value becomes MIDI when it is news to the plugin: it differs
            // from the last one the bridge knows for the controller, or the
            // controller has already moved since the last restore (so a
            // button that sends one value again and again still reaches the
            // plugin). What a host queues back around a state it restores,
            // or for a new instance, is the controller at rest or where it
            // was, and sending it would undo what the state holds (CC 7 at 0
            // silences the sound).
            const int32 data = NormalizedToStep(v, source.controller == kPitchBend ? 16384 : 128);
            MidiControllerKnown& known = midiKnown_[static_cast<size_t>(midiIndex)];
            const uint32 restores = restoreCount_.load(std::memory_order_acquire);
            if (known.sentAfterRestore != restores && known.data == data)
                continue;
            known = {data, restores};
            const auto channel = static_cast<uint8>(source.channel & 0x0F);
            uint8 message[3] = {};
            uint32 length = 3;
            if (source.controller == kAfterTouch)
            {
                message[0] = static_cast<uint8>(0xD0 | channel);
                message[1] = static_cast<uint8>(data);
                length = 2;
            }
            else if (source.controller == kPitchBend)
            {
                message[0] = static_cast<uint8>(0xE0 | channel);
                message[1] = static_cast<uint8>(data & 0x7F);
                message[2] = static_cast<uint8>((data >> 7) & 0x7F);
            }
            else
            {
                message[0] = static_cast<uint8>(0xB0 | channel);
                message[1] = static_cast<uint8>(source.controller & 0x7F);
                message[2] = static_cast<uint8>(data);
            }
            sendMidiToVst2(message, length, offset);
            continue;
        }

        const auto list = std::find(programListIds_.begin(), programListIds_.end(), static_cast<ProgramListID>(id));
        if (list != programListIds_.end() && getParameterObject(id))
        {
            // The plain value 127 x v, halves rounded away from zero.
            const double plain = 127.0 * v;
            if (!std::isfinite(plain))
                continue;
            const long program = std::lround(plain);
            if (program < 0 || program > 127)
                continue;
            const uint8 message[2] = {static_cast<uint8>(0xC0 | ((list - programListIds_.begin()) & 0x0F)),
                                      static_cast<uint8>(program)};
            sendMidiToVst2(message, 2, offset);
        }
    }
}

void Vst2To3BridgePlugin::processEvents(IEventList* events, int32 numSamples)
{
    const int32 count = events->getEventCount();
    for (int32 i = 0; i < count; ++i)
    {
        Event e{};
        if (events->getEvent(i, e) != kResultOk)
            continue;
        const int32 offset = OffsetInBlock(e.sampleOffset, numSamples);
        uint8 message[3] = {};
        switch (e.type)
        {
        case Event::kNoteOnEvent:
            message[0] = static_cast<uint8>(0x90 | (e.noteOn.channel & 0x0F));
            message[1] = static_cast<uint8>(e.noteOn.pitch & 0x7F);
            message[2] = static_cast<uint8>(Scaled7(e.noteOn.velocity));
            sendMidiToVst2(message, 3, offset);
            break;
        case Event::kNoteOffEvent:
            message[0] = static_cast<uint8>(0x80 | (e.noteOff.channel & 0x0F));
            message[1] = static_cast<uint8>(e.noteOff.pitch & 0x7F);
            message[2] = static_cast<uint8>(Scaled7(e.noteOff.velocity));
            sendMidiToVst2(message, 3, offset);
            break;
        case Event::kPolyPressureEvent:
            message[0] = static_cast<uint8>(0xA0 | (e.polyPressure.channel & 0x0F));
            message[1] = static_cast<uint8>(e.polyPressure.pitch & 0x7F);
            message[2] = static_cast<uint8>(Scaled7(e.polyPressure.pressure));
            sendMidiToVst2(message, 3, offset);
            break;
        case Event::kDataEvent:
            if (e.data.type == DataEvent::kMidiSysEx)
                sendMidiToVst2(e.data.bytes, e.data.size, offset);
            break;
        default: break;
        }
    }
}

void Vst2To3BridgePlugin::sendMidiToVst2(const uint8* bytes, uint32 length, int32 sampleOffset)
{
    AEffect* effect = vst2Effect();
    if (!context_ || !bytes || length == 0 || !effect)
        return;
    VstEvents list{};
    list.numEvents = 1;
    list.reserved = 0;
    if (length <= 4)
    {
        VstMidiEvent event{};
        event.type = kVstMidiType;
        event.byteSize = sizeof event;
        event.deltaFrames = sampleOffset;
        std::memcpy(event.midiData, bytes, length);
        list.events[0] = reinterpret_cast<VstEvent*>(&event);
        dispatch(effProcessEvents, 0, 0, &list);
        return;
    }
    if (length > static_cast<uint32>(std::numeric_limits<VstInt32>::max()))
        return;
    VstMidiSysexEvent event{};
    event.type = kVstSysExType;
    event.byteSize = sizeof event;
    event.deltaFrames = sampleOffset;
    event.dumpBytes = static_cast<VstInt32>(length);
    event.sysexDump = reinterpret_cast<char*>(const_cast<uint8*>(bytes));
    list.events[0] = reinterpret_cast<VstEvent*>(&event);
    dispatch(effProcessEvents, 0, 0, &list);
}

void Vst2To3BridgePlugin::processAudio(ProcessData& data)
{
    if (data.outputs)
        for (int32 b = 0; b < data.numOutputs; ++b)
            data.outputs[b].silenceFlags = 0;
    const int32 numSamples = data.numSamples;
    if (numSamples <= 0)
        return;

    const auto frames = static_cast<size_t>(numSamples);
    growScratch(frames);
    const size_t used = static_cast<size_t>(numInputChannels_ + numOutputChannels_) * frames;
    std::fill_n(scratch_.begin(), used, 0.0f);
    for (size_t i = 0; i < inputChannels_.size(); ++i)
        inputChannels_[i] = scratch_.data() + i * frames;
    for (size_t o = 0; o < outputChannels_.size(); ++o)
        outputChannels_[o] = scratch_.data() + (inputChannels_.size() + o) * frames;

    // The host's inputs into the plugin's, bus by bus, while channels remain.
    size_t channel = 0;
    if (data.inputs)
        for (int32 b = 0; b < data.numInputs && channel < inputChannels_.size(); ++b)
        {
            const AudioBusBuffers& bus = data.inputs[b];
            for (int32 c = 0; c < bus.numChannels && channel < inputChannels_.size(); ++c, ++channel)
                if (bus.channelBuffers32 && bus.channelBuffers32[c])
                    std::memcpy(inputChannels_[channel], bus.channelBuffers32[c], frames * sizeof(float));
        }

    if (AEffect* effect = vst2Effect(); effect && effect->processReplacing)
        effect->processReplacing(effect, inputChannels_.empty() ? nullptr : inputChannels_.data(),
                                 outputChannels_.empty() ? nullptr : outputChannels_.data(), numSamples);

    // The plugin's outputs to the host's; host channels beyond them stay.
    channel = 0;
    if (data.outputs)
        for (int32 b = 0; b < data.numOutputs && channel < outputChannels_.size(); ++b)
        {
            AudioBusBuffers& bus = data.outputs[b];
            for (int32 c = 0; c < bus.numChannels && channel < outputChannels_.size(); ++c, ++channel)
                if (bus.channelBuffers32 && bus.channelBuffers32[c])
                    std::memcpy(bus.channelBuffers32[c], outputChannels_[channel], frames * sizeof(float));
        }
}

void Vst2To3BridgePlugin::reportParameterChanges(IParameterChanges* changes, int32 numSamples)
{
    AEffect* effect = vst2Effect();
    if (!effect || automatableIndices_.empty())
        return;
    // Only parameters the host knows are looked at. The first report covers
    // them all; after it each block looks at its share of them, so that all
    // are seen every kReportSpanFrames samples whatever the block size:
    // asking the plugin for every value in every block would cost more than
    // the rest of the bridge together.
    const size_t count = automatableIndices_.size();
    size_t share = count;
    if (fullReportDone_)
    {
        const size_t frames = static_cast<size_t>(std::max(numSamples, 1));
        share = std::min(count, (count * frames + kReportSpanFrames - 1) / kReportSpanFrames);
    }
    fullReportDone_ = true;
    const size_t cached = context_->parameterCache.size();
    for (size_t n = 0; n < share; ++n)
    {
        const VstInt32 i = automatableIndices_[reportCursor_];
        reportCursor_ = reportCursor_ + 1 < count ? reportCursor_ + 1 : 0;
        if (i >= effect->numParams || static_cast<size_t>(i) >= cached)
            continue;
        const float v = effect->getParameter(effect, i);
        Vst2ParameterCacheEntry& entry = context_->parameterCache[static_cast<size_t>(i)];
        if (!entry.changed && entry.value == v)
            continue;
        entry = {false, v};
        int32 queueIndex = 0;
        if (IParamValueQueue* queue = changes->addParameterData(vst2ParamId(i), queueIndex))
        {
            int32 pointIndex = 0;
            queue->addPoint(0, v, pointIndex);
        }
    }
}

// ---------------------------------------------------------------------------
// Edits from the plugin, through the host callback

Parameter* Vst2To3BridgePlugin::automatableParameter(VstInt32 index)
{
    if (index < 0 || index >= numVst2Params_)
        return nullptr;
    return getParameterObject(vst2ParamId(index));
}

void Vst2To3BridgePlugin::automateFromPlugin(VstInt32 index, float value)
{
    if (IsProcessingThreadOf(context_) || !automatableParameter(index))
        return;
    const ParamID id = vst2ParamId(index);
    setParamNormalized(id, value);
    performEdit(id, value);
}

void Vst2To3BridgePlugin::beginEditFromPlugin(VstInt32 index)
{
    if (!IsProcessingThreadOf(context_) && automatableParameter(index))
        beginEdit(vst2ParamId(index));
}

void Vst2To3BridgePlugin::endEditFromPlugin(VstInt32 index)
{
    if (!IsProcessingThreadOf(context_) && automatableParameter(index))
        endEdit(vst2ParamId(index));
}

}  // namespace trov::vst3wrapper
