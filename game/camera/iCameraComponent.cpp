#include "camera/iCameraComponent.h"

#include "system/Hash.h"

iCameraComponent::iCameraComponent(tGameCamera* owner, const std::string& name)
    : mName(name), mNameHash(Vx::hashString(name)), mpOwner(owner) {}
