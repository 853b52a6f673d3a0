#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <picojson.h>

#include "math/Vector.h"
#include "platform/RecursiveMutex.h"

class tItemObject;

namespace Vx {
class cModel;
}

// One pickup kind of the item-object file: its model, the radius it is picked up at, the axis
// it spins about while flying and the item codes that drop as it.
class cItemObjectDatabase {
public:
    cItemObjectDatabase() = default;
    virtual ~cItemObjectDatabase() = default;

    // The kind of one element of the file's list; null with a log line when the element is not
    // an object or one of its keys has the wrong type (the reader then skips it).
    static std::unique_ptr<cItemObjectDatabase> read(const picojson::value& element, size_t index);
    bool isRelated(uint32_t itemHash) const;
    // The kind as an element of the file's list (an object at the depth), followed by "," unless
    // it is the last.
    void writeJson(std::string& out, uint8_t depth, bool last) const;

    std::string mName;
    uint32_t mKey = 0;
    std::string mModelPath;
    float mGetSize = 0.0f;
    // 0 X, 1 Y, 2 Z.
    uint8_t mRotateAxis = 0;
    std::vector<uint32_t> mRelatedItems;
    // The codes as the file gave them, for writing back.
    std::vector<std::string> mRelatedCodes;
};

// The live pickups of one kind and the model they share, drawn as one instanced draw.
//
// Threads: pickups are appended from any task thread; the list is guarded by the set's mutex,
// which is never held while the physics lock is taken.
class cItemObjectSet {
public:
    // Loads the kind's model unless asked not to (tests and benchmarks without a device).
    explicit cItemObjectSet(const cItemObjectDatabase& database, bool loadModel = true);
    // finishAll.
    virtual ~cItemObjectSet();
    cItemObjectSet(const cItemObjectSet&) = delete;
    cItemObjectSet& operator=(const cItemObjectSet&) = delete;

    // Kills every pickup and empties the list.
    void finishAll();
    // Once a frame: dying and dead pickups leave the list; collected ones are killed and leave.
    void update();
    void add(tItemObject* object);
    // A pickup being deleted leaves the list.
    void forget(const tItemObject* object);
    size_t getCount() const;
    // Copies under the mutex.
    std::vector<tItemObject*> getObjects() const;
    // The draw-list callback, with the set: the world matrices of every pickup, in list order,
    // as instances of the kind's model.
    static void draw(void* set);

    const cItemObjectDatabase& mDatabase;
    std::shared_ptr<Vx::cModel> mpModel;
    // The model's bounds (the box around its bounding sphere); zero without a model.
    Vx::Vec3 mBoxMin;
    Vx::Vec3 mBoxMax;

private:
    std::vector<tItemObject*> mObjects;
    mutable platform::RecursiveMutex mMutex;
};
