// The instrument behind the bundle in a host's session: our test host saves
// and reloads it the way hosts that keep every parameter's value do (each
// listed parameter's saved value given back through setParamNormalized and
// queued in one block, before or after the state), and resets every
// parameter to its default. The sound after a reload is the sound that was
// saved, bit for bit; a keyboard's controller still reaches the instrument
// through the MIDI mapping.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "pluginterfaces/base/smartpointer.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivstmidicontrollers.h"
#include "pluginterfaces/vst/ivstunits.h"
#include "tests/common/temp_home.h"
#include "tests/vst3bridge/bridge_test_kit.h"
#include "tests/vst3host/vst3host.h"

namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;
using brevilon::test::CountingStream;
using brevilon::test::EventList;
using brevilon::test::HostApplicationContext;
using brevilon::test::ParamChanges;
using brevilon::test::ScopedEnv;
using brevilon::test::Utf16ToUtf8;

constexpr int32 kFrames = 256;
using Values = std::vector<std::pair<ParamID, ParamValue>>;

// One instance of the bundle's class, set up, active and processing as a
// host has it. Like a host it hands the values the instance reports back to
// its controller side.
class HostedInstrument
{
public:
    explicit HostedInstrument(IPluginFactory* factory)
    {
        PClassInfo info;
        EXPECT_EQ(factory->getClassInfo(0, &info), kResultOk);
        IComponent* made = nullptr;
        EXPECT_EQ(factory->createInstance(info.cid, IComponent::iid, reinterpret_cast<void**>(&made)), kResultOk);
        component_ = IPtr<IComponent>(made, false);
        EXPECT_EQ(component_->initialize(HostApplicationContext()), kResultOk);
        processor_ = FUnknownPtr<IAudioProcessor>(component_);
        controller_ = FUnknownPtr<IEditController>(component_);
        ProcessSetup setup{kRealtime, kSample32, kFrames, 48000.0};
        EXPECT_EQ(processor_->setupProcessing(setup), kResultOk);
        EXPECT_EQ(component_->setActive(true), kResultOk);
        processor_->setProcessing(true);
    }
    ~HostedInstrument()
    {
        processor_->setProcessing(false);
        component_->setActive(false);
        component_->terminate();
    }

    IEditController* Controller() const { return controller_; }
    IComponent* Component() const { return component_; }

    // One block with these queued values and events; its stereo output is
    // appended to `audio` when given.
    void Process(const Values& queued = {}, const std::vector<Event>& events = {}, std::vector<float>* audio = nullptr)
    {
        std::vector<float> left(kFrames, 0.0f), right(kFrames, 0.0f);
        float* channels[2] = {left.data(), right.data()};
        AudioBusBuffers out{};
        out.numChannels = 2;
        out.channelBuffers32 = channels;
        ParamChanges in, reported;
        for (auto [id, v] : queued)
            in.Add(id, {{0, v}});
        EventList list;
        list.events = events;
        ProcessData data{};
        data.processMode = kRealtime;
        data.symbolicSampleSize = kSample32;
        data.numSamples = kFrames;
        data.numOutputs = 1;
        data.outputs = &out;
        data.inputParameterChanges = &in;
        data.outputParameterChanges = &reported;
        data.inputEvents = &list;
        ASSERT_EQ(processor_->process(data), kResultOk);
        for (int32 q = 0; q < reported.getParameterCount(); ++q)
        {
            IParamValueQueue* queue = reported.getParameterData(q);
            int32 offset = 0;
            ParamValue v = 0.0;
            if (queue->getPointCount() > 0 && queue->getPoint(queue->getPointCount() - 1, offset, v) == kResultOk)
                controller_->setParamNormalized(queue->getParameterId(), v);
        }
        if (audio)
            for (int32 i = 0; i < kFrames; ++i)
            {
                audio->push_back(left[static_cast<size_t>(i)]);
                audio->push_back(right[static_cast<size_t>(i)]);
            }
    }

    std::vector<ParameterInfo> Parameters() const
    {
        std::vector<ParameterInfo> list(static_cast<size_t>(controller_->getParameterCount()));
        for (size_t i = 0; i < list.size(); ++i)
            EXPECT_EQ(controller_->getParameterInfo(static_cast<int32>(i), list[i]), kResultOk);
        return list;
    }
    ParamID IdOf(const std::string& title) const
    {
        for (const ParameterInfo& info : Parameters())
            if (Utf16ToUtf8(info.title) == title)
                return info.id;
        ADD_FAILURE() << "no parameter " << title;
        return 0;
    }
    std::string Text(ParamID id) const
    {
        String128 text = {};
        controller_->getParamStringByValue(id, controller_->getParamNormalized(id), text);
        return Utf16ToUtf8(text);
    }

