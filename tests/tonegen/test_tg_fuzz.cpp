// Random MIDI and random parameters at 128 voices: the output stays finite,
// bounded and free of denormals (with flush-to-zero off), nothing hangs, and
// the release tail ends in true silence.
#include <gtest/gtest.h>
#include <xmmintrin.h>

#include <cstdint>
#include <iterator>

#include "tg_test_util.h"

namespace brevilon::tonegen {
namespace {

using namespace testing_util;

class CRandom
{
public:
    explicit CRandom(uint64_t seed) : m_uState(seed) {}
    uint32_t Next()
    {
        m_uState = m_uState * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<uint32_t>(m_uState >> 33);
    }
    float Unit() { return static_cast<float>(Next() & 0xFFFFFF) / static_cast<float>(0xFFFFFF); }
    int Below(int n) { return static_cast<int>(Next() % static_cast<uint32_t>(n)); }

private:
    uint64_t m_uState;
};

// Parameters the fuzz leaves alone, so that 128 voices stay in play.
bool Structural(int index)
{
    return index == kPrmTotalVoices || index == kPrmKeyAssignMode || index == kPrmArpSwitch;
}

// Checks a block and returns how many of its samples are denormal.
int CheckBlock(const float* l, const float* r, int n)
{
    int denormals = 0;
    for (int i = 0; i < n; ++i)
    {
        // NaN fails both bounds.
        if (!(std::fabs(l[i]) <= 0.75f && std::fabs(r[i]) <= 0.75f))
        {
            ADD_FAILURE() << "sample " << i << ": " << l[i] << ", " << r[i];
            break;
        }
        denormals += (IsDenormal(l[i]) ? 1 : 0) + (IsDenormal(r[i]) ? 1 : 0);
    }
    return denormals;
}

// Denormals are kept as they are for the length of a test, so that nothing
// but the engine keeps them out.
class TgFuzz : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_uCsr = _mm_getcsr();
        _mm_setcsr(m_uCsr & ~0x8040u);  // flush-to-zero and denormals-are-zero off
    }
    void TearDown() override { _mm_setcsr(m_uCsr); }

private:
    unsigned m_uCsr = 0;
};

// Lets go of every key, switch and the damper, then renders seconds of
// release: the output stays bounded and ends in exact silence.
void LetGoUntilSilent(CVQ6TG& tg, int seconds)
{
    tg.SetProgramParam(kPrmArpSwitch, 0.0f);
    tg.SetProgramParam(kPrmKeyAssignHold, 0.0f);
    tg.SetProgramParam(kPrmVcaEgRelease, 0.3f);
    tg.SetProgramParam(kPrmVcfEgRelease, 0.3f);
    tg.PushMidi(0xB0, 64, 0, 0);
    tg.PushMidi(0xB0, 123, 0, 0);
    const int rate = static_cast<int>(tg.GetSampleRate());
    float l[512], r[512];
    int denormals = 0;
    for (int block = 0; block < seconds * rate / 512; ++block)
    {
        tg.Render(l, r, 512);
        denormals += CheckBlock(l, r, 512);
    }
    EXPECT_EQ(denormals, 0);
    tg.Render(l, r, 512);
    for (int i = 0; i < 512; ++i)
        ASSERT_TRUE(l[i] == 0.0f && r[i] == 0.0f) << i;
}

