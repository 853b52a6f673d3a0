/*
 * Records what the thrown cloth struck, a stage surface or a creature, and tells the tip each
 * frame whether the hold still stands. The struck object can disappear between frames, so update
 * looks it up again in the running lists. A surface hit keeps its point, while a creature hit
 * takes a fresh one from its attachment, so update has to run before mPosition is read.
 */
#include "heroine/cloth/iRizavodiHit.h"

#include "character/cChrStatus.h"
#include "character/iChrCollision.h"
#include "character/iChrLife.h"
#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "math/Matrix.h"
#include "stage/cBoHook.h"
#include "stage/iBgObject.h"
#include "stage/sBg.h"
#include "stage/tBg.h"

using Vx::Vec3;

namespace {

// Whether the life is one of the character's.
bool holdsLife(const tCharacter& character, const iChrLife* life) {
    // The life is looked up among the character's own by its address, so a pointer to one that has
    // gone is rejected; null is rejected too.
    return life && character.mStatus && character.mStatus->findLifeIndex(life) >= 0;
}

// The life a hit at the point lands on.
iChrLife* findHitLife(const tCharacter& character, const Vec3& point) {
    return character.mStatus ? character.mStatus->findNearestPart(point) : nullptr;
}

}  // namespace

std::atomic<uint32_t> iRizavodiHit::sIdCounter{0};

uint32_t iRizavodiHit::takeId() {
    // fetch_add returns the old count, so the first id is 1. From 0xFFFFFFFF the sum wraps to 0,
    // and the loop takes 1 next. Relaxed order is enough, as only distinct numbers matter.
    uint32_t id = sIdCounter.fetch_add(1, std::memory_order_relaxed) + 1;
    // 0 means no hit: a wrapped counter passes over it.
    while (id == 0) id = sIdCounter.fetch_add(1, std::memory_order_relaxed) + 1;
    return id;
}

iRizavodiHit::iRizavodiHit(const Vec3& position, const Vec3& normal)
    : mId(takeId()), mPosition(position), mNormal(normal) {}

// --- stage surface ---

cRizavodiHitField::cRizavodiHitField(const Vec3& position, const Vec3& normal, const iBgObject* owner)
    : iRizavodiHit(position, normal), mOwner(owner) {}

uint8_t cRizavodiHitField::getKind() const {
    // mOwner is read directly here, so this relies on update having cleared a removed object.
    if (!mOwner || !mOwner->mpHook) return cBoHook::ACTION_LERP;
    return mOwner->mpHook->mAction;
}

bool cRizavodiHitField::update() {
    if (mOwner) {
        const sBg* stages = sBg::get();
        const tBg* stage = stages ? stages->getCurrentTask() : nullptr;
        bool listed = false;
        if (stage) {
            for (const auto& object : stage->getObjects()) {
                // Only addresses are compared, so an object that has gone is not read.
                if (object.get() == mOwner) {
                    listed = true;
                    break;
                }
            }
        }
        if (!listed) mOwner = nullptr;
    }
    return isValid();
}

// --- creature ---

cRizavodiHitCharacter::cRizavodiHitCharacter(tCharacter& character, const iChrCollision* volume,
                                             const Vec3& position, const Vec3& normal)
    : iRizavodiHit(position, normal),
      mCharacterId(character.getId()),
      mLife(findHitLife(character, position)),
      mAttachment(position) {
    if (!volume) return;
    const Vx::cAttachment& bound = volume->getShape().mAttachment;
    const Vx::Matrix* model = bound.getTargetMatrix();
    const Vx::Matrix* joint = bound.getJointMatrix();
    if (model && joint) {
        // Carried into the joint's frame, so the point moves with the joint.
        const Vx::Matrix world = Vx::Matrix::multiply(*joint, *model);
        // With an unrotated joint at x = 10, a hit at x = 12 is stored as 2; when the joint moves
        // to 30, the point is at 32.
        const Vec3 local = Vec3::transform(position, Vx::inverseMatrix(world));
        mAttachment = Vx::cAttachment(model, joint, local);
    }
}

tCharacter* cRizavodiHitCharacter::findLiveCharacter() const {
    const sCharacter* characters = sCharacter::get();
    tCharacter* character = characters ? characters->findCharacter(mCharacterId) : nullptr;
    if (!character || character->getState() > Vx::Task::STATE_LIVE) return nullptr;
    if (character->getFlagWord(0) & tCharacter::CHR_FLAG_NO_ACTIVE) return nullptr;
    // A creature that lost the struck life, or had none near the point, ends the hit even if it is
    // still live.
    if (!holdsLife(*character, mLife)) return nullptr;
    return character;
}

bool cRizavodiHitCharacter::isValid() const {
    return findLiveCharacter() != nullptr;
}

tCharacter* cRizavodiHitCharacter::getCharacter() const {
    return findLiveCharacter();
}

bool cRizavodiHitCharacter::update() {
    if (!findLiveCharacter()) return false;
    mPosition = mAttachment.getPosition();
    return true;
}
