// The effect unit: creation, parameters, the type change and its fade,
// processing with the host tempo, the VST entry points, and its texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/effects/unit/fx_unit_kit.h"
#include "values/param_value.h"

namespace trov::z7163 {
namespace {

using brevilon::test::HostCall;
using test::DspLog;
using test::DspOp;
using test::EditorLog;
using test::Stereo;
using test::UnitInHost;

const int32_t kNoFx = FxTypeCode("nofx");
const int32_t kEq = FxTypeCode("eq1 ");
const int32_t kOverdrive = FxTypeCode("odw1");
const int32_t kDecimator = FxTypeCode("dm1 ");
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// A unit whose DSPs and editor record what they are asked, settled after
// its construction's type change, with the records cleared.
struct RecordedUnit : ::testing::Test
{
    explicit RecordedUnit(float rate = 44100.0f) : parts(test::RecordingParts(dsps, editor)), fx(parts, rate)
    {
        fx.Settle();
        Clear();
    }
    void Clear()
    {
        dsps.Clear();
        editor.calls.clear();
        fx.host.calls.clear();
    }
    CZ7163FxVst& Unit() { return fx.Unit(); }

    DspLog dsps;
    EditorLog editor;
    FxUnitParts parts;
    UnitInHost fx;
};

Stereo Sine(size_t frames, float amplitude, float rate)
{
    Stereo s(frames);
    for (size_t i = 0; i < frames; ++i)
        s.left[i] = s.right[i] = amplitude * std::sin(6.2831853f * 1000.0f * float(i) / rate);
    return s;
}

// ---- creation ----------------------------------------------------------

TEST(EffectUnitCreation, GivesAnEffectThatLeadsBackToTheUnit)
{
    UnitInHost fx;
    AEffect* e = fx.host.Effect();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->uniqueID, CCONST('Q', 'Z', 'F', 'V'));
    EXPECT_EQ(e->numInputs, 2);
    EXPECT_EQ(e->numOutputs, 2);
    EXPECT_EQ(e->numPrograms, 128);
    EXPECT_EQ(e->numParams, 64);
    EXPECT_EQ(e->flags, effFlagsCanReplacing | effFlagsProgramChunks | effFlagsCanMono | effFlagsHasEditor);
    CZ7163FxVst& unit = fx.Unit();
    EXPECT_EQ(e->object, static_cast<AudioEffect*>(&unit));
    EXPECT_NE(dynamic_cast<IFxUnitEditor*>(unit.getEditor()), nullptr);
    EXPECT_NE(unit.GetCurrentDsp(), nullptr);
    // It starts on "Init Program" with the "No Effect" defaults, unmodified.
    EXPECT_EQ(unit.GetEffectType(), kNoFx);
    EXPECT_EQ(unit.getProgram(), 0);
    EXPECT_FALSE(unit.IsModified());
    char name[32] = {};
    unit.getProgramName(name);
    EXPECT_STREQ(name, "Init Program");
    EXPECT_EQ(unit.getParameter(0), 0.0f);
    EXPECT_EQ(unit.getParameter(1), 1.0f);
    EXPECT_FLOAT_EQ(unit.getParameter(3), 0.7777778f);
    EXPECT_EQ(unit.getParameter(17), 0.5f);
    // Building it ran the first type change, which the host heard of.
    const auto types = fx.HostCalls(audioMasterVendorSpecific);
    ASSERT_EQ(types.size(), 1u);
    EXPECT_EQ(types[0].index, kFxHostTypeChanged);
    EXPECT_EQ(types[0].value, kNoFx);
}

TEST(EffectUnitCreation, TypesWithoutADspRunAsNoEffect)
{
    UnitInHost fx;
    fx.Unit().SetEffectType(FxTypeCode("rvh1"), true);
    EXPECT_EQ(fx.Unit().GetEffectType(), FxTypeCode("rvh1"));
    EXPECT_NE(fx.Unit().GetCurrentDsp(), nullptr);
    fx.Settle();
    const Stereo out = fx.Run(512, 128, Sine(512, 0.5f, 44100.0f));
    for (float s : out.left)
        ASSERT_TRUE(std::isfinite(s));
}

// The unit is refused, and deleted, when a part is missing.
// A unit's working memory comes in when a type that needs it is chosen
// after the first resume (or by the resume for a type chosen before), and
// what the set-up left behind goes back.
TEST(EffectUnitCreation, WorkingMemoryComesWithATypeThatNeedsIt)
{
    UnitInHost fx;
    CZ7163FxVst& unit = fx.Unit();
    auto committed = [&] { return IsFxDspWorkCommitted(unit.GetCurrentDsp()->GetState()); };
    EXPECT_FALSE(committed());  // "No Effect"

    // Chosen before any resume: the resume brings it in.
    unit.SetEffectType(kEq, true);
    FxDspState* const eqBlock = unit.GetCurrentDsp()->GetState();
    EXPECT_FALSE(IsFxDspWorkCommitted(eqBlock));
    unit.resume();
    EXPECT_TRUE(IsFxDspWorkCommitted(eqBlock));
    fx.Settle();

    // Chosen after it: at once, in the other block.
    unit.SetEffectType(kDecimator, true);
    EXPECT_NE(unit.GetCurrentDsp()->GetState(), eqBlock);
    EXPECT_TRUE(committed());
    fx.Settle();
    const Stereo out = fx.Run(1024, 128, Sine(1024, 0.5f, 44100.0f));
    for (float s : out.left)
        ASSERT_TRUE(std::isfinite(s));

    // Back to "No Effect", the fades done: nothing runs in either block, so
    // both go back; a type chosen again brings its block in again.
    unit.SetEffectType(kNoFx, true);
    fx.Settle();
    unit.ReleaseUnusedWork();
    EXPECT_FALSE(IsFxDspWorkCommitted(eqBlock));
    unit.SetEffectType(kEq, true);
    EXPECT_TRUE(committed());
    // The block in use stays.
    unit.ReleaseUnusedWork();
    EXPECT_TRUE(committed());
}

TEST(EffectUnitCreation, RefusesWithoutEditorOrDsp)
{
    FxUnitParts noEditor;
    noEditor.createEditor = [](CZ7163FxVst*) -> AEffEditor* { return nullptr; };
    EXPECT_EQ(CreateEffectUnit(nullptr, noEditor), nullptr);

    FxUnitParts noDsp;
    noDsp.createDsp = [](int32_t code, FxDspState* state, int32_t capacity) -> CZ7163FxDsp* {
        return code == FxTypeCode("ps1 ") ? nullptr : new CFx000Dsp(state, capacity);
    };
    EXPECT_EQ(CreateEffectUnit(nullptr, noDsp), nullptr);
}

TEST(EffectUnitCreation, TakesItsEditorFromTheInstalledFactory)
{
    static EditorLog log;
    SetFxUnitEditorFactory([](CZ7163FxVst* unit) -> AEffEditor* { return new test::RecordingEditor(unit, log); });
    AEffect* e = CreateEffectUnit(nullptr);
    SetFxUnitEditorFactory(nullptr);
    ASSERT_NE(e, nullptr);
    CZ7163FxVst* unit = test::UnitOf(e);
    EXPECT_NE(dynamic_cast<test::RecordingEditor*>(unit->getEditor()), nullptr);
    unit->EnableOnOffSwitch();
    unit->DisableOnOffSwitch();
    EXPECT_FALSE(unit->IsActive());
    EXPECT_EQ(log.Count("SetOnOffLed"), 2);
    delete unit;
}

// ---- parameters ------------------------------------------------------------

struct ParameterCase
{
    int32_t index;
    float value;
    float returned;
    float stored;   // getParameter(index) afterwards
    bool modified;  // the write marks the program modified
};

class EffectUnitParameters : public RecordedUnit
{
};

TEST_F(EffectUnitParameters, DoSetParameterStoresWhatEachIndexTakes)
{
    const float kTwoSteps = StepToNormalized(2, kFxNumSources, 0);
    const ParameterCase cases[] = {
        {0, 0.49f, 0.0f, 0.0f, false},   // on
        {0, 0.5f, 1.0f, 1.0f, false},    // off; the switch is no edit
        {1, 0.25f, 0.25f, 0.25f, true},
        {1, kNaN, 0.0f, 0.0f, true},     // NaN is 0
        {1, 2.0f, 1.0f, 1.0f, false},    // clamped: the stored program's value, no edit
        {2, -1.0f, 0.0f, 0.0f, true},
        {4, 2.0f / 12.0f + 0.01f, kTwoSteps, kTwoSteps, true},  // a source: the DSP's step
        {9, 0.7f, 0.7f, 0.0f, false},    // ignored
        {11, 0.7f, 0.7f, 0.0f, false},   // reads as 0
        {12, 0.7f, 0.7f, 0.0f, false},
        {40, 0.3f, 0.3f, 0.3f, true},
        {70, 0.3f, 0.3f, 0.0f, false},   // no such parameter
        {-1, 0.3f, 0.3f, 0.0f, false},
        {-1000, kNaN, 0.0f, 0.0f, false},
    };
    const FxProgram before = [&] {
        FxProgram p{};
        for (int32_t i = 0; i < kFxNumParameters; ++i)
            p.params[i] = Unit().getParameter(i);
        return p;
    }();
    for (const ParameterCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "index " << c.index << " value " << c.value);
        Unit().SetModified(false);
        EXPECT_EQ(Unit().DoSetParameter(c.index, c.value, 0), c.returned);
        EXPECT_EQ(Unit().getParameter(c.index), c.stored);
        EXPECT_EQ(Unit().IsModified(), c.modified);
    }
    // Nothing outside the written indices moved: no write before or after the buffer.
    for (int32_t i : {3, 5, 39, 41, 63})
        EXPECT_EQ(Unit().getParameter(i), before.params[i]) << i;
    EXPECT_EQ(Unit().GetEffectType(), kNoFx);
}

