/*
 * Holds the settings of one capsule in an event's attack, with the overrides that build, refresh,
 * draw, save and load it.
 */
#pragma once
#include "event/iEventAttackCollision.h"

// A capsule of radius mWidth between the attachment offset plus mRootOffset and plus
// mTopOffset.
class cEventAttackCollisionCapsule : public iEventAttackCollision {
public:
    // writeShape leaves this value out, so changing it also changes what saved data without a
    // width means.
    static constexpr float kDefaultWidth = 50.0f;

    explicit cEventAttackCollisionCapsule(uint8_t index) : iEventAttackCollision(index) {}

    uint8_t getShapeType() const override { return SHAPE_CAPSULE; }
    void addVolume(cEvComAttack& component) override;
    void updateVolume(cEvComAttack& component) override;
    void drawDebug(const Vx::Matrix& world) const override;
    void writeShape(std::string& out, uint8_t indent) override;
    void readShape(const picojson::object& object) override;
    std::unique_ptr<iEventAttackCollision> clone() const override {
        return std::make_unique<cEventAttackCollisionCapsule>(*this);
    }

    Vx::Vec3 mRootOffset;
    Vx::Vec3 mTopOffset;
    float mWidth = kDefaultWidth;
};
