// The VST3 object a host creates from the bridge's factory: a
// single-component effect that drives one VST 2.4 instance of the plugin
// library as its host. Its buses and parameters come from that instance:
// VST 2.4 parameter i is VST3 parameter i + 1 when the plugin lets it be
// automated, with the value it has as the plugin starts (its initialised
// program) as default; beside them there is a program-change parameter
// (4000, in unit 1 "PC" under the root unit 0, with the program list
// "Programs" of 128 programs) and one parameter per MIDI controller, channel
// aftertouch and pitch bend of each of the 16 channels (5000 to 7079),
// mapped to MIDI through IMidiMapping. The component state is the plugin's
// bank chunk, byte for byte.
//
// The MIDI-controller parameters stand for the controllers of a keyboard,
// not for settings of the sound: they are hidden and not automatable, so
// hosts neither list them as their own nor save them, and a value queued for
// one becomes MIDI only when it is news to the plugin (see
// processParameterChanges). Values a host restores, in any order around the
// state, therefore never move the sound the state holds.
//
// Without the plugin library the object still exists: no audio buses and no
// plugin parameters, but the event bus, the unit, the program-change and
// the controller parameters remain.
#pragma once

#include <array>
#include <atomic>
#include <vector>

#include "VST3Wrapper/Vst2HostContext.h"
#include "VST3Wrapper/sdk/SingleComponentEffect.h"
#include "pluginterfaces/vst/ivstevents.h"
#include "pluginterfaces/vst/ivstmidicontrollers.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"

namespace trov::vst3wrapper {

// The step of `steps` a normalized value stands for: clamp(trunc(v x steps),
// 0, steps - 1), with a value that is not a number counted as 0. What a
// MIDI-controller parameter sends the plugin and shows the host.
Steinberg::int32 NormalizedToStep(double v, Steinberg::int32 steps);

class Vst2To3BridgePlugin : public Steinberg::Vst::SingleComponentEffect, public Steinberg::Vst::IMidiMapping
{
public:
    static constexpr Steinberg::int32 kParamIdOffset = 1;
    static constexpr Steinberg::Vst::ParamID kProgramListId = 4000;
    static constexpr Steinberg::Vst::UnitID kProgramUnitId = 1;
    static constexpr const char* kProgramListName = "Programs";
    static constexpr Steinberg::int32 kProgramCount = 128;
    static constexpr Steinberg::int32 kMidiParamBase = 5000;
    static constexpr Steinberg::int32 kMidiChannels = 16;
    static constexpr Steinberg::int32 kMidiControllers = 130;  // 0-127 CC, 128 aftertouch, 129 pitch bend
    static constexpr Steinberg::int32 kMidiParamCount = kMidiChannels * kMidiControllers;
    // Every plugin parameter is looked at for changes of the plugin's own
    // within this many samples (about 21 ms at 48 kHz).
    static constexpr size_t kReportSpanFrames = 1024;

    // One MIDI-controller parameter's source: channel 0-15 and controller
    // 0-129, both -1 until the parameters are set up.
    struct MidiSource
    {
        Steinberg::int32 channel = -1;
        Steinberg::int32 controller = -1;
    };

    Vst2To3BridgePlugin();
    ~Vst2To3BridgePlugin() override;

    // The factory's create function: the new instance's IAudioProcessor face.
    static Steinberg::FUnknown* createInstance(void* context);

    // IPluginBase
    Steinberg::tresult PLUGIN_API initialize(Steinberg::FUnknown* context) SMTG_OVERRIDE;
    // Leaves the plugin instance open; its parameters are gone until the next initialize.
    Steinberg::tresult PLUGIN_API terminate() SMTG_OVERRIDE;

    // IAudioProcessor
    Steinberg::tresult PLUGIN_API setBusArrangements(Steinberg::Vst::SpeakerArrangement* inputs,
                                                     Steinberg::int32 numIns,
                                                     Steinberg::Vst::SpeakerArrangement* outputs,
                                                     Steinberg::int32 numOuts) SMTG_OVERRIDE;
    Steinberg::uint32 PLUGIN_API getProcessContextRequirements() SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API setupProcessing(Steinberg::Vst::ProcessSetup& setup) SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API setProcessing(Steinberg::TBool state) SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API process(Steinberg::Vst::ProcessData& data) SMTG_OVERRIDE;

    // IComponent
    Steinberg::tresult PLUGIN_API setActive(Steinberg::TBool state) SMTG_OVERRIDE;

    // IComponent / IEditController state: the plugin's bank chunk. Hosts
    // hand the one object its state as component and as edit controller;
    // the same bytes again, with nothing changed in the plugin since it took
    // them, are not applied a second time.
    Steinberg::tresult PLUGIN_API setState(Steinberg::IBStream* state) SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API getState(Steinberg::IBStream* state) SMTG_OVERRIDE;

    // IEditController
    Steinberg::tresult PLUGIN_API getParamStringByValue(Steinberg::Vst::ParamID id,
                                                        Steinberg::Vst::ParamValue valueNormalized,
                                                        Steinberg::Vst::String128 string) SMTG_OVERRIDE;

    // The plugin's editor, in a view that hosts embed (see Vst3Editor).
    Steinberg::IPlugView* PLUGIN_API createView(Steinberg::FIDString name) SMTG_OVERRIDE;

