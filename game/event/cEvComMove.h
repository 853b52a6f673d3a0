#pragma once
#include <cstdint>
#include <memory>
#include <optional>

#include "event/iEventComponent.h"
#include "math/Vector.h"

class cEventObject;

// What drives a mover: this frame's displacement, when it has one. Characters that ride the
// event are carried by it.
class iEvComMoveController {
public:
    virtual ~iEvComMoveController() = default;
    std::optional<Vx::Vec3> mMovement;
};

// The move component of an event object: the mover of a moving platform or path. Riders
// (tCharacter::mRideEvents) take its movement every frame.
class cEvComMove : public iEventComponent {
public:
    explicit cEvComMove(cEventObject* object) : iEventComponent(object) {}
    ~cEvComMove() override = default;

    std::unique_ptr<iEventComponent> clone() const override {
        return std::unique_ptr<iEventComponent>(new cEvComMove(*this));
    }
    uint8_t getType() const override { return TYPE_MOVE; }

    std::unique_ptr<iEvComMoveController> mpController;

protected:
    // A copy starts without a mover: the mover belongs to the running event.
    cEvComMove(const cEvComMove& other) : iEventComponent(other) {}
};