TEST_F(EffectUnitParameters, TheBoundDspTakesThemAndTheEditorHears)
{
    Unit().DoSetParameter(33, 0.6f, 0);
    EXPECT_EQ(dsps.LastParameter(kNoFx, 33), 0.6f);
    EXPECT_EQ(editor.Count("MarkParameterChanged"), 1);
    // Ignored indices reach neither.
    Unit().DoSetParameter(9, 0.6f, 0);
    EXPECT_TRUE(std::isnan(dsps.LastParameter(kNoFx, 9)));
    EXPECT_EQ(editor.Count("MarkParameterChanged"), 1);
}

TEST_F(EffectUnitParameters, PanelVariantLatchesOnItsSecondValue)
{
    EXPECT_EQ(Unit().DoSetParameter(13, 0.4f, 0), 0.0f);
    EXPECT_EQ(Unit().DoSetParameter(13, 1.0f, 0), 1.0f);
    EXPECT_EQ(Unit().DoSetParameter(13, 0.0f, 0), 0.0f);
    EXPECT_EQ(Unit().getParameter(13), 1.0f);
    EXPECT_TRUE(std::isnan(dsps.LastParameter(kNoFx, 13)));  // never sent to the DSP
    // A program change keeps it.
    Unit().DoSetProgram(3);
    EXPECT_EQ(Unit().getParameter(13), 1.0f);
}

