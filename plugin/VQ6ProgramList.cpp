// The host's program list is the sound library: program n is sound n of the
// sorted library. Here are the program names the host reads, the rescan
// that renumbers the programs, and the lookups with which the MIDI path and
// program selection reach the library without reading a file.
#include <cstring>
#include <string>

#include "plugin/VQ6Vst.h"

namespace VQ6 {

bool CVQ6Vst::GetSoundName(int32_t index, char* text)
{
    if (!text || !m_pSoundList)
        return false;
    InstanceLock lock(*this);
    trov::z7163::SoundItem item;
    if (!m_pSoundList->GetItem(index, item))
        return false;
    char name[kProgramNameSize];
    SetRecordText(name, sizeof name, kProgramNameMaxChars, item.name.c_str());
    std::memcpy(text, name, kProgramNameMaxChars + 1);
    return true;
}

bool CVQ6Vst::getProgramNameIndexed(VstInt32 /*category*/, VstInt32 index, char* text)
{
    GetSoundName(index, text);
    return true;
}

void CVQ6Vst::ReloadSoundLibrary()
{
    if (!m_pSoundList)
        return;
    const int32_t oldCount = numPrograms;
    std::string editSound;  // the file the edit buffer was read from
    {
        InstanceLock lock(*this);
        trov::z7163::SoundItem sound;
        if (m_bEditFromSound && m_pSoundList->GetItem(curProgram, sound))
            editSound = sound.path;
    }
    // The current program is renumbered in the same locked step that swaps
    // the new library in: a program change received as MIDI during the scan
    // moves it in the old numbering and is carried over, not overwritten.
    m_pSoundList->Reload(&curProgram);
    {
        InstanceLock lock(*this);
        // When that file is gone the current number names another sound,
        // which Save must not write over.
        trov::z7163::SoundItem sound;
        if (!editSound.empty() && !(m_pSoundList->GetItem(curProgram, sound) && sound.path == editSound))
            m_bEditFromSound = false;
        UpdateNumPrograms();
        if (curProgram >= numPrograms)
            curProgram = numPrograms - 1;
    }
    // A new count is news for the host's program list; the names may have
    // changed in any case.
    if (numPrograms != oldCount)
        ioChanged();
    updateDisplay();
}

int32_t CVQ6Vst::GetProgramChangeSound(int32_t program) const
{
    return m_pSoundList ? m_pSoundList->GetProgramChangeSound(program) : -1;
}

bool CVQ6Vst::GetSoundRecord(int32_t index, ProgramRecord& out) const
{
    return m_pSoundList && m_pSoundList->CopyCachedProgram(index, &out, sizeof out);
}

}  // namespace VQ6
