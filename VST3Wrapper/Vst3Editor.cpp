// The editor view: opening and closing the plugin's editor in the host's
// window, its size, resizing through the host's frame, and the idle timer.
#include "VST3Wrapper/Vst3Editor.h"

#include <cstring>

#include "VST3Wrapper/Vst2To3BridgePlugin.h"
#include "platform/x11/x11_notice_panel.h"

namespace trov::vst3wrapper {

using namespace Steinberg;

namespace {

VstIntPtr Dispatch(AEffect* effect, VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0,
                   void* ptr = nullptr)
{
    return effect->dispatcher(effect, opcode, index, value, ptr, 0.0f);
}

bool HasEditor(const AEffect* effect)
{
    return effect && (effect->flags & effFlagsHasEditor) != 0;
}

// The editor's rectangle as the plugin gives it, or null.
const ERect* EditorRect(AEffect* effect)
{
    ERect* rect = nullptr;
    Dispatch(effect, effEditGetRect, 0, 0, &rect);
    return rect;
}

}  // namespace

// Every refusal comes before any state changes: no editor, no window, an editor already open, no
// rectangle, or a parent already recorded all return false and leave the context as it was.
bool openVst2Editor(Vst2HostContext& context, uintptr_t parent)
{
    AEffect* effect = context.effect;
    if (!HasEditor(effect) || parent == 0 || context.editorOpen)
        return false;
    if (!EditorRect(effect) || context.editorParent != 0)
        return false;
    // editorParent is set before effEditOpen because resizeHostWindow needs it, so a resize the
    // plugin asks for while it opens can reach the host.
    context.editorParent = parent;
    // What the user does in the editor is not always reported to the host.
    context.noteChange();

    EditorRect(effect);
    const VstIntPtr opened = Dispatch(effect, effEditOpen, 0, 0, reinterpret_cast<void*>(parent));
    // The size is read again after opening because the plugin may report its real size only then;
    // a rectangle from 0,0 to 600,400 asks the host for 600 x 400.
    if (const ERect* rect = EditorRect(effect))
        resizeHostWindow(context, rect->right - rect->left, rect->bottom - rect->top);
    // Set whatever the plugin answered: it is closed in any case.
    context.editorOpen = true;
    // The editor starts its own idle work on its first idle call.
    Dispatch(effect, effEditIdle);
    return opened != 0;
}

// This needs an editor, a recorded parent and a view holding the editor; only then is the host's
// frame asked through that view.
bool resizeHostWindow(Vst2HostContext& context, int32 width, int32 height)
{
    if (!HasEditor(context.effect) || context.editorParent == 0 || !context.editorView)
        return false;
    return context.editorView->resizeThroughFrame(width, height);
}

Vst3Editor::Vst3Editor(Vst2To3BridgePlugin* controller, Vst2HostContext* context)
    : EditorView(controller), context_(context)
{
}

// The timer is stopped first so the run loop cannot call onTimer on a view that is being
// destroyed.
Vst3Editor::~Vst3Editor()
{
    // A host that lets the view go without removing it first.
    stopIdleTimer();
    closeEditor();
}

tresult PLUGIN_API Vst3Editor::isPlatformTypeSupported(FIDString type)
{
    if (!context_ || !type)
        return kResultFalse;
    return std::strcmp(type, kPlatformTypeX11EmbedWindowID) == 0 ? kResultTrue : kResultFalse;
}

// Only one view at a time may hold the editor; a second attach while the first still holds it is
// refused.
tresult PLUGIN_API Vst3Editor::attached(void* parent, FIDString type)
{
    if (!parent || isPlatformTypeSupported(type) != kResultTrue)
        return kResultFalse;
    if (context_->editorOpen || context_->editorView)
        return kResultFalse;  // another view holds the editor
    if (!context_->effect)
        return attachNotice(parent, type);
    EditorView::attached(parent, type);
    // The view is recorded before opening because openVst2Editor resizes through
    // context_->editorView.
    context_->editorView = this;
    const bool opened = openVst2Editor(*context_, reinterpret_cast<uintptr_t>(parent));
    // editorOpen is set whenever the plugin was asked, so false here means nothing was opened and
    // the view gives up its hold. A plugin that was asked but answered zero leaves the hold in
    // place, so removed() closes it, and only the return value reports the failure.
    if (!context_->editorOpen)
    {
        context_->editorView = nullptr;
        return kResultFalse;
    }
    startIdleTimer();
    return opened ? kResultOk : kResultFalse;
}

bool Vst3Editor::showsNotice() const
{
    return context_ && !context_->effect && !context_->libraryProblem.empty();
}

tresult Vst3Editor::attachNotice(void* parent, FIDString type)
{
    if (!showsNotice())
        return kResultFalse;
    notice_ = brevilon::x11::NoticePanel::Open(reinterpret_cast<uintptr_t>(parent), kNoticeWidth, kNoticeHeight,
                                               context_->libraryProblem);
    if (!notice_)
        return kResultFalse;
    EditorView::attached(parent, type);
    context_->editorView = this;
    startIdleTimer();  // redraws the panel when the host uncovers it
    return kResultOk;
}

// The timer and the panel go before the editor closes, so no idle call or redraw reaches them
// afterwards.
tresult PLUGIN_API Vst3Editor::removed()
{
    stopIdleTimer();
    notice_.reset();
    closeEditor();
    return EditorView::removed();
}

void Vst3Editor::closeEditor()
{
    // A view that never held the editor leaves the context alone, so a destructor running after
    // removed(), or after a refused attach, closes nothing twice.
    if (!context_ || context_->editorView != this)
        return;
    if (context_->editorOpen)
    {
        context_->editorOpen = false;
        // effEditClose is sent only while an effect exists, and the flags are cleared either way.
        if (context_->effect)
            Dispatch(context_->effect, effEditClose);
        context_->editorParent = 0;
    }
    context_->editorView = nullptr;
}

tresult PLUGIN_API Vst3Editor::getSize(ViewRect* size)
{
    // The notice size comes first because without an effect there is no rectangle to ask for.
    if (size && showsNotice())
    {
        *size = ViewRect(0, 0, kNoticeWidth, kNoticeHeight);
        return kResultOk;
    }
    if (!size || !context_ || !HasEditor(context_->effect))
        return kResultFalse;
    const ERect* rect = EditorRect(context_->effect);
    if (!rect)
        return kResultFalse;
    *size = ViewRect(0, 0, rect->right - rect->left, rect->bottom - rect->top);
    return kResultOk;
}

// A width or height of zero or less is refused further on, in resizeThroughFrame.
tresult PLUGIN_API Vst3Editor::onSize(ViewRect* newSize)
{
    if (EditorView::onSize(newSize) != kResultTrue || !newSize || !context_)
        return kResultFalse;
    return resizeHostWindow(*context_, newSize->getWidth(), newSize->getHeight()) ? kResultOk : kResultFalse;
}

tresult PLUGIN_API Vst3Editor::setFrame(IPlugFrame* frame)
{
    if (!frame)
        stopIdleTimer();  // the run loop belongs to the frame
    plugFrame = frame;
    return kResultOk;
}

bool Vst3Editor::resizeThroughFrame(int32 width, int32 height)
{
    if (width <= 0 || height <= 0)
        return false;
    // After EditorView::onSize the view's rect already matches, so a size the host sets ends here
    // and the frame is not asked again.
    if (rect.getWidth() == width && rect.getHeight() == height)
        return true;  // the host's confirmation of our own request
    if (!plugFrame)
        return false;
    ViewRect wanted(0, 0, width, height);
    if (plugFrame->resizeView(this, &wanted) != kResultTrue)
        return false;
    // rect changes only after the host accepts, so a refused request keeps the old size.
    rect = wanted;
    return true;
}

void Vst3Editor::startIdleTimer()
{
    // A second start keeps the timer that is already registered.
    if (runLoop_ || !plugFrame)
        return;
    Linux::IRunLoop* loop = nullptr;
    // queryInterface hands out a reference, which is released here on failure or later in
    // stopIdleTimer.
    if (plugFrame->queryInterface(Linux::IRunLoop::iid, reinterpret_cast<void**>(&loop)) != kResultOk || !loop)
        return;  // without a run loop the editor idles only when it asks
    if (loop->registerTimer(this, kIdleIntervalMs) != kResultTrue)
    {
        loop->release();
        return;
    }
    runLoop_ = loop;
}

void Vst3Editor::stopIdleTimer()
{
    if (!runLoop_)
        return;
    runLoop_->unregisterTimer(this);
    runLoop_->release();
    runLoop_ = nullptr;
}

void PLUGIN_API Vst3Editor::onTimer()
{
    // While the panel is shown there is no plugin editor to idle.
    if (notice_)
    {
        notice_->Pump();
        return;
    }
    if (!context_ || context_->editorView != this || !context_->editorOpen || !context_->effect ||
        context_->inEditorIdle)
        return;
    // The flag stops a nested timer call made during the plugin's idle work from entering
    // effEditIdle again.
    context_->inEditorIdle = true;
    Dispatch(context_->effect, effEditIdle);
    context_->inEditorIdle = false;
}

tresult PLUGIN_API Vst3Editor::queryInterface(const TUID iid, void** obj)
{
    // The view interfaces are checked before the base class, so the host gets this class's
    // IPlugView and its timer handler.
    QUERY_INTERFACE(iid, obj, IPlugViewContentScaleSupport::iid, IPlugViewContentScaleSupport)
    QUERY_INTERFACE(iid, obj, IPlugView::iid, IPlugView)
    QUERY_INTERFACE(iid, obj, Linux::ITimerHandler::iid, Linux::ITimerHandler)
    return EditorView::queryInterface(iid, obj);
}

}  // namespace trov::vst3wrapper
