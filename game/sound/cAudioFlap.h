#pragma once
#include <cstdint>
#include <vector>

namespace Zarnik {
struct JOINT_INSTANCE_T;
}
namespace Vx {
class cModel;
}

// A flap sound for a flying creature: when the joint turns faster than the threshold, one
// of the ids plays there (every nth time), and the flap re-arms once the joint slows down.
// Its owner fills the target, the joint and the ids and updates it in its own task.
class cAudioFlap {
public:
    cAudioFlap();
    // Stops every sound it started, at once.
    ~cAudioFlap();
    cAudioFlap(const cAudioFlap&) = delete;
    cAudioFlap& operator=(const cAudioFlap&) = delete;

    // dt in frames.
    void update(float dt);

    // Its housekeeping runs on the frames whose low three bits equal the key's.
    int32_t mFrameKey;
    Vx::cModel* mpModel = nullptr;
    const Zarnik::JOINT_INSTANCE_T* mpJoint = nullptr;
    // Pool 0 ids; one of them plays at random.
    std::vector<int16_t> mIds;
    // The full-volume distance of the sounds.
    float mDistance = 800.0f;
    // Radians per frame (20 degrees).
    float mThreshold = 0.349066f;
    uint8_t mEveryNth = 2;
    uint8_t mState = 0;  // 0 armed, 1 fired
    uint8_t mCount = 0;
    float mPrevAxis[4];
    std::vector<int32_t> mSerials;
};
