/*
 * Process-wide helpers held in atomics. Message boxes go through a replaceable back end, or else a
 * built-in one that draws a native box when enabled and able and otherwise prints to stderr. Also
 * here are a trace gated by an environment variable, a millisecond clock with a swappable source,
 * the module handle, cached CPU feature bits, and thin allocation wrappers. Setters exchange or
 * store atomically, so they may be called from any thread, and each exchange returns what it
 * replaced so a test can put the old one back.
 */
#include "framework/TgxUtil.h"

#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "framework/TgxLocks.h"
#include "framework/TgxWindow.h"
#include "platform/sys/aligned_memory.h"
#include "platform/sys/cpu.h"
#include "platform/window/message_box.h"

namespace {

// Off until TgxUseDrawnMessageBoxes(true), so by default every box is only written to stderr and
// answered as Cancel.
std::atomic<bool> g_drawnBoxes{false};

class DefaultMessageBox : public ITgxMessageBoxBackend
{
public:
    int32_t Show(const TgxMessageBoxRequest& request) override
    {
        // The native box is tried only when drawn boxes are on and the window layer reports that
        // it can show one now. Otherwise, and when it answers NotShown, control falls through to
        // the stderr line and Cancel.
        if (g_drawnBoxes.load() && brevilon::window::CanShowMessageBox())
        {
            // The box's loop delivers the windows' events, as the GUI thread does under the lock.
            CTgxUiLock guard;
            brevilon::window::MessageBoxContent content;
            content.text = request.text;
            content.caption = request.caption;
            // The request's kind and icon are already reduced to the known values, so the last arm
            // of each chain covers only kTgxMbOk and kTgxMbIconNone.
            content.buttons = request.kind == kTgxMbOkCancel ? brevilon::window::MessageBoxButtons::OkCancel
                           : request.kind == kTgxMbYesNo  ? brevilon::window::MessageBoxButtons::YesNo
                                                          : brevilon::window::MessageBoxButtons::Ok;
            content.icon = request.icon == kTgxMbIconInformation ? brevilon::window::MessageBoxIcon::Information
                        : request.icon == kTgxMbIconWarning   ? brevilon::window::MessageBoxIcon::Warning
                        : request.icon == kTgxMbIconError     ? brevilon::window::MessageBoxIcon::Error
                                                              : brevilon::window::MessageBoxIcon::NoIcon;
            const brevilon::window::NativeWindow* owner = request.owner ? request.owner->GetNativeWindow() : nullptr;
            switch (brevilon::window::ShowMessageBox(content, owner))
            {
            case brevilon::window::MessageBoxAnswer::OkYes: return kTgxMbResultOk;
            case brevilon::window::MessageBoxAnswer::CancelNo: return kTgxMbResultCancel;
            case brevilon::window::MessageBoxAnswer::NotShown: break;
            }
        }
        std::fprintf(stderr, "[%s] %s\n", request.caption.c_str(), request.text.c_str());
        return kTgxMbResultCancel;
    }
};

DefaultMessageBox g_defaultBox;
// Null means the built-in g_defaultBox answers.
std::atomic<ITgxMessageBoxBackend*> g_messageBox{nullptr};
std::atomic<void*> g_moduleHandle{nullptr};
std::atomic<int32_t> g_simdFlags{0};
std::atomic<TgxTickSource> g_tickSource{nullptr};

}  // namespace

ITgxMessageBoxBackend* TgxSetMessageBoxBackend(ITgxMessageBoxBackend* backend)
{
    return g_messageBox.exchange(backend);
}

void TgxUseDrawnMessageBoxes(bool use)
{
    g_drawnBoxes.store(use);
}

int32_t TgxWindowMessageBox(const char* text, const char* caption, const CTgxWindow* owner, int32_t kind,
                            int32_t icon)
{
    TgxMessageBoxRequest request;
    request.text = text ? text : "";
    request.caption = caption ? caption : "";
    // Unknown values fall back rather than reach the back end. For example, kind 5 becomes
    // kTgxMbOk and icon 1 becomes kTgxMbIconNone.
    request.kind = (kind == kTgxMbOkCancel || kind == kTgxMbYesNo) ? kind : kTgxMbOk;
    request.icon = (icon == kTgxMbIconInformation || icon == kTgxMbIconWarning || icon == kTgxMbIconError)
                       ? icon
                       : kTgxMbIconNone;
    request.owner = owner;
    ITgxMessageBoxBackend* backend = g_messageBox.load();
    const int32_t result = (backend ? backend : &g_defaultBox)->Show(request);
    // A custom back end may return anything. Values other than the three known results are
    // reported as Cancel.
    if (result == kTgxMbResultOk || result == kTgxMbResultCancel || result == kTgxMbResultOther)
        return result;
    return kTgxMbResultCancel;
}

int32_t TgxMessageBox(const char* text, const char* caption, int32_t kind, int32_t icon)
{
    return TgxWindowMessageBox(text, caption, nullptr, kind, icon);
}

void TgxTrace(const char* format, ...)
{
    // The environment is read once, on the first call, so setting BREVILON_TRACE later in the run
    // has no effect.
    static const bool enabled = std::getenv("BREVILON_TRACE") != nullptr;
    if (!enabled || !format)
        return;
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fputc('\n', stderr);
}

TgxTickSource TgxSetTickSource(TgxTickSource source)
{
    return g_tickSource.exchange(source);
}

uint32_t TgxGetTickCount()
{
    if (const TgxTickSource source = g_tickSource.load())
        return source();
    // The 64-bit millisecond count is truncated to 32 bits, so the value wraps about every 49.7
    // days (2^32 ms).
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

void TgxSetModuleHandle(void* handle)
{
    g_moduleHandle.store(handle);
}

void* TgxGetModuleHandle()
{
    return g_moduleHandle.load();
}

int32_t TgxGetSimdFlags()
{
    // Zero also means not yet probed. When none of these features is found, the probe runs again
    // on every call. Relaxed order is enough because each run stores the same value.
    int32_t flags = g_simdFlags.load(std::memory_order_relaxed);
    if (flags != 0)
        return flags;
    uint32_t ecx = 0, edx = 0;
    if (brevilon::sys::CpuidLeaf1(&ecx, &edx))
    {
        // EDX bits 23, 25 and 26 and ECX bit 0 of CPUID leaf 1 are mapped to the framework's own
        // bit values, which differ from the CPUID positions.
        if (edx & (1u << 23))
            flags |= kTgxSimdMmx;
        if (edx & (1u << 25))
            flags |= kTgxSimdSse;
        if (edx & (1u << 26))
            flags |= kTgxSimdSse2;
        if (ecx & 1u)
            flags |= kTgxSimdSse3;
    }
    g_simdFlags.store(flags, std::memory_order_relaxed);
    return flags;
}

int32_t TgxGetBuildOption()
{
    return 1;
}

void* TgxMalloc(size_t size)
{
    return std::malloc(size);
}

void TgxFree(void* p)
{
    std::free(p);
}

void* TgxRealloc(void* p, size_t size)
{
    return std::realloc(p, size);
}

// Memory from here must go back through TgxAlignedFree, not TgxFree.
void* TgxAlignedMalloc(size_t size, size_t alignment)
{
    return brevilon::sys::AlignedAlloc(size, alignment);
}

void TgxAlignedFree(void* p)
{
    brevilon::sys::AlignedFree(p);
}
