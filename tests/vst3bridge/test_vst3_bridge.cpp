// The VST3 bridge as a VST3 host sees it, driving a probe plugin library (or
// none, or the instrument) through the bridge's VST 2.4 hosting: the factory
// and its class, the binding of plugin instances, buses, parameters, the
// program list, the MIDI mapping, value texts and the component state.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "VST3Wrapper/BridgeFactory.h"
#include "VST3Wrapper/BridgeText.h"
#include "VST3Wrapper/Vst2HostContext.h"
#include "VST3Wrapper/Vst2To3BridgePlugin.h"
#include "pluginterfaces/vst/ivstunits.h"
#include "public.sdk/source/common/memorystream.h"
#include "tests/common/exported_symbols.h"
#include "tests/common/temp_home.h"
#include "tests/vst3bridge/bridge_test_kit.h"
#include "tests/vst3host/vst3host.h"

namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;
using brevilon::test::Bridge;
using brevilon::test::CountingStream;
using brevilon::test::HostApplicationContext;
using brevilon::test::ProbeLibrary;
using brevilon::test::ScopedEnv;
using brevilon::test::Utf16ToUtf8;
using trov::vst3wrapper::Vst2HostContext;
using trov::vst3wrapper::Vst2To3BridgePlugin;

// Fixture for tests that drive the probe library: each test gets its own temporary home, and
// BREVILON_PLUGIN_DIR points at the probe's folder so every Bridge built in the test binds to the
// probe. Members are built in declaration order, so the home exists before the variable is set.
class BridgeTest : public ::testing::Test
{
protected:
    brevilon::test::TempHome home_;
    ScopedEnv pluginDir_{"BREVILON_PLUGIN_DIR", BRIDGE_PROBE_DIR};
};

// ---------------------------------------------------------------------------
// Texts for the host

TEST(BridgeText, Utf8BecomesUtf16CutAt127UnitsOnACharacterBoundary)
{
    // One conversion: UTF-8 input and the exact UTF-16 text expected up to the first zero unit.
    struct Case
    {
        std::string in;
        std::u16string out;
    };
    // 200 single-unit characters must stop at 127 units, leaving the last unit of the 128-unit
    // String128 for the terminator.
    const std::string long200(200, 'a');
    std::string emojis;
    for (int i = 0; i < 64; ++i)
        emojis += "\xF0\x9F\x8E\xB9";  // U+1F3B9, two units each
    // 64 characters of two units each would need 128 units. Only 63 pairs, 126 units, fit under
    // the 127-unit limit, because a pair is never split.
    std::u16string emojiUnits;
    for (int i = 0; i < 63; ++i)
        emojiUnits += u"\U0001F3B9";
    // The invalid cases each give one U+FFFD per rejected byte: a stray 0xFF gives one, a
    // cut-short three-byte sequence gives two, an overlong pair gives two, and an encoded
    // surrogate gives three. An embedded NUL ends the text.
    const Case cases[] = {
        {"Ch1 CC#007", u"Ch1 CC#007"},
        {"\xC2\xB1" "12 dB", u"\u00B1" "12 dB"},
        {long200, std::u16string(127, u'a')},
        {emojis, emojiUnits},  // 126 units: the 64th pair would not fit
        {"a\xFF" "b", u"a\uFFFD" "b"},
        {"a\xE2\x82", u"a\uFFFD\uFFFD"},     // cut short
        {"\xC0\xAF", u"\uFFFD\uFFFD"},        // overlong
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},  // a surrogate
        {std::string("ab\0cd", 5), u"ab"},
    };
    for (const Case& c : cases)
    {
        String128 out;
        // Prefilling with 0x55 bytes makes every unit nonzero, so reading up to the first zero
        // only stops where the conversion itself wrote a terminator.
        std::memset(out, 0x55, sizeof out);
        trov::vst3wrapper::CopyUtf8ToString128(c.in, out);
        EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(out)), c.out) << c.in.substr(0, 20);
    }
}

// ---------------------------------------------------------------------------
// Factory and class

