/*
 * Answers ray, shape and mesh queries for an oriented box and draws it, deriving the corners from
 * mMatrix whenever they are needed. Two corner orders are in use: the mesh order goes with
 * kTriangles, kEdges and the solid draw, the plain order with the wire drawings, and mixing them
 * would connect the wrong corners. hitTest is a quick yes or no with a rough distance, castRay
 * finds the exact nearest triangle, and addCollisionShape ignores the rotation.
 */
#include "stage/cBgObjectBox.h"

#include <cstring>

#include "collision/cCollisionObb.h"
#include "combat/cAttack.h"
#include "device/Device.h"
#include "device/Draw.h"
#include "device/MainThread.h"
#include "device/RenderState.h"
#include "device/RenderTypes.h"
#include "device/TransientBuffer.h"
#include "event/cEventObject.h"
#include "graphics/iPrim.h"
#include "graphics/sCamera.h"
#include "graphics/sGraphics.h"
#include "graphics/sPrim.h"
#include "math/cAttachment.h"

using Vx::Vec3;

namespace {

constexpr int32_t kColorFormat = 4;

struct COLOR_VERTEX_T {
    float x, y, z;
    uint32_t color;
};
// The vertices are copied as raw bytes into the transient buffer, so padding or an extra field
// would break the layout.
static_assert(sizeof(COLOR_VERTEX_T) == 16);

}  // namespace

// Two triangles for each of the six faces. The winding matters, because castRay derives its normal
// from the vertex order.
const uint32_t cBgObjectBox::kTriangles[36] = {0, 1, 3, 1, 2, 3, 1, 5, 2, 5, 6, 2, 5, 4, 6, 4, 7, 6,
                                               4, 0, 7, 0, 3, 7, 4, 5, 0, 5, 1, 0, 3, 2, 7, 2, 6, 7};
const uint32_t cBgObjectBox::kEdges[24] = {0, 1, 1, 2, 2, 3, 3, 0, 4, 5, 5, 6,
                                           6, 7, 7, 4, 0, 4, 1, 5, 2, 6, 3, 7};

void cBgObjectBox::getCorners(Vec3 (&corners)[8]) const {
    Vx::transformBoxCorners(corners, mMatrix, Vec3(-kHalfSize, -kHalfSize, -kHalfSize),
                            Vec3(kHalfSize, kHalfSize, kHalfSize));
}

bool cBgObjectBox::hitTest(const Vec3& origin, const Vec3& direction, float range, float* distance) const {
    if (!isNearQuery(mPosition, origin, range)) return false;
    const Vec3 half = getHalfExtents();
    if (!Vx::rayTestOrientedBox(origin, direction, mMatrix, -half, half)) return false;
    // This is the distance to the box's centre, not to the surface that was hit: a ray from 500
    // units away reports 500 even if the near face is at 400.
    if (distance) *distance = Vec3::length(origin - mPosition);
    return true;
}

bool cBgObjectBox::castRay(const Vec3& origin, const Vec3& direction, float length,
                           Vx::cResourceCollisionGrid::RAY_RESULT_T& result) {
    if (!isActive() || !isNearQuery(mPosition, origin, length)) return false;
    Vec3 corners[8];
    Vx::transformBoxCornersForMesh(corners, mMatrix, Vec3(-kHalfSize, -kHalfSize, -kHalfSize),
                                   Vec3(kHalfSize, kHalfSize, kHalfSize));
    int best = -1;
    float nearest = 0.0f;
    for (int i = 0; i < 12; ++i) {
        float t = 0.0f;
        const Vec3& a = corners[kTriangles[i * 3]];
        const Vec3& b = corners[kTriangles[i * 3 + 1]];
        const Vec3& c = corners[kTriangles[i * 3 + 2]];
        // The best < 0 test lets the first hit in whatever its distance; after that a triangle has
        // to be strictly nearer.
        if (Vx::rayTestTriangle(origin, direction, a, b, c, &t) && (best < 0 || t < nearest)) {
            best = i;
            nearest = t;
        }
    }
    // result carries the nearest hit so far in and out, so the caller must set mDistance before
    // the first object. A farther or equal hit returns false and leaves result untouched.
    if (best < 0 || !(nearest < result.mDistance)) return false;
    const Vec3& c0 = corners[kTriangles[best * 3]];
    const Vec3& c1 = corners[kTriangles[best * 3 + 1]];
    const Vec3& c2 = corners[kTriangles[best * 3 + 2]];
    result.mDistance = nearest;
    result.mPosition = origin + direction * nearest;
    result.mNormal = Vec3::normalize(Vec3::cross(c1 - c0, c2 - c1));
    result.mVertices[0] = c0;
    result.mVertices[1] = c1;
    result.mVertices[2] = c2;
    result.mpObject = this;
    return true;
}

