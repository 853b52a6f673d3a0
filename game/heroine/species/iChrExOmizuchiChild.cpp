/*
 * Ties a head of the serpent to its body and to the shared fight. Construction joins the owner to
 * the fight's platoon; the script commands then cast a character's extension to this type and
 * attach or detach it. The body is looked up by id on each use, so no pointer to it is held here.
 */
#include "heroine/species/iChrExOmizuchiChild.h"

#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "heroine/species/cOmizuchiExPlatoon.h"
#include "system/sLogger.h"

iChrExOmizuchiChild::iChrExOmizuchiChild(tCharacter& owner) : iChrEx(owner) {
    cOmizuchiExPlatoon::join(owner);
}

iChrExOmizuchiChild::~iChrExOmizuchiChild() = default;

tCharacter* iChrExOmizuchiChild::findParent() const {
    const sCharacter* characters = sCharacter::get();
    // An id of 0 means no body has been set.
    return characters && mParentCharacterId != 0 ? characters->findCharacter(mParentCharacterId) : nullptr;
}

void iChrExOmizuchiChild::attachToParent() {
    const tCharacter* parent = findParent();
    if (!parent) return;
    // The subclass names the joint; the zero offset puts the head exactly on it.
    const Vx::cAttachment attachment = parent->createJointAttachment(getParentJoint().mName, Vx::Vec3());
    mOwner.setAttachment(&attachment, parent->getId());
}

void iChrExOmizuchiChild::detachFromParent() {
    mOwner.setAttachment(nullptr, 0);
}

iChrExOmizuchiChild* iChrExOmizuchiChild::find(tCharacter& head, const char* command) {
    // A character without any extension also casts to null and gets the warning.
    auto* child = dynamic_cast<iChrExOmizuchiChild*>(head.mChrEx.get());
    if (!child)
        VX_WARNING("iChrExOmizuchiChild::%s: %s is not a head of the Omizuchi", command,
                   head.getName().c_str());
    return child;
}

void iChrExOmizuchiChild::commandFindParent(tCharacter& head) {
    // The lookup is made and its answer dropped, as the command has always done.
    if (const iChrExOmizuchiChild* child = find(head, "findParent")) (void)child->findParent();
}

void iChrExOmizuchiChild::commandAttachToParent(tCharacter& head) {
    if (iChrExOmizuchiChild* child = find(head, "attachToParent")) child->attachToParent();
}

void iChrExOmizuchiChild::commandDetachFromParent(tCharacter& head) {
    if (iChrExOmizuchiChild* child = find(head, "detachFromParent")) child->detachFromParent();
}
