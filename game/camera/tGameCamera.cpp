#include "camera/tGameCamera.h"

void tGameCamera::updateA() {
    platform::ScopedLock lock(mMutex);
    for (const auto& component : mComponents) component->update();
}

iCameraComponent* tGameCamera::addComponent(std::unique_ptr<iCameraComponent> component) {
    platform::ScopedLock lock(mMutex);
    mComponents.push_back(std::move(component));
    return mComponents.back().get();
}
