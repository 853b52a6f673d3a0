/*
 * Keeps a Bullet triangle array pointed at a collision grid's own vertex and index storage.
 * Setting a mesh rewrites the array's single entry in place, while releasing the body swaps in a
 * fresh array, since the old shape may read the old one until the queued removal runs.
 */
#include "stage/iStaticCollisionBg.h"

#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>

#include "collision/sPhysics.h"

iStaticCollisionBg::iStaticCollisionBg() : mpArray(new btTriangleIndexVertexArray()) {}

iStaticCollisionBg::~iStaticCollisionBg() {
    // Id 0 (no body) is queued like any other: the manager finds nothing for it and deletes
    // the array at its next update.
    if (Vx::sPhysics* physics = Vx::sPhysics::get()) {
        physics->requestRemove(mBodyId, nullptr, mpArray);
    } else {
        delete mpArray;
    }
    if (mbOwnsMesh) delete mpMesh;
}

void iStaticCollisionBg::releaseBody() {
    btTriangleIndexVertexArray* array = mpArray;
    mpArray = new btTriangleIndexVertexArray();
    if (Vx::sPhysics* physics = Vx::sPhysics::get()) {
        physics->requestRemove(mBodyId, nullptr, array);
    } else {
        delete array;
    }
    mpBody = nullptr;
    mBodyId = 0;
    // The new array keeps showing the current mesh.
    pointArrayAt(mpMesh);
}

void iStaticCollisionBg::setMesh(const Vx::cResourceCollisionGrid* mesh) {
    // Setting the mesh already held must not delete it, as the array is pointed at it again below.
    if (mbOwnsMesh && mesh != mpMesh) delete mpMesh;
    mbOwnsMesh = 0;
    mpMesh = mesh;
    pointArrayAt(mesh);
}

void iStaticCollisionBg::setOwnedMesh(Vx::cResourceCollisionGrid* mesh) {
    setMesh(mesh);
    mbOwnsMesh = mesh ? 1 : 0;
}

void iStaticCollisionBg::pointArrayAt(const Vx::cResourceCollisionGrid* mesh) {
    IndexedMeshArray& meshes = mpArray->getIndexedMeshArray();
    // addIndexedMesh appends, so without this the former grid's pointers would stay in the array.
    meshes.clear();
    if (!mesh) return;
    btIndexedMesh part;
    // Three indices make a triangle: 12 indices give 4 triangles, their starts 12 bytes apart.
    part.m_numTriangles = static_cast<int>(mesh->getTriangleIndices().size() / 3);
    part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(mesh->getTriangleIndices().data());
    part.m_triangleIndexStride = 3 * sizeof(uint32_t);
    part.m_numVertices = static_cast<int>(mesh->getVertices().size());
    part.m_vertexBase = reinterpret_cast<const unsigned char*>(mesh->getVertices().data());
    part.m_vertexStride = sizeof(Vx::Vec3);
    part.m_indexType = PHY_INTEGER;
    part.m_vertexType = PHY_FLOAT;
    mpArray->addIndexedMesh(part, PHY_INTEGER);
}
