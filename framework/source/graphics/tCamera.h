#pragma once
#include <cstdint>

#include "math/Vector.h"
#include "system/Task.h"

namespace Vx {

// One framework camera. So far its id, eye and target: enough for the registry to answer
// which camera is current and where it looks from.
class tCamera : public Task {
public:
    // Registers the camera in sCamera; an older camera with the same id is killed and
    // unlisted.
    explicit tCamera(uint8_t id);
    // Unlists the camera; when it was current, the first remaining camera becomes current.
    ~tCamera() override;

    uint8_t getId() const { return mId; }
    uint32_t getMask() const { return 1u << (mId % 32u); }

    // The eye.
    Vec3 mPosition{0.0f, 200.0f, -500.0f};
    Vec3 mTarget;

private:
    uint8_t mId;
};

}  // namespace Vx
