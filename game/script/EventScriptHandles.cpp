/*
 * Turns the 64-bit handles that scripts pass into pointers, or into null when nothing live
 * matches. Event objects and components are looked up in sEvent, characters in sCharacter, and a
 * model in both, event objects first. A registry that does not exist counts as finding nothing.
 * The typed lookups build on one another: liveModelComponent asks liveComponentOfType, which asks
 * liveComponent.
 */
#include "script/EventScriptHandles.h"

#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "event/cEvComModel.h"
#include "event/cEventObject.h"
#include "event/sEvent.h"
#include "model/cModel.h"
#include "script/ScriptCmdGroups.h"

using scriptCmd::addressOf;
using scriptCmd::pointerOf;

namespace eventScript {

cEventObject* liveEvent(uint64_t handle) {
    const sEvent* registry = sEvent::get();
    if (!registry || handle == 0 || !registry->isListed(pointerOf<const void>(handle))) return nullptr;
    return pointerOf<cEventObject>(handle);
}

iEventComponent* liveComponent(uint64_t handle, cEventObject** holder) {
    // Cleared first, so a caller that passes holder reads null after an early return instead of
    // its old value.
    if (holder) *holder = nullptr;
    const sEvent* registry = sEvent::get();
    if (!registry || handle == 0) return nullptr;
    return registry->findHeldComponent(pointerOf<const void>(handle), holder);
}

iEventComponent* liveComponentOfType(uint64_t handle, uint8_t type) {
    iEventComponent* component = liveComponent(handle);
    return component && component->getType() == type ? component : nullptr;
}

cEvComModel* liveModelComponent(uint64_t handle) {
    // The type test inside liveComponentOfType is what makes this unchecked downcast valid; a null
    // result passes through unchanged.
    return static_cast<cEvComModel*>(liveComponentOfType(handle, iEventComponent::TYPE_MODEL));
}

Vx::cModel* liveModel(uint64_t handle) {
    if (handle == 0) return nullptr;
    if (const sEvent* registry = sEvent::get()) {
        // The registry lock comes before each object's lock, and both are released before the
        // sCharacter lock below is taken, so this search does not hold the two registries locked
        // together.
        Vx::cScopedLock lock(*registry);
        for (cEventObject* object : registry->mObjects) {
            platform::ScopedLock objectLock(object->mMutex);
            for (const auto& component : object->mComponents) {
                if (component->getType() != iEventComponent::TYPE_MODEL) continue;
                const auto& model = static_cast<const cEvComModel&>(*component).mModel;
                if (model && addressOf(model.get()) == handle) return model.get();
            }
        }
    }
    const sCharacter* characters = sCharacter::get();
    if (!characters) return nullptr;
    Vx::cScopedLock lock(*characters);
    for (size_t team = 0; team < sCharacter::kTeamCount; ++team) {
        for (const tCharacter* character : characters->getTeam(team).view()) {
            if (character->mModel && addressOf(character->mModel.get()) == handle)
                return character->mModel.get();
        }
    }
    return nullptr;
}

tCharacter* liveCharacter(uint64_t handle) {
    const sCharacter* characters = sCharacter::get();
    if (!characters || handle == 0 || !characters->isLiveCharacter(pointerOf<const void>(handle)))
        return nullptr;
    return pointerOf<tCharacter>(handle);
}

}  // namespace eventScript