TEST_F(EffectUnitParameters, EffectTypeParameterChangesTheType)
{
    struct
    {
        float value;
        int32_t code;
    } const cases[] = {
        {1.0f, FxTypeCode("jfrv")}, {5.0f / 21.0f, kOverdrive}, {0.0f, kNoFx}, {6.0f / 21.0f, kEq},
        {kNaN, kNoFx},
    };
    for (const auto& c : cases)
    {
        const float index = static_cast<float>(CZ7163FxVst::EffectCodeToType(c.code));
        EXPECT_EQ(Unit().DoSetParameter(15, c.value, 0), index / 21.0f);
        EXPECT_EQ(Unit().GetEffectType(), c.code);
        EXPECT_EQ(Unit().getParameter(15), index / 21.0f);
    }
    // Choosing the type in use changes nothing.
    fx.host.calls.clear();
    Unit().DoSetParameter(15, 0.0f, 0);
    EXPECT_TRUE(fx.HostCalls(audioMasterVendorSpecific).empty());
}

TEST_F(EffectUnitParameters, RevertRestoresTheStoredProgramAndTellsTheHost)
{
    Unit().DoSetParameter(1, 0.2f, 0);
    Unit().RevertParameter(1);
    EXPECT_EQ(Unit().getParameter(1), 1.0f);
    const auto automated = fx.HostCalls(audioMasterAutomate);
    ASSERT_EQ(automated.size(), 1u);
    EXPECT_EQ(automated[0].index, 1);
    EXPECT_EQ(automated[0].opt, 1.0f);
    Unit().RevertParameter(-1);
    Unit().RevertParameter(64);
    EXPECT_EQ(fx.HostCalls(audioMasterAutomate).size(), 1u);
}

TEST_F(EffectUnitParameters, ProgramSelectionReloadsTheEditBuffer)
{
    Unit().DoSetParameter(1, 0.2f, 0);
    ASSERT_TRUE(Unit().IsModified());
    Unit().DoSetProgram(7);
    EXPECT_EQ(Unit().getProgram(), 7);
    EXPECT_EQ(Unit().getParameter(1), 1.0f);
    EXPECT_FALSE(Unit().IsModified());
    EXPECT_EQ(editor.Count("OnProgramChanged"), 1);
    Unit().DoSetProgram(128);
    Unit().DoSetProgram(-1);
    EXPECT_EQ(Unit().getProgram(), 7);
}

// ---- the type change ---------------------------------------------------

class TypeChange : public RecordedUnit, public ::testing::WithParamInterface<float>
{
public:
    TypeChange() : RecordedUnit(GetParam()) {}
};

// The old DSP runs alone for L samples, held off; the new one runs held off
// for L more; then it gets the program's on/off value.
TEST_P(TypeChange, FadesOutThenHoldsTheNewTypeOffForTwentyMilliseconds)
{
    const int32_t length = GetParam() == 48000.0f ? 960 : 880;
    EXPECT_EQ(CZ7163FxVst::FadeLength(GetParam()), length);

    Unit().SetEffectType(kEq, false);
    EXPECT_EQ(dsps.LastParameter(kNoFx, 0), 1.0f);   // the old one switched off
    EXPECT_EQ(dsps.LastParameter(kEq, 0), 1.0f);     // the new one loaded off
    // The effect is switched on meanwhile: the DSP stays off.
    EXPECT_EQ(Unit().DoSetParameter(0, 0.0f, 0), 0.0f);
    EXPECT_EQ(dsps.LastParameter(kEq, 0), 1.0f);

    fx.Run(length, 16);
    EXPECT_EQ(dsps.FramesOf(kNoFx), length);
    EXPECT_EQ(dsps.FramesOf(kEq), 0);
    fx.Run(length - 16, 16);
    EXPECT_EQ(dsps.LastParameter(kEq, 0), 1.0f);
    fx.Run(16, 16);
    EXPECT_EQ(dsps.FramesOf(kEq), length);
    EXPECT_EQ(dsps.LastParameter(kEq, 0), 0.0f);  // restored
    EXPECT_EQ(dsps.FramesOf(kNoFx), length);

    // The host heard the new code; the editor was asked for its panel.
    const auto types = fx.HostCalls(audioMasterVendorSpecific);
    ASSERT_EQ(types.size(), 1u);
    EXPECT_EQ(types[0].index, 0);
    EXPECT_EQ(types[0].value, kEq);
    EXPECT_EQ(editor.Count("SetEffectType"), 1);
    EXPECT_EQ(Unit().getParameter(15), 6.0f / 21.0f);
}

INSTANTIATE_TEST_SUITE_P(Rates, TypeChange, ::testing::Values(44100.0f, 48000.0f));

class TypeChangeAt44k : public RecordedUnit
{
};

TEST_F(TypeChangeAt44k, AnEffectSwitchedOffStaysOffAfterTheChange)
{
    Unit().DoSetParameter(0, 1.0f, 0);
    Unit().SetEffectType(kEq, false);
    fx.Settle();
    EXPECT_EQ(dsps.LastParameter(kEq, 0), 1.0f);
    EXPECT_EQ(dsps.Of(kEq, DspOp::SetParameter).back().index, 0);
}

