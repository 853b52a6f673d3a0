/*
 * Runs a Bullet rigid-body world and the queues through which changes to it are requested. Bodies
 * go straight into the world or wait in a pending list that addPendingBodies empties; removal
 * requests pile up until update works them off, bodies first and then the triangle data their
 * shapes read. destroyObject frees what is in the world and deletePending what is not yet in it,
 * since Bullet deletes neither shapes nor motion states itself. rebuildWorld has to run before an
 * undeferred body can be created.
 */
#include "collision/sPhysics.h"

#include <BulletCollision/BroadphaseCollision/btAxisSweep3.h>
#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/CollisionDispatch/btDefaultCollisionConfiguration.h>
#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletCollision/CollisionShapes/btCollisionShape.h>
#include <BulletCollision/CollisionShapes/btStridingMeshInterface.h>
#include <BulletDynamics/ConstraintSolver/btSequentialImpulseConstraintSolver.h>
#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>
#include <LinearMath/btDefaultMotionState.h>

#include <algorithm>

#include "collision/PhysicsMatrix.h"
#include "graphics/cBtDebugDraw.h"
#include "system/sLogger.h"

namespace Vx {

sPhysics::sPhysics()
    : mpConfiguration(new btDefaultCollisionConfiguration()),
      mpDispatcher(new btCollisionDispatcher(mpConfiguration)),
      mpSolver(new btSequentialImpulseConstraintSolver()) {}

sPhysics::~sPhysics() {
    removeBodiesByGroup(-1);
    // The queued triangle data goes only after the bodies, whose shapes may still read it.
    for (btStridingMeshInterface* mesh : mRemoveMeshes) delete mesh;
    mRemoveMeshes.clear();
    // The world goes before its broadphase: an empty world's destructor asks nothing of it,
    // but a world left over a deleted broadphase would.
    delete mpWorld;
    mpWorld = nullptr;
    delete mpBroadphase;
    mpBroadphase = nullptr;
    // The pair cache inside the broadphase holds a raw pointer to this callback, so the callback
    // is deleted after it.
    delete mpGhostPairCallback;
    mpGhostPairCallback = nullptr;
    delete mpConfiguration;
    delete mpDispatcher;
    delete mpSolver;
    delete mpDebugDraw;
}

// Bullet keeps a signed index; the cast back to unsigned gives the value that nextBodyId and the
// removal queue use.
uint32_t sPhysics::getBodyId(const btCollisionObject& object) {
    return static_cast<uint32_t>(object.getUserIndex());
}

int32_t sPhysics::getRemoveGroup(const btCollisionObject& object) {
    return object.getUserIndex2();
}

void sPhysics::setRemoveGroup(btCollisionObject& object, int32_t group) {
    object.setUserIndex2(group);
}

btRigidBody* sPhysics::createRigidBody(btCollisionShape* shape, const Matrix& world, float mass,
                                       int32_t group, int32_t mask, bool defer) {
    if (!shape) return nullptr;
    cScopedLock lock(*this);
    // The refusals come before anything is made, so that a refused body takes no id.
    if (!defer && !mpWorld) {
        VX_WARNING("sPhysics::createRigidBody: No world");
        delete shape;
        return nullptr;
    }
    // Pending bodies count as if they were in the world already, so that draining the list later
    // stays within the limit: 1000 in the world and 24 pending make 1024, and the next body is
    // refused.
    const int32_t count =
        (mpWorld ? mpWorld->getNumCollisionObjects() : 0) + static_cast<int32_t>(mPending.size());
    if (count >= kMaxBodies) {
        VX_WARNING("sPhysics::createRigidBody: Too many bodies (%d)", count);
        delete shape;
        return nullptr;
    }

    btVector3 inertia(0.0f, 0.0f, 0.0f);
    // Mass 0 is Bullet's mark for a static body, whose inertia stays zero.
    if (mass != 0.0f) shape->calculateLocalInertia(mass, inertia);
    auto* motionState = new btDefaultMotionState(toBtTransform(world));
    const btRigidBody::btRigidBodyConstructionInfo info(mass, motionState, shape, inertia);
    auto* body = new btRigidBody(info);
    setRemoveGroup(*body, kStageGroup);
    // The first body gets id 1, as fetch_add returns the 0 from before the increment. The counter
    // is atomic because nextBodyId raises it without the lock.
    body->setUserIndex(mBodyIdCounter.fetch_add(1, std::memory_order_relaxed) + 1);

    if (defer) {
        mPending.push_back({body, group, mask});
    } else {
        mpWorld->addRigidBody(body, group, mask);
    }
    return body;
}

// The body was never in a world, so there is nothing to take it out of. It goes last because its
// motion state and shape are reached through it.
void sPhysics::deletePending(const PENDING_T& entry) {
    btRigidBody* body = entry.mpBody;
    delete body->getMotionState();
    delete body->getCollisionShape();
    delete body;
}

void sPhysics::requestRemove(uint32_t id, void* owner) {
    requestRemove(id, owner, nullptr);
}

void sPhysics::requestRemove(uint32_t id, void* owner, btStridingMeshInterface* meshData) {
    cScopedLock lock(*this);
    // Queued even when the body turns out to be pending: runDebris skips the owner from here on,
    // and update drops its entry.
    if (owner) mRemoveOwners.push_back(owner);
    // A body still waiting for a world is deleted here, so it never enters a later one.
    const auto pending = std::find_if(mPending.begin(), mPending.end(), [id](const PENDING_T& entry) {
        return getBodyId(*entry.mpBody) == id;
    });
    if (pending != mPending.end()) {
        deletePending(*pending);
        mPending.erase(pending);
        // Comes after deletePending, which deletes the shape that reads this data.
        delete meshData;
        return;
    }
    // The id is not checked here; one that matches nothing, or is queued twice, just finds no body
    // in update.
    mRemoveIds.push_back(id);
    if (meshData) mRemoveMeshes.push_back(meshData);
}

void sPhysics::destroyObject(btCollisionObject* object) {
    if (btRigidBody* body = btRigidBody::upcast(object)) {
        delete body->getMotionState();
        // Cleared so that the removal below cannot reach the deleted motion state through the
        // body.
        body->setMotionState(nullptr);
    }
    // The dynamics world overrides this call and passes rigid bodies on to removeRigidBody, so one
    // call serves them and ghost objects alike.
    mpWorld->removeCollisionObject(object);
    delete object->getCollisionShape();
    delete object;
}

void sPhysics::update() {
    cScopedLock lock(*this);
    if (mpWorld) {
        for (uint32_t id : mRemoveIds) {
            btCollisionObjectArray& objects = mpWorld->getCollisionObjectArray();
            for (int i = 0; i < objects.size(); ++i) {
                if (getBodyId(*objects[i]) == id) {
                    destroyObject(objects[i]);
                    // The removal has changed the array being walked, and an id belongs to one
                    // body, so the search ends here.
                    break;
                }
            }
        }
    }
    mRemoveIds.clear();
    // The bodies whose shapes read these are out of the world (or were never found in it).
    for (btStridingMeshInterface* mesh : mRemoveMeshes) delete mesh;
    mRemoveMeshes.clear();
    for (void* owner : mRemoveOwners) {
        const auto entry = std::find_if(mDebris.begin(), mDebris.end(),
                                        [owner](const DEBRIS_T& d) { return d.mpArgument == owner; });
        if (entry != mDebris.end()) mDebris.erase(entry);
    }
    mRemoveOwners.clear();
    // The points gathered since the last update become current. The swap leaves last frame's
    // points on the pending side, where they are cleared.
    mWakePoints.swap(mPendingWakePoints);
    mPendingWakePoints.clear();
}

void sPhysics::removeBodiesByGroup(int32_t mask) {
    if (mask == -1) {
        cScopedLock lock(*this);
        for (const PENDING_T& entry : mPending) deletePending(entry);
        mPending.clear();
    }
    if (!mpWorld) return;
    btCollisionObjectArray& objects = mpWorld->getCollisionObjectArray();
    // Backwards, because Bullet fills the gap of a removed object with the last one in the array,
    // which this walk has already checked.
    for (int i = objects.size() - 1; i >= 0; --i) {
        const int32_t tag = getRemoveGroup(*objects[i]);
        // With mask 2, tags 0, 2 and 3 go and tag 4 stays.
        if (tag == 0 || (tag & mask) != 0) destroyObject(objects[i]);
    }
}

void sPhysics::addDebris(const DEBRIS_T& entry) {
    cScopedLock lock(*this);
    mDebris.push_back(entry);
}

void sPhysics::addWakePoint(const Vec3& point) {
    cScopedLock lock(*this);
    mPendingWakePoints.push_back(point);
}

void sPhysics::addPendingBodies() {
    cScopedLock lock(*this);
    // Without a world the list is kept as it is for a later call.
    if (!mpWorld) return;
    for (const PENDING_T& entry : mPending) mpWorld->addRigidBody(entry.mpBody, entry.mGroup, entry.mMask);
    mPending.clear();
}

void sPhysics::rebuildWorld() {
    // This also deletes bodies that are still pending, so those meant for the new world have to be
    // deferred after this call.
    destroyWorld();
    mpGhostPairCallback = new btGhostPairCallback();
    mpBroadphase = new btAxisSweep3(btVector3(-kWorldExtent, -kWorldExtent, -kWorldExtent),
                                    btVector3(kWorldExtent, kWorldExtent, kWorldExtent), kMaxBodies);
    // Bullet's pair-caching ghost objects learn of their overlaps through this callback; without
    // it their pair lists stay empty.
    mpBroadphase->getOverlappingPairCache()->setInternalGhostPairCallback(mpGhostPairCallback);
    mpWorld = new btDiscreteDynamicsWorld(mpDispatcher, mpBroadphase, mpSolver, mpConfiguration);
    mpWorld->setGravity(btVector3(0.0f, kGravityY, 0.0f));
    if (mpDebugDraw) mpWorld->setDebugDrawer(mpDebugDraw);
}

void sPhysics::destroyWorld() {
    removeBodiesByGroup(-1);
    delete mpWorld;
    mpWorld = nullptr;
    delete mpBroadphase;
    mpBroadphase = nullptr;
    delete mpGhostPairCallback;
    mpGhostPairCallback = nullptr;
}

void sPhysics::runDebris() {
    cScopedLock lock(*this);
    // A callback may add entries or queue owners: the walk goes by index over the entries that
    // were there when it began.
    const size_t count = mDebris.size();
    for (size_t i = 0; i < count; ++i) {
        // A copy, since a callback that adds an entry can make the vector reallocate. The owner
        // queue is searched again for each entry, so an owner queued by an earlier callback is
        // skipped in the same walk.
        const DEBRIS_T entry = mDebris[i];
        if (!mRemoveOwners.empty() &&
            std::find(mRemoveOwners.begin(), mRemoveOwners.end(), entry.mpArgument) != mRemoveOwners.end())
            continue;
        if (entry.mpCallback) entry.mpCallback(entry.mpArgument);
    }
}

void sPhysics::setDebugDraw(cBtDebugDraw* drawer) {
    // Handing in the current drawer again would otherwise delete it and then keep the dead
    // pointer.
    if (drawer == mpDebugDraw) return;
    delete mpDebugDraw;
    mpDebugDraw = drawer;
    if (mpWorld) mpWorld->setDebugDrawer(drawer);
}

std::vector<sPhysics::PENDING_T> sPhysics::getPendingBodies() const {
    cScopedLock lock(*this);
    return mPending;
}

std::vector<sPhysics::DEBRIS_T> sPhysics::getDebris() const {
    cScopedLock lock(*this);
    return mDebris;
}

size_t sPhysics::getRemoveQueueSize() const {
    cScopedLock lock(*this);
    return mRemoveIds.size();
}

size_t sPhysics::getRemoveMeshCount() const {
    cScopedLock lock(*this);
    return mRemoveMeshes.size();
}

}  // namespace Vx