TEST(BridgeFactory, ClassIdTextAndBytesFollowTheNameRule)
{
    // The name rule is given here only as expected values; each case checks the text form and the
    // 16 raw bytes separately, since they come from two different functions.
    struct Case
    {
        const char* name;
        const char* text;
        std::vector<uint8_t> cid;
    };
    const Case cases[] = {
        {"Brevilon", "565354525A515762726576696C6F6E00",
         {0x52, 0x54, 0x53, 0x56, 0x51, 0x5A, 0x62, 0x57, 0x72, 0x65, 0x76, 0x69, 0x6C, 0x6F, 0x6E, 0x00}},
        // Only A to Z are lowered, and only nine characters count.
        {"AZaz09_-XYZ", "565354525A5157617A617A30395F2D78",
         {0x52, 0x54, 0x53, 0x56, 0x51, 0x5A, 0x61, 0x57, 0x7A, 0x61, 0x7A, 0x30, 0x39, 0x5F, 0x2D, 0x78}},
        {"", "565354525A5157000000000000000000",
         {0x52, 0x54, 0x53, 0x56, 0x51, 0x5A, 0x00, 0x57, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
    };
    // Both forms are built from the same name, so a mismatch in one and not the other points at
    // that function alone.
    for (const Case& c : cases)
    {
        const std::string text = trov::vst3wrapper::BridgeClassIdText(c.name);
        TUID cid = {};
        trov::vst3wrapper::BridgeClassId(c.name, cid);
        EXPECT_EQ(text, c.text) << c.name;
        EXPECT_EQ(std::vector<uint8_t>(reinterpret_cast<uint8_t*>(cid), reinterpret_cast<uint8_t*>(cid) + 16), c.cid)
            << c.name;
    }
}

// The factory must report one instrument class through all three factory interfaces, with the same
// class id each time as BridgeClassId("Brevilon") builds.
TEST(BridgeFactory, DescribesOneInstrumentClass)
{
    IPtr<IPluginFactory> factory(trov::vst3wrapper::GetBridgeFactory(), false);
    ASSERT_TRUE(factory);

    PFactoryInfo info;
    ASSERT_EQ(factory->getFactoryInfo(&info), kResultOk);
    EXPECT_STREQ(info.vendor, "Trov");
    EXPECT_GT(std::strlen(info.url), 0u);
    EXPECT_STREQ(info.email, "");
    EXPECT_EQ(info.flags, PFactoryInfo::kUnicode);

    ASSERT_EQ(factory->countClasses(), 1);
    TUID expected = {};
    trov::vst3wrapper::BridgeClassId("Brevilon", expected);

    PClassInfo plain;
    ASSERT_EQ(factory->getClassInfo(0, &plain), kResultOk);
    EXPECT_EQ(std::memcmp(plain.cid, expected, sizeof(TUID)), 0);
    EXPECT_EQ(plain.cardinality, PClassInfo::kManyInstances);
    EXPECT_STREQ(plain.category, "Audio Module Class");
    EXPECT_STREQ(plain.name, "Brevilon");
    // Index 1 is one past the single class and -1 is negative; both must be refused rather than
    // read out of range.
    EXPECT_NE(factory->getClassInfo(1, &plain), kResultOk);
    EXPECT_NE(factory->getClassInfo(-1, &plain), kResultOk);

    // FUnknownPtr queries for the newer factory interface and holds its own reference, so the
    // later query through IPluginFactory3 does too.
    FUnknownPtr<IPluginFactory2> factory2(factory);
    ASSERT_TRUE(factory2);
    PClassInfo2 info2;
    ASSERT_EQ(factory2->getClassInfo2(0, &info2), kResultOk);
    EXPECT_EQ(std::memcmp(info2.cid, expected, sizeof(TUID)), 0);
    EXPECT_EQ(info2.classFlags, 0u);
    EXPECT_STREQ(info2.subCategories, "Instrument|Synth");
    EXPECT_STREQ(info2.vendor, "");
    EXPECT_STREQ(info2.version, "1.0.0.0");
    EXPECT_STREQ(info2.sdkVersion, "VST 3.7.2");

    FUnknownPtr<IPluginFactory3> factory3(factory);
    ASSERT_TRUE(factory3);
    PClassInfoW infoW;
    ASSERT_EQ(factory3->getClassInfoUnicode(0, &infoW), kResultOk);
    EXPECT_EQ(Utf16ToUtf8(infoW.name), "Brevilon");
    EXPECT_EQ(Utf16ToUtf8(infoW.version), "1.0.0.0");
    EXPECT_EQ(Utf16ToUtf8(infoW.sdkVersion), "VST 3.7.2");
}

// The factory is one shared object counted by references. Two calls give the same pointer with two
// references; the second release leaves one, and the last release frees it. A later call must then
// build a new, working factory.
TEST(BridgeFactory, LaterCallsShareTheFactoryAndAReleasedOneIsBuiltAgain)
{
    IPluginFactory* first = trov::vst3wrapper::GetBridgeFactory();
    IPluginFactory* second = trov::vst3wrapper::GetBridgeFactory();
    EXPECT_EQ(first, second);
    // Each caller releases what it got; the first release leaves it alive.
    EXPECT_EQ(second->release(), 1u);
    PFactoryInfo info;
    EXPECT_EQ(first->getFactoryInfo(&info), kResultOk);
    EXPECT_EQ(first->release(), 0u);
    IPtr<IPluginFactory> again(trov::vst3wrapper::GetBridgeFactory(), false);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->countClasses(), 1);
}

// The factory accepts only the class id it reports. A zeroed id is refused and leaves the
// out-pointer null. The real id gives a component whose plugin instance is counted from initialize
// until release.
TEST_F(BridgeTest, FactoryCreatesTheClassByItsIdOnly)
{
    IPtr<IPluginFactory> factory(trov::vst3wrapper::GetBridgeFactory(), false);
    PClassInfo info;
    ASSERT_EQ(factory->getClassInfo(0, &info), kResultOk);

    void* obj = nullptr;
    TUID other = {};
    // An all-zero TUID stands for any id other than the bridge's own.
    EXPECT_NE(factory->createInstance(reinterpret_cast<FIDString>(other), IComponent::iid, &obj), kResultOk);
    EXPECT_EQ(obj, nullptr);

    ASSERT_EQ(factory->createInstance(reinterpret_cast<FIDString>(info.cid), IComponent::iid, &obj), kResultOk);
    ASSERT_NE(obj, nullptr);
    auto* component = static_cast<IComponent*>(obj);
    EXPECT_EQ(component->initialize(HostApplicationContext()), kResultOk);
    EXPECT_EQ(trov::vst3wrapper::Vst2InstanceCount(), 1u);
    EXPECT_EQ(component->terminate(), kResultOk);
    // A release returning 0 means the component was destroyed, and the instance count shows its
    // plugin went with it.
    EXPECT_EQ(component->release(), 0u);
    EXPECT_EQ(trov::vst3wrapper::Vst2InstanceCount(), 0u);
}

// Every interface the bridge implements, plus its bases, must answer queryInterface. Each answer
// is released at once so the reference count stays balanced.
TEST_F(BridgeTest, AnswersEveryFaceAndNamesItsClassChain)
{
    Bridge bridge;
    struct Face
    {
        const char* name;
        const TUID& iid;
    };
    const Face faces[] = {
        {"IComponent", IComponent::iid},           {"IAudioProcessor", IAudioProcessor::iid},
        {"IEditController", IEditController::iid}, {"IEditController2", IEditController2::iid},
        {"IUnitInfo", IUnitInfo::iid},             {"IConnectionPoint", IConnectionPoint::iid},
        {"IMidiMapping", IMidiMapping::iid},       {"IProcessContextRequirements", IProcessContextRequirements::iid},
        {"IPluginBase", IPluginBase::iid},         {"FUnknown", FUnknown::iid},
    };
    for (const Face& face : faces)
    {
        void* obj = nullptr;
        EXPECT_EQ(bridge->queryInterface(face.iid, &obj), kResultOk) << face.name;
        // A failed query leaves obj null, and only a granted interface holds a reference to give
        // back.
        if (obj)
            static_cast<FUnknown*>(obj)->release();
    }
    EXPECT_STREQ(bridge->isA(), "Vst2To3BridgePlugin");
    // With the default argument, isTypeOf also asks the base classes, so each class of the chain
    // from the bridge up to FObject must match.
    for (const char* base : {"Vst2To3BridgePlugin", "SingleComponentEffect", "EditControllerEx1", "EditController",
                             "ComponentBase", "FObject"})
        EXPECT_TRUE(bridge->isTypeOf(base)) << base;
    // Passing false limits the check to the object's own class name, so a base class no longer
    // matches.
    EXPECT_FALSE(bridge->isTypeOf("SingleComponentEffect", false));
    // Hosts read these flags to decide which process-context fields to fill; the bridge must at
    // least ask for the tempo.
    EXPECT_NE(bridge->getProcessContextRequirements() & IProcessContextRequirements::kNeedTempo, 0u);
}

// ---------------------------------------------------------------------------
// Binding

TEST_F(BridgeTest, TwoInstancesShareTheLibraryAndHaveTheirOwnContexts)
{
    // Taken before any Bridge exists, this shows the probe library is not loaded yet. Any later
    // load must come from the bridge.
    ProbeLibrary before;
    EXPECT_EQ(before.handle, nullptr) << "the probe is loaded only by the bridge";
    {
        // Each bridge gets its own host context, plugin instance and parameter cache. Both share
        // one library handle, and a lookup by AEffect finds the matching context.
        Bridge a;
        Bridge b;
        Vst2HostContext* ca = a->hostContext();
        Vst2HostContext* cb = b->hostContext();
        ASSERT_NE(ca, nullptr);
        ASSERT_NE(cb, nullptr);
        EXPECT_NE(ca, cb);
        EXPECT_EQ(ca->owner, a.get());
        EXPECT_EQ(cb->owner, b.get());
        ASSERT_NE(ca->effect, nullptr);
        ASSERT_NE(cb->effect, nullptr);
        EXPECT_NE(ca->effect, cb->effect);
        EXPECT_NE(&ca->parameterCache, &cb->parameterCache);
        EXPECT_EQ(ca->moduleHolder, cb->moduleHolder);  // one library, loaded twice
        EXPECT_EQ(trov::vst3wrapper::FindVst2HostContext(ca->effect), ca);
        EXPECT_EQ(trov::vst3wrapper::FindVst2HostContext(cb->effect), cb);
        EXPECT_EQ(trov::vst3wrapper::Vst2InstanceCount(), 2u);

        // Opening the probe again shows the same handle the contexts hold, and its counters report
        // both instances and one effOpen for each.
        ProbeLibrary probe;
        ASSERT_NE(probe.handle, nullptr);
        EXPECT_EQ(probe.handle, ca->moduleHolder);
        EXPECT_EQ(probe.Instances(), 2);
        EXPECT_EQ(probe.Count(effOpen), 2);
        // The plugin asked the host's product inside its entry point, before
        // it was registered.
        EXPECT_EQ(probe.HostProduct(), "BrevilonVST3");

        // Every cache entry starts as changed, with the plugin's value.
        ASSERT_EQ(ca->parameterCache.size(), 8u);
        // The probe starts parameter i at i / 10, so entry 3 holds 0.3f. Every entry being marked
        // changed means the first pass sends every value to the host.
        for (size_t i = 0; i < 8; ++i)
        {
            EXPECT_TRUE(ca->parameterCache[i].changed);
            EXPECT_FLOAT_EQ(ca->parameterCache[i].value, static_cast<float>(i) / 10.0f);
        }
        // A value-initialized VstTimeInfo is all zero bytes, and a new context must match it byte
        // for byte before any process call fills it.
        const VstTimeInfo zero{};
        EXPECT_EQ(std::memcmp(&ca->timeInfo, &zero, sizeof zero), 0);
        EXPECT_FALSE(ca->editorOpen);

        AEffect* effectA = ca->effect;
        // Closing one bridge must unregister its effect and close only its plugin instance. The
        // other context stays reachable through its own effect.
        a.Close();
        EXPECT_EQ(trov::vst3wrapper::FindVst2HostContext(effectA), nullptr);
        EXPECT_EQ(trov::vst3wrapper::FindVst2HostContext(cb->effect), cb);
        EXPECT_EQ(probe.Instances(), 1);
        EXPECT_EQ(probe.Count(effClose), 1);
        EXPECT_EQ(probe.Count(effEditClose), 0);  // no editor was open
    }
    // After both bridges are gone no instance or context is left, yet the library handle is still
    // there.
    ProbeLibrary after;
    EXPECT_EQ(after.Instances(), 0);
    EXPECT_EQ(trov::vst3wrapper::Vst2InstanceCount(), 0u);
    // The library stays loaded.
    EXPECT_NE(after.handle, nullptr);
}

// An editor marked open by hand must be closed with effEditClose during teardown, as well as the
// instance with effClose. The test checks that each is sent once.
TEST_F(BridgeTest, TeardownClosesAnOpenEditorFirst)
{
    Bridge bridge;
    Vst2HostContext* context = bridge->hostContext();
    context->editorOpen = true;
    context->editorParent = 42;
    ProbeLibrary probe;
    bridge.Close();
    EXPECT_EQ(probe.Count(effEditClose), 1);
    EXPECT_EQ(probe.Count(effClose), 1);
}

// A plugin's entry point calls the host before its AEffect is registered with a context. These
// queries must be answered from the effect pointer alone, even when it is null.
TEST(BridgeCallback, AnswersTheEntryPointsQuestionsWithoutAContext)
{
    using trov::vst3wrapper::hostCallback;
    EXPECT_EQ(hostCallback(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f), 2);
    EXPECT_EQ(hostCallback(nullptr, audioMasterCurrentId, 0, 0, nullptr, 0.0f), 1);
    // The buffer holds the longest product string plus a terminator and is prefilled with 'x', so
    // EXPECT_STREQ passes only if the callback ends the text with a zero.
    char text[kVstMaxProductStrLen + 1];
    std::memset(text, 'x', sizeof text);
    EXPECT_EQ(hostCallback(nullptr, audioMasterGetProductString, 0, 0, text, 0.0f), 1);
    EXPECT_STREQ(text, "BrevilonVST3");
    EXPECT_EQ(hostCallback(nullptr, audioMasterGetVendorString, 0, 0, text, 0.0f), 1);
    EXPECT_STREQ(text, "Trov");
    // A null text buffer must give -1 and write nothing.
    EXPECT_EQ(hostCallback(nullptr, audioMasterGetVendorString, 0, 0, nullptr, 0.0f), -1);
    EXPECT_EQ(hostCallback(nullptr, audioMasterGetProductString, 0, 0, nullptr, 0.0f), -1);
    // Calls that need an instance give 0 for an unknown one.
    AEffect stranger{};
    EXPECT_EQ(hostCallback(&stranger, audioMasterGetTime, 0, 0, nullptr, 0.0f), 0);
    EXPECT_EQ(hostCallback(nullptr, audioMasterAutomate, 0, 0, nullptr, 0.5f), 0);
}

// Without a plugin the instance keeps its event bus, the unit, the
// program-change parameter and the controller parameters.
TEST(BridgeWithoutPlugin, KeepsTheEventBusUnitAndMidiParameters)
{
    // Two ways of having no plugin: a folder that is never created, so nothing loads, and the
    // probe told through BRIDGE_PROBE_NO_INSTANCE to return no instance from its entry.
    brevilon::test::TempHome home;
    struct Setup
    {
        const char* what;
        std::string dir;
        bool nullEntry;
    };
    const Setup setups[] = {
        {"no library", (home.Root() / "nothing-here").string(), false},
        {"entry gives no instance", BRIDGE_PROBE_DIR, true},
    };
    for (const Setup& setup : setups)
    {
        SCOPED_TRACE(setup.what);
        ScopedEnv dir("BREVILON_PLUGIN_DIR", setup.dir);
        ScopedEnv none("BRIDGE_PROBE_NO_INSTANCE", setup.nullEntry ? "1" : "0");
        // In both setups the bridge must still initialize with no audio buses, the 16-channel
        // event bus, and 1 + 2080 parameters. The 2080 are 16 channels of 130 controllers each,
        // the 128 CCs plus aftertouch and pitch bend.
        Bridge bridge;
        EXPECT_EQ(bridge->vst2Effect(), nullptr);
        EXPECT_EQ(trov::vst3wrapper::Vst2InstanceCount(), 0u);
        EXPECT_EQ(bridge->getBusCount(kAudio, kInput), 0);
        EXPECT_EQ(bridge->getBusCount(kAudio, kOutput), 0);
        ASSERT_EQ(bridge->getBusCount(kEvent, kInput), 1);
        BusInfo bus;
        ASSERT_EQ(bridge->getBusInfo(kEvent, kInput, 0, bus), kResultTrue);
        EXPECT_EQ(Utf16ToUtf8(bus.name), "Event In");
        EXPECT_EQ(bus.channelCount, 16);

        EXPECT_EQ(bridge->vst2ParameterCount(), 0);
        EXPECT_EQ(bridge->getParameterCount(), 1 + 2080);
        EXPECT_EQ(bridge->getUnitCount(), 2);
        EXPECT_EQ(bridge->getProgramListCount(), 1);
        // Id 1 would be the first plugin parameter, so without a plugin it must give no text. The
        // program-change and pitch-bend ids still give their texts.
        EXPECT_EQ(bridge.ValueText(1, 0.5, kResultFalse), "");
        EXPECT_EQ(bridge.ValueText(4000, 0.0), "Program 001");
        EXPECT_EQ(bridge.ValueText(5129, 1.0), "8191");

        // With no plugin, getState fails with nothing written. An empty stream is accepted, while
        // real bytes are read but refused because no plugin takes them.
        EXPECT_EQ(bridge.State(kResultFalse), "");
        CountingStream empty("");
        EXPECT_EQ(bridge->setState(&empty), kResultOk);
        CountingStream data("some state");
        EXPECT_EQ(bridge->setState(&data), kResultFalse);  // read, but nothing took it
        EXPECT_GE(data.reads, 1);
    }
}

// ---------------------------------------------------------------------------
// Buses

TEST_F(BridgeTest, BusesFollowThePluginsChannels)
{
    // Expected shape of one audio bus: its name, channel count and main or aux type.
    struct Bus
    {
        std::string name;
        int32 channels;
        BusType type;
    };
    struct Case
    {
        int inputs, outputs;
        std::vector<Bus> in, out;
    };
    // The probe's channel counts are set through the environment. The expected buses show the
    // rule: channels are grouped into stereo pairs with a mono bus for an odd remainder. Every
    // input bus is main, only the first output bus is main, and names get numbers only when there
    // is more than one bus; 3 inputs give Input1 stereo and Input2 mono.
    const Case cases[] = {
        {0, 2, {}, {{"Output", 2, kMain}}},
        {1, 0, {{"Input", 1, kMain}}, {}},
        {3, 5, {{"Input1", 2, kMain}, {"Input2", 1, kMain}},
         {{"Output1", 2, kMain}, {"Output2", 2, kAux}, {"Output3", 1, kAux}}},
        {0, 0, {}, {}},
        {4, 1, {{"Input1", 2, kMain}, {"Input2", 2, kMain}}, {{"Output", 1, kMain}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.inputs) + " in, " + std::to_string(c.outputs) + " out");
        ScopedEnv in("BRIDGE_PROBE_INPUTS", std::to_string(c.inputs));
        ScopedEnv out("BRIDGE_PROBE_OUTPUTS", std::to_string(c.outputs));
        Bridge bridge;
        // One loop checks both directions. The pointer avoids copying the vectors of expected
        // buses.
        for (auto [dir, expected] : {std::pair{kInput, &c.in}, std::pair{kOutput, &c.out}})
        {
            ASSERT_EQ(bridge->getBusCount(kAudio, dir), static_cast<int32>(expected->size()));
            for (size_t i = 0; i < expected->size(); ++i)
            {
                BusInfo info;
                ASSERT_EQ(bridge->getBusInfo(kAudio, dir, static_cast<int32>(i), info), kResultTrue);
                EXPECT_EQ(Utf16ToUtf8(info.name), (*expected)[i].name);
                EXPECT_EQ(info.channelCount, (*expected)[i].channels);
                EXPECT_EQ(info.busType, (*expected)[i].type);
                EXPECT_EQ(info.flags, static_cast<uint32>(BusInfo::kDefaultActive));
                SpeakerArrangement arr = 0;
                ASSERT_EQ(bridge->getBusArrangement(dir, static_cast<int32>(i), arr), kResultTrue);
                // The arrangement follows the bus's channel count: two channels report stereo, one
                // reports mono.
                EXPECT_EQ(arr, (*expected)[i].channels == 2 ? SpeakerArr::kStereo : SpeakerArr::kMono);
            }
        }
        ASSERT_EQ(bridge->getBusCount(kEvent, kInput), 1);
        BusInfo event;
        ASSERT_EQ(bridge->getBusInfo(kEvent, kInput, 0, event), kResultTrue);
        EXPECT_EQ(Utf16ToUtf8(event.name), "Event In");
        EXPECT_EQ(event.busType, kMain);
        EXPECT_EQ(event.channelCount, 16);
        EXPECT_EQ(bridge->getBusCount(kEvent, kOutput), 0);
    }
}

// The probe's default has no inputs and one stereo output. Counts that do not match the buses are
// refused: a negative count is an invalid argument, while two outputs or one input is plainly
// false. A matching count is stored without comparing channels.
TEST_F(BridgeTest, BusArrangementsAreStoredAsGiven)
{
    Bridge bridge;  // no inputs, one stereo output
    SpeakerArrangement mono = SpeakerArr::kMono;
    SpeakerArrangement two[2] = {SpeakerArr::kStereo, SpeakerArr::kStereo};
    EXPECT_EQ(bridge->setBusArrangements(nullptr, -1, &mono, 1), kInvalidArgument);
    EXPECT_EQ(bridge->setBusArrangements(nullptr, 0, two, 2), kResultFalse);
    EXPECT_EQ(bridge->setBusArrangements(&mono, 1, nullptr, 0), kResultFalse);
    EXPECT_EQ(bridge->setBusArrangements(nullptr, 0, &mono, 1), kResultTrue);
    SpeakerArrangement now = 0;
    ASSERT_EQ(bridge->getBusArrangement(kOutput, 0, now), kResultTrue);
    EXPECT_EQ(now, SpeakerArr::kMono);  // the channel count is not checked
}

// ---------------------------------------------------------------------------
// Parameters

TEST_F(BridgeTest, PluginParametersKeepTheirIdsWithGapsForFixedOnes)
{
    // Six probe parameters, with indices 1 and 4 reported as not automatable. Host ids are the
    // plugin index plus one, so the list is 1, 3, 4 and 6, and ids 2 and 5 are gaps.
    ScopedEnv params("BRIDGE_PROBE_PARAMS", "6");
    ScopedEnv fixed("BRIDGE_PROBE_FIXED", "1,4");
    Bridge bridge;
    EXPECT_EQ(bridge->vst2ParameterCount(), 6);
    const std::vector<ParameterInfo> list = bridge.Parameters();
    // Four automatable plugin parameters, then the program change, then the 2080 MIDI parameters,
    // in that order.
    ASSERT_EQ(list.size(), 4u + 1u + 2080u);

    const std::pair<ParamID, const char*> plugin[] = {{1, "P0"}, {3, "P2"}, {4, "P3"}, {6, "P5"}};
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(list[i].id, plugin[i].first);
        EXPECT_EQ(Utf16ToUtf8(list[i].title), plugin[i].second);
        EXPECT_EQ(Utf16ToUtf8(list[i].shortTitle), "");
        EXPECT_EQ(Utf16ToUtf8(list[i].units), "");
        EXPECT_EQ(list[i].stepCount, 0);
        // The default is the value the plugin opened with (the probe starts
        // parameter i at i / 10).
        EXPECT_EQ(list[i].defaultNormalizedValue, double(static_cast<float>(plugin[i].first - 1) / 10.0f));
        EXPECT_EQ(list[i].unitId, kRootUnitId);
        EXPECT_EQ(list[i].flags, ParameterInfo::kCanAutomate);
    }
    // They hold the plugin's present values (the probe starts parameter i at i / 10).
    EXPECT_DOUBLE_EQ(bridge->getParamNormalized(3), double(0.2f));
    EXPECT_DOUBLE_EQ(bridge->getParamNormalized(6), double(0.5f));
    // Ids 2 and 5 are the skipped indices, 7 lies past the six parameters, and 0 is never used
    // since ids start at index plus one.
    for (ParamID gap : {2u, 5u, 7u, 0u})
    {
        ParameterInfo info;
        EXPECT_NE(bridge->getParameterInfoByTag(gap, info), kResultOk) << gap;
    }

    // The program change comes right after the plugin's parameters. Its 127 steps give 128 values,
    // one per program, and it lives in unit 1 rather than the root.
    const ParameterInfo& pc = list[4];
    EXPECT_EQ(pc.id, 4000u);
    EXPECT_EQ(Utf16ToUtf8(pc.title), "ProgramChange");
    EXPECT_EQ(Utf16ToUtf8(pc.shortTitle), "PC");
    EXPECT_EQ(pc.stepCount, 127);
    EXPECT_EQ(pc.defaultNormalizedValue, 0.0);
    EXPECT_EQ(pc.unitId, 1);
    EXPECT_EQ(pc.flags, 0x8001);

    struct Midi
    {
        ParamID id;
        const char* title;
        int32 steps;
        double defaultValue;
    };
    // A MIDI id is 5000 + channel * 130 + controller, where controllers 0 to 127 are CCs, 128 is
    // aftertouch and 129 is pitch bend. Channel 16's pitch bend is 5000 + 15 * 130 + 129 = 7079.
    // Pitch bend has 16383 steps and starts centred at 0.5.
    const Midi midi[] = {
        {5000, "Ch1 CC#000", 127, 0.0},       {5007, "Ch1 CC#007", 127, 0.0},
        {5127, "Ch1 CC#127", 127, 0.0},       {5128, "Ch1 AfterTouch", 127, 0.0},
        {5129, "Ch1 PitchBend", 16383, 0.5},  {5130, "Ch2 CC#000", 127, 0.0},
        {6957, "Ch16 CC#007", 127, 0.0},      {7079, "Ch16 PitchBend", 16383, 0.5},
    };
    for (const Midi& m : midi)
    {
        // Five entries precede the MIDI block (four plugin parameters and the program change), so
        // id 5000 + n sits at list index 5 + n.
        const ParameterInfo& info = list[5 + (m.id - 5000)];
        EXPECT_EQ(info.id, m.id);
        EXPECT_EQ(Utf16ToUtf8(info.title), m.title);
        EXPECT_EQ(info.stepCount, m.steps) << m.title;
        EXPECT_EQ(info.defaultNormalizedValue, m.defaultValue) << m.title;
        EXPECT_EQ(info.flags, ParameterInfo::kIsHidden) << "neither automatable nor shown";
        EXPECT_EQ(info.unitId, kRootUnitId);
        const auto& source = bridge->midiSource(static_cast<int32>(m.id - 5000));
        // midiSource gives back the channel and controller for a MIDI slot, so it must invert the
        // id rule for each sampled id.
        EXPECT_EQ(source.channel * 130 + source.controller, static_cast<int32>(m.id - 5000));
    }
}

