// The bridge component: construction and teardown of the plugin instance,
// buses and parameters derived from it, the program list, the MIDI mapping,
// value texts and the component state.
#include "VST3Wrapper/Vst2To3BridgePlugin.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "VST3Wrapper/BridgeStateReader.h"
#include "VST3Wrapper/BridgeText.h"
#include "VST3Wrapper/ProgramChangeParameter.h"
#include "VST3Wrapper/Vst3Editor.h"
#include "pluginterfaces/vst/ivstprocesscontext.h"

namespace trov::vst3wrapper {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

constexpr size_t kTextBufferSize = 128;  // what the bridge gives the plugin for a text

// Name of controller k (0-129) in the MIDI-controller parameters' titles.
std::string ControllerName(int32 controller)
{
    if (controller == kAfterTouch)
        return "AfterTouch";
    if (controller == kPitchBend)
        return "PitchBend";
    char text[16];
    std::snprintf(text, sizeof text, "CC#%03d", static_cast<int>(controller));
    return text;
}

// Names of a run of audio buses: "Input" for one, "Input1", "Input2"... for more.
std::string BusName(const char* base, size_t index, size_t count)
{
    return count == 1 ? std::string(base) : std::string(base) + std::to_string(index + 1);
}

// Stereo pairs while two or more channels remain, then a mono bus.
std::vector<SpeakerArrangement> ArrangementsFor(int32 channels)
{
    std::vector<SpeakerArrangement> list;
    for (int32 left = channels; left > 0;)
    {
        if (left >= 2)
        {
            list.push_back(SpeakerArr::kStereo);
            left -= 2;
        }
        else
        {
            list.push_back(SpeakerArr::kMono);
            left -= 1;
        }
    }
    return list;
}

}  // namespace

Vst2To3BridgePlugin::Vst2To3BridgePlugin()
{
    for (MidiSource& source : midiSources_)
        source = {-1, -1};
    context_ = new Vst2HostContext;
    context_->owner = this;
    loadVst2Module(&context_->moduleHolder, &context_->libraryProblem);
    // Without a plugin the host log says why (its editor view says it too).
    if (!bindVst2Entry(*context_))
        logLibraryProblem(*context_);
    // The plugin has just opened with its initialised program: its values
    // now are what a host's reset to default gives back.
    if (AEffect* effect = vst2Effect())
        for (int32 i = 0; i < std::max(effect->numParams, 0); ++i)
            startValues_.push_back(effect->getParameter(effect, i));
    // The plugin has seen no controller yet: each counts as at rest.
    for (int32 j = 0; j < kMidiParamCount; ++j)
    {
        const int32 controller = j % kMidiControllers;
        midiKnown_[static_cast<size_t>(j)].data =
            NormalizedToStep(MidiControllerRestValue(controller), controller == kPitchBend ? 16384 : 128);
    }
}

ParamValue Vst2To3BridgePlugin::MidiControllerRestValue(int32 controller)
{
    return controller == kPitchBend ? 0.5 : 0.0;
}

Vst2To3BridgePlugin::~Vst2To3BridgePlugin()
{
    programListIds_.clear();
    scratch_.clear();
    inputArrangements_.clear();
    outputArrangements_.clear();
    closeVst2Instance(context_);
    context_ = nullptr;
}

FUnknown* Vst2To3BridgePlugin::createInstance(void* /*context*/)
{
    return static_cast<IAudioProcessor*>(new Vst2To3BridgePlugin);
}

VstIntPtr Vst2To3BridgePlugin::dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) const
{
    AEffect* effect = vst2Effect();
    return effect ? effect->dispatcher(effect, opcode, index, value, ptr, opt) : 0;
}

tresult PLUGIN_API Vst2To3BridgePlugin::initialize(FUnknown* context)
{
    const tresult result = SingleComponentEffect::initialize(context);
    if (result != kResultOk)
        return result;
    setupBuses();
    setupParameters();
    return result;
}

tresult PLUGIN_API Vst2To3BridgePlugin::terminate()
{
    automatableIndices_.clear();
    reportCursor_ = 0;
    return SingleComponentEffect::terminate();
}

