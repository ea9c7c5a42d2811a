#include "framework/TgxVstEditor.h"

#include <algorithm>
#include <cstdlib>

#include "framework/TgxBmp.h"
#include "framework/TgxClipboardX11.h"
#include "framework/TgxCtrlKnob.h"
#include "framework/TgxDraw.h"
#include "framework/TgxLocks.h"
#include "framework/TgxScale.h"
#include "framework/TgxUtil.h"
#include "framework/TgxWindowLayer.h"
#include "platform/window/modal_window.h"
#include "platform/window/window_system.h"

using brevilon::window::Message;
using brevilon::window::MouseKind;
using brevilon::window::MouseMessage;
using brevilon::window::PresentRegion;
using brevilon::window::Rect;

namespace {

// At exit, before the library's static objects go, the idle threads of
// editors a host never closed end: their ticks draw with those objects.
void StopIdleThreadsAtExit()
{
    // A thread that exits holding the UI lock cannot wait for a tick that
    // waits for the lock: the threads are only told to end (they stay
    // blocked until the process is gone).
    brevilon::sys::IdleThread::StopAll(!CTgxUiLock::IsHeldByCurrentThread());
}

// The handler runs before any static object of the library is destroyed:
// it is registered when a thread first starts an idle thread (after the
// statics that thread's editors had made by then) and again when that thread
// ends. The host's main thread ends inside exit, before the exit handlers
// and static destructors run, so the second registration puts the handler
// in front of all of them.
struct ExitWatch
{
    ExitWatch() { std::atexit(&StopIdleThreadsAtExit); }
    ~ExitWatch() { std::atexit(&StopIdleThreadsAtExit); }
};

void WatchForExit()
{
    thread_local ExitWatch watch;
    (void)watch;
}

}  // namespace

CTgxVstEditor::CTgxVstEditor(AudioEffect* effect) : AEffEditor(effect)
{
}

CTgxVstEditor::~CTgxVstEditor()
{
    close();
    TgxForgetInputListener(this, this);
}

// ---------------------------------------------------------------- host calls

bool CTgxVstEditor::getRect(ERect** rect)
{
    if (!rect)
        return false;
    m_eRect.top = 0;
    m_eRect.left = 0;
    m_eRect.bottom = static_cast<VstInt16>(static_cast<int32_t>(static_cast<float>(m_logicalRect.Height()) * m_fScale));
    m_eRect.right = static_cast<VstInt16>(static_cast<int32_t>(static_cast<float>(m_logicalRect.Width()) * m_fScale));
    *rect = &m_eRect;
    return true;
}

bool CTgxVstEditor::open(void* parent)
{
    CTgxUiLock guard;
    if (m_pOwnedNative)
        return true;
    systemWindow = parent;
    CTgxMouse::Create();
    CTgxKey::Create();
    m_bMouseCreated = true;
    const Rect rect{m_windowRect.left, m_windowRect.top, m_windowRect.right, m_windowRect.bottom};
    m_pOwnedNative = brevilon::window::GetWindowSystem()->CreateChild(reinterpret_cast<uintptr_t>(parent), rect, this);
    if (!m_pOwnedNative)
    {
        close();
        return false;
    }
    TgxAttachDesktopClipboard();
    RegisterDropTarget();
    if (!CreateRootLayer())
    {
        close();
        return false;
    }
    return true;
}

void CTgxVstEditor::close()
{
    {
        CTgxUiLock guard;
        RevokeDropTarget();
    }
    // The idle thread takes the UI lock for every tick: join it without it.
    StopIdleThread();
    CTgxUiLock guard;
    ReleaseKeyFocus(nullptr);
    DestroyLayers();
    TgxGiveUpKeyAndCapture(this, this);
    if (m_bMouseCreated)
    {
        m_bMouseCreated = false;
        CTgxKey::Release();
        CTgxMouse::Release();
    }
    if (m_pOwnedNative)
        TgxDetachDesktopClipboard();
    m_pOwnedNative.reset();
    systemWindow = nullptr;
}

void CTgxVstEditor::StopIdleThread()
{
    m_idleThread.Stop();
}