// What a host's check of units and program lists asks: exactly one root
// unit (id 0, no parent), every other unit under a unit that exists, every
// parameter in a unit that exists, and every program list named, with as
// many named programs as it says. Failures are listed, empty when none.
std::vector<std::string> UnitStructureFaults(Vst2To3BridgePlugin& plugin)
{
    // Faults are added in a fixed order: per-unit checks, the root count, missing parents, program
    // lists, then parameters. A test comparing the whole vector relies on this order.
    std::vector<std::string> faults;
    // A negative unit count is clamped to zero so the vector size cannot wrap around.
    std::vector<UnitInfo> units(static_cast<size_t>(std::max(plugin.getUnitCount(), 0)));
    std::set<UnitID> ids;
    int roots = 0;
    for (size_t u = 0; u < units.size(); ++u)
    {
        // A unit whose info call fails is still checked with its default-constructed fields, so
        // one fault can bring more with it.
        if (plugin.getUnitInfo(static_cast<int32>(u), units[u]) != kResultTrue)
            faults.push_back("unit " + std::to_string(u) + " gives no information");
        if (!ids.insert(units[u].id).second)
            faults.push_back("unit id " + std::to_string(units[u].id) + " twice");
        if (units[u].parentUnitId == kNoParentUnitId)
        {
            ++roots;
            if (units[u].id != kRootUnitId)
                faults.push_back("unit " + std::to_string(units[u].id) + " has no parent but is not the root");
        }
        if (Utf16ToUtf8(units[u].name).empty())
            faults.push_back("unit " + std::to_string(units[u].id) + " has no name");
    }
    if (roots != 1)
        faults.push_back(std::to_string(roots) + " root units");
    // Parents are checked only after every id is collected, so a unit may name a parent listed
    // after it.
    for (const UnitInfo& unit : units)
        if (unit.parentUnitId != kNoParentUnitId && !ids.count(unit.parentUnitId))
            faults.push_back("unit " + std::to_string(unit.id) + " hangs under a missing unit");

    std::set<ProgramListID> lists;
    for (int32 l = 0; l < plugin.getProgramListCount(); ++l)
    {
        ProgramListInfo list{};
        if (plugin.getProgramListInfo(l, list) != kResultOk)
        {
            faults.push_back("program list " + std::to_string(l) + " gives no information");
            continue;
        }
        lists.insert(list.id);
        if (Utf16ToUtf8(list.name).empty())
            faults.push_back("program list " + std::to_string(list.id) + " has no name");
        // Each program of a list must have a name; a failed call and an empty name count alike.
        for (int32 p = 0; p < list.programCount; ++p)
        {
            String128 name = {};
            if (plugin.getProgramName(list.id, p, name) != kResultOk || Utf16ToUtf8(name).empty())
                faults.push_back("program " + std::to_string(p) + " of list " + std::to_string(list.id) +
                                 " has no name");
        }
    }
    for (const UnitInfo& unit : units)
        if (unit.programListId != kNoProgramListId && !lists.count(unit.programListId))
            faults.push_back("unit " + std::to_string(unit.id) + " names a missing program list");

    // The return of getParameterInfo is not checked. A failed call leaves the zero-initialized
    // info, whose unit id 0 is the root's.
    for (int32 i = 0; i < plugin.getParameterCount(); ++i)
    {
        ParameterInfo info{};
        plugin.getParameterInfo(i, info);
        if (!ids.count(info.unitId))
            faults.push_back("parameter " + std::to_string(info.id) + " is in a missing unit");
        // A program-change parameter must sit in a unit that has a program list, or hosts cannot
        // map its values to programs.
        if ((info.flags & ParameterInfo::kIsProgramChange) != 0)
        {
            const auto unit = std::find_if(units.begin(), units.end(), [&](const UnitInfo& u) {
                return u.id == info.unitId;
            });
            if (unit == units.end() || unit->programListId == kNoProgramListId)
                faults.push_back("program change " + std::to_string(info.id) + " is in a unit without programs");
        }
    }
    return faults;
}

