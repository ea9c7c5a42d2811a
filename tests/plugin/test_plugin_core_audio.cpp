// The audio path measured from the host side: where a note starts, the
// effect units in series and their switches, suspend and resume, the
// pre-roll, the host tempo, the accumulating process, bad input from a host,
// and audio free of NaN, Inf and denormals.
#include <gtest/gtest.h>

#include <xmmintrin.h>

#include <cmath>
#include <limits>

#include "effects/unit/fx_types.h"
#include "effects/unit/fx_vst.h"
#include "platform/sys/fp_mode.h"
#include "tests/plugin/plugin_test_kit.h"
#include "tonegen/TgEngine.h"

namespace VQ6::test {
namespace {

using brevilon::tonegen::CVQ6TG;
using trov::z7163::FxTypeCode;

class PluginAudio : public ::testing::Test
{
protected:
    TempHome home;
};

// Renders `blocks` blocks of `frames` and keeps everything the left and
// right channels played.
std::vector<float> Collect(PluginInHost& fx, int blocks, int frames, std::vector<float>* right = nullptr)
{
    std::vector<float> out;
    for (int b = 0; b < blocks; ++b)
    {
        fx.Render(frames);
        out.insert(out.end(), fx.Left().begin(), fx.Left().end());
        if (right)
            right->insert(right->end(), fx.Right().begin(), fx.Right().end());
    }
    return out;
}

TEST_F(PluginAudio, ANoteStartsSoundingAtItsDeltaFrame)
{
    for (int offset : {0, 1, 300, 511})
    {
        PluginInHost fx(48000.0f, 512);
        fx.Render(512);
        EXPECT_EQ(Rms(fx.Left()), 0.0) << "silent before any note";
        fx.NoteOn(60, 127, offset);
        fx.Render(1024);
        // The attack starts from zero at the note's sample and is audible
        // within a control tick.
        const long onset = FirstAbove(fx.Left(), 1e-6f);
        ASSERT_GE(onset, offset) << offset;
        EXPECT_LE(onset, offset + 16) << offset;
        EXPECT_GT(Rms(fx.Left(), offset + 64, offset + 512), 0.01) << offset;
        for (int i = 0; i < offset; ++i)
            ASSERT_EQ(fx.Left()[i], 0.0f) << offset << " at " << i;
    }
}

TEST_F(PluginAudio, BothEffectSwitchesOffGiveTheToneGeneratorAlone)
{
    // Starts from the initialised program, as an installed plugin does.
    home.InstallTemplateProgram();
    PluginInHost fx(48000.0f, 256);
    fx.Plugin().SetFxSwitch(0, false);
    fx.Plugin().SetFxSwitch(1, false);
    // Heavy effects in both slots: were either unit running, it would show.
    fx.Plugin().GetFxUnit(0)->SetEffectType(FxTypeCode("wzds"), true);
    fx.Plugin().GetFxUnit(1)->SetEffectType(FxTypeCode("rvh1"), true);

    // The same engine on its own, set up as the plugin sets its engine up.
    CVQ6TG tg(48000.0f);
    const AllDataRecord& data = fx.Plugin().Data();
    for (int i = 0; i < kNumProgramParams; ++i)
        tg.SetProgramParam(i, data.edit.params[i]);
    for (int i = 0; i < kNumGlobalParams; ++i)
        tg.SetGlobalParam(i, data.global.params[i]);
    tg.SetChordMemory(data.edit.chord);
    tg.Reset();
    std::vector<float> l(256), r(256);
    float* io[2] = {l.data(), r.data()};
    for (int done = 0; done < fx.Plugin().GetLastPreRollFrames(); done += 256)
    {
        tg.Render(l.data(), r.data(), 256);
        tg.ProcessOutput(io, io, 256);
    }

    fx.NoteOn(57, 110);
    tg.PushMidi(0x90, 57, 110, 0);
    double difference = 0.0, level = 0.0;
    for (int block = 0; block < 40; ++block)
    {
        if (block == 20)
        {
            fx.NoteOff(57);
            tg.PushMidi(0x80, 57, 0, 0);
        }
        fx.Render(256);
        tg.Render(l.data(), r.data(), 256);
        tg.ProcessOutput(io, io, 256);
        for (int i = 0; i < 256; ++i)
        {
            difference = std::max(difference, double(std::fabs(fx.Left()[i] - l[i])));
            difference = std::max(difference, double(std::fabs(fx.Right()[i] - r[i])));
            level = std::max(level, double(std::fabs(l[i])));
        }
    }
    EXPECT_GT(level, 0.05);
    EXPECT_LT(difference, 1e-6);
}

TEST_F(PluginAudio, BothEffectUnitsRunInSeries)
{
    // Starts from the initialised program, as an installed plugin does.
    home.InstallTemplateProgram();
    // A reverb in slot 1 and a delay in slot 2 leave a tail after a short
    // note; with either switch off its part of the tail goes.
    auto tail = [](bool unit1, bool unit2) {
        PluginInHost fx(48000.0f, 512);
        fx.Plugin().GetFxUnit(0)->SetEffectType(FxTypeCode("rvh1"), true);
        fx.Plugin().GetFxUnit(1)->SetEffectType(FxTypeCode("cd1 "), true);
        fx.Plugin().SetFxSwitch(0, unit1);
        fx.Plugin().SetFxSwitch(1, unit2);
        Collect(fx, 4, 512);  // the type changes fade in
        fx.NoteOn(60, 127);
        Collect(fx, 4, 512);
        fx.NoteOff(60);
        Collect(fx, 4, 512);
        const std::vector<float> rest = Collect(fx, 40, 512);
        return Rms(rest);
    };
    const double both = tail(true, true);
    const double none = tail(false, false);
    const double reverbOnly = tail(true, false);
    const double delayOnly = tail(false, true);
    EXPECT_LT(none, 1e-6);
    EXPECT_GT(reverbOnly, 1e-4);
    EXPECT_GT(delayOnly, 1e-4);
    EXPECT_GT(both, 1e-4);
    EXPECT_NE(both, reverbOnly);
    EXPECT_NE(both, delayOnly);
}

TEST_F(PluginAudio, SuspendSilencesAndResumeSoundsAgain)
{
    // Starts from the initialised program, as an installed plugin does.
    home.InstallTemplateProgram();
    PluginInHost fx(44100.0f, 512);
    fx.NoteOn(60, 100);
    Collect(fx, 4, 512);
    EXPECT_GT(Rms(fx.Left()), 0.01);
    fx.host.Suspend();
    const std::vector<float> afterSuspend = Collect(fx, 4, 512);
    EXPECT_LT(Rms(afterSuspend, 512), 1e-6) << "the voices stop at suspend";
    fx.host.Resume();
    Collect(fx, 2, 512);
    EXPECT_LT(Rms(fx.Left()), 1e-6) << "no note survives a suspend";
    fx.NoteOn(64, 100);
    Collect(fx, 4, 512);
    EXPECT_GT(Rms(fx.Left()), 0.01);
}

TEST_F(PluginAudio, PreRollIsATenthOfASecondInWholeBlocks)
{
    struct Case
    {
        float rate;
        int frames;
    };
    // 44.1 kHz: 4410 frames, 18 blocks of 256 (the last reaches past 4410).
    for (const Case& c : {Case{44100.0f, 18 * 256}, Case{48000.0f, 19 * 256}, Case{96000.0f, 38 * 256},
                          Case{8000.0f, 4 * 256}})
    {
        PluginInHost fx(c.rate, 512);
        EXPECT_EQ(fx.Plugin().GetLastPreRollFrames(), c.frames) << c.rate;
    }
}

TEST_F(PluginAudio, HostTempoIsClampedTo20To400)
{
    PluginInHost fx(48000.0f, 256);
    EXPECT_EQ(fx.Plugin().GetTempo(), 120.0f);
    struct Case
    {
        double hostTempo;
        bool valid;
        float expected;
    };
    const Case cases[] = {
        {10.0, true, 20.0f},   {500.0, true, 400.0f}, {133.5, true, 133.5f},
        {90.0, false, 133.5f},  // tempo not marked valid: kept
        {std::numeric_limits<double>::quiet_NaN(), true, 133.5f},
        {-5.0, true, 133.5f},  {20.0, true, 20.0f},   {400.0, true, 400.0f},
    };
    for (const Case& c : cases)
    {
        fx.host.timeInfoValid = true;
        fx.host.timeInfo.tempo = c.hostTempo;
        fx.host.timeInfo.flags = c.valid ? kVstTempoValid : 0;
        fx.Render(256);
        EXPECT_EQ(fx.Plugin().GetTempo(), c.expected) << c.hostTempo;
        EXPECT_EQ(fx.Plugin().GetToneGenerator()->tempo, c.expected) << c.hostTempo;
    }
    // The filter asks for tempo and transport.
    const auto asks = fx.host.CallsWith(audioMasterGetTime);
    ASSERT_FALSE(asks.empty());
    EXPECT_EQ(asks.back().value, kVstTempoValid | kVstTransportChanged);
}

// The accumulating form adds to what the host's buffers hold, in slices of
// the block size when the host sends more frames than it announced.
TEST_F(PluginAudio, AccumulatingProcessAddsInSlicesAndNeverOverruns)
{
    constexpr int kBlock = 64;
    constexpr int kFrames = 1000;
    constexpr int kGuard = 64;
    PluginInHost replacing(48000.0f, kBlock);
    PluginInHost adding(48000.0f, kBlock);

    std::vector<float> left(kFrames + kGuard, 0.25f), right(kFrames + kGuard, 0.25f);
    float* outs[2] = {left.data(), right.data()};
    // Before resume there is nothing to add.
    {
        PluginInHost fresh(48000.0f, kBlock, false);
        fresh.host.Effect()->process(fresh.host.Effect(), nullptr, outs, kFrames);
        for (float v : left)
            ASSERT_EQ(v, 0.25f);
    }

    replacing.NoteOn(48, 120, 10);
    adding.NoteOn(48, 120, 10);
    replacing.Render(kFrames);
    adding.host.Effect()->process(adding.host.Effect(), nullptr, outs, kFrames);
    double level = 0.0;
    for (int i = 0; i < kFrames; ++i)
    {
        ASSERT_NEAR(left[i] - 0.25f, replacing.Left()[i], 1e-6) << i;
        ASSERT_NEAR(right[i] - 0.25f, replacing.Right()[i], 1e-6) << i;
        level = std::max(level, double(std::fabs(replacing.Left()[i])));
    }
    EXPECT_GT(level, 0.01);
    for (int i = kFrames; i < kFrames + kGuard; ++i)
        ASSERT_EQ(left[i], 0.25f);
}

TEST_F(PluginAudio, BadRatesAndBlockSizesFromTheHostAreHandled)
{
    PluginInHost fx(48000.0f, 512);
    struct Case
    {
        float rate;
        float expected;
    };
    const Case cases[] = {
        {0.0f, 48000.0f},
        {-44100.0f, 48000.0f},
        {std::numeric_limits<float>::quiet_NaN(), 48000.0f},
        {std::numeric_limits<float>::infinity(), 48000.0f},
        {-std::numeric_limits<float>::infinity(), 48000.0f},
        {4000.0f, 8000.0f},
        {1.0e9f, 384000.0f},
        {44100.0f, 44100.0f},
    };
    for (const Case& c : cases)
    {
        fx.host.Dispatch(effSetSampleRate, 0, 0, nullptr, c.rate);
        EXPECT_EQ(fx.Plugin().GetSampleRate(), c.expected) << c.rate;
    }
    for (int blockSize : {0, -5, 1, 1 << 30})
    {
        fx.host.Dispatch(effSetBlockSize, 0, blockSize);
        fx.host.Resume();
        fx.NoteOn(60, 90);
        fx.Render(300);
        EXPECT_TRUE(AllFinite(fx.Left())) << blockSize;
        std::vector<float> left(300, 0.0f), right(300, 0.0f);
        float* outs[2] = {left.data(), right.data()};
        fx.host.Effect()->process(fx.host.Effect(), nullptr, outs, 300);
        EXPECT_TRUE(AllFinite(left)) << blockSize;
        fx.host.Suspend();
    }
}

TEST_F(PluginAudio, EventsThatAreNotMidiMessagesAreIgnored)
{
    PluginInHost fx(48000.0f, 512);
    fx.host.SendSysex(0, {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7});
    // An event of a type no host sends, and data bytes of 128 or more.
    VstEvent odd{};
    odd.type = 99;
    odd.byteSize = sizeof odd;
    VstMidiEvent bad{};
    bad.type = kVstMidiType;
    bad.byteSize = sizeof bad;
    bad.midiData[0] = static_cast<char>(0x90);
    bad.midiData[1] = static_cast<char>(0xFF);
    bad.midiData[2] = 100;
    VstMidiEvent running{};  // a data byte where the status should be
    running.type = kVstMidiType;
    running.byteSize = sizeof running;
    running.midiData[0] = 60;
    running.midiData[1] = 100;
    struct
    {
        VstInt32 numEvents;
        VstIntPtr reserved;
        VstEvent* events[4];
    } list{4, 0, {&odd, reinterpret_cast<VstEvent*>(&bad), nullptr, reinterpret_cast<VstEvent*>(&running)}};
    fx.host.Dispatch(effProcessEvents, 0, 0, &list);
    VstEvents empty{};
    empty.numEvents = -3;
    fx.host.Dispatch(effProcessEvents, 0, 0, &empty);
    fx.Render(2048);
    EXPECT_EQ(Rms(fx.Left()), 0.0);
    fx.NoteOn(60, 100);
    fx.Render(2048);
    EXPECT_GT(Rms(fx.Left()), 0.01);
}

// A long release tail rendered without flush-to-zero stays free of
// denormals, NaN and Inf; and every block runs with flush-to-zero and
// denormals-are-zero set, the caller's mode restored afterwards.
TEST_F(PluginAudio, AudioIsFiniteAndFreeOfDenormals)
{
    PluginInHost fx(44100.0f, 512);
    CVQ6Vst& plugin = fx.Plugin();
    {
        CVQ6Vst::InstanceLock lock(plugin);
        plugin.Data().edit.params[brevilon::tonegen::kPrmVcaEgRelease] = 0.9f;
        plugin.Data().edit.params[brevilon::tonegen::kPrmVcfResonance] = 0.9f;
        plugin.ApplyEditBuffer();
    }
    plugin.GetFxUnit(0)->SetEffectType(FxTypeCode("rvh1"), true);
    plugin.GetFxUnit(1)->SetEffectType(FxTypeCode("cd1 "), true);

    const unsigned saved = _mm_getcsr();
    _mm_setcsr(saved & ~(brevilon::sys::ScopedFlushDenormals::kFtz | brevilon::sys::ScopedFlushDenormals::kDaz));
    plugin.ProcessMidiMessage(0x90, 36, 127, 0);
    std::vector<float> l(512), r(512);
    float* outs[2] = {l.data(), r.data()};
    bool denormal = false, finite = true;
    for (int block = 0; block < 44100 * 20 / 512; ++block)
    {
        if (block == 40)
            plugin.ProcessMidiMessage(0x80, 36, 0, 0);
        plugin.ProcessBlock(outs, 512);
        denormal = denormal || AnyDenormal(l) || AnyDenormal(r);
        finite = finite && AllFinite(l) && AllFinite(r);
    }
    _mm_setcsr(saved);
    EXPECT_TRUE(finite);
    EXPECT_FALSE(denormal);

    unsigned during = 0;
    fx.host.OnCall(audioMasterGetTime, [&](const auto&) { during = _mm_getcsr(); });
    _mm_setcsr(saved & ~(brevilon::sys::ScopedFlushDenormals::kFtz | brevilon::sys::ScopedFlushDenormals::kDaz));
    const unsigned before = _mm_getcsr();
    fx.Render(512);
    const unsigned after = _mm_getcsr();
    _mm_setcsr(saved);
    EXPECT_EQ(during & 0x8040u, 0x8040u);
    EXPECT_EQ(after, before);
}

}  // namespace
}  // namespace VQ6::test

