// The files the plugin reads while it starts: the default bank and
// controller map, and the template program (the file "Init Program.vq6prog"
// in the template folder; when it does not load, the built-in template
// program stands).
#include <string>

#include "platform/sys/folders.h"
#include "plugin/VQ6DataFolders.h"
#include "plugin/VQ6Vst.h"

namespace VQ6 {

void CVQ6Vst::LoadTemplateProgram()
{
    const std::string path = JoinPath(GetTemplateFolder(), "Init Program.vq6prog");
    int64_t size = 0;
    if (!path.empty() && brevilon::sys::RegularFileSize(path, &size) && LoadProgramFile(path.c_str(), false))
        return;
    // (Factory program kTemplateProgramResourceId is the template's
    // stand-in on the edit page's menu; at start the built-in template
    // program stands, so that an instance without its files starts as
    // every host and project saved before knows it.)
}

}  // namespace VQ6
