/*
 * Keeps a placed object's world matrix in step with its position and angles, then decides whether
 * the current camera can see it; isDrawable reads the culling result that updateA stored, so it is
 * as fresh as the last update.
 */
#include "combat/iDynamicObject.h"

#include "flow/sAction.h"
#include "graphics/sCamera.h"
#include "graphics/tCamera.h"
#include "math/Quaternion.h"

namespace {

constexpr float kEpsilon = 0.00001f;
constexpr float kDegToRad = 0.017453292f;
constexpr uint32_t kStageHidden = 0x40;

}  // namespace

void iDynamicObject::updateA() {
    if (mMatrixValid < kEpsilon) buildMatrix();
    mbCulled = isCulled() ? 1 : 0;
}

void iDynamicObject::buildMatrix() {
    mMatrix = Vx::Quaternion::toMatrix(
        Vx::Quaternion::fromEuler(Vx::Vec3(mAngles[0] * kDegToRad, mAngles[1] * kDegToRad, 0.0f)));
    // Set after the rotation, because toMatrix replaces all four rows.
    mMatrix.r3 = Vx::Vec4(mPosition.x, mPosition.y, mPosition.z, 1.0f);
    mMatrixValid = 1.0f;
}

bool iDynamicObject::isCulled() const {
    const Vx::sCamera* cameras = Vx::sCamera::get();
    const Vx::tCamera* camera = cameras ? cameras->findCamera(0) : nullptr;
    if (!camera) return false;
    const Vx::Vec3 toObject = mPosition - camera->mPosition;
    // An object at the camera's own position has no direction to test, so the sphere test alone
    // decides.
    if (Vx::Vec3::length(toObject) >= kEpsilon) {
        if (Vx::Vec3::dot(toObject, camera->getDirection()) <= 0.0f) return true;
    }
    return camera->cullSphere(mPosition, mViewRadius);
}

bool iDynamicObject::isDrawable() const {
    if (mbCulled) return false;
    const sAction* action = sAction::getAction();
    return !action || (action->mScene.mSceneFlags & kStageHidden) == 0;
}
