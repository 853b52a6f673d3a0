/*
 * Implements a flat square stage object that can be drawn, picked, ray cast, exported as collision
 * and tested against attacks. Its local corners are transformed by the matrix into one shared
 * cache, which bounds, ray tests, collision export and drawing read without recomputing it. The
 * geometry update therefore has to run after a matrix change and before any of these. The attack
 * test, event volume and debug shape skip the cache and work from position, scale or matrix.
 * Water, when present, takes over the visible surface, and otherwise a material, zone or event
 * look is chosen at draw time.
 */
#include "stage/cBgObjectPlane.h"

#include <cmath>
#include <cstring>

#include "collision/Aabb.h"
#include "collision/cCollisionPlane.h"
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
#include "stage/iBoMaterial.h"
#include "system/JsonGetters.h"
#include "system/JsonWriter.h"
#include "system/sLogger.h"
#include "system/sTimer.h"

using Vx::Vec3;

namespace {

constexpr int32_t kColorFormat = 4;
constexpr const char* kInfWarning =
    "cBgObjectPlane::enumCollisionInternal: CollisionInf not compatible Left and Right";

Vec3 row(const Vx::Vec4& r) {
    return {r.x, r.y, r.z};
}

// Four corners through transient memory, drawn through a transient index list.
void drawCorners(const BG_COLOR_VERTEX_T (&vertices)[4], const uint16_t* indices, uint32_t count,
                 int32_t topology) {
    // The vertex and index allocations can each come back null, in which case the draw is dropped
    // for this call. Each ring is unmapped once its copy is done and before the draw is issued.
    void* room = Zarnik::allocVertices(kColorFormat, 4);
    if (!room) return;
    std::memcpy(room, vertices, sizeof(vertices));
    Zarnik::getTransientRing(Zarnik::CTransientRing::KIND_VERTEX)->unmap();
    void* list = Zarnik::allocIndices(count);
    if (!list) return;
    std::memcpy(list, indices, count * sizeof(uint16_t));
    Zarnik::getTransientRing(Zarnik::CTransientRing::KIND_INDEX)->unmap();
    Zarnik::drawIndexed(count, topology);
}

}  // namespace

// Without a graphics instance no state is touched. The shader kind returned by setTextureShader is
// what setShaderParams needs, so the two calls have to stay in this order.
void setupBgObjectDraw(uint8_t depthState, uint8_t rasterizerState, bool translucent) {
    Vx::sGraphics* graphics = Vx::sGraphics::get();
    if (!graphics) return;
    Zarnik::setDepthStencilState(depthState);
    Zarnik::setRasterizerState(rasterizerState);
    const Vx::sGraphics::PARAM_T param;
    // Mode 2 of the blend table is the alpha blend; 0 writes opaque.
    const int32_t kind = graphics->setTextureShader(translucent ? 2 : 0, nullptr, param);
    graphics->setShaderParams(kind, false, param);
}

void cBgObjectPlane::updateTransform() {
    // Sampled before the base call, which may clear the flag; the water then follows only those
    // updates that began dirty.
    const bool dirty = mbDirty;
    iBgObject::updateTransform();
    if (dirty) mWater.update();
}

void cBgObjectPlane::updateGeometry() {
    // The corner order is a contract: 0 and 3 lie on local -x, 1 and 2 on local +x. The ray tests,
    // the side stretching and the index lists all rely on it.
    static const Vec3 kLocal[4] = {Vec3(-kHalfSize, 0, kHalfSize), Vec3(kHalfSize, 0, kHalfSize),
                                   Vec3(kHalfSize, 0, -kHalfSize), Vec3(-kHalfSize, 0, -kHalfSize)};
    for (int i = 0; i < 4; ++i) mPlaneCorners[i] = Vec3::transform(kLocal[i], mMatrix);
}

bool cBgObjectPlane::getPlaneCorners(Vec3 (&corners)[4]) const {
    for (int i = 0; i < 4; ++i) corners[i] = mPlaneCorners[i];
    return true;
}

Vx::Aabb cBgObjectPlane::getAabb() const {
    Vx::Aabb box;
    Vx::Aabb::extend(&box, mPlaneCorners, 4);
    return box;
}