void CTgxVstEditor::idle()
{
    CTgxUiLock guard;
    brevilon::window::GetWindowSystem()->PumpEvents();
    if (!m_pOwnedNative)
        return;
    OnHostIdle();
    if (!m_bUseIdleThread)
    {
        OnIdle();
        return;
    }
    if (m_idleThread.IsRunning())
    {
        if (IdleWakeWanted())
            m_idleThread.Wake();
        return;
    }
    if (brevilon::sys::IdleThread::IsStoppedForGood())
        return;
    WatchForExit();
    if (!m_idleThread.Start([this] { return IdleWaitMs(); }, [this] { IdleTick(); }))
        TgxMessageBox("Failed to create event", "Error", kTgxMbOk, kTgxMbIconError);
}

bool CTgxVstEditor::setKnobMode(VstInt32 mode)
{
    TgxSetKnobMode(mode);
    return false;
}

// ---------------------------------------------------------------- editor operations

void CTgxVstEditor::SetSize(int32_t w, int32_t h, float scale)
{
    CTgxUiLock guard;
    m_logicalRect.Set(0, 0, w, h);
    m_windowRect.Set(0, 0, w, h);
    m_fScale = scale;
}

bool CTgxVstEditor::ApplyScale(float scale)
{
    return SetScale(scale);
}

bool CTgxVstEditor::SetScale(float scale)
{
    CTgxUiLock guard;
    const TgxSnappedScale snapped = TgxSnapScale(scale);
    m_fScale = snapped.scale;
    m_iScaleDenominator = snapped.denominator;
    const bool result =
        SetClientSize(static_cast<int32_t>(static_cast<float>(m_logicalRect.Width()) * m_fScale),
                      static_cast<int32_t>(static_cast<float>(m_logicalRect.Height()) * m_fScale));
    m_bRepaintRequested = true;
    return result;
}

void CTgxVstEditor::IdleTick()
{
    CTgxUiLock guard;
    if (m_bRepaintRequested && GetRootLayer())
    {
        m_bRepaintRequested = false;
        Present(nullptr);
    }
    OnIdle();
}

int64_t CTgxVstEditor::HandleMessage(const brevilon::window::Message& message)
{
    m_iMessages.fetch_add(1, std::memory_order_relaxed);
    return CTgxWindow::HandleMessage(message);
}

void CTgxVstEditor::Present(const TgxRect* rect)
{
    CTgxUiLock guard;
    m_iPresents.fetch_add(1, std::memory_order_relaxed);
    brevilon::window::NativeWindow* native = GetNativeWindow();
    CTgxWindowLayer* root = GetRootLayer();
    if (!native || !root || !root->GetImage() || !root->GetImage()->GetBitmap())
        return;
    CTgxBmp* image = root->GetImage()->GetBitmap();
    const int32_t iw = image->GetWidth();
    const int32_t ih = image->GetHeight();
    int32_t x = 0;
    int32_t y = 0;
    int32_t w = iw;
    int32_t h = ih;
    if (rect)
    {
        // The part left of or above the image holds nothing to show.
        x = std::max(rect->left, 0);
        y = std::max(rect->top, 0);
        w = rect->right - x;
        h = rect->bottom - y;
    }
    if (w <= 0 || h <= 0 || x >= iw || y >= ih)
        return;
    // Whole blocks of d source pixels, which become whole blocks of n window pixels.
    const int32_t d = std::max(m_iScaleDenominator, 1);
    const int32_t n = TgxScaleNumerator(m_fScale, d);
    const int32_t x0 = x - x % d;
    const int32_t y0 = y - y % d;
    const int32_t x1 = (x + w) - (x + w) % d + d;
    const int32_t y1 = (y + h) - (y + h) % d + d;
    const int32_t regionW = x1 - x0;
    const int32_t regionH = y1 - y0;

    auto* first = static_cast<uint8_t*>(image->Lock());
    if (!first)
        return;
    const int32_t stride = image->GetStride();
    PresentRegion region;
    region.pixels = reinterpret_cast<const uint32_t*>(first + static_cast<ptrdiff_t>(y0) * stride) + x0;
    region.width = std::min(regionW, iw - x0);
    region.height = std::min(regionH, ih - y0);
    region.stride = stride;
    region.target = Rect{x0 * n / d, y0 * n / d, x0 * n / d + regionW * n / d, y0 * n / d + regionH * n / d};
    region.numerator = n;
    region.denominator = d;
    native->Present(region);
    image->Unlock();
}

