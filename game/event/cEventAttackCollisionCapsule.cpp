/*
 * Turns the capsule settings of an event's attack into a collision volume of that attack.
 * addVolume creates the volume, and later changes to the settings reach it through updateVolume,
 * which finds it by mIndex in the attack's list. The order in which volumes are added must
 * therefore match their indices.
 */
#include "event/cEventAttackCollisionCapsule.h"

#include "event/cEvComAttack.h"
#include "graphics/iPrim.h"
#include "graphics/sCamera.h"
#include "graphics/sPrim.h"
#include "system/JsonGetters.h"
#include "system/JsonWriter.h"

void cEventAttackCollisionCapsule::addVolume(cEvComAttack& component) {
    component.mAttack.addCollisionCapsule(makeAttachment(component, mRootOffset),
                                          makeAttachment(component, mTopOffset), mWidth);
}

void cEventAttackCollisionCapsule::updateVolume(cEvComAttack& component) {
    const auto& volumes = component.mAttack.getCollisions();
    if (mIndex >= volumes.size()) return;
    // A volume of another shape at this index fails the cast and is left alone.
    if (auto* volume = dynamic_cast<cAttack::cCollision<Vx::cCollisionCapsule>*>(volumes[mIndex].get())) {
        volume->mShape.mAttachment = makeAttachment(component, mRootOffset);
        volume->mShape.mAttachment2 = makeAttachment(component, mTopOffset);
        volume->mShape.mRadius = mWidth;
    }
}

void cEventAttackCollisionCapsule::drawDebug(const Vx::Matrix& world) const {
    Vx::sPrim* prims = Vx::sPrim::get();
    const Vx::sCamera* cameras = Vx::sCamera::get();
    if (!prims) return;
    // The two end circles outline the capsule for the debug view.
    const uint32_t mask = cameras ? cameras->getCameraMask() : 1u;
    // Only the centres go through the world matrix; the radius is drawn as stored.
    for (const Vx::Vec3& end : {mRootOffset, mTopOffset})
        prims->addPrimCircle(
            Vx::cPrimCircle(Vx::Vec3::transform(end, world), mWidth, Vx::Color(kDebugColor), 16), 0, mask);
}

void cEventAttackCollisionCapsule::writeShape(std::string& out, uint8_t indent) {
    // The members themselves are rounded, not copies, so the live settings match the saved ones.
    // This is why the method is not const.
    mRootOffset = round(mRootOffset);
    mTopOffset = round(mTopOffset);
    mWidth = round(mWidth);
    if (Vx::Vec3::lengthSq(mRootOffset) != 0.0f)
        Vx::jsonWriteVec3(out, "mRootOffset", mRootOffset, indent, ",");
    if (Vx::Vec3::lengthSq(mTopOffset) != 0.0f) Vx::jsonWriteVec3(out, "mTopOffset", mTopOffset, indent, ",");
    if (mWidth != kDefaultWidth) Vx::jsonWriteFloat(out, "mWidth", mWidth, indent, ",");
}

void cEventAttackCollisionCapsule::readShape(const picojson::object& object) {
    Vx::jsonGetVec3(mRootOffset, object, "mRootOffset");
    Vx::jsonGetVec3(mTopOffset, object, "mTopOffset");
    Vx::jsonGetFloat(mWidth, object, "mWidth");
}