TEST_F(TgFuzz, RandomMidiAndParametersAt128Voices)
{
    const struct
    {
        uint64_t seed;
        float rate;
        bool unison;
    } runs[] = {{1u, 48000.0f, false},  {2u, 96000.0f, false}, {3u, 48000.0f, true},   {5u, 44100.0f, false},
                {6u, 44100.0f, true},   {8u, 44100.0f, false}, {18u, 44100.0f, true},  {6u, 8000.0f, false},
                {7u, 192000.0f, false}, {8u, 22050.0f, false}};
    for (const auto& run : runs)
    {
        const uint64_t seed = run.seed;
        SCOPED_TRACE(testing::Message() << "seed " << seed << " at " << run.rate << " Hz");
        CRandom rnd(seed);
        CVQ6TG tg;
        tg.SetSampleRate(run.rate);
        SetPlainProgram(tg, 128, kTgVcoPw);
        tg.SetProgramParam(kPrmKeyAssignMode, run.unison ? StepToNormalized(kTgKeyAssignUnison, 4, 0) : 1.0f);
        for (int i = 0; i < kTgProgramParamCount; ++i)
            if (!Structural(i))
                tg.SetProgramParam(i, rnd.Unit());
        for (int i = 0; i < kTgGlobalParamCount; ++i)
            tg.SetGlobalParam(i, rnd.Unit());
        tg.SetProgramParam(kPrmUnisonVoices, rnd.Unit() * 0.3f);

        float l[512], r[512];
        int mostSounding = 0;
        int denormals = 0;
        for (int block = 0; block < 300; ++block)
        {
            const int frames = 1 + rnd.Below(512);
            const int events = rnd.Below(40);
            for (int e = 0; e < events; ++e)
            {
                const int kind = rnd.Below(10);
                const uint8_t channel = static_cast<uint8_t>(rnd.Below(16));
                const int offset = rnd.Below(frames + 64) - 16;
                if (kind < 6)
                    tg.PushMidi(static_cast<uint8_t>(0x90 | channel), static_cast<uint8_t>(rnd.Below(128)),
                                static_cast<uint8_t>(rnd.Below(128)), offset);
                else if (kind < 8)
                    tg.PushMidi(static_cast<uint8_t>(0x80 | channel), static_cast<uint8_t>(rnd.Below(128)), 0, offset);
                else
                    tg.PushMidi(static_cast<uint8_t>(0xA0 + 16 * rnd.Below(5)), static_cast<uint8_t>(rnd.Below(128)),
                                static_cast<uint8_t>(rnd.Below(128)), offset);
            }
            for (int p = rnd.Below(6); p > 0; --p)
            {
                const int index = rnd.Below(kTgProgramParamCount);
                if (!Structural(index))
                    tg.SetProgramParam(index, rnd.Unit());
            }
            tg.tempo = 20.0f + rnd.Unit() * 380.0f;
            tg.Render(l, r, frames);
            denormals += CheckBlock(l, r, frames);
            int sounding = 0;
            if (block % 10 == 0)
            {
                for (const TgVoiceSnapshot& v : tg.Snapshot().voice)
                    sounding += v.bActive ? 1 : 0;
                mostSounding = std::max(mostSounding, sounding);
            }
        }
        EXPECT_EQ(denormals, 0);
        if (!run.unison)
        {
            EXPECT_GE(mostSounding, 120);  // "POLY": the pool fills up
        }
        // Every key up and the damper up: after a long release the engine is silent.
        LetGoUntilSilent(tg, 3);
        const TgEngineSnapshot s = tg.Snapshot();
        for (int v = 0; v < kTgMaxVoices; ++v)
        {
            EXPECT_FALSE(s.voice[v].bActive) << v;
            for (float x : s.voice[v].fFilterState)
                EXPECT_FALSE(IsDenormal(x)) << v;
            EXPECT_FALSE(IsDenormal(s.voice[v].fVcaLevel) || IsDenormal(s.voice[v].fVcfLevel)) << v;
        }
    }
}

