#include "collision/RaycastCollisionMesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "collision/cCollisionGridWriter.h"

namespace {

using Grid = Vx::cResourceCollisionGrid;
using Mesh = Vx::DYNAMIC_BONE_COLLISION_T;
using yoha::tools::CollisionMeshDesc;

void expectNear(const Vx::Vec3& a, const Vx::Vec3& b, float tolerance = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// A written mesh image, kept in 8-byte aligned storage and used in place.
class MeshImage {
public:
    explicit MeshImage(const CollisionMeshDesc& desc) {
        const std::vector<uint8_t> bytes = yoha::tools::writeCollisionMesh(desc);
        mStorage.resize((bytes.size() + 7) / 8);
        std::memcpy(mStorage.data(), bytes.data(), bytes.size());
    }
    const Mesh& mesh() const { return *reinterpret_cast<const Mesh*>(mStorage.data()); }

private:
    std::vector<uint64_t> mStorage;
};

Vx::MODEL_NODE_T nodeOf(const Vx::Matrix& localToWorld) {
    return {localToWorld, Vx::inverseMatrix(localToWorld)};
}

Vx::Matrix translation(float x, float y, float z) {
    Vx::Matrix m;
    m.r3 = Vx::Vec4(x, y, z, 1);
    return m;
}

// Two squares facing -z (towards a ray going +z from the origin), at z = near and z = far,
// each 20 units wide around the z axis; the near one first unless swapped.
CollisionMeshDesc twoSquares(float near, float far, bool swap) {
    CollisionMeshDesc desc;
    for (const float z : {near, far}) {
        const uint16_t base = static_cast<uint16_t>(desc.vertices.size());
        desc.vertices.insert(desc.vertices.end(), {{-10, -10, z}, {10, -10, z}, {-10, 10, z}, {10, 10, z}});
        // (0, 2, 1) and (1, 2, 3): normals (t1 - t0) x (t2 - t0) along -z.
        desc.triangles.insert(desc.triangles.end(), {base, uint16_t(base + 2), uint16_t(base + 1), uint16_t(base + 1),
                                                      uint16_t(base + 2), uint16_t(base + 3)});
    }
    if (swap) {
        std::rotate(desc.triangles.begin(), desc.triangles.begin() + 6, desc.triangles.end());
    }
    return desc;
}

// The same triangles as a plain list of three vertices each.
std::vector<Vx::Vec3> plainList(const CollisionMeshDesc& desc) {
    std::vector<Vx::Vec3> list;
    for (const uint16_t index : desc.triangles) list.push_back(desc.vertices[index]);
    return list;
}

struct Query {
    Vx::Vec3 origin, direction;
    float maxDistance;
};

// Runs both ray tests with identity matrices and checks they agree.
Grid::RAY_RESULT_T castBoth(const CollisionMeshDesc& desc, const Query& q, const Vx::MODEL_NODE_T& node,
                            const Vx::Matrix& model = Vx::Matrix::identity) {
    const MeshImage image(desc);
    const Vx::Matrix inverse = Vx::inverseMatrix(model);
    const Grid::RAY_T ray{q.origin, q.direction};
    Grid::RAY_RESULT_T indexed;
    indexed.mpObject = &indexed;  // cleared by the test
    const bool hitIndexed = Vx::raycastCollisionMesh(&indexed, ray, image.mesh(), node, model, inverse, q.maxDistance);
    const std::vector<Vx::Vec3> list = plainList(desc);
    Grid::RAY_RESULT_T plain;
    const bool hitPlain = Vx::raycastTriangleList(&plain, ray, list.data(), static_cast<uint32_t>(list.size()), node,
                                                  model, inverse, q.maxDistance);
    EXPECT_EQ(hitIndexed, hitPlain);
    EXPECT_EQ(indexed.mDistance, plain.mDistance);
    EXPECT_EQ(indexed.mpObject, nullptr);
    EXPECT_EQ(hitIndexed, indexed.mDistance != Grid::kNoHit);
    return indexed;
}

TEST(RaycastCollisionMesh, NearestFrontFaceBelowTheMaximum) {
    struct Case {
        const char* name;
        Query query;
        float distance;
    };
    const Case cases[] = {
        {"the nearer of two", {{1, 2, 0}, {0, 0, 1}, 1000}, 10},
        {"directions scale distances", {{1, 2, 0}, {0, 0, 4}, 1000}, 2.5f},
        {"between the two", {{1, 2, 15}, {0, 0, 1}, 1000}, 5},
        {"back faces", {{1, 2, 50}, {0, 0, -1}, 1000}, Grid::kNoHit},
        {"parallel", {{-50, 0, 10}, {1, 0, 0}, 1000}, Grid::kNoHit},
        {"maximum short of the nearest", {{1, 2, 0}, {0, 0, 1}, 9.5f}, Grid::kNoHit},
        {"maximum exactly at the nearest", {{1, 2, 0}, {0, 0, 1}, 10}, Grid::kNoHit},
        {"maximum between the two", {{1, 2, 0}, {0, 0, 1}, 10.5f}, 10},
        {"beside the squares", {{30, 0, 0}, {0, 0, 1}, 1000}, Grid::kNoHit},
    };
    for (const bool swap : {false, true}) {
        const CollisionMeshDesc desc = twoSquares(10, 20, swap);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (swap ? ", far first" : ""));
            const Grid::RAY_RESULT_T hit = castBoth(desc, c.query, nodeOf(Vx::Matrix::identity));
            EXPECT_EQ(hit.mDistance, c.distance);
            if (c.distance == Grid::kNoHit) continue;
            expectNear(hit.mPosition, c.query.origin + c.query.direction * c.distance);
            expectNear(hit.mNormal, {0, 0, -1});
        }
    }
    // A trailing group of fewer than three vertices is no triangle.
    const CollisionMeshDesc desc = twoSquares(10, 20, false);
    std::vector<Vx::Vec3> list = plainList(desc);
    list.resize(2);
    Grid::RAY_RESULT_T hit;
    EXPECT_FALSE(Vx::raycastTriangleList(&hit, {{1, 2, 0}, {0, 0, 1}}, list.data(), 2, nodeOf(Vx::Matrix::identity),
                                         Vx::Matrix::identity, Vx::Matrix::identity, 1000));
}

