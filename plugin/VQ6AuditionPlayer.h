// The audition player: plays the current audition phrase into the
// synthesizer so that a sound can be heard without a keyboard. It belongs to
// the plugin object, is advanced once per audio block inside the instance
// lock, follows the host tempo, loops the phrase until stopped, and sends
// every channel message of the phrase, transposed, through the plugin's
// QBAuditionMidiProcessor, which feeds it to the tone generator like host
// MIDI.
//
// Every phrase is read once, when the player is made (LoadPhrases): its MIDI
// file in the phrase folder, or the copy the library carries when there is
// no such file. Each phrase then sits in a file player of its own, so
// selecting a phrase only switches players: nothing on the way allocates,
// frees or touches a file, and a selection made from the audio thread (a
// program change received as MIDI re-selects the program's phrase) is as
// safe as one made from the editor.
//
// Threads. Advance, SetTempo and the messages of the phrase run on the audio
// thread under the owner's instance lock. SelectPhrase, Play and Stop come
// from both sides: with lock = true (the editor and the browser) the player
// takes the owner's lock (SetOwnerLock) for the whole change, so it never
// overlaps an advance and the All Sound Off of a change reaches the
// synthesizer under that lock; with lock = false the caller already holds
// it. The current phrase, the suspended flag, the transpose and whether it
// plays may be read from any thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "framework/TgxSeqPlayer.h"
#include "plugin/VQ6AuditionPhrases.h"

class CTgxMutex;

namespace trov::z7163 {

class QBAuditionMidiProcessor;

class AuditionPlayer : public CTgxSeqPlayerListener
{
public:
    // Stopped, phrase 0 current, no transpose, nothing read yet.
    AuditionPlayer();
    ~AuditionPlayer() override;
    AuditionPlayer(const AuditionPlayer&) = delete;
    AuditionPlayer& operator=(const AuditionPlayer&) = delete;

    // One channel message of the playing phrase (audio thread, instance
    // lock held): dropped while the synthesizer is not ready; notes are
    // transposed and dropped when they leave 0-127.
    bool OnSeqPlayerMidi(const uint8_t* bytes, int32_t length, int32_t sampleOffset) override;

    // The phrase table.
    virtual int32_t GetPhraseCountInCategory(int32_t category) const;
    virtual int32_t GetPhraseCount() const;
    virtual const char* GetPhraseDisplayName(int32_t category, int32_t index) const;
    // "N/A" for a phrase outside 0-91.
    virtual const char* GetPhraseShortName(int32_t phrase) const;
    virtual int32_t GetCategoryCount() const;
    virtual const char* GetCategoryName(int32_t category) const;
    // Where the phrase files are.
    virtual std::string GetPhraseFolder() const = 0;

    // Where the phrase's MIDI goes (not owned).
    virtual void SetMidiProcessor(QBAuditionMidiProcessor* sink) { m_pSink = sink; }
    // The owner's instance lock (recursive), taken for calls with lock = true.
    void SetOwnerLock(CTgxMutex* lock) { m_pOwnerLock = lock; }
    // Reads every phrase: its file in GetPhraseFolder(), else the copy the
    // library carries. Not for the audio thread. A file that is there but
    // cannot be read leaves its phrase empty (it plays nothing).
    void LoadPhrases();

    // Makes phrase p current. Ignored while suspended or outside 0-91. A
    // playing phrase stops (all notes off) and the new one starts from its
    // first event after the controller reset; a stopped player stays
    // stopped.
    virtual void SelectPhrase(int32_t phrase, bool lock);
    // With a MIDI processor: the controller reset, then the phrase from its
    // first event.
    virtual void Play(bool lock);
    // With a MIDI processor and a playing phrase: stops it, then all notes off.
    virtual void Stop(bool lock);
    // Plays `frames` samples of the phrase (audio thread, instance lock held).
    virtual void Advance(int32_t frames);
    virtual void SetSampleRate(float rate);
    // The host tempo in beats per minute.
    virtual void SetTempo(float bpm);
    // Notes are moved by this many semitones; with a MIDI processor, all
    // sound off.
    virtual void SetTranspose(int32_t semitones);

    int32_t GetPhraseIndex() const { return m_iPhrase.load(std::memory_order_relaxed); }
    // Category and index in it of the current phrase.
    void GetPhrasePosition(int32_t* category, int32_t* index) const;
    virtual bool IsPlaying() const;
    bool IsSuspended() const { return m_bSuspended.load(std::memory_order_relaxed); }
    void SetSuspended(bool suspended) { m_bSuspended.store(suspended, std::memory_order_relaxed); }
    int32_t GetTranspose() const { return m_iTranspose.load(std::memory_order_relaxed); }

    // Where each phrase came from when LoadPhrases read it.
    enum class PhraseSource : uint8_t
    {
        None,      // not read, or its file could not be read
        File,      // its file in the phrase folder
        Embedded,  // the copy the library carries
    };
    PhraseSource GetPhraseSource(int32_t phrase) const;
    // The file player of the current phrase.
    const CTgxSeqPlayer& GetFilePlayer() const { return *m_pCurrent.load(std::memory_order_relaxed); }

protected:
    QBAuditionMidiProcessor* m_pSink = nullptr;

private:
    class Guard;
    void SendControllerReset(bool lock);

    std::atomic<int32_t> m_iPhrase{0};
    std::atomic<bool> m_bSuspended{false};
    std::atomic<int32_t> m_iTranspose{0};
    // One file player per phrase; the current one plays.
    std::unique_ptr<CTgxSeqPlayer> m_players[kAuditionPhraseCount];
    PhraseSource m_sources[kAuditionPhraseCount] = {};
    std::atomic<CTgxSeqPlayer*> m_pCurrent{nullptr};
    float m_fSampleRate = 44100.0f;
    float m_fTempo = 120.0f;
    CTgxMutex* m_pOwnerLock = nullptr;
};

// The synthesizer's player: its phrases are in <common maker>/Brevilon/MIDI.
class CVQ6AuditionPlayer : public AuditionPlayer
{
public:
    std::string GetPhraseFolder() const override;
};

// The player the plugin object owns, its phrases read; null when it cannot
// be made.
AuditionPlayer* CreateAuditionPlayer();

}  // namespace trov::z7163