// Random MIDI (notes, damper, channel-mode controllers) with the key-assign
// mode, the arpeggiator, hold, trigger, Auto Damp, the voice counts and the
// chord memory changing under it, the arpeggiator clocked fast: in all four
// modes nothing crashes or hangs and the output stays finite and bounded;
// with every key and switch let go, the engine falls silent.
TEST_F(TgFuzz, KeyAssignModesArpeggiatorAndChordMemory)
{
    for (int startMode = 0; startMode < 4; ++startMode)
    {
        SCOPED_TRACE(startMode);
        CRandom rnd(100u + static_cast<uint64_t>(startMode));
        CVQ6TG tg;
        tg.SetSampleRate(48000.0f);
        SetPlainProgram(tg, 16, kTgVcoSaw);
        for (int k = 0; k < 4; ++k)
            tg.SetProgramParam(kPrmVco1Level + 4 * k, 0.6f);
        SetKeyAssignMode(tg, startMode);
        tg.SetProgramParam(kPrmMg2Frequency, 0.8f);  // about 50 arpeggio steps a second
        tg.SetProgramParam(kPrmMg2BaseNote, 1.0f);   // or "1/32" locked to the tempo
        tg.SetProgramParam(kPrmArpSwitch, 1.0f);
        const int structural[] = {kPrmKeyAssignMode, kPrmKeyAssignHold, kPrmArpSwitch, kPrmArpLatch,
                                  kPrmArpMode,       kPrmArpRange,      kPrmTriggerMode, kPrmAutoDampSwitch,
                                  kPrmTotalVoices,   kPrmUnisonVoices,  kPrmMg2TempoSync, kPrmMg2KeySync};

        float l[512], r[512];
        int modesSeen = 0;
        for (int block = 0; block < 1000; ++block)
        {
            const int frames = 1 + rnd.Below(512);
            if (block % 125 == 0)
            {
                // Every mode comes round, mostly with the arpeggiator on,
                // whatever the random changes do.
                SetKeyAssignMode(tg, (startMode + block / 125) % 4);
                tg.SetProgramParam(kPrmArpSwitch, (block / 125) % 4 != 3 ? 1.0f : 0.0f);
            }
            for (int e = rnd.Below(12); e > 0; --e)
            {
                const int kind = rnd.Below(100);
                const int offset = rnd.Below(frames);
                const auto note = static_cast<uint8_t>(rnd.Below(128));
                if (kind < 50)
                    tg.PushMidi(0x90, note, static_cast<uint8_t>(rnd.Below(128)), offset);
                else if (kind < 80)
                    tg.PushMidi(0x80, note, 0, offset);
                else if (kind < 90)
                    tg.PushMidi(0xB0, 64, rnd.Below(2) != 0 ? 127 : 0, offset);
                else if (kind < 98)
                    tg.PushMidi(0xA0, note, static_cast<uint8_t>(rnd.Below(128)), offset);
                else
                    tg.PushMidi(0xB0, static_cast<uint8_t>(120 + rnd.Below(8)), 0, offset);
            }
            if (rnd.Below(16) == 0)
            {
                const int index = structural[rnd.Below(static_cast<int>(std::size(structural)))];
                // Total Voices stays within 32 so that the fuzz runs quickly.
                tg.SetProgramParam(index, index == kPrmTotalVoices ? rnd.Unit() * 0.25f : rnd.Unit());
            }
            if (rnd.Below(40) == 0)
                tg.SetChordMemoryNote(rnd.Below(128), rnd.Below(3) == 0 ? 0 : rnd.Below(128));
            if (rnd.Below(100) == 0)
            {
                uint8_t chord[128] = {};
                for (int n = rnd.Below(6); n > 0; --n)
                    chord[rnd.Below(128)] = static_cast<uint8_t>(rnd.Below(256));
                tg.SetChordMemory(chord);
            }
            tg.tempo = 20.0f + rnd.Unit() * 380.0f;
            tg.Render(l, r, frames);
            EXPECT_EQ(CheckBlock(l, r, frames), 0);
            modesSeen |= 1 << tg.Snapshot().iKeyAssignMode;
        }
        EXPECT_EQ(modesSeen, 15);
        EXPECT_GT(tg.Snapshot().uArpSteps, 50u);  // the arpeggiator was in play

        LetGoUntilSilent(tg, 2);
        EXPECT_EQ(tg.GetVoiceActivityMask(), 0);
    }
}

// Denormal-free while a resonant voice fades out and the filter rings down.
TEST_F(TgFuzz, ReleaseTailStaysNormal)
{
    CVQ6TG tg;
    SetPlainProgram(tg, 4, kTgVcoSaw);
    tg.SetProgramParam(kPrmVcfResonance, 0.9f);
    tg.SetProgramParam(kPrmVcfCutoff, 0.3f);
    tg.SetProgramParam(kPrmVcaEgRelease, 0.5f);
    tg.SetProgramParam(kPrmVcfEgRelease, 0.7f);
    Note(tg, 48);
    RenderAudio(tg, 4410);
    Note(tg, 48, 0);
    for (int second = 0; second < 8; ++second)
    {
        const Audio a = RenderAudio(tg, 44100);
        for (size_t i = 0; i < a.l.size(); ++i)
            ASSERT_FALSE(IsDenormal(a.l[i]) || IsDenormal(a.r[i])) << second << " " << i;
        for (float x : tg.Snapshot().voice[0].fFilterState)
            ASSERT_FALSE(IsDenormal(x));
    }
    EXPECT_FALSE(tg.Snapshot().voice[0].bActive);
}

}  // namespace
}  // namespace brevilon::tonegen