    // What a host saves: every listed parameter's value, and the state.
    Values SavedValues() const
    {
        Values values;
        for (const ParameterInfo& info : Parameters())
            values.emplace_back(info.id, controller_->getParamNormalized(info.id));
        return values;
    }
    std::string State() const
    {
        CountingStream stream("");
        EXPECT_EQ(component_->getState(&stream), kResultOk);
        return stream.Bytes();
    }
    // The state back into the component and its controller side.
    void Restore(const std::string& state)
    {
        CountingStream in(state);
        EXPECT_EQ(component_->setState(&in), kResultOk);
        CountingStream again(state);
        const tresult synced = controller_->setComponentState(&again);
        EXPECT_TRUE(synced == kResultOk || synced == kNotImplemented) << synced;
    }

private:
    IPtr<IComponent> component_;
    IPtr<IAudioProcessor> processor_;
    IPtr<IEditController> controller_;
};

// A short phrase: a chord held for a while, then its release.
std::vector<float> PlayPhrase(HostedInstrument& instrument)
{
    std::vector<float> audio;
    for (int b = 0; b < 60; ++b)
    {
        std::vector<Event> events;
        if (b == 1)
            for (int16 pitch : {60, 64, 67})
                events.push_back(EventList::NoteOn(17, 0, pitch, 0.8f));
        if (b == 30)
            for (int16 pitch : {60, 64, 67})
                events.push_back(EventList::NoteOff(3, 0, pitch, 0.0f));
        instrument.Process({}, events, &audio);
    }
    return audio;
}

double Rms(const std::vector<float>& audio)
{
    double sum = 0.0;
    for (float v : audio)
        sum += double(v) * v;
    return audio.empty() ? 0.0 : std::sqrt(sum / double(audio.size()));
}

class BridgeSession : public ::testing::Test
{
protected:
    void SetUp() override
    {
        home_.InstallTemplateProgram();
        std::string error;
        ASSERT_TRUE(module_.Load(BREVILON_VST3_BUNDLE, &error)) << error;
    }

    brevilon::test::TempHome home_;
    ScopedEnv pluginDir_{"BREVILON_PLUGIN_DIR", BREVILON_PLUGIN_FOLDER};
    brevilon::test::Vst3Module module_;
};

TEST_F(BridgeSession, AReloadedSessionSoundsAsSavedWhateverOrderTheHostRestoresIn)
{
    // The session as it was saved: a sound edited by the host.
    Values saved;
    std::string state, cutoffText;
    ParamID cutoff = 0;
    double cutoffValue = 0.0;
    {
        HostedInstrument original(module_.Factory());
        cutoff = original.IdOf("VCF Cutoff");
        original.Controller()->setParamNormalized(cutoff, 0.37);
        original.Process({{cutoff, 0.37}});
        cutoffText = original.Text(cutoff);
        cutoffValue = original.Controller()->getParamNormalized(cutoff);
        saved = original.SavedValues();
        state = original.State();
    }
    ASSERT_GT(saved.size(), 2000u);

    // The sound the state holds: a new instance given the state alone.
    std::vector<float> expected;
    {
        HostedInstrument plain(module_.Factory());
        plain.Restore(state);
        plain.Process();
        expected = PlayPhrase(plain);
    }
    ASSERT_GT(Rms(expected), 1e-3) << "the saved sound is heard";

    enum class Order
    {
        QueuedBeforeState,
        QueuedAfterState,
        QueuedBeforeAndAfterState
    };
    const std::pair<Order, const char*> orders[] = {
        {Order::QueuedBeforeState, "values queued and processed before the state"},
        {Order::QueuedAfterState, "the state, then the values queued in the first block"},
        {Order::QueuedBeforeAndAfterState, "values queued before and again after the state"},
    };
    for (auto [order, what] : orders)
    {
        SCOPED_TRACE(what);
        HostedInstrument reloaded(module_.Factory());
        // The program change is a host's program choice, not a saved value:
        // hosts give it back to the controller side only.
        Values queued;
        for (auto [id, v] : saved)
        {
            reloaded.Controller()->setParamNormalized(id, v);
            if (id != Steinberg::Vst::ParamID(4000))
                queued.emplace_back(id, v);
        }
        if (order != Order::QueuedAfterState)
            reloaded.Process(queued);
        reloaded.Restore(state);
        if (order != Order::QueuedBeforeState)
            reloaded.Process(queued);
        else
            reloaded.Process();

        // The instrument keeps the cutoff in steps of its own, so the value
        // reads back as the step it saved, with the same text.
        EXPECT_NEAR(reloaded.Controller()->getParamNormalized(cutoff), cutoffValue, 0.005);
        EXPECT_EQ(reloaded.Text(cutoff), cutoffText);
        const std::vector<float> audio = PlayPhrase(reloaded);
        EXPECT_GT(Rms(audio), 1e-3) << "not silent";
        EXPECT_TRUE(audio == expected) << "bit-identical to the saved sound; rms " << Rms(audio) << " against "
                                       << Rms(expected);
    }
}

