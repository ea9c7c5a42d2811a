// The files the plugin reads while it starts: the default bank and
// controller map, and the template program (the file "Init Program.vq6prog"
// in the template folder, else the factory program resource 301).
//
// Reading and applying program files and factory programs belongs to the
// file operations; until they are part of the build, nothing loads and the
// built-in template program stands.
#include <string>

#include "platform/sys/folders.h"
#include "plugin/VQ6DataFolders.h"
#include "plugin/VQ6Vst.h"

namespace VQ6 {

bool CVQ6Vst::LoadDefaults()
{
    return false;
}

bool CVQ6Vst::LoadProgramFile(const char* /*path*/)
{
    return false;
}

bool CVQ6Vst::LoadFactoryResource(int32_t /*id*/)
{
    return false;
}

void CVQ6Vst::LoadTemplateProgram()
{
    const std::string path = JoinPath(GetTemplateFolder(), "Init Program.vq6prog");
    int64_t size = 0;
    if (!path.empty() && brevilon::sys::RegularFileSize(path, &size) && LoadProgramFile(path.c_str()))
        return;
    LoadFactoryResource(kTemplateProgramResourceId);
}

}  // namespace VQ6