namespace VQ6::test {
namespace {

// A unit switched off keeps its state for four seconds (a multiple of 16
// samples), then its DSP is reset: a delay switched back on before that
// still repeats, after it is silent.
TEST_F(PluginAudio, AUnitSwitchedOffIsResetAfterFourSeconds)
{
    auto tailAfter = [](int offFrames) {
        PluginInHost fx(48000.0f, 512);
        CVQ6Vst& plugin = fx.Plugin();
        trov::z7163::CZ7163FxVst* unit = plugin.GetFxUnit(0);
        unit->SetEffectType(FxTypeCode("cd1 "), true);
        unit->DoSetParameter(35, 1.0f, 0);  // L Feedback +100
        unit->DoSetParameter(36, 1.0f, 0);  // R Feedback +100
        Collect(fx, 4, 512);
        fx.NoteOn(60, 127);
        Collect(fx, 8, 512);
        fx.NoteOff(60);
        Collect(fx, 8, 512);
        plugin.SetFxActive(0, false);
        plugin.StartFxOffCountdown(0);
        for (int done = 0; done < offFrames; done += 512)
            fx.Render(512);
        plugin.SetFxActive(0, true);
        return Rms(Collect(fx, 60, 512));
    };
    EXPECT_GT(tailAfter(48000), 1e-3);
    EXPECT_LT(tailAfter(192000 + 512), 1e-6);
}

}  // namespace
}  // namespace VQ6::test
