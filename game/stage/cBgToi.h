#pragma once
#include <cstdint>

class iBgObject;

// A water gate of the paddy (0 inflow, 1 outflow): its gate object and the object of its event
// (both not owned), whether the heroine stands at it, and its splash effect, splash sound and
// label. So far the gate's frame does nothing; its behaviour comes later. Ending it (or
// destroying it) lets its splash, sound and label go.
class cBgToi {
public:
    cBgToi(uint8_t index, iBgObject* gate, iBgObject* event) : mIndex(index), mpGate(gate), mpEvent(event) {}
    ~cBgToi() { end(); }
    cBgToi(const cBgToi&) = delete;
    cBgToi& operator=(const cBgToi&) = delete;

    void update() {}
    void updateLabel(bool heroineAtGate) { (void)heroineAtGate; }
    // Fades the splash out, stops the splash sound and kills the label.
    void end();

    uint8_t mIndex;
    iBgObject* mpGate;
    iBgObject* mpEvent;
    bool mbAtGate = false;
    uint32_t mSplashEffect = 0;
    int32_t mSplashChannel = 0;
    uint32_t mLabel = 0;
};
