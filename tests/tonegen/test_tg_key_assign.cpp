// Key assignment: voice allocation and stealing, unison, legato and
// retrigger, damper and hold.
#include <gtest/gtest.h>

#include <set>

#include "tg_test_util.h"

namespace brevilon::tonegen {
namespace {

using namespace testing_util;

// Notes of the sounding voices (not releasing, not being killed).
std::multiset<int> HeldVoiceNotes(const TgEngineSnapshot& s)
{
    std::multiset<int> notes;
    for (const TgVoiceSnapshot& v : s.voice)
        if (v.bActive && v.iGate == 1 && v.iVcaState <= kTgEgDecay)
            notes.insert(v.iNote);
    return notes;
}

int VoiceOf(const TgEngineSnapshot& s, int note)
{
    for (int v = 0; v < kTgMaxVoices; ++v)
        if (s.voice[v].bActive && s.voice[v].iNote == note)
            return v;
    return -1;
}

TEST(TgKeyAssign, StealsTheOldestVoice)
{
    CVQ6TG tg;
    SetPlainProgram(tg, 4);
    for (int note : {60, 62, 64, 65})
    {
        Note(tg, note);
        RenderAudio(tg, 64);
    }
    const int stolen = VoiceOf(tg.Snapshot(), 60);
    ASSERT_GE(stolen, 0);
    Note(tg, 67);
    RenderAudio(tg, 1);
    // The oldest voice fades over a tick and restarts with the new note two ticks later.
    EXPECT_EQ(tg.Snapshot().voice[stolen].iVcaState, kTgEgKillRestart);
    RenderAudio(tg, 3 * 30);
    const TgEngineSnapshot s = tg.Snapshot();
    EXPECT_EQ(s.voice[stolen].iNote, 67);
    EXPECT_EQ(HeldVoiceNotes(s), (std::multiset<int>{62, 64, 65, 67}));
    // And the next steal takes the next oldest.
    Note(tg, 69);
    RenderAudio(tg, 120);
    EXPECT_EQ(HeldVoiceNotes(tg.Snapshot()), (std::multiset<int>{64, 65, 67, 69}));
}

TEST(TgKeyAssign, PrefersSilentVoicesLowestFirst)
{
    CVQ6TG tg;
    SetPlainProgram(tg, 4);
    tg.SetProgramParam(kPrmVcaEgRelease, 0.8f);  // voices keep releasing
    Note(tg, 60);
    Note(tg, 62);
    RenderAudio(tg, 64);
    EXPECT_EQ(VoiceOf(tg.Snapshot(), 60), 0);
    EXPECT_EQ(VoiceOf(tg.Snapshot(), 62), 1);
    Note(tg, 60, 0);
    Note(tg, 62, 0);
    RenderAudio(tg, 64);
    // Voices 0 and 1 release; the next keys take the silent voices 2 and 3.
    Note(tg, 64);
    Note(tg, 65);
    RenderAudio(tg, 64);
    EXPECT_EQ(VoiceOf(tg.Snapshot(), 64), 2);
    EXPECT_EQ(VoiceOf(tg.Snapshot(), 65), 3);
    // With no silent voice left, the one freed longest ago is taken.
    Note(tg, 67);
    RenderAudio(tg, 120);
    EXPECT_EQ(VoiceOf(tg.Snapshot(), 67), 0);
}

TEST(TgKeyAssign, PolyWithUnisonPlaysVoicesOverUnisonNotes)
{
    CVQ6TG tg;
    SetPlainProgram(tg, 8);
    tg.SetProgramParam(kPrmUnisonVoices, StepToNormalized(3, 16, 1));
    RenderAudio(tg, 64);
    TgEngineSnapshot s = tg.Snapshot();
    EXPECT_EQ(s.iNotes, 2);
    EXPECT_EQ(s.iVoicesInUse, 6);
    Note(tg, 60);
    Note(tg, 64);
    RenderAudio(tg, 64);
    EXPECT_EQ(HeldVoiceNotes(tg.Snapshot()), (std::multiset<int>{60, 60, 60, 64, 64, 64}));
    // A third key steals the oldest voices, one at a time.
    Note(tg, 67);
    RenderAudio(tg, 200);
    EXPECT_EQ(HeldVoiceNotes(tg.Snapshot()), (std::multiset<int>{64, 64, 64, 67, 67, 67}));
    // Unison positions spread from +0.5 to -0.5.
    s = tg.Snapshot();
    std::multiset<float> positions;
    for (const TgVoiceSnapshot& v : s.voice)
        if (v.bActive && v.iNote == 67)
            positions.insert(v.fUnisonPosition);
    EXPECT_EQ(positions, (std::multiset<float>{-0.5f, 0.0f, 0.5f}));
}

// Unison against Total Voices: the count is limited where it is applied, so
// lowering Total Voices below the unison count neither silences the engine
// at every block nor leaves a stale limit behind.
TEST(TgKeyAssign, UnisonIsLimitedByTotalVoicesWhenApplied)
{
    CVQ6TG tg;
    SetPlainProgram(tg, 8);
    tg.SetProgramParam(kPrmUnisonVoices, StepToNormalized(8, 16, 1));
    tg.SetProgramParam(kPrmTotalVoices, StepToNormalized(4, 128, 1));
    RenderAudio(tg, 64);
    EXPECT_EQ(tg.Snapshot().iUnison, 4);
    Note(tg, 60);
    const Audio a = RenderAudio(tg, 4410);
    EXPECT_EQ(HeldVoiceNotes(tg.Snapshot()).size(), 4u);
    EXPECT_GT(Rms(a.l, 2205, 4410), 0.01);  // still sounding after many blocks
    tg.SetProgramParam(kPrmTotalVoices, StepToNormalized(16, 128, 1));
    RenderAudio(tg, 64);
    EXPECT_EQ(tg.Snapshot().iUnison, 8);
}

TEST(TgKeyAssign, ChangingTotalVoicesSilencesAtOnce)
{
    CVQ6TG tg;
    SetPlainProgram(tg, 8);
    Note(tg, 60);
    Note(tg, 64);
    RenderAudio(tg, 512);
    tg.SetProgramParam(kPrmTotalVoices, StepToNormalized(6, 128, 1));
    const Audio a = RenderAudio(tg, 256);
    for (float v : a.l)
        ASSERT_EQ(v, 0.0f);
    EXPECT_EQ(tg.Snapshot().iActiveSlots, 0);
}

// Envelope level around a second key in "UNISON" mode.
struct LegatoResult
{
    double minRatio;  // lowest level after the second key, relative to before
    int vcaState;
    double hz;
};

LegatoResult PlayLegato(int triggerMode)
{
    CVQ6TG tg;
    SetPlainProgram(tg, 2);
    tg.SetProgramParam(kPrmKeyAssignMode, StepToNormalized(kTgKeyAssignUnison, 4, 0));
    tg.SetProgramParam(kPrmUnisonVoices, StepToNormalized(2, 16, 1));
    tg.SetProgramParam(kPrmTriggerMode, static_cast<float>(triggerMode));
    tg.SetProgramParam(kPrmVcaEgAttack, 0.3f);  // about 0.15 s to the top
    const SecondKeyResult r = PlaySecondKey(tg, 57, 64);
    return {r.lowestRatio, tg.Snapshot().voice[0].iVcaState, ZeroCrossingFrequency(r.after.l, 44100.0, 11025)};
}

TEST(TgKeyAssign, UnisonLegatoVersusRetrigger)
{
    // "SINGLE": the sounding voices take the new pitch, envelopes go on.
    const LegatoResult legato = PlayLegato(1);
    EXPECT_GT(legato.minRatio, 0.9);
    EXPECT_NEAR(Cents(legato.hz, NoteHz(64)), 0.0, 1.0);
    // "MULTIPLE": every key restarts the envelopes (kill, then a new attack).
    const LegatoResult retrigger = PlayLegato(0);
    EXPECT_LT(retrigger.minRatio, 0.2);
    EXPECT_NEAR(Cents(retrigger.hz, NoteHz(64)), 0.0, 1.0);
}

TEST(TgKeyAssign, UnisonReturnsToTheHeldKey)
{
    CVQ6TG tg;
    SetPlainProgram(tg, 1);
    tg.SetProgramParam(kPrmKeyAssignMode, StepToNormalized(kTgKeyAssignUnison, 4, 0));
    tg.SetProgramParam(kPrmTriggerMode, 1.0f);
    Note(tg, 57);
    RenderAudio(tg, 4410);
    Note(tg, 64);
    RenderAudio(tg, 4410);
    Note(tg, 64, 0);  // back to the first key, without a restart
    Audio a = RenderAudio(tg, 8820);
    EXPECT_NEAR(Cents(ZeroCrossingFrequency(a.l, 44100.0, 2205), NoteHz(57)), 0.0, 1.0);
    EXPECT_EQ(tg.Snapshot().voice[0].iVcaState, kTgEgDecay);
    Note(tg, 57, 0);  // the last key: the voice releases
    RenderAudio(tg, 4410);
    EXPECT_FALSE(tg.Snapshot().voice[0].bActive);
}

TEST(TgKeyAssign, DamperSustainsReleasedKeys)
{
    CVQ6TG tg;
    SetPlainProgram(tg, 4);
    tg.PushMidi(0xB0, 64, 127, 0);
    Note(tg, 60);
    RenderAudio(tg, 441);
    Note(tg, 60, 0);
    Audio a = RenderAudio(tg, 4410);
    EXPECT_GT(Rms(a.l, 2205, 4410), 0.01);
    // Reset controllers puts the damper up but releases nothing.
    tg.PushMidi(0xB0, 121, 0, 0);
    a = RenderAudio(tg, 4410);
    EXPECT_GT(Rms(a.l, 2205, 4410), 0.01);
    EXPECT_EQ(tg.Snapshot().midi.uDamper, 0);
    // A later damper release lets the sustained voice go.
    tg.PushMidi(0xB0, 64, 0, 0);
    a = RenderAudio(tg, 4410);
    EXPECT_EQ(Rms(a.l, 2205, 4410), 0.0);
}

TEST(TgKeyAssign, HoldSustainsUntilSwitchedOff)
{
    CVQ6TG tg;
    SetPlainProgram(tg, 4);
    tg.SetProgramParam(kPrmKeyAssignHold, 1.0f);
    Note(tg, 60);
    Note(tg, 67);
    RenderAudio(tg, 441);
    Note(tg, 60, 0);
    Note(tg, 67, 0);
    Audio a = RenderAudio(tg, 4410);
    EXPECT_GT(Rms(a.l, 2205, 4410), 0.01);
    EXPECT_EQ(tg.Snapshot().iActiveSlots, 2);  // both keys up, both voices kept
    tg.SetProgramParam(kPrmKeyAssignHold, 0.0f);
    a = RenderAudio(tg, 4410);
    EXPECT_EQ(Rms(a.l, 2205, 4410), 0.0);
    EXPECT_EQ(tg.Snapshot().iActiveSlots, 0);
}

// The channel-mode controllers act with controllers disabled.
TEST(TgKeyAssign, ChannelModeControllersWithControllersDisabled)
{
    for (int controller : {120, 123, 124, 127})
    {
        SCOPED_TRACE(controller);
        CVQ6TG tg;
        SetPlainProgram(tg, 4);
        tg.SetGlobalParam(kGlbControlChange, 0.0f);
        Note(tg, 60);
        Note(tg, 64);
        RenderAudio(tg, 441);
        tg.PushMidi(0xB0, static_cast<uint8_t>(controller), 0, 0);
        const Audio a = RenderAudio(tg, 4410);
        EXPECT_EQ(Rms(a.l, 2205, 4410), 0.0);
        EXPECT_EQ(tg.Snapshot().iActiveSlots, 0);
    }
}

TEST(TgKeyAssign, VelocityZeroIsANoteOff)
{
    CVQ6TG tg;
    SetPlainProgram(tg, 4);
    Note(tg, 60);
    RenderAudio(tg, 441);
    tg.PushMidi(0x90, 60, 0, 0);
    const Audio a = RenderAudio(tg, 4410);
    EXPECT_EQ(Rms(a.l, 2205, 4410), 0.0);
}

}  // namespace
}  // namespace brevilon::tonegen