// The bridge's units must give no faults. The test then pins the layout: root unit 0 with no
// programs, and unit 1 "PC" under it, holding program list 4000.
TEST_F(BridgeTest, UnitsAndProgramListPassTheHostsChecks)
{
    Bridge bridge;
    EXPECT_EQ(UnitStructureFaults(*bridge.get()), std::vector<std::string>{});

    // The root holds every parameter but the program change, which is in
    // the unit "PC" of the one program list.
    ASSERT_EQ(bridge->getUnitCount(), 2);
    UnitInfo root, pc;
    ASSERT_EQ(bridge->getUnitInfo(0, root), kResultTrue);
    ASSERT_EQ(bridge->getUnitInfo(1, pc), kResultTrue);
    EXPECT_EQ(root.id, kRootUnitId);
    EXPECT_EQ(root.parentUnitId, kNoParentUnitId);
    EXPECT_EQ(root.programListId, kNoProgramListId);
    EXPECT_EQ(pc.id, 1);
    EXPECT_EQ(pc.parentUnitId, kRootUnitId);
    EXPECT_EQ(Utf16ToUtf8(pc.name), "PC");
    EXPECT_EQ(pc.programListId, 4000);

    ASSERT_EQ(bridge->getProgramListCount(), 1);
    ProgramListInfo list;
    ASSERT_EQ(bridge->getProgramListInfo(0, list), kResultOk);
    EXPECT_EQ(list.id, 4000);
    EXPECT_EQ(Utf16ToUtf8(list.name), "Programs");
    EXPECT_EQ(list.programCount, 128);
    EXPECT_EQ(bridge->getProgramListInfo(1, list), kResultFalse);
    EXPECT_EQ(bridge->getProgramListInfo(-1, list), kResultFalse);

    String128 name;
    // Program names are one-based and padded to three digits, so index 9 is "Program 010" and
    // index 127 is "Program 128".
    const std::pair<int32, const char*> names[] = {{0, "Program 001"}, {9, "Program 010"}, {127, "Program 128"}};
    for (auto [index, text] : names)
    {
        ASSERT_EQ(bridge->getProgramName(4000, index, name), kResultOk);
        EXPECT_EQ(Utf16ToUtf8(name), text);
    }
    // Only list 4000 exists; a neighbouring id and kNoProgramListId are both refused.
    EXPECT_EQ(bridge->getProgramName(4001, 0, name), kResultFalse);
    EXPECT_EQ(bridge->getProgramName(kNoProgramListId, 0, name), kResultFalse);

    // The checks themselves catch what a host refuses.
    struct Broken : Vst2To3BridgePlugin
    {
        void AddUnit(UnitID id, UnitID parent)
        {
            String128 text = {};
            addUnit(new Unit(text, id, parent));
        }
    };
    // Without a plugin the broken instance still builds its root and PC units, so the added units
    // sit beside a valid structure.
    ScopedEnv none("BREVILON_PLUGIN_DIR", (home_.Root() / "nothing-here").string());
    IPtr<Broken> broken(new Broken, false);
    ASSERT_EQ(broken->initialize(HostApplicationContext()), kResultOk);
    // Unit 7 has no parent and unit 8 hangs under 99, which does not exist. The expected list
    // follows the checker's order: 7's parent and name faults, 8's name, two roots (the real root
    // and 7), then 8's missing parent.
    broken->AddUnit(7, kNoParentUnitId);
    broken->AddUnit(8, 99);
    EXPECT_EQ(UnitStructureFaults(*broken.get()),
              (std::vector<std::string>{"unit 7 has no parent but is not the root", "unit 7 has no name",
                                        "unit 8 has no name", "2 root units", "unit 8 hangs under a missing unit"}));
    broken->terminate();
}

