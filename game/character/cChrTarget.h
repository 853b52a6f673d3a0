#pragma once
#include <cstdint>

class cEventObject;

// The character a character aims at. The search comes with the targeting code.
class cChrTarget {
public:
    void reset() { mTargetId = 0; }
    uint32_t mTargetId = 0;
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
