#pragma once
#include <atomic>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "system/Singleton.h"

class cEventObject;
class iEventComponent;

// The registry of live event objects: finds them by unique id and components by name key,
// keeps the events that carry an area sensor, and once a frame picks the one action-button
// event the player may use. Objects register and unregister themselves; none is owned.
// Every list is guarded by the singleton's mutex, which is held while calling into an object
// only by drawAll.
class sEvent : public Vx::Singleton, public Vx::GlobalInstance<sEvent> {
public:
    sEvent() = default;
    ~sEvent() override = default;

    // Appends to mObjects.
    void addObject(cEventObject* object);
    // Removes every occurrence, the rest keeping their order; a pick naming the object is
    // cleared with it, so nothing reads a freed object through mNearest later in the frame.
    void removeObject(cEventObject* object);
    // The live object with the id; null for 0 and for ids no live object has. Answered from
    // an index kept beside the list (ids are unique, so it names the same object as the
    // first match in mObjects).
    cEventObject* findObject(uint32_t id) const;
    // The first component, objects and their components in order, whose mKey is the key.
    iEventComponent* findComponentByKey(uint32_t key) const;
    // The first live object, in registration order, whose name hash (mHash) is the hash; null
    // when none has it.
    cEventObject* findByHash(uint32_t hash) const;
    // Whether the address is a live object's: compared with the list, never followed.
    bool isListed(const void* object) const;
    // The component at the address when a live object holds it (each object's list read under
    // that object's mutex), with the object that holds it; null otherwise. The address is
    // compared, never followed.
    iEventComponent* findHeldComponent(const void* component, cEventObject** holder = nullptr) const;
    // Lists the object's id among the sensor events once.
    void addSensor(const cEventObject* object);
    // Offers the object's id to the next pick (an id may come twice).
    void addCandidate(const cEventObject* object);
    // The frame's pick, made before the event objects update: prunes the sensor ids of
    // objects that are gone, then chooses among the candidates of the previous frame and
    // empties them.
    void updateNearest();
    // Every object's draw, in registration order, under the mutex.
    void drawAll();

    // Copies of the id lists, under the mutex.
    std::vector<uint32_t> getSensorIds() const;
    std::vector<uint32_t> getCandidateIds() const;
    size_t getObjectCount() const;

    // Live objects in order of registration.
    std::vector<cEventObject*> mObjects;
    std::vector<uint32_t> mSensorIds;
    std::vector<uint32_t> mCandidateIds;
    // This frame's pick, or null; read without the mutex by the frame's updates.
    std::atomic<cEventObject*> mNearest{nullptr};

private:
    // Whether the object's script waits for the action button.
    static bool isActionButtonEvent(const cEventObject* object);

    std::unordered_map<uint32_t, cEventObject*> mIndex;
};
