// What the value controls share: taking and giving back the mouse capture,
// clearing the global key focus, and the clamps their value models use.
// Internal to the framework's control sources.
#pragma once

#include <algorithm>
#include <cstdint>

#include "framework/TgxControl.h"
#include "framework/TgxInput.h"
#include "framework/TgxWindowLayer.h"

namespace tgx_ctrl {

// The control becomes the capture target (its layer's window takes the platform capture).
inline void Capture(CTgxControl* c)
{
    if (CTgxMouse* mouse = CTgxMouse::Instance())
        mouse->SetCapture(c, c->m_pLayer ? c->m_pLayer->GetWindow() : nullptr);
}

inline bool HoldsCapture(const CTgxControl* c)
{
    return CTgxMouse::IsCaptureTarget(c);
}

// Releases the capture; the target is told it lost it.
inline void ReleaseCapture()
{
    if (CTgxMouse* mouse = CTgxMouse::Instance())
        mouse->ReleaseCapture();
}

inline void ClearGlobalKeyFocus()
{
    if (CTgxKey* key = CTgxKey::Instance())
        key->ClearFocus();
}

// lo when hi < lo (a range given backwards collapses to its minimum).
inline int32_t Clamp(int64_t v, int32_t lo, int32_t hi)
{
    if (v > hi)
        v = hi;
    if (v < lo)
        v = lo;
    return static_cast<int32_t>(v);
}

// A 64-bit accumulator kept within what an int holds.
inline int64_t Saturate(int64_t v)
{
    return std::clamp<int64_t>(v, INT32_MIN, INT32_MAX);
}

// Wheel notches of a wheel delta (120 per notch); a smaller movement counts as one.
inline int32_t Notches(int32_t delta)
{
    const int32_t n = delta / 120;
    if (n != 0)
        return n;
    return delta > 0 ? 1 : (delta < 0 ? -1 : 0);
}

}  // namespace tgx_ctrl
