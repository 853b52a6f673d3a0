/*
 * Gives the sphere and point kinds their ray tests, culling, drawing, saved data and event
 * volumes. Both kinds send their rays through castRaySphere, which relies on rayTestSphere, and
 * their culling through cullAgainstSides, so a change to those helpers affects both; the sphere
 * passes a radius that follows its scale, the point a fixed one. Drawing builds vertices on the
 * CPU, copies them into the transient vertex ring and picks one of three looks: a zone disc, an
 * outline or a filled disc. When the transform changes, the new radius is passed on to the event
 * sphere and the water is updated.
 */
#include "stage/cBgObjectSphere.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "collision/Aabb.h"
#include "collision/cCollisionSphere.h"
#include "combat/cAttack.h"
#include "device/Device.h"
#include "device/Draw.h"
#include "device/MainThread.h"
#include "device/RenderTypes.h"
#include "device/TransientBuffer.h"
#include "event/cEventObject.h"
#include "graphics/iPrim.h"
#include "graphics/sCamera.h"
#include "graphics/sGraphics.h"
#include "graphics/sPrim.h"
#include "graphics/tCamera.h"
#include "math/cAttachment.h"
#include "stage/cBgObjectPlane.h"
#include "stage/cBgObjectPoint.h"
#include "stage/tBg.h"

using Vx::Vec3;

namespace {

constexpr int32_t kColorFormat = 4;
constexpr float kTwoPi = 6.28318530718f;

// An object outside a stage falls back to camera 0. The result can be null, so callers need a path
// without a camera.
const Vx::tCamera* objectCamera(const iBgObject& object) {
    if (object.mpStage) return object.mpStage->findObjectCamera();
    const Vx::sCamera* cameras = Vx::sCamera::get();
    return cameras ? cameras->findCamera(0) : nullptr;
}

Vec3 row(const Vx::Vec4& r) {
    return {r.x, r.y, r.z};
}

// The bytes are copied as they stand, so BG_COLOR_VERTEX_T has to keep the layout of format 4. The
// ring is unmapped before the draw that reads it, and without room the shape is dropped for this
// call.
void drawVertices(const std::vector<BG_COLOR_VERTEX_T>& vertices, int32_t topology) {
    void* room = Zarnik::allocVertices(kColorFormat, static_cast<uint32_t>(vertices.size()));
    if (!room) return;
    std::memcpy(room, vertices.data(), vertices.size() * sizeof(BG_COLOR_VERTEX_T));
    Zarnik::getTransientRing(Zarnik::CTransientRing::KIND_VERTEX)->unmap();
    Zarnik::draw(static_cast<uint32_t>(vertices.size()), topology);
}

}  // namespace

// Projects the centre onto the ray, then steps back or forward by half the chord. With radius 3
// and the centre 10 units ahead, b is 10, s is 3 and the hit is at 7; starting at the centre, b is
// 0 and the hit is at 3. The projection holds only for a unit direction.
bool cBgObjectSphere::rayTestSphere(const Vec3& origin, const Vec3& direction, const Vec3& centre,
                                    float radius, float* t) {
    const Vec3 toCentre = centre - origin;
    const float b = Vec3::dot(direction, toCentre);
    // Squared distance from the centre to the ray's line, by Pythagoras. Past the radius there is
    // no crossing, and the early return keeps the square root's argument from going negative.
    const float d2 = Vec3::lengthSq(toCentre) - b * b;
    if (d2 > radius * radius) return false;
    const float s = std::sqrt(radius * radius - d2);
    // From outside the near crossing; from inside (or just on it) the far one.
    const float hit = b >= s + 1e-5f ? b - s : b + s;
    // Written even when the sphere lies behind: a centre 10 units back with radius 3 gives -7 and
    // a false return. Callers must check the return value before using t.
    if (t) *t = hit;
    return hit >= 1e-5f;
}

