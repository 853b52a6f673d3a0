/*
 * Gives an event's attack an oriented box volume, refreshes it from the settings, and draws, saves
 * and loads those settings. The box spans two corner points taken relative to an offset from the
 * component's attachment. updateVolume reaches the volume by its index in the attack's list, so
 * volumes must be added in index order.
 */
#include "event/cEventAttackCollisionObb.h"

#include <algorithm>

#include "event/cEvComAttack.h"
#include "graphics/iPrim.h"
#include "graphics/sCamera.h"
#include "graphics/sPrim.h"
#include "system/JsonGetters.h"
#include "system/JsonWriter.h"

void cEventAttackCollisionObb::addVolume(cEvComAttack& component) {
    auto volume = std::make_unique<cAttack::cCollision<Vx::cCollisionObb>>();
    volume->mShape.setBox(makeAttachment(component, mOffset), mMinPoint, mMaxPoint);
    // Both flags are set only here; updateVolume replaces the box and leaves them as they are.
    volume->mShape.mbEnabled = volume->mShape.mbActive = true;
    // release gives up ownership, and the attack's list holds the volume from here on.
    component.mAttack.addCollision(volume.release());
}

void cEventAttackCollisionObb::updateVolume(cEvComAttack& component) {
    const auto& volumes = component.mAttack.getCollisions();
    if (mIndex >= volumes.size()) return;
    if (auto* volume = dynamic_cast<cAttack::cCollision<Vx::cCollisionObb>*>(volumes[mIndex].get()))
        volume->mShape.setBox(makeAttachment(component, mOffset), mMinPoint, mMaxPoint);
}

void cEventAttackCollisionObb::drawDebug(const Vx::Matrix& world) const {
    Vx::sPrim* prims = Vx::sPrim::get();
    const Vx::sCamera* cameras = Vx::sCamera::get();
    if (!prims) return;
    // The box's bounding circle stands for it in the debug view.
    const Vx::Vec3 half = (mMaxPoint - mMinPoint) * 0.5f;
    const Vx::Vec3 centre = mOffset + (mMaxPoint + mMinPoint) * 0.5f;
    // Corners (-30, -40, 0) and (30, 40, 0) give a half size of (30, 40, 0) and so a radius of 50.
    prims->addPrimCircle(Vx::cPrimCircle(Vx::Vec3::transform(centre, world), Vx::Vec3::length(half),
                                         Vx::Color(kDebugColor), 16),
                         0, cameras ? cameras->getCameraMask() : 1u);
}

void cEventAttackCollisionObb::writeShape(std::string& out, uint8_t indent) {
    mOffset = round(mOffset);
    mMinPoint = round(mMinPoint);
    mMaxPoint = round(mMaxPoint);
    if (Vx::Vec3::lengthSq(mOffset) != 0.0f) Vx::jsonWriteVec3(out, "mOffset", mOffset, indent, ",");
    // Unlike the offset, the corners are written even when they are zero.
    Vx::jsonWriteVec3(out, "mMinPoint", mMinPoint, indent, ",");
    Vx::jsonWriteVec3(out, "mMaxPoint", mMaxPoint, indent, ",");
}

void cEventAttackCollisionObb::readShape(const picojson::object& object) {
    Vx::jsonGetVec3(mOffset, object, "mOffset");
    Vx::jsonGetVec3(mMinPoint, object, "mMinPoint");
    Vx::jsonGetVec3(mMaxPoint, object, "mMaxPoint");
}
