#pragma once
#include <memory>
#include <vector>

#include "camera/iCameraComponent.h"
#include "platform/RecursiveMutex.h"
#include "system/Task.h"

// The game camera task. So far: its components, which it updates in list order under its
// own lock in its phase-A update; their delta is the task's.
class tGameCamera : public Vx::Task {
public:
    tGameCamera() = default;
    ~tGameCamera() override = default;

    void updateA() override;

    // Appends a component; the camera owns it.
    iCameraComponent* addComponent(std::unique_ptr<iCameraComponent> component);
    const std::vector<std::unique_ptr<iCameraComponent>>& getComponents() const { return mComponents; }
    platform::RecursiveMutex& getMutex() const { return mMutex; }

private:
    std::vector<std::unique_ptr<iCameraComponent>> mComponents;
    mutable platform::RecursiveMutex mMutex;
};
