#pragma once
#include "combat/iShot.h"

// A ray fixed to an attachment that grows at its speed up to its length; bound to its owner.
class tShotLaser : public iShot {
public:
    tShotLaser(uint32_t id, const cResourceShotElem* element) : iShot(id, element) {
        mStateWord |= STATE_BOUND_TO_OWNER;
    }
    uint8_t getType() const override { return cShotDataBasic::TYPE_LASER; }
    void attach(const Vx::cAttachment& attachment, uint8_t axis, float roll) override {
        mAttachment = attachment;
        mAxis = axis;
        mRoll = roll;
    }
    // The owner is gone: the base rule, then the laser stays where its attachment is now.
    void releaseOwner() override {
        iShot::releaseOwner();
        mAttachment.detach();
    }
    Vx::Vec3 getTipPosition() const override { return mTip; }
    void moveStep() override;
    void updateSegments() override;
    Vx::cRangeValue<Vx::Vec3> getBounds() const override { return getSegmentBox(); }
    // Answers 0; nothing asks it.
    virtual int32_t getExtra() const { return 0; }

    Vx::cAttachment mAttachment;
    uint8_t mAxis = 0;  // axis code of Vx::Matrix::getAxis
    float mRoll = 0.0f;
    Vx::Vec3 mTip;
};
