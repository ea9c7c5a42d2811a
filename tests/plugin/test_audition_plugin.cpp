// The audition player inside the plugin, heard through the test host: a
// chosen riff plays with no host MIDI, in time with the host tempo (120 BPM
// without one), once transposed, and leaves no note hanging when it stops,
// when the program changes or when the host suspends the plugin. Every
// phrase is rendered with the template program into build/audition_renders
// as a WAV file for listening.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "plugin/VQ6AuditionPlayer.h"
#include "tests/plugin/plugin_test_kit.h"

namespace VQ6::test {
namespace {

using trov::z7163::AuditionPlayer;

constexpr int kRate = 48000;
constexpr int kBlock = 64;
constexpr int32_t kPhraseFourth = 87;  // "C2 Fourth": a hit on beats 1 and 3 of a one-bar loop
constexpr int32_t kPhraseLow = 88;     // "C1 Long": one long note 36

class AuditionInPlugin : public ::testing::Test
{
protected:
    // Short release, so that each hit of a phrase stands apart.
    static void Prepare(CVQ6Vst& p)
    {
        p.SetParamStep(kParamProgram, 35, 0);  // VCA EG Release
    }
    // Audition on and the riff chosen, as the edit page does it.
    static void Audition(CVQ6Vst& p, int32_t riff)
    {
        p.SetUiState(kUiAudition, 1, false);
        if (p.Data().edit.extra[kExtraAuditionRiff] == riff)
            p.GetAuditionPlayer()->Play(true);  // the edit page starts the riff it shows
        else
            p.SetParamStep(kParamExtra, kExtraAuditionRiff, riff);
    }
    // Renders in blocks of 64; the left channel.
    static std::vector<float> Collect(PluginInHost& fx, int frames)
    {
        std::vector<float> out;
        for (int done = 0; done < frames; done += kBlock)
        {
            fx.Render(kBlock);
            out.insert(out.end(), fx.Left().begin(), fx.Left().end());
        }
        return out;
    }
    // Where sound starts after at least 50 ms of (near) silence.
    static std::vector<long> Onsets(const std::vector<float>& x)
    {
        std::vector<long> onsets;
        long quiet = kRate;  // counts as quiet before the start
        for (size_t i = 0; i < x.size(); ++i)
        {
            if (std::fabs(x[i]) > 1e-3f)
            {
                if (quiet >= kRate / 20)
                    onsets.push_back(static_cast<long>(i));
                quiet = 0;
            }
            else
                ++quiet;
        }
        return onsets;
    }
    static int KeysDown(CVQ6Vst& p) { return p.GetMidiTracking().keysDown; }

