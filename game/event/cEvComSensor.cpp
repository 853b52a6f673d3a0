/*
 * Gives an event object an area that characters can be inside, with a geometry part that decides
 * the shape and a data part that acts on them. Both parts are optional and are built from JSON by
 * type name; without a geometry the event's own volume is the area. Characters keep the event's id
 * in their ride list, and the destructor walks those lists so that no team member stays listed
 * under a sensor that is gone. Lookups by id go through the event manager under its lock.
 */
#include "event/cEvComSensor.h"

#include <algorithm>
#include <stdexcept>

#include "character/cChrTeam.h"
#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "event/cEventObject.h"
#include "event/sEvent.h"
#include "system/JsonGetters.h"
#include "system/JsonWriter.h"
#include "system/Singleton.h"
#include "system/sLogger.h"

namespace {

constexpr float kEpsilon = 1e-5f;

std::string typeName(const picojson::object& object) {
    std::string name;
    Vx::jsonGetString(name, object, "Type");
    return name;
}

}  // namespace

// The plain constructor does not register the event, so a new sensor has to be made here to be
// listed; the copy constructor does its own registration.
std::unique_ptr<iEventComponent> cEvComSensor::make(cEventObject& object) {
    if (sEvent* events = sEvent::get()) events->addSensor(&object);
    return std::make_unique<cEvComSensor>(&object);
}

// mbDestroying is not carried over, so the copy starts with 0. Cloning the parts leaves each
// sensor the sole owner of its own.
cEvComSensor::cEvComSensor(const cEvComSensor& other)
    : iEventComponent(other),
      mGeometry(other.mGeometry ? other.mGeometry->clone() : nullptr),
      mData(other.mData ? other.mData->clone() : nullptr) {
    if (sEvent* events = sEvent::get()) events->addSensor(mEventObject);
}

cEvComSensor::~cEvComSensor() {
    // Set first: a water ball going with the heroine inside undoes its effect without a splash.
    mbDestroying = 1;
    // Without an id no ride list can name this sensor, and without the character manager there are
    // no lists to walk; the parts are still freed below.
    const uint32_t id = getEventId();
    sCharacter* characters = sCharacter::get();
    if (id != 0 && characters) {
        for (size_t index = 0; index < sCharacter::kTeamCount; ++index) {
            for (tCharacter* member : characters->getTeam(index).view()) {
                auto& inside = member->mRideEvents;
                if (std::find(inside.begin(), inside.end(), id) == inside.end()) continue;
                // Leave is sent while the id is still listed and both parts still exist, since the
                // data is handed this sensor and can query it.
                if (mData) mData->leave(*this, *member);
                std::erase(inside, id);
            }
        }
    }
    mData.reset();
    mGeometry.reset();
}

uint32_t cEvComSensor::getEventId() const {
    return mEventObject ? mEventObject->mUid : 0u;
}

void cEvComSensor::update(float dt) {
    (void)dt;
    if (mGeometry) mGeometry->update(*this);
}

void cEvComSensor::draw() {
    if (mGeometry) mGeometry->draw(*this);
}

bool cEvComSensor::contains(const Vx::Vec3& point) const {
    if (!mEventObject) return false;
    return mGeometry ? mGeometry->contains(*this, point) : mEventObject->contains(point);
}

namespace {

// Against the character's motion; straight up while she hardly moves.
Vx::Vec3 splashDirection(const tCharacter& character) {
    const Vx::Vec3 v = character.mPosDelta;
    const float lengthSq = Vx::Vec3::lengthSq(v);
    // The test is on the squared length, so it cuts in below a step of about 0.003, and it keeps
    // the line below from dividing by zero. A motion of (3, 0, 4) has length 5 and gives (-0.6, 0,
    // -0.8).
    if (lengthSq < kEpsilon) return Vx::Vec3(0.0f, 1.0f, 0.0f);
    return v * (-1.0f / std::sqrt(lengthSq));
}

}  // namespace

void cEvComSensor::getEnterSplash(const tCharacter& character, Vx::Vec3& point, Vx::Vec3& direction) const {
    const Vx::Vec3 at = character.getPosition();
    const auto* sphere = dynamic_cast<const cEventSphere*>(mEventObject);
    if (sphere) {
        point = sphere->getVolumePosition();
        const Vx::Vec3 d = at - point;
        const float length = Vx::Vec3::length(d);
        // Stretches the offset from the centre to the radius: centre (0, 0, 0), radius 100 and a
        // character at (30, 40, 0) give length 50, factor 2 and the point (60, 80, 0). At the
        // centre there is no direction to stretch, so the point stays there.
        if (length > kEpsilon) point = point + d * (sphere->mRadius / length);
    } else {
        point = at;
    }
    direction = splashDirection(character);
}

void cEvComSensor::getLeaveSplash(const tCharacter& character, Vx::Vec3& point, Vx::Vec3& direction) {
    point = character.getPosition();
    direction = splashDirection(character);
}

void cEvComSensor::writeInternal(std::string& out, uint8_t indent) const {
    if (mData) {
        Vx::cJsonWriteScope scope(out, "Data", indent);
        mData->writeJson(out, indent + 1);
    }
    if (mGeometry) {
        Vx::cJsonWriteScope scope(out, "Geometry", indent);
        mGeometry->writeJson(out, indent + 1);
    }
}

void cEvComSensor::readInternalChild(const picojson::object& object) {
    if (const picojson::value* member = Vx::jsonFind(object, "Data")) {
        if (const picojson::object* body =
                Vx::jsonFirstObject(*member, "cEvComSensor::readInternalChild", "Data")) {
            const std::string name = typeName(*body);
            if (std::unique_ptr<iEvComSensorData> data =
                    iEvComSensorData::create(iEvComSensorData::findKind(name))) {
                // Filled before it is moved in, so mData goes straight from the old part to a
                // fully read one.
                data->readJson(*body);
                mData = std::move(data);
            } else {
                VX_ERROR("cEvComSensor::readInternalChild: Unknown data type : %s", name.c_str());
            }
        }
    }
    // Handled apart from "Data", so an unknown data type does not keep the geometry from being
    // read.
    if (const picojson::value* member = Vx::jsonFind(object, "Geometry")) {
        if (const picojson::object* body =
                Vx::jsonFirstObject(*member, "cEvComSensor::readInternalChild", "Geometry")) {
            const std::string name = typeName(*body);
            if (name == iEvComSensorGeometry::kKindNames[iEvComSensorGeometry::KIND_POLYGON]) {
                auto polygon = std::make_unique<cEvComSG_Polygon>();
                polygon->readJson(*body);
                mGeometry = std::move(polygon);
            } else {
                VX_ERROR("cEvComSensor::readInternalChild: Unknown geometry type : %s", name.c_str());
            }
        }
    }
}

cEvComSensor* cEvComSensor::find(const sEvent& events, uint32_t id) {
    // The lock covers the lookup and ends on return; it does not cover the caller's later use of
    // the pointer.
    Vx::cScopedLock lock(events);
    const cEventObject* object = events.findObject(id);
    return object ? dynamic_cast<cEvComSensor*>(object->findComponent(TYPE_SENSOR)) : nullptr;
}

bool cEvComSensor::contains(const sEvent& events, uint32_t id, const Vx::Vec3& point) {
    Vx::cScopedLock lock(events);
    const cEventObject* object = events.findObject(id);
    const auto* sensor =
        object ? dynamic_cast<const cEvComSensor*>(object->findComponent(TYPE_SENSOR)) : nullptr;
    // The area test still runs under the lock, so no sensor pointer is handed out.
    return sensor && sensor->contains(point);
}
