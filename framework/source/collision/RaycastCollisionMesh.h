#pragma once
#include <cstdint>

#include "collision/DynamicBoneCollision.h"
#include "collision/cResourceCollisionGrid.h"
#include "math/Matrix.h"
#include "math/Vector.h"

namespace Vx {

// Ray tests and the sphere push-out against a model's own collision geometry, worked in the
// mesh's space so the model can move and animate without rebuilding anything. The local ray is
// the world ray through the inverse model matrix, then the node's world-to-local matrix; its
// distances are the world ray's.

// Nearest front-facing triangle of a plain triangle list (three vertices a triangle; a trailing
// group of fewer than three is ignored) strictly below maxDistance. The record is cleared first;
// on a hit it is completed in world space with a null owner object for the caller to fill.
bool raycastTriangleList(cResourceCollisionGrid::RAY_RESULT_T* hit, const cResourceCollisionGrid::RAY_T& ray,
                         const Vec3* vertices, uint32_t vertexCount, const MODEL_NODE_T& node, const Matrix& model,
                         const Matrix& inverseModel, float maxDistance);
// The same on an indexed collision mesh.
bool raycastCollisionMesh(cResourceCollisionGrid::RAY_RESULT_T* hit, const cResourceCollisionGrid::RAY_T& ray,
                          const DYNAMIC_BONE_COLLISION_T& mesh, const MODEL_NODE_T& node, const Matrix& model,
                          const Matrix& inverseModel, float maxDistance);
// Completes a hit whose distance is set: the triangle's vertices through localToWorld, the
// world position at that distance, and the unit normal through the inverse-transpose.
void fillRayHit(cResourceCollisionGrid::RAY_RESULT_T* hit, const cResourceCollisionGrid::RAY_T& worldRay,
                const Matrix& localToWorld, const Vec3& t0, const Vec3& t1, const Vec3& t2);
// Moves the world-space centre of a sphere of the radius out of the mesh: faces, then edges,
// then vertices, each from where the one before left it. A centre outside the mesh's box grown
// by the radius stays where it is.
void pushSphereOutOfMesh(Vec3* center, float radius, const DYNAMIC_BONE_COLLISION_T& mesh, const MODEL_NODE_T& node);

}  // namespace Vx