// Each case gives a MIDI bus, channel and controller, and the parameter id it must map to under
// the 130-per-channel rule. Channel 3 CC 7 gives 5000 + 390 + 7.
TEST_F(BridgeTest, MidiControllersMapToTheirParameters)
{
    Bridge bridge;
    struct Case
    {
        int32 bus;
        int16 channel;
        CtrlNumber controller;
        tresult result;
        ParamID id;
    };
    // Mappings are refused for the SDK's program-change controller, a negative controller, and
    // channels outside 0 to 15.
    const Case cases[] = {
        {0, 0, 0, kResultOk, 5000},
        {0, 0, kCtrlVolume, kResultOk, 5007},
        {0, 3, 7, kResultOk, 5000 + 3 * 130 + 7},
        {0, 0, kAfterTouch, kResultOk, 5128},
        {0, 15, kPitchBend, kResultOk, 7079},
        {5, 1, 1, kResultOk, 5131},  // the bus index is not looked at
        {0, 0, kCtrlProgramChange, kResultFalse, 0},
        {0, 0, -1, kResultFalse, 0},
        {0, 16, 0, kResultFalse, 0},
        {0, -1, 0, kResultFalse, 0},
    };
    for (const Case& c : cases)
    {
        ParamID id = 0;
        EXPECT_EQ(bridge->getMidiControllerAssignment(c.bus, c.channel, c.controller, id), c.result)
            << c.channel << "/" << c.controller;
        // The id is compared only for accepted mappings; a refused one may leave it at 0.
        if (c.result == kResultOk)
        {
            EXPECT_EQ(id, c.id) << c.channel << "/" << c.controller;
        }
    }
}

