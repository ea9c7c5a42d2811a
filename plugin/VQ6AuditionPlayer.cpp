/*
 * Plays the audition phrases through a MIDI processor. Each phrase has its own looping
 * CTgxSeqPlayer, and m_pCurrent points at the one that plays. LoadPhrases fills every player once,
 * from a file in GetPhraseFolder() or else from an embedded resource. SelectPhrase then only swaps
 * m_pCurrent, handing on the stored sample rate and tempo. Advance drives the current player,
 * which calls OnSeqPlayerMidi for each message; that method transposes notes and forwards them to
 * m_pSink.
 */
#include "plugin/VQ6AuditionPlayer.h"

#include <cmath>
#include <new>

#include "framework/TgxBmp.h"
#include "framework/TgxLocks.h"
#include "framework/TgxUtil.h"
#include "platform/sys/folders.h"
#include "plugin/VQ6DataFolders.h"
#include "plugin/VQ6SoundLibrary.h"

namespace trov::z7163 {
namespace {

constexpr int32_t kHostTempoMode = 1;

}  // namespace

// Holds the owner's lock for a call made with lock = true.
class AuditionPlayer::Guard
{
public:
    // m_pLock is declared before m_bLocked, so it is set first and m_bLocked records whether
    // Lock() succeeded; with lock = false or no owner lock, nothing is taken.
    Guard(const AuditionPlayer& player, bool lock)
        : m_pLock(lock ? player.m_pOwnerLock : nullptr), m_bLocked(m_pLock && m_pLock->Lock())
    {
    }
    ~Guard()
    {
        if (m_bLocked)
            m_pLock->Unlock();
    }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

private:
    CTgxMutex* m_pLock;
    bool m_bLocked;
};

AuditionPlayer::AuditionPlayer()
{
    for (auto& player : m_players)
    {
        // Every player loops, reports to this object and gets kHostTempoMode; phrase 0's player
        // starts as current, so m_pCurrent is never null after construction.
        player = std::make_unique<CTgxSeqPlayer>();
        player->SetLoop(true);
        player->SetListener(this);
        player->SetTempoMode(kHostTempoMode);
    }
    m_pCurrent.store(m_players[0].get(), std::memory_order_relaxed);
}

AuditionPlayer::~AuditionPlayer()
{
    // Dropping the phrases would send All Sound Off to a processor that may
    // be gone already.
    m_pSink = nullptr;
    // Detaching the listeners keeps the players, destroyed with m_players after this body, from
    // calling back into this object.
    for (auto& player : m_players)
        player->SetListener(nullptr);
}

void AuditionPlayer::LoadPhrases()
{
    const std::string folder = GetPhraseFolder();
    for (int32_t p = 0; p < kAuditionPhraseCount; ++p)
    {
        CTgxSeqPlayer& player = *m_players[p];
        // Reading is quiet: nothing loaded yet is dropped with a message.
        player.SetListener(nullptr);
        // Reset first, so a phrase that loads from neither source reports None even if an earlier
        // call had read it.
        m_sources[p] = PhraseSource::None;
        const AuditionPhraseRecord* record = GetAuditionPhraseRecord(p);
        const std::string path = VQ6::JoinPath(folder, record->fileName);
        int64_t size = 0;
        // An existing file wins: when it is present but Load fails, the phrase stays None and the
        // embedded copy is not tried. The resource is looked up only when the path is empty or
        // names no regular file.
        if (!path.empty() && brevilon::sys::RegularFileSize(path, &size))
        {
            if (player.Load(path.c_str()))
                m_sources[p] = PhraseSource::File;
            else
                TgxTrace("AuditionPlayer: %s: %s", path.c_str(), player.GetLastError());
        }
        else if (const TgxResourceHandle resource =
                     TgxLoadResource(kAuditionResourceTypeName, record->resourceId))
        {
            if (player.LoadFromMemory(TgxLockResource(resource), TgxSizeofResource(resource)))
                m_sources[p] = PhraseSource::Embedded;
        }
        player.SetListener(this);
        player.SetSampleRate(m_fSampleRate);
        player.SetHostTempo(m_fTempo);
    }
}

AuditionPlayer::PhraseSource AuditionPlayer::GetPhraseSource(int32_t phrase) const
{
    if (phrase < 0 || phrase >= kAuditionPhraseCount)
        return PhraseSource::None;
    return m_sources[phrase];
}

// ---- the table -------------------------------------------------------------

int32_t AuditionPlayer::GetPhraseCountInCategory(int32_t category) const
{
    return GetAuditionPhraseCountInCategory(category);
}

int32_t AuditionPlayer::GetPhraseCount() const
{
    return kAuditionPhraseCount;
}

const char* AuditionPlayer::GetPhraseDisplayName(int32_t category, int32_t index) const
{
    return GetAuditionPhraseDisplayName(category, index);
}

const char* AuditionPlayer::GetPhraseShortName(int32_t phrase) const
{
    return GetAuditionPhraseShortName(phrase);
}

int32_t AuditionPlayer::GetCategoryCount() const
{
    return kAuditionCategoryCount;
}

const char* AuditionPlayer::GetCategoryName(int32_t category) const
{
    return GetAuditionCategoryName(category);
}

void AuditionPlayer::GetPhrasePosition(int32_t* category, int32_t* index) const
{
    GetAuditionPhrasePosition(GetPhraseIndex(), category, index);
}

// ---- playing ---------------------------------------------------------------

void AuditionPlayer::SelectPhrase(int32_t phrase, bool lock)
{
    if (IsSuspended() || phrase < 0 || phrase >= GetPhraseCount())
        return;
    Guard guard(*this, lock);
    CTgxSeqPlayer* old = m_pCurrent.load(std::memory_order_relaxed);
    const bool wasPlaying = old->IsPlaying();
    // Only a playing phrase with a sink gets a stop and All Notes Off; wasPlaying also decides
    // below whether the new phrase starts.
    if (wasPlaying && m_pSink)
    {
        old->Stop(false);
        m_pSink->AllNotesOff(lock);
    }
    m_iPhrase.store(phrase, std::memory_order_relaxed);
    // The phrase that goes is dropped: All Sound Off on every channel, as a
    // file player does when it lets go of its sequence.
    old->Stop(old->IsLoaded());
    // The incoming player is rewound and given the rate and tempo stored by SetSampleRate and
    // SetTempo, which only reached the previous current player.
    CTgxSeqPlayer* next = m_players[phrase].get();
    next->Stop(false);
    next->SetSampleRate(m_fSampleRate);
    next->SetHostTempo(m_fTempo);
    m_pCurrent.store(next, std::memory_order_relaxed);
    if (wasPlaying && m_pSink)
    {
        SendControllerReset(lock);
        next->Start();
    }
}

void AuditionPlayer::Play(bool lock)
{
    if (!m_pSink)
        return;
    Guard guard(*this, lock);
    // Controllers are reset before Start so the phrase's first events are not shaped by bend,
    // modulation or damper left from before.
    SendControllerReset(lock);
    m_pCurrent.load(std::memory_order_relaxed)->Start();
}

void AuditionPlayer::Stop(bool lock)
{
    // Checked once without the lock so nothing is taken when nothing plays, and again under Guard
    // because another thread may have stopped or switched the phrase in between.
    if (!m_pSink || !IsPlaying())
        return;
    Guard guard(*this, lock);
    CTgxSeqPlayer* current = m_pCurrent.load(std::memory_order_relaxed);
    if (!current->IsPlaying())
        return;
    current->Stop(false);
    m_pSink->AllNotesOff(lock);
}

bool AuditionPlayer::IsPlaying() const
{
    return m_pCurrent.load(std::memory_order_relaxed)->IsPlaying();
}

void AuditionPlayer::Advance(int32_t frames)
{
    m_pCurrent.load(std::memory_order_relaxed)->Process(frames);
}

void AuditionPlayer::SetSampleRate(float rate)
{
    if (!std::isfinite(rate) || rate <= 0.0f)
        return;
    m_fSampleRate = rate;
    m_pCurrent.load(std::memory_order_relaxed)->SetSampleRate(rate);
}

void AuditionPlayer::SetTempo(float bpm)
{
    if (!std::isfinite(bpm) || bpm <= 0.0f)
        return;
    m_fTempo = bpm;
    m_pCurrent.load(std::memory_order_relaxed)->SetHostTempo(bpm);
}

void AuditionPlayer::SetTranspose(int32_t semitones)
{
    // Notes started at the old transpose would get Note Offs shifted by the new one and miss them,
    // so all sound is cut.
    m_iTranspose.store(semitones, std::memory_order_relaxed);
    if (m_pSink)
        m_pSink->AllSoundOff(false);
}

// Pitch bend centred, modulation and damper off, no pressure: on channel 1,
// whatever the phrase left behind.
void AuditionPlayer::SendControllerReset(bool lock)
{
    m_pSink->SendMidi(0xE0, 0x00, 0x40, 0, lock);
    m_pSink->SendMidi(0xB0, 0x01, 0x00, 0, lock);
    m_pSink->SendMidi(0xB0, 0x40, 0x00, 0, lock);
    m_pSink->SendMidi(0xD0, 0x00, 0x00, 0, lock);
}

bool AuditionPlayer::OnSeqPlayerMidi(const uint8_t* bytes, int32_t length, int32_t sampleOffset)
{
    if (!bytes || length < 2 || !m_pSink || !m_pSink->IsReady())
        return false;
    const uint8_t status = bytes[0];
    int32_t data1 = bytes[1];
    const uint8_t data2 = length > 2 ? bytes[2] : 0;
    // Only the upper nibble decides the kind, so notes on any channel are transposed; other
    // messages pass unchanged, and a two-byte message gets data2 = 0.
    const uint8_t kind = status & 0xF0;
    if (kind == 0x80 || kind == 0x90)
    {
        data1 += GetTranspose();
        // Example: Note On 60 with transpose +12 is sent as 72; with +70 it becomes 130 and is
        // dropped, as is its Note Off at the same transpose.
        if (data1 < 0 || data1 > 127)
            return false;
    }
    m_pSink->SendMidi(status, static_cast<uint8_t>(data1), data2, sampleOffset, false);
    return true;
}

// ---- the synthesizer's player ----------------------------------------------

std::string CVQ6AuditionPlayer::GetPhraseFolder() const
{
    return VQ6::GetAuditionPhraseFolder();
}

AuditionPlayer* CreateAuditionPlayer()
{
    // nothrow new gives null on allocation failure instead of throwing; a player that is made has
    // its phrases read before it is returned.
    auto* player = new (std::nothrow) CVQ6AuditionPlayer();
    if (player)
        player->LoadPhrases();
    return player;
}

}  // namespace trov::z7163
