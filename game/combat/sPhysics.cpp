/*
 * Keeps a list of physics objects, at most one live object per name hash. The list does not own
 * them: dying ones are dropped after each framework update, and killing only asks the objects to
 * end.
 */
#include "combat/sPhysics.h"

#include <algorithm>

#include "combat/tPhysicsObject.h"
#include "system/Hash.h"

sPhysics::~sPhysics() {
    killObjects();
}

void sPhysics::update() {
    Vx::sPhysics::update();
    Vx::cScopedLock lock(*this);
    std::erase_if(mObjects,
                  [](const tPhysicsObject* object) { return object->getState() >= Vx::Task::STATE_DYING; });
}

tPhysicsObject* sPhysics::findOrCreateObject(const std::string& name) {
    const uint32_t hash = Vx::hashString(name);
    Vx::cScopedLock lock(*this);
    // Objects also die at stage changes: a dying one is passed over and a new one made.
    for (tPhysicsObject* object : mObjects) {
        if (object->getNameHash() == hash && object->getState() < Vx::Task::STATE_DYING) return object;
    }
    tPhysicsObject* object = tPhysicsObject::create(name, hash);
    // A failed creation is not listed, so the next request for the name tries again.
    if (object) mObjects.push_back(object);
    return object;
}

void sPhysics::killObjects() {
    std::vector<tPhysicsObject*> objects;
    {
        // The list is emptied under the lock but the kills run outside it, on a private copy.
        Vx::cScopedLock lock(*this);
        objects.swap(mObjects);
    }
    for (tPhysicsObject* object : objects) object->kill();
}

void sPhysics::forgetObject(const tPhysicsObject* object) {
    Vx::cScopedLock lock(*this);
    std::erase(mObjects, object);
}

std::vector<tPhysicsObject*> sPhysics::getObjects() const {
    Vx::cScopedLock lock(*this);
    return mObjects;
}
