// Small services used everywhere: message boxes, the debug trace, a
// millisecond clock, the module handle, processor features and memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class CTgxWindow;

// Message box kinds and icons.
enum
{
    kTgxMbOk = 0,
    kTgxMbOkCancel = 1,
    kTgxMbYesNo = 2,
};
enum
{
    kTgxMbIconNone = 0,
    kTgxMbIconInformation = 2,
    kTgxMbIconWarning = 3,
    kTgxMbIconError = 4,
};
// Message box results.
enum
{
    kTgxMbResultOther = -1,  // abort, retry, ignore, try again, continue
    kTgxMbResultOk = 1,      // OK or Yes
    kTgxMbResultCancel = 2,  // Cancel or No, and a box that could not be shown
};

// What a message box shows, with the kind and icon reduced to the ones that exist.
struct TgxMessageBoxRequest
{
    std::string text;
    std::string caption;
    int32_t kind = kTgxMbOk;         // kTgxMbOk, kTgxMbOkCancel or kTgxMbYesNo
    int32_t icon = kTgxMbIconNone;   // kTgxMbIcon...
    const CTgxWindow* owner = nullptr;
};

// Shows message boxes. The default back end writes the box to stderr and
// answers Cancel/No; the X11 layer installs a drawn modal box and tests a
// scripted one.
class ITgxMessageBoxBackend
{
public:
    virtual ~ITgxMessageBoxBackend() = default;
    // Returns kTgxMbResultOk, kTgxMbResultCancel or kTgxMbResultOther.
    virtual int32_t Show(const TgxMessageBoxRequest& request) = 0;
};

// Installs a back end (null restores the default); returns the previous one.
ITgxMessageBoxBackend* TgxSetMessageBoxBackend(ITgxMessageBoxBackend* backend);
// Makes the default back end show drawn modal boxes (owned by the owner's
// window, else in the middle of the screen) on the thread that runs the GUI.
// On any other thread, or without a display, it still writes the box to
// stderr and answers Cancel/No. The plugin library turns this on when a host
// loads it; until then (and in tests) boxes are only written out.
void TgxUseDrawnMessageBoxes(bool use);

int32_t TgxMessageBox(const char* text, const char* caption, int32_t kind, int32_t icon);
int32_t TgxWindowMessageBox(const char* text, const char* caption, const CTgxWindow* owner, int32_t kind,
                            int32_t icon);

// The debug trace. It writes nothing unless BREVILON_TRACE is set in the
// environment, then to stderr.
void TgxTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Milliseconds from a monotonic clock; wraps like a 32-bit counter, so
// compare times by unsigned difference.
uint32_t TgxGetTickCount();
// Where TgxGetTickCount reads the time (null restores the monotonic clock);
// returns the previous source. For tests that step time by hand.
using TgxTickSource = uint32_t (*)();
TgxTickSource TgxSetTickSource(TgxTickSource source);

void TgxSetModuleHandle(void* handle);
void* TgxGetModuleHandle();

// Processor features: bit 0 MMX, bit 2 SSE, bit 3 SSE2, bit 6 SSE3.
enum
{
    kTgxSimdMmx = 1 << 0,
    kTgxSimdSse = 1 << 2,
    kTgxSimdSse2 = 1 << 3,
    kTgxSimdSse3 = 1 << 6,
};
int32_t TgxGetSimdFlags();
int32_t TgxGetBuildOption();

void* TgxMalloc(size_t size);
void TgxFree(void* p);
void* TgxRealloc(void* p, size_t size);
// A block aligned to `alignment` (a power of two); null when the size or the
// alignment is unusable or memory runs out. Free it with TgxAlignedFree.
void* TgxAlignedMalloc(size_t size, size_t alignment);
void TgxAlignedFree(void* p);
