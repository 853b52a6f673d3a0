#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "input/cPadButton.h"
#include "input/iPadObject.h"
#include "system/Singleton.h"

namespace Vx {

// Physical masks of the twelve logical button positions per controller model. On an
// XInput pad the positions are 0 B, 1 A, 2 Y, 3 X, 4 left shoulder, 5 right shoulder,
// 6 left trigger, 7 right trigger, 8 left stick press, 9 right stick press, 10 START, 11 BACK.
extern const uint32_t PAD_MODEL_BUTTONS[6][12];

// The pad manager: the pads, the active one and the merged button words. Device
// enumeration and the per-frame update come with the pad devices; until then the
// pads and words are filled by their owner directly.
class sPad : public Singleton, public GlobalInstance<sPad> {
public:
    enum Kind : uint8_t { KIND_HELD = 0, KIND_PRESSED = 1, KIND_RELEASED = 2, KIND_REPEAT = 3 };
    // Logical masks (positions of PAD_MODEL_BUTTONS).
    static constexpr uint32_t kLeftShoulder = 0x10;
    static constexpr uint32_t kRightShoulder = 0x20;
    static constexpr uint32_t kLeftTrigger = 0x40;
    static constexpr uint32_t kRightTrigger = 0x80;
    static constexpr uint32_t kRightStick = 0x200;
    static constexpr uint32_t kStart = 0x400;

    sPad() = default;
    ~sPad() override = default;

    // Once a frame after the keyboard and mouse. The pads and words are filled by their owner
    // until the pad devices are read.
    virtual void update() {}

    // The active pad's word of the kind masked with the logical mask, translated to
    // the pad's model; 0 without an active pad or on the keyboard pad.
    uint32_t isPressed(uint8_t kind, uint32_t mask);
    // getType of the active pad, 255 when there is none.
    uint8_t getActivePadType();
    iPadObject* getActivePad();

    std::vector<std::unique_ptr<iPadObject>>& getPads() { return mPads; }
    int32_t getActiveIndex() const { return mActiveIndex; }
    void setActiveIndex(int32_t index) { mActiveIndex = index; }
    // The program-wide button words (every pad ORed together).
    cPadButton& getMerged() { return mMerged; }

private:
    std::vector<std::unique_ptr<iPadObject>> mPads;
    int32_t mActiveIndex = -1;
    cPadButton mMerged;
};

}  // namespace Vx
