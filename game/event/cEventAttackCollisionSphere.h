/*
 * Declares the sphere shape of an attack collision, held as an offset and a radius behind the
 * virtual calls of iEventAttackCollision.
 */
#pragma once
#include "event/iEventAttackCollision.h"

// A sphere of radius mRadius at the attachment offset plus mOffset.
class cEventAttackCollisionSphere : public iEventAttackCollision {
public:
    // Serves both as the starting radius and as the value writeShape leaves out, so changing it
    // changes what stored data without mRadius means.
    static constexpr float kDefaultRadius = 50.0f;

    explicit cEventAttackCollisionSphere(uint8_t index) : iEventAttackCollision(index) {}

    uint8_t getShapeType() const override { return SHAPE_SPHERE; }
    void addVolume(cEvComAttack& component) override;
    void updateVolume(cEvComAttack& component) override;
    void drawDebug(const Vx::Matrix& world) const override;
    void writeShape(std::string& out, uint8_t indent) override;
    void readShape(const picojson::object& object) override;
    std::unique_ptr<iEventAttackCollision> clone() const override {
        return std::make_unique<cEventAttackCollisionSphere>(*this);
    }

    Vx::Vec3 mOffset;
    float mRadius = kDefaultRadius;
};
