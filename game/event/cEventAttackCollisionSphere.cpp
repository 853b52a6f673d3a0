/*
 * Puts a sphere into an attack's collision list, then keeps its placement and radius in step with
 * the edited values. It also draws the sphere for debugging and stores it as JSON.
 */
#include "event/cEventAttackCollisionSphere.h"

#include "event/cEvComAttack.h"
#include "graphics/iPrim.h"
#include "graphics/sCamera.h"
#include "graphics/sPrim.h"
#include "system/JsonGetters.h"
#include "system/JsonWriter.h"

void cEventAttackCollisionSphere::addVolume(cEvComAttack& component) {
    component.mAttack.addCollisionSphere(makeAttachment(component, mOffset), mRadius);
}

void cEventAttackCollisionSphere::updateVolume(cEvComAttack& component) {
    const auto& volumes = component.mAttack.getCollisions();
    // mIndex is the volume's place in the attack's list, so this does nothing until that many
    // volumes have been added.
    if (mIndex >= volumes.size()) return;
    // The cast yields null when the slot holds another shape, which is then left untouched.
    if (auto* volume = dynamic_cast<cAttack::cCollision<Vx::cCollisionSphere>*>(volumes[mIndex].get())) {
        volume->mShape.mAttachment = makeAttachment(component, mOffset);
        volume->mShape.mRadius = mRadius;
    }
}

void cEventAttackCollisionSphere::drawDebug(const Vx::Matrix& world) const {
    Vx::sPrim* prims = Vx::sPrim::get();
    const Vx::sCamera* cameras = Vx::sCamera::get();
    if (!prims) return;
    prims->addPrimCircle(
        Vx::cPrimCircle(Vx::Vec3::transform(mOffset, world), mRadius, Vx::Color(kDebugColor), 16), 0,
        cameras ? cameras->getCameraMask() : 1u);
}

void cEventAttackCollisionSphere::writeShape(std::string& out, uint8_t indent) {
    // Rounding changes the members themselves and comes before the comparisons, so a radius that
    // rounds to 50 is left out.
    mOffset = round(mOffset);
    mRadius = round(mRadius);
    if (Vx::Vec3::lengthSq(mOffset) != 0.0f) Vx::jsonWriteVec3(out, "mOffset", mOffset, indent, ",");
    if (mRadius != kDefaultRadius) Vx::jsonWriteFloat(out, "mRadius", mRadius, indent, ",");
}

void cEventAttackCollisionSphere::readShape(const picojson::object& object) {
    Vx::jsonGetVec3(mOffset, object, "mOffset");
    Vx::jsonGetFloat(mRadius, object, "mRadius");
}
