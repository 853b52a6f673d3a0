// The character's collision volumes: making them, the hit and body lists, the frame's
// refresh, the cone and reach tests.
#include <algorithm>
#include <cmath>

#include "character/tCharacter.h"
#include "collision/sCollision.h"
#include "flow/iGame.h"
#include "graphics/sCamera.h"
#include "graphics/tCamera.h"
#include "model/cModel.h"

namespace {

// Holds the character's volumes in two lists, mHitList and the cloned mFieldVolumes, and answers
// distance and aiming questions about them. copyHitToBody fills the second list from the first, so
// it has to run again after mHitList changes. updateCollisions refreshes both lists, and
// findInCone then reads mHitList as the last refresh left it. isWithinReach uses no volumes, just
// mCenter and mModelRadius, which makes it a coarse test to run before finer ones.
constexpr float kEpsilon = 1e-5f;

bool hasNan(const Vx::Vec3& v) {
    return std::isnan(v.x) || std::isnan(v.y) || std::isnan(v.z);
}

}  // namespace

bool tCharacter::isWithinReach(const Vx::Vec3& point, float distance) const {
    Vx::Vec3 centre = mCenter;
    if (getFlagWord(5) & SUB_FLAG_COLLISION_ON) {
        const Vx::sCamera* cameras = Vx::sCamera::get();
        const Vx::tCamera* camera = cameras ? cameras->findCameraByMask(0) : nullptr;
        const Vx::sCollision* collision = Vx::sCollision::get();
        if (camera && collision) {
            // The centre moves to where the line through the camera and mCenter meets the
            // collision plane. A NaN result leaves mCenter in use.
            const Vx::Vec3 onPlane = Vx::intersectLinePlane(collision->mPlane, camera->mPosition, mCenter);
            if (!hasNan(onPlane)) centre = onPlane;
        }
    }
    // Squared, as the hit pass asks this of every character for every attack.
    const float reach = distance + mModelRadius;
    const Vx::Vec3 d = point - centre;
    // The sign test is needed because squaring hides a negative reach: distance -3 with radius 1
    // gives -2, whose square 4 would accept points up to 2 away.
    return reach >= 0.0f && d.x * d.x + d.y * d.y + d.z * d.z <= reach * reach;
}

std::unique_ptr<cChrCollisionSphere> tCharacter::createCollisionSphere(const char* joint, const Vx::Vec3& offset,
                                                                       float radius) const {
    return std::make_unique<cChrCollisionSphere>(createJointAttachment(joint, offset), radius);
}

std::unique_ptr<cChrCollisionCapsule> tCharacter::createCollisionCapsule(const char* jointA, const Vx::Vec3& offsetA,
                                                                         const char* jointB, const Vx::Vec3& offsetB,
                                                                         float radius) const {
    return std::make_unique<cChrCollisionCapsule>(createJointAttachment(jointA, offsetA),
                                                  createJointAttachment(jointB, offsetB), radius);
}

// Replaces the whole body list. Null entries are dropped, so an index into mHitList need not match
// the same index in mFieldVolumes.
void tCharacter::copyHitToBody() {
    mFieldVolumes.clear();
    mFieldVolumes.reserve(mHitList.size());
    for (const auto& volume : mHitList) {
        if (!volume) continue;
        CHR_FIELD_VOLUME_T body;
        body.mpVolume = volume->clone();
        mFieldVolumes.push_back(std::move(body));
    }
}

void tCharacter::clearCollisions() {
    mHitList.clear();
    mFieldVolumes.clear();
}

void tCharacter::updateCollisions() {
    const iGame* game = iGame::get();
    const bool free3D = game && game->mPlayMode == iGame::kPlayMode3D;
    const bool own = (getFlagWord(5) & SUB_FLAG_COLLISION_ON) != 0;
    const auto refresh = [free3D, own](iChrCollision& volume) {
        // Free 3D play turns projection off for every volume. Otherwise the character's own flag
        // projects them all, and without it each volume's FLAG_PROJECT decides. A missing game
        // counts as not 3D.
        const bool project = !free3D && (own || (volume.mFlags & iChrCollision::FLAG_PROJECT));
        volume.setProjection(project ? 1 : 0);
        volume.update();
    };
    for (const auto& volume : mHitList) {
        if (volume) refresh(*volume);
    }
    for (const CHR_FIELD_VOLUME_T& body : mFieldVolumes) {
        if (body.mpVolume) refresh(*body.mpVolume);
    }
}

// best is both input and output: its mAngle on entry is the widest angle accepted, and each better
// volume narrows it. Passing the same best to several characters therefore leaves the overall
// winner. False means this character did not improve it.
bool tCharacter::findInCone(const CHR_RAY_T& ray, CHR_CONE_HIT_T& best) {
    if ((getFlagWord(0) & CHR_FLAG_NO_ACTIVE) || (getFlagWord(3) & SWITCH_FLAG_DAMAGE)) return false;
    float scale = 1.0f;
    // The largest axis is used so that an unevenly scaled model is not rejected too early.
    if (mModel) scale = std::max({mModel->mScale.x, mModel->mScale.y, mModel->mScale.z});
    if (Vx::Vec3::length(ray.mOrigin - mCenter) > mModelRadius * scale + ray.mReach) return false;
    const Vx::Vec3 direction =
        Vx::Vec3::lengthSq(ray.mDirection) < kEpsilon ? ray.mDirection : Vx::Vec3::normalize(ray.mDirection);
    bool taken = false;
    for (const auto& volume : mHitList) {
        if (!volume || (volume->mFlags & iChrCollision::FLAG_DISABLED)) continue;
        const Vx::Vec3 p = volume->nearestPoint(ray);
        if (hasNan(p)) continue;
        const Vx::Vec3 d = p - ray.mOrigin;
        const float length = Vx::Vec3::length(d);
        // A point on the ray's origin has no direction, so straight up stands in and the division
        // by zero is avoided.
        const Vx::Vec3 unit = length < kEpsilon ? Vx::Vec3(0.0f, 1.0f, 0.0f) : d * (1.0f / length);
        // Rounding can push the dot product just past 1, where acos would return NaN.
        const float angle = std::acos(std::clamp(Vx::Vec3::dot(unit, direction), -1.0f, 1.0f));
        // From a limit of 0.5, angles 0.4, 0.3 and 0.35 leave 0.3. On a tie the earlier volume
        // stays.
        if (angle < best.mAngle && length <= ray.mReach) {
            best.mPoint = p;
            best.mAngle = angle;
            best.mpVolume = volume.get();
            taken = true;
        }
    }
    if (taken) best.mpCharacter = this;
    return taken;
}
