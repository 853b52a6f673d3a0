#pragma once
#include <string>
#include <vector>

#include "collision/sPhysics.h"

class tPhysicsObject;

// The game's physics manager: the framework's world and the physics objects, one per model name.
// The task scheduler deletes the objects; the list only refers to them, and an object leaves it
// when it is deleted.
class sPhysics : public Vx::sPhysics, public Vx::GlobalInstance<sPhysics> {
public:
    using Vx::GlobalInstance<sPhysics>::get;

    sPhysics() = default;
    // Kills every listed object.
    ~sPhysics() override;

    // The framework update, then the objects that are dying or dead leave the list.
    void update() override;

    // The live object of the name, or a new one; null when the name has no model.
    tPhysicsObject* findOrCreateObject(const std::string& name);
    // Kills every listed object and empties the list (the end of play).
    void killObjects();
    // An object being deleted leaves the list.
    void forgetObject(const tPhysicsObject* object);

    // Copies under the lock.
    std::vector<tPhysicsObject*> getObjects() const;

private:
    std::vector<tPhysicsObject*> mObjects;
};
