#include "event/cEvComSensor.h"

#include <algorithm>

#include "character/cChrTeam.h"
#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "event/cEventObject.h"
#include "event/sEvent.h"
#include "system/Singleton.h"

cEvComSensor::~cEvComSensor() {
    const cEventObject* object = mEventObject;
    sCharacter* characters = sCharacter::get();
    if (!object || !characters) return;
    const uint32_t id = object->mUid;
    for (size_t index = 0; index < sCharacter::kTeamCount; ++index) {
        for (tCharacter* member : characters->getTeam(index).view()) std::erase(member->mRideEvents, id);
    }
}

bool cEvComSensor::contains(const Vx::Vec3& point) const {
    if (!mEventObject) return false;
    return mGeometry ? mGeometry->contains(*mEventObject, point) : mEventObject->contains(point);
}

std::vector<uint32_t> cEvComSensor::collectIds(const sEvent& events) {
    Vx::cScopedLock lock(events);
    std::vector<uint32_t> ids;
    ids.reserve(events.mObjects.size());
    for (const cEventObject* object : events.mObjects) ids.push_back(object->mUid);
    return ids;
}

cEvComSensor* cEvComSensor::find(const sEvent& events, uint32_t id) {
    Vx::cScopedLock lock(events);
    const cEventObject* object = events.findObject(id);
    return object ? static_cast<cEvComSensor*>(object->findComponent(TYPE_SENSOR)) : nullptr;
}

bool cEvComSensor::contains(const sEvent& events, uint32_t id, const Vx::Vec3& point) {
    Vx::cScopedLock lock(events);
    const cEventObject* object = events.findObject(id);
    const auto* sensor =
        object ? static_cast<const cEvComSensor*>(object->findComponent(TYPE_SENSOR)) : nullptr;
    return sensor && sensor->contains(point);
}