TEST(RaycastCollisionMesh, TurnedMovedNodeAndModelGiveTheWorldHit) {
    const CollisionMeshDesc desc = twoSquares(10, 20, false);
    // The node turned 90 degrees about y and moved; the model scaled unevenly, turned about x and moved.
    const Vx::Matrix nodeMatrix =
        Vx::Matrix::multiply(Vx::Matrix::fromAxisAngle({0, 1, 0}, 1.5707964f), translation(3, -2, 7));
    Vx::Matrix scale;
    scale.r0.x = 2.0f;
    scale.r2.z = 0.5f;
    const Vx::Matrix model = Vx::Matrix::multiply(
        Vx::Matrix::multiply(scale, Vx::Matrix::fromAxisAngle({1, 0, 0}, 0.6f)), translation(-40, 15, 100));
    const Vx::Matrix localToWorld = Vx::Matrix::multiply(nodeMatrix, model);

    // Aim at the near square's local point (4, -3, 10) from local (4, -3, -5), in world space.
    const Vx::Vec3 from = Vx::Vec3::transform({4, -3, -5}, localToWorld);
    const Vx::Vec3 to = Vx::Vec3::transform({4, -3, 10}, localToWorld);
    const Vx::Vec3 direction = Vx::Vec3::normalize(to - from);
    const float expected = Vx::Vec3::distance(to, from);
    const Grid::RAY_RESULT_T hit = castBoth(desc, {from, direction, 1e6f}, nodeOf(nodeMatrix), model);
    EXPECT_NEAR(hit.mDistance, expected, 1e-3f);
    expectNear(hit.mPosition, to);
    // The hit triangle's vertices in world space, and its unit normal against the ray.
    for (const Vx::Vec3& v : hit.mVertices) {
        bool found = false;
        for (int i = 0; i < 4; ++i) {
            found |= Vx::Vec3::distance(v, Vx::Vec3::transform(desc.vertices[i], localToWorld)) < 1e-3f;
        }
        EXPECT_TRUE(found);
    }
    EXPECT_NEAR(Vx::Vec3::length(hit.mNormal), 1.0f, 1e-5f);
    EXPECT_LT(Vx::Vec3::dot(hit.mNormal, direction), 0.0f);
    const Vx::Vec3 worldNormal = Vx::Vec3::normalize(
        Vx::Vec3::cross(hit.mVertices[1] - hit.mVertices[0], hit.mVertices[2] - hit.mVertices[0]));
    expectNear(hit.mNormal, worldNormal, 1e-4f);
}

TEST(RaycastCollisionMesh, FillRayHitKeepsAZeroNormal) {
    Grid::RAY_RESULT_T hit;
    hit.mDistance = 4.0f;
    Vx::fillRayHit(&hit, {{1, 1, 1}, {0, 0, 2}}, translation(10, 0, 0), {0, 0, 0}, {1, 0, 0}, {2, 0, 0});
    expectNear(hit.mPosition, {1, 1, 9});
    expectNear(hit.mVertices[2], {12, 0, 0});
    EXPECT_TRUE(hit.mNormal == Vx::Vec3());
}