TEST_F(BridgeTest, ValueTexts)
{
    // Probe index 2 is made non-automatable, so host id 3 has no parameter. Index 0 is set to 0.25
    // before any text is asked for.
    ScopedEnv fixed("BRIDGE_PROBE_FIXED", "2");
    Bridge bridge;
    AEffect* effect = bridge->vst2Effect();
    ASSERT_NE(effect, nullptr);
    effect->setParameter(effect, 0, 0.25f);

    struct Case
    {
        ParamID id;
        ParamValue v;
        const char* text;
        tresult result;
    };
    // The cases show the rules. Plugin texts describe the present value, so id 1 shows 25% even
    // when 0.9 is asked. CCs round into 0 to 127 (0.5 gives 64), and negative or NaN input gives
    // 0. Pitch bend is centred at 0.5, and 0.75 gives 4096 while 1.0 stops at 8191. The program
    // change rounds to an index, so 0.5 gives 64, named "Program 065", and values above 1 stop at
    // the last program.
    const Case cases[] = {
        // Plugin parameters describe their present value; the asked one is not used.
        {1, 0.9, "25%", kResultOk},
        {2, 0.0, "10%", kResultOk},
        {3, 0.5, "", kResultFalse},  // not automatable: no parameter
        {9, 0.5, "", kResultFalse},  // past the plugin's parameters
        // Controllers and aftertouch: 0 to 127.
        {5000, 0.0, "0", kResultOk},
        {5000, 0.5, "64", kResultOk},
        {5000, 0.999, "127", kResultOk},
        {5000, 1.0, "127", kResultOk},
        {5128, 1.0, "127", kResultOk},
        {5000, -0.5, "0", kResultOk},
        {5000, std::nan(""), "0", kResultOk},
        // Pitch bend: -8192 to 8191, centred at 0.5.
        {5129, 0.5, "0", kResultOk},
        {5129, 1.0, "8191", kResultOk},
        {5129, 0.0, "-8192", kResultOk},
        {7079, 0.75, "4096", kResultOk},
        // Program change: the program names.
        {4000, 0.0, "Program 001", kResultOk},
        {4000, 0.5, "Program 065", kResultOk},
        {4000, 1.0, "Program 128", kResultOk},
        {4000, 3.0, "Program 128", kResultOk},
        {4999, 0.5, "", kResultFalse},
        {7080, 0.5, "", kResultFalse},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bridge.ValueText(c.id, c.v, c.result), c.text) << "id " << c.id << " value " << c.v;
}

