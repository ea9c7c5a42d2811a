// The seam between the plugin object and its editor.
//
// The plugin tells its editor what changed through IVQ6EditorLink: each call
// only stores a flag, a byte or an integer (no lock, no drawing, no
// allocation), because it may come from the audio thread, the MIDI path or
// the host's GUI thread; the editor's idle tick reads the flagged values back
// from the plugin. Every operation does nothing unless an editor overrides
// it.
//
// The plugin gets its editor, and the skin images the editor draws with,
// from the editor parts installed once at start-up by the editor library
// (SetVQ6EditorParts). Without them the plugin runs with CVQ6NullEditor, an
// editor that never opens, and no skin images; neither needs a display.
#pragma once

#include <cstdint>

#include "platform/vst2/audioeffect.h"

namespace VQ6 {

class CVQ6Vst;

class IVQ6EditorLink
{
public:
    virtual ~IVQ6EditorLink() = default;

    // The edit page's on-screen keyboard shows no key held.
    virtual void ClearKeyboardDisplay() {}
    // The tempo the plugin now follows (beats per minute).
    virtual void OnTempoChanged(float /*bpm*/) {}

    // The browser page exists (program changes are not taken while it is
    // open for writing).
    virtual bool HasBrowserPage() const { return false; }

    // The edit page's keyboard and wheels follow the MIDI received.
    virtual void OnNoteOn(int32_t /*note*/, int32_t /*velocity*/) {}
    virtual void OnNoteOff(int32_t /*note*/) {}
    virtual void OnPitchBend(int32_t /*lsb*/, int32_t /*msb*/) {}
    virtual void OnModulation(int32_t /*value*/) {}

    // A parameter value changed: program parameters and extra values (types
    // 0 and 3), global values (types 4-7).
    virtual void MarkParamChanged(int32_t /*type*/, int32_t /*index*/) {}
    virtual void MarkGlobalParamChanged(int32_t /*type*/, int32_t /*index*/) {}
    // A parameter was set; whether by a MIDI controller and by the host.
    virtual void OnParamSet(int32_t /*type*/, int32_t /*index*/, bool /*fromController*/, bool /*fromHost*/) {}
    // A control change was received (the controller-map page learns from it).
    virtual void NotifyMidiControlChange(int32_t /*controller*/, int32_t /*value*/) {}
    // Controller map: `controller` now drives `param`; 255 when `param`
    // lost its controller.
    virtual void NotifyControllerAssigned(int32_t /*param*/, int32_t /*controller*/) {}

    // The edit path. An interface-state row (type 9) changed.
    virtual void MarkUiStateChanged(int32_t /*row*/, int32_t /*value*/) {}
    // The edit buffer became modified or unmodified.
    virtual void NotifyModified(bool /*modified*/) {}
    // Every page reads its values again; busy pages do no idle work while
    // the plugin rewrites its data.
    virtual void UpdateAllLayers() {}
    virtual void SetLayersBusy(bool /*busy*/) {}
    // The category filter state of the pages.
    virtual void NotifyEditorPage(int32_t /*value*/) {}
    virtual void NotifyCategoryName(int32_t /*index*/) {}
    // Controller-assign mode: the controller-map page opens in assign mode;
    // and its indication goes when the mode ends.
    virtual void OpenControllerMap() {}
    virtual void ClearControllerAssignMode() {}
    // Editor options: the key focus frames, the tool tip's fade-out.
    virtual void EnableKeyFocus() {}
    virtual void DisableKeyFocus() {}
    virtual void SetToolTipFadeOut(int32_t /*option*/) {}
    // The tool tip for parameter (type, index); (-1, -1) hides it. Its
    // position in the editor's logical pixels.
    virtual void RequestToolTip(int32_t /*type*/, int32_t /*index*/) {}
    virtual void SetToolTipPosition(int32_t /*x*/, int32_t /*y*/) {}
    // The key-focus-active mark of the editor window, and the key focus
    // frames of both effect editors.
    virtual void SetKeyFocusActive(bool /*active*/) {}
    virtual void EnableEffectKeyFocus() {}
    virtual void DisableEffectKeyFocus() {}

    // Program selection and chunks. The edit buffer's name, info texts or
    // tag changed; the browser page reads the library and the current
    // sound again; the editor lets go of the key focus and the mouse (a
    // chunk is about to replace everything).
    virtual void NotifyProgramName() {}
    virtual void NotifyProgramInfoText1() {}
    virtual void NotifyProgramInfoText2() {}
    virtual void NotifyProgramTag() {}
    virtual void UpdateBrowserPage() {}
    virtual void ReleaseInputFocus() {}
    // A message box owned by the editor's window (kTgxMb... kinds, icons
    // and results); without a window, a box of its own.
    virtual int32_t ShowMessageBox(const char* text, const char* caption, int32_t kind, int32_t icon);
};

// The editor of a plugin whose editor library is not part of the build.
class CVQ6NullEditor : public AEffEditor, public IVQ6EditorLink
{
public:
    explicit CVQ6NullEditor(AudioEffect* effect) : AEffEditor(effect) {}
    bool open(void* /*parent*/) override { return false; }
};

// What the editor library gives the plugin. Any member may be null: no
// editor factory gives the null editor; no skin functions count as skins
// that are always there.
struct VQ6EditorParts
{
    // Creates the editor of `plugin` (not opened); null on failure.
    AEffEditor* (*createEditor)(CVQ6Vst* plugin) = nullptr;
    // The process-wide skin image set, counted per instance; false when it
    // cannot be loaded.
    bool (*acquireSkins)() = nullptr;
    void (*releaseSkins)() = nullptr;
};

// Installs the parts (a copy is kept); null goes back to none.
void SetVQ6EditorParts(const VQ6EditorParts* parts);
VQ6EditorParts GetVQ6EditorParts();

}  // namespace VQ6