// A square 20 wide in the plane z = 0 facing +z (x and y from -10 to 10), as a mesh with its
// four outer edges and corners.
CollisionMeshDesc facingUp() {
    CollisionMeshDesc desc;
    desc.vertices = {{-10, -10, 0}, {10, -10, 0}, {-10, 10, 0}, {10, 10, 0}};
    desc.triangles = {0, 1, 2, 1, 3, 2};
    desc.edges = {0, 1, 1, 3, 3, 2, 2, 0};
    return desc;
}

TEST(RaycastCollisionMesh, SphereIsPushedOutOfTheMesh) {
    const Vx::Matrix nodeMatrix = translation(100, 50, -20);
    const float r = 2.0f;
    const float side = r / std::sqrt(2.0f);
    struct Case {
        const char* name;
        Vx::Vec3 local;  // the centre in the mesh's space
        Vx::Vec3 pushed;
    };
    const Case cases[] = {
        {"just behind the face", {3, 4, -0.5f}, {3, 4, r}},
        {"in front within the radius", {3, 4, 0.5f}, {3, 4, r}},
        {"in front beyond the radius", {3, 4, 2.5f}, {3, 4, 2.5f}},
        {"on the face", {3, 4, 0}, {3, 4, r}},
        // Outside the face's edges: the edge x = 10 pushes it to the radius.
        {"beside an edge", {11, 0, -1}, {10 + side, 0, -side}},
        {"on an edge", {10, 0, 0}, {10, 0, 0}},
        // Beyond both edges of a corner: the corner pushes it.
        {"beside a corner", {11, 11, 1}, Vx::Vec3(10, 10, 0) + Vx::Vec3::normalize({1, 1, 1}) * r},
        {"on a corner", {10, 10, 0}, {10, 10, 0}},
    };
    const MeshImage image(facingUp());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Vx::Vec3 center = Vx::Vec3::transform(c.local, nodeMatrix);
        Vx::pushSphereOutOfMesh(&center, r, image.mesh(), nodeOf(nodeMatrix));
        expectNear(center, Vx::Vec3::transform(c.pushed, nodeMatrix));
    }
}

TEST(RaycastCollisionMesh, CentreOutsideTheGrownBoxIsNeverMoved) {
    // The record's box is smaller than the mesh: only centres within it grown by the radius are
    // looked at, however near the geometry.
    CollisionMeshDesc desc = facingUp();
    desc.hasBox = true;
    desc.boxMin = Vx::Vec3(-5, -5, -1);
    desc.boxMax = Vx::Vec3(5, 5, 1);
    const MeshImage image(desc);
    const Vx::MODEL_NODE_T node = nodeOf(Vx::Matrix::identity);
    struct Case {
        const char* name;
        Vx::Vec3 center;
        bool moved;
    };
    const Case cases[] = {
        {"past x", {7.01f, 0, 0.5f}, false},
        {"past a corner", {7.5f, 7.5f, 0.5f}, false},
        {"past z", {0, 0, 3.01f}, false},
        {"on the grown bound", {7, 7, 0.5f}, true},
        {"inside", {1, 2, 0.5f}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Vx::Vec3 center = c.center;
        Vx::pushSphereOutOfMesh(&center, 2.0f, image.mesh(), node);
        EXPECT_EQ(!(center == c.center), c.moved);
    }
}

TEST(RaycastCollisionMesh, WriterLaysOutTheRecord) {
    CollisionMeshDesc desc = twoSquares(10, 20, false);
    desc.node = 7;
    desc.edges = {0, 1, 6, 7};
    const MeshImage image(desc);
    const Mesh& mesh = image.mesh();
    EXPECT_EQ(mesh.mNode, 7u);
    EXPECT_EQ(mesh.getVertexCount(), 8u);
    EXPECT_EQ(mesh.getTriangleCount(), 4u);
    EXPECT_EQ(mesh.getEdgeCount(), 2u);
    EXPECT_EQ(mesh.mVertices.mOffset, 144 - 24);
    uint16_t edge[2];
    mesh.getEdge(1, edge);
    EXPECT_EQ(edge[0], 6);
    EXPECT_EQ(edge[1], 7);
    EXPECT_TRUE(mesh.getVertex(7) == Vx::Vec3(10, 10, 20));
    EXPECT_TRUE(mesh.mBoxMin == Vx::Vec3(-10, -10, 10));
    EXPECT_TRUE(mesh.mBoxMax == Vx::Vec3(10, 10, 20));
}

}  // namespace