void Vst2To3BridgePlugin::setupBuses()
{
    if (!context_)
        return;
    AEffect* effect = vst2Effect();
    numInputChannels_ = effect ? std::max(effect->numInputs, 0) : 0;
    numOutputChannels_ = effect ? std::max(effect->numOutputs, 0) : 0;
    inputArrangements_ = ArrangementsFor(numInputChannels_);
    outputArrangements_ = ArrangementsFor(numOutputChannels_);
    inputChannels_.assign(static_cast<size_t>(numInputChannels_), nullptr);
    outputChannels_.assign(static_cast<size_t>(numOutputChannels_), nullptr);

    String128 name;
    for (size_t i = 0; i < inputArrangements_.size(); ++i)
    {
        CopyUtf8ToString128(BusName("Input", i, inputArrangements_.size()), name);
        addAudioInput(name, inputArrangements_[i], kMain, BusInfo::kDefaultActive);
    }
    for (size_t i = 0; i < outputArrangements_.size(); ++i)
    {
        CopyUtf8ToString128(BusName("Output", i, outputArrangements_.size()), name);
        addAudioOutput(name, outputArrangements_[i], i == 0 ? kMain : kAux, BusInfo::kDefaultActive);
    }
    CopyUtf8ToString128("Event In", name);
    addEventInput(name, 16, kMain, BusInfo::kDefaultActive);
}

void Vst2To3BridgePlugin::setupParameters()
{
    String128 title;

    AEffect* effect = vst2Effect();
    numVst2Params_ = effect ? std::max(effect->numParams, 0) : 0;
    automatableIndices_.clear();
    reportCursor_ = 0;
    for (int32 i = 0; i < numVst2Params_; ++i)
    {
        const bool automatable = dispatch(effCanBeAutomated, i) > 0;
        char name[kTextBufferSize] = {};
        dispatch(effGetParamName, i, 0, name);
        name[kTextBufferSize - 1] = 0;
        if (!automatable)
            continue;  // its id stays free
        automatableIndices_.push_back(i);
        CopyUtf8ToString128(name, title);
        const float start = static_cast<size_t>(i) < startValues_.size() ? startValues_[static_cast<size_t>(i)] : 0.0f;
        const ParamValue defaultValue = start >= 0.0f && start <= 1.0f ? start : 0.0;  // NaN too
        parameters.addParameter(new Parameter(title, vst2ParamId(i), nullptr, defaultValue, 0,
                                              ParameterInfo::kCanAutomate, kRootUnitId));
    }
    // The host reads the plugin's present values from the start.
    syncParametersFromPlugin();

    // The root unit holds every parameter but the program change, which is
    // in the unit of the program list.
    programListIds_ = {kProgramListId};
    String128 unitName;
    CopyUtf8ToString128("Root", unitName);
    addUnit(new Unit(unitName, kRootUnitId, kNoParentUnitId));
    CopyUtf8ToString128("PC", unitName);
    addUnit(new Unit(unitName, kProgramUnitId, kRootUnitId, kProgramListId));
    parameters.addParameter(new ProgramChangeParameter(kProgramListId, kProgramUnitId));

    for (int32 channel = 1; channel <= kMidiChannels; ++channel)
    {
        for (int32 k = 0; k < kMidiControllers; ++k)
        {
            const int32 id = midiParamBase_ + (channel - 1) * kMidiControllers + k;
            midiAssignments_[static_cast<size_t>(channel - 1)][static_cast<size_t>(k)] = static_cast<ParamID>(id);
            midiSources_[static_cast<size_t>(id - midiParamBase_)] = {channel - 1, k};
            const std::string text = "Ch" + std::to_string(channel) + " " + ControllerName(k);
            CopyUtf8ToString128(text, title);
            // Hidden and not automatable: a keyboard's controllers, which
            // hosts map through IMidiMapping, are no settings to automate
            // or to save with a session.
            parameters.addParameter(new Parameter(title, static_cast<ParamID>(id), nullptr,
                                                  MidiControllerRestValue(k), k == kPitchBend ? 16383 : 127,
                                                  ParameterInfo::kIsHidden, kRootUnitId));
        }
    }
}

