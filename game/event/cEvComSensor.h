#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "event/iEventComponent.h"
#include "math/Vector.h"

class cEvComSensor;
class cEventObject;
class sEvent;
class tCharacter;

// The area of a sensor when it is not the event object's own volume.
class iEvComSensorGeometry {
public:
    virtual ~iEvComSensorGeometry() = default;
    virtual bool contains(const cEventObject& object, const Vx::Vec3& point) const = 0;
};

// What a sensor does with the characters in its area: one enter call when a character's
// centre comes in, a stay call every frame it is in, one leave call when it goes.
class iEvComSensorData {
public:
    virtual ~iEvComSensorData() = default;
    virtual void enter(cEvComSensor& sensor, tCharacter& character) {
        (void)sensor;
        (void)character;
    }
    virtual void stay(cEvComSensor& sensor, tCharacter& character) {
        (void)sensor;
        (void)character;
    }
    virtual void leave(cEvComSensor& sensor, tCharacter& character) {
        (void)sensor;
        (void)character;
    }
};

// The sensor component of an event object: characters whose centre lies in its area ride the
// event (tCharacter::mRideEvents) and meet its data. Going, it takes its event's id out of
// every character's ride list.
class cEvComSensor : public iEventComponent {
public:
    explicit cEvComSensor(cEventObject* object) : iEventComponent(object) {}
    ~cEvComSensor() override;

    std::unique_ptr<iEventComponent> clone() const override {
        return std::unique_ptr<iEventComponent>(new cEvComSensor(*this));
    }
    uint8_t getType() const override { return TYPE_SENSOR; }

    // By the geometry, else by the event object's volume.
    bool contains(const Vx::Vec3& point) const;
    iEvComSensorData* getData() const { return mData.get(); }

    // The ids of the live event objects, copied under the manager's lock.
    static std::vector<uint32_t> collectIds(const sEvent& events);
    // The first sensor of the live object with the id, looked up under the manager's lock.
    static cEvComSensor* find(const sEvent& events, uint32_t id);
    // Whether the object of the id has a sensor whose area holds the point.
    static bool contains(const sEvent& events, uint32_t id, const Vx::Vec3& point);

    std::unique_ptr<iEvComSensorGeometry> mGeometry;
    std::unique_ptr<iEvComSensorData> mData;

protected:
    // A copy starts without geometry and data: both belong to the running event.
    cEvComSensor(const cEvComSensor& other) : iEventComponent(other) {}
};