TEST_F(TypeChangeAt44k, ConsecutiveChangesAlternateTheStateBlocks)
{
    const void* first = Unit().GetCurrentDsp()->GetState();
    Unit().SetEffectType(kEq, false);
    fx.Settle();
    Unit().SetEffectType(kDecimator, false);
    fx.Settle();
    Unit().SetEffectType(kOverdrive, false);
    const auto eq = dsps.Of(kEq, DspOp::BindState);
    const auto dm = dsps.Of(kDecimator, DspOp::BindState);
    const auto od = dsps.Of(kOverdrive, DspOp::BindState);
    ASSERT_EQ(eq.size(), 1u);
    ASSERT_EQ(dm.size(), 1u);
    ASSERT_EQ(od.size(), 1u);
    EXPECT_NE(eq[0].state, first);
    EXPECT_EQ(dm[0].state, first);
    EXPECT_EQ(od[0].state, eq[0].state);
    // Bound, then reinitialised at the unit's rate.
    EXPECT_EQ(dsps.Of(kOverdrive, DspOp::Reinitialize).size(), 1u);
    EXPECT_EQ(dsps.Of(kOverdrive, DspOp::SetSampleRate).back().value, 44100.0f);
}

TEST_F(TypeChangeAt44k, ASecondChangeWhileFadingKeepsTheFadeGoing)
{
    Unit().SetEffectType(kOverdrive, true);
    fx.Run(320, 16);
    Unit().SetEffectType(kEq, true);
    EXPECT_EQ(Unit().GetCurrentDsp()->GetState(), dsps.Of(kOverdrive, DspOp::BindState)[0].state);
    fx.Settle();
    // The old DSP faded out for 880 samples in all; the overdrive never ran.
    EXPECT_EQ(dsps.FramesOf(kNoFx), 880);
    EXPECT_EQ(dsps.FramesOf(kOverdrive), 0);
    EXPECT_GT(dsps.FramesOf(kEq), 0);
    EXPECT_EQ(fx.HostCalls(audioMasterVendorSpecific).size(), 2u);
}

TEST_F(TypeChangeAt44k, BackToTheFadingTypeReloadsItWithoutRebinding)
{
    Unit().SetEffectType(kEq, false);
    fx.Run(160, 16);
    Unit().SetEffectType(kNoFx, false);
    EXPECT_TRUE(dsps.Of(kNoFx, DspOp::BindState).empty());
    EXPECT_TRUE(dsps.Of(kNoFx, DspOp::Reset).empty());
    fx.Run(720, 16);  // the fade-out ends: reset and reloaded
    EXPECT_EQ(dsps.Of(kNoFx, DspOp::Reset).size(), 1u);
    EXPECT_TRUE(dsps.Of(kNoFx, DspOp::BindState).empty());
    EXPECT_EQ(dsps.LastParameter(kNoFx, 0), 1.0f);
    fx.Settle();
    EXPECT_EQ(dsps.LastParameter(kNoFx, 0), 0.0f);
}

TEST_F(TypeChangeAt44k, TheSameTypeAgainFadesOutAndBackIn)
{
    Unit().DoSetParameter(1, 0.3f, 0);
    Unit().SendAllParameters();
    fx.Run(880, 16);
    EXPECT_EQ(dsps.FramesOf(kNoFx), 880);
    ASSERT_EQ(dsps.Of(kNoFx, DspOp::Reset).size(), 1u);
    EXPECT_EQ(dsps.LastParameter(kNoFx, 1), 0.3f);  // reloaded from the edit buffer
    EXPECT_EQ(dsps.LastParameter(kNoFx, 0), 1.0f);
    fx.Run(880, 16);
    EXPECT_EQ(dsps.LastParameter(kNoFx, 0), 0.0f);
}

TEST_F(TypeChangeAt44k, DefaultsReplaceTheEditBufferOnlyWhenAsked)
{
    Unit().DoSetParameter(1, 0.3f, 0);
    Unit().DoSetParameter(40, 0.3f, 0);
    Unit().SetEffectType(kEq, false);
    EXPECT_EQ(Unit().getParameter(1), 0.3f);
    EXPECT_EQ(Unit().getParameter(40), 0.3f);
    EXPECT_TRUE(fx.HostCalls(audioMasterVendorSpecific).size() == 1u);

    // Chosen in the editor's menu: defaults, and the host hears message 4.
    Unit().SetEditorTypeChangeFlag();
    Unit().SetEffectType(kDecimator, true);
    EXPECT_EQ(Unit().getParameter(1), 1.0f);
    EXPECT_EQ(Unit().getParameter(40), 0.0f);
    const auto messages = fx.HostCalls(audioMasterVendorSpecific);
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[1].index, kFxHostEditorTypeApplied);
    EXPECT_EQ(messages[2].index, kFxHostTypeChanged);
    EXPECT_EQ(messages[2].value, kDecimator);
}

TEST_F(TypeChangeAt44k, AnUnknownCodeSelectsNoEffect)
{
    Unit().SetEffectType(kEq, false);
    fx.Settle();
    fx.host.calls.clear();
    Unit().SetEffectType(FxTypeCode("junk"), false);
    EXPECT_EQ(Unit().GetEffectType(), kNoFx);
    EXPECT_EQ(Unit().getParameter(15), 0.0f);
    ASSERT_EQ(fx.HostCalls(audioMasterVendorSpecific).size(), 1u);
    EXPECT_EQ(fx.HostCalls(audioMasterVendorSpecific)[0].value, kNoFx);
    char text[32] = {};
    Unit().getParameterDisplay(15, text);
    EXPECT_STREQ(text, "No Effect");
}