// The record's mDistance is input as well as output: the caller sets the farthest distance it
// accepts, and each nearer hit lowers it. Testing several objects with one record thus leaves the
// nearest, and on a tie the first one stays.
bool cBgObjectSphere::castRaySphere(iBgObject& object, const Vec3& origin, const Vec3& direction, float r,
                                    bool inactive, Vx::cResourceCollisionGrid::RAY_RESULT_T& result) {
    if (!inactive && !object.isActive()) return false;
    float t = 0.0f;
    if (!rayTestSphere(origin, direction, object.mPosition, r, &t)) return false;
    if (!(t < result.mDistance)) return false;
    const Vec3 hit = origin + direction * t;
    const Vec3 out = hit - object.mPosition;
    result.mDistance = t;
    result.mPosition = hit;
    // A hit practically at the centre has no outward direction to normalize, so straight up stands
    // in.
    result.mNormal = Vec3::length(out) < 1e-5f ? Vec3(0, 1, 0) : Vec3::normalize(out);
    const Vec3 x = row(object.mMatrix.r0) * 10.0f;
    const Vec3 y = row(object.mMatrix.r1) * 10.0f;
    result.mVertices[0] = hit - x;
    result.mVertices[1] = hit + x;
    result.mVertices[2] = hit - y;
    result.mpObject = &object;
    return true;
}

// True means culled. Without a camera nothing is culled and the distances keep their former
// values.
bool cBgObjectSphere::cullAgainstSides(const iBgObject& object, float radius, float limit,
                                       float (&distances)[6]) {
    const Vx::tCamera* camera = objectCamera(object);
    if (!camera) return false;
    camera->getPlaneDistances(distances, object.mPosition, radius);
    for (int i = 0; i < 4; ++i) {
        if (distances[i] < limit) return true;
    }
    return false;
}

void cBgObjectSphere::updateTransform() {
    // Taken before the base update runs, so the decision below does not depend on what that call
    // leaves in the flag.
    const bool dirty = mbDirty;
    iBgObject::updateTransform();
    if (!dirty) return;
    // The cast gives null both for a missing event object and for one that is not a sphere, and
    // either is left alone.
    if (auto* sphere = dynamic_cast<cEventSphere*>(mpEventObject.get())) sphere->mRadius = getRadius();
    mWater.update();
}

bool cBgObjectSphere::hitTest(const Vec3& origin, const Vec3& direction, float range, float* distance) const {
    (void)range;
    (void)distance;
    float t = 0.0f;
    return rayTestSphere(origin, direction, mPosition, getRadius(), &t) && t >= 1e-5f;
}

bool cBgObjectSphere::castRay(const Vec3& origin, const Vec3& direction, float length,
                              Vx::cResourceCollisionGrid::RAY_RESULT_T& result) {
    (void)length;
    // The length plays no part here; the reach of the ray is the distance already in the result.
    return castRaySphere(*this, origin, direction, getRadius(), false, result);
}

bool cBgObjectSphere::castRayQuery(const Vec3& origin, const Vec3& direction, float length, uint8_t flags,
                                   Vx::cResourceCollisionGrid::RAY_RESULT_T& result) {
    (void)length;
    // Inactive objects are passed over unless the query's flags ask for them.
    return castRaySphere(*this, origin, direction, getRadius(), (flags & RAY_QUERY_INACTIVE) != 0, result);
}

bool cBgObjectSphere::isCulled() {
    const float r = getRadius();
    // Radius and limit both grow with the object: at scale 1 they are 200 and -300.
    return cullAgainstSides(*this, r * 2.0f, -3.0f * r, mPlaneDistances);
}

void cBgObjectSphere::readJson(const picojson::object& element, const std::vector<std::string>& models,
                               const std::string& file) {
    mWater.readJson(element);
    iBgObject::readJson(element, models, file);
}

