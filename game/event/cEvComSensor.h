#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "event/cEvComSG_Polygon.h"
#include "event/iEvComSensorData.h"
#include "event/iEventComponent.h"
#include "math/Vector.h"

class cEventObject;
class sEvent;
class tCharacter;

// The sensor component of an event object: an area, its geometry or else the event's own
// volume, that acts on the characters inside through its data. Characters look for the
// listed sensors themselves (tCharacter::updateSensorContacts): those whose centre lies in
// the area ride the event (tCharacter::mRideEvents) and meet its data. Going, the sensor
// sends its leave to the characters still inside and takes its id out of every ride list.
class cEvComSensor : public iEventComponent {
public:
    explicit cEvComSensor(cEventObject* object) : iEventComponent(object) {}
    ~cEvComSensor() override;

    // The factory's maker: the sensor's event joins the registry's sensor list.
    static std::unique_ptr<iEventComponent> make(cEventObject& object);

    std::unique_ptr<iEventComponent> clone() const override {
        return std::unique_ptr<iEventComponent>(new cEvComSensor(*this));
    }
    uint8_t getType() const override { return TYPE_SENSOR; }
    void update(float dt) override;
    void draw() override;
    void writeInternal(std::string& out, uint8_t indent) const override;
    // "Data" and "Geometry": a known "Type" replaces the part, an unknown one, an empty array
    // or a member of the wrong shape is logged (the last two not) and keeps it.
    void readInternalChild(const picojson::object& object) override;

    // By the geometry, else by the event object's volume.
    bool contains(const Vx::Vec3& point) const;
    iEvComSensorData* getData() const { return mData.get(); }
    // Where a splash of the character coming in shows, and which way it faces: on a sphere's
    // surface toward the character, else at the character; against her motion, else up.
    void getEnterSplash(const tCharacter& character, Vx::Vec3& point, Vx::Vec3& direction) const;
    // At the character, against her motion.
    static void getLeaveSplash(const tCharacter& character, Vx::Vec3& point, Vx::Vec3& direction);
    // The id characters list the sensor under: its event object's; 0 without one.
    uint32_t getEventId() const;
    bool isDestroying() const { return mbDestroying != 0; }

    // The first sensor of the live object with the id, looked up under the manager's lock.
    static cEvComSensor* find(const sEvent& events, uint32_t id);
    // Whether the object of the id has a sensor whose area holds the point.
    static bool contains(const sEvent& events, uint32_t id, const Vx::Vec3& point);

    std::unique_ptr<iEvComSensorGeometry> mGeometry;
    std::unique_ptr<iEvComSensorData> mData;
    uint8_t mbDestroying = 0;

protected:
    // Both parts cloned; the copy's event is listed among the sensors.
    cEvComSensor(const cEvComSensor& other);
};
