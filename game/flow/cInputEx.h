#pragma once
#include <cstdint>

// A stick as a rotation detector: how fast it is being turned round, smoothed, fading out when
// it stops. Every field starts at 0.
class cInputEx {
public:
    static constexpr float kDeadZone = 0.4f;

    // One frame of the stick at (x, y) by the frame delta; returns delta x the decay rate.
    float update(float x, float y, float delta);

    uint8_t mbActive = 0;
    float mTurn = 0.0f;
    float mDecay = 0.0f;
    float mAngle = 0.0f;
};