void cBgObjectBox::enumCollisionInternal(std::vector<Vec3>& vertices, std::vector<uint32_t>* triangles,
                                         std::vector<uint32_t>* edges) const {
    // Taken before the corners are appended, so the indices point at this box's own vertices: with
    // 16 already in the list, local index 3 becomes 19.
    const uint32_t base = static_cast<uint32_t>(vertices.size());
    Vec3 corners[8];
    Vx::transformBoxCornersForMesh(corners, mMatrix, Vec3(-kHalfSize, -kHalfSize, -kHalfSize),
                                   Vec3(kHalfSize, kHalfSize, kHalfSize));
    vertices.insert(vertices.end(), std::begin(corners), std::end(corners));
    if (triangles) {
        for (uint32_t index : kTriangles) triangles->push_back(index + base);
    }
    if (edges) {
        for (uint32_t index : kEdges) edges->push_back(index + base);
    }
}

bool cBgObjectBox::addCollisionShape(const cAttack& attack, EVENT_HIT_T* result) const {
    // Shape queries see the box along the world axes, whatever its rotation.
    const Vx::cAttachment at =
        Vec3::lengthSq(mPosition) >= 1e-5f ? Vx::cAttachment(mPosition) : Vx::cAttachment();
    Vx::cCollisionObb box;
    const Vec3 half = getHalfExtents();
    // The attachment holds just the position, so the scale has to come in through the half
    // extents.
    box.setBox(at, -half, half);
    Vx::iCollision::HIT_T hit;
    if (!attack.testCollision(box, &hit)) return false;
    if (result) result->mDepth = hit.mDepth;
    return true;
}

std::unique_ptr<cEventObject> cBgObjectBox::createEventVolume() {
    // The event box gets the plain 100-unit half size; mScale is not applied here.
    return std::make_unique<cEventBox>(this, cEventObject::OWNER_BG, Vec3(kHalfSize, kHalfSize, kHalfSize));
}

void cBgObjectBox::drawDebug() {
    drawDebugLabel(mPosition);
    Vx::sPrim* prims = Vx::sPrim::get();
    const Vx::sCamera* cameras = Vx::sCamera::get();
    if (!prims || !cameras) return;
    Vx::cPrimBoxWire wire;
    Vx::transformBoxCorners(wire.mCorners, mMatrix, Vec3(-kHalfSize, -kHalfSize, -kHalfSize),
                            Vec3(kHalfSize, kHalfSize, kHalfSize));
    wire.mColor = Vx::Color(0xFF00FFFFu);
    prims->addPrimBoxWire(wire, 0, cameras->getCameraMask());
}

void cBgObjectBox::setupDefaultDraw() {
    Vx::sGraphics* graphics = Vx::sGraphics::get();
    if (!graphics) return;
    Zarnik::setDepthStencilState(3);
    Zarnik::setRasterizerState(2);
    const Vx::sGraphics::PARAM_T param;
    // The shader kind returned here is needed by setShaderParams, which fixes the order of the two
    // calls.
    const int32_t kind = graphics->setTextureShader(0, nullptr, param);
    graphics->setShaderParams(kind, false, param);
}

void cBgObjectBox::draw(uint8_t layer) {
    if (layer != 0 && layer != 2) return;
    if (!Zarnik::hasGpuContext() || !Vx::sGraphics::get()) return;
    const Vx::sPrim* prims = Vx::sPrim::get();
    // An object with event components is drawn as lines. This choice also decides the index
    // buffer, the corner order, the index count and the topology below, and these must agree.
    const bool wire = mpEventObject && !mpEventObject->mComponents.empty();
    const auto& indices = prims ? (wire ? prims->getWireBoxIndices() : prims->getSolidBoxIndices()) : nullptr;
    if (!indices) return;
    setupDefaultDraw();
    Vec3 corners[8];
    const Vec3 lo(-kHalfSize, -kHalfSize, -kHalfSize), hi(kHalfSize, kHalfSize, kHalfSize);
    if (wire) {
        Vx::transformBoxCorners(corners, mMatrix, lo, hi);
    } else {
        Vx::transformBoxCornersForMesh(corners, mMatrix, lo, hi);
    }
    COLOR_VERTEX_T vertices[8];
    for (int i = 0; i < 8; ++i) vertices[i] = {corners[i].x, corners[i].y, corners[i].z, kGrey};
    void* room = Zarnik::allocVertices(kColorFormat, 8);
    if (!room) return;
    std::memcpy(room, vertices, sizeof(vertices));
    // The copy has to be finished and the ring unmapped before the draw reads the vertices.
    Zarnik::getTransientRing(Zarnik::CTransientRing::KIND_VERTEX)->unmap();
    Zarnik::bindIndexBuffer(indices.get(), 0);
    // Twelve edges of 2 indices make 24, and twelve triangles of 3 make 36.
    Zarnik::drawIndexed(wire ? 24 : 36, wire ? Zarnik::TOPOLOGY_LINE_LIST : Zarnik::TOPOLOGY_TRIANGLE_LIST);
}
