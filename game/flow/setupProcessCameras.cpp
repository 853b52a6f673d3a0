/*
 * Replaces all cameras with the starting pair of a process, each handed to the task manager as a
 * task.
 */
#include "flow/setupProcessCameras.h"

#include "camera/tGameCamera.h"
#include "graphics/sCamera.h"
#include "graphics/tMoveCamera.h"
#include "system/sTask.h"

namespace {

constexpr uint8_t kCameraTaskList = 11;

void addCameraTask(Vx::Task* camera) {
    Vx::sTask* tasks = Vx::sTask::get();
    // The list owns the camera once add succeeds; otherwise nobody does, so it is deleted here.
    if (!tasks || !tasks->add(camera, kCameraTaskList)) delete camera;
}

}  // namespace

void setupProcessCameras(uint8_t mode) {
    if (Vx::sCamera* cameras = Vx::sCamera::get()) cameras->killAll();
    if (mode == 1) {
        addCameraTask(new tGameCamera());
    } else {
        addCameraTask(new Vx::tMoveCamera(0));
    }
    auto* second = new Vx::tMoveCamera(2);
    second->addFlags(Vx::tCamera::FLAG_KEEP_UPDATING);
    second->setDefault(Vx::Vec3{0.0f, 0.0f, -1000.0f}, Vx::Vec3{0.0f, 0.0f, 0.0f}, 40.0f, 0.0f);
    second->reset();
    addCameraTask(second);
}
