// Lane access to the ramps of a VoiceQuad, for the control tick and the
// voice start (scalar code that works on one voice at a time).
#pragma once

#include "tonegen/TgVoice.h"

namespace brevilon::tonegen {

// The ramp of one lane stands still at v.
inline void ResetRampLane(TgRamp4& r, int lane, float v)
{
    r.cur[lane] = v;
    r.step[lane] = 0.0f;
}

// The ramp of one lane heads for v over the coming tick: step = (v - cur) x
// rq, rq = 1 / the tick's length in samples.
inline void SetRampLane(TgRamp4& r, int lane, float v, float rq)
{
    r.step[lane] = (v - r.cur[lane]) * rq;
}

// Every ramp of a lane stops where it is (the voice no longer ticks).
inline void StopRampsLane(VoiceQuad& q, int lane)
{
    for (TgRamp4& level : q.oscLevel)
        level.step[lane] = 0.0f;
    for (TgRamp4* r : {&q.noiseLevel, &q.coef1, &q.coef2, &q.resonance, &q.gainL, &q.gainR})
        r->step[lane] = 0.0f;
}

}  // namespace brevilon::tonegen