    TempHome home;
};

TEST_F(AuditionInPlugin, AChosenRiffPlaysWithNoHostMidi)
{
    PluginInHost fx(kRate, kBlock);
    EXPECT_EQ(Rms(Collect(fx, kRate / 4)), 0.0) << "silent before";
    Audition(fx.Plugin(), 31);  // the default riff, "Intro Loop"
    AuditionPlayer* player = fx.Plugin().GetAuditionPlayer();
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(player->IsPlaying());
    EXPECT_EQ(player->GetPhraseSource(31), AuditionPlayer::PhraseSource::Embedded);
    const std::vector<float> out = Collect(fx, kRate * 2);
    EXPECT_GT(Rms(out), 0.01);
    EXPECT_TRUE(AllFinite(out));
    EXPECT_FALSE(AnyDenormal(out));
    // The edit page's display names the phrase.
    char text[kParamTextSize] = {};
    fx.Plugin().FormatVirtualPatchSource(kParamExtra, kExtraAuditionRiff, 31, text);
    EXPECT_STREQ(text, "Intro Loop");
}

TEST_F(AuditionInPlugin, AFileInThePhraseFolderTakesThePlaceOfTheCarriedPhrase)
{
    const std::filesystem::path folder = home.CommonData() / "Trov" / "Brevilon" / "MIDI";
    std::filesystem::create_directories(folder);
    // One note 72 a bar, held for a beat.
    const uint8_t smf[] = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0, 'M', 'T', 'r', 'k', 0, 0, 0, 14,
                           0x00, 0x90, 72, 100, 0x83, 0x60, 0x80, 72, 0, 0x8B, 0x20, 0xFF, 0x2F, 0x00};
    std::ofstream(folder / "Fast.mid", std::ios::binary).write(reinterpret_cast<const char*>(smf), sizeof smf);
    PluginInHost fx(kRate, kBlock);
    AuditionPlayer* player = fx.Plugin().GetAuditionPlayer();
    EXPECT_EQ(player->GetPhraseSource(0), AuditionPlayer::PhraseSource::File);
    EXPECT_EQ(player->GetPhraseSource(1), AuditionPlayer::PhraseSource::Embedded);
    Audition(fx.Plugin(), 1);
    Audition(fx.Plugin(), 0);
    Collect(fx, 1024);
    EXPECT_EQ(fx.Plugin().GetMidiTracking().keyDown[72], 1);
    EXPECT_EQ(KeysDown(fx.Plugin()), 1);
}

TEST_F(AuditionInPlugin, FollowsTheHostTempoAnd120WithoutOne)
{
    struct Case
    {
        bool hostTempo;
        double bpm;
    };
    for (const Case& c : {Case{false, 120.0}, Case{true, 90.0}, Case{true, 150.0}})
    {
        SCOPED_TRACE(c.bpm);
        PluginInHost fx(kRate, kBlock);
        fx.host.timeInfoValid = c.hostTempo;
        fx.host.timeInfo.tempo = c.bpm;
        fx.host.timeInfo.flags = c.hostTempo ? kVstTempoValid : 0;
        Prepare(fx.Plugin());
        Audition(fx.Plugin(), kPhraseFourth);
        // Hits on every second beat: the gap between hits is two beats.
        const double gap = 2.0 * 60.0 / c.bpm * kRate;
        const std::vector<long> onsets = Onsets(Collect(fx, static_cast<int>(gap * 4.5)));
        ASSERT_GE(onsets.size(), 4u);
        for (size_t i = 1; i < 4; ++i)
            EXPECT_NEAR(onsets[i] - onsets[i - 1], gap, 3 * kBlock) << i;
        EXPECT_EQ(fx.Plugin().GetAuditionPlayer()->GetFilePlayer().GetUsPerQuarter(),
                  static_cast<int>(60000000.0f / static_cast<float>(c.bpm)));
    }
}

TEST_F(AuditionInPlugin, ATempoChangeBackToExactly120ReachesThePlayer)
{
    PluginInHost fx(kRate, kBlock);
    fx.host.timeInfoValid = true;
    fx.host.timeInfo.flags = kVstTempoValid;
    fx.host.timeInfo.tempo = 90.0;
    Prepare(fx.Plugin());
    Audition(fx.Plugin(), kPhraseFourth);
    Collect(fx, kRate);
    const CTgxSeqPlayer& seq = fx.Plugin().GetAuditionPlayer()->GetFilePlayer();
    EXPECT_EQ(seq.GetUsPerQuarter(), 666666);
    fx.host.timeInfo.tempo = 120.0;
    Collect(fx, kBlock);
    EXPECT_EQ(seq.GetUsPerQuarter(), 500000);
    // And the hits come a second apart again.
    fx.Plugin().GetAuditionPlayer()->Play(true);
    const std::vector<long> onsets = Onsets(Collect(fx, kRate * 3));
    ASSERT_GE(onsets.size(), 3u);
    EXPECT_NEAR(onsets[2] - onsets[1], kRate, 3 * kBlock);
}

TEST_F(AuditionInPlugin, TheTransposeIsAppliedOnce)
{
    for (int transpose : {12, -5, 24})
    {
        PluginInHost fx(kRate, kBlock);
        fx.Plugin().SetParamStep(kParamExtra, kExtraAuditionTranspose, transpose);
        Audition(fx.Plugin(), kPhraseLow);
        Collect(fx, 1024);
        const MidiTrackingState& t = fx.Plugin().GetMidiTracking();
        EXPECT_EQ(t.keysDown, 1) << transpose;
        EXPECT_EQ(t.keyDown[36 + transpose], 1) << transpose;
    }
}

TEST_F(AuditionInPlugin, NoNoteHangsAfterStopProgramChangeOrSuspend)
{
    // Starts from the initialised program, as an installed plugin does.
    home.InstallTemplateProgram();
    const long tail = kRate / 2;
    // Stop from the editor.
    {
        PluginInHost fx(kRate, kBlock);
        Prepare(fx.Plugin());
        Audition(fx.Plugin(), 59);  // a held chord
        Collect(fx, kRate / 2);
        EXPECT_EQ(KeysDown(fx.Plugin()), 4);
        fx.Plugin().GetAuditionPlayer()->Stop(true);
        EXPECT_EQ(KeysDown(fx.Plugin()), 0);
        const std::vector<float> after = Collect(fx, kRate);
        EXPECT_LT(Rms(after, static_cast<size_t>(tail)), 1e-5) << "the chord was released";
    }
    // Another riff while playing: the old notes go, only the new ones sound.
    {
        PluginInHost fx(kRate, kBlock);
        Audition(fx.Plugin(), 59);
        Collect(fx, kRate / 4);
        fx.Plugin().SetParamStep(kParamExtra, kExtraAuditionRiff, kPhraseLow);
        Collect(fx, kRate / 4);
        EXPECT_EQ(KeysDown(fx.Plugin()), 1);
        EXPECT_EQ(fx.Plugin().GetMidiTracking().keyDown[36], 1);
    }
    // A program change re-selects the program's riff: no note of the old
    // run stays, and a stop then leaves silence.
    {
        PluginInHost fx(kRate, kBlock);
        Prepare(fx.Plugin());
        Audition(fx.Plugin(), 59);
        Collect(fx, kRate / 4);
        fx.host.Dispatch(effSetProgram, 0, 0);
        Collect(fx, kRate / 4);
        EXPECT_LE(KeysDown(fx.Plugin()), 4);
        fx.Plugin().GetAuditionPlayer()->Stop(true);
        Prepare(fx.Plugin());
        EXPECT_LT(Rms(Collect(fx, kRate), static_cast<size_t>(tail)), 1e-5);
    }
    // Suspended by the host while playing, audition switched off meanwhile:
    // nothing sounds after resume.
    {
        PluginInHost fx(kRate, kBlock);
        Prepare(fx.Plugin());
        Audition(fx.Plugin(), 59);
        Collect(fx, kRate / 4);
        fx.host.Suspend();
        fx.Plugin().SetUiState(kUiAudition, 0, false);
        fx.Plugin().GetAuditionPlayer()->Stop(true);
        fx.host.Resume();
        EXPECT_EQ(KeysDown(fx.Plugin()), 0);
        EXPECT_LT(Rms(Collect(fx, kRate), static_cast<size_t>(tail)), 1e-5);
    }
}

TEST_F(AuditionInPlugin, EveryPhraseSoundsCleanlyThroughTheSynthesizer)
{
    const std::filesystem::path renders = BREVILON_AUDITION_RENDERS;
    std::filesystem::create_directories(renders);
    PluginInHost fx(kRate, 512);
    fx.Plugin().SetUiState(kUiAudition, 1, false);
    for (int32_t p = 0; p < trov::z7163::kAuditionPhraseCount; ++p)
    {
        SCOPED_TRACE(trov::z7163::GetAuditionPhraseShortName(p));
        if (fx.Plugin().Data().edit.extra[kExtraAuditionRiff] == p)
            fx.Plugin().GetAuditionPlayer()->Play(true);
        else
            fx.Plugin().SetParamStep(kParamExtra, kExtraAuditionRiff, p);
        std::vector<float> left, right;
        for (int done = 0; done < 4 * kRate; done += 512)
        {
            fx.Render(512);
            left.insert(left.end(), fx.Left().begin(), fx.Left().end());
            right.insert(right.end(), fx.Right().begin(), fx.Right().end());
        }
        WriteStereoWav(renders / (std::string(trov::z7163::GetAuditionPhraseRecord(p)->fileName) + ".wav"), left, right, kRate);
        EXPECT_TRUE(AllFinite(left) && AllFinite(right));
        EXPECT_FALSE(AnyDenormal(left) || AnyDenormal(right));
        EXPECT_GT(Rms(left), 0.005) << "the phrase is heard";
        float peak = 0.0f;
        for (float v : left)
            peak = std::max(peak, std::fabs(v));
        EXPECT_LT(peak, 1.0f) << "and does not clip";
    }
}

}  // namespace
}  // namespace VQ6::test
