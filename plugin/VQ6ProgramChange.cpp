// A program change received by MIDI selects a sound of the library. The
// record comes from what the library's scan cached, never from a file: the
// message arrives on the audio thread.
#include "effects/unit/fx_vst.h"
#include "plugin/VQ6Vst.h"

namespace VQ6 {

void CVQ6Vst::SelectSoundIndex(int32_t index)
{
    ProgramRecord record;
    if (!m_pSoundList || index < 0 || index >= m_pSoundList->GetSoundCount() || !GetSoundRecord(index, record))
        return;
    AllSoundOff();
    m_data.edit = record;
    m_data.stored = record;
    curProgram = index;
    ApplyEditBuffer();
}

}  // namespace VQ6