// These are corners of the axis-aligned box, not of the plane: for a square turned 45 degrees
// about y they lie outside its surface.
void cBgObjectPlane::getCorners(Vec3 (&corners)[8]) const {
    // Round the bottom face through +x then +z, then the top face likewise.
    const Vx::Aabb box = getAabb();
    const Vec3& lo = box.mMin;
    const Vec3& hi = box.mMax;
    corners[0] = Vec3(lo.x, lo.y, lo.z);
    corners[1] = Vec3(hi.x, lo.y, lo.z);
    corners[2] = Vec3(hi.x, lo.y, hi.z);
    corners[3] = Vec3(lo.x, lo.y, hi.z);
    corners[4] = Vec3(lo.x, hi.y, lo.z);
    corners[5] = Vec3(hi.x, hi.y, lo.z);
    corners[6] = Vec3(hi.x, hi.y, hi.z);
    corners[7] = Vec3(lo.x, hi.y, hi.z);
}

bool cBgObjectPlane::hitTest(const Vec3& origin, const Vec3& direction, float range, float* distance) const {
    if (!isNearQuery(mPosition, origin, range)) return false;
    const Vec3* c = mPlaneCorners;
    // The two triangles share the diagonal 1-3 and together cover the square. The second is tried
    // only when the first misses.
    return Vx::rayTestTriangle(origin, direction, c[0], c[1], c[3], distance) ||
           Vx::rayTestTriangle(origin, direction, c[1], c[2], c[3], distance);
}

bool cBgObjectPlane::castRay(const Vec3& origin, const Vec3& direction, float length,
                             Vx::cResourceCollisionGrid::RAY_RESULT_T& result) {
    return castRayAny(origin, direction, length, false, result);
}

bool cBgObjectPlane::castRayQuery(const Vec3& origin, const Vec3& direction, float length, uint8_t flags,
                                  Vx::cResourceCollisionGrid::RAY_RESULT_T& result) {
    return castRayAny(origin, direction, length, (flags & RAY_QUERY_INACTIVE) != 0, result);
}

// On entry result.mDistance must hold the farthest distance still wanted, since only a nearer hit
// is written. One result can thus be passed over several objects to end with the closest; on false
// it is unchanged.
bool cBgObjectPlane::castRayAny(const Vec3& origin, const Vec3& direction, float length, bool inactive,
                                Vx::cResourceCollisionGrid::RAY_RESULT_T& result) {
    if (!inactive && !isActive()) return false;
    if (!isNearQuery(mPosition, origin, length)) return false;
    const Vec3* c = mPlaneCorners;
    const Vec3 triangles[2][3] = {{c[0], c[1], c[3]}, {c[1], c[2], c[3]}};
    for (const auto& t : triangles) {
        float distance = 0.0f;
        if (!Vx::rayTestTriangle(origin, direction, t[0], t[1], t[2], &distance)) continue;
        // Strictly nearer wins: with 12.5 already stored, a hit at 12.5 is passed over and one at
        // 12.0 replaces it. The negated form also rejects a NaN distance.
        if (!(distance < result.mDistance)) continue;
        result.mDistance = distance;
        result.mPosition = origin + direction * distance;
        // The matrix's second row serves both triangles, whichever side the ray comes from.
        result.mNormal = row(mMatrix.r1);
        for (int i = 0; i < 3; ++i) result.mVertices[i] = t[i];
        result.mpObject = this;
        // Both triangles lie in one plane, so the other one could not give a nearer hit.
        return true;
    }
    return false;
}

// Packs the endless sides into bits: 1 for +x, 2 for -x, 4 for up, 8 for down. With the
// scroll-limit option, either the left or the right attribute opens both x sides, so
// ATTR_SCROLL_LIMIT_L alone yields 0x3. When mCollisionInf is zero the attributes are ignored.
uint8_t cBgObjectPlane::getInfiniteSides() const {
    if (mCollisionInf == 0) return 0;
    const bool followX = (mCollisionInf & COLLISION_INF_SCROLL_LIMITS) &&
                         (mAttribute & (ATTR_SCROLL_LIMIT_L | ATTR_SCROLL_LIMIT_R));
    const bool followY = (mCollisionInf & COLLISION_INF_SCROLL_LIMITS) &&
                         (mAttribute & (ATTR_SCROLL_LIMIT_U | ATTR_SCROLL_LIMIT_D));
    uint8_t sides = 0;
    if ((mCollisionInf & COLLISION_INF_PLUS_X) || followX) sides |= 0x1;
    if ((mCollisionInf & COLLISION_INF_MINUS_X) || followX) sides |= 0x2;
    if ((mCollisionInf & COLLISION_INF_UP) || followY) sides |= 0x4;
    if ((mCollisionInf & COLLISION_INF_DOWN) || followY) sides |= 0x8;
    return sides;
}

