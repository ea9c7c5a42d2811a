// Lane access to the ramps of a VoiceQuad, for the control tick and the
// voice start (scalar code that works on one voice at a time).
#pragma once

#include <cfloat>

#include "tonegen/TgVoice.h"

namespace brevilon::tonegen {

// The ramp of one lane stands still at v.
inline void ResetRampLane(TgRamp4& r, int lane, float v)
{
    r.cur[lane] = v;
    r.step[lane] = 0.0f;
    r.lo[lane] = v;
    r.hi[lane] = v;
}

// A ramp closer than this to its target is there: far below anything
// audible, and what is left of a ramp to 0 whose steps rounded short of it
// (each tick shrinks such a remainder about a million times, so without
// this it would reach the denormals within a few ticks).
inline constexpr float kTgRampArrived = 1e-20f;

// The ramp of one lane heads for v over the coming tick: step = (v - cur) x
// rq, rq = 1 / the tick's length in samples. A lane already within
// kTgRampArrived of v lands on it at once and stands still.
inline void SetRampLane(TgRamp4& r, int lane, float v, float rq)
{
    const float distance = v - r.cur[lane];
    if (distance < kTgRampArrived && distance > -kTgRampArrived)
    {
        ResetRampLane(r, lane, v);
        return;
    }
    r.step[lane] = distance * rq;
    r.lo[lane] = distance > 0.0f ? -FLT_MAX : v;
    r.hi[lane] = distance > 0.0f ? v : FLT_MAX;
}

// Every ramp of a lane stops where it is (the voice no longer ticks).
inline void StopRampsLane(VoiceQuad& q, int lane)
{
    for (TgRamp4& level : q.oscLevel)
        ResetRampLane(level, lane, level.cur[lane]);
    for (TgRamp4* r : {&q.noiseLevel, &q.coef1, &q.coef2, &q.resonance, &q.gainL, &q.gainR})
        ResetRampLane(*r, lane, r->cur[lane]);
}

}  // namespace brevilon::tonegen
