// Standard MIDI File player: plays the first track of a file against an
// audio clock and hands every channel message that falls due to a listener.
//
// The owner serialises every call (the player has no lock of its own).
// Process, Advance, Start, Stop and the setters neither allocate nor touch
// files, so they may run on the audio thread; Load, LoadFromMemory and Unload
// allocate and free and belong elsewhere.
//
// Files are outside data: every length and offset is checked. A file that
// cannot be read is refused by Load; a track that runs past its end or holds
// an event that cannot be read ends there, like a track at its end marker.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

class CTgxSeqPlayerListener
{
public:
    virtual ~CTgxSeqPlayerListener() = default;
    // One channel message of two or three bytes; sampleOffset is always 0.
    // Called on the thread that drives the player.
    virtual bool OnSeqPlayerMidi(const uint8_t* bytes, int32_t length, int32_t sampleOffset)
    {
        (void)bytes;
        (void)length;
        (void)sampleOffset;
        return false;
    }
};

class CTgxSeqPlayer
{
public:
    // Track sizes above this are refused.
    static constexpr uint32_t kMaxTrackSize = 0x10000000;

    CTgxSeqPlayer();
    // Unloads, so a loaded player sends All Sound Off to its listener here:
    // the listener must outlive the player or be removed first.
    virtual ~CTgxSeqPlayer();

    CTgxSeqPlayer(const CTgxSeqPlayer&) = delete;
    CTgxSeqPlayer& operator=(const CTgxSeqPlayer&) = delete;

    // Unloads, then reads the header and the first track of the file. True
    // when the track is in memory; the player does not start. A failure
    // leaves the player unloaded; GetLastError tells why.
    bool Load(const char* path);
    // The same from a file image in memory (an embedded phrase); the bytes
    // are copied.
    bool LoadFromMemory(const void* data, size_t size);
    // False when nothing is loaded; otherwise stops, sends All Sound Off on
    // all 16 channels and frees the track and its name.
    bool Unload();

    // The receiver of all messages (not owned); null silences the player.
    void SetListener(CTgxSeqPlayerListener* listener) { m_pListener = listener; }
    // 0 follows the file's tempo events, 1 the host tempo; other values are
    // ignored. Sets the tempo in force from the chosen source.
    void SetTempoMode(int32_t mode);
    // Rates that are not finite or not positive are ignored; others are kept
    // within 8 kHz to 384 kHz.
    void SetSampleRate(float rate);
    // Tempi that are not finite or not positive are ignored. In mode 1 the
    // tempo in force becomes 60,000,000 / bpm microseconds per quarter note.
    void SetHostTempo(float bpm);
    // At the end of the track, start again from its beginning instead of stopping.
    void SetLoop(bool loop) { m_bLoop = loop; }

    // With a track loaded: rewinds, clears the clock and plays. The tempo in
    // force is 120 BPM in mode 0 (until the file says otherwise) and the host
    // tempo in mode 1.
    void Start();
    // Stops; with allSoundOff also sends All Sound Off on all 16 channels.
    void Stop(bool allSoundOff);
    // Advances the clock by a number of elapsed samples, carrying the part of
    // a tick that is left to the next call; nothing while not playing.
    void Process(int32_t samples);
    // Plays every event that falls due within the given ticks.
    void Advance(int32_t ticks);

    bool IsLoaded() const { return m_pTrack != nullptr; }
    bool IsPlaying() const { return m_bPlaying.load(std::memory_order_relaxed); }
    bool GetLoop() const { return m_bLoop; }
    float GetSampleRate() const { return m_fSampleRate; }
    int32_t GetDivision() const { return m_iDivision; }
    float GetHostTempo() const { return m_fHostTempo; }
    float GetFileTempo() const { return m_fFileTempo; }
    int32_t GetTempoMode() const { return m_iTempoMode; }
    int32_t GetUsPerQuarter() const { return m_iUsPerQuarter; }
    // The fraction of a tick carried between calls of Process, in units of
    // 1 / GetUsPerQuarter() tick.
    int32_t GetTickRemainder() const { return m_iTickRemainder; }
    // The track name (the first sequence or track name among the leading
    // meta events), or null.
    const char* GetTrackName() const { return m_pTrackName.get(); }
    // Why the last Load failed, or null after a successful one.
    const char* GetLastError() const { return m_pLastError; }

private:
    class Source;
    class FileSource;
    class MemorySource;

    bool LoadFrom(Source& source);
    bool Fail(const char* message);
    void TakeTrackName();
    void Rewind();
    void EndOfTrack();
    bool ReadVarLen(uint32_t* value);
    bool DispatchEvent();
    void Send(const uint8_t* bytes, int32_t length);
    void SendAllSoundOff();
    int32_t TempoInForce() const;

    std::atomic<bool> m_bPlaying{false};
    bool m_bLoop = false;
    float m_fSampleRate = 44100.0f;
    int32_t m_iDivision = 480;
    float m_fHostTempo = 120.0f;
    float m_fFileTempo = 120.0f;
    int32_t m_iTempoMode = 0;
    std::unique_ptr<uint8_t[]> m_pTrack;
    uint32_t m_uTrackSize = 0;
    uint32_t m_uPosition = 0;
    uint8_t m_uRunningStatus = 0;
    int32_t m_iUsPerQuarter = 500000;
    int64_t m_iTickCounter = 0;  // ticks until the next event; negative when overdue
    int32_t m_iTickRemainder = 0;
    CTgxSeqPlayerListener* m_pListener = nullptr;
    std::unique_ptr<char[]> m_pTrackName;
    const char* m_pLastError = nullptr;
    uint32_t m_uGeneration = 0;  // counts rewinds and unloads, so an advance notices them
};
