/*
 * Casts rays against triangle lists and indexed collision meshes, and pushes spheres out of such
 * meshes. A ray is taken into the node's space once, tested against each triangle there, and only
 * the nearest hit is converted back to world space. Both ray entry points share one loop and
 * differ only in how they fetch a triangle's vertices. The sphere push also works in node space,
 * handling faces, then edges, then vertices, each step starting from the centre the last one left.
 */
#include "collision/RaycastCollisionMesh.h"

#include <cmath>

#include "collision/Aabb.h"

namespace Vx {

namespace {

using RAY_RESULT_T = cResourceCollisionGrid::RAY_RESULT_T;
using RAY_T = cResourceCollisionGrid::RAY_T;

// A point through the matrix with the divide by w.
Vec3 transformHomogeneous(const Vec3& p, const Matrix& m) {
    const float x = p.x * m.r0.x + p.y * m.r1.x + p.z * m.r2.x + m.r3.x;
    const float y = p.x * m.r0.y + p.y * m.r1.y + p.z * m.r2.y + m.r3.y;
    const float z = p.x * m.r0.z + p.y * m.r1.z + p.z * m.r2.z + m.r3.z;
    // w is 1 when the matrix's fourth column is 0, 0, 0, 1, and the divide then changes nothing.
    const float w = p.x * m.r0.w + p.y * m.r1.w + p.z * m.r2.w + m.r3.w;
    return Vec3(x, y, z) / w;
}

// Undoes the model matrix first and the node matrix second, the reverse of the order used to place
// the mesh. The direction is not normalised, so a distance found here also holds for the world
// ray: under a model scale of 2, direction length 1 becomes 0.5 and a gap of 10 becomes 5, so t is
// 10 in both spaces.
RAY_T toLocal(const RAY_T& ray, const MODEL_NODE_T& node, const Matrix& inverseModel) {
    RAY_T local;
    local.mOrigin = Vec3::transform(Vec3::transform(ray.mOrigin, inverseModel), node.mWorldToLocal);
    local.mDirection =
        Vec3::transformNormal(Vec3::transformNormal(ray.mDirection, inverseModel), node.mWorldToLocal);
    return local;
}

// Runs the ray over count triangles whose vertices getTriangle gives, keeping the nearest.
template <class GetTriangle>
bool raycastTriangles(RAY_RESULT_T* hit, const RAY_T& ray, uint32_t count, GetTriangle&& getTriangle,
                      const MODEL_NODE_T& node, const Matrix& model, const Matrix& inverseModel, float maxDistance) {
    // Cleared first so that a miss reports no object and kNoHit; the other fields keep their old
    // values. mpObject stays null on a hit too.
    hit->mpObject = nullptr;
    hit->mDistance = cResourceCollisionGrid::kNoHit;
    const RAY_T local = toLocal(ray, node, inverseModel);
    float best = maxDistance;
    bool found = false;
    Vec3 bestTriangle[3];
    for (uint32_t i = 0; i < count; ++i) {
        Vec3 t[3];
        getTriangle(i, t);
        float distance;
        // Passing best as the far limit shrinks the range with each hit, so any later hit is
        // strictly nearer and no separate comparison is needed.
        if (intersectRayTriangle(t[0], t[1], t[2], local.mOrigin, local.mDirection, &distance, best)) {
            best = distance;
            found = true;
            for (int k = 0; k < 3; ++k) bestTriangle[k] = t[k];
        }
    }
    if (!found) return false;
    // Must be set before fillRayHit, which reads it to place the hit position.
    hit->mDistance = best;
    fillRayHit(hit, ray, Matrix::multiply(node.mLocalToWorld, model), bestTriangle[0], bestTriangle[1],
               bestTriangle[2]);
    return true;
}

}  // namespace

bool raycastTriangleList(RAY_RESULT_T* hit, const RAY_T& ray, const Vec3* vertices, uint32_t vertexCount,
                         const MODEL_NODE_T& node, const Matrix& model, const Matrix& inverseModel,
                         float maxDistance) {
    const auto getTriangle = [&](uint32_t i, Vec3 t[3]) {
        for (int k = 0; k < 3; ++k) t[k] = vertices[i * 3 + k];
    };
    // Vertices left over after the last full triple are ignored: 8 vertices make two triangles.
    return raycastTriangles(hit, ray, vertexCount / 3, getTriangle, node, model, inverseModel, maxDistance);
}

// The caller chooses the node; the mesh's own mNode is not read here.
bool raycastCollisionMesh(RAY_RESULT_T* hit, const RAY_T& ray, const DYNAMIC_BONE_COLLISION_T& mesh,
                          const MODEL_NODE_T& node, const Matrix& model, const Matrix& inverseModel,
                          float maxDistance) {
    const auto getTriangle = [&](uint32_t i, Vec3 t[3]) {
        uint16_t index[3];
        mesh.getTriangle(i, index);
        for (int k = 0; k < 3; ++k) t[k] = mesh.getVertex(index[k]);
    };
    return raycastTriangles(hit, ray, mesh.getTriangleCount(), getTriangle, node, model, inverseModel, maxDistance);
}

void fillRayHit(RAY_RESULT_T* hit, const RAY_T& worldRay, const Matrix& localToWorld, const Vec3& t0, const Vec3& t1,
                const Vec3& t2) {
    hit->mVertices[0] = Vec3::transform(t0, localToWorld);
    hit->mVertices[1] = Vec3::transform(t1, localToWorld);
    hit->mVertices[2] = Vec3::transform(t2, localToWorld);
    hit->mPosition = worldRay.mOrigin + worldRay.mDirection * hit->mDistance;
    const Vec3 normal = Vec3::cross(t1 - t0, t2 - t0);
    const Matrix inverse = inverseMatrix(localToWorld);
    const auto row = [](const Vec4& r) { return Vec3(r.x, r.y, r.z); };
    // Dotting with the rows of the inverse applies its transpose, which keeps the normal
    // perpendicular under uneven scale. With x scaled by 2, normal (1,1,0) becomes (0.5,1,0),
    // still at right angles to the edge (1,-1,0), now (2,-1,0).
    hit->mNormal = Vec3::normalize(
        Vec3(Vec3::dot(normal, row(inverse.r0)), Vec3::dot(normal, row(inverse.r1)), Vec3::dot(normal, row(inverse.r2))));
}

// Only the node's matrices are used, with no model matrix, so the centre must be in the space
// mLocalToWorld leads to. The radius is applied as given in node space.
void pushSphereOutOfMesh(Vec3* center, float radius, const DYNAMIC_BONE_COLLISION_T& mesh, const MODEL_NODE_T& node) {
    Vec3 p = transformHomogeneous(*center, node.mWorldToLocal);
    const Vec3& lo = mesh.mBoxMin;
    const Vec3& hi = mesh.mBoxMax;
    // Tests the mesh's box grown by the radius. Outside it, or with a NaN centre, the centre is
    // left untouched.
    if (!(p.x >= lo.x - radius && p.x <= hi.x + radius && p.y >= lo.y - radius && p.y <= hi.y + radius &&
          p.z >= lo.z - radius && p.z <= hi.z + radius)) {
        return;
    }
    const float radiusSq = radius * radius;

    for (uint32_t i = 0; i < mesh.getTriangleCount(); ++i) {
        uint16_t index[3];
        mesh.getTriangle(i, index);
        const Vec3 a = mesh.getVertex(index[0]);
        const Vec3 b = mesh.getVertex(index[1]);
        const Vec3 c = mesh.getVertex(index[2]);
        const Vec3 e1 = b - a;
        const Vec3 e2 = c - b;
        const Vec3 n = Vec3::cross(e1, e2);
        const float d = Vec3::dot(p - a, n);
        const float nSq = Vec3::lengthSq(n);
        // Compares squares to put off the square root: d / |n| is the signed distance to the
        // plane, and centres on both sides of it pass.
        if (!(d * d <= nSq * radiusSq)) continue;
        // Each cross product points out of the triangle across one edge, so the centre is over the
        // face when all three dots are negative. A triangle with no area gives zeros and is
        // skipped here, before the division by length.
        if (!(Vec3::dot(Vec3::cross(e1, n), p - a) < 0.0f && Vec3::dot(Vec3::cross(e2, n), p - b) < 0.0f &&
              Vec3::dot(Vec3::cross(a - c, n), p - c) < 0.0f)) {
            continue;
        }
        const float length = std::sqrt(nSq);
        // Moves the centre to exactly one radius on the normal's side, even from behind. With
        // length 2 and radius 1, d = 1 moves it by 0.5 and d = -1 by 1.5.
        p += n * ((radius - d / length) / length);
    }
    for (uint32_t i = 0; i < mesh.getEdgeCount(); ++i) {
        uint16_t index[2];
        mesh.getEdge(i, index);
        const Vec3 a = mesh.getVertex(index[0]);
        const Vec3 e = mesh.getVertex(index[1]) - a;
        const float eSq = Vec3::lengthSq(e);
        if (eSq == 0.0f) continue;  // a point, left to the vertex step
        const float f = Vec3::dot(p - a, e);
        // f / eSq is the position along the edge from 0 to 1; beyond either end the vertex step
        // takes over. With e = (2,0,0) and p - a = (1,0.5,0), f is 2, eSq is 4 and q is the
        // midpoint.
        if (!(f >= 0.0f && f <= eSq)) continue;
        const Vec3 q = a + e * (f / eSq);
        if (Vec3::lengthSq(p - q) <= radiusSq) p = q + Vec3::normalize(p - q) * radius;
    }
    // Catches corners that the centre is neither over a face nor alongside an edge of, pushing
    // straight away from the vertex.
    for (uint32_t i = 0; i < mesh.getVertexCount(); ++i) {
        const Vec3 v = mesh.getVertex(i);
        if (Vec3::lengthSq(p - v) <= radiusSq) p = v + Vec3::normalize(p - v) * radius;
    }
    *center = transformHomogeneous(p, node.mLocalToWorld);
}

}  // namespace Vx
