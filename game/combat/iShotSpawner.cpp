/*
 * Fires a shot by name in fixed steps: find the resource and its element, make the shot, give it
 * an owner, place it, bind it, start it and list it. setup has to run first, since it fills the
 * position, direction, roll and attachment that spawn only reads, so one setup serves many spawns.
 * The subclasses supply the resource, the owner and the reaction to the result.
 */
#include "combat/iShotSpawner.h"

#include <cstring>

#include "character/tCharacter.h"
#include "combat/cResourceShot.h"
#include "combat/iShot.h"
#include "combat/sShot.h"
#include "stage/iBgObject.h"
#include "stage/sBg.h"
#include "system/sLogger.h"

iShot* iShotSpawner::spawn() {
    const cResourceShot* resource = getResource();
    if (!resource) {
        VX_ERROR("iShotSpawner::spawn: Resource not found (%s)", getResourceName().c_str());
        afterSpawn(nullptr);
        return nullptr;
    }
    const cResourceShotElem* element = resource->findShot(mShotName.c_str());
    if (!element) {
        VX_ERROR("ShotSpawn: Resource Name not found (%s)", mShotName.c_str());
        afterSpawn(nullptr);
        return nullptr;
    }
    sShot* shots = sShot::get();
    // A missing manager ends like a refused shot: nothing is logged here, and afterSpawn still
    // gets null.
    iShot* shot = shots ? shots->makeShot(element) : nullptr;
    if (shot) {
        setupShot(*shot);
        shot->setTransform(mPosition, mDirection, mRoll);
        shot->attach(mAttachment, mAxis, mRoll);
        shot->initialize();
        // Listed once placed and started: searches on other job threads read listed shots.
        shots->addShot(shot);
    }
    afterSpawn(shot);
    return shot;
}

void iShotSpawner::aimAlongAxis(uint8_t axis, float roll) {
    mAxis = axis;
    // Reads the attachment's rotation at this moment, so mAttachment must be assigned before this
    // is called.
    mDirection = mAttachment.getRotation().getAxis(static_cast<Vx::AxisCode>(axis));
    mRoll = roll;
}

// --- characters ---

void cShotSpawnerCharacter::setup(const char* jointA, const Vx::Vec3& offset, const char* jointB,
                                  uint8_t axis, float roll) {
    // The first joint gives only its position at setup time, while the second is kept as the
    // attachment the shot is bound to.
    mPosition = mCharacter.createJointAttachment(jointA, offset).getPosition();
    mAttachment = mCharacter.createJointAttachment(jointB, offset);
    aimAlongAxis(axis, roll);
}

std::string cShotSpawnerCharacter::getResourceName() const {
    return mCharacter.mName;
}

const cResourceShot* cShotSpawnerCharacter::getResource() const {
    return mCharacter.mShotResource;
}

void cShotSpawnerCharacter::setupShot(iShot& shot) {
    shot.setOwnerCharacter(mCharacter);
}

void cShotSpawnerCharacter::afterSpawn(iShot* shot) {
    // A failed spawn resets the id to 0, so an earlier shot is not mistaken for the latest one.
    mCharacter.mLastShotId = shot ? shot->getId() : 0u;
}

// --- stage objects ---

void cShotSpawnerBg::setup(const char* name, const Vx::Vec3& offset, const char*, uint8_t axis, float roll) {
    if (name && std::strcmp(name, "-") == 0) {
        mPosition = Vx::Vec3::transform(offset, mObject.mMatrix);
        mAttachment = Vx::cAttachment(&mObject.mMatrix, Vx::Vec3());
    } else {
        // The offset is not used here: start and attachment both sit at the origin.
        mPosition = Vx::Vec3();
        mAttachment = Vx::cAttachment(Vx::Vec3());
    }
    aimAlongAxis(axis, roll);
}

const cResourceShot* cShotSpawnerBg::getResource() const {
    const sBg* stages = sBg::get();
    return stages ? stages->getStageShot() : nullptr;
}

void cShotSpawnerBg::setupShot(iShot& shot) {
    shot.setOwnerBg(mObject);
}
