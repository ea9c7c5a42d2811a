// The view a VST3 host embeds: it opens the plugin's own editor inside the
// host's X11 window (the window id comes as the parent), asks the host's
// frame to resize that window when the editor's size changes, and drives the
// editor's idle calls from a timer of the host's run loop, on the host's
// user-interface thread. Only one editor per bridge instance is open at a
// time; its state on the plugin side is kept in the host context.
//
// Without a plugin instance (the plugin library missing or refused) the view
// shows why instead, as a panel of text in the host's window.
#pragma once

#include <memory>

#include "VST3Wrapper/Vst2HostContext.h"
#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/gui/iplugviewcontentscalesupport.h"
#include "public.sdk/source/vst/vsteditcontroller.h"

namespace brevilon::x11 {
class NoticePanel;
}

namespace trov::vst3wrapper {

class Vst3Editor : public Steinberg::Vst::EditorView,
                   public Steinberg::IPlugViewContentScaleSupport,
                   public Steinberg::Linux::ITimerHandler
{
public:
    // How often the plugin's editor gets its idle call.
    static constexpr Steinberg::Linux::TimerInterval kIdleIntervalMs = 16;
    // The size of the panel that says why there is no plugin.
    static constexpr Steinberg::int32 kNoticeWidth = 640;
    static constexpr Steinberg::int32 kNoticeHeight = 200;

    Vst3Editor(Vst2To3BridgePlugin* controller, Vst2HostContext* context);
    ~Vst3Editor() override;

    // IPlugView
    Steinberg::tresult PLUGIN_API isPlatformTypeSupported(Steinberg::FIDString type) SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API attached(void* parent, Steinberg::FIDString type) SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API removed() SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API getSize(Steinberg::ViewRect* size) SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API onSize(Steinberg::ViewRect* newSize) SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API setFrame(Steinberg::IPlugFrame* frame) SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API onWheel(float) SMTG_OVERRIDE { return Steinberg::kResultFalse; }
    Steinberg::tresult PLUGIN_API onKeyDown(Steinberg::char16, Steinberg::int16, Steinberg::int16) SMTG_OVERRIDE
    {
        return Steinberg::kResultFalse;
    }
    Steinberg::tresult PLUGIN_API onKeyUp(Steinberg::char16, Steinberg::int16, Steinberg::int16) SMTG_OVERRIDE
    {
        return Steinberg::kResultFalse;
    }
    Steinberg::tresult PLUGIN_API onFocus(Steinberg::TBool) SMTG_OVERRIDE { return Steinberg::kResultFalse; }
    Steinberg::tresult PLUGIN_API canResize() SMTG_OVERRIDE { return Steinberg::kResultFalse; }
    Steinberg::tresult PLUGIN_API checkSizeConstraint(Steinberg::ViewRect*) SMTG_OVERRIDE
    {
        return Steinberg::kResultFalse;
    }

    // IPlugViewContentScaleSupport: the plugin's editor keeps its own view scale.
    Steinberg::tresult PLUGIN_API setContentScaleFactor(ScaleFactor) SMTG_OVERRIDE { return Steinberg::kResultFalse; }

    // ITimerHandler: the editor's idle call.
    void PLUGIN_API onTimer() SMTG_OVERRIDE;

    // Asks the host's frame to make the view width x height; true when the
    // host took the size (or the view has it already).
    bool resizeThroughFrame(Steinberg::int32 width, Steinberg::int32 height);

    // Whether the host's run loop drives the idle calls.
    bool hasIdleTimer() const { return runLoop_ != nullptr; }

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) SMTG_OVERRIDE;
    REFCOUNT_METHODS(Steinberg::Vst::EditorView)

private:
    void startIdleTimer();
    void stopIdleTimer();
    // Closes the plugin's editor when this view holds it open.
    void closeEditor();

    // Without a plugin: whether the view shows why, and the panel that does.
    bool showsNotice() const;
    Steinberg::tresult attachNotice(void* parent, Steinberg::FIDString type);

    Vst2HostContext* context_;
    Steinberg::Linux::IRunLoop* runLoop_ = nullptr;
    std::unique_ptr<brevilon::x11::NoticePanel> notice_;
};

// Opens the plugin's editor in `parent` (an X11 window id) and sizes the
// host's window to it; answers whether the editor opened. The editor-open
// flag is set whenever the plugin was asked, so that it is always closed.
bool openVst2Editor(Vst2HostContext& context, uintptr_t parent);

// Resizes the host's window around the open editor to width x height.
bool resizeHostWindow(Vst2HostContext& context, Steinberg::int32 width, Steinberg::int32 height);

}  // namespace trov::vst3wrapper
