// What an effect unit asks of its editor, and how a unit gets one.
//
// The unit calls these operations from whatever thread changes it,
// including the audio thread (a type change that completes at the end of a
// block, the host tempo, parameters driven by MIDI). An editor therefore
// only records a request or raises a flag here and does the GUI work in its
// own idle: no locks, no drawing, no allocation in these calls. Each one
// does nothing unless an editor overrides it, which is all a unit without a
// real editor needs.
#pragma once

#include <cstdint>

#include "platform/vst2/audioeffect.h"

class CTgxWindow;
class CTgxWindowLayer;

namespace trov::z7163 {

class CZ7163FxVst;

class IFxUnitEditor
{
public:
    virtual ~IFxUnitEditor() = default;

    // Pause and resume the editor's idle thread around a block that arrives
    // through the unit's own processing entry points.
    virtual void SuspendEditorThread() {}
    virtual void ResumeEditorThread() {}
    // The panel of `code` is to be built at the next idle (now: at once).
    virtual void SetEffectType(int32_t /*code*/, bool /*now*/) {}
    virtual void SetPanelSampleRate(float /*rate*/) {}
    virtual void RequestRedraw(bool /*flag*/) {}
    // Parameter `index` (0-63) changed; the editor reads it back from the unit.
    virtual void MarkParameterChanged(int32_t /*index*/, float /*value*/) {}
    virtual void OnMidiSettingChanged(int32_t /*index*/, int32_t /*value*/) {}
    // The Kinetra source menu names controller slot 0-3 after the
    // controller the synthesizer gave it.
    virtual void SetSourceMenuCcName(int32_t /*slot*/, const char* /*name*/) {}
    virtual void ShowKeyFocus() {}
    virtual void OnProgramChanged(int32_t /*program*/) {}
    virtual void OnProgramNameChanged(const char* /*name*/) {}
    virtual void OnModifiedChanged(bool /*modified*/) {}
    virtual void OnChunkLoadBegin(bool /*isPreset*/) {}
    virtual void OnChunkLoadEnd(bool /*isPreset*/) {}
    // Raises the editor's tempo-changed flag, which its idle reads and clears.
    virtual void SetTempoChanged() {}
    // Enables or disables the effect on/off LED of the current panel, if any.
    virtual void SetOnOffLed(bool /*enabled*/) {}
};

// What the synthesizer's editor asks of an effect editor it shows inside its
// own window (GUI thread, under the UI lock, while no idle runs).
class IFxEmbeddedEditor
{
public:
    virtual ~IFxEmbeddedEditor() = default;
    // Joins the window at (x, y) of its logical area, above its root layer;
    // false when it cannot.
    virtual bool Attach(int32_t x, int32_t y, void* windowHandle, CTgxWindowLayer* rootLayer,
                        CTgxWindow* hostWindow) = 0;
    // Takes its layers out of the window and destroys them; the window and
    // its other layers stay as they are.
    virtual void Detach() = 0;
    virtual bool IsAttached() const = 0;
    // The window's view scale (menus are placed in window pixels).
    virtual void SetViewScale(float scale) = 0;
    // Shows or hides the key-focus frames of its controls.
    virtual void ShowKeyFocusFrames(bool show) = 0;
};

// The editor of a unit that has no real one: a VST editor that never opens,
// and every request ignored.
class CZ7163FxNullEditor : public AEffEditor, public IFxUnitEditor
{
public:
    explicit CZ7163FxNullEditor(AudioEffect* effect) : AEffEditor(effect) {}
};

// Builds the editor of a unit. The editor library installs its factory once
// at start-up; without one, every unit gets a null editor.
using FxUnitEditorFactory = AEffEditor* (*)(CZ7163FxVst* unit);
void SetFxUnitEditorFactory(FxUnitEditorFactory factory);
FxUnitEditorFactory GetFxUnitEditorFactory();

}  // namespace trov::z7163