tresult PLUGIN_API Vst2To3BridgePlugin::setBusArrangements(SpeakerArrangement* inputs, int32 numIns,
                                                           SpeakerArrangement* outputs, int32 numOuts)
{
    if (numIns < 0 || numOuts < 0)
        return kInvalidArgument;
    if (numIns > static_cast<int32>(audioInputs.size()) || numOuts > static_cast<int32>(audioOutputs.size()))
        return kResultFalse;
    if ((numIns > 0 && !inputs) || (numOuts > 0 && !outputs))
        return kInvalidArgument;
    for (int32 i = 0; i < numIns; ++i)
        static_cast<AudioBus*>(audioInputs.at(static_cast<size_t>(i)).get())->setArrangement(inputs[i]);
    for (int32 i = 0; i < numOuts; ++i)
        static_cast<AudioBus*>(audioOutputs.at(static_cast<size_t>(i)).get())->setArrangement(outputs[i]);
    return kResultTrue;
}

uint32 PLUGIN_API Vst2To3BridgePlugin::getProcessContextRequirements()
{
    // The plugin follows the host's tempo; the rest of the time information
    // comes with it where the host has it.
    return IProcessContextRequirements::kNeedTempo | IProcessContextRequirements::kNeedTransportState |
           IProcessContextRequirements::kNeedTimeSignature;
}