// The new DSP starts from the modulation sources as they stand: slot 0
// driven by pitch bend gets the centre value.
TEST_F(TypeChangeAt44k, TheNewDspGetsTheCurrentModulationSources)
{
    Unit().DoSetParameter(16, 8.0f / 12.0f, 0);
    Unit().SetEffectType(kEq, false);
    EXPECT_FLOAT_EQ(dsps.LastParameter(kEq, 18), 8191.0f / 16382.0f);
    EXPECT_FLOAT_EQ(Unit().getParameter(18), 8191.0f / 16382.0f);
}

// A change made inside a block runs at once and once more when the block is done.
TEST_F(TypeChangeAt44k, AChangeInsideABlockIsMadeAgainAfterIt)
{
    bool changed = false;
    dsps.onProcess = [&](int32_t) {
        if (changed)
            return;
        changed = true;
        EXPECT_TRUE(Unit().IsInProcess());
        Unit().SetEffectType(kEq, false);
        EXPECT_EQ(Unit().GetEffectType(), kEq);
    };
    fx.Run(16, 16);
    dsps.onProcess = nullptr;
    EXPECT_FALSE(Unit().IsInProcess());
    EXPECT_EQ(dsps.Of(kEq, DspOp::BindState).size(), 2u);
    const auto types = fx.HostCalls(audioMasterVendorSpecific);
    ASSERT_EQ(types.size(), 2u);
    EXPECT_EQ(types[1].value, kEq);
    // The block itself ran on the old DSP and did not shorten the fade.
    EXPECT_EQ(dsps.FramesOf(kNoFx), 16);
    fx.Run(880, 16);
    EXPECT_EQ(dsps.FramesOf(kNoFx), 16 + 880);
    EXPECT_EQ(dsps.FramesOf(kEq), 0);
}

// A change from another thread waits until the running block is done.
TEST_F(TypeChangeAt44k, AChangeFromAnotherThreadWaitsForTheBlock)
{
    std::atomic<bool> inBlock{false};
    std::atomic<bool> calling{false};
    std::atomic<bool> blockDone{false};
    std::atomic<bool> changedAfterBlock{false};
    dsps.onProcess = [&](int32_t) {
        inBlock.store(true);
        while (!calling.load())
            std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        blockDone.store(true);
    };
    std::thread gui([&] {
        while (!inBlock.load())
            std::this_thread::yield();
        calling.store(true);
        Unit().SetEffectType(kEq, false);
        changedAfterBlock.store(blockDone.load());
    });
    fx.Run(16, 16);
    gui.join();
    dsps.onProcess = nullptr;
    EXPECT_TRUE(changedAfterBlock.load());
    EXPECT_EQ(dsps.Of(kEq, DspOp::BindState).size(), 1u);  // not deferred: made once
}

// Measured: an effect at -6 dB output goes through dry while the change
// holds it off, and comes back to -6 dB. The change repeats the type in use
// with the edit buffer's values, so the measurement depends on no other
// type's sound.
TEST(TypeChangeAudio, TheEffectIsHeldOffThenRestored)
{
    constexpr float kRate = 48000.0f;
    UnitInHost fx({}, kRate);
    fx.Settle();
    fx.Unit().DoSetParameter(3, StepToNormalized(30, kFxGainSteps, 0), 0);  // -6 dB
    const size_t frames = 12000;
    Stereo out = fx.Run(int32_t(frames), 64, Sine(frames, 0.5f, kRate));
    EXPECT_NEAR(test::Db(test::Rms(out.left, 9600, 2400) / test::Rms(Sine(frames, 0.5f, kRate).left, 9600, 2400)),
                -6.0, 0.05);

    fx.Unit().SetEffectType(kNoFx, false);
    out = fx.Run(int32_t(frames), 64, Sine(frames, 0.5f, kRate));
    const Stereo dry = Sine(frames, 0.5f, kRate);
    // Held off: the input itself, from the new DSP's first block on.
    for (size_t i = 1024; i < 1920; ++i)
        ASSERT_NEAR(out.left[i], dry.left[i], 1e-6f) << i;
    EXPECT_NEAR(test::Db(test::Rms(out.left, 9600, 2400) / test::Rms(dry.left, 9600, 2400)), -6.0, 0.05);
    for (float s : out.right)
        ASSERT_TRUE(std::isfinite(s));
}

