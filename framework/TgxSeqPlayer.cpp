#include "framework/TgxSeqPlayer.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "framework/TgxFile.h"
#include "framework/TgxUtil.h"

namespace {

constexpr int32_t kDefaultUsPerQuarter = 500000;
// The largest tempo value a file can state (three bytes).
constexpr int32_t kMaxUsPerQuarter = 0xFFFFFF;
constexpr float kMinSampleRate = 8000.0f;
constexpr float kMaxSampleRate = 384000.0f;
constexpr size_t kHeaderSize = 14;
constexpr size_t kTrackHeaderSize = 8;

constexpr uint8_t kControlChange = 0xB0;
constexpr uint8_t kAllSoundOff = 120;
constexpr uint8_t kMetaEvent = 0xFF;
constexpr uint8_t kMetaTrackName = 0x03;
constexpr uint8_t kMetaEndOfTrack = 0x2F;
constexpr uint8_t kMetaTempo = 0x51;

constexpr const char* kErrOpen = "Failed to open the file.";
constexpr const char* kErrHeader = "Failed to read header.";
constexpr const char* kErrTrackHeader = "Failed to read track header.";
constexpr const char* kErrTooLong = "Specified data length is too long!";
constexpr const char* kErrData = "Failed to read data.";
constexpr const char* kErrDivision = "Invalid time division.";
constexpr const char* kErrMemory = "Failed to allocate memory.";

// 60,000,000 / bpm in single precision, truncated, within what a file can state.
int32_t UsPerQuarterFromBpm(float bpm)
{
    const float us = 60000000.0f / bpm;
    if (!(us >= 1.0f))
        return 1;
    if (us >= static_cast<float>(kMaxUsPerQuarter))
        return kMaxUsPerQuarter;
    return static_cast<int32_t>(us);
}

bool IsUsableTempo(float bpm)
{
    return std::isfinite(bpm) && bpm > 0.0f;
}

uint32_t BigEndian32(const uint8_t* p)
{
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | p[3];
}

}  // namespace

// Where Load takes the file's bytes from.
class CTgxSeqPlayer::Source
{
public:
    virtual ~Source() = default;
    // Copies exactly size bytes; false when fewer are left.
    virtual bool Read(void* out, size_t size) = 0;
    // The bytes left to read.
    virtual uint64_t Remaining() const = 0;
};

