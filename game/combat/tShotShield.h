#pragma once
#include "combat/iShot.h"

// A body fixed to an attachment; bound to its owner. Its hit capsules follow it as a
// bullet's do.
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
    // The owner is gone: the base rule, then the shield stays where its attachment is now.
    void releaseOwner() override {
        iShot::releaseOwner();
        mAttachment.detach();
    }
    // Placed on the attachment; it has no speed and no travelled length.
    void moveStep() override { placeOnAttachment(mAttachment, mAxis, mRoll); }
    void updateSegments() override { followSegments(); }
    // Answers 0; nothing asks it.
    virtual int32_t getExtra() const { return 0; }

    Vx::cAttachment mAttachment;
    uint8_t mAxis = 0;  // axis code of Vx::Matrix::getAxis
    float mRoll = 0.0f;
};
