#pragma once
#include <picojson.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "event/iEventComponent.h"
#include "math/Vector.h"

class cEventObject;
class cEvComMove;

// What drives a mover: it places the stage object each frame and keeps this frame's
// displacement, which characters that ride the event are carried by.
class iEvComMoveController {
public:
    enum TYPE : uint8_t { TYPE_STRAIGHT = 0, TYPE_ROLL = 1, TYPE_COUNT = 2 };
    static constexpr const char* kTypeNames[TYPE_COUNT] = {"Straight", "Roll"};

    virtual ~iEvComMoveController() = default;
    virtual std::unique_ptr<iEvComMoveController> clone() const = 0;
    virtual uint8_t getType() const = 0;
    // The controller's keys at the indent, "Type" last without a separator.
    virtual void writeJson(std::string& out, uint8_t indent) const = 0;
    virtual void readJson(const picojson::object& object) = 0;
    // Places the stage object for this frame; whether it moved.
    virtual bool move(cEvComMove& component, iBgObject& object, float dt) = 0;

    // A new controller of the type name with its defaults; null for another name.
    static std::unique_ptr<iEvComMoveController> create(const std::string& type);

    // Set by every update of the component: the stage object's change of position.
    std::optional<Vx::Vec3> mMovement;

protected:
    iEvComMoveController() = default;
    iEvComMoveController(const iEvComMoveController&) = default;
};

// The move component of an event object: moves the stage object that owns the event
// through its controller, keeps the object's collision in step and records the movement.
// Riders (tCharacter::mRideEvents) take the movement every frame.
class cEvComMove : public iEventComponent {
public:
    static std::unique_ptr<iEventComponent> make(cEventObject& object);

    explicit cEvComMove(cEventObject* object);
    ~cEvComMove() override = default;

    std::unique_ptr<iEventComponent> clone() const override {
        return std::unique_ptr<iEventComponent>(new cEvComMove(*this));
    }
    uint8_t getType() const override { return TYPE_MOVE; }
    void update(float dt) override;
    bool reservedQueryA() const override { return true; }
    void writeInternal(std::string& out, uint8_t indent) const override;
    void readInternalChild(const picojson::object& object) override;

    // Taken from the stage object at the first update; NaN until then.
    Vx::Vec3 mBasePosition;
    uint8_t mReserved = 0;
    std::unique_ptr<iEvComMoveController> mpController;

protected:
    // The copy gets a clone of the controller and takes its base position anew.
    cEvComMove(const cEvComMove& other);
};
