/*
 * Keeps a list of registered event objects in order, with an index by id beside it, and answers
 * lookups from both under the singleton's lock. During a frame, objects offer their ids as
 * candidates; the next updateNearest takes that batch and publishes one object, or null, through
 * the atomic mNearest. Sensors and candidates are kept as ids, not pointers, so an object that has
 * gone is simply not found. Nothing here owns an object, so each must be removed before it is
 * freed.
 */
#include "event/sEvent.h"

#include <algorithm>
#include <limits>

#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "event/cEvComScript.h"
#include "event/cEventObject.h"

void sEvent::addObject(cEventObject* object) {
    if (!object) return;
    Vx::cScopedLock lock(this);
    mObjects.push_back(object);
    mIndex.emplace(object->mUid, object);
}

void sEvent::removeObject(cEventObject* object) {
    if (!object) return;
    Vx::cScopedLock lock(this);
    mObjects.erase(std::remove(mObjects.begin(), mObjects.end(), object), mObjects.end());
    const auto it = mIndex.find(object->mUid);
    // The entry goes only if it names this very object, so removing one that was never indexed
    // cannot drop another's.
    if (it != mIndex.end() && it->second == object) mIndex.erase(it);
    cEventObject* expected = object;
    // Compare-and-exchange clears the pick only while it still names this object; a pick of
    // another object stays.
    mNearest.compare_exchange_strong(expected, nullptr);
}

cEventObject* sEvent::findObject(uint32_t id) const {
    if (id == 0) return nullptr;
    Vx::cScopedLock lock(this);
    const auto it = mIndex.find(id);
    return it == mIndex.end() ? nullptr : it->second;
}

iEventComponent* sEvent::findComponentByKey(uint32_t key) const {
    Vx::cScopedLock lock(this);
    for (const cEventObject* object : mObjects) {
        for (const auto& component : object->mComponents) {
            if (component->mKey == key) return component.get();
        }
    }
    return nullptr;
}

cEventObject* sEvent::findByHash(uint32_t hash) const {
    Vx::cScopedLock lock(this);
    for (cEventObject* object : mObjects) {
        if (object->mHash == hash) return object;
    }
    return nullptr;
}

bool sEvent::isListed(const void* object) const {
    if (!object) return false;
    Vx::cScopedLock lock(this);
    return std::find(mObjects.begin(), mObjects.end(), object) != mObjects.end();
}

iEventComponent* sEvent::findHeldComponent(const void* component, cEventObject** holder) const {
    if (holder) *holder = nullptr;
    if (!component) return nullptr;
    Vx::cScopedLock lock(this);
    for (cEventObject* object : mObjects) {
        // The registry's lock is taken first and the object's mutex second. Code that needs both
        // must keep this order or risk a deadlock.
        platform::ScopedLock objectLock(object->mMutex);
        for (const auto& held : object->mComponents) {
            if (held.get() != component) continue;
            if (holder) *holder = object;
            return held.get();
        }
    }
    return nullptr;
}

void sEvent::addSensor(const cEventObject* object) {
    if (!object) return;
    Vx::cScopedLock lock(this);
    if (std::find(mSensorIds.begin(), mSensorIds.end(), object->mUid) == mSensorIds.end()) {
        mSensorIds.push_back(object->mUid);
    }
}

void sEvent::addCandidate(const cEventObject* object) {
    if (!object) return;
    Vx::cScopedLock lock(this);
    mCandidateIds.push_back(object->mUid);
}

bool sEvent::isActionButtonEvent(const cEventObject* object) {
    return object && object->mScript && object->mScript->waitsForActionButton();
}

void sEvent::updateNearest() {
    // Cleared first, so each early return below leaves no pick from the last frame.
    mNearest.store(nullptr);
    std::vector<uint32_t> candidates;
    {
        Vx::cScopedLock lock(this);
        std::erase_if(mSensorIds, [this](uint32_t id) { return id == 0 || mIndex.find(id) == mIndex.end(); });
        // The swap empties the shared list under the lock; ids offered from now on wait for the
        // next pick.
        candidates.swap(mCandidateIds);
    }
    if (candidates.empty()) return;
    // A lone candidate needs no distance, so it can be picked even when there is no player.
    if (candidates.size() == 1) {
        cEventObject* object = findObject(candidates.front());
        if (isActionButtonEvent(object)) mNearest.store(object);
        return;
    }
    const sCharacter* characters = sCharacter::get();
    const tCharacter* player = characters ? characters->getPlayer() : nullptr;
    if (!player) return;
    const Vx::Vec3 at = player->getPosition();
    float best = std::numeric_limits<float>::max();
    for (uint32_t id : candidates) {
        cEventObject* object = findObject(id);
        if (!isActionButtonEvent(object)) continue;
        // Where the event is placed; an explicit volume position does not count here.
        const float distance = Vx::Vec3::length(object->mAttachment.getPosition() - at);
        // Strictly less, so the earlier candidate wins a tie: distances 3, 2, 2 pick the second.
        if (distance < best) {
            best = distance;
            mNearest.store(object);
        }
    }
}

void sEvent::drawAll() {
    Vx::cScopedLock lock(this);
    for (cEventObject* object : mObjects) object->draw();
}

std::vector<uint32_t> sEvent::getSensorIds() const {
    Vx::cScopedLock lock(this);
    return mSensorIds;
}

std::vector<uint32_t> sEvent::getCandidateIds() const {
    Vx::cScopedLock lock(this);
    return mCandidateIds;
}

size_t sEvent::getObjectCount() const {
    Vx::cScopedLock lock(this);
    return mObjects.size();
}