// ---------------------------------------------------------------- window face

void CTgxVstEditor::InvalidateRect(const TgxRect* rect)
{
    CTgxUiLock guard;
    if (GetNativeWindow())
        Present(rect);
}

bool CTgxVstEditor::SetClientSize(int32_t w, int32_t h)
{
    CTgxUiLock guard;
    brevilon::window::NativeWindow* native = GetNativeWindow();
    if (!native)
        return false;
    if (!effect)
    {
        TgxMessageBox("Failed to resize parent window.", "Error", kTgxMbOk, kTgxMbIconError);
        return false;
    }
    // X parents never follow their children: ask the host when it can resize.
    if (auto* fx = dynamic_cast<AudioEffectX*>(effect))
    {
        char canDo[] = "sizeWindow";
        if (fx->canHostDo(canDo) > 0)
            fx->sizeWindow(w, h);
    }
    if (!native->SetClientSize(w, h))
    {
        TgxMessageBox("Failed to resize own window.", "Error", kTgxMbOk, kTgxMbIconError);
        return false;
    }
    m_windowRect.right = m_windowRect.left + w;
    m_windowRect.bottom = m_windowRect.top + h;
    OnSize(w, h);
    return true;
}

bool CTgxVstEditor::CreateRootLayer()
{
    return CreateRootLayerOfSize(m_logicalRect.Width(), m_logicalRect.Height());
}

int64_t CTgxVstEditor::OnCreateMessage(const Message&)
{
    return 0;
}

int64_t CTgxVstEditor::OnPaintMessage(const Message& message)
{
    // Drawing waits for the next idle tick, except inside a menu's, a message
    // box's or a dialog's loop: that runs under the UI lock, which holds the
    // idle thread off until it ends, so what the server lost (a menu closed
    // over the window before a box opened) is put back at once.
    CTgxUiLock guard;
    if (!brevilon::window::IsInModalLoop() || !GetRootLayer() || !GetNativeWindow())
    {
        m_bRepaintRequested = true;
        return 1;
    }
    // Window pixels to pixels of the root image, rounded outwards.
    const int32_t d = std::max(m_iScaleDenominator, 1);
    const int32_t n = std::max(TgxScaleNumerator(m_fScale, d), 1);
    const TgxRect lost{message.rect.left * d / n, message.rect.top * d / n, (message.rect.right * d + n - 1) / n,
                       (message.rect.bottom * d + n - 1) / n};
    Present(&lost);
    return 1;
}

int64_t CTgxVstEditor::OnMouseMessage(const MouseMessage& message)
{
    CTgxUiLock guard;
    CTgxMouse* mouse = CTgxMouse::Instance();
    if (!mouse)
        return 0;
    const auto drawing = static_cast<float>(static_cast<int32_t>(GetScale()));
    TgxPoint p{static_cast<int32_t>(static_cast<float>(message.x) / m_fScale * drawing),
               static_cast<int32_t>(static_cast<float>(message.y) / m_fScale * drawing)};
    ClientToScreen(p);
    CTgxMouseListener* receiver = mouse->GetCaptureTarget();
    const bool captured = receiver != nullptr;
    if (!receiver)
        receiver = this;
    const bool handled =
        TgxCallScreenMouse(receiver, message.kind, mouse, p.x, p.y, 1, message.wheelDelta, message.modifiers);
    switch (message.kind)
    {
    case MouseKind::LButtonDown:
    case MouseKind::LButtonDblClk:
    case MouseKind::RButtonDown:
    case MouseKind::RButtonDblClk:
    case MouseKind::MButtonDown:
    case MouseKind::MButtonDblClk:
        if (!captured && !handled)
            if (CTgxKey* key = CTgxKey::Instance(); key && key->GetFocus() != this)
                key->SetFocus(this, GetFocusSink());
        break;
    case MouseKind::LButtonUp:
    case MouseKind::RButtonUp:
    case MouseKind::MButtonUp:
        if (!handled)
            mouse->ReleaseCapture();
        break;
    default:
        break;
    }
    return 0;
}
