#pragma once
#include "combat/iShot.h"

// A body fixed to an attachment; bound to its owner.
class tShotShield : public iShot {
public:
    tShotShield(uint32_t id, const cResourceShotElem* element) : iShot(id, element) {
        mStateWord |= STATE_BOUND_TO_OWNER;
    }
    uint8_t getType() const override { return cShotDataBasic::TYPE_SHIELD; }
    void attach(const Vx::cAttachment& attachment, uint8_t axis, float roll) override {
        mAttachment = attachment;
        mAxis = axis;
        mRoll = roll;
    }

    Vx::cAttachment mAttachment;
    uint8_t mAxis = 0;  // axis code of Vx::Matrix::getAxis
    float mRoll = 0.0f;
};