// terminate followed by initialize must rebuild the parameters, units and buses. The same counts
// as before show the tables were not left empty or filled twice.
TEST_F(BridgeTest, ASecondInitializeAfterTerminateBuildsTheSameTables)
{
    Bridge bridge;
    const int32 parameters = bridge->getParameterCount();
    ASSERT_EQ(bridge->terminate(), kResultOk);
    ASSERT_EQ(bridge->initialize(HostApplicationContext()), kResultOk);
    EXPECT_EQ(bridge->getParameterCount(), parameters);
    EXPECT_EQ(bridge->getUnitCount(), 2);
    EXPECT_EQ(bridge->getBusCount(kAudio, kOutput), 1);
    EXPECT_EQ(bridge->getBusCount(kEvent, kInput), 1);
}

// ---------------------------------------------------------------------------
// State

TEST_F(BridgeTest, StateIsThePluginsBankChunkByteForByte)
{
    Bridge bridge;
    ProbeLibrary probe;
    // The probe's bank chunk is this fixed text, so getState is shown to hand it over unchanged.
    EXPECT_EQ(bridge.State(), "probe bank chunk");

    // Any bytes, zeros and high bytes included, go to the plugin and back.
    std::string saved("\x00\x01\xFFstate\x80\x00", 10);
    CountingStream in(saved);
    ASSERT_EQ(bridge->setState(&in), kResultOk);
    EXPECT_EQ(probe.Count(effSetChunk), 1);
    EXPECT_EQ(bridge.State(), saved);

    // A second instance restores the first one's state.
    Bridge other;
    CountingStream copy(bridge.State());
    ASSERT_EQ(other->setState(&copy), kResultOk);
    EXPECT_EQ(other.State(), saved);

    // The stream is read from its start, whatever its position.
    CountingStream moved("from the start");
    int64 pos = 0;
    moved.seek(5, IBStream::kIBSeekSet, &pos);
    ASSERT_EQ(bridge->setState(&moved), kResultOk);
    EXPECT_EQ(bridge.State(), "from the start");

    // getState without a stream
    EXPECT_EQ(bridge->getState(nullptr), kResultFalse);
    EXPECT_EQ(bridge->setState(nullptr), kResultFalse);
}

// A state just over three megabytes must arrive whole. Reads are at most 0x100000 bytes: three
// full ones, one of 17 bytes, and one that returns nothing at the end, five in all.
TEST_F(BridgeTest, LargeStatesAreReadInMegabytePieces)
{
    Bridge bridge;
    std::string big(3 * 1048576 + 17, '\0');
    // Varying byte values mean a dropped, doubled or reordered piece would not compare equal.
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>((i * 131) >> 3);
    CountingStream in(big);
    ASSERT_EQ(bridge->setState(&in), kResultOk);
    EXPECT_EQ(in.largestRead, 0x100000);
    EXPECT_EQ(in.reads, 5);  // four with bytes, one that finds the end
    EXPECT_EQ(bridge.State(), big);

    // Through the SDK's own memory stream too.
    IPtr<MemoryStream> out(new MemoryStream, false);
    ASSERT_EQ(bridge->getState(out), kResultOk);
    EXPECT_EQ(out->getSize(), static_cast<TSize>(big.size()));
    EXPECT_EQ(std::memcmp(out->getData(), big.data(), big.size()), 0);
}

// After a good state is set, none of the later cases may change what getState returns. Only the
// case the plugin refuses still sends a chunk; the counter is summed case by case.
TEST_F(BridgeTest, RefusedOrBrokenStatesChangeNothing)
{
    Bridge bridge;
    ProbeLibrary probe;
    CountingStream good("kept state");
    ASSERT_EQ(bridge->setState(&good), kResultOk);
    const int sent = probe.Count(effSetChunk);

    struct Case
    {
        const char* what;
        std::string bytes;
        bool failSeek, misreport;
        tresult result;
        int chunksSent;
    };
    // An empty stream succeeds without sending anything. A stream that cannot seek, or that
    // reports more bytes than it gave, fails before the plugin sees any data.
    const Case cases[] = {
        {"empty stream", "", false, false, kResultOk, 0},
        // The plugin's answer to a chunk carries no meaning; it keeps its state.
        {"plugin refuses the chunk", "BAD chunk", false, false, kResultOk, 1},
        {"stream cannot seek", "new state", true, false, kResultFalse, 0},
        {"stream claims more than it read", "new state", false, true, kResultFalse, 0},
    };
    int expectedSent = sent;
    for (const Case& c : cases)
    {
        CountingStream stream(c.bytes);
        stream.failSeek = c.failSeek;
        stream.misreport = c.misreport;
        EXPECT_EQ(bridge->setState(&stream), c.result) << c.what;
        expectedSent += c.chunksSent;
        EXPECT_EQ(probe.Count(effSetChunk), expectedSent) << c.what;
        EXPECT_EQ(bridge.State(), "kept state") << c.what;
    }
}

// ---------------------------------------------------------------------------
// The bundle as hosts load it

TEST(BridgeBundle, ExportsOnlyTheFactoryAndTheModuleEntryAndExit)
{
    // The host-facing library inside the bundle must export exactly these five names and nothing
    // else.
    const auto library = brevilon::test::Vst3Module::LibraryInBundle(BREVILON_VST3_BUNDLE);
    ASSERT_TRUE(std::filesystem::is_regular_file(library)) << library;
    EXPECT_EQ(brevilon::test::ExportedSymbols(library.string()),
              (std::set<std::string>{"GetPluginFactory", "ModuleEntry", "ModuleExit", "InitDll", "ExitDll"}));
}