void cBgObjectSphere::writeJson(std::string& out, const std::vector<std::string>& models) {
    mWater.writeJson(out, 3);
    iBgObject::writeJson(out, models);
}

// Adds nothing to a list: a temporary sphere is built and tested against the attack at once. The
// result receives just the depth, and only on a hit.
bool cBgObjectSphere::addCollisionShape(const cAttack& attack, EVENT_HIT_T* result) const {
    // A position within about 0.003 units of the world origin takes the default attachment.
    const Vx::cAttachment at =
        Vec3::lengthSq(mPosition) >= 1e-5f ? Vx::cAttachment(mPosition) : Vx::cAttachment();
    Vx::cCollisionSphere sphere;
    sphere.mAttachment = at;
    sphere.mRadius = getRadius();
    sphere.mbEnabled = true;
    sphere.mbActive = true;
    Vx::iCollision::HIT_T hit;
    if (!attack.testCollision(sphere, &hit)) return false;
    if (result) result->mDepth = hit.mDepth;
    return true;
}

std::unique_ptr<cEventObject> cBgObjectSphere::createEventVolume() {
    // The volume starts with the unscaled radius; updateTransform replaces it with the scaled one
    // when the transform is dirty.
    return std::make_unique<cEventSphere>(this, cEventObject::OWNER_BG, kRadius);
}

void cBgObjectSphere::drawDebug() {
    drawDebugLabel(mPosition);
    Vx::sPrim* prims = Vx::sPrim::get();
    const Vx::sCamera* cameras = Vx::sCamera::get();
    if (!prims || !cameras) return;
    prims->addPrimCircle(Vx::cPrimCircle(mPosition, getRadius(), Vx::Color(0xFF00FFFFu), 16), 0,
                         cameras->getCameraMask());
}

// Water suppresses both looks. Zones draw in layers 1 and 3, other spheres in layers 0 and 2, so a
// sphere never draws both ways in one layer.
void cBgObjectSphere::draw(uint8_t layer) {
    if (mWater.getWater()) return;
    if (!Zarnik::hasGpuContext() || !Vx::sGraphics::get()) return;
    if (mAttribute & (ATTR_BG_MAT | ATTR_OCCLUDER)) {
        if (layer == 1 || layer == 3) drawZone();
        return;
    }
    if (layer != 0 && layer != 2) return;
    setupBgObjectDraw(3, 0, false);
    const float r = getRadius();
    // The disc faces the camera.
    const Vx::tCamera* camera = objectCamera(*this);
    const Vx::Matrix rotation = camera ? camera->getWorldMatrix() : Vx::Matrix();
    Vec3 points[32];
    for (int i = 0; i < 32; ++i) {
        // Dividing by 31 rather than 32 puts the last point back on the first, which closes the
        // strip without an extra vertex.
        const float a = static_cast<float>(i) * kTwoPi / 31.0f;
        points[i] = mPosition + Vec3::transformNormal(Vec3(std::sin(a) * r, std::cos(a) * r, 0.0f), rotation);
    }
    std::vector<BG_COLOR_VERTEX_T> vertices;
    // An event object with components leaves just the outline of the disc.
    if (mpEventObject && !mpEventObject->mComponents.empty()) {
        for (const Vec3& p : points) vertices.push_back(BG_COLOR_VERTEX_T::make(p, 0x80, 0x80, 0x80, 0xFF));
        drawVertices(vertices, Zarnik::TOPOLOGY_LINE_STRIP);
        return;
    }
    // Alternating rim and centre makes a fan out of a strip: the 64 vertices give 31 real
    // triangles, with a degenerate one after each.
    for (const Vec3& p : points) {
        vertices.push_back(BG_COLOR_VERTEX_T::make(p, 0x80, 0x80, 0x80, 0xFF));
        vertices.push_back(BG_COLOR_VERTEX_T::make(mPosition, 0x80, 0x80, 0x80, 0xFF));
    }
    drawVertices(vertices, Zarnik::TOPOLOGY_TRIANGLE_STRIP);
}