tresult PLUGIN_API Vst2To3BridgePlugin::getState(IBStream* state)
{
    if (!state || !context_ || !vst2Effect())
        return kResultFalse;
    void* data = nullptr;
    const VstIntPtr size = dispatch(effGetChunk, 0, 0, &data);
    if (size < 1 || !data || size > std::numeric_limits<int32>::max())
        return kResultFalse;
    // A copy, so that the plugin's buffer is not held across the host's write.
    std::vector<uint8_t> copy(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    int32 written = 0;
    const tresult result = state->write(copy.data(), static_cast<int32>(copy.size()), &written);
    if (result == kResultOk && written != static_cast<int32>(copy.size()))
        return kResultFalse;  // a short write is no saved state
    return result;
}

tresult PLUGIN_API Vst2To3BridgePlugin::setState(IBStream* state)
{
    if (!state)
        return kResultFalse;
    // The controller values a host queues around a restore are no news to
    // the plugin (see processParameterChanges).
    restoreCount_.fetch_add(1, std::memory_order_acq_rel);
    std::vector<uint8_t> bytes;
    if (ReadWholeState(state, bytes) != StateReadResult::Read)
        return kResultFalse;
    if (bytes.empty())
        return kResultOk;  // nothing to restore; the plugin is left as it is
    if (!vst2Effect())
        return kResultFalse;  // read and dropped: there is no plugin to take it
    if (!holdsAppliedState(bytes))
    {
        // Counted before the plugin takes it: whatever happens meanwhile
        // (a program change on the processing thread) makes it new again.
        const uint64_t changeCount = context_->changeCount.load(std::memory_order_relaxed);
        // The plugin checks the chunk and keeps its state when it refuses it;
        // its answer carries no meaning, as in VST 2.4 hosts generally.
        dispatch(effSetChunk, 0, static_cast<VstIntPtr>(bytes.size()), bytes.data());
        appliedState_ = std::move(bytes);
        appliedChangeCount_ = changeCount;
    }
    syncParametersFromPlugin();
    return kResultOk;
}

bool Vst2To3BridgePlugin::holdsAppliedState(const std::vector<uint8_t>& bytes) const
{
    // (A refused state is refused again; not giving it twice changes nothing.)
    return !appliedState_.empty() && !context_->editorOpen &&
           context_->changeCount.load(std::memory_order_relaxed) == appliedChangeCount_ && bytes == appliedState_;
}

void Vst2To3BridgePlugin::syncParametersFromPlugin()
{
    AEffect* effect = vst2Effect();
    if (!effect)
        return;
    const int32 count = std::min(numVst2Params_, effect->numParams);
    for (int32 i = 0; i < count; ++i)
        if (Parameter* parameter = getParameterObject(vst2ParamId(i)))
            parameter->setNormalized(effect->getParameter(effect, i));
}

tresult PLUGIN_API Vst2To3BridgePlugin::getParamStringByValue(ParamID id, ParamValue valueNormalized,
                                                              String128 string)
{
    if (!string)
        return kInvalidArgument;
    const int64 vst2Index = static_cast<int64>(id) - paramIdOffset_;
    if (vst2Index >= 0 && vst2Index < numVst2Params_ && getParameterObject(id))
    {
        // The plugin describes its present value; the asked value is not used.
        char text[kTextBufferSize] = {};
        AEffect* effect = vst2Effect();
        if (effect && vst2Index < effect->numParams)
            dispatch(effGetParamDisplay, static_cast<VstInt32>(vst2Index), 0, text);
        text[kTextBufferSize - 1] = 0;
        CopyUtf8ToString128(text, string);
        return kResultOk;
    }
    const int64 midiIndex = static_cast<int64>(id) - midiParamBase_;
    if (midiIndex >= 0 && midiIndex < kMidiParamCount)
    {
        const MidiSource& source = midiSources_[static_cast<size_t>(midiIndex)];
        if (source.controller >= 0)
        {
            const int32 shown = source.controller == kPitchBend ? NormalizedToStep(valueNormalized, 16384) - 8192
                                                                : NormalizedToStep(valueNormalized, 128);
            CopyUtf8ToString128(std::to_string(shown), string);
            return kResultOk;
        }
    }
    return SingleComponentEffect::getParamStringByValue(id, valueNormalized, string);
}

int32 PLUGIN_API Vst2To3BridgePlugin::getProgramListCount()
{
    return static_cast<int32>(programListIds_.size());
}

tresult PLUGIN_API Vst2To3BridgePlugin::getProgramListInfo(int32 listIndex, ProgramListInfo& info)
{
    if (listIndex < 0 || listIndex >= getProgramListCount())
        return kResultFalse;
    info.id = programListIds_[static_cast<size_t>(listIndex)];
    CopyUtf8ToString128(kProgramListName, info.name);
    info.programCount = kProgramCount;
    return kResultOk;
}

tresult PLUGIN_API Vst2To3BridgePlugin::getProgramName(ProgramListID listId, int32 programIndex, String128 name)
{
    if (!name || std::find(programListIds_.begin(), programListIds_.end(), listId) == programListIds_.end())
        return kResultFalse;
    CopyUtf8ToString128(ProgramNameText(programIndex), name);
    return kResultOk;
}

tresult PLUGIN_API Vst2To3BridgePlugin::getMidiControllerAssignment(int32 /*busIndex*/, int16 channel,
                                                                    CtrlNumber midiControllerNumber, ParamID& id)
{
    if (channel < 0 || channel >= kMidiChannels || midiControllerNumber < 0 ||
        midiControllerNumber >= kMidiControllers)
        return kResultFalse;
    id = midiAssignments_[static_cast<size_t>(channel)][static_cast<size_t>(midiControllerNumber)];
    return kResultOk;
}

IPlugView* PLUGIN_API Vst2To3BridgePlugin::createView(FIDString name)
{
    // One editor at a time, and only from a plugin that has one.
    if (!name || std::strcmp(name, ViewType::kEditor) != 0 || !context_)
        return nullptr;
    AEffect* effect = vst2Effect();
    if (!effect)
    {
        // Without the plugin, a view that says why.
        if (context_->libraryProblem.empty() || context_->editorView)
            return nullptr;
        return new Vst3Editor(this, context_);
    }
    if ((effect->flags & effFlagsHasEditor) == 0 || context_->editorOpen)
        return nullptr;
    return new Vst3Editor(this, context_);
}

tresult PLUGIN_API Vst2To3BridgePlugin::queryInterface(const TUID iid, void** obj)
{
    QUERY_INTERFACE(iid, obj, IMidiMapping::iid, IMidiMapping)
    return SingleComponentEffect::queryInterface(iid, obj);
}

}  // namespace trov::vst3wrapper
