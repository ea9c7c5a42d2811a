// The host's two calls that ask it to read the plugin again: updateDisplay
// (names, values, the current program) and ioChanged (the program count).
// VST 2.4 hosts take them on their own threads outside processing, and a
// host may wait on its processing thread while its user-interface thread
// answers such a call (an offline export that waits for its own worker, say).
// So the plugin makes them at once only on a host thread outside processing;
// raised while a block or MIDI is processed, or on a thread of the plugin's
// own (the editor's idle thread), they are kept and made from the host's
// next idle call (effEditIdle, effIdle) or its next other call outside
// processing.
#include <thread>

#include "platform/sys/idle_thread.h"
#include "plugin/VQ6Vst.h"

namespace VQ6 {
namespace {

// Blocks and event lists of any instance this thread is processing now.
thread_local int t_processingDepth = 0;

// The opcodes hosts send from their processing thread.
bool IsProcessingOpcode(VstInt32 opcode)
{
    return opcode == effProcessEvents || opcode == effStartProcess || opcode == effStopProcess;
}

}  // namespace

CVQ6Vst::ProcessingScope::ProcessingScope(CVQ6Vst& plugin)
{
    ++t_processingDepth;
    plugin.m_processingThread.store(std::this_thread::get_id(), std::memory_order_relaxed);
}

CVQ6Vst::ProcessingScope::~ProcessingScope()
{
    --t_processingDepth;
}

bool CVQ6Vst::MayCallHostNow() const
{
    return t_processingDepth == 0 && !brevilon::sys::IdleThread::IsCurrentThreadOne() &&
           m_processingThread.load(std::memory_order_relaxed) != std::this_thread::get_id();
}

bool CVQ6Vst::updateDisplay()
{
    return TellHost(kHostNoticeDisplay);
}

bool CVQ6Vst::ioChanged()
{
    return TellHost(kHostNoticeIo);
}

bool CVQ6Vst::TellHost(uint32_t notice)
{
    if (!MayCallHostNow())
    {
        m_hostNotices.fetch_or(notice, std::memory_order_relaxed);
        return false;
    }
    return DeliverHostNotices(notice);
}

bool CVQ6Vst::DeliverHostNotices(uint32_t notices)
{
    notices |= m_hostNotices.exchange(0, std::memory_order_relaxed);
    bool answered = false;
    // The program count first, then what is shown of it.
    if (notices & kHostNoticeIo)
        answered = AudioEffectX::ioChanged();
    if (notices & kHostNoticeDisplay)
        answered = AudioEffectX::updateDisplay();
    return answered;
}

VstIntPtr CVQ6Vst::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    if (opcode == effClose)
        m_hostNotices.store(0, std::memory_order_relaxed);  // nobody is left to tell
    else if (m_hostNotices.load(std::memory_order_relaxed) != 0 && t_processingDepth == 0)
    {
        // The idle calls come from the host's user-interface thread, also
        // in a host that processes on that thread.
        const bool idle = opcode == effEditIdle || opcode == effIdle;
        if (idle || (!IsProcessingOpcode(opcode) && MayCallHostNow()))
            DeliverHostNotices(0);
    }
    return AudioEffectX::dispatcher(opcode, index, value, ptr, opt);
}

}  // namespace VQ6
