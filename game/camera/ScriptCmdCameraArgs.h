#pragma once
#include <cstdint>
#include <utility>

#include "graphics/sCamera.h"
#include "graphics/tCamera.h"

// The cameras that the camera command groups name by an inline word. Cameras are looked up
// through sCamera's locked lookups only: scripts run on job threads while other scripts
// create cameras.
namespace cameraScript {

// The registered camera with the word's low 8 bits as id, or null.
inline Vx::tCamera* findCamera(uint32_t word) {
    const Vx::sCamera* cameras = Vx::sCamera::get();
    return cameras ? cameras->findById(static_cast<uint8_t>(word & 0xFFu)) : nullptr;
}

// The camera with that id when it is of class T, or null.
template <class T>
T* findCameraOf(uint32_t word) {
    return dynamic_cast<T*>(findCamera(word));
}

// Calls fn(camera) for each camera a camera word names: the one id in its low 8 bits, or, for
// a negative word, ids 0, 1, ... n - 1 in that order, n being the number of registered
// cameras read again before each step. Ids that name no camera (or no camera of class T) are
// skipped.
template <class T = Vx::tCamera, class F>
void forEachCamera(uint32_t word, F&& fn) {
    const Vx::sCamera* cameras = Vx::sCamera::get();
    if (!cameras) return;
    if (static_cast<int32_t>(word) >= 0) {
        if (T* camera = dynamic_cast<T*>(cameras->findById(static_cast<uint8_t>(word & 0xFFu)))) fn(*camera);
        return;
    }
    for (uint32_t id = 0; id < 256 && id < cameras->getCameras().size(); ++id) {
        if (T* camera = dynamic_cast<T*>(cameras->findById(static_cast<uint8_t>(id)))) fn(*camera);
    }
}

}  // namespace cameraScript

#include "camera/cCameraComponentAnimation.h"
#include "camera/tGameCamera.h"
#include "script/ScriptCmdGroups.h"

namespace cameraScript {

// The current game camera's component at the handle's address when it is of class T, else
// null. The caller holds the camera's lock while it uses the component.
template <class T = iCameraComponent>
T* findComponentAt(const tGameCamera& camera, uint64_t handle) {
    platform::ScopedLock lock(camera.getMutex());
    for (const auto& component : camera.getComponents()) {
        if (scriptCmd::addressOf(component.get()) == handle) return dynamic_cast<T*>(component.get());
    }
    return nullptr;
}

// The camera animation of one of the game camera's animation components whose address is the
// handle, else null. The caller holds the camera's lock while it uses it.
inline Vx::cCameraAnimation* findAnimationAt(const tGameCamera& camera, uint64_t handle) {
    platform::ScopedLock lock(camera.getMutex());
    for (const auto& component : camera.getComponents()) {
        auto* animation = dynamic_cast<cCameraComponentAnimation*>(component.get());
        if (animation && scriptCmd::addressOf(&animation->mAnimation) == handle) return &animation->mAnimation;
    }
    return nullptr;
}

}  // namespace cameraScript
