#pragma once
#include <cstdint>

#include "collision/cResourceCollisionGrid.h"

class btRigidBody;
class btTriangleIndexVertexArray;

// A stage's fixed ground and walls as Bullet sees them: one indexed triangle array pointing
// into a collision grid's vertex and index arrays without copying them. The stage area builds
// the shape and the static body on it and stores them here.
//
// The array outlives the body: the body's shape reads it until the physics manager has taken
// the body out of the world, so a removal request hands the array to the manager with it and a
// rebuild starts a new array. Only without a physics manager is the array deleted here.
class iStaticCollisionBg {
public:
    iStaticCollisionBg();
    virtual ~iStaticCollisionBg();
    iStaticCollisionBg(const iStaticCollisionBg&) = delete;
    iStaticCollisionBg& operator=(const iStaticCollisionBg&) = delete;

    // Whether the mesh is one a task moves (refreshed from the grid every time it changes).
    virtual bool isDynamic() const = 0;

    // Makes the grid the current mesh (not owned; an owned previous mesh is deleted) and points
    // the array's one indexed mesh at its arrays. The array never holds two meshes.
    void setMesh(const Vx::cResourceCollisionGrid* mesh);
    // Takes ownership of the grid as the current mesh.
    void setOwnedMesh(Vx::cResourceCollisionGrid* mesh);
    const Vx::cResourceCollisionGrid* getMesh() const { return mpMesh; }

    btTriangleIndexVertexArray* getArray() const { return mpArray; }
    btRigidBody* getBody() const { return mpBody; }
    uint32_t getBodyId() const { return mBodyId; }
    void setBody(btRigidBody* body, uint32_t id) {
        mpBody = body;
        mBodyId = id;
    }

    // Queues the body's id for removal with the physics manager, handing it the array the
    // body's shape reads, and starts a new empty array; with no physics manager the array is
    // deleted at once. The body is forgotten here (the manager deletes it with its shape).
    void releaseBody();

    // Set when the mesh changed; the stage task refreshes the body from it.
    bool mbChanged = false;

private:
    void pointArrayAt(const Vx::cResourceCollisionGrid* mesh);

    const Vx::cResourceCollisionGrid* mpMesh = nullptr;
    uint8_t mbOwnsMesh = 0;
    btTriangleIndexVertexArray* mpArray = nullptr;
    btRigidBody* mpBody = nullptr;
    uint32_t mBodyId = 0;
};

// The static collision a stage area embeds.
class cStaticCollisionBgTask : public iStaticCollisionBg {
public:
    bool isDynamic() const override { return false; }
};
