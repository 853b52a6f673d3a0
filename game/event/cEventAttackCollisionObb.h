/*
 * Declares the oriented-box shape of an attack collision, reached through the virtual calls of
 * iEventAttackCollision. The box is kept as two corners plus an offset.
 */
#pragma once
#include "event/iEventAttackCollision.h"

// An oriented box from mMinPoint to mMaxPoint around the attachment offset plus mOffset.
class cEventAttackCollisionObb : public iEventAttackCollision {
public:
    explicit cEventAttackCollisionObb(uint8_t index) : iEventAttackCollision(index) {}

    uint8_t getShapeType() const override { return SHAPE_OBB; }
    void addVolume(cEvComAttack& component) override;
    void updateVolume(cEvComAttack& component) override;
    void drawDebug(const Vx::Matrix& world) const override;
    void writeShape(std::string& out, uint8_t indent) override;
    void readShape(const picojson::object& object) override;
    std::unique_ptr<iEventAttackCollision> clone() const override {
        // Uses the class's copy constructor, so a new field is cloned without extra code here.
        return std::make_unique<cEventAttackCollisionObb>(*this);
    }

    Vx::Vec3 mOffset;
    // With mMaxPoint, the default box is 100 units along each axis and centred on mOffset.
    Vx::Vec3 mMinPoint{-50.0f, -50.0f, -50.0f};
    Vx::Vec3 mMaxPoint{50.0f, 50.0f, 50.0f};
};
