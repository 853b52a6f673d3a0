#pragma once
#include <cstdint>

#include "event/iEventComponent.h"

class cEventObject;
class cEvComModel;
class tCharacter;
namespace Vx {
class cModel;
}

// How the event command groups (37 and 38) take the handles scripts give them: an event
// object only while sEvent lists it, a component only while a listed event object holds it,
// a model only while a live event model component or a live character shows it. Addresses are
// compared, never followed, until they are found live.
namespace eventScript {

cEventObject* liveEvent(uint64_t handle);
// The component when a live object holds it, with that object; null otherwise.
iEventComponent* liveComponent(uint64_t handle, cEventObject** holder = nullptr);
// The same, of one type only.
iEventComponent* liveComponentOfType(uint64_t handle, uint8_t type);
cEvComModel* liveModelComponent(uint64_t handle);
Vx::cModel* liveModel(uint64_t handle);
tCharacter* liveCharacter(uint64_t handle);

}  // namespace eventScript
