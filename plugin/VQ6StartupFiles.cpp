// The files the plugin reads while it starts: the default bank and
// controller map, and the template program (the file "Init Program.vq6prog"
// in the template folder; when it does not load, the factory program
// kTemplateProgramResourceId stands in for it).
#include <string>

#include "platform/sys/folders.h"
#include "plugin/VQ6DataFolders.h"
#include "plugin/VQ6Vst.h"

namespace VQ6 {

void CVQ6Vst::LoadTemplateProgram()
{
    const std::string path = JoinPath(GetTemplateFolder(), "Init Program.vq6prog");
    int64_t size = 0;
    const bool loaded = (!path.empty() && brevilon::sys::RegularFileSize(path, &size) &&
                         LoadProgramFile(path.c_str(), false)) ||
                        LoadFactoryResource(kTemplateProgramResourceId, true, false);
    if (!loaded)
        return;
    // A program load fills the edit buffer only; the start sound is what the
    // instance holds, not an edit of it.
    InstanceLock lock(*this);
    m_data.stored = m_data.edit;
    m_data.compare = m_data.edit;
    m_bChordEdited = false;
    SetModified(false);
}

}  // namespace VQ6
