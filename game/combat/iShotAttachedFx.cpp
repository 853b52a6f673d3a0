// The owner callback of effect groups that follow a shot.
#include "combat/iShot.h"
#include "combat/sShot.h"
#include "effect/cEftGroup.h"
#include "effect/tEftBase.h"

void iShot::updateAttachedFx(uint32_t shotId, Vx::tEftBase* element) {
    Vx::cEftGroup* group = element ? element->getGroup() : nullptr;
    if (!group) return;
    // The shot is found by id, so a shot that left the list (and may be deleted) is never
    // read: the group stays where it was last and fades out.
    const sShot* shots = sShot::get();
    const iShot* shot = shots ? shots->findById(shotId) : nullptr;
    if (!shot || shot->getState() == Vx::Task::STATE_DYING || shot->getState() == Vx::Task::STATE_DEAD) {
        group->detach();
        group->mRequest |= Vx::cEftGroup::REQUEST_FADE_OUT;
        return;
    }
    if ((group->mHeader.mWatchF & 0x80u) == 0 && shot->getFrameDelta() < 0.00001f)
        element->setRequest(Vx::tEftBase::REQUEST_SKIP_UPDATE);
}

void iShot::bindAttachedFx(Vx::cEftGroup& group) const {
    const uint32_t id = mId;
    group.onElementUpdate = [id](Vx::tEftBase* element) { updateAttachedFx(id, element); };
    group.mOnElementUpdateOwner = reinterpret_cast<uint64_t>(this);
}
