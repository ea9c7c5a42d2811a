// The library's VST 2.4 entry point, exported under both names hosts look
// for: "VSTPluginMain" and, for older hosts, "main".
#include "editor/VQ6VstEditor.h"
#include "effects_editor/fx_vst_editor.h"
#include "framework/TgxUtil.h"
#include "plugin/VQ6Vst.h"

extern "C" __attribute__((visibility("default"))) AEffect* VSTPluginMain(audioMasterCallback audioMaster)
{
    // Loaded by a host: message boxes are drawn on its GUI thread, and every
    // instance gets the editor, its effect units theirs.
    TgxUseDrawnMessageBoxes(true);
    trov::z7163::InstallFxVstEditor();
    VQ6::InstallVQ6EditorParts();
    return VQ6::PluginEntry(audioMaster);
}

// C++ does not allow a function named main with this signature; the
// assembler name gives the same entry a second symbol.
extern "C" __attribute__((visibility("default"))) AEffect* BrevilonLegacyMain(audioMasterCallback audioMaster)
    __asm__("main");
extern "C" AEffect* BrevilonLegacyMain(audioMasterCallback audioMaster)
{
    TgxUseDrawnMessageBoxes(true);
    trov::z7163::InstallFxVstEditor();
    VQ6::InstallVQ6EditorParts();
    return VQ6::PluginEntry(audioMaster);
}
