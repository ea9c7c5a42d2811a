// The VST3 object a host creates from the bridge's factory: a
// single-component effect that drives one VST 2.4 instance of the plugin
// library as its host. Its buses and parameters come from that instance:
// VST 2.4 parameter i is VST3 parameter i + 1 when the plugin lets it be
// automated; beside them there is a program-change parameter (4000, unit 1
// "PC" with one list of 128 programs) and one parameter per MIDI controller,
// channel aftertouch and pitch bend of each of the 16 channels (5000 to
// 7079), mapped to MIDI through IMidiMapping. The component state is the
// plugin's bank chunk, byte for byte.
//
// Without the plugin library the object still exists: no audio buses and no
// plugin parameters, but the event bus, the unit, the program-change and
// the controller parameters remain.
#pragma once

#include <array>
#include <vector>

#include "VST3Wrapper/Vst2HostContext.h"
#include "VST3Wrapper/sdk/SingleComponentEffect.h"
#include "pluginterfaces/vst/ivstmidicontrollers.h"

namespace trov::vst3wrapper {

class Vst2To3BridgePlugin : public Steinberg::Vst::SingleComponentEffect, public Steinberg::Vst::IMidiMapping
{
public:
    static constexpr Steinberg::int32 kParamIdOffset = 1;
    static constexpr Steinberg::Vst::ParamID kProgramListId = 4000;
    static constexpr Steinberg::Vst::UnitID kProgramUnitId = 1;
    static constexpr Steinberg::int32 kProgramCount = 128;
    static constexpr Steinberg::int32 kMidiParamBase = 5000;
    static constexpr Steinberg::int32 kMidiChannels = 16;
    static constexpr Steinberg::int32 kMidiControllers = 130;  // 0-127 CC, 128 aftertouch, 129 pitch bend
    static constexpr Steinberg::int32 kMidiParamCount = kMidiChannels * kMidiControllers;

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

    // IAudioProcessor
    Steinberg::tresult PLUGIN_API setBusArrangements(Steinberg::Vst::SpeakerArrangement* inputs,
                                                     Steinberg::int32 numIns,
                                                     Steinberg::Vst::SpeakerArrangement* outputs,
                                                     Steinberg::int32 numOuts) SMTG_OVERRIDE;
    Steinberg::uint32 PLUGIN_API getProcessContextRequirements() SMTG_OVERRIDE;

    // IComponent / IEditController state: the plugin's bank chunk.
    Steinberg::tresult PLUGIN_API setState(Steinberg::IBStream* state) SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API getState(Steinberg::IBStream* state) SMTG_OVERRIDE;

    // IEditController
    Steinberg::tresult PLUGIN_API getParamStringByValue(Steinberg::Vst::ParamID id,
                                                        Steinberg::Vst::ParamValue valueNormalized,
                                                        Steinberg::Vst::String128 string) SMTG_OVERRIDE;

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

    // For the processing side and tests.
    Vst2HostContext* hostContext() const { return context_; }
    AEffect* vst2Effect() const { return context_ ? context_->effect : nullptr; }
    Steinberg::int32 vst2ParameterCount() const { return numVst2Params_; }
    const MidiSource& midiSource(Steinberg::int32 index) const { return midiSources_[static_cast<size_t>(index)]; }

protected:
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
    std::vector<Steinberg::Vst::ProgramListID> programListIds_;
    Steinberg::int32 midiParamBase_ = kMidiParamBase;
    std::array<std::array<Steinberg::Vst::ParamID, kMidiControllers>, kMidiChannels> midiAssignments_{};
    std::array<MidiSource, kMidiParamCount> midiSources_{};

private:
    Steinberg::Vst::ParamID vst2ParamId(Steinberg::int32 index) const
    {
        return static_cast<Steinberg::Vst::ParamID>(index + paramIdOffset_);
    }
    VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                       float opt = 0.0f) const;
};

}  // namespace trov::vst3wrapper
