#pragma once
#include <atomic>
#include <cstdint>
#include <vector>

#include "math/Matrix.h"
#include "math/Vector.h"
#include "system/Singleton.h"

class btBroadphaseInterface;
class btCollisionObject;
class btCollisionShape;
class btDefaultCollisionConfiguration;
class btCollisionDispatcher;
class btDiscreteDynamicsWorld;
class btGhostPairCallback;
class btRigidBody;
class btSequentialImpulseConstraintSolver;
class btStridingMeshInterface;

namespace Vx {

class cBtDebugDraw;

// The rigid-body world. The collision configuration, dispatcher and solver live as long as the
// manager; the world and its broadphase are rebuilt for every in-game process. Bodies carry an id
// and a removal group tag; removal by id waits for the next update so that task threads never
// take a body out of a world that may be stepping.
//
// Threads: the lists are changed under the manager's lock from any thread; update,
// removeBodiesByGroup, the world rebuild and the pending drain run on the main thread while no
// task job runs.
class sPhysics : public Singleton, public GlobalInstance<sPhysics> {
public:
    using DebrisCallback = void (*)(void* argument);
    struct DEBRIS_T {
        DebrisCallback mpCallback = nullptr;
        void* mpArgument = nullptr;
    };
    struct PENDING_T {
        btRigidBody* mpBody = nullptr;
        int32_t mGroup = 0;
        int32_t mMask = 0;
    };

    // The axis sweep holds this many handles and writes past its arrays beyond them.
    static constexpr int32_t kMaxBodies = 1024;
    static constexpr float kWorldExtent = 50000.0f;
    static constexpr float kGravityY = -980.0f;
    // The tag every new body gets; a stage change removes this group.
    static constexpr int32_t kStageGroup = 2;

    sPhysics();
    // Every body removed, then the broadphase, world, configuration, dispatcher, solver and
    // debug drawer deleted in that order.
    ~sPhysics() override;

    // Once a frame after the process update: the queued removals, then the owner queue, then
    // the wake-up points roll over.
    virtual void update();

    // The body at the engine matrix (Bullet's basis is the transpose of its upper 3 x 3, the
    // origin its translation row), in the world at once or, deferred, in the pending list until
    // addPendingBodies. The body owns the shape. Refused with a warning (the shape deleted,
    // null returned) when no world exists for an undeferred body, or when the world and the
    // pending list together already hold kMaxBodies.
    btRigidBody* createRigidBody(btCollisionShape* shape, const Matrix& world, float mass, int32_t group,
                                 int32_t mask, bool defer);
    // The body leaves at the next update; the owner's post-step callback is skipped from now on
    // and its entry dropped at that update. A body still pending is deleted from the list at once.
    void requestRemove(uint32_t id, void* owner);
    // The same for a body whose shape reads triangle data it does not own: the manager takes
    // the data and deletes it once the body has left the world (at that update), or at once
    // when the body was still pending. Without an id to match (a body already gone) the data
    // still goes at the next update.
    void requestRemove(uint32_t id, void* owner, btStridingMeshInterface* meshData);
    // Removes and deletes at once every body whose tag is 0 or shares a bit with the mask (-1:
    // all, pending bodies included). Main thread.
    void removeBodiesByGroup(int32_t mask);
    void addDebris(const DEBRIS_T& entry);
    // Current from the next update for one frame.
    void addWakePoint(const Vec3& point);
    // The pending bodies enter the world in order with their group and mask. Main thread.
    void addPendingBodies();

    // Every body removed, the old world and broadphase deleted, a new axis sweep with its
    // ghost-pair callback and a new world with gravity and the debug drawer.
    void rebuildWorld();
    // Every body removed and the world and broadphase deleted.
    void destroyWorld();
    // After a step, under the lock: each post-step callback whose argument is not queued for
    // removal.
    void runDebris();

    btDiscreteDynamicsWorld* getWorld() const { return mpWorld; }
    btBroadphaseInterface* getBroadphase() const { return mpBroadphase; }
    btCollisionDispatcher* getDispatcher() const { return mpDispatcher; }
    btSequentialImpulseConstraintSolver* getSolver() const { return mpSolver; }
    btDefaultCollisionConfiguration* getConfiguration() const { return mpConfiguration; }
    cBtDebugDraw* getDebugDraw() const { return mpDebugDraw; }
    // The manager owns the drawer from then on; a world that exists takes it at once.
    void setDebugDraw(cBtDebugDraw* drawer);

    int32_t getLastBodyId() const { return mBodyIdCounter.load(std::memory_order_relaxed); }
    // A new physics id from the counter the bodies take theirs from, for objects made outside
    // the manager.
    uint32_t nextBodyId() { return static_cast<uint32_t>(mBodyIdCounter.fetch_add(1, std::memory_order_relaxed) + 1); }
    // Copies under the lock.
    std::vector<PENDING_T> getPendingBodies() const;
    std::vector<DEBRIS_T> getDebris() const;
    size_t getRemoveQueueSize() const;
    // Mesh data handed over with removal requests and not yet deleted.
    size_t getRemoveMeshCount() const;
    // This frame's points (main thread, or task jobs after the update).
    const std::vector<Vec3>& getWakePoints() const { return mWakePoints; }

    // The id and removal group tag kept in Bullet's user integers.
    static uint32_t getBodyId(const btCollisionObject& object);
    static int32_t getRemoveGroup(const btCollisionObject& object);
    static void setRemoveGroup(btCollisionObject& object, int32_t group);

    // Written by the game each frame; the step is skipped below 0.00001.
    float mTimeScale = 1.0f;

private:
    // Motion state, removal from the world, shape and object.
    void destroyObject(btCollisionObject* object);
    static void deletePending(const PENDING_T& entry);

    btDefaultCollisionConfiguration* mpConfiguration = nullptr;
    btCollisionDispatcher* mpDispatcher = nullptr;
    btSequentialImpulseConstraintSolver* mpSolver = nullptr;
    cBtDebugDraw* mpDebugDraw = nullptr;
    btDiscreteDynamicsWorld* mpWorld = nullptr;
    btBroadphaseInterface* mpBroadphase = nullptr;
    btGhostPairCallback* mpGhostPairCallback = nullptr;
    std::atomic<int32_t> mBodyIdCounter{0};
    std::vector<uint32_t> mRemoveIds;
    std::vector<PENDING_T> mPending;
    std::vector<DEBRIS_T> mDebris;
    std::vector<void*> mRemoveOwners;
    std::vector<btStridingMeshInterface*> mRemoveMeshes;
    std::vector<Vec3> mWakePoints;
    std::vector<Vec3> mPendingWakePoints;
};

}  // namespace Vx