class CTgxSeqPlayer::FileSource : public Source
{
public:
    FileSource(CTgxFile& file, uint64_t size) : m_file(file), m_left(size) {}
    bool Read(void* out, size_t size) override
    {
        if (size > m_left || size > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
            return false;
        const int32_t got = m_file.Read(out, static_cast<int32_t>(size));
        m_left -= got > 0 ? static_cast<uint64_t>(got) : 0;
        return got == static_cast<int32_t>(size);
    }
    uint64_t Remaining() const override { return m_left; }

private:
    CTgxFile& m_file;
    uint64_t m_left;
};

class CTgxSeqPlayer::MemorySource : public Source
{
public:
    MemorySource(const void* data, size_t size) : m_pData(static_cast<const uint8_t*>(data)), m_left(size) {}
    bool Read(void* out, size_t size) override
    {
        if (size > m_left)
            return false;
        if (size > 0)
            std::memcpy(out, m_pData, size);
        m_pData += size;
        m_left -= size;
        return true;
    }
    uint64_t Remaining() const override { return m_left; }

private:
    const uint8_t* m_pData;
    size_t m_left;
};

CTgxSeqPlayer::CTgxSeqPlayer() = default;

CTgxSeqPlayer::~CTgxSeqPlayer()
{
    Unload();
}

bool CTgxSeqPlayer::Load(const char* path)
{
    Unload();
    int64_t size = 0;
    // Only regular files: opening a pipe or a device could block forever.
    if (!path || !TgxGetFileSize(path, &size) || size < 0)
        return Fail(kErrOpen);
    CTgxFile file;
    if (!file.Open(path, kTgxFileRead | kTgxFileBinary))
        return Fail(kErrOpen);
    FileSource source(file, static_cast<uint64_t>(size));
    const bool loaded = LoadFrom(source);
    file.Close();
    return loaded;
}

bool CTgxSeqPlayer::LoadFromMemory(const void* data, size_t size)
{
    Unload();
    if (!data)
        size = 0;
    MemorySource source(data, size);
    return LoadFrom(source);
}

bool CTgxSeqPlayer::LoadFrom(Source& source)
{
    uint8_t header[kHeaderSize];
    if (!source.Read(header, sizeof header))
        return Fail(kErrHeader);
    // A division with the top bit set (a time-code format) counts as a plain
    // tick count; no chunk identifier is checked.
    const int32_t division = (header[12] << 8) | header[13];
    if (division == 0)
        return Fail(kErrDivision);  // no tick would ever pass

    uint8_t trackHeader[kTrackHeaderSize];
    if (!source.Read(trackHeader, sizeof trackHeader))
        return Fail(kErrTrackHeader);
    const uint32_t trackSize = BigEndian32(trackHeader + 4);
    if (trackSize > kMaxTrackSize)
        return Fail(kErrTooLong);
    // Check before allocating, so a short file never costs a large buffer.
    if (trackSize > source.Remaining())
        return Fail(kErrData);
    std::unique_ptr<uint8_t[]> track(new (std::nothrow) uint8_t[trackSize > 0 ? trackSize : 1]);
    if (!track)
        return Fail(kErrMemory);
    if (!source.Read(track.get(), trackSize))
        return Fail(kErrData);

    m_pTrack = std::move(track);
    m_uTrackSize = trackSize;
    m_iDivision = division;
    m_uPosition = 0;
    m_uRunningStatus = 0;
    m_pLastError = nullptr;
    TakeTrackName();
    return true;
}

bool CTgxSeqPlayer::Fail(const char* message)
{
    m_pLastError = message;
    TgxTrace("CTgxSeqPlayer::Load() - %s", message);
    return false;
}

void CTgxSeqPlayer::TakeTrackName()
{
    m_pTrackName.reset();
    m_uPosition = 0;
    uint32_t delta = 0, size = 0;
    while (ReadVarLen(&delta) && m_uPosition < m_uTrackSize && m_pTrack[m_uPosition] == kMetaEvent)
    {
        if (m_uTrackSize - m_uPosition < 2)
            break;
        const uint8_t type = m_pTrack[m_uPosition + 1];
        m_uPosition += 2;
        if (!ReadVarLen(&size) || size > m_uTrackSize - m_uPosition)
            break;
        if (type == kMetaTrackName)
        {
            char* name = new (std::nothrow) char[size + 1];
            if (name)
            {
                std::memcpy(name, m_pTrack.get() + m_uPosition, size);
                name[size] = 0;
                m_pTrackName.reset(name);
            }
            break;
        }
        m_uPosition += size;
    }
    m_uPosition = 0;
}

bool CTgxSeqPlayer::Unload()
{
    if (!m_pTrack)
        return false;
    m_bPlaying.store(false, std::memory_order_relaxed);
    // Let go of the track before telling the listener, so a listener that
    // loads another file meanwhile keeps it.
    const std::unique_ptr<uint8_t[]> track = std::move(m_pTrack);
    ++m_uGeneration;
    m_pTrackName.reset();
    m_uTrackSize = 0;
    m_uPosition = 0;
    m_uRunningStatus = 0;
    SendAllSoundOff();
    return true;
}

int32_t CTgxSeqPlayer::TempoInForce() const
{
    return UsPerQuarterFromBpm(m_iTempoMode == 1 ? m_fHostTempo : m_fFileTempo);
}

void CTgxSeqPlayer::SetTempoMode(int32_t mode)
{
    if (mode != 0 && mode != 1)
        return;
    m_iTempoMode = mode;
    m_iUsPerQuarter = TempoInForce();
}

void CTgxSeqPlayer::SetSampleRate(float rate)
{
    if (!std::isfinite(rate) || rate <= 0.0f)
        return;
    m_fSampleRate = rate < kMinSampleRate ? kMinSampleRate : (rate > kMaxSampleRate ? kMaxSampleRate : rate);
}

void CTgxSeqPlayer::SetHostTempo(float bpm)
{
    if (!IsUsableTempo(bpm))
        return;
    m_fHostTempo = bpm;
    if (m_iTempoMode == 1)
        m_iUsPerQuarter = UsPerQuarterFromBpm(bpm);
}

void CTgxSeqPlayer::Start()
{
    if (!m_pTrack)
        return;
    Rewind();
    m_bPlaying.store(true, std::memory_order_relaxed);
}

void CTgxSeqPlayer::Rewind()
{
    ++m_uGeneration;
    m_uPosition = 0;
    m_uRunningStatus = 0;
    uint32_t delta = 0;
    // The first event falls due at the first advance of at least one tick,
    // whatever its delta time says.
    if (!ReadVarLen(&delta))
        m_uPosition = m_uTrackSize;
    m_iTickCounter = 0;
    m_iTickRemainder = 0;
    // A file starts at 120 BPM until its first tempo event; the host tempo
    // applies at once.
    m_iUsPerQuarter = m_iTempoMode == 1 ? UsPerQuarterFromBpm(m_fHostTempo) : kDefaultUsPerQuarter;
}

void CTgxSeqPlayer::Stop(bool allSoundOff)
{
    m_bPlaying.store(false, std::memory_order_relaxed);
    if (allSoundOff)
        SendAllSoundOff();
}

void CTgxSeqPlayer::Process(int32_t samples)
{
    if (!IsPlaying() || samples <= 0)
        return;
    // Whole microseconds of this block; the fraction of a microsecond is dropped.
    const int64_t us = static_cast<int64_t>(static_cast<double>(samples) * 1000000.0 / m_fSampleRate);
    const int64_t t = us * m_iDivision + m_iTickRemainder;
    m_iTickRemainder = static_cast<int32_t>(t % m_iUsPerQuarter);
    const int64_t ticks = t / m_iUsPerQuarter;
    if (ticks > 0)
        Advance(static_cast<int32_t>(ticks < INT32_MAX ? ticks : INT32_MAX));
}

void CTgxSeqPlayer::Advance(int32_t ticks)
{
    if (!IsPlaying() || !m_pTrack || ticks <= 0)
        return;
    m_iTickCounter -= ticks;
    while (m_iTickCounter < 0)
    {
        const uint32_t generation = m_uGeneration;
        if (!DispatchEvent())
        {
            EndOfTrack();
            return;
        }
        // The listener may have stopped, restarted, unloaded or replaced the
        // track; this advance is over then.
        if (!IsPlaying() || generation != m_uGeneration)
            return;
        uint32_t delta = 0;
        if (!ReadVarLen(&delta))
        {
            EndOfTrack();
            return;
        }
        m_iTickCounter += delta;
    }
}

void CTgxSeqPlayer::EndOfTrack()
{
    if (m_bLoop)
    {
        Rewind();  // the advance ends here
        return;
    }
    m_bPlaying.store(false, std::memory_order_relaxed);
    SendAllSoundOff();
}

bool CTgxSeqPlayer::ReadVarLen(uint32_t* value)
{
    // Seven bits per byte, most significant first, at most four bytes.
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
    {
        if (m_uPosition >= m_uTrackSize)
            return false;
        const uint8_t byte = m_pTrack[m_uPosition++];
        v = (v << 7) | (byte & 0x7F);
        if (!(byte & 0x80))
        {
            *value = v;
            return true;
        }
    }
    return false;
}

bool CTgxSeqPlayer::DispatchEvent()
{
    if (m_uPosition >= m_uTrackSize)
        return false;
    const uint8_t status = m_pTrack[m_uPosition];

    if (status == 0xF0 || status == 0xF7)
    {
        // System exclusive: skipped; the running status stays.
        ++m_uPosition;
        uint32_t size = 0;
        if (!ReadVarLen(&size) || size > m_uTrackSize - m_uPosition)
            return false;
        m_uPosition += size;
        return true;
    }

    if (status == kMetaEvent)
    {
        if (m_uTrackSize - m_uPosition < 2)
            return false;
        const uint8_t type = m_pTrack[m_uPosition + 1];
        m_uPosition += 2;
        uint32_t size = 0;
        if (!ReadVarLen(&size) || size > m_uTrackSize - m_uPosition)
            return false;
        const uint8_t* body = m_pTrack.get() + m_uPosition;
        m_uPosition += size;
        if (type == kMetaEndOfTrack)
            return false;
        if (type == kMetaTempo && size >= 3)
        {
            const int32_t us = (body[0] << 16) | (body[1] << 8) | body[2];
            if (us > 0)  // a tempo of 0 cannot be played and is ignored
            {
                m_fFileTempo = 60000000.0f / static_cast<float>(us);
                if (m_iTempoMode == 0)
                    m_iUsPerQuarter = us;
            }
        }
        return true;
    }

    // Any other status byte, the system common and real-time ones (0xF1 to
    // 0xFE) included, opens a message: with one data byte for program change
    // and channel pressure, two otherwise; it becomes the running status.
    // Only channel messages go to the listener.
    uint8_t message[3];
    if (status & 0x80)
    {
        m_uRunningStatus = status;
        ++m_uPosition;
    }
    else if (m_uRunningStatus == 0)
    {
        ++m_uPosition;  // a stray data byte with no status to repeat: skipped
        return true;
    }
    message[0] = m_uRunningStatus;
    const uint8_t kind = m_uRunningStatus & 0xF0;
    const uint32_t dataBytes = (kind == 0xC0 || kind == 0xD0) ? 1 : 2;
    if (dataBytes > m_uTrackSize - m_uPosition)
        return false;
    bool valid = true;
    for (uint32_t i = 0; i < dataBytes; ++i)
    {
        message[1 + i] = m_pTrack[m_uPosition + i];
        valid = valid && !(message[1 + i] & 0x80);
    }
    m_uPosition += dataBytes;
    if (valid && message[0] < 0xF0)  // a message with a data byte of 0x80 or more is dropped
        Send(message, static_cast<int32_t>(1 + dataBytes));
    return true;
}

void CTgxSeqPlayer::Send(const uint8_t* bytes, int32_t length)
{
    if (m_pListener)
        m_pListener->OnSeqPlayerMidi(bytes, length, 0);
}

void CTgxSeqPlayer::SendAllSoundOff()
{
    for (uint8_t channel = 0; channel < 16; ++channel)
    {
        const uint8_t message[3] = {static_cast<uint8_t>(kControlChange | channel), kAllSoundOff, 0};
        Send(message, 3);
    }
}