// Measured over many random changes between the real effect types: the
// largest step from one sample to the next while the type changes stays
// within a small multiple of the largest step of the old type, the new type
// and the dry signal (the change passes through it) in their steady state.
// A click (a jump of the output at a switch) would stand far above them.
TEST(TypeChangeAudio, NoClickWhileTheTypeChanges)
{
    constexpr float kRate = 44100.0f;
    constexpr int32_t kChanges = 150;
    constexpr double kBound = 2.5;  // measured at most about 1.6
    UnitInHost fx({}, kRate);
    fx.Settle();
    CZ7163FxVst& unit = fx.Unit();

    // A 220 Hz sine at half scale, continuous across the calls.
    double phase = 0.0;
    auto run = [&](int32_t frames) {
        Stereo in(static_cast<size_t>(frames));
        for (size_t i = 0; i < in.size(); ++i)
        {
            in.left[i] = 0.5f * float(std::sin(phase));
            in.right[i] = 0.5f * float(std::cos(phase));
            phase = std::fmod(phase + 2.0 * M_PI * 220.0 / kRate, 2.0 * M_PI);
        }
        return fx.Run(frames, 64, in);
    };
    float last[2] = {0.0f, 0.0f};
    auto largestStep = [&](const Stereo& out) {
        double largest = 0.0;
        for (int32_t ch = 0; ch < 2; ++ch)
        {
            for (float s : out.channel(ch))
            {
                largest = std::max(largest, double(std::fabs(s - last[ch])));
                last[ch] = s;
            }
        }
        return largest;
    };
    const double dryStep = 0.5 * 2.0 * M_PI * 220.0 / kRate;
    const int32_t changeFrames = 2 * CZ7163FxVst::FadeLength(kRate) + 4096;
    const int32_t steadyFrames = 16384;

    std::mt19937 rng(24);
    run(steadyFrames);
    double steadyOld = largestStep(run(steadyFrames));
    double worst = 0.0;
    for (int32_t change = 0; change < kChanges; ++change)
    {
        const int32_t from = unit.GetEffectType();
        int32_t to = from;
        while (to == from)
            to = FxTypeTable[rng() % kFxNumTypes].code;
        unit.SetEditorTypeChangeFlag();
        unit.SetEffectType(to, true);
        const double during = largestStep(run(changeFrames));
        const double steadyNew = largestStep(run(steadyFrames));
        const double reference = std::max({steadyOld, steadyNew, dryStep});
        const double ratio = during / reference;
        worst = std::max(worst, ratio);
        EXPECT_LE(ratio, kBound) << test::FxCodeName(from) << " -> " << test::FxCodeName(to) << ": step "
                                 << during << " against " << steadyOld << " / " << steadyNew;
        steadyOld = steadyNew;
    }
    RecordProperty("worst_step_ratio", std::to_string(worst));
    std::printf("largest step during a change: %.2f times the steady state\n", worst);
}

// ---- processing ------------------------------------------------------------

// Measured on "No Effect" at 0 dB: an accumulating block adds the signal to
// what the outputs hold, a replacing block stores it.
TEST(EffectUnitAudio, AccumulatingBlocksAddReplacingBlocksStore)
{
    constexpr float kRate = 48000.0f;
    UnitInHost fx({}, kRate);
    fx.Settle();
    fx.Run(4800, 256);
    Stereo in = Sine(1024, 0.5f, kRate);
    Stereo out(1024, 0.25f, -0.25f);
    float* inputs[2] = {in.left.data(), in.right.data()};
    float* outputs[2] = {out.left.data(), out.right.data()};
    fx.Unit().DoProcess(inputs, outputs, 1024);
    for (size_t i = 0; i < 1024; ++i)
    {
        ASSERT_NEAR(out.left[i], 0.25f + in.left[i], 1e-5f) << i;
        ASSERT_NEAR(out.right[i], -0.25f + in.right[i], 1e-5f) << i;
    }
    fx.Unit().DoProcessReplacing(inputs, outputs, 1024);
    for (size_t i = 0; i < 1024; ++i)
        ASSERT_NEAR(out.left[i], in.left[i], 1e-5f) << i;
}

class Processing : public RecordedUnit
{
protected:
    void HostTempo(double bpm, VstInt32 flags = kVstTempoValid)
    {
        fx.host.timeInfoValid = true;
        fx.host.timeInfo.tempo = bpm;
        fx.host.timeInfo.flags = flags;
    }
    std::vector<float> TemposSent() const
    {
        std::vector<float> out;
        for (const auto& c : dsps.calls)
            if (c.op == DspOp::SetTempo)
                out.push_back(c.value);
        return out;
    }
};

TEST_F(Processing, HandsTheHostTempoOverOncePerChange)
{
    HostTempo(120.0);
    fx.Run(512, 128);
    HostTempo(132.5);
    fx.Run(512, 128);
    EXPECT_EQ(TemposSent(), (std::vector<float>{120.0f, 132.5f}));
    EXPECT_EQ(editor.Count("SetTempoChanged"), 2);
    const auto asked = fx.HostCalls(audioMasterGetTime);
    ASSERT_EQ(asked.size(), 8u);
    EXPECT_EQ(asked[0].value, kVstTempoValid | kVstTransportChanged);

    // A new DSP gets it again in its first block after loading.
    Unit().SetEffectType(kEq, false);
    fx.Run(16, 16);
    ASSERT_EQ(dsps.Of(kEq, DspOp::SetTempo).size(), 1u);
    EXPECT_EQ(dsps.Of(kEq, DspOp::SetTempo)[0].value, 132.5f);
}

TEST_F(Processing, IgnoresATempoThatIsNoTempo)
{
    HostTempo(120.0);
    fx.Run(128, 128);
    const double bad[] = {0.0, -90.0, std::numeric_limits<double>::quiet_NaN(),
                          std::numeric_limits<double>::infinity(), 1e300};
    for (double bpm : bad)
    {
        HostTempo(bpm);
        fx.Run(128, 128);
    }
    HostTempo(150.0, 0);  // not marked valid
    fx.Run(128, 128);
    fx.host.timeInfoValid = false;  // no time info at all
    fx.Run(128, 128);
    EXPECT_EQ(TemposSent(), (std::vector<float>{120.0f}));
    // A fast host tempo reaches the DSP within its range, once.
    HostTempo(1000.0);
    fx.Run(256, 128);
    EXPECT_EQ(TemposSent(), (std::vector<float>{120.0f, 400.0f}));
}

