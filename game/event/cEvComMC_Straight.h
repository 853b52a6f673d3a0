#pragma once
#include "event/cEvComMove.h"
#include "math/cEasing.h"

// Moves the stage object back and forth between two offsets from the base position on an
// easing curve: moving platforms, doors and lifts.
class cEvComMC_Straight : public iEvComMoveController {
public:
    // A new controller swings for ever: mode Loop, 60 frames, curve Parabolic, parameter -1.
    cEvComMC_Straight();
    ~cEvComMC_Straight() override = default;

    std::unique_ptr<iEvComMoveController> clone() const override {
        return std::unique_ptr<iEvComMoveController>(new cEvComMC_Straight(*this));
    }
    uint8_t getType() const override { return TYPE_STRAIGHT; }
    void writeJson(std::string& out, uint8_t indent) const override;
    void readJson(const picojson::object& object) override;
    bool move(cEvComMove& component, iBgObject& object, float dt) override;

    Vx::Vec3 mStart;
    Vx::Vec3 mEnd;
    Vx::cEasing<Vx::Vec3> mEasing;
    float mBeginTime = 0.0f;

protected:
    // Every value, the easing's state included.
    cEvComMC_Straight(const cEvComMC_Straight&) = default;
};