void cBgObjectPlane::enumCollisionInternal(std::vector<Vec3>& vertices, std::vector<uint32_t>* triangles,
                                           std::vector<uint32_t>* edges) const {
    // A copy is stretched, so the cached corners used for drawing and ray tests keep their real
    // size.
    Vec3 c[4] = {mPlaneCorners[0], mPlaneCorners[1], mPlaneCorners[2], mPlaneCorners[3]};
    if (const uint8_t sides = getInfiniteSides()) {
        // Sides along x, with x turned so that it never points down: a tilted plane keeps its
        // "+x" side on the upper edge.
        Vec3 n = Vec3::normalize(row(mMatrix.r0));
        // The a pair moves along n and the b pair against it. Turning n swaps the pairs too, so
        // stretching still widens the plane. For an x row of (0.6, -0.8, 0), n becomes (-0.6, 0.8,
        // 0) and bit 1 pushes corners 0 and 3. A level plane is never turned.
        int a0 = 1, a1 = 2, b0 = 0, b1 = 3;
        if (n.y < 0.0f) {
            n = -n;
            a0 = 0, a1 = 3, b0 = 1, b1 = 2;
        }
        if (sides & 0x1) {
            c[a0] = c[a0] + n * kEndlessReach;
            c[a1] = c[a1] + n * kEndlessReach;
        }
        if (sides & 0x2) {
            c[b0] = c[b0] - n * kEndlessReach;
            c[b1] = c[b1] - n * kEndlessReach;
        }
        // Up and down move no corner and only raise the warning; x sides in the same mask have
        // already been stretched.
        if (sides & 0xC) VX_WARNING("%s", kInfWarning);
    }
    // Taken before the insert, because the output may already hold other shapes. With 8 vertices
    // present, the triangles become 8, 9, 11 and 9, 10, 11.
    const uint32_t base = static_cast<uint32_t>(vertices.size());
    vertices.insert(vertices.end(), std::begin(c), std::end(c));
    if (triangles) {
        for (uint32_t index : {0u, 1u, 3u, 1u, 2u, 3u}) triangles->push_back(index + base);
    }
    if (edges) {
        // Only the outline is listed; the inner diagonal 1-3 is no edge.
        for (uint32_t index : {0u, 1u, 1u, 2u, 2u, 3u, 3u, 0u}) edges->push_back(index + base);
    }
}

// Tests a temporary plane against the attack and stores nothing in this object. The result may be
// null; on a hit only its depth is filled, and on a miss it is left alone.
bool cBgObjectPlane::addCollisionShape(const cAttack& attack, EVENT_HIT_T* result) const {
    // A position within about 0.003 units of the origin uses the default attachment instead.
    const Vx::cAttachment at =
        Vec3::lengthSq(mPosition) >= 1e-5f ? Vx::cAttachment(mPosition) : Vx::cAttachment();
    Vx::cCollisionPlane plane;
    plane.setPlane(at, Vx::Vec2(mScale.x * kHalfSize, mScale.z * kHalfSize), row(mMatrix.r1));
    Vx::iCollision::HIT_T hit;
    if (!attack.testCollision(plane, &hit)) return false;
    if (result) result->mDepth = hit.mDepth;
    return true;
}

std::unique_ptr<cEventObject> cBgObjectPlane::createEventVolume() {
    return std::make_unique<cEventPlane>(this, cEventObject::OWNER_BG, Vx::Vec2(kHalfSize, kHalfSize));
}