TEST_F(Processing, SampleRateEntryPointHasAFloorTheDirectPathHasNot)
{
    fx.host.SetSampleRate(4000.0f);  // effSetSampleRate: the entry point
    EXPECT_EQ(Unit().getSampleRate(), 8000.0f);
    EXPECT_EQ(dsps.Of(kNoFx, DspOp::SetSampleRate).back().value, 8000.0f);
    Unit().DoSetSampleRate(4000.0f);
    EXPECT_EQ(Unit().getSampleRate(), 4000.0f);
    EXPECT_EQ(editor.Count("SetPanelSampleRate"), 2);
    for (float bad : {0.0f, -44100.0f, kNaN, std::numeric_limits<float>::infinity()})
    {
        fx.host.SetSampleRate(bad);
        Unit().DoSetSampleRate(bad);
        EXPECT_EQ(Unit().getSampleRate(), 4000.0f) << bad;
    }
    // Even at the lowest rates a type change ends.
    Unit().DoSetSampleRate(100.0f);
    EXPECT_EQ(CZ7163FxVst::FadeLength(100.0f), 16);
    Unit().SetEffectType(kEq, false);
    fx.Run(64, 16);
    EXPECT_EQ(dsps.LastParameter(kEq, 0), 0.0f);
}

class PreRoll : public RecordedUnit, public ::testing::WithParamInterface<std::pair<float, int>>
{
public:
    PreRoll() : RecordedUnit(GetParam().first) {}
};

TEST_P(PreRoll, ResumeRunsAHundredMillisecondsOfSilence)
{
    fx.host.Resume();  // effMainsChanged 1
    int blocks = 0;
    for (const auto& c : dsps.calls)
        if (c.op == DspOp::ProcessReplacing)
        {
            EXPECT_EQ(c.index, 256);
            ++blocks;
        }
    EXPECT_EQ(blocks, GetParam().second);
    // It reloaded the program first and asked for MIDI.
    EXPECT_EQ(fx.HostCalls(audioMasterVendorSpecific).size(), 1u);
    const auto wants = fx.HostCalls(audioMasterWantMidi);
    ASSERT_EQ(wants.size(), 1u);
    EXPECT_EQ(wants[0].value, 1);
}

INSTANTIATE_TEST_SUITE_P(Rates, PreRoll,
                         ::testing::Values(std::make_pair(44100.0f, 18), std::make_pair(48000.0f, 19)));

// A unit that records the MIDI its entry point passes on.
class MidiRecordingUnit : public CZ7163FxVst
{
public:
    MidiRecordingUnit() : CZ7163FxVst(nullptr) {}
    void ProcessMidiMessage(uint8_t status, uint8_t data1, uint8_t data2, VstInt32 deltaFrames) override
    {
        messages.push_back({status, data1, data2, deltaFrames});
    }
    std::vector<std::vector<int>> messages;
};

TEST(EffectUnitEvents, OnlyMidiEventsPassOn)
{
    MidiRecordingUnit unit;
    VstMidiSysexEvent sysex{};
    sysex.type = kVstSysExType;
    sysex.byteSize = sizeof sysex;
    VstMidiEvent noteOn{};
    noteOn.type = kVstMidiType;
    noteOn.byteSize = sizeof noteOn;
    noteOn.deltaFrames = 17;
    noteOn.midiData[0] = static_cast<char>(0x91);
    noteOn.midiData[1] = 60;
    noteOn.midiData[2] = static_cast<char>(0xC8);  // a data byte with bit 7 set stays unsigned
    VstMidiEvent controller = noteOn;
    controller.deltaFrames = 3;
    controller.midiData[0] = static_cast<char>(0xB0);
    controller.midiData[1] = 1;
    controller.midiData[2] = 64;
    struct
    {
        VstInt32 numEvents;
        VstIntPtr reserved;
        VstEvent* events[4];
    } list{4, 0, {reinterpret_cast<VstEvent*>(&sysex), reinterpret_cast<VstEvent*>(&noteOn), nullptr,
                  reinterpret_cast<VstEvent*>(&controller)}};
    EXPECT_EQ(unit.processEvents(reinterpret_cast<VstEvents*>(&list)), 1);
    EXPECT_EQ(unit.messages, (std::vector<std::vector<int>>{{0x91, 60, 0xC8, 17}, {0xB0, 1, 64, 3}}));
    EXPECT_EQ(unit.processEvents(nullptr), 0);
}

TEST_F(Processing, EntryPointsHoldTheEditorAndFlushTheDisplay)
{
    float left[64] = {}, right[64] = {};
    float* buffers[2] = {left, right};
    Unit().processReplacing(buffers, buffers, 64);
    ASSERT_GE(editor.calls.size(), 2u);
    EXPECT_EQ(editor.calls.front().first, "SuspendEditorThread");
    EXPECT_EQ(editor.calls.back().first, "ResumeEditorThread");

    fx.host.Dispatch(effSetProgram, 0, 2);
    EXPECT_EQ(Unit().getProgram(), 2);
    EXPECT_EQ(fx.HostCalls(audioMasterUpdateDisplay).size(), 1u);
    EXPECT_FALSE(Unit().IsDisplayChangePending());
    Unit().FlushDisplayChange();
    EXPECT_EQ(fx.HostCalls(audioMasterUpdateDisplay).size(), 1u);

    Unit().DoSetProgram(4);  // direct: the update waits for the editor's flush
    EXPECT_TRUE(Unit().IsDisplayChangePending());
}

