/*
 * Holds the steps that trail elements share on the way from points to vertices. A ring keeps the
 * recent positions, a view snapshot projects them, sideOf widens the line into a ribbon, and the
 * colour helpers finish each vertex. A ring must be made before its entries are read, because an
 * empty one has no slot to index.
 */
#include "effect/EftTrailSupport.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "effect/cEftGroup.h"
#include "effect/sEffect.h"
#include "effect/tEftBase.h"
#include "graphics/sCamera.h"
#include "graphics/tCamera.h"
#include "system/sLogger.h"

namespace Vx::nEftTrail {

VIEW_T VIEW_T::current() {
    VIEW_T view;
    const sCamera* cameras = sCamera::get();
    if (!cameras) return view;
    const tCamera* camera = cameras->getActiveCamera();
    if (!camera) camera = cameras->findCamera(0);
    if (!camera) return view;
    // The camera state is copied, so all projections through this view agree even if the camera
    // moves afterwards.
    view.mDirection = camera->getDirection();
    view.mView = camera->getViewMatrix();
    view.mProjection = camera->getProjectionMatrix();
    view.mWidth = static_cast<float>(cameras->getRenderWidth());
    view.mHeight = static_cast<float>(cameras->getRenderHeight());
    return view;
}

Vec2 VIEW_T::toScreen(const Vec3& point) const {
    return tEftBase::projectToScreen(point, mView, mProjection, mWidth, mHeight);
}

Vec4 VIEW_T::pairToScreen(const Vec3& a, const Vec3& b) const {
    return tEftBase::projectPairToScreen(a, b, mView, mProjection, mWidth, mHeight);
}

bool fitsDrawLimit(uint32_t vertices, const char* kind, bool& warned) {
    if (vertices <= kMaxDrawVertices) return true;
    if (!warned) {
        // The flag belongs to the caller and is set before the logger is looked up, so a missing
        // logger also uses up the one warning.
        warned = true;
        if (sLogger* logger = sLogger::get())
            logger->warning(
                "Effect: a %s element needs %u vertices in one draw, more than the %u allowed; "
                "it is not drawn",
                kind, vertices, kMaxDrawVertices);
    }
    return false;
}

uint32_t cTrailRing::capacityFor(uint32_t count) {
    // Clamping comes first: 0 gives 1, 100 gives 128 and 40,000 gives 32,768, a power of two that
    // rounding leaves alone.
    return std::bit_ceil(std::clamp<uint32_t>(count, 1, kMaxCapacity));
}

void cTrailRing::make(uint32_t count) {
    mPoints.assign(capacityFor(count), Vec3());
    // One less than a power of two has all its lower bits set, so the mask wraps indices: with 8
    // slots, head 6 and entry 3 give 9 & 7 = 1.
    mMask = capacity() - 1;
    mHead = 0;
}

void cTrailRing::clear() {
    std::fill(mPoints.begin(), mPoints.end(), Vec3());
}

void cTrailRing::collapse(uint32_t count) {
    const Vec3 newest = at(0);
    const uint32_t n = std::min(count, capacity());
    for (uint32_t j = 1; j < n; ++j) at(j) = newest;
}

bool sideOf(const Vec3& d, const Vec3& view, float halfWidth, Vec3& side) {
    // This compares the squared length, so a d of length 0.003 fails and one of 0.004 passes. The
    // later test on the cross product catches a d parallel to the view, where the division would
    // fail.
    if (Vec3::lengthSq(d) < kTiny) return false;
    const Vec3 across = Vec3::cross(d, view);
    const float length = std::sqrt(Vec3::lengthSq(across));
    if (length < kTiny) return false;
    side = across * (halfWidth / length);
    return true;
}

Color drawColor(Color c, int32_t hueOffset, float rate) {
    if (hueOffset != 0) c = shiftHue(c, hueOffset);
    c.setA(static_cast<uint8_t>(std::clamp(static_cast<float>(c.a()) * rate, 0.0f, 255.0f)));
    return c;
}

Color mixColor(Color a, Color b, float t) {
    auto channel = [t](uint8_t x, uint8_t y) {
        // Nothing clamps t. From 10 to 20 at 0.25 the result is 12.5, cut to 12; from 0 to 255 at
        // 2 it is 510, which wraps to 254.
        return static_cast<uint8_t>(
            static_cast<int32_t>(static_cast<float>(x) + (static_cast<float>(y) - x) * t));
    };
    return Color(channel(a.r(), b.r()), channel(a.g(), b.g()), channel(a.b(), b.b()), channel(a.a(), b.a()));
}

int32_t hueOf(const cEftGroup* group) {
    return group ? group->mHeader.mHueOfs : 0;
}

float scaleOf(const cEftGroup* group) {
    return group ? group->mHeader.mScale : 1.0f;
}

void writePosColor(float (&pos)[3], uint8_t (&color)[4], const Vec3& p, Color c) {
    pos[0] = p.x;
    pos[1] = p.y;
    pos[2] = p.z;
    writeColorBytes(color, c);
}

}  // namespace Vx::nEftTrail
