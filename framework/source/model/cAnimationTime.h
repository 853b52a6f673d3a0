#pragma once
#include "model/cAnimation.h"

namespace Vx {

// Still running: a looping animation until the frame in which it wraps, any other while it
// plays.
inline bool animation_isRunning(const cAnimation& player) {
    return player.mbLoop ? player.mbLooped == 0 : player.mbPlaying != 0;
}

// Whether the frame has yet to reach a point, as scripts wait on it. Forward (speed 0 or
// more): a > b + frame, but false once the animation has run out and its length (game frames)
// is not above a + b. Backward: a < frame - b, but false once it has run out and a - b is not
// above 0.
inline bool animation_isBefore(const cAnimation& player, float a, float b) {
    if (player.mSpeed.mCurrent >= 0.0f) {
        if (player.getLength() <= a + b && !animation_isRunning(player)) return false;
        return a > b + player.mFrame;
    }
    if (a - b <= 0.0f && !animation_isRunning(player)) return false;
    return a < player.mFrame - b;
}

}  // namespace Vx