TEST_F(BridgeSession, AKeyboardsControllerStillMovesItsParameterAfterAReload)
{
    std::string state;
    {
        HostedInstrument original(module_.Factory());
        state = original.State();
    }
    HostedInstrument reloaded(module_.Factory());
    reloaded.Restore(state);
    reloaded.Process();
    const ParamID volume = reloaded.IdOf("Output Volume");
    const ParamValue before = reloaded.Controller()->getParamNormalized(volume);
    ASSERT_GT(before, 0.0);

    // The host asks the mapping for controller 7 of channel 1 and passes the
    // keyboard's values on as that parameter's changes.
    FUnknownPtr<IMidiMapping> mapping(reloaded.Controller());
    ASSERT_TRUE(mapping);
    ParamID mapped = 0;
    ASSERT_EQ(mapping->getMidiControllerAssignment(0, 0, kCtrlVolume, mapped), kResultOk);
    std::vector<float> audio;
    for (ParamValue v : {100.0 / 127.0, 40.0 / 127.0, 0.0})
    {
        reloaded.Process({{mapped, v}});
        for (int b = 0; b < 8; ++b)  // the instrument's own changes are reported within a few blocks
            reloaded.Process();
        const ParamValue now = reloaded.Controller()->getParamNormalized(volume);
        EXPECT_NE(now, before) << "controller value " << v * 127.0;
        if (v == 0.0)
        {
            EXPECT_EQ(now, 0.0);
            std::vector<Event> chord;
            for (int16 pitch : {60, 64, 67})
                chord.push_back(EventList::NoteOn(0, 0, pitch, 0.8f));
            reloaded.Process({}, chord, &audio);
            for (int b = 0; b < 10; ++b)
                reloaded.Process({}, {}, &audio);
        }
    }
    EXPECT_LT(Rms(audio), 1e-6) << "controller 7 at 0 turned the volume down";
}

TEST_F(BridgeSession, AHostsResetOfEveryParameterGivesTheInitialisedProgram)
{
    HostedInstrument fresh(module_.Factory());
    const std::vector<ParameterInfo> parameters = fresh.Parameters();
    std::map<ParamID, std::string> initial;
    for (const ParameterInfo& info : parameters)
        if (info.flags & ParameterInfo::kCanAutomate)
            initial[info.id] = fresh.Text(info.id);
    ASSERT_GT(initial.size(), 100u);
    for (const ParameterInfo& info : parameters)
        if (Utf16ToUtf8(info.title) == "Output Volume" || Utf16ToUtf8(info.title) == "VCF Cutoff")
            EXPECT_GT(info.defaultNormalizedValue, 0.0) << Utf16ToUtf8(info.title);

    // Another sound altogether: every parameter moved away from its start.
    HostedInstrument instrument(module_.Factory());
    Values moved, reset;
    for (const ParameterInfo& info : parameters)
    {
        if ((info.flags & ParameterInfo::kCanAutomate) == 0 || (info.flags & ParameterInfo::kIsProgramChange) != 0)
            continue;
        const ParamValue other = info.defaultNormalizedValue < 0.5 ? 0.9 : 0.1;
        moved.emplace_back(info.id, other);
        reset.emplace_back(info.id, info.defaultNormalizedValue);
    }
    for (auto [id, v] : moved)
        instrument.Controller()->setParamNormalized(id, v);
    instrument.Process(moved);
    int differing = 0;
    for (auto [id, v] : moved)
        differing += instrument.Text(id) != initial[id];
    EXPECT_GT(differing, 100);

    // The host's reset: each parameter to the default it reports.
    for (auto [id, v] : reset)
        instrument.Controller()->setParamNormalized(id, v);
    instrument.Process(reset);
    for (int b = 0; b < 8; ++b)
        instrument.Process();
    for (auto [id, v] : reset)
        EXPECT_EQ(instrument.Text(id), initial[id]) << "parameter " << id;
}

}  // namespace
