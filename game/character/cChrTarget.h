#pragma once
#include <cmath>
#include <cstdint>

#include "math/Vector.h"
#include "math/cEasing.h"

class cEventObject;

// The character a character aims at. The search comes with the targeting code.
class cChrTarget {
public:
    void reset() {
        mTargetId = 0;
        mFlag = 0;
    }
    // Once a frame from the post-process pass; the targeting code fills it in.
    void update() {}
    // The point the character turns toward; NaN until the targeting code chooses one.
    Vx::Vec3 getTargetPoint() const { return {NAN, NAN, NAN}; }
    uint32_t mTargetId = 0;
    // Bits 6 and 7 keep the neck from looking.
    uint32_t mFlag = 0;
    // Where the character looks, and where it looked before the last change; NaN none.
    Vx::Vec3 mLookPoint{NAN, NAN, NAN};
    Vx::Vec3 mLastLookPoint{NAN, NAN, NAN};
    Vx::cEasing<float> mLookBlend;
};

// A character's stage event: the event object that senses the player, and the marker shown
// over the character (flag bit 0). The event object comes with the stage-event code.
class cChrStageEvent {
public:
    static constexpr uint32_t FLAG_MARKER = 1u << 0;

    // The renderer's callback for the marker.
    static void drawMarker(void* object) { (void)object; }

    uint32_t mFlags = 0;
    cEventObject* mpEventObject = nullptr;
    cEventObject* mpEventObject2 = nullptr;
};
