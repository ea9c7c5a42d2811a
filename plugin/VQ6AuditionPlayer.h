// The audition player as the plugin object drives it: it belongs to the
// plugin, is advanced once per audio block inside the instance lock and
// sends the phrase's MIDI through the plugin's QBAuditionMidiProcessor.
//
// AuditionPlayer itself is the player of a plugin without phrases: it never
// plays. CreateAuditionPlayer() makes the one the plugin owns.
#pragma once

#include <cstdint>

namespace trov::z7163 {

class QBAuditionMidiProcessor;

class AuditionPlayer
{
public:
    AuditionPlayer() = default;
    virtual ~AuditionPlayer() = default;
    AuditionPlayer(const AuditionPlayer&) = delete;
    AuditionPlayer& operator=(const AuditionPlayer&) = delete;

    // Where the phrase's MIDI goes.
    virtual void SetMidiProcessor(QBAuditionMidiProcessor* sink) { m_pSink = sink; }
    virtual bool IsPlaying() const { return false; }
    // Plays `frames` samples of the phrase (audio thread, instance lock held).
    virtual void Advance(int32_t /*frames*/) {}
    virtual void SetTempo(float /*bpm*/) {}
    virtual void SetSampleRate(float /*rate*/) {}
    virtual void Stop(bool /*lock*/) {}
    // Makes phrase n the current one; a playing player goes on with it.
    virtual void SelectPhrase(int32_t /*phrase*/, bool /*lock*/) {}
    // Starts the current phrase from its beginning.
    virtual void Play(bool /*lock*/) {}
    // Notes of the phrase are moved by this many semitones.
    virtual void SetTranspose(int32_t /*semitones*/) {}
    // The short name of phrase n for the edit page's display; "" when none.
    virtual const char* GetPhraseShortName(int32_t /*phrase*/) const { return ""; }

protected:
    QBAuditionMidiProcessor* m_pSink = nullptr;
};

// The player the plugin object owns; null when it cannot be made.
AuditionPlayer* CreateAuditionPlayer();

}  // namespace trov::z7163
