/*
 * Adapts the VST 2.4 entry points to the unit's own Do… methods. Each entry point takes the unit
 * lock before calling in. Lock depth is counted, so only the outermost release does the closing
 * work: it publishes the shown state, drains the queued host calls and then makes those calls
 * after the mutex is free. Display updates are marked as pending and flushed once, outside the
 * lock where possible.
 */
#include <algorithm>
#include <cmath>
#include <cstring>

#include "effects/unit/fx_vst.h"

namespace trov::z7163 {

namespace {

// The silence a resume runs through the unit, in blocks of this size.
constexpr int32_t kPreRollBlock = 256;

}  // namespace

CZ7163FxVstBase::CZ7163FxVstBase(audioMasterCallback audioMaster, VstInt32 numPrograms, VstInt32 numParams)
    : AudioEffectX(audioMaster, numPrograms, numParams)
{
    m_mutex.Create();
}

CZ7163FxVstBase::~CZ7163FxVstBase()
{
    m_mutex.Close();
}

// ---- the lock ------------------------------------------------------------

void CZ7163FxVstBase::LockUnit()
{
    m_mutex.Lock();
    // The depth lets nested holds from the same caller pass through; only the release that brings
    // it back from 1 does the closing work.
    ++m_iLockDepth;
}

void CZ7163FxVstBase::UnlockUnit()
{
    if (m_iLockDepth > 1)
    {
        --m_iLockDepth;
        m_mutex.Unlock();
        return;
    }
    // The shown state is published while the lock is still held, so it matches the state the held
    // section left behind.
    PublishShownState();
    PendingHostCall calls[kMaxPendingHostCalls];
    const int32_t count = m_iPending;
    // The queue is copied out and cleared before unlocking, so callHost runs without the lock
    // held; a host call that re-enters the unit and queues more calls fills the fresh queue
    // instead of the one being drained.
    std::copy(m_pending, m_pending + count, calls);
    m_iPending = 0;
    m_iLockDepth = 0;
    m_mutex.Unlock();
    for (int32_t i = 0; i < count; ++i)
        callHost(calls[i].opcode, calls[i].index, calls[i].value);
}

void CZ7163FxVstBase::CallHostAfterUnlock(VstInt32 opcode, VstInt32 index, VstIntPtr value)
{
    // A handful are queued at most (a type change, its repeat at the end of
    // a block, want-MIDI); should more come, the newest takes the last place.
    const int32_t at = m_iPending < kMaxPendingHostCalls ? m_iPending++ : kMaxPendingHostCalls - 1;
    m_pending[at] = {opcode, index, value};
}

// ---- flags -----------------------------------------------------------------

void CZ7163FxVstBase::SetModified(bool modified)
{
    const uint8_t flag = modified ? 1 : 0;
    // The exchange returns the previous flag, so the editor is told only when the flag actually
    // changes, not on every repeated set.
    if (m_modified.exchange(flag, std::memory_order_relaxed) != flag && m_pEditorLink)
        m_pEditorLink->OnModifiedChanged(modified);
}

void CZ7163FxVstBase::MarkDisplayChanged(bool now)
{
    m_displayPending.store(1, std::memory_order_relaxed);
    if (now)
        FlushDisplayChange();
}

void CZ7163FxVstBase::FlushDisplayChange()
{
    // Clearing the flag while reading it turns any number of marks into a single updateDisplay
    // call.
    if (m_displayPending.exchange(0, std::memory_order_relaxed))
        updateDisplay();
}

bool CZ7163FxVstBase::GetCurrentProgramName(char* text, VstInt32 limit)
{
    return CopyProgramName(getProgram(), text, limit, true);
}

// ---- VST 2.4 entry points ----------------------------------------------

void CZ7163FxVstBase::setEditor(AEffEditor* newEditor)
{
    AudioEffectX::setEditor(newEditor);
    // The cast yields null for an editor that does not implement IFxUnitEditor; every editor hook
    // below is then skipped.
    m_pEditorLink = dynamic_cast<IFxUnitEditor*>(newEditor);
}

void CZ7163FxVstBase::processReplacing(float** inputs, float** outputs, VstInt32 frames)
{
    // The replacing call overwrites the outputs, so it takes the non-adding path,
    // DoProcessReplacing.
    ProcessEntry(inputs, outputs, frames, false);
}

void CZ7163FxVstBase::process(float** inputs, float** outputs, VstInt32 frames)
{
    ProcessEntry(inputs, outputs, frames, true);
}

void CZ7163FxVstBase::ProcessEntry(float** inputs, float** outputs, VstInt32 frames, bool adding)
{
    UnitLock lock(*this);
    // The editor thread stays suspended for the whole block, and the lock is held throughout.
    if (m_pEditorLink)
        m_pEditorLink->SuspendEditorThread();
    if (adding)
        DoProcess(inputs, outputs, frames);
    else
        DoProcessReplacing(inputs, outputs, frames);
    if (m_pEditorLink)
        m_pEditorLink->ResumeEditorThread();
}

VstInt32 CZ7163FxVstBase::processEvents(VstEvents* events)
{
    if (!events)
        return 0;
    UnitLock lock(*this);
    // The list holds numEvents entries, whatever its declared size says.
    VstEvent* const* const list = events->events;
    for (VstInt32 i = 0; i < events->numEvents; ++i)
    {
        const VstEvent* event = list[i];
        // Null entries and non-MIDI events are skipped, and the call still reports 1.
        if (!event || event->type != kVstMidiType)
            continue;
        const auto* midi = reinterpret_cast<const VstMidiEvent*>(event);
        ProcessMidiMessage(static_cast<uint8_t>(midi->midiData[0]), static_cast<uint8_t>(midi->midiData[1]),
                           static_cast<uint8_t>(midi->midiData[2]), midi->deltaFrames);
    }
    return 1;
}

void CZ7163FxVstBase::setParameter(VstInt32 index, float value)
{
    UnitLock lock(*this);
    DoSetParameter(index, value, 0);
}

void CZ7163FxVstBase::setSampleRate(float rate)
{
    if (!std::isfinite(rate) || rate <= 0.0f)
        return;
    UnitLock lock(*this);
    // Rates that are not finite, zero or negative were refused above; a low rate such as 4000 is
    // raised to 8000.
    DoSetSampleRate(std::max(rate, 8000.0f));
}

void CZ7163FxVstBase::setBlockSize(VstInt32 frames)
{
    if (frames <= 0)
        return;
    UnitLock lock(*this);
    blockSize = frames;
    DoSetBlockSize(frames);
}

void CZ7163FxVstBase::suspend()
{
    UnitLock lock(*this);
    DoSuspend();
}

void CZ7163FxVstBase::resume()
{
    // OnResume runs before the lock is taken.
    OnResume();
    UnitLock lock(*this);
    DoResume();
    // 100 ms of silence, so that whatever the resume started settles before
    // the host's first block.
    const int32_t count = static_cast<int32_t>(getSampleRate() * 0.1f);
    float buffer[4 * kPreRollBlock];
    float* inputs[2] = {buffer, buffer + kPreRollBlock};
    float* outputs[2] = {buffer + 2 * kPreRollBlock, buffer + 3 * kPreRollBlock};
    for (int32_t done = 0; done < count; done += kPreRollBlock)
    {
        // The whole buffer, outputs included, is zeroed on every pass, so each block starts from
        // silence whatever the previous block wrote.
        std::memset(buffer, 0, sizeof buffer);
        DoProcessReplacing(inputs, outputs, kPreRollBlock);
    }
}

void CZ7163FxVstBase::setProgram(VstInt32 program)
{
    {
        UnitLock lock(*this);
        DoSetProgram(program);
    }
    // The flush is made after the inner scope has released the lock, so updateDisplay is called
    // unlocked.
    FlushDisplayChange();
}

void CZ7163FxVstBase::setProgramName(char* name)
{
    UnitLock lock(*this);
    DoSetProgramName(name);
}

void CZ7163FxVstBase::getProgramName(char* name)
{
    GetCurrentProgramName(name, kVstMaxProgNameLen);
}

bool CZ7163FxVstBase::getProgramNameIndexed(VstInt32 /*category*/, VstInt32 index, char* text)
{
    return CopyProgramName(index, text, kVstMaxProgNameLen, true);
}

VstInt32 CZ7163FxVstBase::getChunk(void** data, bool isPreset)
{
    UnitLock lock(*this);
    return GetChunk(data, isPreset);
}

VstInt32 CZ7163FxVstBase::setChunk(void* data, VstInt32 size, bool isPreset)
{
    VstInt32 result = 0;
    {
        UnitLock lock(*this);
        result = SetChunk(data, size, isPreset);
    }
    // Only a bank load marks the display, and it is not flushed here; a later flush sends the
    // update.
    if (!isPreset)
        MarkDisplayChanged(false);
    return result;
}

bool CZ7163FxVstBase::copyProgram(VstInt32 destination)
{
    UnitLock lock(*this);
    return StoreProgram(destination);
}

}  // namespace trov::z7163