    // IUnitInfo: one program list of 128 numbered programs.
    Steinberg::int32 PLUGIN_API getProgramListCount() SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API getProgramListInfo(Steinberg::int32 listIndex,
                                                     Steinberg::Vst::ProgramListInfo& info) SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API getProgramName(Steinberg::Vst::ProgramListID listId, Steinberg::int32 programIndex,
                                                 Steinberg::Vst::String128 name) SMTG_OVERRIDE;

    // IMidiMapping
    Steinberg::tresult PLUGIN_API getMidiControllerAssignment(Steinberg::int32 busIndex, Steinberg::int16 channel,
                                                              Steinberg::Vst::CtrlNumber midiControllerNumber,
                                                              Steinberg::Vst::ParamID& id) SMTG_OVERRIDE;

    OBJ_METHODS(Vst2To3BridgePlugin, SingleComponentEffect)
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) SMTG_OVERRIDE;
    REFCOUNT_METHODS(SingleComponentEffect)

    // The value a MIDI-controller parameter stands for at rest: pitch bend
    // centred, every other controller at 0.
    static Steinberg::Vst::ParamValue MidiControllerRestValue(Steinberg::int32 controller);

    // For the processing side and tests.
    Vst2HostContext* hostContext() const { return context_; }
    AEffect* vst2Effect() const { return context_ ? context_->effect : nullptr; }
    Steinberg::int32 vst2ParameterCount() const { return numVst2Params_; }
    const MidiSource& midiSource(Steinberg::int32 index) const { return midiSources_[static_cast<size_t>(index)]; }
    Steinberg::int32 processMode() const { return processMode_; }

    // One MIDI message to the plugin at a sample offset of the block: up to
    // four bytes as a MIDI event, longer ones as a SysEx event.
    void sendMidiToVst2(const Steinberg::uint8* bytes, Steinberg::uint32 length, Steinberg::int32 sampleOffset);

    // The host callback's edits from the plugin (its editor): the parameter
    // of VST 2.4 index `index`, when it exists, follows and the host is told.
    // Nothing happens on the thread that is processing this instance: VST3
    // hosts take edits on their user-interface thread only, and the value
    // reaches the host through the output parameter changes instead.
    void automateFromPlugin(VstInt32 index, float value);
    void beginEditFromPlugin(VstInt32 index);
    void endEditFromPlugin(VstInt32 index);

protected:
    void processParameterChanges(Steinberg::Vst::IParameterChanges* changes, Steinberg::int32 numSamples);
    void processEvents(Steinberg::Vst::IEventList* events, Steinberg::int32 numSamples);
    void processAudio(Steinberg::Vst::ProcessData& data);
    // Values the plugin changed on its own go to the host's output changes.
    void reportParameterChanges(Steinberg::Vst::IParameterChanges* changes, Steinberg::int32 numSamples);

    void setupBuses();
    void setupParameters();
    // The plugin parameters' values as the plugin holds them now.
    void syncParametersFromPlugin();

    Vst2HostContext* context_ = nullptr;
    Steinberg::int32 processMode_ = -1;
    Steinberg::int32 paramIdOffset_ = kParamIdOffset;
    Steinberg::int32 numVst2Params_ = 0;
    Steinberg::int32 numInputChannels_ = 0;
    std::vector<Steinberg::Vst::SpeakerArrangement> inputArrangements_;
    Steinberg::int32 numOutputChannels_ = 0;
    std::vector<Steinberg::Vst::SpeakerArrangement> outputArrangements_;
    std::vector<float> scratch_;
    std::vector<float*> inputChannels_;   // the plugin's channels inside the scratch buffer
    std::vector<float*> outputChannels_;
    std::vector<Steinberg::Vst::ProgramListID> programListIds_;
    std::vector<VstInt32> automatableIndices_;  // VST 2.4 indices that have a VST3 parameter
    size_t reportCursor_ = 0;                   // where the next block's look at them starts
    bool fullReportDone_ = false;
    Steinberg::int32 midiParamBase_ = kMidiParamBase;
    std::array<std::array<Steinberg::Vst::ParamID, kMidiControllers>, kMidiChannels> midiAssignments_{};
    std::array<MidiSource, kMidiParamCount> midiSources_{};
    // VST 2.4 parameter values as the plugin opened: the defaults the host sees.
    std::vector<float> startValues_;

    // What the bridge last knows of each MIDI-controller parameter: the
    // data value (7 bits, 14 for pitch bend) it last passed on, and the
    // restore after which it did. Only the processing thread reads or writes
    // them.
    struct MidiControllerKnown
    {
        Steinberg::int32 data = 0;
        Steinberg::uint32 sentAfterRestore = 0;
    };
    std::array<MidiControllerKnown, kMidiParamCount> midiKnown_{};
    // Counts the states the host restored; starts at 1 so that a new
    // instance counts as restored.
    std::atomic<Steinberg::uint32> restoreCount_{1};

private:
    // The last state the plugin was given and the context's change count
    // just before (see setState).
    std::vector<uint8_t> appliedState_;
    uint64_t appliedChangeCount_ = 0;
    bool holdsAppliedState(const std::vector<uint8_t>& bytes) const;

    // The VST3 parameter of a VST 2.4 index that exists, or null.
    Steinberg::Vst::Parameter* automatableParameter(VstInt32 index);
    void growScratch(size_t samplesPerChannel);
    Steinberg::Vst::ParamID vst2ParamId(Steinberg::int32 index) const
    {
        return static_cast<Steinberg::Vst::ParamID>(index + paramIdOffset_);
    }
    VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                       float opt = 0.0f) const;
};

}  // namespace trov::vst3wrapper
