/*
 * Puts a capsule ghost into the Bullet world and takes it out again. Both steps hold the physics
 * lock, so neither overlaps other work done under it. The id stored on the object lets the
 * destructor check that the world still holds this very ghost before it frees anything.
 */
#include "character/cChrGhost.h"

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>

#include "collision/sPhysics.h"

std::unique_ptr<cChrGhost> cChrGhost::create(float radius, float halfHeight, int32_t userValue) {
    Vx::sPhysics* physics = Vx::sPhysics::get();
    if (!physics) return nullptr;
    Vx::cScopedLock lock(*physics);
    btDiscreteDynamicsWorld* world = physics->getWorld();
    if (!world) return nullptr;
    std::unique_ptr<cChrGhost> ghost(new cChrGhost());
    ghost->mHalfHeight = halfHeight;
    // Bullet's capsule takes the cylinder's height without the caps: radius 0.5 and half height
    // 1.0 give a cylinder of 2.0, 3.0 overall.
    ghost->mpShape = new btCapsuleShape(radius, halfHeight * 2.0f);
    ghost->mpObject = new btPairCachingGhostObject();
    ghost->mpObject->setCollisionShape(ghost->mpShape);
    ghost->mpObject->setCollisionFlags(kCollisionFlags);
    ghost->mpObject->setUserIndex3(userValue);
    Vx::sPhysics::setRemoveGroup(*ghost->mpObject, kRemoveGroup);
    ghost->mId = physics->nextBodyId();
    ghost->mpObject->setUserIndex(static_cast<int>(ghost->mId));
    world->addCollisionObject(ghost->mpObject, kGroup, kMask);
    return ghost;
}

cChrGhost::~cChrGhost() {
    Vx::sPhysics* physics = Vx::sPhysics::get();
    bool inWorld = false;
    if (physics) {
        Vx::cScopedLock lock(*physics);
        if (btDiscreteDynamicsWorld* world = physics->getWorld()) {
            const btCollisionObjectArray& objects = world->getCollisionObjectArray();
            for (int i = 0; i < objects.size(); ++i) {
                // The pointer is compared first, so mpObject itself isn't read and may already be
                // gone; the id then rules out another object at a reused address.
                if (objects[i] == mpObject && Vx::sPhysics::getBodyId(*objects[i]) == mId) {
                    inWorld = true;
                    break;
                }
            }
            if (inWorld) world->removeCollisionObject(mpObject);
        }
    }
    // A world that was torn down first deleted the ghost and its shape with its bodies.
    if (!inWorld) return;
    delete mpObject;
    delete mpShape;
}