// Loaded the way a host loads it, through the bundle and its module entry, the bundle must give
// the bridge's factory and a working instrument bound to the probe.
TEST(BridgeBundle, LoadsThroughItsEntryAndMakesTheInstrument)
{
    brevilon::test::TempHome home;
    ScopedEnv dir("BREVILON_PLUGIN_DIR", BRIDGE_PROBE_DIR);
    brevilon::test::Vst3Module module;
    std::string error;
    ASSERT_TRUE(module.Load(BREVILON_VST3_BUNDLE, &error)) << error;

    IPluginFactory* factory = module.Factory();
    ASSERT_EQ(factory->countClasses(), 1);
    PClassInfo info;
    ASSERT_EQ(factory->getClassInfo(0, &info), kResultOk);
    EXPECT_STREQ(info.name, "Brevilon");

    // The bundle's own GetPluginFactory gives the same factory again.
    auto getFactory = reinterpret_cast<IPluginFactory* (*)()>(module.Symbol("GetPluginFactory"));
    IPluginFactory* again = getFactory();
    EXPECT_EQ(again, factory);
    again->release();

    IComponent* component = nullptr;
    ASSERT_EQ(factory->createInstance(reinterpret_cast<FIDString>(info.cid), IComponent::iid,
                                      reinterpret_cast<void**>(&component)),
              kResultOk);
    ASSERT_EQ(component->initialize(HostApplicationContext()), kResultOk);
    EXPECT_EQ(component->getBusCount(kAudio, kOutput), 1);
    EXPECT_EQ(component->getBusCount(kEvent, kInput), 1);
    {
        FUnknownPtr<IEditController> controller(component);
        ASSERT_TRUE(controller);
        // The probe's eight default parameters, all automatable, plus the program change and the
        // 2080 MIDI parameters.
        EXPECT_EQ(controller->getParameterCount(), 8 + 1 + 2080);
    }
    IPtr<MemoryStream> state(new MemoryStream, false);
    EXPECT_EQ(component->getState(state), kResultOk);
    EXPECT_EQ(std::string(state->getData(), static_cast<size_t>(state->getSize())), "probe bank chunk");
    EXPECT_EQ(component->terminate(), kResultOk);
    EXPECT_EQ(component->release(), 0u);
}

}  // namespace

// ---------------------------------------------------------------------------
// The instrument behind the bridge

namespace {

// With the real instrument, the bridge offers exactly the parameters the plugin calls automatable,
// each under the plugin's own name and display text.
TEST(BridgeOnTheInstrument, OffersItsAutomatableParametersUnderTheirNames)
{
    brevilon::test::TempHome home;
    ScopedEnv dir("BREVILON_PLUGIN_DIR", BREVILON_PLUGIN_FOLDER);
    Bridge bridge;
    AEffect* effect = bridge->vst2Effect();
    ASSERT_NE(effect, nullptr);
    // The test takes 241 as the instrument's parameter count, so the loop below visits each index
    // once.
    EXPECT_EQ(bridge->vst2ParameterCount(), 241);
    EXPECT_EQ(bridge->getBusCount(kAudio, kInput), 0);
    ASSERT_EQ(bridge->getBusCount(kAudio, kOutput), 1);
    BusInfo out;
    ASSERT_EQ(bridge->getBusInfo(kAudio, kOutput, 0, out), kResultTrue);
    EXPECT_EQ(Utf16ToUtf8(out.name), "Output");
    EXPECT_EQ(out.channelCount, 2);

    int automatable = 0;
    for (int32 i = 0; i < 241; ++i)
    {
        // effCanBeAutomated returns a positive value for an automatable parameter. That answer
        // must match whether host id i + 1 exists.
        const bool can = effect->dispatcher(effect, effCanBeAutomated, i, 0, nullptr, 0.0f) > 0;
        ParameterInfo info;
        const bool exists = bridge->getParameterInfoByTag(static_cast<ParamID>(i + 1), info) == kResultOk;
        EXPECT_EQ(exists, can) << "parameter " << i;
        if (!exists)
            continue;
        ++automatable;
        char name[128] = {};
        effect->dispatcher(effect, effGetParamName, i, 0, name, 0.0f);
        EXPECT_EQ(Utf16ToUtf8(info.title), name);
        char display[128] = {};
        effect->dispatcher(effect, effGetParamDisplay, i, 0, display, 0.0f);
        // Because plugin texts show the present value, any asked value gives the plugin's current
        // display; 0.5 is arbitrary.
        EXPECT_EQ(bridge.ValueText(static_cast<ParamID>(i + 1), 0.5), display);
    }
    // The four extra program values are never host parameters.
    for (ParamID id = 238; id <= 241; ++id)
    {
        ParameterInfo info;
        EXPECT_NE(bridge->getParameterInfoByTag(id, info), kResultOk) << id;
    }
    EXPECT_GT(automatable, 100);
    // Every host parameter is one of the automatable plugin parameters, the program change, or one
    // of the 2080 MIDI parameters.
    EXPECT_EQ(bridge->getParameterCount(), automatable + 1 + 2080);
}

TEST(BridgeOnTheInstrument, StateIsTheInstrumentsBankChunkAndRestoresIt)
{
    brevilon::test::TempHome home;
    ScopedEnv dir("BREVILON_PLUGIN_DIR", BREVILON_PLUGIN_FOLDER);
    Bridge bridge;
    AEffect* effect = bridge->vst2Effect();
    ASSERT_NE(effect, nullptr);
    // Plugin index 24 is host id 25. Its value is read back after setting, since the plugin may
    // store 0.25 differently.
    effect->setParameter(effect, 24, 0.25f);
    const float saved = effect->getParameter(effect, 24);

    // The state is the bank chunk exactly as the plugin gives it.
    const std::string state = bridge.State();
    ASSERT_FALSE(state.empty());
    void* chunk = nullptr;
    // effGetChunk returns the size and points chunk at the plugin's own bytes, which the saved
    // state must equal.
    const VstIntPtr size = effect->dispatcher(effect, effGetChunk, 0, 0, &chunk, 0.0f);
    ASSERT_GT(size, 0);
    EXPECT_EQ(state, std::string(static_cast<const char*>(chunk), static_cast<size_t>(size)));

    // A changed instrument comes back to the saved state.
    effect->setParameter(effect, 24, 0.8f);
    EXPECT_NE(effect->getParameter(effect, 24), saved);
    CountingStream in(state);
    ASSERT_EQ(bridge->setState(&in), kResultOk);
    // Restoring must set the plugin's value back and also refresh the bridge's own copy under host
    // id 25.
    EXPECT_FLOAT_EQ(effect->getParameter(effect, 24), saved);
    EXPECT_DOUBLE_EQ(bridge->getParamNormalized(25), double(saved));

    // A state the plugin took from a chunk saves and restores byte for byte
    // (the first save also carries what only live edits mark, such as the
    // edited flag).
    const std::string restored = bridge.State();
    CountingStream again(restored);
    ASSERT_EQ(bridge->setState(&again), kResultOk);
    EXPECT_TRUE(bridge.State() == restored);

    // Another bridge instance takes it too.
    Bridge other;
    CountingStream copy(restored);
    ASSERT_EQ(other->setState(&copy), kResultOk);
    EXPECT_TRUE(other.State() == restored);
    AEffect* second = other->vst2Effect();
    EXPECT_FLOAT_EQ(second->getParameter(second, 24), saved);

    // Data that is no bank chunk changes nothing.
    std::string broken = restored;
    broken.resize(broken.size() / 2);
    for (const std::string& bad : {std::string("not a chunk at all"), broken, std::string(40, '\0')})
    {
        CountingStream stream(bad);
        bridge->setState(&stream);
        EXPECT_TRUE(bridge.State() == restored);
    }
}

}  // namespace