void cBgObjectPlane::drawDebug() {
    drawDebugLabel(mPosition);
    Vx::sPrim* prims = Vx::sPrim::get();
    const Vx::sCamera* cameras = Vx::sCamera::get();
    if (!prims || !cameras) return;
    const Vx::cPrimPlane plane(mMatrix, Vx::Vec2(kHalfSize, kHalfSize), Vx::Color(0xFF00FFFFu));
    prims->addPrimPlane(plane, 0, cameras->getCameraMask());
}

void cBgObjectPlane::readJson(const picojson::object& element, const std::vector<std::string>& models,
                              const std::string& file) {
    // The getter works on a signed byte, so the flags pass through one and keep their bits: 0x80
    // travels as -128 and returns as 0x80. The member changes only when the getter succeeds.
    int8_t inf = static_cast<int8_t>(mCollisionInf);
    if (Vx::jsonGetS8(inf, element, "mCollisionInf")) mCollisionInf = static_cast<uint8_t>(inf);
    mWater.readJson(element);
    iBgObject::readJson(element, models, file);
}

void cBgObjectPlane::writeJson(std::string& out, const std::vector<std::string>& models) {
    // Zero is left out of the text, so reading it back leaves the member at whatever value it had.
    if (mCollisionInf != 0) Vx::jsonWriteS8(out, "mCollisionInf", static_cast<int8_t>(mCollisionInf), 3);
    mWater.writeJson(out, 3);
    iBgObject::writeJson(out, models);
}

bool cBgObjectPlane::isOpaque() const {
    return (!mpMaterial || mpMaterial->mBlend < 2) && !isZone();
}

float cBgObjectPlane::zonePulse() {
    const Vx::sTimer* timer = Vx::sTimer::get();
    const float t = timer ? timer->mTotalTime : 0.0f;
    // Swings between 0 and 1, starting from 0 and repeating about every 105 units of mTotalTime.
    // Without a timer it stays at 0.
    return std::fabs(std::sin(t * 0.03f));
}

void cBgObjectPlane::draw(uint8_t layer) {
    if (mWater.getWater()) return;
    const bool opaque = isOpaque();
    // Opaque planes draw in layers 0 and 2, translucent ones in 1 and 3; any other combination
    // returns before state is set.
    if (opaque ? (layer != 0 && layer != 2) : (layer != 1 && layer != 3)) return;
    if (!Zarnik::hasGpuContext() || !Vx::sGraphics::get()) return;
    const bool zone = isZone();
    const bool eventLook = !mpMaterial && mpEventObject && !mpEventObject->mComponents.empty();
    if (mpMaterial) {
        if (!mpMaterial->apply()) return;
    } else {
        // With no material, isOpaque is false only for a zone, so blending is switched on for
        // zones alone.
        setupBgObjectDraw(zone ? 0 : 3, 2, !opaque);
    }
    // As a strip this gives triangles 3-0-2 and 0-2-1, split along the other diagonal than the ray
    // tests but covering the same square. The outline repeats corner 0 to close its loop.
    static const uint16_t kFill[4] = {3, 0, 2, 1};
    static const uint16_t kOutline[5] = {0, 1, 2, 3, 0};
    BG_COLOR_VERTEX_T vertices[4];
    auto paint = [&](uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
        for (int i = 0; i < 4; ++i) vertices[i] = BG_COLOR_VERTEX_T::make(mPlaneCorners[i], r, g, b, a);
    };
    if (zone) {
        const float s = zonePulse();
        paint(64, 0, 64, zoneFillAlpha(s));
        drawCorners(vertices, kFill, 4, Zarnik::TOPOLOGY_TRIANGLE_STRIP);
        // Recolouring the same array is fine here, as drawCorners has already copied the fill's
        // vertices.
        paint(112, 0, 112, zoneOutlineAlpha(s));
        drawCorners(vertices, kOutline, 5, Zarnik::TOPOLOGY_LINE_STRIP);
    } else if (eventLook) {
        paint(0x80, 0x80, 0x80, 0xFF);
        drawCorners(vertices, kOutline, 5, Zarnik::TOPOLOGY_LINE_STRIP);
    } else {
        // Full white with a material, mid grey without one.
        const uint8_t v = mpMaterial ? 0xFF : 0x80;
        paint(v, v, v, 0xFF);
        drawCorners(vertices, kFill, 4, Zarnik::TOPOLOGY_TRIANGLE_STRIP);
    }
}