TEST_F(Processing, SuspendClearsThePeaksAndBlockSizeReachesTheDsp)
{
    fx.host.Suspend();
    EXPECT_EQ(dsps.Of(kNoFx, DspOp::ResetPeaks).size(), 1u);
    fx.host.SetBlockSize(333);
    EXPECT_EQ(Unit().getBlockSize(), 333);
    EXPECT_EQ(dsps.Of(kNoFx, DspOp::SetBlockSize).back().index, 333);
    fx.host.SetBlockSize(-1);
    EXPECT_EQ(Unit().getBlockSize(), 333);
}

// ---- texts -------------------------------------------------------------------

std::string Display(CZ7163FxVst& unit, int32_t index, const char* before = "")
{
    char text[64];
    std::snprintf(text, sizeof text, "%s", before);
    unit.getParameterDisplay(index, text);
    return text;
}

TEST(EffectUnitTexts, ParameterTexts)
{
    UnitInHost fx;
    CZ7163FxVst& unit = fx.Unit();
    unit.SetEffectType(FxTypeCode("cp1 "), true);
    EXPECT_EQ(Display(unit, 15), "Compressor");
    EXPECT_EQ(Display(unit, 10), "Compressor");
    unit.SetEffectType(FxTypeCode("dren"), true);
    EXPECT_EQ(Display(unit, 15), "Dravin Ensemble");
    EXPECT_EQ(Display(unit, 13, "as it was"), "as it was");
    EXPECT_EQ(Display(unit, 14), "Generic PPC");
    EXPECT_EQ(Display(unit, 0), "On");
    EXPECT_EQ(Display(unit, -1, "x"), "");
    EXPECT_EQ(Display(unit, 64, "x"), "");
    EXPECT_EQ(fx.host.ParamString(effGetParamName, 1), "Dry/Wet");
    EXPECT_EQ(fx.host.ParamString(effGetParamLabel, 2), "dB");
    EXPECT_EQ(fx.host.ParamString(effGetParamName, -3), "");

    // The display of a value the caller gives, cut to its buffer.
    char small[6];
    std::memset(small, '#', sizeof small);
    EXPECT_TRUE(unit.GetParameterDisplayValue(1, 0.25f, small, 4));
    EXPECT_STREQ(small, "075");
    EXPECT_EQ(small[4], '#');
    char text[32] = {};
    FxDisplayTextRequest request{0.5f, sizeof text, text};
    EXPECT_EQ(unit.OnVendorRequest(3, 0, &request), 1);
    EXPECT_STREQ(text, "Off");
    EXPECT_EQ(unit.OnVendorRequest(2, 0, &request), 0);
}

TEST(EffectUnitTexts, NamesPinsAndCapabilities)
{
    UnitInHost fx;
    EXPECT_EQ(fx.host.StringOf(effGetEffectName), "Vornex");
    EXPECT_EQ(fx.host.StringOf(effGetProductString), "Vornex");
    EXPECT_EQ(fx.host.StringOf(effGetVendorString), "Trov");
    EXPECT_EQ(fx.host.Dispatch(effGetVendorVersion), 0x02030000);
    for (const char* yes : {"receiveVstEvents", "receiveVstMidiEvent"})
        EXPECT_EQ(fx.host.Dispatch(effCanDo, 0, 0, const_cast<char*>(yes)), 1) << yes;
    for (const char* no : {"sendVstEvents", "receiveVstTimeInfo", ""})
        EXPECT_EQ(fx.host.Dispatch(effCanDo, 0, 0, const_cast<char*>(no)), -1) << no;
    VstPinProperties pin{};
    for (VstInt32 opcode : {effGetInputProperties, effGetOutputProperties})
    {
        ASSERT_EQ(fx.host.Dispatch(opcode, 0, 0, &pin), 1);
        EXPECT_STREQ(pin.label, "Lch");
        EXPECT_EQ(pin.flags, kVstPinIsActive | kVstPinIsStereo);
        ASSERT_EQ(fx.host.Dispatch(opcode, 1, 0, &pin), 1);
        EXPECT_STREQ(pin.label, "Rch");
        EXPECT_EQ(fx.host.Dispatch(opcode, 2, 0, &pin), 0);
        EXPECT_EQ(fx.host.Dispatch(opcode, -1, 0, &pin), 0);
    }
}

TEST(EffectUnitTexts, ProgramNamesAreCutOnCharacterBoundaries)
{
    UnitInHost fx;
    CZ7163FxVst& unit = fx.Unit();
    char name[] = "A rather long program name that goes on";
    fx.host.Dispatch(effSetProgramName, 0, 0, name);
    EXPECT_EQ(fx.host.StringOf(effGetProgramName), "A rather long pr");
    // 15 ASCII bytes and a two-byte character across the 16-byte cut.
    unit.DoSetProgramName("Hall number 123\xC3\xA9t\xC3\xA9");
    EXPECT_EQ(fx.host.StringOf(effGetProgramName), "Hall number 123");
    EXPECT_EQ(fx.host.StringOf(effGetProgramNameIndexed, 0), "Hall number 123");
    EXPECT_EQ(fx.host.StringOf(effGetProgramNameIndexed, 5), "Init Program");
    char tiny[4];
    EXPECT_TRUE(unit.CopyProgramName(5, tiny, sizeof tiny, false));
    EXPECT_STREQ(tiny, "Ini");
    EXPECT_FALSE(unit.CopyProgramName(128, tiny, sizeof tiny, false));
    EXPECT_FALSE(unit.CopyProgramName(0, nullptr, 24, false));
    unit.DoSetProgramName(nullptr);
}

}  // namespace
}  // namespace trov::z7163