// Unlike the plain disc, this one lies flat in the world's x-z plane at the object's height,
// whatever the camera or the object's rotation.
void cBgObjectSphere::drawZone() {
    setupBgObjectDraw(0, 0, true);
    const float r = getRadius();
    const float s = cBgObjectPlane::zonePulse();
    Vec3 rim[32];
    for (int i = 0; i < 32; ++i) {
        // Here the points are 32 even steps without a repeated end, so the loops below wrap the
        // index to close the shape.
        const float a = static_cast<float>(i) * kTwoPi / 32.0f;
        rim[i] = Vec3(mPosition.x + std::sin(a) * r, mPosition.y, mPosition.z + std::cos(a) * r);
    }
    std::vector<BG_COLOR_VERTEX_T> fill;
    // Over a pulse from 0 to 1 the fill's alpha runs from 16 to 80 and the outline's from 128 to
    // 255, so the rim stays the stronger of the two.
    const uint8_t fillAlpha = cBgObjectPlane::zoneFillAlpha(s);
    for (int i = 0; i < 32; ++i) {
        fill.push_back(BG_COLOR_VERTEX_T::make(rim[i], 64, 0, 64, fillAlpha));
        fill.push_back(BG_COLOR_VERTEX_T::make(mPosition, 64, 0, 64, fillAlpha));
        fill.push_back(BG_COLOR_VERTEX_T::make(rim[(i + 1) % 32], 64, 0, 64, fillAlpha));
    }
    drawVertices(fill, Zarnik::TOPOLOGY_TRIANGLE_LIST);
    std::vector<BG_COLOR_VERTEX_T> ring;
    const uint8_t outlineAlpha = cBgObjectPlane::zoneOutlineAlpha(s);
    // One step more than there are points, so the line returns to its start.
    for (int i = 0; i <= 32; ++i)
        ring.push_back(BG_COLOR_VERTEX_T::make(rim[i % 32], 112, 0, 112, outlineAlpha));
    drawVertices(ring, Zarnik::TOPOLOGY_LINE_STRIP);
}

// --- point ---

void cBgObjectPoint::drawDebug() {
    drawDebugLabel(mPosition);
    Vx::sPrim* prims = Vx::sPrim::get();
    const Vx::sCamera* cameras = Vx::sCamera::get();
    if (!prims || !cameras) return;
    prims->addPrimCross(Vx::cPrimCross(mPosition, 50.0f, Vx::Color(0xFF00FFFFu)), 0,
                        cameras->getCameraMask());
}

bool cBgObjectPoint::castRay(const Vec3& origin, const Vec3& direction, float length,
                             Vx::cResourceCollisionGrid::RAY_RESULT_T& result) {
    (void)length;
    // The radius is fixed, so scaling a point does not make it easier to hit.
    return cBgObjectSphere::castRaySphere(*this, origin, direction, kRayRadius, false, result);
}

bool cBgObjectPoint::castRayQuery(const Vec3& origin, const Vec3& direction, float length, uint8_t flags,
                                  Vx::cResourceCollisionGrid::RAY_RESULT_T& result) {
    (void)length;
    return cBgObjectSphere::castRaySphere(*this, origin, direction, kRayRadius,
                                          (flags & RAY_QUERY_INACTIVE) != 0, result);
}

bool cBgObjectPoint::isCulled() {
    // With no radius and a limit of 0, a point is culled as soon as it is on the negative side of
    // one of the four planes.
    return cBgObjectSphere::cullAgainstSides(*this, 0.0f, 0.0f, mPlaneDistances);
}

std::unique_ptr<cEventObject> cBgObjectPoint::createEventVolume() {
    // The plain base class is used, as a point has no shape to test against.
    return std::make_unique<cEventObject>(this, cEventObject::OWNER_BG);
}
